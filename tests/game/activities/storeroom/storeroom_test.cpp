// The storeroom played as a child would: from the hub, the van driven to the truck and along the
// storeroom, three boxes into their places by a tap-lift, a drag and a hand carry, the overlay and
// back to the hub. Then the edge cases, opened directly: what one delivery may place, the lift
// racing the drop, and driving back landing exactly at the truck.

#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "activities/storeroom/storeroom_view.h"
#include "app/globals.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/activities/activity_play.h"
#include "support/activity_trip.h"
#include "support/game_driver.h"
#include "support/temp_folder.h"

using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kForward = 2;
constexpr int kBack = 1;

class Storeroom : public ::testing::Test {
protected:
    // Straight into the storeroom, past its 6.5 s opening and the van's drive-in.
    void open() {
        store = dynamic_cast<StoreroomView*>(game.openActivity(3));
        ASSERT_NE(store, nullptr);
        game.wait(7.5);
    }

    engine::SkeletonAnimation* van() const { return game.findAs<engine::SkeletonAnimation>("van"); }
    engine::Sprite* truckBox() const { return game.findAs<engine::Sprite>("truck_box"); }
    // The middle of the van's touch area, on screen.
    engine::Vec2 vanCentre() const {
        engine::Node* area = game.findByName("van_hit_area");
        return van()->convertToWorldSpace(area->position());
    }
    engine::Vec2 onScreen(const engine::Node* node) const {
        return node->parent()->convertToWorldSpace(node->position());
    }
    int dynamicBodies() const {
        int count = 0;
        for (b2Body* body = store->physicsWorld()->GetBodyList(); body; body = body->GetNext())
            if (body->GetType() == b2_dynamicBody) ++count;
        return count;
    }
    bool vanSlotHidden(int kind) const {
        nlohmann::json node = GameDriver::dumpNodeByName(game.dump(), "van");
        std::string slot = "New folder/" + std::to_string(kind);
        for (const auto& name : node["hidden_slots"])
            if (name == slot) return true;
        return false;
    }
    // The first target place on the left rack (the van lifts only there).
    int leftTarget() const {
        for (int t : store->targetSlots())
            if (t <= 6) return t;
        return 0;
    }
    int otherTarget(int a, int b = 0) const {
        for (int t : store->targetSlots())
            if (t != a && t != b) return t;
        return 0;
    }

    // Holds the van and slides the finger (`direction` forward or back) until `done` or `seconds`
    // pass; the finger lifts then unless `keepDown`.
    void drive(int direction, const std::function<bool()>& done, double seconds = 12.0,
               bool keepDown = false) {
        engine::Vec2 at = vanCentre();
        game.down(at.x, at.y);
        game.frames(1);
        game.move(at.x + (direction == kForward ? 12 : -12), at.y);
        for (int frame = 0; frame < seconds * 60 && !done(); ++frame) game.frames(1);
        if (!keepDown) game.up(at.x, at.y);
    }
    // Back to the truck and the pick-up there.
    void pickUp() {
        drive(kBack, [&] { return !truckBox()->isVisible(); });
        ASSERT_FALSE(truckBox()->isVisible()) << "the van did not pick the box up at " << store->scrollX();
        EXPECT_FLOAT_EQ(store->scrollX(), 0.0f);
    }
    // Picked up at the truck and driven to just short of the drop line: the world rolls on past
    // it with the box still on the fork, where a hand can take it.
    void rollPastTheDropLine() {
        pickUp();
        drive(kForward, [&] { return store->scrollX() < -1700.0f; });
        game.wait(0.5);
        ASSERT_LT(store->scrollX(), StoreroomView::kDropScroll);
        ASSERT_FALSE(store->boxDropped());
    }
    // To the end of the road; the box drops on the way and shows 1 s later.
    void driveToRacks() {
        drive(kForward, [&] { return store->scrollX() <= StoreroomView::kRacksScroll; });
        game.wait(1.2);
    }
    // The dropped box dragged onto place `t`.
    void dragBoxInto(int t) {
        engine::Vec2 box = store->droppedBox()->position();
        engine::Vec2 target = onScreen(store->place(t));
        game.down(box.x, box.y);
        game.frames(1);
        ASSERT_TRUE(store->isDragging()) << "the box at " << box.x << ", " << box.y << " was not grabbed";
        game.move(target.x, target.y);
        game.frames(1);
        game.up(target.x, target.y);
    }
    size_t sounds(const std::string& file) const { return game.soundEvents("play_effect", file).size(); }

