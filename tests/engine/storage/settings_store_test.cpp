// The settings store: typed values survive a save and a restart, a write cut short never costs
// the previous values, and a damaged file is kept aside and reported.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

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
    spit(file + ".tmp", "{\n  \"level\": {\n    \"type\": \"int\",\n    \"val");
    store().open(file);
    EXPECT_EQ(store().getIntegerForKey("level"), 4);
    EXPECT_FALSE(store().getBoolForKey("music", true));

    // The next save goes through the stray temporary and replaces the file.
    store().setIntegerForKey("level", 5);
    ASSERT_TRUE(store().flush());
    store().open(file);
    EXPECT_EQ(store().getIntegerForKey("level"), 5);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

TEST_F(SettingsStoreTest, FailedWriteReportsAndLosesNothing) {
    const std::string file = dir.file("settings.json");
    store().open(file);
    store().setIntegerForKey("level", 4);
    ASSERT_TRUE(store().flush());
    const std::string before = slurp(file);

    // The temporary cannot be created: a folder sits where it would go.
    std::filesystem::create_directory(file + ".tmp");
    store().setIntegerForKey("level", 9);
    LogCapture capture;
    EXPECT_FALSE(store().flush());
    EXPECT_EQ(capture.count("settings not saved"), 1);
    EXPECT_EQ(store().getIntegerForKey("level"), 9);  // still in memory
    EXPECT_EQ(slurp(file), before);                   // still on disk
    std::filesystem::remove(file + ".tmp");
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
        EXPECT_EQ(capture.lines().size(), 1u);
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

TEST_F(SettingsStoreTest, MissingFileIsAQuietEmptyStart) {
    LogCapture capture;
    store().open(dir.file("none.json"));
    EXPECT_TRUE(store().entries().empty());
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.json")));
}

}  // namespace
}  // namespace engine_test
