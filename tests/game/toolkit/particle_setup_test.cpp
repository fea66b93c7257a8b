// Celebration layer: the burst's kind, place, sound and time, and one pending burst at most.

#include "toolkit/particle_setup.h"

#include <cstring>

#include "app/globals.h"
#include "engine/particles/particle_system.h"
#include "game/toolkit/toolkit_fixture.h"

using namespace engine;

namespace toolkit_test {
namespace {

// Puts a ParticleSetup layer into the fixture's scene and observes it from outside, through its
// children and the recorded sounds. party is a plain pointer and dangles once the layer has been
// removed and the frame has ended.
class ParticleTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        party = layer->addChild(ParticleSetup::create(), 101);
        ASSERT_NE(party, nullptr);
    }
    // Returns the particle systems among the layer's children in drawing order, so the lowest z
    // comes first. Spent bursts are still children and still count, so the totals only grow within
    // a test.
    std::vector<ParticleSystem*> bursts() const {
        std::vector<ParticleSystem*> out;
        for (Node* n : party->sortedChildren())
            if (auto* p = dynamic_cast<ParticleSystem*>(n)) out.push_back(p);
        return out;
    }
    ParticleSetup* party = nullptr;
};

TEST_F(ParticleTest, StepBurstComesAfterItsDelayAtItsPosition) {
    party->ResetParticle(false, {300, 400}, 0.5f);
    // The checks at 0.45 s and 0.55 s leave three frames on either side of the 0.5 s delay. The
    // sound must be absent as well, since it belongs to the burst and not to the request.
    wait(0.45);
    EXPECT_TRUE(bursts().empty());
    EXPECT_TRUE(soundEvents("play_effect").empty());
    wait(0.1);
    auto chimes = soundEvents("play_effect", "Tool Complete 1.mp3");
    ASSERT_EQ(chimes.size(), 1u);
    EXPECT_FALSE(chimes[0].loop);
    auto made = bursts();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->position(), Vec2(300, 400));
    EXPECT_EQ(made[0]->localZOrder(), ParticleSetup::kStepBurstZ);
    EXPECT_FLOAT_EQ(made[0]->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(made[0]->scaleY(), 1.0f);
    EXPECT_TRUE(made[0]->isActive());
}

TEST_F(ParticleTest, PhaseBurstIgnoresThePositionAndFallsFromTheTopEdgeNextFrame) {
    party->ResetParticle(true, {12, 34}, 0.0f);
    frames(2);
    EXPECT_EQ(soundEvents("play_effect", "FUll Partical.mp3").size(), 1u);
    auto made = bursts();
    ASSERT_EQ(made.size(), 1u);
    // Half the 1024 width and the full 768 height of the design window, not the {12, 34} passed
    // in.
    EXPECT_EQ(made[0]->position(), Vec2(512, 768));
    EXPECT_EQ(made[0]->localZOrder(), ParticleSetup::kPhaseBurstZ);
}

TEST_F(ParticleTest, OnePendingBurstTakesTheTimeOfTheFirstCallAndTheKindOfTheLast) {
    party->ResetParticle(false, {100, 100}, 1.0f);
    wait(0.1);
    // Asked at 0.1 s with a delay of 1 s, this call would be due at 1.1 s. A burst already present
    // at 1.05 s shows that the clock was not restarted, only the kind replaced.
    party->ResetParticle(true, {200, 200}, 1.0f);
    wait(0.85);  // t = 0.95
    EXPECT_TRUE(bursts().empty());
    wait(0.1);  // t = 1.05: the first call's time
    EXPECT_EQ(bursts().size(), 1u);
    // Runs on to 2.05 s, well past 1.1 s, where a separately scheduled second burst would have
    // appeared.
    wait(1.0);  // nothing more comes from the second call
    auto made = bursts();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->localZOrder(), ParticleSetup::kPhaseBurstZ);
    EXPECT_EQ(soundEvents("play_effect").size(), 1u);
    EXPECT_EQ(soundEvents("play_effect", "FUll Partical.mp3").size(), 1u);

    // Once fired, a new request makes a new burst; spent systems stay in the layer.
    party->ResetParticle(false, {300, 300}, 0.2f);
    wait(0.3);
    made = bursts();
    ASSERT_EQ(made.size(), 2u);
    // Drawing order: the phase burst (9990) under the step burst (10000).
    EXPECT_EQ(made[0]->localZOrder(), ParticleSetup::kPhaseBurstZ);
    EXPECT_EQ(made[1]->localZOrder(), ParticleSetup::kStepBurstZ);
    EXPECT_EQ(made[1]->position(), Vec2(300, 300));
}

TEST_F(ParticleTest, LayersKeepTheirOwnPendingBursts) {
    ParticleSetup* other = layer->addChild(ParticleSetup::create(), 100);
    party->ResetParticle(false, {100, 100}, 0.5f);
    other->ResetParticle(false, {200, 200}, 0.5f);
    wait(0.6);
    EXPECT_EQ(bursts().size(), 1u);
    int otherBursts = 0;
    // bursts() looks only at party, so the other layer's systems are counted by hand. The sound
    // log is shared, hence two chimes below.
    for (Node* n : other->sortedChildren()) otherBursts += dynamic_cast<ParticleSystem*>(n) ? 1 : 0;
    EXPECT_EQ(otherBursts, 1);
    EXPECT_EQ(soundEvents("play_effect", "Tool Complete 1.mp3").size(), 2u);
}

TEST_F(ParticleTest, MissingDefinitionStillChimesButBurstsNothing) {
    // Replaces the search path after SetUp has built the layer, so the definition can't be found
    // when the burst falls due.
    FileUtils::instance().setSearchPaths({std::string(LUMI_FIXTURES_DIR) + "/toolkit/no_particles"});
    party->ResetParticle(false, {100, 100}, 0.0f);
    frames(3);
    EXPECT_EQ(soundEvents("play_effect", "Tool Complete 1.mp3").size(), 1u);
    EXPECT_TRUE(bursts().empty());
}

TEST_F(ParticleTest, AGoneLayerClearsTheGlobalsThatPointedAtIt) {
    ParticleSetup* other = layer->addChild(ParticleSetup::create(), 100);
    level_screen = party;
    Trolly_party = party;
    payment_parti = other;
    Step_view_party = nullptr;
    // The globals are plain pointers, and only those equal to the dying layer may be cleared: two
    // of them held party, while payment_parti holds its sibling and must keep it.
    party->removeFromParent();
    frames(1);  // destroyed at the end of the frame
    EXPECT_EQ(level_screen, nullptr);
    EXPECT_EQ(Trolly_party, nullptr);
    EXPECT_EQ(payment_parti, other);
    // Cleared by hand so that the global doesn't outlast this test's scene.
    payment_parti = nullptr;
}

}  // namespace
}  // namespace toolkit_test
