#pragma once
// Where the program finds its asset pack, in this order:
//   1. "<folder of the program>/assets"                  the build tree
//   2. "<folder of the program>/../share/lumi-supermarket" an installed copy (cmake --install, the .deb)
//   3. "<each folder of $XDG_DATA_DIRS>/lumi-supermarket" (default /usr/local/share:/usr/share)
// A folder is the pack when it holds the generator's list of the pack's files (kPackMarker) and
// this user can read it. --assets folders are overrides searched before the pack, not packs.

#include <string>
#include <vector>

namespace lumi {

// The list of files the generator writes into every pack it builds.
inline constexpr const char* kPackMarker = ".asset-pack-files";
// The pack's folder under a data folder (share/).
inline constexpr const char* kPackFolderName = "lumi-supermarket";

struct PackSearch {
    std::string found;                // "" when no folder was the pack
    std::vector<std::string> looked;  // every folder tried, in order
};

// `programDir`: the folder of the running program ("" when it cannot be told: step 1 and 2 are
// skipped). `xdgDataDirs`: the value of $XDG_DATA_DIRS (nullptr or "" : the default); relative
// entries are ignored, as the XDG rules say.
PackSearch findPack(const std::string& programDir, const char* xdgDataDirs);

// The folder of the running program ("" when it cannot be told).
std::string programDir();

// "no asset pack found; looked in:\n  A\n  B\n..." for the one line a user needs.
std::string describeMissingPack(const PackSearch& search);

}  // namespace lumi
