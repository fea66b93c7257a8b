/*
 * Looks for the folder that holds the game's assets and remembers where it looked. findPack lists
 * candidate folders, those near the program first and the shared data folders after them, and
 * stops at the first that passes isPack. The tried folders travel back with the result, so
 * describeMissingPack can name them when nothing was found.
 */
#include "desktop/pack_search.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace lumi {
namespace {

constexpr const char* kDefaultDataDirs = "/usr/local/share/:/usr/share/";

// The error_code overloads do not throw on a filesystem error, so a folder that cannot be examined
// just counts as no pack.
bool isPack(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    const fs::path marker = dir / kPackMarker;
    // Readable by this user, not merely present: a pack built with private files is no pack to
    // anyone else.
    return fs::is_regular_file(marker, ec) && access(marker.c_str(), R_OK) == 0 &&
           access(dir.c_str(), R_OK | X_OK) == 0;
}

// Purely textual, so "/usr/bin/../share/x" becomes "/usr/share/x" without touching the disk.
std::string clean(const fs::path& path) { return path.lexically_normal().string(); }

}  // namespace

PackSearch findPack(const std::string& programDir, const char* xdgDataDirs) {
    std::vector<std::string> candidates;
    if (!programDir.empty()) {
        candidates.push_back(clean(fs::path(programDir) / "assets"));
        candidates.push_back(clean(fs::path(programDir) / ".." / "share" / kPackFolderName));
    }
    std::string dirs = xdgDataDirs && *xdgDataDirs ? xdgDataDirs : kDefaultDataDirs;
    std::stringstream list(dirs);
    std::string entry;
    while (std::getline(list, entry, ':')) {
        if (entry.empty() || entry[0] != '/') continue;
        candidates.push_back(clean(fs::path(entry) / kPackFolderName));
    }

    PackSearch search;
    for (const std::string& dir : candidates) {
        bool seen = false;
        // For a program in /usr/bin, the default data folders name /usr/share/lumi-supermarket a
        // second time; it is tried and listed once.
        for (const std::string& earlier : search.looked) seen = seen || earlier == dir;
        if (seen) continue;
        search.looked.push_back(dir);
        if (isPack(dir)) {
            search.found = dir;
            break;
        }
    }
    return search;
}

std::string programDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

std::string describeMissingPack(const PackSearch& search) {
    std::string text = "no asset pack found (a folder holding " + std::string(kPackMarker) + "); looked in:";
    for (const std::string& dir : search.looked) text += "\n  " + dir;
    return text;
}

}  // namespace lumi
