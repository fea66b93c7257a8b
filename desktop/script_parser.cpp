/*
 * Script text becomes a list of ScriptCommand values, or the first faulty line is reported with
 * its number. parseScript takes one line at a time: splitScriptLine cuts it into words, kCommands
 * supplies the op and the allowed argument count, and a switch on the op converts the words into
 * the fields that op uses. The count is checked before the switch, which is what lets its cases
 * index `words` directly. The one rule that spans lines, seed and store before launch, is tracked
 * in `launchedAt`. The number and bool helpers write their output only on success.
 */
#include "desktop/script_parser.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace lumi {
namespace {

// Counts leave out the command name itself. minArgs also protects the switch in parseScript:
// lowering it without changing the matching case would let that case read past the end of `words`.
struct CommandShape {
    const char* name;
    ScriptOp op;
    int minArgs;
    int maxArgs;  // -1: any number
    const char* usage;
};

// The one table of commands: name, argument count and the usage shown when the count is wrong.
const CommandShape kCommands[] = {
    {"seed", ScriptOp::Seed, 1, 1, "seed N"},
    {"store", ScriptOp::Store, 3, 3, "store KEY TYPE VALUE"},
    {"launch", ScriptOp::Launch, 0, 0, "launch"},
    {"wait", ScriptOp::Wait, 1, 1, "wait SECONDS"},
    {"frames", ScriptOp::Frames, 1, 1, "frames N"},
    {"down", ScriptOp::Down, 2, 3, "down [ID] X Y"},
    {"move", ScriptOp::Move, 2, 3, "move [ID] X Y"},
    {"up", ScriptOp::Up, 2, 3, "up [ID] X Y"},
    {"cancel", ScriptOp::Cancel, 1, 1, "cancel ID"},
    {"tap", ScriptOp::Tap, 2, 2, "tap X Y"},
    {"drag", ScriptOp::Drag, 5, 5, "drag X1 Y1 X2 Y2 SECONDS"},
    {"key", ScriptOp::KeyBack, 1, 1, "key back"},
    {"background", ScriptOp::Background, 0, 0, "background"},
    {"foreground", ScriptOp::Foreground, 0, 0, "foreground"},
    {"host", ScriptOp::Host, 1, -1, "host ENTRY ARG..."},
    {"dump", ScriptOp::Dump, 1, 1, "dump FILE"},
    {"screenshot", ScriptOp::Screenshot, 1, 1, "screenshot FILE"},
    {"seat", ScriptOp::Seat, 2, 2, "seat CUSTOMER SPOT"},
};

// The match is case-sensitive, and nullptr means no such command, which includes a quoted empty
// first word. The result points into the static table, so it stays valid.
const CommandShape* findCommand(const std::string& name) {
    for (const CommandShape& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

std::string quoted(const std::string& word) { return "'" + word + "'"; }

// `out` is untouched when the word matches no type. The spellings are the ones storeTypeName
// returns, so a new type has to be added to both.
bool parseStoreType(const std::string& word, StoreType& out) {
    static const std::pair<const char*, StoreType> kTypes[] = {{"bool", StoreType::Bool},
                                                               {"int", StoreType::Int},
                                                               {"float", StoreType::Float},
                                                               {"double", StoreType::Double},
                                                               {"string", StoreType::String}};
    for (const auto& [name, type] : kTypes) {
        if (word == name) {
            out = type;
            return true;
        }
    }
    return false;
}

}  // namespace

// The final return is reached only by a value outside the enumerators. With no default case,
// compilers can warn when a new StoreType is not handled here.
const char* storeTypeName(StoreType type) {
    switch (type) {
        case StoreType::Bool:
            return "bool";
        case StoreType::Int:
            return "int";
        case StoreType::Float:
            return "float";
        case StoreType::Double:
            return "double";
        case StoreType::String:
            return "string";
    }
    return "?";
}

// Halves round away from zero: 0.125 s is 7.5 frames and gives 8. A short positive time can give
// none: 0.008 s is 0.48 frames and gives 0.
int64_t framesForSeconds(double seconds) {
    // Rounded in double and saturated: llround of a number beyond int64 is undefined (it gave a
    // negative count that slipped past every limit).
    const double frames = std::round(seconds * 60.0);
    // The test is negated so that NaN, which fails every comparison, ends here too instead of
    // reaching the cast, where it would be undefined. 9.0e18 lies a little below the int64 limit
    // of about 9.22e18, so whatever passes both tests fits.
    if (!(frames < 9.0e18)) return std::numeric_limits<int64_t>::max();
    if (!(frames > -9.0e18)) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(frames);
}

// Decimal only, with an optional sign, so "+5" is accepted. Both bounds are inclusive.
bool parseScriptInt(const std::string& word, int64_t min, int64_t max, int64_t& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would make a good
    // number look out of range.
    errno = 0;
    long long v = std::strtoll(word.c_str(), &end, 10);
    // The three tests refuse a word with no digits, a word with something after the number ("12x",
    // or "12.5", which stops at the point), and a number too large for long long, which strtoll
    // would otherwise return clamped.
    if (end == word.c_str() || *end != '\0' || errno == ERANGE) return false;
    if (v < min || v > max) return false;
    out = v;
    return true;
}

bool parseScriptReal(const std::string& word, double& out) {
    if (word.empty()) return false;
    // strtod also takes "nan", "inf" and hexadecimal floats; a script means plain decimals.
    for (char c : word) {
        // This looks at single characters, not at their order: "1e" and "--" get through and are
        // refused below, because strtod does not consume the whole word.
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    }
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(word.c_str(), &end);
    // An overflow such as "1e999" is refused here, so callers can count on a finite value.
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Stricter than parseBool in host_entries.cpp, which lowers the case first: "True" is refused here
// but accepted as a host argument.
bool parseScriptBool(const std::string& word, bool& out) {
    if (word == "true" || word == "1") {
        out = true;
        return true;
    }
    if (word == "false" || word == "0") {
        out = false;
        return true;
    }
    return false;
}

// A double quote is special only at the start of a word; in ab"c it is an ordinary character. On
// failure `words` still holds the words cut before the problem.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    size_t i = 0;
    const size_t n = line.size();
    // '\r' counts as a blank because getline leaves it at the end of each line of a file with
    // Windows line ends, where it would stick to the last word.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < n) {
        while (i < n && blank(line[i])) ++i;
        // A comment needs no blank before it. In `wait 1#x` the unquoted loop below stops at '#',
        // the word "1" is stored, and the next pass ends here.
        if (i >= n || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash escapes only a quote or another backslash; before anything else it
                // stays in the word, so "a\b" keeps all three characters. Taking the escaped quote
                // here keeps the closing test above from ever seeing it.
                if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) c = line[i++];
                word.push_back(c);
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
            // Text glued to a closing quote, as in "a"b, is an error, since it could be meant as
            // one word or two. A comment may follow directly.
            if (i < n && !blank(line[i]) && line[i] != '#') {
                error = "a quoted word must be followed by a blank";
                return false;
            }
        } else {
            while (i < n && !blank(line[i]) && line[i] != '#') word.push_back(line[i++]);
        }
        // An empty word gets here only from a pair of quotes, and it counts as an argument. The
        // unquoted branch has taken at least one character, because blanks and '#' were ruled out
        // before it.
        words.push_back(std::move(word));
    }
    return true;
}

