// Going home played as a child would: from the hub, the crank turned back once and then slowly
// forward (under a degree a move) while a second finger tries to join in, each rider down, the
// bag into the car and the car away, boy 1, boy 2, the girl, the overlay and back to the hub.
// Then the edge cases, opened directly.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "activities/going_home/step_view.h"
#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/activities/activity_play.h"
#include "support/activity_trip.h"
#include "support/game_driver.h"
#include "toolkit/particle_setup.h"

using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kRadius = 40.0f;  // inside the crank's 120 x 120 box at every angle
constexpr float kSlowStep = 0.8f;

class GoingHome : public ::testing::Test {
protected:
    void open() {
        steps = dynamic_cast<Step_view*>(game.openActivity(5));
        ASSERT_NE(steps, nullptr);
        game.wait(2.6);  // the opening lock
    }

    engine::Node* rider(int k) const { return game.findByName("riders[" + std::to_string(k) + "]"); }
    engine::Sprite* car() const { return game.findAs<engine::Sprite>("car"); }
    // The screen point `degrees` round the crank (0 up, clockwise), in the scene's scaled layer.
    engine::Vec2 aroundCrank(float degrees) const {
        engine::Node* crank = game.findByName("crank");
        float r = degrees / 57.29578f;
        return steps->convertToWorldSpace(
            {crank->positionX() + kRadius * std::sin(r), crank->positionY() + kRadius * std::cos(r)});
    }
    engine::Vec2 onScreen(const engine::Node* node) const {
        return node->parent()->convertToWorldSpace(node->position());
    }
    // A finger down on the crank where it points now.
    void holdCrank() {
        angle = steps->crankAngle();
        engine::Vec2 at = aroundCrank(angle);
        game.down(at.x, at.y);
        game.frames(1);
    }
    // The held finger turns by `step` degrees a frame, `count` times or until `done`.
    void turn(
        float step, int count, const std::function<bool()>& done = [] { return false; }) {
        for (int n = 0; n < count && !done(); ++n) {
            angle += step;
            engine::Vec2 at = aroundCrank(angle);
            game.move(at.x, at.y);
            game.frames(1);
        }
    }
    void release() {
        engine::Vec2 at = aroundCrank(angle);
        game.up(at.x, at.y);
    }
    // The waiting rider's bag dragged onto the glowing loading spot.
    void loadBag() {
        engine::Vec2 from = onScreen(game.findByName("bag"));
        engine::Node* glow = game.findByName("loading_glow");
        engine::Vec2 to = steps->convertToWorldSpace({glow->positionX(), glow->positionY() - 75});
        game.drag(from.x, from.y, to.x, to.y, 0.5);
    }
    // Boy 1 down the staircase and his bag into the car.
    void bringBoyOneHome() {
        holdCrank();
        turn(kSlowStep, 2000, [&] { return steps->riderState(0) == Step_view::kWaiting; });
        release();
        game.wait(2.1);
        loadBag();
    }
    size_t sounds(const std::string& file) const { return game.soundEvents("play_effect", file).size(); }
    static bool isCompliment(const std::string& file) {
        for (const char* line :
             {"Beautiful.mp3", "Excellent.mp3", "Genius.mp3", "Good Job.mp3", "Intelligent.mp3",
              "Mind blowing.mp3", "Perfect.mp3", "SO CLEVER .mp3", "SUPER COOL.mp3", "SUPERB .mp3"})
            if (file == line) return true;
        return false;
    }
    size_t compliments() const {
        std::vector<engine::SoundEvent> played = game.soundEvents("play_effect");
        return std::count_if(played.begin(), played.end(),
                             [](const engine::SoundEvent& e) { return isCompliment(e.file); });
    }

    GameDriver game;
    Step_view* steps = nullptr;
    float angle = 0.0f;
};

