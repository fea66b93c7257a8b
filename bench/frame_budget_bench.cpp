// Frame budget of the whole game, in a real window and headless, beside SDL's own sprite test
// program on the same display.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/frame_budget_bench [--sprite-seconds S]
//
// Each run is a fresh process started the same way (so that the first frame counts the whole
// start-up), with bench/support/present_probe.c preloaded to stamp every SDL_RenderPresent:
//   1. the game in a 1024 x 768 window, playing each script of tests/fixtures/scripts in turn at
//      60 fps: whole_play.txt (to the trolley yard's overlay), then hub_tour.txt (every activity the
//      hub opens);
//   2. the same scripts headless, drawing and finishing every frame (--draw-every-frame);
//   3. SDL's testsprite2 (package libsdl2-tests) in a 1024 x 768 OpenGL window with vsync, for S
//      seconds.
//   4. the first frame alone: both programs started again a few times each, taking turns (one start
//      differs from the next by tens of milliseconds here, more than the difference measured).
// It prints the game's own frame statistics per screen (`--stats`) for 1 and 2, the probe's figures
// for all three, the ratios game / testsprite2 (the first frame's from the medians of 4), and the
// targets the figures are held to.
//
// `frame_budget_bench --play window|headless STATS_FILE SCRIPT` is the child that plays one run
// (SCRIPT in tests/fixtures/scripts, or an absolute path).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/game_session.h"
#include "desktop/script_parser.h"
#include "desktop/script_runner.h"
#include "engine/core/log.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kSpriteTest = "/usr/libexec/installed-tests/SDL2/testsprite2";

// The scripts played, each by a fresh process (in tests/fixtures/scripts).
constexpr const char* kScripts[] = {"whole_play.txt", "hub_tour.txt"};