// For example "run.txt:12: unknown command 'jmp'".
std::string formatScriptError(const std::string& scriptName, const ScriptError& error) {
    std::ostringstream out;
    out << scriptName << ":" << error.line << ": " << error.message;
    return out.str();
}

// Only `out.commands` is replaced; `out.name` is left for the caller to set.
std::optional<ScriptError> parseScript(const std::string& text, Script& out) {
    out.commands.clear();
    // Editors on some systems start a text file with a byte-order mark.
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    // Left in place, the three bytes of the mark would become part of the first word and make it
    // an unknown command.
    std::istringstream in(bom ? text.substr(3) : text);
    std::string line;
    int lineNo = 0;
    int launchedAt = 0;  // the line whose command launched the game (0: not yet)
    std::vector<std::string> words;
    while (std::getline(in, line)) {
        // Counted before anything is skipped, so blank and comment lines count too and the number
        // matches what an editor shows.
        ++lineNo;
        std::string splitError;
        if (!splitScriptLine(line, words, splitError)) return ScriptError{lineNo, splitError};
        if (words.empty()) continue;

        // A reference into `words`, good until the next line is split. The lambdas below capture
        // it by reference and are used only within this pass of the loop.
        const std::string& name = words[0];
        const CommandShape* shape = findCommand(name);
        if (!shape) return ScriptError{lineNo, "unknown command " + quoted(name)};
        const int argc = static_cast<int>(words.size()) - 1;
        // Without the maxArgs >= 0 test, a command that takes any number of arguments would always
        // be refused, as every count is above -1.
        if (argc < shape->minArgs || (shape->maxArgs >= 0 && argc > shape->maxArgs)) {
            std::ostringstream msg;
            msg << name << " takes ";
            if (shape->maxArgs < 0)
                msg << "at least " << shape->minArgs;
            else
                msg << shape->minArgs;
            msg << (shape->minArgs == 1 ? " argument" : " arguments") << ", got " << argc
                << " (usage: " << shape->usage << ")";
            return ScriptError{lineNo, msg.str()};
        }

        ScriptCommand cmd;
        cmd.op = shape->op;
        cmd.line = lineNo;
        // This helper and the two below return nullopt on success and the finished error
        // otherwise, so a case can pass it straight on. `index` counts words with the command name
        // as 0.
        auto real = [&](size_t index, double& v) -> std::optional<ScriptError> {
            if (!parseScriptReal(words[index], v))
                return ScriptError{lineNo, name + ": " + quoted(words[index]) + " is not a number"};
            return std::nullopt;
        };
        // Reads the words at `index` and `index + 1`, and writes `p` only when both are good.
        auto point = [&](size_t index, engine::Vec2& p) -> std::optional<ScriptError> {
            double x = 0.0, y = 0.0;
            if (auto e = real(index, x)) return e;
            if (auto e = real(index + 1, y)) return e;
            // A float must hold it; beyond that a point means nothing on any screen.
            if (std::fabs(x) > 1e9 || std::fabs(y) > 1e9)
                return ScriptError{lineNo, name + ": coordinates beyond 1e9 points"};
            p = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
            return std::nullopt;
        };
        // "0.5" gives 30 frames. The limit is tested while the count is still int64: "1e300" comes
        // back from framesForSeconds as the largest int64 and is refused, and anything within the
        // limit fits the int.
        auto duration = [&](size_t index, int& framesOut) -> std::optional<ScriptError> {
            double seconds = 0.0;
            if (auto e = real(index, seconds)) return e;
            if (seconds < 0.0) return ScriptError{lineNo, name + ": a time cannot be negative"};
            int64_t f = framesForSeconds(seconds);
            if (f > kMaxFramesPerCommand)
                return ScriptError{
                    lineNo, name + ": " + quoted(words[index]) + " seconds is too long for one command"};
            framesOut = static_cast<int>(f);
            return std::nullopt;
        };

        // Each case fills only the fields its op uses; the rest keep the defaults from
        // ScriptCommand.
        switch (cmd.op) {
            case ScriptOp::Seed: {
                int64_t v = 0;
                // Parsing into int64 lets the whole uint32 range be checked before the cast, so -1
                // or 4294967296 is refused rather than wrapped.
                if (!parseScriptInt(words[1], 0, std::numeric_limits<uint32_t>::max(), v))
                    return ScriptError{
                        lineNo, "seed: " + quoted(words[1]) + " is not a whole number from 0 to 4294967295"};
                cmd.seed = static_cast<uint32_t>(v);
                break;
            }
            case ScriptOp::Store: {
                cmd.key = words[1];
                if (cmd.key.empty()) return ScriptError{lineNo, "store: the key is empty"};
                // The type is settled before the value is looked at, because it decides how
                // words[3] is read.
                if (!parseStoreType(words[2], cmd.storeType))
                    return ScriptError{lineNo, "store: unknown type " + quoted(words[2]) +
                                                   " (bool, int, float, double or string)"};
                const std::string& value = words[3];
                switch (cmd.storeType) {
                    case StoreType::Bool:
                        if (!parseScriptBool(value, cmd.boolValue))
                            return ScriptError{
                                lineNo, "store: " + quoted(value) + " is not a bool (true, false, 1 or 0)"};
                        break;
                    case StoreType::Int: {
                        int64_t v = 0;
                        if (!parseScriptInt(value, std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max(), v))
                            return ScriptError{lineNo, "store: " + quoted(value) + " is not an int"};
                        cmd.intValue = static_cast<int>(v);
                        break;
                    }
                    case StoreType::Float:
                    case StoreType::Double:
                        if (!parseScriptReal(value, cmd.realValue))
                            return ScriptError{lineNo, "store: " + quoted(value) + " is not a number"};
                        // A float value is kept as a double, so its size needs a test of its own:
                        // 1e39 is refused as a float, whose limit is about 3.4e38, but accepted as
                        // a double.
                        if (cmd.storeType == StoreType::Float &&
                            std::fabs(cmd.realValue) > std::numeric_limits<float>::max())
                            return ScriptError{lineNo, "store: " + quoted(value) + " does not fit a float"};
                        break;
                    case StoreType::String:
                        cmd.text = value;
                        break;
                }
                break;
            }
            case ScriptOp::Launch:
            case ScriptOp::Background:
            case ScriptOp::Foreground:
                break;
            case ScriptOp::Wait:
                if (auto e = duration(1, cmd.frameCount)) return e;
                break;
            case ScriptOp::Frames: {
                int64_t v = 0;
                if (!parseScriptInt(words[1], 0, kMaxFramesPerCommand, v))
                    return ScriptError{lineNo, "frames: " + quoted(words[1]) +
                                                   " is not a whole number from 0 to " +
                                                   std::to_string(kMaxFramesPerCommand)};
                cmd.frameCount = static_cast<int>(v);
                break;
            }
            // `down 3 100 200` has three arguments, so word 1 is the finger and the point starts
            // at word 2. `down 100 200` keeps finger 0 and its point starts at word 1. Tap takes
            // exactly two arguments and so never names a finger.
            case ScriptOp::Down:
            case ScriptOp::Move:
            case ScriptOp::Up:
            case ScriptOp::Cancel:
            case ScriptOp::Tap: {
                // `down ID X Y` names the finger; `down X Y` is finger 0 (the mouse).
                const bool named = cmd.op == ScriptOp::Cancel || argc == 3;
                if (named) {
                    int64_t v = 0;
                    if (!parseScriptInt(words[1], 0, kMaxScriptFinger, v))
                        return ScriptError{lineNo, name + ": finger " + quoted(words[1]) +
                                                       " is not a whole number from 0 to " +
                                                       std::to_string(kMaxScriptFinger)};
                    cmd.finger = static_cast<int>(v);
                }
                // Cancel has only its finger; reading a point for it would go past the end of
                // `words`.
                if (cmd.op != ScriptOp::Cancel)
                    if (auto e = point(named ? 2 : 1, cmd.from)) return e;
                break;
            }
            // `drag 0 0 100 50 0.5` goes from (0, 0) to (100, 50) in 30 frames. A time of 0 is
            // accepted and gives 0 frames.
            case ScriptOp::Drag:
                if (auto e = point(1, cmd.from)) return e;
                if (auto e = point(3, cmd.to)) return e;
                if (auto e = duration(5, cmd.frameCount)) return e;
                break;
            case ScriptOp::KeyBack:
                if (words[1] != "back")
                    return ScriptError{lineNo, "key: unknown key " + quoted(words[1]) + " (known: back)"};
                break;
            // Neither the entry name nor its arguments are judged here; callHostEntry does that
            // when it is called. With no arguments, begin() + 2 equals end() and the list is
            // empty.
            case ScriptOp::Host:
                cmd.text = words[1];
                cmd.args.assign(words.begin() + 2, words.end());
                break;
            case ScriptOp::Dump:
            case ScriptOp::Screenshot:
                cmd.text = words[1];
                if (cmd.text.empty()) return ScriptError{lineNo, name + ": the file name is empty"};
                break;
            case ScriptOp::Seat: {
                // The shop's three customers and its five waiting spots.
                int64_t customer = 0, spot = 0;
                if (!parseScriptInt(words[1], 1, 3, customer))
                    return ScriptError{lineNo, "seat: customer " + quoted(words[1]) + " is not 1, 2 or 3"};
                if (!parseScriptInt(words[2], 1, 5, spot))
                    return ScriptError{
                        lineNo, "seat: spot " + quoted(words[2]) + " is not a whole number from 1 to 5"};
                // Both numbers are kept counting from 1, as written in the script, so code that
                // indexes an array with them has to subtract 1.
                cmd.customer = static_cast<int>(customer);
                cmd.spot = static_cast<int>(spot);
                break;
            }
        }

        if (cmd.op == ScriptOp::Seed || cmd.op == ScriptOp::Store) {
            if (launchedAt)
                return ScriptError{lineNo, name + " must come before the game is launched (line " +
                                               std::to_string(launchedAt) + " launched it)"};
        } else if (!launchedAt) {
            launchedAt = lineNo;
        }
        // A command is added only after all its checks, so when an error is returned the list
        // holds complete commands and nothing of the faulty line.
        out.commands.push_back(std::move(cmd));
    }
    return std::nullopt;
}

}  // namespace lumi
