// The `lumi` program itself, run as tools outside the project run it: exit statuses and messages of
// bad command lines and scripts, the store option, no files left behind, and byte-identical dumps
// and screenshots from two runs of one script.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <SDL2/SDL_image.h>

#include "desktop/version.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kScripts = std::string(LUMI_FIXTURES_DIR) + "/scripts";

using lumi::testing::TempFolder;

// Returns the bytes of the whole file. A file that cannot be opened gives an empty string and no
// error, so a caller who must tell the two apart has to check for that.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces what the file held. Binary mode keeps the text byte for byte.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct ProgramRun {
    // An exit status as the program gave it, or 128 plus the signal number if a signal ended it;
    // -1 until a run has finished.
    int status = -1;
    std::string err;
    std::string out;
};

// Runs the program in `cwd` with its temporary files under `tmpdir`.
ProgramRun runLumi(const std::vector<std::string>& args, const std::string& cwd, const std::string& tmpdir,
                   const std::vector<std::pair<std::string, std::string>>& env = {}) {
    // The two output files lie beside the temporary folder, not in it: for /x/tmp the name is
    // /x/tmp/../tmp.stderr, which is /x/tmp.stderr. That lets a test check that the program left
    // its temporary folder empty.
    const std::string errPath = tmpdir + "/../" + fs::path(tmpdir).filename().string() + ".stderr";
    const std::string outPath = tmpdir + "/../" + fs::path(tmpdir).filename().string() + ".stdout";
    pid_t pid = fork();
    // The child must never return into the test program, or the remaining tests would run twice.
    // Each failure therefore leaves through _exit, which also skips the output buffers copied from
    // the parent.
    if (pid == 0) {
        // The folder changes before the output files are opened, so their paths have to be
        // absolute. The codes 120, 121 and 127 tell a failed set-up from the program's own
        // statuses 0 to 2.
        if (chdir(cwd.c_str()) != 0) _exit(120);
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(121);
        dup2(fd, 2);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) dup2(out, 1);
        // Defaults that keep the run off the real screen and sound device. The caller's pairs are
        // set after them and so win, which the tests about a missing display depend on.
        setenv("TMPDIR", tmpdir.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        alarm(120);  // a run that hangs (a FIFO opened for writing ...) is ended, not waited for
        std::vector<char*> argv;
        std::string binary = LUMI_BINARY;
        argv.push_back(binary.data());
        // execv takes pointers to writable characters, so the arguments are copied into strings
        // that stay alive until the call. The copies are complete before the first pointer is
        // taken, since growing the vector could move them.
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv failed, because a successful call does not return.
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    // Waits for the end of the program before the files are read, so the captured output is
    // complete.
    waitpid(pid, &status, 0);
    // An exit status of 2 stays 2, while a run ended by the alarm signal gives 128 + 14 = 142 and
    // cannot be mistaken for one of the program's own statuses.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = readFile(errPath);
    run.out = readFile(outPath);
    std::error_code ec;
    // This overload reports a failed removal through `ec` instead of throwing, so tidying up
    // cannot fail a test.
    fs::remove(errPath, ec);
    fs::remove(outPath, ec);
    return run;
}

// The stderr lines that are not the engine's own log lines.
std::string messages(const std::string& err) {
    std::istringstream in(err);
    std::string line, out;
    // Each line kept gets its line break back, even a last one that had none, so expected texts
    // end in a line break.
    while (std::getline(in, line))
        if (line.rfind("[lumi ", 0) != 0) out += line + "\n";
    return out;
}

// Gives each test a new folder of its own, with a subfolder for the program's temporary files. The
// helpers run the program with the test's folder as its working folder, so a script can name its
// files without a path and the test finds them through `tmp`.
class HeadlessCli : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also skips the body of the test, so a build without the program
        // reports skipped tests rather than failures.
        if (!fs::exists(LUMI_BINARY)) GTEST_SKIP() << "no program at " << LUMI_BINARY;
        fs::create_directory(tmp.file("tmp"));
    }
    ProgramRun lumi(std::vector<std::string> args) { return runLumi(args, tmp.path, tmp.file("tmp")); }
    // Runs `text` as play.txt in the test's folder.
    ProgramRun script(const std::string& text, std::vector<std::string> extra = {}) {
        // Overwritten by each call, so one test can run several scripts in turn. Files that
        // earlier runs wrote stay in the folder.
        writeFile(tmp.file("play.txt"), text);
        std::vector<std::string> args = {"--headless", "--script", "play.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        return lumi(args);
    }
    TempFolder tmp;
};

