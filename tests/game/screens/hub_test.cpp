// The hub played as a child would: scrolling the shop floor, tapping stations, letting customers
// in through the doors, leaving for the title, and coming back from an activity.

#include <algorithm>
#include <set>

#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "screens/hub/level_screen.h"
#include "screens/title/main_screen.h"
#include "screens/title/transition_round_fade.h"
#include "screens_fixture.h"
#include "toolkit/hint_animation.h"

namespace screens_test {
namespace {

using engine::Vec2;

struct SpotStation {
    const char* node;
    int whichLevel;
};
// What a customer waiting at spot 1 to 5 makes available.
const SpotStation kSpotStations[6] = {
    {"", 0},        {"fruit_table", 8},   {"weighing_machine", 7}, {"chocolate_table", 6},
    {"counter", 1}, {"coffee_machine", 4}};

class HubTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        director().runWithScene(Level_Screen::createScene());
        markStart();
        hub = runningLayer<Level_Screen>();
        ASSERT_NE(hub, nullptr);
        frames(1);
    }

    engine::Node* station(const std::string& name) const { return hub->contentLayer()->getChildByName(name); }
    Vec2 door() const { return onScreen(hub->leftDoor()); }
    // Brings a floor position into view without a drag.
    void showFloorAt(float x) {
        hub->contentLayer()->stopAllActions();
        hub->contentLayer()->setPositionX(x);
    }
    // One door tap, then wait until the customer has reached a spot and the hub listens again.
    void letCustomerIn() {
        tap(door());
        wait(4.3);
    }
    int spotOf(int customer) const {
        for (int s = 1; s <= Level_Screen::kSpotCount; ++s)
            if (hub->stationBusy(s) && hub->stationCustomer(s) == customer) return s;
        return 0;
    }
    // Aims low on the station, where no neighbour's picture can be.
    void tapStationOfSpot(int spot) {
        showFloorAt(Level_Screen::spotContentX(spot));
        const engine::Rect box = station(kSpotStations[spot].node)->boundingBox();
        tap(onScreen(hub->contentLayer(), {box.midX(), box.minY() + 0.15f * box.size.height}));
    }
    // The activity of the station at `spot` runs (covering the hub) and finishes with the customer
    // served; then the hub shows again.
    void serveCustomerAt(int spot) {
        tapStationOfSpot(spot);
        ASSERT_EQ(which_level, kSpotStations[spot].whichLevel);
        wait(1.05);
        // A station whose activity is built has pushed it; for the others an empty scene stands in.
        if (director().runningScene() == hub->parent()) director().pushScene(engine::Scene::create());
        frames(2);
        IsLevelCompleted = true;
        director().popScene();
        frames(2);
        wait(2.1);
    }

    Level_Screen* hub = nullptr;
};

TEST_F(HubTest, BuildsTheShopFloorWithEverybodyOutside) {
    EXPECT_EQ(hub->className(), "Level_Screen");
    EXPECT_FLOAT_EQ(hub->scaleX(), 0.85f);
    EXPECT_EQ(which_level, 0);
    EXPECT_EQ(level_screen, hub->particleLayer());
    EXPECT_EQ(hub->homeButton()->parent(), hub);
    EXPECT_FLOAT_EQ(hub->homeButton()->positionX(), -28.0f);
    EXPECT_EQ(hub->touchLock()->fileName(), "Leval_screen_background_2.png");
    EXPECT_FLOAT_EQ(hub->touchLock()->scaleX(), 1.3f);
    EXPECT_FLOAT_EQ(hub->puddle()->positionX(), 4088.0f);
    EXPECT_EQ(hub->leftDoor()->opacity(), 255);
    wait(1.1);
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(hub->customer(c)->position(), Level_Screen::kOutsideSpot);
        EXPECT_EQ(hub->customer(c)->localZOrder(), 1);
    }
    EXPECT_EQ(hub->hintLayer()->pointerArrow()->positionY() >= 437.0f, true);
    EXPECT_TRUE(engine::FileUtils::instance().missingAssets().empty());
}