    lumi::testing::TempFolder tmp;
    GameDriver game;
    StoreroomView* store = nullptr;
};

TEST_F(Storeroom, PlayedFromTheHubWithALiftADragAndAHandCarryThenBackToTheHub) {
    game.enterHub();
    ASSERT_NE(game.hub(), nullptr);
    game.tapStation(3);
    const float hubScrollX = game.findByName("content_layer")->positionX();
    store = lumi::testing::activityPushedByTheHub<StoreroomView>(game);
    ASSERT_NE(store, nullptr);
    EXPECT_FLOAT_EQ(van()->scaleX(), BtnScaleY);
    EXPECT_FLOAT_EQ(game.findByName("settings_button")->scaleX(), BtnScaleY);
    game.wait(7.5);
    EXPECT_EQ(sounds("unload the truck and put the boxes into their proper places.mp3"), 1u);
    EXPECT_EQ(sounds("Truck Entry.mp3"), 1u);
    std::vector<engine::SoundEvent> idle = game.soundEvents("play_effect", "truck idle.mp3");
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_TRUE(idle.front().loop);
    const int lift = leftTarget();
    ASSERT_NE(lift, 0) << "this seed leaves no empty place on the left rack";
    const int drag = otherTarget(lift);
    const int carry = otherTarget(lift, drag);

    // First box: picked up at the truck, dropped at the racks, lifted in by a tap.
    pickUp();
    EXPECT_EQ(sounds("Godaun Van Pick Box.mp3"), 1u);
    driveToRacks();
    ASSERT_TRUE(store->boxDropped());
    ASSERT_NE(store->droppedBody(), nullptr);
    game.tap(onScreen(store->place(lift)));
    game.wait(3.1);  // touch is locked through the lift
    EXPECT_EQ(store->placedCount(), 1);
    EXPECT_TRUE(store->place(lift)->isVisible());
    EXPECT_EQ(store->droppedBody(), nullptr);
    EXPECT_EQ(dynamicBodies(), 0);

    // Second box. The lift left the world at -1830 or -1900: driving back lands on the truck.
    pickUp();
    driveToRacks();
    // A tap on the place already filled does nothing.
    size_t puts = sounds("Put Sound.mp3");
    game.tap(onScreen(store->place(lift)));
    game.wait(1.2);
    EXPECT_EQ(store->placedCount(), 1);
    EXPECT_NE(store->droppedBody(), nullptr);
    dragBoxInto(drag);
    EXPECT_EQ(store->placedCount(), 2);
    EXPECT_TRUE(store->place(drag)->isVisible());
    EXPECT_EQ(sounds("Put Sound.mp3"), puts + 1);
    EXPECT_EQ(dynamicBodies(), 0);
    game.wait(1.1);

    // Third box: the finger lifts just short of the drop line, the world rolls on past it with
    // the box still on the fork, and the child takes it off by hand.
    ASSERT_NO_FATAL_FAILURE(rollPastTheDropLine());
    engine::Vec2 fork = onScreen(store->forkBox());
    game.down(fork.x, fork.y);
    game.frames(1);
    EXPECT_TRUE(store->isCarrying());
    EXPECT_FALSE(game.findByName("settings_button")->isVisible());
    engine::Vec2 target = onScreen(store->place(carry));
    game.move(target.x, target.y);
    game.frames(1);
    game.up(target.x, target.y);
    EXPECT_EQ(store->placedCount(), 3);
    EXPECT_FALSE(store->isCarrying());

    // The overlay 1 s later, at x scale 0.8; the storeroom sets no flag for the hub.
    game.wait(1.0 + 2 * kFrame);
    engine::Node* overlay = store->getChildByTag(6470);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FLOAT_EQ(overlay->scaleX(), 0.8f);
    EXPECT_EQ(sounds("weldone every thing is properly arranged  .mp3"), 1u);
    EXPECT_FALSE(IsLevelCompleted);
    game.screenshot(tmp.file("storeroom_done.png"));

    game.wait(3.2);
    ASSERT_NO_FATAL_FAILURE(
        lumi::testing::leaveThroughYes(game, store, overlay->getChildByName("settings_button")));
    ASSERT_NE(game.hub(), nullptr);
    EXPECT_FLOAT_EQ(game.findByName("content_layer")->positionX(), hubScrollX);
    // The truck's idling loop stayed in the storeroom.
    EXPECT_FALSE(game.sound().isEffectPlaying(idle.front().id));
    std::vector<engine::SoundEvent> stops = game.soundEvents("stop_effect");
    EXPECT_TRUE(std::any_of(stops.begin(), stops.end(),
                            [&](const engine::SoundEvent& e) { return e.id == idle.front().id; }));
}

