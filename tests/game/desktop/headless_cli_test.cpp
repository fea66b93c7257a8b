// The `lumi` program itself, run as tools outside the project run it: exit statuses and messages of
// bad command lines and scripts, the store option, no files left behind, and byte-identical dumps
// and screenshots from two runs of one script.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/texture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kScripts = std::string(LUMI_FIXTURES_DIR) + "/scripts";

using lumi::testing::TempFolder;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct ProgramRun {
    int status = -1;
    std::string err;
};

// Runs the program in `cwd` with its temporary files under `tmpdir`.
ProgramRun runLumi(const std::vector<std::string>& args, const std::string& cwd, const std::string& tmpdir) {
    const std::string errPath = tmpdir + "/../" + fs::path(tmpdir).filename().string() + ".stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(120);
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(121);
        dup2(fd, 2);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 1);
        setenv("TMPDIR", tmpdir.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        std::string binary = LUMI_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = readFile(errPath);
    std::error_code ec;
    fs::remove(errPath, ec);
    return run;
}

// The stderr lines that are not the engine's own log lines.
std::string messages(const std::string& err) {
    std::istringstream in(err);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("[lumi ", 0) != 0) out += line + "\n";
    return out;
}

class HeadlessCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(LUMI_BINARY)) GTEST_SKIP() << "no program at " << LUMI_BINARY;
        fs::create_directory(tmp.file("tmp"));
    }
    ProgramRun lumi(std::vector<std::string> args) { return runLumi(args, tmp.path, tmp.file("tmp")); }
    // Runs `text` as play.txt in the test's folder.
    ProgramRun script(const std::string& text, std::vector<std::string> extra = {}) {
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
    const std::vector<Case> cases = {
        {{"--headless"}, "lumi: --headless needs --script FILE\n"},
        {{"--headless", "--script"}, "lumi: --script needs a value\n"},
        {{"--headless", "--script", "nowhere.txt"}, "lumi: cannot read the script nowhere.txt\n"},
        {{"--headless", "--script", "."}, "lumi: cannot read the script .: it is a folder\n"},
        {{"--headless", "--script", "play.txt", "--seed", "x"},
         "lumi: --seed: 'x' is not a whole number from 0 to 4294967295\n"},
        {{"--fly"}, "lumi: unknown option '--fly'\n"},
    };
    writeFile(tmp.file("play.txt"), "wait 0\n");
    for (const Case& c : cases) {
        ProgramRun run = lumi(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(messages(run.err).rfind(c.message, 0), 0u) << run.err;
    }
}

TEST_F(HeadlessCli, WildInputIsNotAScriptError) {
    const std::string hostCalls =
        "host ScaleMyView not-a-number\nhost getMoreAppExtras \"\"\nhost PauseView\nhost ResumeView\n";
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
    EXPECT_EQ(d["frame"], 31);
}

TEST_F(HeadlessCli, StoreOptionKeepsTheSettingsAndTheTemporaryStoreLeavesNothing) {
    ProgramRun first = script("store MyMultiLanguageID int 4\nstore IsLocalAppLanguage bool true\n",
                       {"--store", tmp.file("settings.json")});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(fs::exists(tmp.file("settings.json")));

    ProgramRun second = script("wait 0.1\ndump state.json\n", {"--store", tmp.file("settings.json")});
    ASSERT_EQ(second.status, 0) << second.err;
    json d = json::parse(readFile(tmp.file("state.json")));
    EXPECT_EQ(d["settings"]["MyMultiLanguageID"], json({{"type", "int"}, {"value", 4}}));
    EXPECT_EQ(d["settings"]["IsLocalAppLanguage"], json({{"type", "bool"}, {"value", true}}));

    // Without --store: a fresh store (the values above are not there), removed at the end.
    ProgramRun third = script("store SpineIndex int 9\nwait 0.1\ndump fresh.json\n");
    ASSERT_EQ(third.status, 0) << third.err;
    json fresh = json::parse(readFile(tmp.file("fresh.json")));
    EXPECT_FALSE(fresh["settings"].contains("MyMultiLanguageID"));
    EXPECT_TRUE(fs::is_empty(tmp.file("tmp")));
}

// Real art replaces a pack file by name: the folder given is searched first.
TEST_F(HeadlessCli, AssetsFolderComesBeforeThePack) {
    fs::create_directory(tmp.file("art"));
    ASSERT_TRUE(engine::savePixelsAsPNG(tmp.file("art/Splash.png"), 64, 48, std::vector<uint8_t>(64 * 48 * 4, 200)));
    ProgramRun run = script("wait 0.1\ndump state.json\n", {"--assets", tmp.file("art")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The splash picture's size is the picture's.
    std::function<json(const json&)> splashOf = [&](const json& node) -> json {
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
    EXPECT_NE(splashOf(p["scenes"][0])["size"], json::array({64.0, 48.0}));
}

TEST_F(HeadlessCli, TwoRunsOfOneScriptGiveTheSameBytes) {
    const std::string replay = kScripts + "/replay.txt";
    fs::create_directory(tmp.file("a"));
    fs::create_directory(tmp.file("b"));
    ProgramRun a = runLumi({"--headless", "--script", replay, "--seed", "11"}, tmp.file("a"), tmp.file("tmp"));
    ProgramRun b = runLumi({"--headless", "--script", replay, "--seed", "11"}, tmp.file("b"), tmp.file("tmp"));
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    for (const char* name : {"early.json", "hub.json", "hub.png", "late.json", "late.png"}) {
        std::string x = readFile(tmp.file(std::string("a/") + name));
        std::string y = readFile(tmp.file(std::string("b/") + name));
        EXPECT_FALSE(x.empty()) << name;
        EXPECT_TRUE(x == y) << name << " differs between two runs";
    }
    json late = json::parse(readFile(tmp.file("a/late.json")));
    EXPECT_EQ(late["missing_assets"], json::array()) << late["missing_assets"].dump();
    EXPECT_EQ(late["frame"], 931);
    // A second of it in the background, where game time stands still.
    EXPECT_DOUBLE_EQ(late["time"].get<double>(), 14.5167);
    EXPECT_EQ(readFile(tmp.file("a/late.png")).substr(1, 3), "PNG");
}

}  // namespace
