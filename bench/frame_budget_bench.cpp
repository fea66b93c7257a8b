// Frame budget of the whole game, in a real window and headless, beside SDL's own sprite test
// program and a plain SDL program filling as much of the same window, on the same display.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/frame_budget_bench [--sprite-seconds S]
//       [--no-two-cores] [--no-growth] [--web | --no-web]
//
// Each run is a fresh process started the same way (so that the first frame counts the whole
// start-up), with bench/support/present_probe.c preloaded to stamp every SDL_RenderPresent (the
// interval between presents, the busy time from a present's return to the next present, and the
// process's CPU time over that stretch, every thread: SDL hands its drawing to GL at the present,
// and the driver fills on threads of its own, so the CPU time is what a frame costs):
//   1. on all cores: the game in a window of the size it picks for the screen, playing each script
//      of tests/fixtures/scripts in turn at 60 fps: whole_play.txt (to the trolley yard's overlay),
//      then hub_tour.txt (every activity the hub opens); the same scripts headless, drawing and
//      finishing every frame (--draw-every-frame); SDL's testsprite2 (package libsdl2-tests) in an
//      OpenGL window of the game's window size with vsync, for S seconds; and raw SDL (this program,
//      `--fill`) copying a window-sized picture over the same window as often each frame as the
//      game's median frame fills (drawn area and render targets), for S seconds;
//   2. the first frame alone: both programs started again a few times each, taking turns (one start
//      differs from the next by tens of milliseconds here, more than the difference measured);
//   3. on two cores (CPUs 0 and 1, as taskset -c 0,1 would; children inherit it): the window runs,
//      testsprite2 and the fill again;
//   4. the memory growth: the tour in a window of 800 x 600 and of 2560 x 1920, and testsprite2 at
//      both sizes;
//   5. the browser (bench/web_budget.py): the page's first draw beside a minimal WebGL page, and the
//      download of a first visit, in headless Chromium; run when build-web/site holds the page
//      (scripts/build_web.sh) and chromium is installed, or always with --web.
// It prints the game's own frame statistics per screen (`--stats`) for the game's runs, the probe's
// figures for every run, the ratios game / reference, and each target beside what it is held to.
//
// `frame_budget_bench --play window|headless STATS_FILE SCRIPT [WxH]` is the child that plays one
// run (SCRIPT in tests/fixtures/scripts, or an absolute path); `--fill AREA WxH SECONDS` the raw
// SDL child.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>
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

bool parseSize(const std::string& text, int& width, int& height) {
    return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0 &&
           width <= 16384 && height <= 16384;
}

