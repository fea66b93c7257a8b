// The trolley yard played as a child would: from launch through the title and the hub, seven
// trolleys into the stack, the finale, the overlay, and back to the hub through the popup.

#include <gtest/gtest.h>

#include "activities/trolley_yard/trolly_view.h"
#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "support/activity_trip.h"
#include "support/game_driver.h"

using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;

engine::Vec2 screenPoint(const engine::Node* node, engine::Vec2 local) {
    return node->parent()->convertToWorldSpace(local);
}

class TrolleyYard : public ::testing::Test {
protected:
    // Title -> hub -> the middle basket -> the yard, settled past its 2.5 s opening lock unless
    // `settle` is false.
    void enterYard(bool settle = true) {
        ASSERT_NE(game.enterHub(), nullptr);
        if (engine::Node* content = game.findByName("content_layer")) hubScrollX = content->positionX();
        engine::Node* basket = game.findByName("baskets[2]");
        ASSERT_NE(basket, nullptr);
        game.tap(GameDriver::screenCentre(basket));
        yard = lumi::testing::activityPushedByTheHub<Trolly_view>(game);
        ASSERT_NE(yard, nullptr);
        if (settle) game.wait(2.6);
    }

    // Design points on screen of a point in the yard's own space (its layer is scaled 0.8 in x).
    engine::Vec2 onScreen(engine::Vec2 inYard) const { return yard->convertToWorldSpace(inYard); }
    engine::Vec2 inYard(engine::Vec2 onScreenPoint) const { return yard->convertToNodeSpace(onScreenPoint); }
    size_t tapSounds() const { return game.soundEvents("play_effect", "Tap Button.mp3").size(); }
    bool dragHintShown() const {
        engine::Node* hint = game.findByName("drag_hint");
        return hint->isVisible() && hint->position() == engine::Vec2{0, 0};
    }

    engine::Sprite* trolly(int k) const {
        return dynamic_cast<engine::Sprite*>(game.findByName("trollies[" + std::to_string(k) + "]"));
    }
    engine::Sprite* place(int k) const {
        return dynamic_cast<engine::Sprite*>(game.findByName("stack_trollies[" + std::to_string(k) + "]"));
    }

    // Drags loose trolley k to where the finger must be for it to sit on the next place.
    void dropOnStack(int k) {
        engine::Vec2 from = screenPoint(trolly(k), trolly(k)->position());
        engine::Sprite* target = place(yard->nextSlot() - 1);
        engine::Vec2 onPlace = screenPoint(target, target->position());
        game.drag(from.x, from.y, onPlace.x, onPlace.y - 100, 0.5);
        game.wait(0.6);  // touch is off for 0.5 s after a drop
    }

    GameDriver game;
    Trolly_view* yard = nullptr;
    float hubScrollX = 0.0f;
};

