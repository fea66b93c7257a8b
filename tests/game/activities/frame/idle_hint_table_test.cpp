// The idle hint in every activity of the table, opened directly as the hub pushes it: once the
// first move can be made, 8 s without progress bring a hint (the idle hand on the move, or the
// activity's own hint when that is up already); a touch takes the idle hand away; and a game
// played with the idle hint gives the same scenes and sounds as one played without it.

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "activities/activity_table.h"
#include "activities/frame/activity_frame.h"
#include "engine/render/sprite.h"
#include "support/game_driver.h"
#include "toolkit/hint_animation.h"

using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// What a child sees after the first wait: the idle hand, or the activity's own hint.
struct Case {
    const char* className;
    bool idleHand;
    const char* ownHint;  // the activity's own hint that is up instead
};
const Case kCases[] = {
    {"BuyingView", false, "the arrow over the belt"},
    {"Dustbin_view", true, ""},
    {"StoreroomView", false, "the arrow over the van"},
    {"Coffie_view", false, "the hand blinking over the machine"},
    {"Step_view", true, ""},  // the crank only pulses
    {"Chocolateview", true, ""},
    {"Weight_View", true, ""},
    {"Vegetable", true, ""},
    {"Trolly_view", false, "the arrow gliding at the stack"},
    {"CleaningView", true, ""},  // nothing says the mop must be taken
    {"payment_collection", true, ""},
};

ActivityFrame* open(GameDriver& game, const activity::Entry& entry) {
    engine::Node* layer = entry.which_level ? game.openActivity(entry.which_level, 1)
                                            : game.openActivity(std::string(entry.className), 1);
    return dynamic_cast<ActivityFrame*>(layer);
}

// Frames until the first move can be made (at most 20 s); false when none comes.
bool waitForTheFirstMove(GameDriver& game, const ActivityFrame* view) {
    for (int frame = 0; frame < 20 * 60; ++frame) {
        if (view->availableMove()) return true;
        game.frames(1);
    }
    return false;
}

// A corner of the window that no activity answers.
const engine::Vec2 kNowhere{1015, 10};

nlohmann::json withoutIdleHint(nlohmann::json node) {
    if (node.contains("children")) {
        nlohmann::json kept = nlohmann::json::array();
        for (const auto& child : node["children"])
            if (child.value("name", "") != "idle_hint") kept.push_back(withoutIdleHint(child));
        node["children"] = kept;
    }
    return node;
}

void expectTheNextMoveShownAfterTheWait(const Case& c) {
    const activity::Entry* entry = activity::findByClass(c.className);
    ASSERT_NE(entry, nullptr);
    GameDriver game;
    ActivityFrame* view = open(game, *entry);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitForTheFirstMove(game, view)) << "no move to make";
    const ActivityFrame::NextMove move = *view->availableMove();

    game.wait(ActivityFrame::kIdleHintAfter - 2 * kFrame);
    ASSERT_TRUE(view->availableMove());
    ASSERT_EQ(view->availableMove()->step, move.step) << "the activity moved on by itself";
    EXPECT_FALSE(view->isIdleHintShowing()) << "shown before 8 s";
    game.frames(3);
    EXPECT_EQ(view->isIdleHintShowing(), c.idleHand);
    EXPECT_TRUE(view->isIdleHintShowing() || view->isOwnHintShowing()) << "a waiting child sees nothing";
    if (!c.idleHand) {
        EXPECT_TRUE(view->isOwnHintShowing()) << "not up: " << c.ownHint;
    }
    if (!c.idleHand) return;

    // The hand is on the thing to touch, 50 points left of its picture's middle, and for a drag
    // slides the way the thing goes.
    ASSERT_TRUE(view->idleHint()->isShowing());
    engine::Sprite* hand = view->idleHint()->hand();
    EXPECT_NEAR(hand->positionX(), move.from.x + 50, 40.0f);
    EXPECT_NEAR(hand->positionY(), move.from.y, 40.0f);
    if (move.drag) {
        game.wait(0.5);
        const engine::Vec2 way = move.to - move.from;
        const engine::Vec2 slid = hand->position() - engine::Vec2{move.from.x + 50, move.from.y};
        EXPECT_GT(slid.x * way.x + slid.y * way.y, 0.0f) << "the hand does not go the thing's way";
    }

    // The next touch takes it away; it is back only after another wait.
    game.tap(kNowhere);
    game.frames(1);
    EXPECT_FALSE(view->isIdleHintShowing());
    EXPECT_FALSE(view->idleHint()->isShowing());
    game.wait(ActivityFrame::kIdleHintAfter - 0.5);
    EXPECT_FALSE(view->isIdleHintShowing());
    game.wait(0.5 + 3 * kFrame);
    EXPECT_TRUE(view->isIdleHintShowing());
}

TEST(IdleHint, EveryActivityShowsTheNextMoveAfterEightSecondsOfWaiting) {
    ASSERT_EQ(std::size(kCases), activity::entries().size());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.className);
        expectTheNextMoveShownAfterTheWait(c);
    }
}

// The same seed and the same touches, with the idle hint and without: every scene (but the idle
// hint's own layer), every sound and every host call come out the same.
// One play of the activity: to its first move, the wait and a bit, a touch nowhere, 2 s more.
void playTheWait(const activity::Entry& entry, bool idleHandExpected, nlohmann::json& dump) {
    GameDriver game;
    ActivityFrame* view = open(game, entry);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitForTheFirstMove(game, view));
    game.wait(ActivityFrame::kIdleHintAfter + 0.5);
    EXPECT_EQ(view->isIdleHintShowing(), idleHandExpected);
    game.tap(kNowhere);
    game.wait(2.0);
    dump = game.dump();
    for (auto& scene : dump["scenes"]) scene = withoutIdleHint(scene);
}

TEST(IdleHint, ChangesNothingElseInAnyActivity) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.className);
        const activity::Entry* entry = activity::findByClass(c.className);
        ASSERT_NE(entry, nullptr);
        nlohmann::json without, with;
        ActivityFrame::setIdleHintsEnabled(false);
        playTheWait(*entry, false, without);
        ActivityFrame::setIdleHintsEnabled(true);
        playTheWait(*entry, c.idleHand, with);
        EXPECT_EQ(without["scenes"], with["scenes"]);
        EXPECT_EQ(without["audio"], with["audio"]);
        EXPECT_EQ(without["host_calls"], with["host_calls"]);
        EXPECT_EQ(without["globals"], with["globals"]);
    }
}

}  // namespace
