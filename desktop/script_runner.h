#pragma once
// Runs a parsed script against a session, command by command. A command that cannot be carried out
// because of the script (a dump or screenshot file that cannot be written, an unknown host entry or
// arguments that do not fit it) stops the run with a message naming its line. What the game does
// in response to the commands is never a script error.

#include <string>

#include "desktop/script_parser.h"

namespace lumi {

class GameSession;

struct ScriptOutcome {
    enum class Status { Done, ScriptError, Failure };
    Status status = Status::Done;
    std::string message;  // "<script>:<line>: ..." for script errors
    // The exit status of the command line: 0 done, 2 a bad script, 1 anything else.
    int exitCode() const { return status == Status::Done ? 0 : status == Status::ScriptError ? 2 : 1; }
};

ScriptOutcome runScript(const Script& script, GameSession& session);

// Parses and runs `text` (the name is used in messages).
ScriptOutcome runScriptText(const std::string& name, const std::string& text, GameSession& session);

}  // namespace lumi