TEST_F(TrolleyYard, MissThenPlaceAllSevenThenOverlayThenYesBackToHub) {
    enterYard();
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(game.soundEvents("play_effect", "arrage the trollies properlly.mp3").size(), 1u);
    ASSERT_EQ(yard->nextSlot(), 2);

    // A miss: trolley 3 dragged onto empty road comes back to where it was picked up, at z 1,
    // and the start hint shows again because nothing is placed yet.
    engine::Vec2 start = trolly(2)->position();
    engine::Vec2 from = screenPoint(trolly(2), start);
    size_t taps = game.soundEvents("play_effect", "Tap Button.mp3").size();
    game.drag(from.x, from.y, 200, 650, 0.3);
    EXPECT_EQ(yard->nextSlot(), 2);
    game.wait(0.25 + 2 * kFrame);
    EXPECT_FLOAT_EQ(trolly(2)->positionX(), start.x);
    EXPECT_FLOAT_EQ(trolly(2)->positionY(), start.y);
    EXPECT_EQ(trolly(2)->localZOrder(), 1);
    EXPECT_TRUE(game.findByName("start_hint")->isVisible());
    EXPECT_GE(game.soundEvents("play_effect", "Tap Button.mp3").size(), taps + 1);
    game.wait(0.3);

    const float leftDoorX = game.findByName("left_door")->positionX();
    for (int k = 1; k <= 7; ++k) {
        int slot = yard->nextSlot();
        dropOnStack(k);
        ASSERT_EQ(yard->nextSlot(), slot + 1) << "trolley " << k << " did not join the stack";
        EXPECT_TRUE(place(slot - 1)->isVisible());
        EXPECT_FLOAT_EQ(trolly(k)->positionX(), 100000);
    }
    EXPECT_EQ(yard->nextSlot(), 9);

    // The finale: doors open, the stack rolls in and shrinks, the doors close, the overlay comes.
    // The last drop's wait already took 0.6 s of the finale's 0.5 s delay and 1 s door move.
    game.wait(1.0);
    EXPECT_NEAR(game.findByName("left_door")->positionX(), leftDoorX - 85, 0.5);
    EXPECT_EQ(game.soundEvents("play_effect", "door open.mp3").size(), 1u);
    game.wait(2.0);
    for (int k = 0; k < 7; ++k) EXPECT_LE(place(k)->opacity(), 254) << "place " << k;
    EXPECT_EQ(game.soundEvents("play_effect", "door open.mp3").size(), 2u);
    for (int k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(place(k)->scaleX(), 0.0f) << "place " << k;
    game.wait(1.5 + 1.0);
    EXPECT_NEAR(game.findByName("left_door")->positionX(), leftDoorX, 0.5);
    ASSERT_NE(yard->getChildByTag(6470), nullptr);
    EXPECT_EQ(
        game.soundEvents("play_effect", "this are looks so clean thank you so much for your help.mp3").size(),
        1u);
    EXPECT_FALSE(IsLevelCompleted);  // the yard serves no customer

    // The overlay's settings button answers after its 3 s fade; the popup's Yes pops 0.5 s later.
    game.wait(3.2);
    ASSERT_NO_FATAL_FAILURE(lumi::testing::leaveThroughYes(
        game, yard, yard->getChildByTag(6470)->getChildByName("settings_button")));
    EXPECT_NE(game.findByClass("Level_Screen"), nullptr);
    // The hub carries on where it was: the yard served no customer.
    EXPECT_FLOAT_EQ(game.findByName("content_layer")->positionX(), hubScrollX);
    EXPECT_TRUE(game.missingAssets().empty()) << game.missingAssets().front();
}

TEST_F(TrolleyYard, NoInThePopupPlaysOnWhereItStopped) {
    enterYard();
    ASSERT_NE(yard, nullptr);
    dropOnStack(1);
    ASSERT_EQ(yard->nextSlot(), 3);

    engine::Node* button = game.findByName("settings_button");
    game.tap(GameDriver::screenCentre(button));
    game.wait(0.5);
    ASSERT_NE(game.findByTag(555), nullptr);
    // While the popup is up, the yard stands still.
    game.wait(1.0);
    engine::Node* no = game.findByName("no_button");
    ASSERT_NE(no, nullptr);
    game.tap(GameDriver::screenCentre(no));
    game.wait(0.5);
    EXPECT_EQ(game.findByTag(555), nullptr);

    dropOnStack(2);
    EXPECT_EQ(yard->nextSlot(), 4);
}

TEST_F(TrolleyYard, HeldTrolleyRidesAboveTheFingerAndOnlyTheNextPlaceTakesItWhileMoving) {
    enterYard();
    ASSERT_NE(yard, nullptr);
    engine::Vec2 from = screenPoint(trolly(5), trolly(5)->position());
    game.down(from.x, from.y);
    game.frames(1);
    ASSERT_EQ(yard->heldTrolly(), 6);

    // Always drawn 100 points above the finger, in the yard's space.
    game.move(300, 300);
    engine::Vec2 finger = inYard({300, 300});
    EXPECT_NEAR(trolly(5)->positionX(), finger.x, 0.01);
    EXPECT_NEAR(trolly(5)->positionY(), finger.y + 100, 0.01);
    EXPECT_EQ(trolly(5)->localZOrder(), 10);

    // The last place of the stack is not the next free one: nothing happens there.
    engine::Vec2 wrong = screenPoint(place(7), place(7)->position());
    game.move(wrong.x, wrong.y - 100);
    game.frames(1);
    EXPECT_EQ(yard->nextSlot(), 2);
    EXPECT_EQ(yard->heldTrolly(), 6);

    // The next free place takes it at once, before the finger lifts.
    engine::Vec2 next = screenPoint(place(1), place(1)->position());
    game.move(next.x, next.y - 100);
    EXPECT_EQ(yard->nextSlot(), 3);
    EXPECT_EQ(yard->heldTrolly(), 0);
    game.frames(1);
    game.up(next.x, next.y - 100);
}

TEST_F(TrolleyYard, DragHintStaysOffAfterADropUntilAReleaseMisses) {
    enterYard();
    ASSERT_NE(yard, nullptr);
    engine::Vec2 first = screenPoint(trolly(1), trolly(1)->position());
    game.down(first.x, first.y);
    EXPECT_TRUE(dragHintShown());  // nothing placed yet: the arrow points at the stack
    game.up(first.x, first.y);
    game.wait(0.3);
    dropOnStack(1);

    engine::Vec2 from = screenPoint(trolly(2), trolly(2)->position());
    game.down(from.x, from.y);
    EXPECT_FALSE(dragHintShown());
    game.move(300, 650);
    game.frames(1);
    game.up(300, 650);
    game.wait(0.25 + 3 * kFrame);
    // A trolley is in the stack, so the start hint does not come back after this miss.
    EXPECT_FALSE(game.findByName("start_hint")->isVisible());

    from = screenPoint(trolly(2), trolly(2)->position());
    game.down(from.x, from.y);
    EXPECT_TRUE(dragHintShown());
    game.up(from.x, from.y);
}

TEST_F(TrolleyYard, ASettingsTapLocksTheTrolleysForHalfASecond) {
    enterYard();
    ASSERT_NE(yard, nullptr);
    game.tap(GameDriver::screenCentre(game.findByName("settings_button")));
    game.wait(0.2);
    size_t taps = tapSounds();
    engine::Vec2 from = screenPoint(trolly(3), trolly(3)->position());
    game.down(from.x, from.y);
    EXPECT_EQ(tapSounds(), taps);
    EXPECT_EQ(yard->heldTrolly(), 0);
    game.up(from.x, from.y);
}

TEST_F(TrolleyYard, OverlappingTrolleysHoldTheHigherNumberAndClickForEach) {
    enterYard();
    ASSERT_NE(yard, nullptr);
    trolly(5)->setPosition(trolly(2)->position());  // two trolleys on one spot
    size_t taps = tapSounds();
    engine::Vec2 at = screenPoint(trolly(2), trolly(2)->position());
    game.down(at.x, at.y);
    EXPECT_EQ(yard->heldTrolly(), 6);
    EXPECT_EQ(tapSounds(), taps + 2);
    game.up(at.x, at.y);
}

TEST_F(TrolleyYard, BackKeyDoesNothingBeforeOrAfterTheKeyListenerIsRegistered) {
    enterYard(false);
    ASSERT_NE(yard, nullptr);
    game.wait(0.3);
    game.keyBack();
    game.frames(2);
    EXPECT_EQ(game.findByClass("Trolly_view"), yard);
    game.wait(1.5);  // the key listener came at 1 s
    ASSERT_NE(yard->keyListener(), nullptr);
    game.keyBack();
    game.frames(2);
    EXPECT_EQ(game.findByClass("Trolly_view"), yard);
    EXPECT_EQ(game.runningScene(), yard->parent());
}

TEST_F(TrolleyYard, TouchesInTheFirstTwoAndAHalfSecondsAreIgnored) {
    enterYard(false);
    ASSERT_NE(yard, nullptr);
    game.wait(1.0);
    size_t taps = game.soundEvents("play_effect", "Tap Button.mp3").size();
    game.tap(screenPoint(trolly(3), trolly(3)->position()));
    EXPECT_EQ(game.soundEvents("play_effect", "Tap Button.mp3").size(), taps);
    EXPECT_EQ(yard->heldTrolly(), 0);
}

}  // namespace
