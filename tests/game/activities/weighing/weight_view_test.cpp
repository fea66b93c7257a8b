// The weighing counter played as a child would: from the hub's weighing machine through four
// fruits (an early key, a wrong key and a missed drop on the way), the overlay and back to the hub.
// Then the sticker before the drag, the missed drop and the customer's lines one by one.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "activities/weighing/weight_view.h"
#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "support/activity_trip.h"
#include "support/game_driver.h"

using engine::Vec2;
using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class Weighing : public ::testing::Test {
protected:
    void open(int whichChar = 1) {
        ASSERT_NE(game.openActivity(7, whichChar), nullptr);
        counter = dynamic_cast<Weight_View*>(game.findByClass("Weight_View"));
        ASSERT_NE(counter, nullptr);
    }

    static Vec2 onScreen(const engine::Node* node) { return GameDriver::screenCentre(node); }
    size_t effects(const std::string& file) const { return game.soundEvents("play_effect", file).size(); }
    std::string display() const { return counter->weightLabel()->string(); }
    engine::Sprite* light(int k) const { return counter->keyLight(Weight_View::keyIndexOf(k) - 1); }

    // Runs frames until `done` holds; false when it never did within `seconds`.
    bool waitUntil(const std::function<bool()>& done, double seconds = 15.0) {
        for (int f = 0; f < seconds * 60; ++f) {
            if (done()) return true;
            game.frames(1);
        }
        return done();
    }

    void drag(Vec2 from, Vec2 to) { game.drag(from.x, from.y, to.x, to.y, 0.3); }

    // One turn: the fruit's key once it may be pressed, the sticker, the drag into the basket.
    void playFruit(int k) {
        ASSERT_TRUE(waitUntil([&] { return counter->keyReady(k) && counter->printReady(k); }))
            << "fruit " << k;
        game.tap(onScreen(light(k)));
        game.wait(1.6 + 2 * kFrame);
        ASSERT_EQ(counter->fruit(k)->opacity(), Weight_View::kReady) << "fruit " << k;
        drag(onScreen(counter->fruit(k)), onScreen(counter->basketBack()));
        EXPECT_EQ(counter->fruit(k)->opacity(), Weight_View::kWaiting) << "fruit " << k;
        EXPECT_EQ(counter->fruit(k)->localZOrder(), 3) << "fruit " << k;
    }

    GameDriver game;
    Weight_View* counter = nullptr;
};