TEST_F(HeadlessCli, BadScriptsStopWithTheLineAndStatus2) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"launch\n\njump 3\n", "play.txt:3: unknown command 'jump'\n"},
        {"# start\ntap 100\n", "play.txt:2: tap takes 2 arguments, got 1 (usage: tap X Y)\n"},
        {"wait 1\nwait one\n", "play.txt:2: wait: 'one' is not a number\n"},
        {"store k int 1.5\n", "play.txt:1: store: '1.5' is not an int\n"},
        {"wait 0.2\ndump missing-folder/state.json\n",
         "play.txt:2: cannot write missing-folder/state.json: No such file or directory\n"},
        {"screenshot missing-folder/shot.png\n",
         "play.txt:1: cannot write missing-folder/shot.png: No such file or directory\n"},
        {"host NoSuchEntry\n", "play.txt:1: unknown host entry 'NoSuchEntry' (known: "},
    };
    for (const Case& c : cases) {
        // Each text ends in a line break, so the added dump is a line of its own. Its file would
        // show that the program had carried on.
        ProgramRun run = script(c.text + "dump after.json\n");
        EXPECT_EQ(run.status, 2) << c.text << run.err;
        EXPECT_EQ(messages(run.err).rfind(c.message, 0), 0u) << c.text << "\n" << run.err;
        // Nothing after the bad line ran.
        EXPECT_FALSE(fs::exists(tmp.file("after.json"))) << c.text;
    }
}

TEST_F(HeadlessCli, BadCommandLinesAreStatus2) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is compared as a beginning, so those without a line break at the end leave part
    // of the text open. The refusals cover missing values, values out of range, and options that
    // exclude or need each other.
    const std::vector<Case> cases = {
        {{"--headless"}, "lumi: --headless needs --script FILE\n"},
        {{"--headless", "--script"}, "lumi: --script needs a value\n"},
        {{"--headless", "--script", "nowhere.txt"}, "lumi: cannot read the script nowhere.txt\n"},
        {{"--headless", "--script", "."}, "lumi: cannot read the script .: it is a folder\n"},
        {{"--headless", "--script", "play.txt", "--seed", "x"},
         "lumi: --seed: 'x' is not a whole number from 0 to 4294967295\n"},
        {{"--fly"}, "lumi: unknown option '--fly'\n"},
        {{"--size", "1600"}, "lumi: --size: '1600' is not WIDTHxHEIGHT (each 1 to 16384), e.g. 1600x900\n"},
        {{"--size", "0x900"}, "lumi: --size: '0x900' is not WIDTHxHEIGHT"},
        {{"--fullscreen", "--windowed"}, "lumi: --fullscreen and --windowed cannot both be given\n"},
        {{"--headless", "--script", "play.txt", "--fullscreen"},
         "lumi: --fullscreen and --windowed only work with a window, not with --headless\n"},
        {{"--draw-every-frame"}, "lumi: --draw-every-frame only works with --headless"},
        {{"--headless", "--script", "play.txt", "--stats"}, "lumi: --stats needs a value\n"},
    };
    // A good script, so that in the cases that name it the refusal can only come from the option
    // beside it.
    writeFile(tmp.file("play.txt"), "wait 0\n");
    for (const Case& c : cases) {
        ProgramRun run = lumi(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(messages(run.err).rfind(c.message, 0), 0u) << run.err;
    }
}