TEST_F(HubTest, DraggingScrollsTheFloorAndStopsAtBothEnds) {
    drag({900.0f, 300.0f}, {560.0f, 300.0f}, 10);
    EXPECT_NEAR(hub->contentLayer()->positionX(), -340.0f / 0.85f, 0.1f);
    for (int i = 0; i < 8; ++i) drag({1000.0f, 300.0f}, {100.0f, 300.0f}, 10);
    EXPECT_FLOAT_EQ(hub->contentLayer()->positionX(), Level_Screen::kMinScrollX);
    for (int i = 0; i < 8; ++i) drag({100.0f, 300.0f}, {1000.0f, 300.0f}, 10);
    EXPECT_FLOAT_EQ(hub->contentLayer()->positionX(), Level_Screen::kMaxScrollX);
    EXPECT_FLOAT_EQ(hub->contentLayer()->positionY(), 0.0f);
    EXPECT_EQ(which_level, 0);
}

TEST_F(HubTest, ADragNeverStartsAStationButATapUnderThreePointsDoes) {
    showFloorAt(-3000.0f);
    const Vec2 yellow = onScreen(hub->yellowCharacter());

    // Away and back to the same spot: the floor followed the finger, it was still a drag.
    input().touchBegan(0, yellow);
    frames(1);
    for (int i = 1; i <= 10; ++i) {
        input().touchMoved(0, yellow + Vec2{10.0f * i, 0.0f});
        frames(1);
    }
    for (int i = 9; i >= 0; --i) {
        input().touchMoved(0, yellow + Vec2{10.0f * i, 0.0f});
        frames(1);
    }
    input().touchEnded(0, yellow);
    frames(1);
    EXPECT_EQ(which_level, 0);

    // An up-and-down drag does not move the floor but still is no tap.
    drag(yellow, yellow + Vec2{0.0f, 40.0f}, 5);
    EXPECT_EQ(which_level, 0);
    EXPECT_EQ(effectCount("Tap Button.mp3"), 0);

    // A shaky tap (2 points) starts waste sorting.
    drag(yellow, yellow + Vec2{1.7f, 0.0f}, 2);
    EXPECT_EQ(which_level, 2);
    EXPECT_EQ(Which_char, 1);
    EXPECT_EQ(effectCount("Tap Button.mp3"), 1);
    EXPECT_EQ(hub->yellowCharacter()->getCurrent(1)->animationName(), "Happy");
    EXPECT_FALSE(input().isEnabled());
    wait(0.15);
    EXPECT_EQ(effectCount("Tool Complete 1.mp3"), 1);

    // Waste sorting comes up on top of the hub a second after the tap.
    wait(1.0);
    ASSERT_EQ(director().sceneStack().size(), 2u);
    EXPECT_FALSE(hub->isRunning());
}

TEST_F(HubTest, StationsWithoutACustomerNeedNone) {
    struct Case {
        const char* node;
        float floorX;
        int whichLevel;
    };
    // The shutter folds up and down, so the storeroom is aimed at through its back wall.
    const Case cases[] = {{"storeroom_back", -3300.0f, 3}, {"steps", -3600.0f, 5}, {"puddle", -3600.0f, 10}};
    for (const Case& c : cases) {
        which_level = 0;
        showFloorAt(c.floorX);
        engine::Node* node = station(c.node);
        ASSERT_NE(node, nullptr) << c.node;
        tap(onScreen(node));
        EXPECT_EQ(which_level, c.whichLevel) << c.node;
        wait(1.1);
        // The station's activity came up on top; back to the hub for the next.
        ASSERT_EQ(director().sceneStack().size(), 2u) << c.node;
        director().popScene();
        frames(2);
    }

    // The baskets lead to the trolley yard, pushed on top of the hub one second after the tap.
    showFloorAt(0.0f);
    tap(onScreen(station("baskets[3]")));
    EXPECT_EQ(which_level, 9);
    wait(0.9);
    EXPECT_EQ(director().sceneStack().size(), 1u);
    wait(0.2);
    ASSERT_EQ(director().sceneStack().size(), 2u);
    EXPECT_EQ(director().sceneStack().front(), hub->parent());
    EXPECT_FALSE(hub->isRunning());
}

TEST_F(HubTest, AShowMoreAlreadyPendingKeepsItsTimeWhenAnotherStationIsTapped) {
    wait(1.1);  // past the hub's own ShowFullAd, which also shows the more button
    // The coffee corner and the chocolate table; their activities are not pushed (navigate is
    // cancelled), so no scene covers the hub.
    hub->seatCustomer(1, 5);
    hub->seatCustomer(2, 3);
    int before = hostCalls("showMore");
    tapStationOfSpot(5);  // Show_More due 2.0 s after this tap
    hub->unschedule("navigate");
    wait(1.2);            // input is back after 1.0 s
    tapStationOfSpot(3);  // a second request while the first is pending
    hub->unschedule("navigate");
    wait(0.8 + 2.0 / 60.0);
    EXPECT_EQ(hostCalls("showMore"), before + 1);  // at 2.0 s after the first tap, not the second
    wait(1.5);
    EXPECT_EQ(hostCalls("showMore"), before + 1);
}

