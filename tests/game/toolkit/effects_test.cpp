// Pulse and tap effects: what they aim at, how long they take, and that the pulse never ends.

#include "toolkit/effects.h"

#include <algorithm>

#include "engine/render/sprite.h"
#include "game/toolkit/toolkit_fixture.h"
#include "toolkit/node_factories.h"

namespace toolkit_test {
namespace {

constexpr float kSlack = 0.02f;  // about one frame of a 0.1-per-0.5 s scale change

TEST_F(ToolkitTest, TapEffectEndsAtTheWindowScaleWhateverTheStartingScale) {
    engine::Sprite* button = createSprite(layer, "box_closed.png", 100.0f, 100.0f);
    button->setScale(0.6f);
    TapEffect(button);
    float peak = 0.0f;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        peak = std::max(peak, button->scaleX());
    }
    EXPECT_GT(peak, 1.1f - kSlack);           // it swells to 1.1 ...
    EXPECT_FLOAT_EQ(button->scaleX(), 1.0f);  // ... and settles at the window scale, not at 0.6
    EXPECT_FLOAT_EQ(button->scaleY(), 1.0f);
    EXPECT_EQ(button->numberOfRunningActions(), 0);
}

// The back-out easing carries the node past its rest scale before it settles.
TEST_F(ToolkitTest, TapEffectOvershootsItsRestScaleBeforeSettling) {
    engine::Sprite* button = createSprite(layer, "box_closed.png", 100.0f, 100.0f);
    TapEffect(button);
    float lowestLate = 10.0f;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        if (now() > 0.25) lowestLate = std::min(lowestLate, button->scaleX());
    }
    // The back-out easing carries the return step slightly past 1.0 before it settles.
    EXPECT_LT(lowestLate, 0.995f);
    EXPECT_GT(lowestLate, 0.95f);
    EXPECT_FLOAT_EQ(button->scaleX(), 1.0f);
}

TEST_F(ToolkitTest, TapEffectAimsAtTheWindowScaleOfTheMoment) {
    engine::Director::instance().setDesignResolution({2048.0f, 1536.0f});  // s = 2
    engine::Sprite* button = createSprite(layer, "box_closed.png", 100.0f, 100.0f);
    TapEffect(button);
    wait(0.6);
    EXPECT_FLOAT_EQ(button->scaleX(), 2.0f);
    EXPECT_FLOAT_EQ(button->scaleY(), 2.0f);
}

TEST_F(ToolkitTest, ScaleInOutEffectPulsesAroundTheScaleItFoundForever) {
    engine::Sprite* item = createSprite(layer, "box_closed.png", 100.0f, 100.0f);
    item->setScale(0.8f, 0.6f);
    ScaleInOutEffect(item);
    ASSERT_NE(item->getActionByTag(kPulseEffectTag), nullptr);

    float lowX = 10, highX = 0, lowY = 10, highY = 0;
    for (int i = 0; i < 300; ++i) {  // five cycles
        frames(1);
        lowX = std::min(lowX, item->scaleX());
        highX = std::max(highX, item->scaleX());
        lowY = std::min(lowY, item->scaleY());
        highY = std::max(highY, item->scaleY());
    }
    EXPECT_NEAR(lowX, 0.8f, kSlack);
    EXPECT_NEAR(highX, 0.9f, kSlack);
    EXPECT_NEAR(lowY, 0.6f, kSlack);
    EXPECT_NEAR(highY, 0.7f, kSlack);
    EXPECT_GE(lowX, 0.8f - 1e-4f);
    EXPECT_LE(highX, 0.9f + 1e-4f);

    // Crest every odd half second, trough every whole second, still on time after many cycles.
    engine::Sprite* fresh = createSprite(layer, "box_closed.png", 300.0f, 100.0f);
    fresh->setScale(0.8f);
    ScaleInOutEffect(fresh);
    wait(0.5);
    EXPECT_NEAR(fresh->scaleX(), 0.9f, kSlack);
    wait(0.5);
    EXPECT_NEAR(fresh->scaleX(), 0.8f, kSlack);
    wait(9.5);
    EXPECT_NEAR(fresh->scaleX(), 0.9f, kSlack);
    wait(0.5);
    EXPECT_NEAR(fresh->scaleX(), 0.8f, kSlack);
    EXPECT_EQ(fresh->numberOfRunningActionsByTag(kPulseEffectTag), 1);
}

TEST_F(ToolkitTest, SecondScaleInOutEffectAddsAPulseAroundTheScaleOfThatInstant) {
    engine::Sprite* item = createSprite(layer, "box_closed.png", 100.0f, 100.0f);
    item->setScale(0.8f);
    ScaleInOutEffect(item);
    wait(0.25);  // mid-rise
    float midRise = item->scaleX();
    ASSERT_GT(midRise, 0.82f);
    ScaleInOutEffect(item);
    EXPECT_EQ(item->numberOfRunningActionsByTag(kPulseEffectTag), 2);
    // Both keep running; scale-to actions fight, so only the count and the range are asserted.
    float high = 0;
    for (int i = 0; i < 240; ++i) {
        frames(1);
        high = std::max(high, item->scaleX());
    }
    EXPECT_EQ(item->numberOfRunningActionsByTag(kPulseEffectTag), 2);
    EXPECT_LE(high, midRise + 0.1f + 1e-3f);
}

TEST_F(ToolkitTest, ScaleInOutEffectOnceDipsAndComesBackInFourTenths) {
    engine::Sprite* item = createSprite(layer, "box_closed.png", 100.0f, 100.0f);
    ScaleInOutEffectOnce(item);
    EXPECT_EQ(item->numberOfRunningActionsByTag(kPulseEffectTag), 1);
    float low = 10;
    for (int i = 0; i < 18; ++i) {
        frames(1);
        low = std::min(low, item->scaleX());
    }
    EXPECT_NEAR(low, 0.9f, kSlack);
    wait(0.15);
    EXPECT_FLOAT_EQ(item->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(item->scaleY(), 1.0f);
    EXPECT_EQ(item->numberOfRunningActions(), 0);
}

TEST_F(ToolkitTest, EffectsIgnoreANullNode) {
    ScaleInOutEffect(nullptr);
    ScaleInOutEffectOnce(nullptr);
    TapEffect(nullptr);
    frames(2);
}

}  // namespace
}  // namespace toolkit_test