TEST_F(HeadlessCli, StatsNameEveryScreenOfTheRunAndAFileThatCannotBeWrittenIsStatus2) {
    ProgramRun run = script("wait 1.5\n", {"--stats", "stats.json", "--draw-every-frame"});
    ASSERT_EQ(run.status, 0) << run.err;
    json stats = json::parse(readFile(tmp.file("stats.json")));
    // 1.5 s at 60 frames a second are 90 frames.
    EXPECT_EQ(stats["frames"], 90);
    // The run is long enough to leave the splash, so there are two entries, listed in the order
    // the screens were shown.
    ASSERT_EQ(stats["screens"].size(), 2u);
    EXPECT_EQ(stats["screens"][0]["screen"], "SplashScreen");
    EXPECT_EQ(stats["screens"][1]["screen"], "Main_Screen");
    // The splash is one picture over the whole window.
    EXPECT_DOUBLE_EQ(stats["screens"][0]["drawn_area"]["median"].get<double>(), 1.0);
    // Times differ from machine to machine, so only the kind and the sign of these values are
    // checked.
    EXPECT_TRUE(stats["first_frame_ms"].is_number());
    EXPECT_GT(stats["all"]["present_ms"]["max"].get<double>(), 0.0);

    // Told before the run, like a script's files.
    run = script("wait 0.1\ndump after.json\n", {"--stats", "missing-folder/stats.json"});
    EXPECT_EQ(run.status, 2);
    // The text is compared in full here: apart from log lines, nothing else may be printed.
    EXPECT_EQ(messages(run.err), "lumi: cannot write missing-folder/stats.json: no such folder\n");
    EXPECT_FALSE(fs::exists(tmp.file("after.json")));
}

TEST_F(HeadlessCli, WildInputIsNotAScriptError) {
    const std::string hostCalls =
        "host ScaleMyView not-a-number\nhost getMoreAppExtras \"\"\nhost PauseView\nhost ResumeView\n";
    // Each line is well formed but odd in play: a tap far outside the screen, an up and a move
    // with no finger down, a second down for the same finger, and background and foreground given
    // twice. The game has to take them as input and carry on.
    ProgramRun run = script(
        "launch\n"
        "tap -5000 99999\n"
        "up 1 1\n"
        "move 3 3\n"
        "down 10 10\ndown 20 20\n"
        "key back\nkey back\n" +
        hostCalls +
        "background\nbackground\nforeground\nforeground\n"
        "wait 0.5\n"
        "dump state.json\n");
    EXPECT_EQ(run.status, 0) << run.err;
    json d = json::parse(readFile(tmp.file("state.json")));
    // The tap takes 1 frame and the wait 30. The other commands must add none.
    EXPECT_EQ(d["frame"], 31);
}

TEST_F(HeadlessCli, StoreOptionKeepsTheSettingsAndTheTemporaryStoreLeavesNothing) {
    // There is no launch and no wait here, so storing alone has to be enough to get the values
    // into the file.
    ProgramRun first = script("store MyMultiLanguageID int 4\nstore IsLocalAppLanguage bool true\n",
                              {"--store", tmp.file("settings.json")});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(fs::exists(tmp.file("settings.json")));

    ProgramRun second = script("wait 0.1\ndump state.json\n", {"--store", tmp.file("settings.json")});
    ASSERT_EQ(second.status, 0) << second.err;
    json d = json::parse(readFile(tmp.file("state.json")));
    // The type must survive the file as well as the value: a 4 that came back as another type
    // would fail.
    EXPECT_EQ(d["settings"]["MyMultiLanguageID"], json({{"type", "int"}, {"value", 4}}));
    EXPECT_EQ(d["settings"]["IsLocalAppLanguage"], json({{"type", "bool"}, {"value", true}}));

    // Without --store: a fresh store (the values above are not there), removed at the end.
    ProgramRun third = script("store SpineIndex int 9\nwait 0.1\ndump fresh.json\n");
    ASSERT_EQ(third.status, 0) << third.err;
    json fresh = json::parse(readFile(tmp.file("fresh.json")));
    EXPECT_FALSE(fresh["settings"].contains("MyMultiLanguageID"));
    // The program's temporary folder must be empty again, not merely free of the store file: a
    // leftover folder would fail this too.
    EXPECT_TRUE(fs::is_empty(tmp.file("tmp")));
}

