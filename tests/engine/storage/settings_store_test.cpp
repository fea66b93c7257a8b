// The settings store: typed values survive a save and a restart, a write cut short never costs
// the previous values, and a damaged file is kept aside and reported.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/engine_test.h"
#include "engine/storage/settings_store.h"

namespace engine_test {
namespace {

using namespace engine;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void spit(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Temporaries ("<file>.tmp-...") left next to `file`.
int strayTemporaries(const std::string& file) {
    namespace fs = std::filesystem;
    const std::string prefix = fs::path(file).filename().string() + ".tmp";
    int n = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}

class SettingsStoreTest : public EngineTest {
protected:
    void TearDown() override {
        store().open("");
        EngineTest::TearDown();
    }
    SettingsStore& store() { return SettingsStore::instance(); }
    TempDir dir;
};

TEST_F(SettingsStoreTest, EveryTypeSurvivesASaveAndARestart) {
    const std::string file = dir.file("nested/folder/settings.json");  // folders made on demand
    store().open(file);
    EXPECT_TRUE(store().entries().empty());
    store().setBoolForKey("music", true);
    store().setIntegerForKey("which_level", -2147483647 - 1);
    store().setFloatForKey("volume", 0.1f);
    store().setDoubleForKey("ratio", 1.0 / 3.0);
    store().setStringForKey("language", "en \"quoted\" \xc3\xa9");
    store().setFloatForKey("odd", std::numeric_limits<float>::infinity());
    ASSERT_TRUE(store().flush());
    EXPECT_EQ(strayTemporaries(file), 0);

    store().open("");
    EXPECT_FALSE(store().hasKey("music"));
    store().open(file);
    EXPECT_TRUE(store().getBoolForKey("music"));
    EXPECT_EQ(store().getIntegerForKey("which_level"), -2147483647 - 1);
    EXPECT_EQ(store().getFloatForKey("volume"), 0.1f);
    EXPECT_EQ(store().getDoubleForKey("ratio"), 1.0 / 3.0);
    EXPECT_EQ(store().getStringForKey("language"), "en \"quoted\" \xc3\xa9");
    EXPECT_EQ(store().getFloatForKey("odd"), std::numeric_limits<float>::infinity());
    auto entries = store().entries();
    EXPECT_EQ(entries.at("volume").type, SettingsStore::Type::Float);
    EXPECT_EQ(entries.size(), 6u);
}

TEST_F(SettingsStoreTest, FileFormatIsTypedJson) {
    const std::string file = dir.file("settings.json");
    store().open(file);
    store().setIntegerForKey("level", 3);
    ASSERT_TRUE(store().flush());
    EXPECT_NE(slurp(file).find("\"level\": {\n    \"type\": \"int\",\n    \"value\": 3\n  }"),
              std::string::npos)
        << slurp(file);
}

TEST_F(SettingsStoreTest, DefaultsAndConversions) {
    store().open("");
    EXPECT_EQ(store().getIntegerForKey("absent", 7), 7);
    EXPECT_EQ(store().getStringForKey("absent", "x"), "x");
    store().setIntegerForKey("n", 3);
    store().setStringForKey("s", "12.5");
    store().setStringForKey("word", "hello");
    store().setDoubleForKey("big", 1e20);
    EXPECT_EQ(store().getDoubleForKey("n"), 3.0);
    EXPECT_TRUE(store().getBoolForKey("n"));
    EXPECT_EQ(store().getStringForKey("n"), "3");
    EXPECT_EQ(store().getFloatForKey("s"), 12.5f);
    EXPECT_EQ(store().getIntegerForKey("word", -1), -1);
    EXPECT_EQ(store().getIntegerForKey("big", -1), -1);  // does not fit an int: the default
    EXPECT_TRUE(store().flush());                        // memory only: nothing to write, no failure
}

TEST_F(SettingsStoreTest, WriteCutShortBeforeTheRenameKeepsThePreviousValues) {
    const std::string file = dir.file("settings.json");
    store().open(file);
    store().setIntegerForKey("level", 4);
    store().setBoolForKey("music", false);
    ASSERT_TRUE(store().flush());

    // The crash: a half-written temporary next to the file, never renamed.
    spit(file + ".tmp-1-0", "{\n  \"level\": {\n    \"type\": \"int\",\n    \"val");
    store().open(file);
    EXPECT_EQ(store().getIntegerForKey("level"), 4);
    EXPECT_FALSE(store().getBoolForKey("music", true));

    // The next save clears the stray temporary away and replaces the file.
    store().setIntegerForKey("level", 5);
    ASSERT_TRUE(store().flush());
    store().open(file);
    EXPECT_EQ(store().getIntegerForKey("level"), 5);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp-1-0"));
}

TEST_F(SettingsStoreTest, FailedWriteReportsAndLosesNothing) {
    const std::string file = dir.file("settings.json");
    store().open(file);
    store().setIntegerForKey("level", 4);
    ASSERT_TRUE(store().flush());
    const std::string before = slurp(file);

    // The write cannot take its lock: a folder sits where the lock file would go.
    std::filesystem::remove(file + ".lock");
    std::filesystem::create_directory(file + ".lock");
    store().setIntegerForKey("level", 9);
    LogCapture capture;
    EXPECT_FALSE(store().flush());
    EXPECT_EQ(capture.count("settings not saved"), 1);
    EXPECT_EQ(store().getIntegerForKey("level"), 9);  // still in memory
    EXPECT_EQ(slurp(file), before);                   // still on disk
    std::filesystem::remove(file + ".lock");
    EXPECT_TRUE(store().flush());
    store().open(file);
    EXPECT_EQ(store().getIntegerForKey("level"), 9);
}

TEST_F(SettingsStoreTest, DamagedFileIsKeptAsideLoggedAndReadAsEmpty) {
    for (const char* fixture : {"settings_truncated.json", "settings_wrong_type.json"}) {
        SCOPED_TRACE(fixture);
        const std::string file = dir.file(std::string("copy-") + fixture);
        const std::string damaged = slurp(std::string(LUMI_FIXTURES_DIR) + "/engine/" + fixture);
        spit(file, damaged);
        LogCapture capture;
        store().open(file);
        EXPECT_TRUE(store().entries().empty());
        EXPECT_EQ(capture.count(file + ".damaged"), 1);  // names the file and its copy
        EXPECT_EQ(slurp(file + ".damaged"), damaged);
        EXPECT_EQ(slurp(file), damaged);  // not touched while reading

        store().setIntegerForKey("level", 1);
        ASSERT_TRUE(store().flush());
        store().open(file);
        EXPECT_EQ(store().getIntegerForKey("level"), 1);
        EXPECT_EQ(slurp(file + ".damaged"), damaged);
    }
}

TEST_F(SettingsStoreTest, HostThreadsMayWriteWhileTheGameSaves) {
    const std::string file = dir.file("settings.json");
    store().open(file);
    std::vector<std::thread> host;
    for (int t = 0; t < 4; ++t) {
        host.emplace_back([this, t] {
            for (int i = 0; i < 500; ++i) {
                store().setIntegerForKey("key" + std::to_string(t), i);
                store().getStringForKey("key" + std::to_string((t + 1) % 4));
            }
        });
    }
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(store().flush());
    for (auto& thread : host) thread.join();
    ASSERT_TRUE(store().flush());
    store().open(file);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(store().getIntegerForKey("key" + std::to_string(t)), 499);
}

// One damaged entry used to discard the whole file; numbers out of range were read as -1 or inf.
// Now each bad entry is reported and left out, and every good one is kept.
TEST_F(SettingsStoreTest, DamagedEntriesCostOnlyThemselves) {
    const std::string file = dir.file("settings.json");
    nlohmann::json doc = nlohmann::json::object();
    for (int i = 0; i < 1505; ++i) doc["key" + std::to_string(i)] = {{"type", "int"}, {"value", i}};
    const std::vector<std::pair<const char*, const char*>> bad = {
        {"int_above", R"({"type": "int", "value": 4294967295})"},
        {"int_below", R"({"type": "int", "value": -2147483649})"},
        {"int_unsigned", R"({"type": "int", "value": 18446744073709551615})"},
        {"int_fraction", R"({"type": "int", "value": 1.5})"},
        {"float_huge", R"({"type": "float", "value": 1e300})"},
        {"bool_text", R"({"type": "bool", "value": "yes"})"},
        {"no_value", R"({"type": "string"})"},
        {"odd_type", R"({"type": "colour", "value": 1})"},
    };
    for (const auto& [key, entry] : bad) doc[key] = nlohmann::json::parse(entry);
    doc["double_huge"] = {{"type", "double"}, {"value", 1e300}};  // fits a double: kept
    doc["float_inf"] = {{"type", "float"}, {"value", "inf"}};     // infinity as written: kept
    spit(file, doc.dump(2));

    LogCapture capture;
    store().open(file);
    EXPECT_EQ(store().entries().size(), 1505u + 2u);
    EXPECT_EQ(store().getIntegerForKey("key1504"), 1504);
    EXPECT_EQ(store().getDoubleForKey("double_huge"), 1e300);
    EXPECT_EQ(store().getFloatForKey("float_inf"), std::numeric_limits<float>::infinity());
    for (const auto& [key, entry] : bad) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store().hasKey(key));
        EXPECT_EQ(capture.count(std::string("\"") + key + "\""), 1);
    }
    EXPECT_EQ(capture.count("8 damaged entries skipped, 1507 kept"), 1);
    EXPECT_EQ(slurp(file + ".damaged"), doc.dump(2));
}

// Two copies of the game on one file used to share "<file>.tmp" and rename each other's
// half-written files into place. Two processes now write 200 keys each, over and over, while the
// test reads the file: it is always one writer's whole store.
TEST_F(SettingsStoreTest, TwoCopiesOnOneFileNeverTearIt) {
    const std::string file = dir.file("settings.json");
    auto writer = [&](const std::string& prefix) {
        pid_t pid = fork();
        if (pid != 0) return pid;
        SettingsStore own;
        own.open(file);
        bool ok = true;
        for (int round = 0; round < 120 && ok; ++round) {
            for (int i = 0; i < 200; ++i)
                own.setStringForKey(prefix + std::to_string(i), std::string(64, 'x'));
            ok = own.flush();
        }
        _exit(ok ? 0 : 1);
    };
    pid_t a = writer("a");
    pid_t b = writer("b");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    int torn = 0;
    int seen = 0;
    auto check = [&] {
        std::ifstream in(file, std::ios::binary);
        if (!in) return;  // nothing written yet
        std::ostringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        ++seen;
        nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        // A copy that started after the other had written also keeps the other's keys: whole
        // means every writer's 200 keys or none of them.
        if (doc.is_discarded() || !doc.is_object() || doc.empty()) {
            ++torn;
            return;
        }
        int a = 0, b = 0;
        for (auto it = doc.begin(); it != doc.end(); ++it) ++(it.key()[0] == 'a' ? a : b);
        if ((a != 0 && a != 200) || (b != 0 && b != 200)) ++torn;
    };
    int status = 0;
    int running = 2;
    while (running > 0) {
        check();
        pid_t done = waitpid(-1, &status, WNOHANG);
        if (done == a || done == b) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            --running;
        }
    }
    check();
    EXPECT_EQ(torn, 0) << "of " << seen << " reads";
    EXPECT_GT(seen, 0);
    EXPECT_EQ(strayTemporaries(file), 0);
}

