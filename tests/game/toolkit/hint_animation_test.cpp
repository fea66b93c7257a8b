// Hint layer: parked positions, the one-way drag timeline, the pointer arrow's bob, the blink.

#include "toolkit/hint_animation.h"

#include "engine/render/sprite.h"
#include "game/toolkit/toolkit_fixture.h"

using namespace engine;

namespace toolkit_test {
namespace {

constexpr float kPosSlack = 8.0f;  // a couple of frames of a hint's glide

class HintTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        hints = layer->addChild(HintAnimation::create(), 101);
        ASSERT_NE(hints, nullptr);
    }
    static void expectAt(Node* n, Vec2 p, float slack = kPosSlack) {
        EXPECT_NEAR(n->positionX(), p.x, slack);
        EXPECT_NEAR(n->positionY(), p.y, slack);
    }
    HintAnimation* hints = nullptr;
};

TEST_F(HintTest, StartsWithEverySpriteParked) {
    struct Expect {
        Sprite* sprite;
        const char* picture;
        Vec2 position;
        int z;
        uint8_t opacity;
    } expected[] = {
        {hints->hand(), "Indication_Hand.png", {1000000, 1000000}, 0, 0},
        {hints->travellingArrow(), "Common_hint_Arrow.png", {1000000, 1000000}, 0, 0},
        {hints->pointerArrow(), "Common_hint_Arrow.png", {10000, 10000}, 20, 255},
    };
    for (const Expect& e : expected) {
        ASSERT_NE(e.sprite, nullptr);
        EXPECT_EQ(e.sprite->parent(), hints);
        EXPECT_EQ(e.sprite->fileName(), e.picture);
        EXPECT_EQ(e.sprite->position(), e.position);
        EXPECT_EQ(e.sprite->localZOrder(), e.z);
        EXPECT_EQ(e.sprite->opacity(), e.opacity);
        EXPECT_FLOAT_EQ(e.sprite->scaleX(), 1.0f);
        EXPECT_FLOAT_EQ(e.sprite->scaleY(), 1.0f);
    }
    EXPECT_EQ(hints->className(), "HintAnimation");
}

TEST_F(HintTest, OneWayHintFollowsItsTimelineEndlessly) {
    hints->OneWayHintAnimation(2.0f, 500.0f, 250.0f, 317.0f, 321.0f, -1, 1.0f);
    Sprite* hand = hints->hand();
    expectAt(hand, {550, 250}, 0.0f);  // drawn 50 points right of the point it marks

    wait(1.9);  // nothing shows during the delay
    EXPECT_EQ(hand->opacity(), 0);
    expectAt(hand, {550, 250}, 0.0f);

    wait(0.2);  // t = 2.1: showing and gliding
    EXPECT_EQ(hand->opacity(), 255);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_LT(hand->positionX(), 550.0f);

    wait(0.85);  // t = 2.95: nearly at the end
    expectAt(hand, {367 + 0.05f * 183, 321 - 0.05f * 71}, kPosSlack);
    EXPECT_TRUE(hand->isVisible());

    wait(0.15);  // t = 3.1: arrived, hidden, back at the start
    EXPECT_FALSE(hand->isVisible());
    expectAt(hand, {550, 250}, 0.0f);

    wait(0.2);  // t = 3.3: showing again for the next glide
    EXPECT_TRUE(hand->isVisible());
    EXPECT_LT(hand->positionX(), 550.0f);

    wait(12.0);  // many glides later it still goes on
    EXPECT_EQ(hand->numberOfRunningActions(), 1);
}

TEST_F(HintTest, OneWayArrowHintDrivesTheTravellingArrowAndSurvivesHideHint) {
    hints->OneWayArrowHintAnimation(0.0f, 100.0f, 100.0f, 300.0f, 100.0f, 2, 1.0f);
    Sprite* arrow = hints->travellingArrow();
    expectAt(arrow, {150, 100}, 0.0f);
    wait(0.5);
    EXPECT_EQ(arrow->opacity(), 255);
    expectAt(arrow, {250, 100});
    hints->HideHint();  // the hand's business only
    wait(0.4);
    expectAt(arrow, {330, 100});
    EXPECT_EQ(hints->hand()->position(), HintAnimation::kHandParking);
    wait(5.0);  // two glides, then it stops where the last one left it
    EXPECT_EQ(arrow->numberOfRunningActions(), 0);
    EXPECT_TRUE(arrow->isVisible());
    expectAt(arrow, {150, 100}, 0.0f);
}