TEST_F(HubTest, CustomerStationsDoNothingUntilACustomerWaitsThere) {
    for (int spot = 1; spot <= 5; ++spot) {
        which_level = 0;
        tapStationOfSpot(spot);
        EXPECT_EQ(which_level, 0) << "spot " << spot;
    }
    EXPECT_EQ(effectCount("Tap Button.mp3"), 0);

    letCustomerIn();
    const int spot = spotOf(1);
    ASSERT_NE(spot, 0);
    tapStationOfSpot(spot);
    EXPECT_EQ(which_level, kSpotStations[spot].whichLevel);
    EXPECT_EQ(Which_char, 1);
    EXPECT_EQ(hub->chosenSpot(), spot);
    // Two quick taps: the second is lost while input is off.
    tap(onScreen(hub->yellowCharacter()));
    EXPECT_EQ(which_level, kSpotStations[spot].whichLevel);
}

TEST_F(HubTest, FirstDoorTapWelcomesACustomerWhoWalksToAFreeSpotAsTheViewFollows) {
    wait(1.1);
    const Vec2 leftClosed = hub->leftDoor()->position();
    markStart();
    tap(door());
    EXPECT_EQ(effectCount("they want to buy some stuff from the super market let's help them.mp3"), 1);
    EXPECT_EQ(effectCount("door open.mp3"), 1);
    EXPECT_EQ(hub->leftDoor()->opacity(), 254);
    EXPECT_EQ(hub->customersInside(), 1);
    EXPECT_EQ(hub->hintLayer()->pointerArrow()->positionX(), 10000.0f);
    waitUntil(0.55);
    EXPECT_NEAR(hub->leftDoor()->positionX(), leftClosed.x - 90.0f, 0.5f);
    EXPECT_NEAR(hub->leftDoor()->positionY(), leftClosed.y - 75.0f, 0.5f);

    // Walks from 0.5 s to 2.5 s to just inside the door, in front of the door frame.
    engine::SkeletonAnimation* customer = hub->customer(1);
    waitUntil(1.1);
    EXPECT_EQ(customer->localZOrder(), 3);
    waitUntil(2.45);
    EXPECT_GT(customer->positionX(), 400.0f);
    EXPECT_LT(customer->positionX(), 450.0f);
    EXPECT_FLOAT_EQ(customer->positionY(), 169.0f);
    EXPECT_EQ(hub->leftDoor()->opacity(), 254);

    // At 2.5 s they are in: the doors close behind them, and they set off for a free spot while
    // the floor scrolls along.
    waitUntil(2.55);
    EXPECT_EQ(hub->leftDoor()->opacity(), 255);
    EXPECT_EQ(effectCount("door open.mp3"), 2);
    const int spot = spotOf(1);
    ASSERT_NE(spot, 0);
    waitUntil(3.6);
    EXPECT_EQ(customer->position(), Level_Screen::spotWalkTarget(spot));
    EXPECT_FLOAT_EQ(hub->contentLayer()->positionX(), Level_Screen::spotContentX(spot));
    EXPECT_EQ(customer->getCurrent(1)->animationName(), "Idle_EB");
    EXPECT_TRUE(customer->getCurrent(1)->loop());
    EXPECT_EQ(hub->currentCustomer(), 2);
}

TEST_F(HubTest, DoorLockAndTouchLockAfterADoorTap) {
    markStart();
    tap(door());
    waitUntil(2.0);
    tap(door());  // door_lock (and touch_lock) still run
    EXPECT_EQ(hub->customersInside(), 1);
    waitUntil(4.0);
    const float before = hub->contentLayer()->positionX();
    drag({900.0f, 300.0f}, {500.0f, 300.0f}, 5);  // touch_lock: no scrolling either
    EXPECT_FLOAT_EQ(hub->contentLayer()->positionX(), before);
    tap(onScreen(hub->homeButton()));
    EXPECT_TRUE(hub->scrollEnabled());
    // Nor does a station start while the customer walks in.
    showFloorAt(-3000.0f);
    tap(onScreen(hub->yellowCharacter()));
    EXPECT_EQ(which_level, 0);

    waitUntil(4.3);
    showFloorAt(0.0f);
    tap(door());
    EXPECT_EQ(hub->customersInside(), 2);
    EXPECT_EQ(effectCount("they want to buy some stuff from the super market let's help them.mp3"), 1);
}

