/*
 * Turns the program's arguments into a CommandLine and builds the usage, help and version texts.
 * The parser walks the arguments once from left to right, storing each option as it is met, and
 * checks how options combine only after the walk, so their order on the line does not affect those
 * checks. Whole numbers go through parseScriptInt, which receives the allowed range along with the
 * text. Nothing here prints or exits: a failure comes back as false with a message for the caller
 * to show.
 */
#include "desktop/command_line.h"

#include <limits>

#include "desktop/script_parser.h"
#include "desktop/version.h"

namespace lumi {
namespace {

// The --size error message in parseCommandLine spells this limit out as 16384, so the two must
// change together.
constexpr int kMaxWindowSide = 16384;

// "1600x900" -> (1600, 900); each side 1 .. 16384.
bool parseSize(const std::string& text, std::pair<int, int>& out) {
    // Only a lower-case x separates the sides, so "1600X900" is refused. The split is at the first
    // one: "1600x900" has it at index 4, giving "1600" and "900".
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    // parseScriptInt delivers 64-bit values. The range given to it keeps both within int, so the
    // casts below lose nothing, and out is written only once both sides have passed.
    int64_t w = 0, h = 0;
    if (!parseScriptInt(text.substr(0, x), 1, kMaxWindowSide, w)) return false;
    if (!parseScriptInt(text.substr(x + 1), 1, kMaxWindowSide, h)) return false;
    out = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

}  // namespace

std::string usageText() {
    // helpText embeds this text, so a new option needs an entry here, another in the option list
    // there and a branch in parseCommandLine.
    return "usage: lumi [--fullscreen | --windowed] [--stretch] [--size WxH] [--assets DIR] [--store FILE]\n"
           "            [--seed N] [--physics-debug] [--verbose] [--stats FILE]\n"
           "       lumi --headless --script FILE [--size WxH] [--assets DIR] [--store FILE] [--seed N]\n"
           "            [--stats FILE] [--draw-every-frame]\n"
           "       lumi --help | --version\n";
}

std::string helpText() {
    // The defaults and limits quoted below are plain text, not taken from the code that applies
    // them, so they have to be kept in step by hand.
    return "Lumi's Supermarket: a touch game for young children.\n"
           "\n" +
           usageText() +
           "\n"
           "Options:\n"
           "  --fullscreen       start in fullscreen\n"
           "  --windowed         start in a window (the default)\n"
           "  --stretch          stretch the picture over the whole window; by default it keeps its\n"
           "                     4:3 shape and the rest of the window shows a quiet border\n"
           "  --size WxH         the window's first size in screen points (pixels on most screens),\n"
           "                     e.g. 1600x900; by default it fits the screen: 4:3, at most 90% of\n"
           "                     the usable height\n"
           "  --assets DIR       look for pictures, sounds and fonts in DIR before the game's own pack\n"
           "                     (may be given more than once; the first one given wins)\n"
           "  --store FILE       keep the settings in FILE instead of the usual place\n"
           "  --seed N           seed of the random source, 0 to 4294967295 (default 1)\n"
           "  --physics-debug    draw the physics bodies over the activities that have them\n"
           "  --verbose          also log what the desktop leaves out (ads and other calls it has no\n"
           "                     use for)\n"
           "  --headless         play without a window or sound device, on fixed 1/60 s frames,\n"
           "                     following --script FILE (see docs/headless.md); the only way to\n"
           "                     run without a display (DISPLAY or WAYLAND_DISPLAY)\n"
           "  --script FILE      the script of a headless run\n"
           "  --stats FILE       write frame statistics (times, drawn area, memory, per screen) to FILE\n"
           "                     when the run ends (see docs/headless.md)\n"
           "  --draw-every-frame headless: draw every frame as the window does, so the statistics\n"
           "                     time real drawing\n"
           "  --help, -h         print this help and exit\n"
           "  --version          print the version and exit\n"
           "\n"
           "Keys:\n"
           "  F11                fullscreen on and off\n"
           "  Esc                the back key, as on a phone: from the shop back to the title; on the\n"
           "                     title it closes the game (or the grown-ups' question, when it is up)\n"
           "  mouse, touch       the left button is a finger; every finger of a touch screen counts\n"
           "\n"
           "Files:\n"
           "  settings           $XDG_DATA_HOME/lumi-supermarket/settings.json\n"
           "                     (~/.local/share/lumi-supermarket/ when XDG_DATA_HOME is not set;\n"
           "                     without a home, a private lumi-supermarket folder in\n"
           "                     $XDG_RUNTIME_DIR, else lumi-supermarket-UID, mode 0700, in the\n"
           "                     temporary folder)\n"
           "  pictures saved     the same folder\n"
           "  log                standard error, one line per event\n"
           "  game pack          next to the program (assets/), else ../share/lumi-supermarket\n"
           "                     beside it, else lumi-supermarket/ in each folder of $XDG_DATA_DIRS\n"
           "\n"
           "Exit status:\n"
           "  0  the game was closed, or a headless script ran to its end\n"
           "  1  the game could not start (no asset pack, no display or graphics driver, ...), or a\n"
           "     headless screenshot could not be drawn\n"
           "  2  a bad command line or a bad script (the message names the line)\n";
}

std::string versionText() { return std::string("lumi (Lumi's Supermarket) ") + LUMI_VERSION + "\n"; }

// args must not include the program's own name, because any entry that is not a known option or an
// option's value is an error. When this returns false, error is set and out may be partly filled,
// so out should not be used. Repeating --size, --seed, --store, --script or --stats keeps the last
// value.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    // Starting from a fresh object keeps asset folders or a fullscreen choice from an earlier call
    // out of this result.
    out = CommandLine{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the argument after the current option and moves i onto it, so the loop does not
        // read it as an option. With {"--seed", "7"}, i goes from 0 to 1 here and the loop then
        // steps to 2. An empty value counts as missing, which lets the checks after the loop treat
        // an empty scriptPath as "not given".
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
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg == "--verbose") {
            out.verbose = true;
        } else if (arg == "--stretch") {
            out.stretch = true;
        } else if (arg == "--fullscreen" || arg == "--windowed") {
            const bool full = arg == "--fullscreen";
            // An unset fullscreen means neither option has been seen yet. Repeating the same
            // option is accepted; the opposite one is refused, whichever came first.
            if (out.fullscreen && *out.fullscreen != full) {
                error = "--fullscreen and --windowed cannot both be given";
                return false;
            }
            out.fullscreen = full;
        } else if (arg == "--physics-debug") {
            out.physicsDebug = true;
        } else if (arg == "--draw-every-frame") {
            out.drawEveryFrame = true;
        } else if (arg == "--stats") {
            if (!value(out.statsPath)) return false;
        } else if (arg == "--script") {
            if (!value(out.scriptPath)) return false;
        } else if (arg == "--size") {
            std::string text;
            if (!value(text)) return false;
            std::pair<int, int> size;
            if (!parseSize(text, size)) {
                error = "--size: '" + text + "' is not WIDTHxHEIGHT (each 1 to 16384), e.g. 1600x900";
                return false;
            }
            out.windowSize = size;
        } else if (arg == "--assets") {
            std::string dir;
            if (!value(dir)) return false;
            // Folders are kept in the order given, which the help text's "the first one given
            // wins" relies on.
            out.assetDirs.push_back(dir);
        } else if (arg == "--store") {
            if (!value(out.storePath)) return false;
        } else if (arg == "--seed") {
            std::string text;
            if (!value(text)) return false;
            int64_t seed = 0;
            // The range is checked in 64 bits before narrowing, so 4294967296 is refused rather
            // than wrapping to seed 0.
            if (!parseScriptInt(text, 0, std::numeric_limits<uint32_t>::max(), seed)) {
                error = "--seed: '" + text + "' is not a whole number from 0 to 4294967295";
                return false;
            }
            out.seed = static_cast<uint32_t>(seed);
        } else {
            // Plain words without dashes and empty arguments end up here too, since there are no
            // positional arguments.
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    // Help and version skip the combination checks, so "--help --headless" succeeds without a
    // script. Errors found inside the loop still win: "--help --size 5" fails.
    if (out.help || out.version) return true;
    if (out.headless && out.scriptPath.empty()) {
        error = "--headless needs --script FILE";
        return false;
    }
    if (!out.headless && out.drawEveryFrame) {
        error = "--draw-every-frame only works with --headless (the window draws every frame)";
        return false;
    }
    if (!out.headless && !out.scriptPath.empty()) {
        error = "--script only works with --headless";
        return false;
    }
    // This tests whether either option was given, not which one: --windowed stores false but still
    // makes fullscreen set, so it is refused here as well.
    if (out.headless && out.fullscreen) {
        error = "--fullscreen and --windowed only work with a window, not with --headless";
        return false;
    }
    return true;
}

}  // namespace lumi
