// Where the program looks for its asset pack: next to itself, under its install prefix, then in
// the XDG data folders, taking the first folder that holds the pack's list of files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/pack_search.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using lumi::testing::TempFolder;

// What turns a folder into a pack here is the marker file alone: `Splash.png` is named in it but
// never created, and the search must still accept the folder. The stream is a temporary, so the
// file is flushed and closed before the function returns and `findPack` can read it at once.
void makePack(const std::string& dir) {
    fs::create_directories(dir);
    std::ofstream(dir + "/" + lumi::kPackMarker) << "Splash.png\n";
}

TEST(PackSearch, FirstFolderHoldingThePackWinsAndEveryFolderTriedIsNamed) {
    TempFolder tmp;
    const std::string bin = tmp.file("prefix/bin");
    fs::create_directories(bin);
    const std::string xdgA = tmp.file("xdg-a"), xdgB = tmp.file("xdg-b");
    struct Case {
        const char* what;
        std::vector<std::string> packs;  // folders made into packs
        std::string xdg;
        std::string found;  // "" none
        // The search stops at its first hit, so this list ends with the winning folder, or holds
        // every candidate when nothing was found.
        std::vector<std::string> looked;
    };
    const std::string built = bin + "/assets";
    // The install folder is derived from the program's own folder: `prefix/bin` leads to
    // `prefix/share/lumi-supermarket`.
    const std::string installed = tmp.file("prefix/share/lumi-supermarket");
    const std::vector<Case> cases = {
        {"the build tree first", {built, installed}, xdgA, built, {built}},
        {"the install prefix beside the program", {installed}, xdgA, installed, {built, installed}},
        {"then the XDG data folders in order, relative ones ignored",
         {xdgB + "/lumi-supermarket"},
         "relative/share:" + xdgA + "::" + xdgB + "/",
         xdgB + "/lumi-supermarket",
         {built, installed, xdgA + "/lumi-supermarket", xdgB + "/lumi-supermarket"}},
        {"a folder without the pack's list is no pack",
         {},
         xdgA,
         "",
         {built, installed, xdgA + "/lumi-supermarket"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one temporary folder, so packs of the case before must go first.
        // Otherwise the installed pack of the second case would win in the third, before any XDG
        // folder is tried.
        fs::remove_all(tmp.file("prefix/share"));
        fs::remove_all(built);
        fs::remove_all(xdgA);
        fs::remove_all(xdgB);
        fs::create_directories(built);  // the folder is there, its list is not
        for (const std::string& pack : c.packs) makePack(pack);
        lumi::PackSearch search = lumi::findPack(bin, c.xdg.c_str());
        EXPECT_EQ(search.found, c.found);
        EXPECT_EQ(search.looked, c.looked);
    }

    // No XDG_DATA_DIRS: the XDG default; the same folder is never tried twice.
    lumi::PackSearch fallback = lumi::findPack("", nullptr);
    // An empty program folder adds no candidates of its own, which leaves just the two system
    // folders.
    EXPECT_EQ(fallback.looked,
              (std::vector<std::string>{"/usr/local/share/lumi-supermarket", "/usr/share/lumi-supermarket"}));
    // The trailing slash is dropped before folders are compared, so both entries come down to one.
    lumi::PackSearch twice = lumi::findPack("", "/usr/share:/usr/share/");
    EXPECT_EQ(twice.looked, (std::vector<std::string>{"/usr/share/lumi-supermarket"}));

    // The last case left no pack in any of these folders, so this search fails and its message has
    // to list each folder on an indented line.
    const std::string message = lumi::describeMissingPack(lumi::findPack(bin, xdgA.c_str()));
    EXPECT_NE(message.find("no asset pack found"), std::string::npos);
    EXPECT_NE(message.find("\n  " + installed), std::string::npos) << message;
}

TEST(PackSearch, APackThisUserCannotReadIsPassedOver) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempFolder tmp;
    const std::string bin = tmp.file("bin");
    makePack(bin + "/assets");
    // This replaces the whole mode, leaving the marker present but unreadable. A search that
    // tested only for existence would stop here.
    fs::permissions(bin + "/assets/" + lumi::kPackMarker, fs::perms::owner_write);
    makePack(tmp.file("share/lumi-supermarket"));
    // The program sits in `tmp/bin`, so the next candidate is `tmp/share/lumi-supermarket`. The
    // XDG folder does not exist and cannot supply the result.
    EXPECT_EQ(lumi::findPack(bin, "/nonexistent").found, tmp.file("share/lumi-supermarket"));
}

}  // namespace