// A FIFO used to hang the run (opened for writing, it waits for a reader); a link was replaced by a
// screenshot and by the settings store but written through by a dump. Now a FIFO is refused
// before anything runs, and every writer writes a link's target and keeps the link.
TEST_F(HeadlessCli, FifosAreRefusedAndLinksAreWrittenThrough) {
    // A special file that passes data from a writer to a reader. Opening one for writing blocks
    // until a reader appears, and here none ever does.
    ASSERT_EQ(mkfifo(tmp.file("fifo").c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> extra;
    };
    const std::vector<Case> fifos = {
        {"store", "wait 0.1\n", {"--store", tmp.file("fifo")}},
        {"dump", "dump fifo\n", {}},
        {"screenshot", "screenshot fifo\n", {}},
    };
    for (const Case& c : fifos) {
        SCOPED_TRACE(c.what);
        ProgramRun run = script(c.text, c.extra);
        // A run that hung would be ended by the alarm and give 142, so status 2 also shows that
        // the program refused in time.
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
    }

    fs::create_directory(tmp.file("real"));
    for (const char* name : {"settings.json", "state.json", "shot.png"}) {
        // The targets start with known text, so that the check for a change further down can tell
        // whether the writer reached them.
        writeFile(tmp.file(std::string("real/") + name), "old");
        // The existing target comes first and the new link second.
        fs::create_symlink(tmp.file(std::string("real/") + name), tmp.file(std::string("link-") + name));
    }
    ProgramRun run =
        script("store SpineIndex int 7\nwait 0.1\ndump link-state.json\nscreenshot link-shot.png\n",
               {"--store", tmp.file("link-settings.json")});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"settings.json", "state.json", "shot.png"}) {
        SCOPED_TRACE(name);
        // A writer that puts a finished temporary file in place by renaming it would replace the
        // link with a regular file, and this check would fail.
        EXPECT_TRUE(fs::is_symlink(tmp.file(std::string("link-") + name)));
        EXPECT_NE(readFile(tmp.file(std::string("real/") + name)), "old");
    }
    // The settings must be in the target itself, so the store is searched for by its key and not
    // just for having changed.
    EXPECT_NE(readFile(tmp.file("real/settings.json")).find("\"SpineIndex\""), std::string::npos);
}

