// The script language: what parses into which command, and the message of every kind of bad line.

#include <limits>

#include <gtest/gtest.h>

#include "desktop/script_parser.h"

namespace lumi {
namespace {

// One replay holds a sample of each command kind checked below, and its commands are then checked
// by index, so adding or removing a line in the text shifts the indexes after it. The `seat` and
// `cancel` commands have their own tests further down.
TEST(ScriptParser, EveryCommandParsesWithItsArguments) {
    // The seed and store lines stand before `launch` because the parser refuses them once a
    // command has launched the game.
    const std::string text =
        "# a replay\n"
        "\n"
        "seed 42\n"
        "store SpineResetData int 1002\n"
        "store 1000 string \"a b # c\"\n"
        "store Scale_Ratio float 0.5\n"
        "store d double -2.25e1\n"
        "store IsLocalAppLanguage bool true\n"
        "launch\n"
        "wait 1.01   # 60.6 frames round to 61\n"
        "frames 3\n"
        "down 10 20\n"
        "move 11.5 -20\n"
        "up 12 22\n"
        "tap 512 384\n"
        "drag 0 0 100 50 0.5\n"
        "key back\n"
        "background\n"
        "foreground\n"
        "host getMoreAppExtras 7,8\n"
        "host PauseView\n"
        "dump out.json\n"
        "screenshot \"shot one.png\"\n";
    Script script;
    // parseScript returns an optional error, so an empty result means success and the commands are
    // in `script`.
    ASSERT_FALSE(parseScript(text, script).has_value());
    const auto& c = script.commands;
    // The text has 23 lines; the comment and the blank line yield no command, which leaves 21.
    // This is an ASSERT because the checks below index up to c[20] and would read past the end of
    // a shorter list.
    ASSERT_EQ(c.size(), 21u);

    EXPECT_EQ(c[0].op, ScriptOp::Seed);
    EXPECT_EQ(c[0].seed, 42u);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].op, ScriptOp::Store);
    EXPECT_EQ(c[1].key, "SpineResetData");
    EXPECT_EQ(c[1].storeType, StoreType::Int);
    EXPECT_EQ(c[1].intValue, 1002);
    // Inside quotes a # is ordinary text and blanks do not split the word.
    EXPECT_EQ(c[2].text, "a b # c");
    EXPECT_EQ(c[3].storeType, StoreType::Float);
    EXPECT_DOUBLE_EQ(c[3].realValue, 0.5);
    // Float and double values share the realValue field, and exponents are accepted: -2.25e1 is
    // -22.5.
    EXPECT_DOUBLE_EQ(c[4].realValue, -22.5);
    EXPECT_TRUE(c[5].boolValue);
    EXPECT_EQ(c[6].op, ScriptOp::Launch);
    EXPECT_EQ(c[7].op, ScriptOp::Wait);
    EXPECT_EQ(c[7].frameCount, 61);
    EXPECT_EQ(c[8].frameCount, 3);
    EXPECT_EQ(c[9].op, ScriptOp::Down);
    // A single-point touch command keeps its position in `from`; only a drag also fills `to`.
    // Negative coordinates parse, so a script can touch outside the visible area.
    EXPECT_FLOAT_EQ(c[10].from.x, 11.5f);
    EXPECT_FLOAT_EQ(c[10].from.y, -20.0f);
    EXPECT_EQ(c[11].op, ScriptOp::Up);
    EXPECT_EQ(c[12].op, ScriptOp::Tap);
    EXPECT_EQ(c[13].op, ScriptOp::Drag);
    EXPECT_FLOAT_EQ(c[13].to.x, 100.0f);
    // A drag's duration is stored as frames, like a wait: 0.5 s at 60 frames a second is 30.
    EXPECT_EQ(c[13].frameCount, 30);
    EXPECT_EQ(c[14].op, ScriptOp::KeyBack);
    EXPECT_EQ(c[15].op, ScriptOp::Background);
    EXPECT_EQ(c[16].op, ScriptOp::Foreground);
    EXPECT_EQ(c[17].op, ScriptOp::Host);
    EXPECT_EQ(c[17].text, "getMoreAppExtras");
    // Words split at blanks, not at commas, so "7,8" reaches the host entry as one argument.
    // Taking it apart is not the parser's job.
    EXPECT_EQ(c[17].args, std::vector<std::string>{"7,8"});
    EXPECT_TRUE(c[18].args.empty());
    EXPECT_EQ(c[19].op, ScriptOp::Dump);
    EXPECT_EQ(c[19].text, "out.json");
    EXPECT_EQ(c[20].text, "shot one.png");
    EXPECT_EQ(c[20].line, 23);
}

