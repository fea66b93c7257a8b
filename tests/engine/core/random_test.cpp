// The game's one random source: the same seed always gives the same choices.

#include "engine/core/random.h"

#include "engine/engine_test.h"

namespace engine_test {
namespace {

using namespace engine;

using RandomTest = EngineTest;

TEST_F(RandomTest, SameSeedSameSequenceAndChoicesStayInRange) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        differs = differs || x != c.next();
        uint32_t pick = a.below(7);
        b.below(7);
        c.below(7);
        EXPECT_LT(pick, 7u);
        double u = a.unit();
        b.unit();
        c.unit();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.below(0), 0u);
}

}  // namespace
}  // namespace engine_test
