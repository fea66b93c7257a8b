/*
 * Turns a parsed script into calls on a game session, one command at a time and in script order. A
 * first pass over the whole script looks for host entries and output paths that cannot work, so a
 * replay with such a mistake is refused before the session is touched. The second pass dispatches
 * on the op, and the first command that fails ends the run. Text input goes through the parser
 * first and then takes the same route. Every failure comes back as an outcome, whose status
 * decides the exit code.
 */
#include "desktop/script_runner.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "desktop/game_session.h"
#include "engine/storage/file_utils.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Whether a dump or screenshot could be written at `path`, without touching it.
bool outputPathUsable(const std::string& path, std::string& why) {
    // Passing an error code keeps the filesystem queries below from throwing; a query that fails
    // simply reads as false.
    std::error_code ec;
    std::string real;
    // An empty answer means no objection to the path; the checks below then work on `real`, not on
    // the path as the script wrote it.
    why = engine::FileUtils::outputPathProblem(path, real);
    if (!why.empty()) return false;
    fs::path file(real);
    fs::path folder = file.parent_path();
    // A bare name such as "dump.txt" has an empty parent, which would fail the directory test
    // although the file belongs in the current directory.
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) {
        why = std::strerror(ENOENT);
        return false;
    }
    // The folder must be writable even if the file already exists, and an existing file must be
    // writable too. Whichever test fails, access() was the last call made, so errno still holds
    // its reason.
    if (::access(folder.c_str(), W_OK) != 0 || (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0)) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

// What can be known before the game starts: host entries by name and the files to write.
std::optional<ScriptError> checkBeforeRunning(const Script& script) {
    const std::vector<std::string> entries = hostEntryNames();
    for (const ScriptCommand& cmd : script.commands) {
        // Checking stops at the first bad command, so one run reports one mistake, the earliest in
        // the script.
        if (cmd.op == ScriptOp::Host && std::find(entries.begin(), entries.end(), cmd.text) == entries.end())
            return ScriptError{cmd.line,
                               "unknown host entry '" + cmd.text + "' (known: " + joined(entries) + ")"};
        std::string why;
        if ((cmd.op == ScriptOp::Dump || cmd.op == ScriptOp::Screenshot) && !outputPathUsable(cmd.text, why))
            return ScriptError{cmd.line, "cannot write " + cmd.text + ": " + why};
    }
    return std::nullopt;
}

}  // namespace

ScriptOutcome runScript(const Script& script, GameSession& session) {
    // Builds the outcome for both kinds of failure, so each message carries the script's name and
    // the command's line.
    auto fail = [&](ScriptOutcome::Status status, int line, const std::string& message) {
        ScriptOutcome outcome;
        outcome.status = status;
        outcome.message = formatScriptError(script.name, ScriptError{line, message});
        return outcome;
    };
    // A replay that would stop half-way stops before anything runs; the checks while running stay
    // for what only shows then (a disk that fills up, arguments an entry refuses).
    if (std::optional<ScriptError> error = checkBeforeRunning(script))
        return fail(ScriptOutcome::Status::ScriptError, error->line, error->message);

    // Nothing is rolled back: when a command fails, the effects of those before it stay in the
    // session.
    for (const ScriptCommand& cmd : script.commands) {
        switch (cmd.op) {
            case ScriptOp::Seed:
                session.setSeed(cmd.seed);
                break;
            case ScriptOp::Store:
                // The store type tells which field of the command holds the value; Float and
                // Double share realValue, narrowed only for Float.
                switch (cmd.storeType) {
                    case StoreType::Bool:
                        session.storeBool(cmd.key, cmd.boolValue);
                        break;
                    case StoreType::Int:
                        session.storeInt(cmd.key, cmd.intValue);
                        break;
                    case StoreType::Float:
                        session.storeFloat(cmd.key, static_cast<float>(cmd.realValue));
                        break;
                    case StoreType::Double:
                        session.storeDouble(cmd.key, cmd.realValue);
                        break;
                    case StoreType::String:
                        session.storeString(cmd.key, cmd.text);
                        break;
                }
                break;
            case ScriptOp::Launch:
                session.launch();
                break;
            case ScriptOp::Wait:
            case ScriptOp::Frames:
                session.frames(cmd.frameCount);
                break;
            case ScriptOp::Down:
                session.down(cmd.finger, cmd.from);
                break;
            case ScriptOp::Move:
                session.move(cmd.finger, cmd.from);
                break;
            case ScriptOp::Up:
                session.up(cmd.finger, cmd.from);
                break;
            case ScriptOp::Cancel:
                session.cancel(cmd.finger);
                break;
            case ScriptOp::Tap:
                session.tap(cmd.from);
                break;
            case ScriptOp::Drag:
                session.drag(cmd.from, cmd.to, cmd.frameCount);
                break;
            case ScriptOp::KeyBack:
                session.keyBack();
                break;
            case ScriptOp::Background:
                session.background();
                break;
            case ScriptOp::Foreground:
                session.foreground();
                break;
            case ScriptOp::Host:
                // Only Done lets the script go on; either other result ends it at this line.
                switch (session.host(cmd.text, cmd.args)) {
                    case HostEntryResult::Done:
                        break;
                    case HostEntryResult::UnknownEntry:
                        // The check before the run compared the name with this same list, so this
                        // answers a session that refuses a listed name.
                        return fail(ScriptOutcome::Status::ScriptError, cmd.line,
                                    "unknown host entry '" + cmd.text +
                                        "' (known: " + joined(hostEntryNames()) + ")");
                    case HostEntryResult::BadArguments:
                        return fail(
                            ScriptOutcome::Status::ScriptError, cmd.line,
                            "host " + cmd.text + ": the arguments do not fit this entry (see the log)");
                }
                break;
            case ScriptOp::Dump: {
                std::string error;
                // A script may dump without a launch command before it; the game is then started
                // here first.
                if (!session.isLaunched()) session.launch();
                if (!session.writeDump(cmd.text, error))
                    return fail(ScriptOutcome::Status::ScriptError, cmd.line, error);
                break;
            }
            case ScriptOp::Seat:
                // Like a tap on nothing, a seat with no hub on show changes nothing (it is logged).
                session.seatCustomer(cmd.customer, cmd.spot);
                break;
            case ScriptOp::Screenshot: {
                std::string error;
                bool unwritable = false;
                // The flag separates a file that cannot be written, a script error with exit code
                // 2, from any other failed screenshot, which exits with 1.
                if (!session.screenshot(cmd.text, error, &unwritable))
                    return fail(
                        unwritable ? ScriptOutcome::Status::ScriptError : ScriptOutcome::Status::Failure,
                        cmd.line, error);
                break;
            }
        }
    }
    // A default outcome means success: status Done, no message, exit code 0.
    return {};
}

ScriptOutcome runScriptText(const std::string& name, const std::string& text, GameSession& session) {
    Script script;
    script.name = name;
    // A parse error returns before the session is used, so even the valid commands above the bad
    // line do not run.
    if (auto error = parseScript(text, script)) {
        ScriptOutcome outcome;
        outcome.status = ScriptOutcome::Status::ScriptError;
        outcome.message = formatScriptError(name, *error);
        return outcome;
    }
    return runScript(script, session);
}

}  // namespace lumi
