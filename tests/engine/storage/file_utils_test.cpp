// Finding files: search-path order, quiet questions versus recorded load misses, the writable
// folder.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/engine_test.h"
#include "engine/storage/file_utils.h"

namespace engine_test {
namespace {

using namespace engine;

// Builds two asset folders in a temporary directory and makes them the search paths of the shared
// FileUtils instance: a.png lies in both, b.png only in the second. The tests look names up
// through that instance and compare the result with the folder contents, the recorded misses and
// the captured log. Because the instance is shared, TearDown resets its paths and reports before
// the base class tears down.
class FileUtilsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::create_directories(dir.file("override"));
        std::filesystem::create_directories(dir.file("pack"));
        // The two copies hold different text, so what is read back tells which folder answered.
        write("override/a.png", "override");
        write("pack/a.png", "pack");
        write("pack/b.png", "pack b");
        files().setSearchPaths({dir.file("override"), dir.file("pack")});
        files().clearAssetReports();
    }
    void TearDown() override {
        files().setSearchPaths({});
        files().clearAssetReports();
        files().setWritablePath("");
        EngineTest::TearDown();
    }
    FileUtils& files() { return FileUtils::instance(); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends. It
    // creates no folders, which is why SetUp makes them first.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir.file(name)) << text; }
    TempDir dir;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    std::string text;
    ASSERT_TRUE(files().readFile("a.png", text));
    EXPECT_EQ(text, "override");
    ASSERT_TRUE(files().readFile("b.png", text));
    EXPECT_EQ(text, "pack b");
    EXPECT_EQ(files().findFullPath(dir.file("pack/a.png")), dir.file("pack/a.png"));  // absolute as it is
    EXPECT_EQ(files().findFullPath("override"), "");                                  // folders are not files
}

TEST_F(FileUtilsTest, ExistsIsQuietLoadMissesAreLoggedOnceAndRecorded) {
    LogCapture capture;
    EXPECT_FALSE(files().exists("nothing.png"));
    EXPECT_TRUE(files().exists("b.png"));
    // Checked before the loading calls below, which do record the same name.
    EXPECT_TRUE(files().missingAssets().empty());
    EXPECT_TRUE(capture.lines().empty());

    std::string text;
    EXPECT_EQ(files().fullPathForLoading("nothing.png"), "");
    EXPECT_FALSE(files().readFile("nothing.png", text));
    // Two failed loads of one name, by different methods, still give a single log line and a
    // single entry.
    EXPECT_EQ(capture.count("nothing.png"), 1);
    EXPECT_EQ(files().missingAssets(), (std::vector<std::string>{"nothing.png"}));
}

TEST_F(FileUtilsTest, WritableFolderDefaultsUnderXdgDataHomeAndIsCreatedOnDemand) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer getenv returned. Below, the pointer is only
    // tested for null, to tell an unset variable from an empty one.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    files().setWritablePath("");
    const std::string expected = dir.file("data") + "/lumi-supermarket/";
    // Resetting the path creates nothing; the folder appears once writablePath() is called.
    EXPECT_FALSE(std::filesystem::exists(expected));
    EXPECT_EQ(files().writablePath(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    files().setWritablePath(dir.file("chosen"));
    // The path is given without a trailing slash and comes back with one.
    EXPECT_EQ(files().writablePath(), dir.file("chosen") + "/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("chosen")));
}

}  // namespace
}  // namespace engine_test
