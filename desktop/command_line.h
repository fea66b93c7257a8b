#pragma once
// The options of the `lumi` program:
//   lumi                                   play in a window
//   lumi --headless --script FILE [--assets DIR] [--store FILE] [--seed N] [--physics-debug]
// --assets may be given more than once (searched in the order given, all before the built pack).
// The window takes --assets, --store, --seed and --physics-debug too.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumi {

struct CommandLine {
    bool headless = false;
    bool help = false;
    std::string scriptPath;
    std::vector<std::string> assetDirs;
    std::string storePath;
    std::optional<uint32_t> seed;
    bool physicsDebug = false;
};

// False with `error` set for an unknown option, a missing or bad value, or a missing --script.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);

// The usage text printed by --help and after a bad command line.
std::string usageText();

// The asset pack built next to the program: "<folder of the executable>/assets" ("" when the
// executable's folder cannot be told).
std::string builtPackDir();

}  // namespace lumi