// A box taken off the van by hand is drawn under the finger for the whole carry; let go over no
// empty place, it goes back onto the fork, from where it can be carried (or lifted) again.
TEST_F(Storeroom, TheBoxCarriedByHandFollowsTheFingerAndGoesBackToTheForkWhenLetGoOverNothing) {
    store = lumi::testing::openFromTheHub<StoreroomView>(game, 3);
    ASSERT_NE(store, nullptr);
    game.wait(7.5);
    ASSERT_NO_FATAL_FAILURE(rollPastTheDropLine());
    const int kind = store->boxKind();
    const std::string picture = "Storeroom_FruitBox" + std::to_string(kind) + ".png";
    auto* proxy = game.findAs<engine::Sprite>("carry_proxy");
    ASSERT_NE(proxy, nullptr);

    engine::Vec2 fork = onScreen(store->forkBox());
    game.down(fork.x, fork.y);
    game.frames(1);
    ASSERT_TRUE(store->isCarrying());
    EXPECT_TRUE(vanSlotHidden(kind));
    // Under the finger where it was touched, and at every point of the way.
    const engine::Vec2 way[] = {fork, {fork.x - 80, fork.y + 120}, {300, 640}, {150, 650}};
    for (size_t i = 0; i < std::size(way); ++i) {
        SCOPED_TRACE("point " + std::to_string(i) + " of the carry");
        if (i > 0) {
            game.move(way[i].x, way[i].y);
            game.frames(1);
        }
        EXPECT_TRUE(proxy->isVisible());
        EXPECT_EQ(proxy->fileName(), picture);
        engine::Vec2 drawn = onScreen(proxy);
        EXPECT_NEAR(drawn.x, way[i].x, 1.0f);
        EXPECT_NEAR(drawn.y, way[i].y, 1.0f);
    }
    game.up(150, 650);
    game.frames(1);
    EXPECT_FALSE(store->isCarrying());
    EXPECT_FALSE(store->isForkTaken());
    EXPECT_FALSE(proxy->isVisible());
    EXPECT_FALSE(vanSlotHidden(kind)) << "the box did not go back onto the fork";
    EXPECT_EQ(store->placedCount(), 0);

    // Back on the fork it is the van's box as before: carried again, into an empty place.
    const int target = store->targetSlots()[0];
    game.down(fork.x, fork.y);
    game.frames(1);
    ASSERT_TRUE(store->isCarrying());
    engine::Vec2 place = onScreen(store->place(target));
    game.move(place.x, place.y);
    game.frames(1);
    game.up(place.x, place.y);
    EXPECT_EQ(store->placedCount(), 1);
    EXPECT_TRUE(store->place(target)->isVisible());
    EXPECT_FALSE(proxy->isVisible());
}

TEST_F(Storeroom, NothingIsPlacedOrDroppedBeforeThePickUpAndTouchesWaitForTheOpening) {
    store = dynamic_cast<StoreroomView*>(game.openActivity(3));
    ASSERT_NE(store, nullptr);
    game.wait(6.0);
    engine::Vec2 at = vanCentre();
    game.tap(at);
    EXPECT_EQ(sounds("Tap Button.mp3"), 0u);  // the opening's 6.5 s
    game.wait(1.5);

    // Straight off to the racks without touching the truck's box.
    driveToRacks();
    EXPECT_TRUE(truckBox()->isVisible());
    EXPECT_FALSE(store->boxDropped());
    EXPECT_EQ(store->droppedBox(), nullptr);
    const int lift = leftTarget();
    ASSERT_NE(lift, 0);
    game.tap(onScreen(store->place(lift)));
    engine::Vec2 fork = onScreen(store->forkBox());
    game.down(fork.x, fork.y);
    EXPECT_FALSE(store->isCarrying());
    game.up(fork.x, fork.y);
    game.wait(3.0);
    EXPECT_EQ(store->placedCount(), 0);
    EXPECT_FALSE(store->place(lift)->isVisible());
}