int play(const std::string& mode, const std::string& statsPath, const std::string& scriptName) {
    const std::string scriptPath = fs::path(scriptName).is_absolute()
                                       ? scriptName
                                       : std::string(LUMI_BENCH_SCRIPT_DIR) + "/" + scriptName;
    std::ifstream in(scriptPath);
    if (!in) {
        std::fprintf(stderr, "cannot read the script %s\n", scriptPath.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    lumi::Script script;
    script.name = scriptPath;
    if (auto error = lumi::parseScript(text.str(), script)) {
        std::fprintf(stderr, "%s\n", lumi::formatScriptError(script.name, *error).c_str());
        return 2;
    }
    lumi::SessionOptions options;
    options.headless = mode == "headless";
    options.packDir = LUMI_BENCH_PACK_DIR;
    options.collectStats = true;
    options.drawEveryFrame = true;
    options.paceFrames = mode == "window";
    options.startRenderer = true;
    // The window run must not touch the user's settings.
    const fs::path store = fs::temp_directory_path() / ("lumi-bench-" + std::to_string(getpid()) + ".json");
    if (!options.headless) options.storePath = store.string();
    int status = 0;
    {
        lumi::GameSession game(options);
        if (!game.application()) return 1;
        lumi::ScriptOutcome outcome = lumi::runScript(script, game);
        if (outcome.status != lumi::ScriptOutcome::Status::Done) {
            std::fprintf(stderr, "%s\n", outcome.message.c_str());
            status = outcome.exitCode();
        }
        std::string error;
        if (!game.writeStats(statsPath, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
        }
    }
    std::error_code ec;
    fs::remove(store, ec);
    return status;
}

uint64_t monotonicNs() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
}

// Starts `args` with the probe preloaded; after `seconds` (> 0) it is asked to quit (SIGTERM, which
// SDL turns into a quit event). Returns the exit status, -1 when it could not start.
int runProbed(const std::vector<std::string>& args, const std::string& probeOut, const std::string& cwd,
              double seconds) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("LD_PRELOAD=", 0) == 0 || entry.rfind("PRESENT_PROBE_", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back(std::string("LD_PRELOAD=") + LUMI_BENCH_PROBE);
    env.push_back("PRESENT_PROBE_OUT=" + probeOut);
    env.push_back("PRESENT_PROBE_SPAWN_NS=" + std::to_string(monotonicNs()));
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const fs::path here = fs::current_path();
    if (!cwd.empty()) fs::current_path(cwd);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
    fs::current_path(here);
    if (spawned != 0) return -1;
    if (seconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        kill(pid, SIGTERM);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    nlohmann::json out = nlohmann::json::parse(in, nullptr, false);
    return out.is_discarded() ? nlohmann::json::object() : out;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// testsprite2 as the comparison runs it: an OpenGL window of the game's size, vsync on as the
// game's window asks for it, in its own folder (it reads its sprite from there).
int runSpriteTest(const std::string& probeOut, double seconds) {
    return runProbed({kSpriteTest, "--renderer", "opengl", "--geometry", "1024x768", "--vsync"}, probeOut,
                     fs::path(kSpriteTest).parent_path().string(), seconds);
}

// The first frame's time of a probe's figures; nothing when the run drew none.
void addFirstFrame(const std::string& probeOut, std::vector<double>& out) {
    const nlohmann::json probe = readJson(probeOut);
    const double ms = probe.value("first_frame_ms", -1.0);
    if (ms > 0.0) out.push_back(ms);
}

void printStats(const char* title, const nlohmann::json& stats) {
    std::printf("\n%s: %d frames, first frame %.0f ms after start, peak resident %.1f MB\n", title,
                stats.value("frames", 0), stats.value("first_frame_ms", -1.0),
                stats.value("peak_resident_mb", 0.0));
    std::printf("  %-32s %6s %8s %8s %8s %8s %8s %8s %6s %6s %7s %6s %8s\n", "screen", "frames", "logic",
                "logic", "draw", "present", "interval", "interval", ">16.7", ">700", "area", "area",
                "textures");
    std::printf("  %-32s %6s %8s %8s %8s %8s %8s %8s %6s %6s %7s %6s %8s\n", "", "", "p99", "max", "median",
                "median", "median", "p99", "", "", "median", "max", "MB");
    auto row = [](const std::string& name, const nlohmann::json& s) {
        std::printf("  %-32s %6d %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %6d %6d %7.2f %6.2f %8.1f\n",
                    name.c_str(), s["frames"].get<int>(), s["logic_ms"]["p99"].get<double>(),
                    s["logic_ms"]["max"].get<double>(), s["draw_ms"]["median"].get<double>(),
                    s["present_ms"]["median"].get<double>(), s["interval_ms"]["median"].get<double>(),
                    s["interval_ms"]["p99"].get<double>(), s["frames_over_16_7_ms"].get<int>(),
                    s["frames_over_700_ms"].get<int>(), s["drawn_area"]["median"].get<double>(),
                    s["drawn_area"]["max"].get<double>(),
                    s["textures"]["bytes_max"].get<double>() / (1024.0 * 1024.0));
    };
    if (!stats.contains("screens")) return;
    for (const auto& s : stats["screens"]) row(s["screen"].get<std::string>(), s);
    row("(whole play)", stats["all"]);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "--play") return play(args[1], args[2], args[3]);
    double spriteSeconds = 10.0;
    if (args.size() == 2 && args[0] == "--sprite-seconds") spriteSeconds = std::atof(args[1].c_str());
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "frame_budget_bench needs a display: xvfb-run -a -s \"-screen 0 1280x1024x24\" %s\n",
                     argv[0]);
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("lumi-frame-budget-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    auto path = [&](const char* name) { return (dir / name).string(); };

    std::printf("frame budget: %u cores, display %s\n", std::thread::hardware_concurrency(),
                std::getenv("DISPLAY"));
    int window = 0, headless = 0;
    for (const char* script : kScripts) {
        const std::string stem = fs::path(script).stem().string();
        window |=
            runProbed({self, "--play", "window", path(("window_stats_" + stem + ".json").c_str()), script},
                      path(("window_probe_" + stem + ".json").c_str()), "", 0);
        headless |= runProbed(
            {self, "--play", "headless", path(("headless_stats_" + stem + ".json").c_str()), script},
            path(("headless_probe_" + stem + ".json").c_str()), "", 0);
    }
    int sprite = -1;
    const bool haveSpriteTest = fs::exists(kSpriteTest);
    if (haveSpriteTest) {
        sprite = runSpriteTest(path("sprite_probe.json"), spriteSeconds);
    } else {
        std::printf("(no %s: install libsdl2-tests for the comparison)\n", kSpriteTest);
    }
    // The first frame again: the game to its first frames and a little after, the sprite test for a
    // second, taking turns at going first (a start right after the other program's differs a little).
    constexpr int kFirstFrameStarts = 8;
    const std::string startScript = path("first_frame.txt");
    std::ofstream(startScript) << "launch\nwait 0.2\n";
    std::vector<double> gameFirst, spriteFirst;
    auto startGame = [&] {
        runProbed({self, "--play", "window", path("first_frame_stats.json"), startScript},
                  path("first_frame_probe.json"), "", 0);
        addFirstFrame(path("first_frame_probe.json"), gameFirst);
    };
    auto startSpriteTest = [&] {
        if (!haveSpriteTest) return;
        runSpriteTest(path("sprite_first_probe.json"), 1.0);
        addFirstFrame(path("sprite_first_probe.json"), spriteFirst);
    };
    for (int i = 0; i < kFirstFrameStarts; ++i) {
        if (i % 2 == 0) {
            startGame();
            startSpriteTest();
        } else {
            startSpriteTest();
            startGame();
        }
    }
    if (window != 0 || headless != 0)
        std::printf("runs ended with status window %d, headless %d\n", window, headless);

    for (const char* script : kScripts) {
        const std::string stem = fs::path(script).stem().string();
        printStats(("window (Xvfb), " + stem).c_str(),
                   readJson(path(("window_stats_" + stem + ".json").c_str())));
        printStats(("headless, every frame drawn and finished, " + stem).c_str(),
                   readJson(path(("headless_stats_" + stem + ".json").c_str())));
    }

    // The ratios compare the first script's runs (0 and 1) with testsprite2 (the last).
    std::vector<nlohmann::json> probes;
    std::vector<std::string> names;
    for (const char* script : kScripts) {
        const std::string stem = fs::path(script).stem().string();
        for (const char* mode : {"window", "headless"}) {
            probes.push_back(readJson(path((std::string(mode) + "_probe_" + stem + ".json").c_str())));
            names.push_back(stem + ", " + mode);
        }
    }
    probes.push_back(readJson(path("sprite_probe.json")));
    names.push_back("testsprite2");
    std::printf("\nmeasured from outside (every SDL_RenderPresent):\n");
    std::printf("  %-22s %8s %12s %10s %10s %10s %8s %8s %10s\n", "", "frames", "first frame", "interval",
                "interval", "interval", ">16.7", ">100", "peak MB");
    std::printf("  %-22s %8s %12s %10s %10s %10s %8s %8s %10s %6s\n", "", "", "ms", "median", "p99", "max",
                "", "", "", "cores");
    for (size_t i = 0; i < probes.size(); ++i) {
        const nlohmann::json& p = probes[i];
        if (!p.contains("frames")) {
            std::printf("  %-22s (no figures)\n", names[i].c_str());
            continue;
        }
        std::printf("  %-22s %8d %12.1f %10.2f %10.2f %10.2f %8d %8d %10.1f %6.2f\n", names[i].c_str(),
                    p["frames"].get<int>(), p["first_frame_ms"].get<double>(),
                    p["interval_ms"]["median"].get<double>(), p["interval_ms"]["p99"].get<double>(),
                    p["interval_ms"]["max"].get<double>(), p["frames_over_16_7_ms"].get<int>(),
                    p["frames_over_100_ms"].get<int>(), p["peak_resident_mb"].get<double>(),
                    p["cores_busy"].get<double>());
    }
    auto ratio = [&](int game, const char* a, const char* b = nullptr) {
        const nlohmann::json& x = probes[game];
        const nlohmann::json& y = probes.back();
        if (!x.contains("frames") || !y.contains("frames")) return 0.0;
        double p = b ? x[a][b].get<double>() : x[a].get<double>();
        double q = b ? y[a][b].get<double>() : y[a].get<double>();
        return q > 0 ? p / q : 0.0;
    };
    auto list = [](const std::vector<double>& values) {
        std::string out;
        for (double v : values) {
            if (!out.empty()) out += ' ';
            out += std::to_string(std::lround(v));
        }
        return out;
    };
    std::printf("\nfirst frame, %d starts each, taking turns (ms): game %s; testsprite2 %s\n",
                kFirstFrameStarts, list(gameFirst).c_str(), list(spriteFirst).c_str());
    const double gameMedian = median(gameFirst), spriteMedian = median(spriteFirst);
    std::printf("  medians: game %.1f ms, testsprite2 %.1f ms\n", gameMedian, spriteMedian);
    std::printf(
        "\ngame window / testsprite2: first frame %.2fx (medians); interval median %.2fx, p99 %.2fx; peak "
        "memory %.2fx; cores busy %.2fx\n",
        spriteMedian > 0 ? gameMedian / spriteMedian : 0.0, ratio(0, "interval_ms", "median"),
        ratio(0, "interval_ms", "p99"), ratio(0, "peak_resident_mb"), ratio(0, "cores_busy"));
    std::printf(
        "\ntargets: drawn area <= 2.5 on every screen; window interval p99 <= 16.7 ms; no frame over "
        "100 ms; building a screen (logic max) <= 20 ms; peak memory <= 150 MB; first frame <= 1.2x "
        "testsprite2\nfigures kept in %s\n",
        dir.c_str());
    return sprite < 0 && haveSpriteTest ? 1 : 0;
}