TEST_F(HintTest, OneWayHintCutBetweenHideAndShowStaysInvisibleForItsFirstGlide) {
    hints->OneWayHintAnimation(0.0f, 100.0f, 100.0f, 300.0f, 100.0f, -1, 1.0f);
    wait(1.1);  // arrived, hidden, waiting 0.2 s before showing again
    ASSERT_FALSE(hints->hand()->isVisible());
    hints->HideHint();

    hints->OneWayHintAnimation(0.0f, 100.0f, 100.0f, 300.0f, 100.0f, -1, 1.0f);
    wait(0.5);
    EXPECT_FALSE(hints->hand()->isVisible());  // first glide: still hidden
    expectAt(hints->hand(), {250, 100});
    wait(0.8);  // t = 1.3: shown for the second glide
    EXPECT_TRUE(hints->hand()->isVisible());
}

struct BobCase {
    int direction;
    Vec2 offset;
};

TEST_F(HintTest, ShowArrowHintBobsInItsDirectionAfterTheDelay) {
    const BobCase cases[] = {{0, {0, -15}}, {1, {0, 15}},   {2, {15, 0}},   {3, {-15, 0}}, {4, {-15, -15}},
                             {5, {15, 15}}, {6, {15, -15}}, {7, {-15, 15}}, {8, {0, 0}},   {-1, {0, 0}}};
    const Vec2 target{400, 300};
    Sprite* arrow = hints->pointerArrow();
    for (const BobCase& c : cases) {
        hints->HideArrowHint();
        hints->ShowArrowHint(target, 45.0f, 1.0f, c.direction);
        EXPECT_FLOAT_EQ(arrow->rotation(), 45.0f);
        wait(0.9);
        EXPECT_EQ(arrow->position(), HintAnimation::kPointerParking) << c.direction;
        wait(0.2);  // t = 1.1: placed, on its way out
        wait(0.4);  // t = 1.5: at the far end of the swing
        expectAt(arrow, target + c.offset, 1.0f);
        wait(0.5);  // t = 2.0: back
        expectAt(arrow, target, 1.0f);
        wait(10.0);  // t = 12.0: on the same beat, ten swings later
        expectAt(arrow, target, 1.0f);
        EXPECT_EQ(arrow->numberOfRunningActions(), 1);
    }
}

TEST_F(HintTest, ReplacedArrowHintFreezesMidBobDuringTheNewDelay) {
    Sprite* arrow = hints->pointerArrow();
    hints->ShowArrowHint({400, 300}, 0.0f, 0.0f, 3);
    wait(0.25);  // half way to the left
    Vec2 frozen = arrow->position();
    ASSERT_LT(frozen.x, 399.0f);
    ASSERT_GT(frozen.x, 386.0f);
    hints->ShowArrowHint({600, 500}, 90.0f, 1.0f, 1);
    wait(0.9);
    EXPECT_EQ(arrow->position(), frozen);
    wait(0.2);
    expectAt(arrow, {600, 500}, 3.0f);

    hints->HideArrowHint();
    EXPECT_EQ(arrow->position(), HintAnimation::kPointerParking);
    EXPECT_EQ(arrow->numberOfRunningActions(), 0);
}

TEST_F(HintTest, BlinkHintBlinksInPlaceEveryOneAndAHalfSeconds) {
    Sprite* hand = hints->hand();
    hints->OneWayHintAnimation(0.0f, 100.0f, 100.0f, 300.0f, 100.0f, -1, 1.0f);
    wait(1.1);  // hidden between glides
    hints->HideHint();
    EXPECT_EQ(hand->position(), HintAnimation::kHandParking);
    EXPECT_EQ(hand->opacity(), 0);
    EXPECT_EQ(hand->numberOfRunningActions(), 0);

    hand->setRotation(30.0f);
    hints->BlinkHint({700, 200});
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->position(), Vec2(700, 200));  // no offset
    EXPECT_FLOAT_EQ(hand->rotation(), 0.0f);
    struct Sample {
        double at;      // seconds after the call
        int low, high;  // opacity range
    } samples[] = {{0.25, 90, 165}, {0.75, 255, 255}, {1.15, 90, 165}, {1.4, 0, 0},
                   {1.75, 90, 165}, {2.25, 255, 255}, {2.9, 0, 0}};
    double elapsed = 0;
    for (const Sample& s : samples) {
        wait(s.at - elapsed);
        elapsed = s.at;
        EXPECT_GE(hand->opacity(), s.low) << s.at;
        EXPECT_LE(hand->opacity(), s.high) << s.at;
    }
    EXPECT_EQ(hand->position(), Vec2(700, 200));

    hints->HideHint();  // stops the blink at once
    EXPECT_EQ(hand->position(), HintAnimation::kHandParking);
    EXPECT_EQ(hand->opacity(), 0);
    wait(1.0);
    EXPECT_EQ(hand->opacity(), 0);
}

}  // namespace
}  // namespace toolkit_test