// 300 writes in one frame used to mean 300 whole-store writes on the main thread. They now share
// one write, made by the background writer after the frame: the frame goes on even while another
// copy of the game holds the file's lock.
TEST_F(SettingsStoreTest, WritesOfOneFrameShareOneWriteOffTheMainThread) {
    const std::string file = dir.file("settings.json");
    store().open(file);
    for (int i = 0; i < 2000; ++i)
        store().setStringForKey("filler" + std::to_string(i), std::string(120, 'f'));
    ASSERT_TRUE(store().flush());
    const uint64_t before = store().writeCount();

    int lock = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    for (int i = 0; i < 300; ++i) {
        store().setIntegerForKey("call" + std::to_string(i), i);
        store().requestFlush();
    }
    frames(3);  // returns although the write waits for the lock
    EXPECT_EQ(store().writeCount(), before);
    ::close(lock);

    EXPECT_TRUE(store().finishPendingWrites());
    EXPECT_EQ(store().writeCount(), before + 1);
    EXPECT_FALSE(store().hasPendingWrites());
    SettingsStore reader;
    reader.open(file);
    EXPECT_EQ(reader.getIntegerForKey("call299"), 299);
    EXPECT_EQ(reader.entries().size(), 2300u);
}

// Only the store's own temporaries ("<file>.tmp-<pid>-<n>") are cleared away: a file of the
// user's that merely starts with the same name stays.
TEST_F(SettingsStoreTest, ASaveRemovesOnlyItsOwnStrayTemporaries) {
    namespace fs = std::filesystem;
    const std::string file = dir.file("notes.json");
    const std::vector<std::pair<std::string, bool>> neighbours = {
        {"notes.json.tmp-12-3", true}, {"notes.json.tmp-1-0", true},    {"notes.json.tmpl", false},
        {"notes.json.tmp.bak", false}, {"notes.json.tmp", false},       {"notes.json.tmp-", false},
        {"notes.json.tmp-12", false},  {"notes.json.tmp-12-", false},   {"notes.json.tmp-12-3.old", false},
        {"notes.json.tmp--3", false},  {"notes.json.tmp-1-2-3", false}, {"other.json.tmp-1-2", false},
    };
    for (const auto& [name, ours] : neighbours) spit(dir.file(name), "keep me");
    store().open(file);
    store().setIntegerForKey("level", 1);
    ASSERT_TRUE(store().flush());
    for (const auto& [name, ours] : neighbours) EXPECT_EQ(fs::exists(dir.file(name)), !ours) << name;
    EXPECT_EQ(slurp(dir.file("notes.json.tmpl")), "keep me");
}