// Real art replaces a pack file by name: the folder given is searched first.
TEST_F(HeadlessCli, AssetsFolderComesBeforeThePack) {
    fs::create_directory(tmp.file("art"));
    // A plain 64 x 48 picture with four bytes a pixel. Its size differs from that of the pack's
    // picture of the same name, so the size in the dump tells which one was loaded.
    ASSERT_TRUE(
        engine::savePixelsAsPNG(tmp.file("art/Splash.png"), 64, 48, std::vector<uint8_t>(64 * 48 * 4, 200)));
    ProgramRun run = script("wait 0.1\ndump state.json\n", {"--assets", tmp.file("art")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The splash picture's size is the picture's.
    std::function<json(const json&)> splashOf = [&](const json& node) -> json {
        // Nodes that show no picture lack the key, so the lookup supplies a default instead of
        // reading a missing key.
        if (node.value("picture", "") == "Splash.png") return node;
        for (const json& child : node["children"])
            if (json found = splashOf(child); !found.is_null()) return found;
        return nullptr;
    };
    json d = json::parse(readFile(tmp.file("state.json")));
    ASSERT_FALSE(splashOf(d["scenes"][0]).is_null());
    EXPECT_EQ(splashOf(d["scenes"][0])["size"], json::array({64.0, 48.0}));

    ProgramRun plain = script("wait 0.1\ndump plain.json\n");
    ASSERT_EQ(plain.status, 0) << plain.err;
    json p = json::parse(readFile(tmp.file("plain.json")));
    // The counter-check: without the option the pack's picture is shown, so its size must be
    // another one.
    EXPECT_NE(splashOf(p["scenes"][0])["size"], json::array({64.0, 48.0}));
}

TEST_F(HeadlessCli, TwoRunsOfOneScriptGiveTheSameBytes) {
    const std::string replay = kScripts + "/replay.txt";
    fs::create_directory(tmp.file("a"));
    fs::create_directory(tmp.file("b"));
    // The script names its files without a path, so each run gets a working folder of its own and
    // the second does not overwrite the first. Seed and script are the same.
    ProgramRun a =
        runLumi({"--headless", "--script", replay, "--seed", "11"}, tmp.file("a"), tmp.file("tmp"));
    ProgramRun b =
        runLumi({"--headless", "--script", replay, "--seed", "11"}, tmp.file("b"), tmp.file("tmp"));
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    for (const char* name : {"early.json", "hub.json", "hub.png", "late.json", "late.png"}) {
        std::string x = readFile(tmp.file(std::string("a/") + name));
        std::string y = readFile(tmp.file(std::string("b/") + name));
        // Two missing files would both read as empty and count as equal, so this makes sure there
        // was something to compare.
        EXPECT_FALSE(x.empty()) << name;
        // Compared as a plain truth value, which keeps a failure from printing two whole pictures
        // into the log.
        EXPECT_TRUE(x == y) << name << " differs between two runs";
    }
    json late = json::parse(readFile(tmp.file("a/late.json")));
    EXPECT_EQ(late["missing_assets"], json::array()) << late["missing_assets"].dump();
    EXPECT_EQ(late["frame"], 931);
    // A second of it in the background, where game time stands still.
    EXPECT_DOUBLE_EQ(late["time"].get<double>(), 14.5167);
    // A PNG file starts with one byte that is not a letter, followed by these three.
    EXPECT_EQ(readFile(tmp.file("a/late.png")).substr(1, 3), "PNG");
}

}  // namespace

namespace {

TEST_F(HeadlessCli, HelpAndVersionPrintWhatTheyPromise) {
    ProgramRun version = lumi({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("lumi (Lumi's Supermarket) ") + LUMI_VERSION + "\n");

    // Each option is searched for with two spaces before it and one after, so a mention in the
    // middle of a sentence does not count as its own line.
    ProgramRun help = lumi({"--help"});
    EXPECT_EQ(help.status, 0);
    // Every option explained on its own line, the keys, where things go, the exit statuses.
    for (const char* word : {"  --fullscreen ",
                             "  --windowed ",
                             "  --stretch ",
                             "  --size WxH ",
                             "  --assets DIR ",
                             "  --store FILE ",
                             "  --seed N ",
                             "  --physics-debug ",
                             "  --verbose ",
                             "  --headless ",
                             "  --script FILE ",
                             "  --help, -h ",
                             "  --version ",
                             "  F11 ",
                             "  Esc ",
                             "settings.json",
                             "XDG_DATA_HOME",
                             "standard error",
                             "XDG_DATA_DIRS",
                             "Exit status:",
                             "  0  ",
                             "  1  ",
                             "  2  "})
        EXPECT_NE(help.out.find(word), std::string::npos) << word << "\n" << help.out;
}

// A window needs a display. Without one (nothing set, or an address where no server answers) the
// program says so in one line and stops with status 1 before it looks for anything else; an
// invisible video driver asked for by name is no way round it; --headless plays on.
TEST_F(HeadlessCli, WithoutADisplayTheWindowedGameStopsWithOneLine) {
    const std::string noDisplay = "lumi: no display: set DISPLAY or WAYLAND_DISPLAY, or use --headless\n";
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
    };
    // The first has no display named, the next three name one that nobody serves, and the last
    // asks for the invisible driver. The trace below reads the pairs by position, so each case
    // must list the three variables in this order.
    const Case cases[] = {
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}},
        {{{"DISPLAY", ":4242"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}},
        {{{"DISPLAY", "127.0.0.1:4242.0"},
          {"WAYLAND_DISPLAY", "lumi-no-such-socket"},
          {"SDL_VIDEODRIVER", ""}}},
        {{{"DISPLAY", "not a display"},
          {"WAYLAND_DISPLAY", "/nonexistent/wayland-0"},
          {"SDL_VIDEODRIVER", "x11"}}},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "offscreen"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env[0].second + " / " + c.env[1].second + " / " + c.env[2].second);
        // The extra variables replace the offscreen driver that runLumi sets by default; without
        // that, no case but the last would test its own driver setting.
        ProgramRun run = runLumi({"--seed", "3"}, tmp.path, tmp.file("tmp"), c.env);
        EXPECT_EQ(run.status, 1);
        // The whole of standard error is compared, log lines included, so the message really is
        // the one line printed.
        EXPECT_EQ(run.err, noDisplay);
        EXPECT_EQ(run.out, "");
    }
    writeFile(tmp.file("play.txt"), "launch\nwait 1\n");
    // The driver is not overridden this time, so runLumi's offscreen default stays in force.
    ProgramRun headless = runLumi({"--headless", "--script", "play.txt"}, tmp.path, tmp.file("tmp"),
                                  {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(headless.status, 0) << headless.err;
}

TEST_F(HeadlessCli, CallsTheDesktopHasNoUseForAreLoggedOnlyWhenVerbose) {
    const std::string text = "launch\nwait 9\n";
    // The quiet run comes first: the same script must keep these lines back by default and print
    // them with --verbose. Without the second run, a changed wording would pass unnoticed.
    ProgramRun quiet = script(text);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("nothing to do here"), std::string::npos) << quiet.err;
    ProgramRun verbose = script(text, {"--verbose"});
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("nothing to do here"), std::string::npos) << verbose.err;
}