TEST_F(GoingHome, PlayedFromTheHubSlowlyWithASecondFingerIgnoredThenBackToTheHub) {
    game.enterHub();
    ASSERT_NE(game.hub(), nullptr);
    game.tapStation(5);
    const float hubScrollX = game.findByName("content_layer")->positionX();
    steps = lumi::testing::activityPushedByTheHub<Step_view>(game);
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(static_cast<engine::Node*>(Step_view_party.get()), game.findByName("particle_layer"));
    game.wait(2.6);
    EXPECT_EQ(sounds("it's time to go home.mp3"), 1u);

    // Backwards first: boy 2 stands too high for anyone to climb; only the steps run.
    const float boy1Y = rider(0)->positionY();
    const float stepY = game.findByName("stairs[0]")->positionY();
    holdCrank();
    turn(-kSlowStep, 10);
    EXPECT_FLOAT_EQ(rider(0)->positionY(), boy1Y);
    EXPECT_NEAR(game.findByName("stairs[0]")->positionY(), stepY + 10 * 0.75f, 0.01);

    // Then forward, slowly: the first forward move after a backward one moves no rider.
    turn(kSlowStep, 1);
    EXPECT_FLOAT_EQ(rider(0)->positionY(), boy1Y);
    turn(kSlowStep, 5);
    EXPECT_FLOAT_EQ(rider(0)->positionY(), boy1Y - 5);

    // A second finger, down and moving, turns nothing.
    auto& dispatcher = engine::Director::instance().eventDispatcher();
    const float before = rider(0)->positionY();
    dispatcher.touchBegan(1, aroundCrank(angle + 90));
    for (int n = 1; n <= 10; ++n) {
        dispatcher.touchMoved(1, aroundCrank(angle + 90 + 5 * n));
        game.frames(1);
    }
    dispatcher.touchEnded(1, aroundCrank(angle + 140));
    EXPECT_FLOAT_EQ(rider(0)->positionY(), before);
    EXPECT_EQ(steps->dragMode(), Step_view::kDragCrank);

    const char* const carPictures[3] = {"steps_view_Car_main_1.png", "steps_view_Car_main_2.png",
                                        "steps_view_Car_main_3.png"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("rider " + std::to_string(k));
        if (k > 0) holdCrank();
        turn(kSlowStep, 2000, [&] { return steps->riderState(k) == Step_view::kWaiting; });
        ASSERT_EQ(steps->riderState(k), Step_view::kWaiting);
        release();  // lost: input is off while the car reverses in
        EXPECT_EQ(sounds("put the stuffs into the car.mp3"), k + 1u);
        EXPECT_EQ(car()->fileName(), carPictures[k]);
        std::vector<engine::SoundEvent> beeper = game.soundEvents("play_effect", "car reverse.mp3");
        ASSERT_EQ(beeper.size(), k + 1u);
        EXPECT_TRUE(beeper.back().loop);
        game.wait(2.0 + 2 * kFrame);
        // Input is back, and every effect stopped with it: the beeper too.
        EXPECT_FALSE(game.sound().isEffectPlaying(beeper.back().id));
        EXPECT_FLOAT_EQ(car()->positionX(), 0.0f);

        size_t cheers = compliments();
        loadBag();
        ASSERT_EQ(steps->riderState(k), Step_view::kDone);
        EXPECT_TRUE(game.findByName("car_bag")->isVisible());
        game.wait(0.5 + 2 * kFrame);
        EXPECT_EQ(compliments(), cheers + 1);
        game.wait(2.5);
        EXPECT_EQ(sounds("car start.mp3"), k + 1u);
        game.wait(3.0 + 2 * kFrame);
        // The car has gone with the bag; the rider has walked off.
        EXPECT_FLOAT_EQ(car()->positionX(), -600.0f);
        EXPECT_FALSE(game.findByName("car_bag")->isVisible());
        EXPECT_FLOAT_EQ(rider(k)->positionX(), 100000.0f);
        if (k == 2) break;
        EXPECT_EQ(steps->getChildByTag(6470), nullptr);
    }
    EXPECT_EQ(sounds("car horn.mp3"), 3u);

    // The overlay came 2.5 s after the girl's bag; its button answers once input is back.
    engine::Node* overlay = steps->getChildByTag(6470);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->localZOrder(), 102);
    EXPECT_FALSE(IsLevelCompleted);
    ASSERT_NO_FATAL_FAILURE(
        lumi::testing::leaveThroughYes(game, steps, overlay->getChildByName("settings_button")));
    ASSERT_NE(game.hub(), nullptr);
    EXPECT_FLOAT_EQ(game.findByName("content_layer")->positionX(), hubScrollX);
    EXPECT_FALSE(IsLevelCompleted);
}