// The number of words decides how a touch is read: with three numbers the first is the finger,
// with two both are coordinates. `cancel` has no position, so its one number is the finger and is
// required.
TEST(ScriptParser, TouchesNameTheirFinger) {
    Script script;
    ASSERT_FALSE(parseScript("down 3 10 20\nmove 3 11 21\nup 3 12 22\ncancel 4\ndown 5 6\n", script));
    const auto& c = script.commands;
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].op, ScriptOp::Down);
    EXPECT_EQ(c[0].finger, 3);
    EXPECT_FLOAT_EQ(c[0].from.x, 10.0f);
    EXPECT_FLOAT_EQ(c[1].from.y, 21.0f);
    EXPECT_EQ(c[2].op, ScriptOp::Up);
    EXPECT_EQ(c[2].finger, 3);
    EXPECT_EQ(c[3].op, ScriptOp::Cancel);
    EXPECT_EQ(c[3].finger, 4);
    EXPECT_EQ(c[4].finger, 0);  // no number: finger 0
    EXPECT_FLOAT_EQ(c[4].from.x, 5.0f);
}

TEST(ScriptParser, QuotesAndComments) {
    std::vector<std::string> words;
    std::string error;
    // An empty pair of quotes must survive as an empty word. If it were dropped, storing an empty
    // string would fail as a store with too few arguments.
    ASSERT_TRUE(splitScriptLine("  store k string \"\"  # empty text", words, error));
    EXPECT_EQ(words, (std::vector<std::string>{"store", "k", "string", ""}));
    ASSERT_TRUE(splitScriptLine("host getMorePath \"say \\\"hi\\\" \\\\ there\"", words, error));
    EXPECT_EQ(words.back(), "say \"hi\" \\ there");
    ASSERT_TRUE(splitScriptLine("tap 1 2#no blank needed", words, error));
    EXPECT_EQ(words, (std::vector<std::string>{"tap", "1", "2"}));
    ASSERT_TRUE(splitScriptLine("\t# only a comment\r", words, error));
    // The same vector serves every call, so this also shows that a line without words clears what
    // the previous call left in it.
    EXPECT_TRUE(words.empty());
}

TEST(ScriptParser, BadLinesNameTheLineAndTheProblem) {
    struct Case {
        const char* text;
        const char* message;  // the whole "<name>:<line>: ..." text
    };
    // Many rows sit just past a limit: 4294967296 is one more than a 32-bit seed holds, 2147483648
    // one more than an int, and 1e39 is above the largest float, about 3.4e38. A wait of 1e9 s
    // would be 6e10 frames, which fits int64, so the parser's own limit is far below overflow. The
    // rows with a late seed or store show that `tap` and even `wait 0` count as launching the
    // game, and that the message names the line that did.
    const Case cases[] = {
        {"jump 1 2", "s.txt:1: unknown command 'jump'"},
        {"launch\n\n# fine so far\ntap 1", "s.txt:4: tap takes 2 arguments, got 1 (usage: tap X Y)"},
        {"wait", "s.txt:1: wait takes 1 argument, got 0 (usage: wait SECONDS)"},
        {"wait 1 2", "s.txt:1: wait takes 1 argument, got 2 (usage: wait SECONDS)"},
        {"launch extra", "s.txt:1: launch takes 0 arguments, got 1 (usage: launch)"},
        {"host", "s.txt:1: host takes at least 1 argument, got 0 (usage: host ENTRY ARG...)"},
        {"wait soon", "s.txt:1: wait: 'soon' is not a number"},
        {"wait 1.5s", "s.txt:1: wait: '1.5s' is not a number"},
        {"wait nan", "s.txt:1: wait: 'nan' is not a number"},
        {"wait -1", "s.txt:1: wait: a time cannot be negative"},
        {"wait 1e9", "s.txt:1: wait: '1e9' seconds is too long for one command"},
        // Beyond int64 frames the count used to overflow and run no frame or one.
        {"wait 1e18", "s.txt:1: wait: '1e18' seconds is too long for one command"},
        {"wait 1e300", "s.txt:1: wait: '1e300' seconds is too long for one command"},
        {"drag 0 0 1 1 1e18", "s.txt:1: drag: '1e18' seconds is too long for one command"},
        {"frames 2.5", "s.txt:1: frames: '2.5' is not a whole number from 0 to 10000000"},
        {"frames -1", "s.txt:1: frames: '-1' is not a whole number from 0 to 10000000"},
        {"tap 10 x", "s.txt:1: tap: 'x' is not a number"},
        {"tap 1e300 0", "s.txt:1: tap: coordinates beyond 1e9 points"},
        {"drag 0 0 1 1 later", "s.txt:1: drag: 'later' is not a number"},
        {"seed -3", "s.txt:1: seed: '-3' is not a whole number from 0 to 4294967295"},
        {"seed 4294967296", "s.txt:1: seed: '4294967296' is not a whole number from 0 to 4294967295"},
        {"store k long 3", "s.txt:1: store: unknown type 'long' (bool, int, float, double or string)"},
        {"store k int 3.5", "s.txt:1: store: '3.5' is not an int"},
        {"store k int 2147483648", "s.txt:1: store: '2147483648' is not an int"},
        {"store k bool yes", "s.txt:1: store: 'yes' is not a bool (true, false, 1 or 0)"},
        {"store k float 1e39", "s.txt:1: store: '1e39' does not fit a float"},
        {"store \"\" int 1", "s.txt:1: store: the key is empty"},
        {"store k string", "s.txt:1: store takes 3 arguments, got 2 (usage: store KEY TYPE VALUE)"},
        {"key home", "s.txt:1: key: unknown key 'home' (known: back)"},
        {"dump \"\"", "s.txt:1: dump: the file name is empty"},
        {"tap 1 2\nseed 3", "s.txt:2: seed must come before the game is launched (line 1 launched it)"},
        {"seed 1\nwait 0\nstore a int 1",
         "s.txt:3: store must come before the game is launched (line 2 launched it)"},
        {"tap \"1 2", "s.txt:1: unterminated quote"},
        {"down 1.5 2 3", "s.txt:1: down: finger '1.5' is not a whole number from 0 to 1000000"},
        {"up -1 2 3", "s.txt:1: up: finger '-1' is not a whole number from 0 to 1000000"},
        {"move 1000001 2 3", "s.txt:1: move: finger '1000001' is not a whole number from 0 to 1000000"},
        {"down 1 2 y", "s.txt:1: down: 'y' is not a number"},
        {"down 1 2 3 4", "s.txt:1: down takes 2 arguments, got 4 (usage: down [ID] X Y)"},
        {"cancel", "s.txt:1: cancel takes 1 argument, got 0 (usage: cancel ID)"},
        {"cancel x", "s.txt:1: cancel: finger 'x' is not a whole number from 0 to 1000000"},
    };
    for (const Case& c : cases) {
        Script script;
        auto error = parseScript(c.text, script);
        // ASSERT rather than EXPECT, because the next line dereferences the optional. The error
        // itself does not know the script's name; formatScriptError puts it in front.
        ASSERT_TRUE(error.has_value()) << c.text;
        EXPECT_EQ(formatScriptError("s.txt", *error), c.message) << c.text;
    }
}