// Depth-first search that gives a copy of the first node with this name, the start node included,
// or null if there is none. Nodes without a name or children are handled by the defaults.
json findNamed(const json& node, const std::string& name) {
    if (node.value("name", "") == name) return node;
    for (const json& child : node.value("children", json::array())) {
        json found = findNamed(child, name);
        if (!found.is_null()) return found;
    }
    return nullptr;
}

// Looks through the scenes in the order of the dump, so a name used in two scenes gives the node
// of the earlier one.
json findInDump(const json& dump, const std::string& name) {
    for (const json& scene : dump["scenes"]) {
        json found = findNamed(scene, name);
        if (!found.is_null()) return found;
    }
    return nullptr;
}

// A script answers the parental gate from what the dump shows: the question in words and the keys
// with their digits and places on screen. A wrong key closes it with nothing opened.
TEST_F(HeadlessCli, AScriptAnswersTheParentalGateFromTheDump) {
    // Plays on to the point where the gate is open. Each run below starts the game afresh with
    // these lines, and the answer read from the first fits the others because the same script
    // brings up the same question each time.
    const std::string toGate = "launch\nwait 9\ntap 980 723\nwait 0.2\n";
    ProgramRun look = script(toGate + "dump gate.json\n");
    ASSERT_EQ(look.status, 0) << look.err;
    json gate = json::parse(readFile(tmp.file("gate.json")));
    const std::string question = findInDump(gate, "question").value("text", "");
    const char* words[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    std::vector<int> factors;
    std::istringstream in(question);
    // Collects the numbers in the order they are asked. The question mark sticks to the last word,
    // so "eight?" must lose it before it matches the word for 8. Other words match nothing and are
    // passed over.
    for (std::string word; in >> word;) {
        if (!word.empty() && word.back() == '?') word.pop_back();
        for (int n = 0; n <= 9; ++n)
            if (word == words[n]) factors.push_back(n);
    }
    // Two factors are needed for the product below; a reworded question would stop the test here.
    ASSERT_EQ(factors.size(), 2u) << question;
    EXPECT_TRUE(gate["platform"]["opened_urls"].empty());

    // Turns a digit into script lines that tap the middle of its key and wait for the game to
    // react. A key whose screen box is [100, 50, 40, 20] would be tapped at 100 + 20 = 120 and 50
    // + 10 = 60.
    auto tapKey = [&](int digit) {
        json key = findInDump(gate, "key_" + std::to_string(digit));
        // The digit painted on the key must be the one in its name, or the script would press
        // something other than what a player sees.
        EXPECT_EQ(key["children"][0]["text"], std::to_string(digit));
        const json& box = key["screen_bbox"];
        const double x = box[0].get<double>() + box[2].get<double>() / 2.0;
        const double y = box[1].get<double>() + box[3].get<double>() / 2.0;
        return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait 0.2\n";
    };
    // The digits are tapped from left to right, so 3 times 8 gives 2 and then 4. The code below
    // takes exactly two characters and needs a product from 10 up.
    const std::string answer = std::to_string(factors[0] * factors[1]);
    ProgramRun right =
        script(toGate + tapKey(answer[0] - '0') + tapKey(answer[1] - '0') + "dump right.json\n");
    ASSERT_EQ(right.status, 0) << right.err;
    json after = json::parse(readFile(tmp.file("right.json")));
    // The page the game ships, in the pack the program found beside itself.
    ASSERT_EQ(after["platform"]["opened_urls"].size(), 1u) << after["platform"];
    const std::string opened = after["platform"]["opened_urls"][0];
    const std::string page = std::string(LUMI_ASSETS_DIR) + "/privacy.html";
    // Three slashes are the two of the scheme and the first one of an absolute path. Dropping 7
    // characters further down keeps that last slash.
    ASSERT_EQ(opened.rfind("file:///", 0), 0u) << opened;
    // Asks whether both names lead to the same file, since the program may spell the path
    // differently from the build.
    EXPECT_TRUE(fs::equivalent(opened.substr(7), page)) << opened;
    EXPECT_NE(readFile(page).find("<h1>Privacy policy</h1>"), std::string::npos);
    EXPECT_TRUE(findInDump(after, "parental_gate").is_null());

    // Adding 5 and keeping the last digit always gives another digit: 2 becomes 7 and 7 becomes 2.
    // One wrong first key is enough to close the gate.
    ProgramRun wrong = script(toGate + tapKey((answer[0] - '0' + 5) % 10) + "dump wrong.json\n");
    ASSERT_EQ(wrong.status, 0) << wrong.err;
    json closed = json::parse(readFile(tmp.file("wrong.json")));
    EXPECT_TRUE(closed["platform"]["opened_urls"].empty());
    EXPECT_TRUE(findInDump(closed, "parental_gate").is_null());
}

// The shop in a 16:9 window: drawn 4:3 in the middle, undistorted, with the border colour left
// and right.
TEST_F(HeadlessCli, AWideWindowShowsTheUndistortedShopBetweenBorders) {
    // The tap that opens the shop is given in the scene's own points, so it does not change with
    // the window size.
    ProgramRun run = script("launch\nwait 9\ntap 120 170\nwait 3\nscreenshot wide.png\ndump hub.json\n",
                            {"--size", "1600x900"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Checked before the picture, since another screen could have the same borders and would pass
    // the pixel counts.
    EXPECT_NE(readFile(tmp.file("hub.json")).find("\"Level_Screen\""), std::string::npos)
        << "not in the shop";
    SDL_Surface* loaded = IMG_Load(tmp.file("wide.png").c_str());
    ASSERT_NE(loaded, nullptr);
    // Converted to a format whose bytes lie in the order red, green, blue, alpha on any machine,
    // which the byte access below depends on.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(shot->w, 1600);
    ASSERT_EQ(shot->h, 900);
    auto at = [&](int x, int y) {
        // A row may be padded, so its length in bytes comes from the pitch and not from the width
        // times four. The alpha is set to 255, which leaves the comparison to the three colours.
        const uint8_t* p = static_cast<const uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
        return engine::Color4B{p[0], p[1], p[2], 255};
    };
    const engine::Color4B border = engine::SdlRenderer::kBorderColor;
    // At a height of 900 a 4:3 picture is 1200 wide, which leaves (1600 - 1200) / 2 = 200 on each
    // side. The samples at 198 and 1402 lie just inside the borders, those at 210 and 1390 just
    // inside the shop.
    int borderPixels = 0, shopPixels = 0;
    for (int y = 0; y < 900; y += 50) {
        for (int x : {0, 100, 198, 1402, 1500, 1599}) borderPixels += at(x, y) == border;
        for (int x : {210, 500, 800, 1100, 1390}) shopPixels += at(x, y) != border;
    }
    // The rows 0, 50, ... 850 are 18, so six columns give 108 border pixels and five give 90 shop
    // pixels. One wrong sample is enough to fail.
    EXPECT_EQ(borderPixels, 6 * 18);
    EXPECT_EQ(shopPixels, 5 * 18);
    SDL_FreeSurface(shot);
}

}  // namespace

namespace {

// No OpenGL driver at all: one line that says so and what to install; a screenshot then fails with
// status 1, never a crash.
TEST_F(HeadlessCli, NoOpenGLDriverIsOneClearMessage) {
    writeFile(tmp.file("play.txt"), "wait 0.1\nscreenshot shot.png\n");
    // The variable tells the system's EGL loader where to look for drivers. A folder that does not
    // exist leaves it with none.
    ProgramRun run = runLumi({"--headless", "--script", "play.txt"}, tmp.path, tmp.file("tmp"),
                             {{"__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent"}});
    // Status 1 and not 2: the script itself is good, and the failure comes while it runs.
    EXPECT_EQ(run.status, 1) << run.err;
    int lines = 0;
    // Counts how often the words occur, going on one character after each hit. The count must be
    // one, so a message repeated for each frame or each attempt would fail.
    for (size_t at = run.err.find("no usable OpenGL driver"); at != std::string::npos;
         at = run.err.find("no usable OpenGL driver", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1) << run.err;
    EXPECT_NE(run.err.find("install libgl1-mesa-dri"), std::string::npos) << run.err;
    // Neither the check of the output path before the run nor the failed screenshot may leave a
    // file behind.
    EXPECT_FALSE(fs::exists(tmp.file("shot.png")));
}

}  // namespace