// A disk that takes no writes: the owed values wait in memory, the tries come further and further
// apart, the log says so once and then now and then, and the values are written once the disk
// takes them again.
TEST_F(SettingsStoreTest, AFullDiskIsTriedLessAndLessOftenAndWrittenWhenItHasRoom) {
    namespace fs = std::filesystem;
    const std::string file = dir.file("settings.json");
    store().open(file);
    store().setIntegerForKey("level", 1);
    ASSERT_TRUE(store().flush());
    fs::remove(file + ".lock");
    fs::create_directory(file + ".lock");  // every write fails to take its lock

    LogCapture capture;
    store().setIntegerForKey("level", 2);
    store().requestFlush();
    // Frame by frame, each handed-over write over before the next frame.
    auto play = [&](int count) {
        for (int i = 0; i < count; ++i) {
            frames(1);
            store().waitForWriter();
        }
    };
    play(600);  // 10 s: tries at frames 1, 31, 91, 211 and 451, not one a frame
    EXPECT_EQ(store().failedWrites(), 5);
    EXPECT_EQ(store().getIntegerForKey("level"), 2);
    EXPECT_TRUE(store().hasPendingWrites());
    EXPECT_EQ(capture.count("settings not saved"), 1);
    EXPECT_EQ(capture.count("settings still not saved"), 2);  // after 2 and 4

    fs::remove(file + ".lock");  // room again
    play(store().framesBeforeRetry() + 1);
    EXPECT_EQ(store().failedWrites(), 0);
    EXPECT_FALSE(store().hasPendingWrites());
    EXPECT_EQ(capture.count("settings saved again"), 1);
    SettingsStore reader;
    reader.open(file);
    EXPECT_EQ(reader.getIntegerForKey("level"), 2);
}