TEST_F(Weighing, FromTheHubFourFruitsTheOverlayAndBackToTheHub) {
    Level_Screen* hub = game.enterHub();
    ASSERT_NE(hub, nullptr);
    game.seatCustomer(2, 2);
    game.tapStation(7);
    counter = lumi::testing::activityPushedByTheHub<Weight_View>(game);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(Which_char, 2);
    auto* customer = dynamic_cast<engine::SkeletonAnimation*>(game.findByName("customer"));
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->jsonFile(), "Boy_2_Front.json");
    EXPECT_FLOAT_EQ(counter->scaleX(), 0.8f);
    EXPECT_FLOAT_EQ(counter->touchLock()->scaleX(), 1.3f);

    // The grapes arrive on the pan and the display counts up with no leading zero after "00.".
    ASSERT_TRUE(waitUntil([&] { return effects("object entry.mp3") == 1; }));
    EXPECT_EQ(effects("checkout the weight of the things and put the barcord sticker.mp3"), 1u);
    EXPECT_TRUE(engine::Director::instance().eventDispatcher().isEnabled());
    ASSERT_TRUE(waitUntil([&] { return counter->weightCount(0) == 9; }));
    EXPECT_EQ(display(), "00.9");
    game.frames(3);
    EXPECT_EQ(display(), "00.10");
    ASSERT_TRUE(waitUntil([&] { return counter->weightCount(0) == 58; }));
    game.wait(0.5);
    EXPECT_EQ(display(), "00.58");
    EXPECT_EQ(counter->weightCount(0), 58);
    EXPECT_EQ(counter->fruit(0)->position(), counter->panPoint());
    ASSERT_NE(counter->productPicture(0), nullptr);
    EXPECT_EQ(counter->productPicture(0)->fileName(), "0007_bag.png");

    // The key may be pressed from 8.5 s but prints only after the last blink sounds.
    ASSERT_TRUE(waitUntil([&] { return counter->keyReady(0); }));
    game.wait(0.2);
    game.tap(onScreen(light(0)));
    EXPECT_EQ(effects("bill come out from machine.mp3"), 0u);
    ASSERT_TRUE(waitUntil([&] { return counter->printReady(0); }));
    EXPECT_EQ(effects("Item Blink.mp3"), 6u);  // two, then four at once
    game.tap(onScreen(counter->keyLight(1)));  // the wrong key
    EXPECT_EQ(effects("bill come out from machine.mp3"), 0u);

    game.tap(onScreen(light(0)));
    EXPECT_EQ(effects("bill come out from machine.mp3"), 1u);
    EXPECT_EQ(light(0)->fileName(), "button_1.png");
    game.wait(1.6 + 2 * kFrame);
    EXPECT_EQ(effects("object scan.mp3"), 1u);
    EXPECT_EQ(counter->fruit(0)->fileName(), "Grape_1.png");
    EXPECT_FALSE(counter->priceTag(0)->isVisible());

    // A missed drop goes back onto the pan; it can be dragged again after 1.2 s.
    drag(onScreen(counter->fruit(0)), {600, 650});
    EXPECT_EQ(counter->fruit(0)->opacity(), Weight_View::kWaiting);
    game.wait(1.2 + 2 * kFrame);
    EXPECT_EQ(counter->fruit(0)->opacity(), Weight_View::kReady);
    EXPECT_EQ(effects("Put Sound.mp3"), 0u);

    // Into the basket: the customer cheers 2.11 s later and the next fruit comes 1.33 s after.
    drag(onScreen(counter->fruit(0)), onScreen(counter->basketBack()));
    EXPECT_EQ(effects("Put Sound.mp3"), 1u);
    const double dropped = game.now();
    ASSERT_TRUE(waitUntil([&] { return effects("Boy_happy6.mp3") == 1; }));
    EXPECT_NEAR(game.now() - dropped, 2.11, 2 * kFrame);

    playFruit(1);
    EXPECT_EQ(counter->weightCount(1), 45);
    playFruit(2);
    EXPECT_EQ(counter->weightCount(2), 25);
    EXPECT_EQ(counter->productPicture(2)->fileName(), "0009_apple.png");
    playFruit(3);
    EXPECT_EQ(counter->weightCount(3), 35);
    const double last = game.now();

    // The overlay 4.44 s after the fourth drop.
    ASSERT_TRUE(waitUntil([&] { return counter->getChildByTag(6470) != nullptr; }));
    EXPECT_NEAR(game.now() - last, 4.44, 2 * kFrame);
    engine::Node* overlay = counter->getChildByTag(6470);
    EXPECT_EQ(overlay->className(), "complated_screen_2");
    EXPECT_EQ(overlay->localZOrder(), 102);
    EXPECT_TRUE(IsLevelCompleted);
    EXPECT_EQ(effects("Boy_happy6.mp3"), 4u);

    // Under the overlay the fruits stay put.
    Vec2 inBasket = counter->fruit(3)->position();
    drag(onScreen(counter->fruit(3)), {300, 300});
    EXPECT_EQ(counter->fruit(3)->position(), inBasket);

    lumi::testing::returnThroughOverlay(game, counter, hub, 2, 2);
}

// The fruit is not draggable, and input stays off, until its sticker has landed.
TEST_F(Weighing, TheFruitIsDraggableOnlyOnceItsStickerHasLanded) {
    open();
    ASSERT_TRUE(waitUntil([&] { return counter->keyReady(0) && counter->printReady(0); }));
    game.tap(onScreen(light(0)));
    game.wait(1.5 + kFrame);
    EXPECT_EQ(counter->fruit(0)->opacity(), Weight_View::kWaiting);
    EXPECT_EQ(counter->fruit(0)->fileName(), "grapes.png");
    // A drag made before the sticker lands moves nothing.
    Vec2 from = onScreen(counter->fruit(0));
    Vec2 to = onScreen(counter->basketBack());
    game.down(from.x, from.y);
    game.frames(1);
    game.move(to.x, to.y);
    game.frames(1);
    game.up(to.x, to.y);
    EXPECT_EQ(counter->fruit(0)->position(), counter->panPoint());
    EXPECT_EQ(effects("Put Sound.mp3"), 0u);
    game.wait(0.1);
    EXPECT_EQ(counter->fruit(0)->opacity(), Weight_View::kReady);
    EXPECT_EQ(counter->fruit(0)->fileName(), "Grape_1.png");
    EXPECT_EQ(effects("Tool Complete 1.mp3"), 1u);
}