// Seating (tests and scripts): a customer from outside takes a free spot; one already waiting
// moves on and frees the old spot; a taken spot, or a customer still walking in, is refused.
TEST_F(HubTest, SeatingTakesAFreeSpotAndMovesAWaitingCustomerOn) {
    hub->seatCustomer(1, 4);
    EXPECT_FALSE(hub->customerOutside(1));
    EXPECT_EQ(hub->customersInside(), 1);
    EXPECT_EQ(spotOf(1), 4);
    EXPECT_EQ(hub->customer(1)->position(), Level_Screen::spotWalkTarget(4));
    hub->seatCustomer(1, 5);  // moved on
    EXPECT_FALSE(hub->stationBusy(4));
    EXPECT_EQ(spotOf(1), 5);
    EXPECT_EQ(hub->customersInside(), 1);
    EXPECT_EQ(hub->customer(1)->position(), Level_Screen::spotWalkTarget(5));
    tapStationOfSpot(4);
    EXPECT_EQ(which_level, 0) << "the spot left behind still had a customer";

    hub->seatCustomer(2, 5);  // taken
    EXPECT_TRUE(hub->customerOutside(2));
    EXPECT_EQ(hub->stationCustomer(5), 1);
    showFloorAt(0.0f);
    tap(door());
    wait(1.0);  // customer 2 walking in, at no spot yet
    ASSERT_FALSE(hub->customerOutside(2));
    ASSERT_EQ(spotOf(2), 0);
    hub->seatCustomer(2, 3);
    EXPECT_FALSE(hub->stationBusy(3));
    EXPECT_EQ(hub->customersInside(), 2);
}

TEST_F(HubTest, ThreeCustomersTakeDifferentSpotsAndAFourthTapOnlyWorksTheDoors) {
    for (int c = 1; c <= 3; ++c) {
        showFloorAt(0.0f);
        letCustomerIn();
    }
    std::set<int> spots;
    for (int c = 1; c <= 3; ++c) {
        const int spot = spotOf(c);
        ASSERT_NE(spot, 0) << "customer " << c;
        spots.insert(spot);
        EXPECT_EQ(hub->customer(c)->position(), Level_Screen::spotWalkTarget(spot));
    }
    EXPECT_EQ(spots.size(), 3u);
    EXPECT_EQ(hub->customersInside(), 3);

    showFloorAt(0.0f);
    const int doorSounds = effectCount("door open.mp3");
    tap(door());
    EXPECT_EQ(hub->leftDoor()->opacity(), 254);
    EXPECT_FALSE(input().isEnabled());
    wait(1.5);
    EXPECT_EQ(hub->leftDoor()->opacity(), 255);
    EXPECT_EQ(effectCount("door open.mp3"), doorSounds + 2);
    EXPECT_EQ(hub->customersInside(), 3);
    wait(1.4);
    EXPECT_FALSE(input().isEnabled()) << "input is off for 3 s";
    wait(0.15);
    EXPECT_TRUE(input().isEnabled());
}

TEST_F(HubTest, AServedCustomerGoesBackOutsideAndIsNextToEnter) {
    letCustomerIn();
    showFloorAt(0.0f);
    letCustomerIn();
    const int spot = spotOf(1);
    ASSERT_NE(spot, 0);
    serveCustomerAt(spot);

    EXPECT_FALSE(IsLevelCompleted);
    EXPECT_FALSE(hub->stationBusy(spot));
    EXPECT_EQ(hub->customersInside(), 1);
    EXPECT_EQ(hub->currentCustomer(), 1);
    EXPECT_EQ(hub->customer(1)->position(), Level_Screen::kOutsideSpot);
    EXPECT_EQ(hub->customer(1)->localZOrder(), 1);
    EXPECT_EQ(hub->hintLayer()->pointerArrow()->positionX(), 86.0f);

    // Customer 1 enters again; customer 2, still waiting inside, is not taken off their spot.
    const int spotOf2 = spotOf(2);
    showFloorAt(0.0f);
    letCustomerIn();
    EXPECT_NE(spotOf(1), 0);
    showFloorAt(0.0f);
    letCustomerIn();
    EXPECT_NE(spotOf(3), 0);
    EXPECT_EQ(spotOf(2), spotOf2);
    EXPECT_EQ(hub->customer(2)->position(), Level_Screen::spotWalkTarget(spotOf2));
    EXPECT_EQ(hub->customersInside(), 3);
}