TEST(ScriptParser, WindowsLineEndsAndAByteOrderMark) {
    Script script;
    // Left in place, the byte order mark would become part of the first word and the carriage
    // return part of "1", so neither line would parse. In the literal, \xBF ends only because 'l'
    // is not a hex digit; a command starting with a to f would need the string split there.
    ASSERT_FALSE(parseScript("\xEF\xBB\xBFlaunch\r\nwait 1\r\n", script).has_value());
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[1].frameCount, 60);
}

// Seconds times 60, rounded to the nearest frame: 0.0083 s gives 0.498 and so 0, 0.0084 s gives
// 0.504 and so 1. For 1e18 s the product, 6e19, is beyond int64's maximum of about 9.2e18.
TEST(ScriptParser, SecondsBecomeWholeFrames) {
    EXPECT_EQ(framesForSeconds(0.0), 0);
    EXPECT_EQ(framesForSeconds(1.0), 60);
    EXPECT_EQ(framesForSeconds(0.5), 30);
    EXPECT_EQ(framesForSeconds(0.0083), 0);  // under half a frame
    EXPECT_EQ(framesForSeconds(0.0084), 1);
    EXPECT_EQ(framesForSeconds(1e18), std::numeric_limits<int64_t>::max());  // saturates
}

// A customer seated at a spot: the shop's three customers and five spots, nothing else.
TEST(ScriptParser, SeatTakesACustomerAndASpot) {
    Script script;
    // The two lines use the highest and lowest accepted pairs. Since 5 is no valid customer, the
    // first would also fail if the arguments were read in the wrong order.
    ASSERT_FALSE(parseScript("seat 3 5\nseat 1 1\n", script).has_value());
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[0].op, ScriptOp::Seat);
    EXPECT_EQ(script.commands[0].customer, 3);
    EXPECT_EQ(script.commands[0].spot, 5);
    EXPECT_EQ(script.commands[1].customer, 1);
    EXPECT_EQ(script.commands[1].spot, 1);
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"seat 1", "s.txt:1: seat takes 2 arguments, got 1 (usage: seat CUSTOMER SPOT)"},
        {"seat 0 1", "s.txt:1: seat: customer '0' is not 1, 2 or 3"},
        {"seat 4 1", "s.txt:1: seat: customer '4' is not 1, 2 or 3"},
        {"seat 1.5 1", "s.txt:1: seat: customer '1.5' is not 1, 2 or 3"},
        {"seat 2 6", "s.txt:1: seat: spot '6' is not a whole number from 1 to 5"},
        {"seat 2 -1", "s.txt:1: seat: spot '-1' is not a whole number from 1 to 5"},
    };
    // The rows lie just outside the ranges or are not whole: 1.5 is refused, not cut down to
    // customer 1. `script` still comes from the good parse above, so only the returned error is
    // checked here.
    for (const Case& c : cases) {
        auto error = parseScript(c.text, script);
        ASSERT_TRUE(error.has_value()) << c.text;
        EXPECT_EQ(formatScriptError("s.txt", *error), c.message) << c.text;
    }
}

}  // namespace
}  // namespace lumi