// After the girl's bag the input comes back 6 s later with the overlay up: the compliment, the
// car's leaving and the overlay's cheer are each heard to their own end (the cheer's sound action
// lasts 2.0 s at most); nothing cuts them short.
TEST_F(GoingHome, FromTheHubTheLastBagsCelebrationIsHeardToItsEnd) {
    steps = lumi::testing::openFromTheHub<Step_view>(game, 5);
    ASSERT_NE(steps, nullptr);
    game.wait(2.6);
    double loaded = 0.0;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("rider " + std::to_string(k));
        holdCrank();
        turn(kSlowStep, 2000, [&] { return steps->riderState(k) == Step_view::kWaiting; });
        ASSERT_EQ(steps->riderState(k), Step_view::kWaiting);
        release();
        game.wait(2.0 + 2 * kFrame);
        const size_t cheers = compliments();
        loadBag();
        ASSERT_EQ(steps->riderState(k), Step_view::kDone);
        game.wait(0.5 + 2 * kFrame);
        ASSERT_EQ(compliments(), cheers + 1);
        // The compliment comes 0.5 s after the bag went in.
        for (const engine::SoundEvent& e : game.soundEvents("play_effect"))
            if (isCompliment(e.file)) loaded = e.t - 0.5;
        game.wait(6.0);
    }
    ASSERT_NE(steps->getChildByTag(6470), nullptr);
    ASSERT_TRUE(engine::Director::instance().eventDispatcher().isEnabled());
    game.wait(3.0);

    std::vector<engine::SoundEvent> celebration;
    for (const engine::SoundEvent& e : game.soundEvents("play_effect"))
        if (e.t >= loaded) celebration.push_back(e);
    const bool cheered = std::any_of(celebration.begin(), celebration.end(), [](const engine::SoundEvent& e) {
        return e.file == "Popup_ThumbsUp.mp3" || e.file == "Popup_Happy.mp3";
    });
    EXPECT_TRUE(cheered) << "no cheer from the overlay";
    EXPECT_GE(celebration.size(), 4u);  // the compliment, the car's start and horn, the cheer
    // How long a child hears it: its file, or the cheer's 2.0 s action if that is shorter.
    auto heardFor = [&](const engine::SoundEvent& e) {
        double length = game.sound().soundLength(e.file);
        if (e.file == "Popup_ThumbsUp.mp3" || e.file == "Popup_Happy.mp3") length = std::min(length, 2.0);
        return length;
    };
    for (const engine::SoundEvent& stop : game.sound().events()) {
        if (stop.op != "stop_effect" && stop.op != "stop_all_effects") continue;
        for (const engine::SoundEvent& e : celebration) {
            if (stop.t < e.t || (stop.op == "stop_effect" && stop.id != e.id)) continue;
            EXPECT_GE(stop.t - e.t + kFrame, heardFor(e))
                << e.file << " cut short by " << stop.op << " " << stop.t - loaded << " s after the last bag";
        }
    }
    for (const engine::SoundEvent& e : celebration)
        EXPECT_FALSE(game.sound().isEffectPlaying(e.id)) << e.file << " never ended";
}