TEST_F(HubTest, PastTheThirdCustomerTheLowestNumberOutsideEntersNext) {
    // 1 and 2 enter and are served; 2 and 3 enter again: the turn has gone past 3 with customer 1
    // still outside.
    letCustomerIn();
    showFloorAt(0.0f);
    letCustomerIn();
    serveCustomerAt(spotOf(1));
    serveCustomerAt(spotOf(2));
    EXPECT_EQ(hub->customersInside(), 0);
    showFloorAt(0.0f);
    letCustomerIn();
    showFloorAt(0.0f);
    letCustomerIn();
    EXPECT_EQ(hub->currentCustomer(), 4);
    EXPECT_EQ(hub->customersInside(), 2);

    showFloorAt(0.0f);
    letCustomerIn();
    EXPECT_NE(spotOf(1), 0);
    EXPECT_EQ(hub->customersInside(), 3);
    EXPECT_FALSE(hub->customerOutside(1));
}

TEST_F(HubTest, LumiAndTheYellowCharacterKeepBusy) {
    // The yellow character always has a mood or "Idle" queued after what it plays.
    for (int i = 0; i < 600; i += 37) {
        frames(37);
        engine::TrackEntry* current = hub->yellowCharacter()->getCurrent(1);
        ASSERT_NE(current, nullptr);
        ASSERT_NE(current->next(), nullptr);
    }
    // Lumi's idle every 5 s from 2 s: one of seven moves, then two more queued on the same track.
    const std::set<std::string> moves = {"Lipsing_EB", "Random_1", "Random_2_1", "Up",
                                         "Random_3",   "Right",    "Left"};
    markStart();
    for (int k = 0; k < 3; ++k) {
        waitUntil(2.0 + 5.0 * k + 0.05);
        engine::TrackEntry* current = hub->heroine()->getCurrent(1);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(moves.count(current->animationName()), 1u) << current->animationName();
        ASSERT_NE(current->next(), nullptr);
        ASSERT_NE(current->next()->next(), nullptr);
    }
}

TEST_F(HubTest, AfterFloorCleaningThePuddleIsGone) {
    IsWaterClean = true;
    frames(1);
    EXPECT_FALSE(IsWaterClean);
    EXPECT_FLOAT_EQ(hub->puddle()->scaleX(), 0.0f);
    EXPECT_FLOAT_EQ(hub->puddle()->scaleY(), 0.0f);
}

TEST_F(HubTest, HomeButtonLeavesForTheTitleAndIgnoresTouchesMeanwhile) {
    tap(onScreen(hub->homeButton()));
    EXPECT_FALSE(hub->scrollEnabled());
    EXPECT_FALSE(input().isEnabled());
    // Even with input forced back on, the hub no longer listens: no door, no scrolling, no station.
    input().setEnabled(true);
    tap(door());
    drag({900.0f, 300.0f}, {500.0f, 300.0f}, 5);
    EXPECT_EQ(hub->customersInside(), 0);
    EXPECT_FLOAT_EQ(hub->contentLayer()->positionX(), 0.0f);
    // The hub switches input back on after 0.6 s, but the transition (from 0.4 s) holds it off.
    input().setEnabled(false);
    bool inputDuringTransition = false;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        if (dynamic_cast<TransitionRoundFade*>(director().runningScene()) && input().isEnabled())
            inputDuringTransition = true;
    }
    EXPECT_FALSE(inputDuringTransition);
    EXPECT_NE(runningLayer<Main_Screen>(), nullptr);
    EXPECT_TRUE(input().isEnabled());
}

TEST_F(HubTest, BackKeyReturnsToTheTitleThroughAWhiteTransition) {
    backKey();
    EXPECT_EQ(dynamic_cast<TransitionRoundFade*>(director().runningScene()), nullptr);
    waitUntil(1.05);
    backKey();
    auto* transition = dynamic_cast<TransitionRoundFade*>(director().runningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_TRUE(transition->color() == (engine::Color3B{255, 255, 255}));
    EXPECT_FALSE(soundEvents("stop_all_effects").empty());
    wait(0.3);
    EXPECT_NE(runningLayer<Main_Screen>(), nullptr);
}

}  // namespace
}  // namespace screens_test