// A lock file this user may only read (left by another account) still locks: saves go on.
TEST_F(SettingsStoreTest, ALockFileThatCannotBeWrittenStillLocks) {
    const std::string file = dir.file("settings.json");
    spit(file + ".lock", "");
    if (::geteuid() != 0) {
        ::chmod((file + ".lock").c_str(), 0444);
        store().open(file);
        store().setIntegerForKey("level", 7);
        EXPECT_TRUE(store().flush());
        return;
    }
    // Root may open anything: the save runs as another user in a child, with the lock root's.
    ::chmod((file + ".lock").c_str(), 0644);
    ASSERT_EQ(::chown(dir.path.c_str(), 12345, 12345), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(12345) != 0 || ::setuid(12345) != 0) ::_exit(3);
        SettingsStore own;
        own.open(file);
        own.setIntegerForKey("level", 7);
        ::_exit(own.flush() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    SettingsStore reader;
    reader.open(file);
    EXPECT_EQ(reader.getIntegerForKey("level"), 7);
}

TEST_F(SettingsStoreTest, MissingFileIsAQuietEmptyStart) {
    LogCapture capture;
    store().open(dir.file("none.json"));
    EXPECT_TRUE(store().entries().empty());
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.json")));
}

}  // namespace
}  // namespace engine_test
