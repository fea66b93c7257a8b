// Property lists: every value kind, and broken input of every sort giving one log line and an
// empty dictionary.

#include <string>

#include "engine/core/log.h"
#include "engine/engine_test.h"
#include "engine/storage/file_utils.h"
#include "engine/storage/plist.h"

namespace engine_test {
namespace {

using namespace engine;

// Reads property lists both from fixture files, found through the search path set here, and from
// inline text handed to parsePlist with a name for the log. Each read runs under a fresh
// LogCapture, so the lines counted belong to that read alone. An empty result can mean valid or
// refused input, and the log tells them apart. The asset reports are cleared around each test
// because FileUtils is shared.
class PlistTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        FileUtils::instance().setSearchPaths({std::string(LUMI_FIXTURES_DIR) + "/engine"});
        FileUtils::instance().clearAssetReports();
    }
    void TearDown() override {
        FileUtils::instance().setSearchPaths({});
        FileUtils::instance().clearAssetReports();
        EngineTest::TearDown();
    }
};

// Puts the integer 7 inside `depth` arrays under the key k; nested(2) gives k = [[7]]. The outer
// dictionary is one more level on top of the arrays.
std::string nested(int depth) {
    std::string text = "<plist version=\"1.0\"><dict><key>k</key>";
    for (int i = 0; i < depth; ++i) text += "<array>";
    text += "<integer>7</integer>";
    for (int i = 0; i < depth; ++i) text += "</array>";
    return text + "</dict></plist>";
}

TEST_F(PlistTest, ReadsEveryKindOfValue) {
    LogCapture capture;
    ValueMap map = readPlistFile("good.plist");
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(map.size(), 11u);
    // Wrapped in a Value so that lookups can be chained.
    Value root(map);
    EXPECT_EQ(root["name"].asString(), "Fish & Chips");
    EXPECT_EQ(root["blank"].asString(), "  ");
    EXPECT_EQ(root["count"].type(), Value::Type::Integer);
    EXPECT_EQ(root["count"].asInt(), -42);
    // The fallback 99 differs from the expected 0, so a value that failed to read would show. The
    // bool check with fallback true works the same way.
    EXPECT_EQ(root["zero"].asInt(99), 0);  // <integer/> is 0
    EXPECT_EQ(root["ratio"].asDouble(), 0.5);
    EXPECT_TRUE(root["yes"].asBool());
    EXPECT_EQ(root["no"].type(), Value::Type::Bool);
    EXPECT_FALSE(root["no"].asBool(true));
    EXPECT_EQ(root["bytes"].asData(), (std::vector<uint8_t>{'H', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(root["when"].asString(), "2024-01-02T03:04:05Z");
    const ValueVector& list = root["list"].asVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].asInt(), 1);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_EQ(list[2]["three"].asFloat(), 3.0f);
    EXPECT_EQ(list[3].type(), Value::Type::Array);
    EXPECT_EQ(root["empty"].type(), Value::Type::Dictionary);
    // A missing key, or a key looked up in a string, gives a null value, so chained lookups need
    // no check at each step.
    EXPECT_TRUE(root["absent"].isNull());
    EXPECT_TRUE(root["name"]["not a dict"].isNull());
}

TEST_F(PlistTest, BrokenFilesLogOneLineAndGiveAnEmptyDictionary) {
    for (const char* file : {"empty.plist", "malformed.plist", "key_without_value.plist", "bad_integer.plist",
                             "binary.plist", "missing.plist"}) {
        SCOPED_TRACE(file);
        LogCapture capture;
        EXPECT_TRUE(readPlistFile(file).empty());
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.count(file), 1);
    }
    // Reports pile up over the whole loop: of the six files, the one that is not there counts as
    // missing and the other five as broken.
    EXPECT_EQ(FileUtils::instance().missingAssets(), (std::vector<std::string>{"missing.plist"}));
    EXPECT_EQ(FileUtils::instance().brokenAssets().size(), 5u);
}

TEST_F(PlistTest, NestingUpToTheLimitReadsAndDeeperIsRefused) {
    {
        LogCapture capture;
        // One array short of the limit, since the dictionary takes a level too: with a limit of
        // 10, nine arrays pass and ten are refused.
        ValueMap ok = parsePlist(nested(kMaxPlistDepth - 1), "deep");
        EXPECT_TRUE(capture.lines().empty());
        const Value* v = &ok["k"];
        // Each step unwraps one array, so after as many steps as there are arrays v points at the
        // 7. It points into `ok`, which must stay alive.
        for (int i = 0; i < kMaxPlistDepth - 1; ++i) v = &v->asVector().at(0);
        EXPECT_EQ(v->asInt(), 7);
    }
    // The first depth is just past the limit; the second shows that extreme nesting ends in the
    // same single report.
    for (int depth : {kMaxPlistDepth, 100000}) {
        LogCapture capture;
        EXPECT_TRUE(parsePlist(nested(depth), "deep").empty());
        EXPECT_EQ(capture.count("deep"), 1);
    }
}

TEST_F(PlistTest, OddButValidShapes) {
    struct Case {
        const char* text;
        size_t keys;
        // Needed beside the key count, because a valid empty list and a refused one both give 0
        // keys.
        bool logs;
    };
    // A bare dictionary is accepted without its plist element, but an array at the top is refused.
    // The last three fail on an exponent without digits, characters outside base64, and a value
    // with no key before it.
    for (Case c :
         {Case{"<plist version=\"1.0\"/>", 0, false}, Case{"<dict><key>a</key><true/></dict>", 1, false},
          Case{"<plist><array><integer>1</integer></array></plist>", 0, true},
          Case{"<plist><dict><key>a</key><real>1e</real></dict></plist>", 0, true},
          Case{"<plist><dict><key>a</key><data>@@@</data></dict></plist>", 0, true},
          Case{"<plist><dict><integer>1</integer></dict></plist>", 0, true}}) {
        SCOPED_TRACE(c.text);
        LogCapture capture;
        EXPECT_EQ(parsePlist(c.text, "inline").size(), c.keys);
        EXPECT_EQ(capture.lines().size(), c.logs ? 1u : 0u);
    }
}

}  // namespace
}  // namespace engine_test
