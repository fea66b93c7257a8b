// The round transition: the ring closes, the scenes swap behind it, the ring opens, and input is
// off all along.

#include "engine/render/sprite.h"
#include "screens/title/transition_round_fade.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

// Runs the round transition between two empty scenes and samples it before, during and after the
// swap. The director owns the scenes, so the tests keep plain pointers to look at them. Input has
// to stay off for the whole change, even when the outgoing scene has work scheduled.
class TransitionTest : public ScreensTest {};

TEST_F(TransitionTest, RingClosesSwapsAndOpensWithInputOff) {
    auto outgoing = engine::Scene::create();
    // Taken before the scene is moved into the director, which leaves the owning pointer empty.
    engine::Scene* out = outgoing.get();
    director().runWithScene(std::move(outgoing));
    frames(1);
    // A timer of the outgoing scene that would switch input back on in the middle of the change.
    out->scheduleOnce(
        "input_on", [this](float) { input().setEnabled(true); }, 0.05f);
    auto incoming = engine::Scene::create();
    engine::Scene* in = incoming.get();
    auto transition = TransitionRoundFade::create(0.25f, std::move(incoming), engine::Color3B{255, 255, 255});
    ASSERT_NE(transition, nullptr);
    TransitionRoundFade* fade = transition.get();
    director().replaceScene(std::move(transition));
    markStart();

    ASSERT_NE(fade->ring(), nullptr);
    EXPECT_EQ(fade->ring()->fileName(), "TransitionRoundFade.png");
    EXPECT_FLOAT_EQ(fade->ring()->scaleX(), TransitionRoundFade::kOpenScale);
    EXPECT_EQ(fade->ring()->localZOrder(), TransitionRoundFade::kRingZ);
    EXPECT_EQ(fade->ring()->position(), (engine::Vec2{512.0f, 384.0f}));
    EXPECT_FALSE(input().isEnabled());
    EXPECT_TRUE(out->isVisible());
    EXPECT_FALSE(in->isVisible());
    // The new scene is already running while hidden, so it is live before the ring opens on it.
    EXPECT_TRUE(in->isRunning());

    waitUntil(0.1);
    EXPECT_LT(fade->ring()->scaleX(), 5.0f);
    // Pausing the old scene holds back its timer, due at 0.05 s.
    EXPECT_TRUE(out->isPaused());
    EXPECT_FALSE(input().isEnabled());
    EXPECT_TRUE(out->isVisible());
    // The swap falls halfway through the 0.25 s, at about 0.125 s, between the samples at 0.1 and
    // 0.15 s.
    waitUntil(0.15);
    EXPECT_FALSE(out->isVisible());
    EXPECT_TRUE(in->isVisible());
    EXPECT_FALSE(input().isEnabled());

    waitUntil(0.3);
    EXPECT_EQ(director().runningScene(), in);
    EXPECT_TRUE(in->isVisible());
    EXPECT_TRUE(input().isEnabled());
    EXPECT_EQ(director().sceneStack().size(), 1u);
}

TEST_F(TransitionTest, NoIncomingSceneGivesNoTransition) {
    engine::LogCapture log;
    // A null scene is refused with a single log entry, and the caller must be ready for a null
    // result.
    EXPECT_EQ(TransitionRoundFade::create(0.25f, nullptr), nullptr);
    EXPECT_EQ(log.count("TransitionRoundFade"), 1);
    auto black = TransitionRoundFade::create(0.25f, engine::Scene::create());
    ASSERT_NE(black, nullptr);
    EXPECT_TRUE(black->color() == (engine::Color3B{0, 0, 0}));
}

}  // namespace
}  // namespace screens_test