TEST_F(Storeroom, OneDeliveryPlacesOneBoxAndThePlacedBoxKeepsNoBody) {
    open();
    pickUp();
    driveToRacks();
    ASSERT_TRUE(store->boxDropped());
    ASSERT_EQ(dynamicBodies(), 1);

    // The fork is empty once the box has dropped: no hand carry from it.
    engine::Vec2 fork = onScreen(store->forkBox());
    game.down(fork.x, fork.y);
    game.frames(1);
    EXPECT_FALSE(store->isCarrying());
    EXPECT_FALSE(store->isForkTaken());
    game.up(fork.x, fork.y);

    const int first = store->targetSlots()[0];
    dragBoxInto(first);
    ASSERT_EQ(store->placedCount(), 1);
    EXPECT_EQ(dynamicBodies(), 0);
    engine::Sprite* placedBox = store->droppedBox();
    game.wait(0.5);
    // Nothing puts the placed box back on the floor.
    EXPECT_FLOAT_EQ(placedBox->positionX(), 100000.0f);

    // No second placement from the same delivery: not by lift, not by hand.
    const int second = store->targetSlots()[1];
    game.tap(onScreen(store->place(second)));
    game.down(fork.x, fork.y);
    game.frames(1);
    EXPECT_FALSE(store->isCarrying());
    game.up(fork.x, fork.y);
    game.wait(3.0);
    EXPECT_EQ(store->placedCount(), 1);
    EXPECT_FALSE(store->place(second)->isVisible());
}

TEST_F(Storeroom, ALiftRightAfterTheDropKeepsTheBoxOnTheFork) {
    open();
    pickUp();
    const int lift = leftTarget();
    ASSERT_NE(lift, 0);
    drive(kForward, [&] { return store->boxDropped(); });
    ASSERT_TRUE(store->boxDropped());
    // The drop would show its box and empty the fork 1 s from now; the lift comes first.
    game.wait(0.2);
    game.tap(onScreen(store->place(lift)));
    const int kind = store->boxKind();
    game.wait(1.2);
    EXPECT_FALSE(vanSlotHidden(kind)) << "the box vanished from the fork during the lift";
    EXPECT_FALSE(store->droppedBox()->isVisible());
    EXPECT_EQ(dynamicBodies(), 0);
    game.wait(2.0);
    EXPECT_EQ(store->placedCount(), 1);
    EXPECT_TRUE(store->place(lift)->isVisible());
    EXPECT_TRUE(vanSlotHidden(kind));  // the lift has put it in
}

TEST_F(Storeroom, TapsOnTheRightRackNeverLiftAndADragReleasedOffTargetFallsBack) {
    open();
    pickUp();
    driveToRacks();
    int right = 0;
    for (int t : store->targetSlots())
        if (t > 6) right = t;
    if (right) {
        game.tap(onScreen(store->place(right)));
        game.wait(3.0);
        EXPECT_EQ(store->placedCount(), 0);
    }
    // Grab the box, let go in the air: it falls back, the van stays parked until it is placed.
    engine::Vec2 box = store->droppedBox()->position();
    game.down(box.x, box.y);
    game.frames(1);
    ASSERT_TRUE(store->isDragging());
    game.move(150, 650);
    game.frames(30);
    game.up(150, 650);
    EXPECT_FALSE(store->isDragging());
    EXPECT_FALSE(store->canDrive());
    EXPECT_TRUE(game.findByName("settings_button")->isVisible());
    game.wait(2.0);
    EXPECT_EQ(store->placedCount(), 0);
    EXPECT_LT(store->droppedBox()->positionY(), 200.0f);
}

}  // namespace
