// The frame's idle hint on a small activity of our own whose next move the test sets: when the
// wait starts and ends, what holds it back, and what takes the hand away.

#include <optional>

#include <gtest/gtest.h>

#include "activities/frame/activity_frame.h"
#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "support/game_driver.h"
#include "toolkit/hint_animation.h"

using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kWait = ActivityFrame::kIdleHintAfter;

const activity::Entry kProbeEntry{
    .className = "IdleProbe",
    .background = "Buyingview_BG.png",
    .touchLockIsBackground = true,
    .hintZ = 101,
};

class IdleProbe : public ActivityFrame {
public:
    IdleProbe() : ActivityFrame(kProbeEntry) {}
    void Create_PlayArea() override { createSettingsButton(); }
    std::optional<NextMove> nextMove() const override { return move; }
    HintAnimation* ownHint() const { return hint_layer; }
    void complete() { showCompletion(); }
    void lock(float seconds) { lockTouchFor(seconds); }

    std::optional<NextMove> move;
};

class IdleHintTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameDriver::Options options;
        options.handlers.launch = [this] {
            auto scene = engine::Scene::create();
            auto layer = std::make_unique<IdleProbe>();
            ASSERT_TRUE(layer->init());
            probe = scene->addChild(std::move(layer));
            engine::Director::instance().runWithScene(std::move(scene));
        };
        game.emplace(options);
        game->launch();
        game->frames(1);
    }
    // The hand's middle is 50 points right of the point it marks.
    engine::Vec2 marked() const { return probe->idleHint()->hand()->position() - engine::Vec2{50, 0}; }
    bool showing() const { return probe->isIdleHintShowing() && probe->idleHint()->isShowing(); }

    std::optional<GameDriver> game;
    IdleProbe* probe = nullptr;
};

TEST_F(IdleHintTest, ADragShowsAfterEightSecondsAtOneStepAndSlidesItsWay) {
    probe->move = ActivityFrame::dragFrom(1, {200, 300}, {800, 300});
    game->wait(kWait - kFrame);
    EXPECT_FALSE(showing());
    game->frames(2);
    ASSERT_TRUE(showing());
    EXPECT_EQ(marked(), (engine::Vec2{200, 300}));
    // 600 points at 300 a second: half way after 1 s, nearly there at 1.9 s; then out of sight
    // at the start for 0.2 s, and again.
    game->wait(1.0);
    EXPECT_NEAR(marked().x, 500, 6);
    game->wait(0.9);
    EXPECT_NEAR(marked().x, 770, 6);
    game->wait(0.2);
    EXPECT_EQ(marked(), (engine::Vec2{200, 300}));
    EXPECT_FALSE(probe->idleHint()->hand()->isVisible());
    game->wait(0.1 + 2 * kFrame);
    EXPECT_TRUE(probe->idleHint()->hand()->isVisible());
}

TEST_F(IdleHintTest, ATapBlinksOverTheThingToTouch) {
    probe->move = ActivityFrame::tapOn(1, {400, 500});
    game->wait(kWait + kFrame);
    ASSERT_TRUE(showing());
    EXPECT_EQ(marked(), (engine::Vec2{400, 500}));
    EXPECT_GT(probe->idleHint()->hand()->numberOfRunningActions(), 0);
}

// Progress is a new step: the wait starts again, and a hand already up goes.
TEST_F(IdleHintTest, EveryStepWaitsItsOwnEightSeconds) {
    const struct {
        const char* what;
        double changeAfter;  // seconds into the first step
    } cases[] = {{"before the hint", 5.0}, {"while it shows", kWait + 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        probe->move = ActivityFrame::dragFrom(1, {200, 300}, {800, 300});
        game->wait(c.changeAfter);
        probe->move = ActivityFrame::tapOn(2, {600, 200});
        game->frames(1);
        EXPECT_FALSE(showing());
        game->wait(kWait - 2 * kFrame);
        EXPECT_FALSE(showing());
        game->frames(3);
        ASSERT_TRUE(showing());
        EXPECT_EQ(marked(), (engine::Vec2{600, 200}));
    }
}

TEST_F(IdleHintTest, TheActivitysOwnHintHoldsItBackUntilItGoes) {
    probe->move = ActivityFrame::tapOn(1, {400, 500});
    probe->ownHint()->ShowArrowHint({400, 560}, 0, 0, 0);
    game->wait(kWait + 5.0);
    EXPECT_FALSE(probe->isIdleHintShowing());
    EXPECT_TRUE(probe->isOwnHintShowing());
    // Nothing has happened for 13 s: with the activity's hint gone, the idle hand comes at once.
    probe->ownHint()->HideArrowHint();
    game->frames(2);
    EXPECT_TRUE(showing());
}

TEST_F(IdleHintTest, NothingShowsWithoutAMoveOrWhileInputIsLockedAndTheEndTakesItAway) {
    game->wait(kWait + 2.0);
    EXPECT_FALSE(probe->isIdleHintShowing());  // no move declared

    probe->move = ActivityFrame::tapOn(1, {400, 500});
    game->wait(kWait + kFrame);
    ASSERT_TRUE(showing());
    // A lock hides it, and the wait starts over when input is back.
    probe->lock(3.0f);
    game->frames(1);
    EXPECT_FALSE(showing());
    game->wait(3.0 + kWait - 0.5);
    EXPECT_FALSE(showing());
    game->wait(0.5 + 3 * kFrame);
    ASSERT_TRUE(showing());

    probe->complete();
    game->frames(1);
    EXPECT_FALSE(showing());
    game->wait(kWait + 1.0);
    EXPECT_FALSE(probe->isIdleHintShowing());
}

// A touch anywhere, on nothing the activity answers, takes the hand away until a new wait is over.
TEST_F(IdleHintTest, AnyTouchTakesItAwayAndTheWaitStartsAgain) {
    probe->move = ActivityFrame::tapOn(1, {400, 500});
    game->wait(kWait + kFrame);
    ASSERT_TRUE(showing());
    game->tap(900, 100);
    EXPECT_FALSE(showing());
    game->wait(kWait - 2 * kFrame);
    EXPECT_FALSE(showing());
    game->frames(3);
    EXPECT_TRUE(showing());
}

}  // namespace