TEST(GoingHomeTurn, IsTheWrappedSignedDifference) {
    const struct {
        float from, to, turn;
    } cases[] = {{0.3f, 0.9f, 0.6f},      {0.9f, 0.3f, -0.6f},  {350.0f, 10.0f, 20.0f},
                 {10.0f, 350.0f, -20.0f}, {359.5f, 0.2f, 0.7f}, {0.0f, 180.0f, 180.0f},
                 {45.0f, 45.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(Step_view::wrappedTurn(c.from, c.to), c.turn, 1e-3) << c.from << " -> " << c.to;
}

TEST_F(GoingHome, AForwardTurnOverTheTopKeepsBringingTheRidersDown) {
    open();
    holdCrank();
    turn(-0.5f, 20);  // back to 350 degrees
    const float boy1Y = rider(0)->positionY();
    turn(0.5f, 40);  // forward through 0 to 10
    EXPECT_EQ(steps->crankTurnsUp(), 40);
    EXPECT_FLOAT_EQ(rider(0)->positionY(), boy1Y - 39);
    release();
    EXPECT_EQ(steps->dragMode(), Step_view::kDragNone);
}

TEST_F(GoingHome, ARiderArrivingUnderTheFingerEndsTheTurnAndTheNextTouchStartsClean) {
    open();
    holdCrank();
    turn(kSlowStep, 2000, [&] { return steps->riderState(0) == Step_view::kWaiting; });
    ASSERT_EQ(steps->riderState(0), Step_view::kWaiting);
    // The finger is still down, but its turn is over: the crank pulses again, the button is back.
    EXPECT_EQ(steps->dragMode(), Step_view::kDragNone);
    EXPECT_GT(game.findByName("crank")->numberOfRunningActions(), 0);
    EXPECT_TRUE(game.findByName("settings_button")->isVisible());
    game.wait(2.1);
    // Input is back; the old finger moving on does nothing, and lifting it neither.
    const float rotation = game.findByName("crank")->rotation();
    turn(kSlowStep, 10);
    release();
    EXPECT_FLOAT_EQ(game.findByName("crank")->rotation(), rotation);
    // A fresh touch on the bag takes it.
    engine::Vec2 bag = onScreen(game.findByName("bag"));
    game.down(bag.x, bag.y);
    EXPECT_EQ(steps->dragMode(), Step_view::kDragBag);
    game.up(bag.x, bag.y);
    // The bag stays where it was let go; the next drag anywhere moves it on.
    game.drag(300, 600, 320, 600, 0.2);
    EXPECT_NEAR(game.findByName("bag")->positionY(), steps->convertToNodeSpace({320, 600}).y + 75, 0.01);
    EXPECT_EQ(steps->riderState(0), Step_view::kWaiting);
}

TEST_F(GoingHome, ACancelledFingerEndsItsTurnAndTheNextFingerTurnsTheCrank) {
    open();
    auto& dispatcher = engine::Director::instance().eventDispatcher();
    dispatcher.touchBegan(3, aroundCrank(0));
    game.frames(1);
    ASSERT_EQ(steps->dragMode(), Step_view::kDragCrank);
    dispatcher.touchCancelled(3, aroundCrank(0));
    EXPECT_EQ(steps->dragMode(), Step_view::kDragNone);
    EXPECT_GT(game.findByName("crank")->numberOfRunningActions(), 0);

    const float boy1Y = rider(0)->positionY();
    holdCrank();
    turn(kSlowStep, 5);
    release();
    EXPECT_FLOAT_EQ(rider(0)->positionY(), boy1Y - 4);
}

TEST_F(GoingHome, TheIdleTimerLeavesAWalkingOffRiderAloneAndTheLampSwingsOnce) {
    open();
    bringBoyOneHome();
    ASSERT_EQ(steps->riderState(0), Step_view::kDone);
    game.wait(0.3);
    steps->idel_aniamtion_one();
    game.wait(5.0);
    EXPECT_FLOAT_EQ(rider(0)->positionX(), 100000.0f);

    engine::Vec2 lamp = onScreen(game.findByName("lamp"));
    size_t taps = sounds("Tap Button.mp3");
    game.tap(lamp);
    game.wait(0.3);
    game.tap(lamp);  // still swinging: nothing
    EXPECT_EQ(sounds("Tap Button.mp3"), taps + 1);
}

TEST_F(GoingHome, TheCarHornFollowsTheEngineStartAfterItsOwnLength) {
    open();
    bringBoyOneHome();
    game.wait(6.0);
    std::vector<engine::SoundEvent> start = game.soundEvents("play_effect", "car start.mp3");
    std::vector<engine::SoundEvent> horn = game.soundEvents("play_effect", "car horn.mp3");
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(horn.size(), 1u);
    double length = game.sound().soundLength("car start.mp3");
    ASSERT_GT(length, 0.0);
    EXPECT_NEAR(horn.front().t - start.front().t, length, 2 * kFrame);
}

// The riders wait on the staircase apart from one another through every pose they idle in, and
// a rider whose feet are in the window is wholly in it. The girl starts with her feet beyond the
// right edge (the staircase runs on out of the window); the first turns bring her in whole.
TEST_F(GoingHome, TheRidersStandApartAndInsideTheWindowWhileTheyIdle) {
    open();
    auto* boy1 = dynamic_cast<engine::SkeletonAnimation*>(rider(0));
    ASSERT_NE(boy1, nullptr);
    auto box = [&](int k) {
        engine::Node* r = rider(k);
        return r->parent()->nodeToWorldTransform().applyRect(r->boundingBox());
    };
    const engine::Rect window{0, 0, 1024, 768};
    auto inWindow = [&](const engine::Rect& b) {
        return b.minX() >= window.minX() && b.maxX() <= window.maxX() && b.minY() >= window.minY() &&
               b.maxY() <= window.maxY();
    };
    auto check = [&](const std::string& when) {
        for (int k = 0; k < 3; ++k) {
            const engine::Rect b = box(k);
            if (window.containsPoint(onScreen(rider(k)))) {
                EXPECT_TRUE(inWindow(b)) << when << ": rider " << k << " x " << b.minX() << ".." << b.maxX()
                                         << " y " << b.minY() << ".." << b.maxY();
            }
            for (int j = k + 1; j < 3; ++j)
                EXPECT_FALSE(b.intersectsRect(box(j)))
                    << when << ": riders " << k << " and " << j << " touch";
        }
    };
    // Each pose in turn, held by itself: the idle timers would pick others at random.
    for (const char* timer : {"idel_aniamtion_one", "idel_aniamtion_two", "idel_aniamtion_three"})
        steps->unschedule(timer);
    for (const char* pose : {"Idle", "Idle_EB", "Left", "Right", "Sad", "Sad_EB"}) {
        for (int k = 0; k < 3; ++k)
            dynamic_cast<engine::SkeletonAnimation*>(rider(k))->setAnimation(1, pose, false);
        const int frames = static_cast<int>(std::ceil(boy1->animationDuration(pose) * 60));
        ASSERT_GT(frames, 0) << pose;
        for (int n = 0; n < frames; n += 3) {
            check(pose);
            game.frames(3);
        }
    }

    // Forward turns bring the girl in whole well before boy 1 reaches the bottom.
    holdCrank();
    turn(kSlowStep, 2000, [&] { return inWindow(box(2)) || steps->riderState(0) != Step_view::kRiding; });
    release();
    EXPECT_TRUE(inWindow(box(2)));
    EXPECT_EQ(steps->riderState(0), Step_view::kRiding);
    check("turned");
}

}  // namespace
