// Finding files: search-path order, quiet questions versus recorded load misses, the writable
// folder.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/engine_test.h"
#include "engine/storage/file_utils.h"

namespace engine_test {
namespace {

using namespace engine;

// Checks how FileUtils resolves names against its search paths, what it records when a load
// misses, and which folder it hands out for writing. The fixture builds two small asset folders
// inside a temporary directory and points the FileUtils singleton at them. Because that one
// instance is shared by the tests, its search paths, asset reports and writable path are put back
// on the way out. The last test goes through the static privateFolderIn instead, with a temporary
// folder of its own for each case.
class FileUtilsTest : public EngineTest {
protected:
    // The folders come before the writes because an ofstream does not create missing parents.
    // a.png exists in both folders with different text, so its content tells which one was picked;
    // b.png exists only in pack.
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::create_directories(dir.file("override"));
        std::filesystem::create_directories(dir.file("pack"));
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
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call looks for it.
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
    // The quiet questions come first: the checks for empty lists below would fail once a load had
    // missed.
    EXPECT_FALSE(files().exists("nothing.png"));
    EXPECT_TRUE(files().exists("b.png"));
    EXPECT_TRUE(files().missingAssets().empty());
    EXPECT_TRUE(capture.lines().empty());

    std::string text;
    // Two loads miss the same name by different calls, yet one log line and one record are
    // expected.
    EXPECT_EQ(files().fullPathForLoading("nothing.png"), "");
    EXPECT_FALSE(files().readFile("nothing.png", text));
    EXPECT_EQ(capture.count("nothing.png"), 1);
    EXPECT_EQ(files().missingAssets(), (std::vector<std::string>{"nothing.png"}));
}

TEST_F(FileUtilsTest, WritableFolderDefaultsUnderXdgDataHomeAndIsCreatedOnDemand) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied into a string, since setenv may invalidate the pointer getenv returned.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    files().setWritablePath("");
    const std::string expected = dir.file("data") + "/lumi-supermarket/";
    // Clearing the path creates nothing; the folder appears only once writablePath() is called.
    EXPECT_FALSE(std::filesystem::exists(expected));
    EXPECT_EQ(files().writablePath(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    // The checks since setenv are EXPECTs, so a failure still reaches this restore and later tests
    // see the old environment.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    files().setWritablePath(dir.file("chosen"));
    EXPECT_EQ(files().writablePath(), dir.file("chosen") + "/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("chosen")));
}

// With no home folder the game's files go to "lumi-supermarket-UID" in the shared temporary
// folder, and only when that is a private folder of ours: whatever another user may have put
// there first is never used (nor written through), and the run gets a fresh private folder.
TEST_F(FileUtilsTest, ThePrivateFolderInASharedFolderIsOursOrFresh) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const std::string& own, const std::string& elsewhere)> plant;
        bool used;  // the planted name is the folder given
    };
    // The open folder needs chmod after mkdir because the umask trims mkdir's mode: with 022, 0777
    // would become 0755.
    const std::vector<Case> cases = {
        {"nothing there yet", [](const std::string&, const std::string&) {}, true},
        {"ours and private", [](const std::string& own, const std::string&) { ::mkdir(own.c_str(), 0700); },
         true},
        {"a link to a folder",
         [](const std::string& own, const std::string& elsewhere) { fs::create_symlink(elsewhere, own); },
         false},
        {"open to everyone",
         [](const std::string& own, const std::string&) {
             ::mkdir(own.c_str(), 0700);
             ::chmod(own.c_str(), 0777);
         },
         false},
        {"a file", [](const std::string& own, const std::string&) { std::ofstream(own) << "x"; }, false},
        {"another user's",
         [](const std::string& own, const std::string&) {
             ::mkdir(own.c_str(), 0700);
             // Both outcomes simply leave the lambda; the test only uses the result.
             if (::chown(own.c_str(), 12345, 12345) != 0) return;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "another user's" && ::geteuid() != 0) continue;  // needs root to plant
        // A new folder per case, so nothing planted earlier carries over.
        TempDir shared;
        const std::string own = shared.file("lumi-supermarket-" + std::to_string(::geteuid()));
        const std::string elsewhere = shared.file("elsewhere");
        fs::create_directory(elsewhere);
        // The link's target is itself private, so that case turns on the link and not on the
        // target's mode.
        fs::permissions(elsewhere, fs::perms::owner_all);
        c.plant(own, elsewhere);
        LogCapture capture;
        const std::string chosen = FileUtils::privateFolderIn(shared.path);
        ASSERT_FALSE(chosen.empty());
        // The returned path ends in a slash, while the planted name has none.
        EXPECT_EQ(chosen == own + "/", c.used) << chosen;
        EXPECT_EQ(capture.count("cannot be used"), c.used ? 0 : 1);
        struct stat st {};
        ASSERT_EQ(::lstat(chosen.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(fs::is_empty(elsewhere));  // nothing went through a link
    }
}

}  // namespace
}  // namespace engine_test
