#pragma once
// The headless script language (docs/headless.md): one command per line, words separated by
// blanks, `#` starts a comment, a word in double quotes may hold blanks, `#` and the escapes \" and
// \\ (so `store 1000 string ""` stores the empty text).
//
// Parsing checks everything that can be checked without running the game: the command name, the
// number of words, that numbers parse (whole text, finite, in range), the store types, the key
// name, that seed and store come before the game is launched. Problems that only show while
// running (a dump file that cannot be written, an unknown host entry) are found by the runner and
// reported the same way: "<script>:<line>: <message>".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace lumi {

enum class ScriptOp {
    Seed,
    Store,
    Launch,
    Wait,
    Frames,
    Down,
    Move,
    Up,
    Cancel,
    Tap,
    Drag,
    KeyBack,
    Background,
    Foreground,
    Host,
    Dump,
    Screenshot,
    Seat,
};

enum class StoreType { Bool, Int, Float, Double, String };

struct ScriptCommand {
    ScriptOp op = ScriptOp::Launch;
    int line = 0;  // 1-based line in the script
    // seed
    uint32_t seed = 0;
    // store
    std::string key;
    StoreType storeType = StoreType::Int;
    bool boolValue = false;
    int intValue = 0;
    double realValue = 0.0;  // float and double
    std::string text;        // string value; dump/screenshot file; host entry
    // wait / drag
    int frameCount = 0;  // wait, frames, drag: whole 1/60 s frames
    // touches
    int finger = 0;     // down/move/up/cancel: the finger (0 when the command names none)
    engine::Vec2 from;  // down/move/up/tap point; drag start
    engine::Vec2 to;    // drag end
    // host
    std::vector<std::string> args;
    // seat
    int customer = 0;
    int spot = 0;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct Script {
    std::string name;  // as shown in messages (the path given on the command line)
    std::vector<ScriptCommand> commands;
};

// Frames for a duration in seconds: round(seconds * 60).
int64_t framesForSeconds(double seconds);

// The longest stretch one command may ask for (about 46 hours of play): beyond it a typo, not a
// replay, and the frame counters would overflow.
constexpr int64_t kMaxFramesPerCommand = 10'000'000;

// The highest finger number a script may name (the window numbers its fingers up to a million).
constexpr int64_t kMaxScriptFinger = 1'000'000;

// Parses the whole text; on the first problem returns it (and `out` holds the commands before it).
std::optional<ScriptError> parseScript(const std::string& text, Script& out);

// "<script>:<line>: <message>".
std::string formatScriptError(const std::string& scriptName, const ScriptError& error);

// Splits one line into words (quotes and comments as described above). False with a message for an
// unterminated quote.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error);

// Strict number parsing: the whole word, finite, in range.
bool parseScriptInt(const std::string& word, int64_t min, int64_t max, int64_t& out);
bool parseScriptReal(const std::string& word, double& out);
bool parseScriptBool(const std::string& word, bool& out);

const char* storeTypeName(StoreType type);

}  // namespace lumi
