// The `lumi` program: plays in a window, or runs a script headless (docs/headless.md).
//
// Exit status: 0 done; 2 a bad command line or a bad script (the message names the line);
// 1 the program could not start (no display for the window, no asset pack, no renderer for the
// window, an unreadable store folder ...).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/command_line.h"
#include "desktop/display_check.h"
#include "desktop/game_session.h"
#include "desktop/pack_search.h"
#include "desktop/script_runner.h"
#include "engine/core/log.h"
#include "engine/storage/file_utils.h"

namespace {

bool readWholeFile(const std::string& path, std::string& out, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read the script " + path + ": it is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read the script " + path;
        return false;
    }
    out = text.str();
    return true;
}

// Writes the frame statistics when they were asked for; false (and a message) when they cannot be.
bool writeStats(const lumi::GameSession& game, const std::string& path) {
    if (path.empty()) return true;
    std::string error;
    if (game.writeStats(path, error)) return true;
    std::fprintf(stderr, "lumi: %s\n", error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    lumi::CommandLine options;
    std::string error;
    if (!lumi::parseCommandLine(args, options, error)) {
        std::fprintf(stderr, "lumi: %s\n%s", error.c_str(), lumi::usageText().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(lumi::helpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(lumi::versionText().c_str(), stdout);
        return 0;
    }

    // A statistics file that cannot be written is told now, not after the whole run.
    if (!options.statsPath.empty()) {
        std::error_code ec;
        const std::filesystem::path stats(options.statsPath);
        const std::filesystem::path folder = stats.has_parent_path() ? stats.parent_path() : ".";
        if (std::filesystem::is_directory(stats, ec) || !std::filesystem::is_directory(folder, ec)) {
            std::fprintf(stderr, "lumi: cannot write %s: %s\n", options.statsPath.c_str(),
                         std::filesystem::is_directory(stats, ec) ? "it is a folder" : "no such folder");
            return 2;
        }
    }

    // A window needs a display: without one, one line and status 1 (not an invisible game).
    if (!options.headless) {
        const lumi::DisplayCheck display =
            lumi::checkDisplay([](const char* name) { return std::getenv(name); });
        if (!display.ok) {
            std::fprintf(stderr, "lumi: %s\n", display.message.c_str());
            return 1;
        }
        if (!display.driver.empty()) setenv("SDL_VIDEODRIVER", display.driver.c_str(), 1);
    }

    const lumi::PackSearch pack = lumi::findPack(lumi::programDir(), std::getenv("XDG_DATA_DIRS"));
    if (pack.found.empty()) {
        std::fprintf(stderr, "lumi: %s\n", lumi::describeMissingPack(pack).c_str());
        return 1;
    }

    // A settings file that is a FIFO or a device would block the run or swallow the settings.
    if (std::string real, why = engine::FileUtils::outputPathProblem(options.storePath, real);
        !options.storePath.empty() && !why.empty()) {
        std::fprintf(stderr, "lumi: --store %s: %s\n", options.storePath.c_str(), why.c_str());
        return 2;
    }

    lumi::SessionOptions session;
    session.headless = options.headless;
    session.assetDirs = options.assetDirs;
    session.packDir = pack.found;
    session.storePath = options.storePath;
    session.seed = options.seed.value_or(1);
    session.physicsDebug = options.physicsDebug;
    session.verbose = options.verbose;
    session.stretch = options.stretch;
    session.fullscreen = options.fullscreen.value_or(false);
    if (options.windowSize) {
        session.windowWidth = options.windowSize->first;
        session.windowHeight = options.windowSize->second;
    }
    session.collectStats = !options.statsPath.empty();
    session.drawEveryFrame = options.drawEveryFrame;

    if (!options.headless) {
        lumi::GameSession game(session);
        const int status = game.runWindow();
        return writeStats(game, options.statsPath) ? status : std::max(status, 1);
    }

    // The whole script is read and checked before the game starts: a typo on the last line must not
    // cost a long replay.
    std::string text;
    if (!readWholeFile(options.scriptPath, text, error)) {
        std::fprintf(stderr, "lumi: %s\n", error.c_str());
        return 2;
    }
    lumi::Script script;
    script.name = options.scriptPath;
    if (auto parseError = lumi::parseScript(text, script)) {
        std::fprintf(stderr, "%s\n", lumi::formatScriptError(script.name, *parseError).c_str());
        return 2;
    }

    // The same drawing path as the window: render textures and screenshots need the renderer.
    session.startRenderer = true;
    lumi::GameSession game(session);
    if (!game.hasApplication())
        engine::logWarning("headless: no renderer; dumps work, screenshots and render textures do not");
    lumi::ScriptOutcome outcome = lumi::runScript(script, game);
    if (outcome.status != lumi::ScriptOutcome::Status::Done)
        std::fprintf(stderr, "%s\n", outcome.message.c_str());
    const int status = outcome.exitCode();
    return writeStats(game, options.statsPath) ? status : std::max(status, 1);
}