int play(const std::string& mode, const std::string& statsPath, const std::string& scriptName,
         const std::string& size) {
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
    if (!size.empty() && !parseSize(size, options.windowWidth, options.windowHeight)) {
        std::fprintf(stderr, "not a window size: %s\n", size.c_str());
        return 2;
    }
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
int runSpriteTest(const std::string& probeOut, const std::string& size, double seconds) {
    return runProbed({kSpriteTest, "--renderer", "opengl", "--geometry", size, "--vsync"}, probeOut,
                     fs::path(kSpriteTest).parent_path().string(), seconds);
}

// Raw SDL filling `area` windows a frame in a width x height OpenGL window with vsync, for
// `seconds`: a window-sized picture with some transparency, copied opaque once (as the game's
// backdrop) and then blended as many whole times as `area` holds, and a strip for the rest.
int fill(double area, const std::string& size, double seconds) {
    int width = 0, height = 0;
    if (!parseSize(size, width, height) || !(area >= 0.0 && area <= 64.0)) {
        std::fprintf(stderr, "--fill AREA WxH SECONDS: bad area or size\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* window = SDL_CreateWindow("fill", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
               : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "fill: no OpenGL renderer (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = static_cast<uint8_t>(128 + (x + y) % 128);
        }
    SDL_UpdateTexture(picture, nullptr, pixels.data(), width * 4);
    const int whole = static_cast<int>(area);
    const int strip = static_cast<int>(std::lround((area - whole) * height));
    const uint64_t end = monotonicNs() + static_cast<uint64_t>(seconds * 1e9);
    bool quit = false;
    while (!quit && monotonicNs() < end) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < whole; ++i) {
            SDL_SetTextureBlendMode(picture, i == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        }
        if (strip > 0) {
            SDL_SetTextureBlendMode(picture, whole == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            const SDL_Rect part{0, 0, width, strip};
            SDL_RenderCopy(renderer, picture, &part, &part);
        }
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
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
    std::printf("  %-32s %6s %8s %8s %8s %8s %8s %8s %6s %6s %7s %6s %7s %6s %7s %6s %8s\n", "screen",
                "frames", "logic", "logic", "draw", "present", "interval", "interval", ">16.7", ">700",
                "area", "area", "targets", "tgts", "total", "total", "textures");
    std::printf("  %-32s %6s %8s %8s %8s %8s %8s %8s %6s %6s %7s %6s %7s %6s %7s %6s %8s\n", "", "", "p99",
                "max", "median", "median", "median", "p99", "", "", "median", "max", "median", "max",
                "median", "max", "MB");
    auto row = [](const std::string& name, const nlohmann::json& s) {
        std::printf(
            "  %-32s %6d %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %6d %6d %7.2f %6.2f %7.2f %6.2f %7.2f %6.2f "
            "%8.1f\n",
            name.c_str(), s["frames"].get<int>(), s["logic_ms"]["p99"].get<double>(),
            s["logic_ms"]["max"].get<double>(), s["draw_ms"]["median"].get<double>(),
            s["present_ms"]["median"].get<double>(), s["interval_ms"]["median"].get<double>(),
            s["interval_ms"]["p99"].get<double>(), s["frames_over_16_7_ms"].get<int>(),
            s["frames_over_700_ms"].get<int>(), s["drawn_area"]["median"].get<double>(),
            s["drawn_area"]["max"].get<double>(), s.value("/target_area/median"_json_pointer, 0.0),
            s.value("/target_area/max"_json_pointer, 0.0), s.value("/total_area/median"_json_pointer, 0.0),
            s.value("/total_area/max"_json_pointer, 0.0),
            s["textures"]["bytes_max"].get<double>() / (1024.0 * 1024.0));
    };
    if (!stats.contains("screens")) return;
    for (const auto& s : stats["screens"]) row(s["screen"].get<std::string>(), s);
    row("(whole play)", stats["all"]);
    // Where the memory was on the frame of the highest resident figure the game sampled.
    if (stats.contains("at_peak")) {
        const nlohmann::json& p = stats["at_peak"];
        std::printf(
            "  memory at its peak (%s, %.1f MB resident): pictures on the GPU %.1f MB, their CPU copies "
            "%.1f, decoded and waiting %.1f, render targets %.1f, heap in use %.1f and kept free %.1f "
            "(the GPU's share included: the driver's memory is the process's)\n",
            p.value("screen", "?").c_str(), p.value("resident_mb", 0.0), p.value("pictures_gpu", 0.0),
            p.value("pictures_ram", 0.0), p.value("decoded_waiting", 0.0), p.value("render_targets", 0.0),
            p.value("heap_used", 0.0), p.value("heap_free", 0.0));
    }
}

// One probed run: what the probe saw and, for the game, its own statistics.
struct Run {
    std::string name;
    nlohmann::json probe;
    nlohmann::json stats;
    bool ok() const { return probe.contains("frames"); }
    double figure(const char* a, const char* b = nullptr) const {
        if (!ok()) return 0.0;
        return b ? probe[a].value(b, 0.0) : probe.value(a, 0.0);
    }
};

std::string sizeOf(const Run& run, const std::string& fallback) {
    const int w = run.probe.value("width", 0), h = run.probe.value("height", 0);
    return w > 0 && h > 0 ? std::to_string(w) + "x" + std::to_string(h) : fallback;
}

// The largest frame outside the transition between the title and the hub, over every screen.
std::pair<double, std::string> worstTotalArea(const nlohmann::json& stats) {
    std::pair<double, std::string> worst{0.0, "(none)"};
    if (!stats.contains("screens")) return worst;
    for (const auto& s : stats["screens"]) {
        const std::string name = s.value("screen", "");
        if (name.find("Transition") != std::string::npos) continue;
        const double area =
            s.value("/total_area/max"_json_pointer, s.value("/drawn_area/max"_json_pointer, 0.0));
        if (area > worst.first) worst = {area, name};
    }
    return worst;
}

void printProbes(const std::vector<Run>& runs) {
    std::printf(
        "\nmeasured from outside (every SDL_RenderPresent; busy: from a present's return to the next; cpu: "
        "the process's CPU time, every thread, over the same stretch: SDL hands its drawing to GL at the "
        "present, so cpu is the frame's work):\n");
    std::printf("  %-34s %6s %7s %8s %8s %8s %7s %7s %7s %7s %8s %6s %5s %7s %5s %10s\n", "", "frames",
                "first", "interval", "interval", "interval", "busy", "busy", "cpu", "cpu", "present", ">16.7",
                ">100", "peak", "cores", "window");
    std::printf("  %-34s %6s %7s %8s %8s %8s %7s %7s %7s %7s %8s %6s %5s %7s %5s %10s\n", "", "", "ms",
                "median", "p99", "max", "median", "p99", "median", "p99", "median", "", "", "MB", "busy", "");
    for (const Run& r : runs) {
        if (!r.ok()) {
            std::printf("  %-34s (no figures)\n", r.name.c_str());
            continue;
        }
        const nlohmann::json& p = r.probe;
        std::printf(
            "  %-34s %6d %7.1f %8.2f %8.2f %8.2f %7.2f %7.2f %7.2f %7.2f %8.2f %6d %5d %7.1f %5.2f %10s\n",
            r.name.c_str(), p.value("frames", 0), p.value("first_frame_ms", 0.0),
            r.figure("interval_ms", "median"), r.figure("interval_ms", "p99"), r.figure("interval_ms", "max"),
            r.figure("busy_ms", "median"), r.figure("busy_ms", "p99"), r.figure("cpu_ms", "median"),
            r.figure("cpu_ms", "p99"), r.figure("present_ms", "median"), p.value("frames_over_16_7_ms", 0),
            p.value("frames_over_100_ms", 0), p.value("peak_resident_mb", 0.0), p.value("cores_busy", 0.0),
            sizeOf(r, "?").c_str());
    }
}

void printTarget(const char* what, double value, const char* relation, double limit,
                 const std::string& note) {
    const bool known = value > 0.0 && limit > 0.0;
    std::printf("  %-58s %9.2f %s %9.2f  %s%s\n", what, value, relation, limit,
                !known           ? "NOT MEASURED"
                : value <= limit ? "met"
                                 : "NOT MET",
                note.c_str());
}

// The browser's part (bench/web_budget.py) runs in Debian's interpreter, which has the websocket
// module its DevTools client needs.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kChromium = "/usr/bin/chromium";

// Runs `args` with its output (both streams) going to the file `out`; the exit status, -1 when it
// could not start.
int runLogged(const std::vector<std::string>& args, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool onCpus(std::initializer_list<int> cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus) CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof(set), &set) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if ((args.size() == 4 || args.size() == 5) && args[0] == "--play")
        return play(args[1], args[2], args[3], args.size() == 5 ? args[4] : "");
    if (args.size() == 4 && args[0] == "--fill")
        return fill(std::atof(args[1].c_str()), args[2], std::atof(args[3].c_str()));
    double spriteSeconds = 10.0;
    bool twoCores = true, growth = true;
    enum class Web { Auto, Yes, No } web = Web::Auto;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--sprite-seconds" && i + 1 < args.size()) {
            spriteSeconds = std::atof(args[++i].c_str());
        } else if (args[i] == "--no-two-cores") {
            twoCores = false;
        } else if (args[i] == "--no-growth") {
            growth = false;
        } else if (args[i] == "--web" || args[i] == "--no-web") {
            web = args[i] == "--web" ? Web::Yes : Web::No;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--sprite-seconds S] [--no-two-cores] [--no-growth] [--web | --no-web]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "frame_budget_bench needs a display: xvfb-run -a -s \"-screen 0 1280x1024x24\" %s\n",
                     argv[0]);
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("lumi-frame-budget-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    auto path = [&](const std::string& name) { return (dir / name).string(); };
    const bool haveSpriteTest = fs::exists(kSpriteTest);
    if (!haveSpriteTest) std::printf("(no %s: install libsdl2-tests for the comparison)\n", kSpriteTest);

    std::printf("frame budget: %u cores, display %s\n", std::thread::hardware_concurrency(),
                std::getenv("DISPLAY"));
    int failures = 0;
    auto game = [&](const std::string& mode, const std::string& script, const std::string& tag,
                    const std::string& size) {
        const std::string stem = fs::path(script).stem().string();
        const std::string stats = path(mode + "_stats_" + stem + tag + ".json");
        const std::string probe = path(mode + "_probe_" + stem + tag + ".json");
        std::vector<std::string> childArgs{self, "--play", mode, stats, script};
        if (!size.empty()) childArgs.push_back(size);
        if (runProbed(childArgs, probe, "", 0) != 0) ++failures;
        return Run{stem + ", " + mode + tag, readJson(probe), readJson(stats)};
    };
    auto sprite = [&](const std::string& size, const std::string& tag, double seconds) {
        const std::string probe = path("sprite_probe" + tag + ".json");
        if (haveSpriteTest && runSpriteTest(probe, size, seconds) < 0) ++failures;
        return Run{"testsprite2" + tag, readJson(probe), {}};
    };
    auto rawFill = [&](double area, const std::string& size, const std::string& tag) {
        const std::string probe = path("fill_probe" + tag + ".json");
        char areaText[32];
        std::snprintf(areaText, sizeof areaText, "%.3f", area);
        if (runProbed({self, "--fill", areaText, size, std::to_string(spriteSeconds)}, probe, "", 0) != 0)
            ++failures;
        char name[64];
        std::snprintf(name, sizeof name, "raw SDL, %.2f windows%s", area, tag.c_str());
        return Run{name, readJson(probe), {}};
    };

    // 1. All cores.
    std::vector<Run> windowRuns, headlessRuns;
    for (const char* script : kScripts) {
        windowRuns.push_back(game("window", script, "", ""));
        headlessRuns.push_back(game("headless", script, "", ""));
    }
    const Run& tour = windowRuns.back();
    const std::string size = sizeOf(tour, "1024x768");
    // What the game fills in a median frame of the tour, its render targets included.
    const double tourArea =
        tour.stats.contains("all")
            ? tour.stats["all"].value("/total_area/median"_json_pointer,
                                      tour.stats["all"].value("/drawn_area/median"_json_pointer, 1.0))
            : 1.0;
    const Run spriteAll = sprite(size, "", spriteSeconds);
    const Run fillAll = rawFill(tourArea, size, "");

    // 2. The first frame again: the game to its first frames and a little after, the sprite test for
    // a second, taking turns at going first (a start right after the other program's differs a
    // little).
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
        runSpriteTest(path("sprite_first_probe.json"), size, 1.0);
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

    // 3. Two cores.
    std::vector<Run> twoRuns;
    Run spriteTwo, fillTwo;
    if (twoCores) {
        if (!onCpus({0, 1})) {
            std::printf("(cannot keep to CPUs 0 and 1: %s)\n", std::strerror(errno));
        } else {
            for (const char* script : kScripts) twoRuns.push_back(game("window", script, ", 2 cores", size));
            spriteTwo = sprite(size, ", 2 cores", spriteSeconds);
            fillTwo = rawFill(tourArea, size, ", 2 cores");
            cpu_set_t all;
            CPU_ZERO(&all);
            for (unsigned c = 0; c < CPU_SETSIZE; ++c) CPU_SET(c, &all);
            sched_setaffinity(0, sizeof(all), &all);
        }
    }

    // 4. Memory from the smallest to the largest window.
    Run tourSmall, tourLarge, spriteSmall, spriteLarge;
    if (growth) {
        tourSmall = game("window", "hub_tour.txt", ", 800x600", "800x600");
        tourLarge = game("window", "hub_tour.txt", ", 2560x1920", "2560x1920");
        spriteSmall = sprite("800x600", ", 800x600", spriteSeconds);
        spriteLarge = sprite("2560x1920", ", 2560x1920", spriteSeconds);
    }

    // 5. The browser, on all cores (the affinity is back to every CPU by now).
    const std::string webReport = path("web_budget.txt"), webTargets = path("web_budget.json");
    const bool webReady = fs::exists(fs::path(LUMI_BENCH_WEB_SITE) / "index.html") && fs::exists(kChromium);
    bool webRan = false;
    if (web == Web::Yes || (web == Web::Auto && webReady)) {
        webRan = true;
        if (runLogged({kPython, LUMI_BENCH_WEB_BUDGET, "--site", LUMI_BENCH_WEB_SITE, "--chromium", kChromium,
                       "--json", webTargets},
                      webReport) != 0)
            ++failures;
    } else if (web == Web::Auto) {
        std::printf("(no browser figures: %s)\n",
                    fs::exists(kChromium) ? "no page in build-web/site, made by bash scripts/build_web.sh"
                                          : "no chromium; install it");
    }

    if (failures) std::printf("%d runs did not end well (see above)\n", failures);
    for (size_t i = 0; i < windowRuns.size(); ++i) {
        printStats(("window (Xvfb), " + windowRuns[i].name).c_str(), windowRuns[i].stats);
        printStats(("headless, every frame drawn and finished, " + headlessRuns[i].name).c_str(),
                   headlessRuns[i].stats);
    }
    for (const Run& r : twoRuns) printStats(("window (Xvfb), " + r.name).c_str(), r.stats);

    std::vector<Run> all = windowRuns;
    all.insert(all.end(), headlessRuns.begin(), headlessRuns.end());
    all.push_back(spriteAll);
    all.push_back(fillAll);
    all.insert(all.end(), twoRuns.begin(), twoRuns.end());
    if (twoCores) {
        all.push_back(spriteTwo);
        all.push_back(fillTwo);
    }
    if (growth) {
        for (const Run* r : {&tourSmall, &tourLarge, &spriteSmall, &spriteLarge}) all.push_back(*r);
    }
    printProbes(all);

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
    std::printf("  medians: game %.1f ms, testsprite2 %.1f ms (%.2fx)\n", gameMedian, spriteMedian,
                spriteMedian > 0 ? gameMedian / spriteMedian : 0.0);

    if (webRan) {
        // Its own report, up to its targets, which are listed below with the rest.
        std::printf("\n");
        std::ifstream in(webReport);
        for (std::string line; std::getline(in, line) && line.rfind("targets", 0) != 0;)
            std::printf("%s\n", line.c_str());
    }

    std::printf("\ntargets (%u cores here; the window %s):\n", std::thread::hardware_concurrency(),
                size.c_str());
    if (twoCores && twoRuns.size() == std::size(kScripts)) {
        const Run& tourTwo = twoRuns.back();
        char note[160];
        std::snprintf(note, sizeof note, " (p99 %.2f vs %.2f ms; wall busy median %.2f vs %.2f ms)",
                      tourTwo.figure("cpu_ms", "p99"), fillTwo.figure("cpu_ms", "p99"),
                      tourTwo.figure("busy_ms", "median"), fillTwo.figure("busy_ms", "median"));
        printTarget("2 cores: busy (cpu) ms per frame, tour median <= 1.2x raw SDL",
                    tourTwo.figure("cpu_ms", "median"), "<=", 1.2 * fillTwo.figure("cpu_ms", "median"), note);
        printTarget("2 cores: interval p99 ms, tour <= 1.1x testsprite2",
                    tourTwo.figure("interval_ms", "p99"), "<=", 1.1 * spriteTwo.figure("interval_ms", "p99"),
                    "");
    }
    for (const Run& r : windowRuns) {
        const auto [area, screen] = worstTotalArea(r.stats);
        printTarget(("windows drawn, render targets included, " + r.name).c_str(), area, "<=", 2.5,
                    " (at worst on " + screen + ")");
    }
    printTarget("peak resident MB, tour <= testsprite2 + 45", tour.figure("peak_resident_mb"),
                "<=", spriteAll.ok() ? spriteAll.figure("peak_resident_mb") + 45.0 : 0.0, "");
    if (growth) {
        const double gameGrowth = tourLarge.figure("peak_resident_mb") - tourSmall.figure("peak_resident_mb");
        const double spriteGrowth =
            spriteLarge.figure("peak_resident_mb") - spriteSmall.figure("peak_resident_mb");
        printTarget("MB grown, 800x600 -> 2560x1920 <= 1.2x testsprite2's", gameGrowth,
                    "<=", 1.2 * spriteGrowth, "");
    }
    if (webRan) {
        const nlohmann::json webFigures = readJson(webTargets);
        if (!webFigures.contains("targets"))
            printTarget("browser (bench/web_budget.py)", 0.0, "<=", 0.0, " (see its report above)");
        for (const auto& t : webFigures.value("targets", nlohmann::json::array()))
            printTarget(t.value("what", "?").c_str(), t.value("value", 0.0),
                        t.value("relation", "<=").c_str(), t.value("limit", 0.0), t.value("note", ""));
    }
    std::printf("figures kept in %s\n", dir.c_str());
    return failures ? 1 : 0;
}
