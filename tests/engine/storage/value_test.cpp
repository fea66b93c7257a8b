// Values read from property lists: lenient conversions that never turn bad input into garbage.

#include "engine/storage/value.h"

#include "engine/engine_test.h"

namespace engine_test {
namespace {

using namespace engine;

using ValueTest = EngineTest;

TEST_F(ValueTest, ConversionsAreLenientWhereThatIsSafe) {
    EXPECT_EQ(Value("12").asInt(), 12);
    EXPECT_EQ(Value(" 2.5 ").asDouble(), 2.5);
    EXPECT_EQ(Value("x12").asInt(-1), -1);
    EXPECT_EQ(Value(3.9).asInt(), 3);
    EXPECT_EQ(Value(1e300).asInt(-1), -1);  // out of range gives the fallback, not garbage
    EXPECT_EQ(Value(int64_t{5}).asDouble(), 5.0);
    EXPECT_EQ(Value(0.25).asString(), "0.25");
    EXPECT_TRUE(Value("true").asBool());
    EXPECT_FALSE(Value("0").asBool(true));
    EXPECT_EQ(Value().asString("none"), "none");
    EXPECT_TRUE(Value(ValueMap{}).asVector().empty());
}

}  // namespace
}  // namespace engine_test