// While dragged the fruit is above everything with its product picture and the settings button
// hidden; a miss puts all three back as they were.
TEST_F(Weighing, AMissedDropRestoresTheFruitsPlaceInTheDrawingAndItsProductPicture) {
    open();
    ASSERT_TRUE(waitUntil([&] { return counter->keyReady(0) && counter->printReady(0); }));
    game.tap(onScreen(light(0)));
    game.wait(1.6 + 2 * kFrame);
    Vec2 from = onScreen(counter->fruit(0));
    game.down(from.x, from.y);
    game.frames(1);
    game.move(600, 650);
    EXPECT_EQ(counter->fruit(0)->localZOrder(), 1000);
    EXPECT_FALSE(counter->productPicture(0)->isVisible());
    EXPECT_FALSE(game.findByName("settings_button")->isVisible());
    EXPECT_EQ(display(), "00.00");
    game.frames(1);
    game.up(600, 650);
    EXPECT_EQ(counter->fruit(0)->localZOrder(), 0);
    EXPECT_TRUE(counter->productPicture(0)->isVisible());
    EXPECT_TRUE(game.findByName("settings_button")->isVisible());
    game.wait(1.2 + 2 * kFrame);
    EXPECT_EQ(counter->fruit(0)->opacity(), Weight_View::kReady);
    EXPECT_EQ(counter->fruit(0)->position(), (Vec2{counter->panPoint().x, counter->panPoint().y + 20}));

    // Touched once, the ready fruit follows a drag that starts anywhere.
    drag({700, 300}, onScreen(counter->basketBack()));
    EXPECT_EQ(effects("Put Sound.mp3"), 1u);
}

TEST(WeighingLines, TheGirlCheersWithHerFirstLineThenTheOther) {
    GameDriver game;
    ASSERT_NE(game.openActivity(7, 3), nullptr);
    auto* counter = dynamic_cast<Weight_View*>(game.findByClass("Weight_View"));
    ASSERT_NE(counter, nullptr);
    for (int k = 0; k < 2; ++k) {
        for (int f = 0; f < 15 * 60 && !(counter->keyReady(k) && counter->printReady(k)); ++f) game.frames(1);
        game.tap(GameDriver::screenCentre(counter->keyLight(Weight_View::keyIndexOf(k) - 1)));
        game.wait(1.6 + 2 * kFrame);
        Vec2 from = GameDriver::screenCentre(counter->fruit(k));
        Vec2 to = GameDriver::screenCentre(counter->basketBack());
        game.drag(from.x, from.y, to.x, to.y, 0.3);
        game.wait(2.11 + 2 * kFrame);
    }
    EXPECT_EQ(game.soundEvents("play_effect", "Girl_happy6.mp3").size(), 1u);
    EXPECT_EQ(game.soundEvents("play_effect", "Girl_Happy6.mp3").size(), 1u);
    EXPECT_EQ(game.soundEvents("play_effect", "Boy_happy6.mp3").size(), 0u);
}

}  // namespace

namespace {

// The hub sends 1 to 3 only; another number shows no customer and the turn still plays.
TEST(WeighingCustomers, AnUnknownCustomerShowsNoneAndTheFirstFruitStillPlays) {
    GameDriver game;
    auto* counter = dynamic_cast<Weight_View*>(game.openActivity(7, 5));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(game.findByName("customer"), nullptr);
    game.wait(10.5);
    ASSERT_TRUE(counter->printReady(0));
    game.tap(GameDriver::screenCentre(counter->keyLight(0)));
    game.wait(1.6 + 2 * kFrame);
    Vec2 from = GameDriver::screenCentre(counter->fruit(0));
    Vec2 to = GameDriver::screenCentre(counter->basketBack());
    game.drag(from.x, from.y, to.x, to.y, 0.3);
    game.wait(3.5);
    EXPECT_EQ(game.soundEvents("play_effect", "Put Sound.mp3").size(), 1u);
    EXPECT_EQ(counter->weightCount(1), 0);
    game.wait(3.0);
    EXPECT_GT(counter->weightCount(1), 0);  // the second fruit is on its way
}

TEST(WeighingLeaving, LeavingDuringTheOpeningLockGivesInputBack) {
    lumi::testing::expectInputBackAfterLeavingDuringTheOpeningLock(7);
}

}  // namespace
