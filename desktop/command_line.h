#pragma once
// The options of the `lumi` program (usageText() explains each one):
//   lumi [--fullscreen | --windowed] [--stretch] [--size WxH] [--assets DIR] [--store FILE]
//        [--seed N] [--physics-debug] [--verbose] [--stats FILE]
//   lumi --headless --script FILE [same options] [--draw-every-frame]
//   lumi --help | --version
// --assets may be given more than once (searched in the order given, all before the pack).
// --stats FILE (both) writes frame statistics when the run ends; --draw-every-frame (headless)
// draws and presents every frame, so that those statistics time real drawing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumi {

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool verbose = false;
    // Stretch the 4:3 picture over the whole window instead of keeping its shape.
    bool stretch = false;
    // --fullscreen (true) or --windowed (false); unset: windowed.
    std::optional<bool> fullscreen;
    // --size WxH: the window's first size (headless: the offscreen window's size).
    std::optional<std::pair<int, int>> windowSize;
    std::string scriptPath;
    std::vector<std::string> assetDirs;
    std::string storePath;
    std::optional<uint32_t> seed;
    bool physicsDebug = false;
    std::string statsPath;
    bool drawEveryFrame = false;
};

// False with `error` set for an unknown option, a missing or bad value, or a missing --script.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);

// The short usage printed after a bad command line.
std::string usageText();
// The whole help (--help): every option, the keys, where settings and logs go, the exit statuses.
std::string helpText();
// "lumi (Lumi's Supermarket) 1.0.0" (--version).
std::string versionText();

}  // namespace lumi
