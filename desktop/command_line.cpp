#include "desktop/command_line.h"

#include <limits>
#include <system_error>
#include <filesystem>

#include "desktop/script_parser.h"

namespace fs = std::filesystem;

namespace lumi {

std::string usageText() {
    return "usage: lumi [--assets DIR] [--store FILE] [--seed N] [--physics-debug]\n"
           "       lumi --headless --script FILE [--assets DIR] [--store FILE] [--seed N] [--physics-debug]\n";
}

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    out = CommandLine{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--physics-debug") {
            out.physicsDebug = true;
        } else if (arg == "--script") {
            if (!value(out.scriptPath)) return false;
        } else if (arg == "--assets") {
            std::string dir;
            if (!value(dir)) return false;
            out.assetDirs.push_back(dir);
        } else if (arg == "--store") {
            if (!value(out.storePath)) return false;
        } else if (arg == "--seed") {
            std::string text;
            if (!value(text)) return false;
            int64_t seed = 0;
            if (!parseScriptInt(text, 0, std::numeric_limits<uint32_t>::max(), seed)) {
                error = "--seed: '" + text + "' is not a whole number from 0 to 4294967295";
                return false;
            }
            out.seed = static_cast<uint32_t>(seed);
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    if (out.help) return true;
    if (out.headless && out.scriptPath.empty()) {
        error = "--headless needs --script FILE";
        return false;
    }
    if (!out.headless && !out.scriptPath.empty()) {
        error = "--script only works with --headless";
        return false;
    }
    return true;
}

std::string builtPackDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return (exe.parent_path() / "assets").string();
}

}  // namespace lumi
