// Picking produce played as a child would: from the hub's fruit table along the three pages of
// shelves with the arrows, one reject, the five listed goods (one kind twice), the overlay and back
// to the hub through the popup. Then the walks, the releases and the end of the list one by one.

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "activities/produce/vegetable.h"
#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "support/activity_trip.h"
#include "support/game_driver.h"

using engine::Vec2;
using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class Produce : public ::testing::Test {
protected:
    // The scene opened directly for customer `whichChar`, settled past its 6.2 s opening lock.
    void open(int whichChar = 1) {
        ASSERT_NE(game.openActivity(8, whichChar), nullptr);
        veg = dynamic_cast<Vegetable*>(game.findByClass("Vegetable"));
        ASSERT_NE(veg, nullptr);
        game.wait(6.3);
    }

    static Vec2 onScreen(const engine::Node* node) { return GameDriver::screenCentre(node); }
    engine::Sprite* sprite(const std::string& name) const {
        return dynamic_cast<engine::Sprite*>(game.findByName(name));
    }
    engine::Sprite* nextButton() const { return sprite("next_button"); }
    engine::Sprite* prevButton() const { return sprite("prev_button"); }
    engine::Node* trolley() const { return game.findByName("trolley_front"); }
    float rowX() const { return veg->shelfRow()->positionX(); }
    size_t effects(const std::string& file) const { return game.soundEvents("play_effect", file).size(); }
    int ticksShown() const {
        int shown = 0;
        for (int k = 0; k < 5; ++k)
            shown += game.findByName("list_ticks[" + std::to_string(k) + "]")->isVisible();
        return shown;
    }
    bool listed(const std::string& picture) const {
        for (int k = 0; k < 5; ++k)
            if (veg->listPicture(k) == picture) return true;
        return false;
    }
    bool noLoopSounding() const { return !lumi::testing::anyLoopSounding(game); }

    // Presses an arrow and holds it until `done` (or `maxFrames`), then lets go on it. Held for
    // at least `minFrames`: a press shorter than a walk cycle counts as a short tap.
    void holdArrow(engine::Sprite* arrow, const std::function<bool()>& done, int maxFrames = 1500,
                   int minFrames = 0) {
        Vec2 at = onScreen(arrow);
        game.down(at.x, at.y);
        for (int f = 0; f < maxFrames && (f < minFrames || !done()); ++f) game.frames(1);
        game.up(at.x, at.y);
    }

    // Where a touch picks good `i` (a point of its box that no good of a lower number covers), on
    // screen; nullopt when there is none on screen.
    std::optional<Vec2> pickPoint(int i) const {
        engine::Rect box = veg->good(i)->boundingBox();
        for (float fy : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
            for (float fx : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
                Vec2 p{box.minX() + box.size.width * fx, box.minY() + box.size.height * fy};
                bool covered = false;
                for (int j = 0; j < i && !covered; ++j)
                    covered = veg->good(j)->boundingBox().containsPoint(p);
                if (covered) continue;
                Vec2 at = veg->shelfRow()->convertToWorldSpace(p);
                if (at.x >= 40 && at.x <= 980) return at;
            }
        }
        return std::nullopt;
    }
    // A good of `picture` that a touch on screen can pick now; -1 when there is none.
    int pickableGood(const std::string& picture) const {
        for (int i = 0; i < kShelfGoodsCount; ++i)
            if (veg->goodPicture(i) == picture && !veg->inTrolley(i) && pickPoint(i)) return i;
        return -1;
    }

    // Picks good `i` and drags it to `to` on screen; returns the good the touch picked up.
    int dragGood(int i, Vec2 to, int moveFrames = 12) {
        Vec2 from = pickPoint(i).value_or(onScreen(veg->good(i)));
        game.down(from.x, from.y);
        int held = veg->heldGood();
        for (int f = 1; f <= moveFrames; ++f) {
            game.frames(1);
            float t = static_cast<float>(f) / moveFrames;
            game.move(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        }
        game.up(to.x, to.y);
        return held;
    }

    // Drops good `i` into the trolley and waits out the 1.3 s lock.
    void dropInTrolley(int i) {
        ASSERT_EQ(dragGood(i, onScreen(trolley())), i);
        game.wait(1.3 + 2 * kFrame);
    }

    // Drops every listed kind seen on the current page but `reserved` that is not ticked yet.
    void dropListedOnThisPage(std::set<std::string>& done, const std::string& reserved) {
        for (int k = 0; k < 5; ++k) {
            const std::string& kind = veg->listPicture(k);
            if (done.count(kind) || kind == reserved) continue;
            int i = pickableGood(kind);
            if (i < 0) continue;
            dropInTrolley(i);
            EXPECT_TRUE(veg->inTrolley(i)) << kind;
            done.insert(kind);
        }
    }
    // A second good of a kind already ticked, dropped in: the same entry again, nothing more.
    bool dropADouble(const std::set<std::string>& done) {
        for (const std::string& kind : done) {
            int i = pickableGood(kind);
            if (i < 0) continue;
            int ticks = ticksShown();
            size_t inTrolley = veg->trolleyContents().size();
            dropInTrolley(i);
            EXPECT_EQ(ticksShown(), ticks) << kind << " counted twice";
            EXPECT_EQ(veg->trolleyContents().size(), inTrolley + 1);
            return true;
        }
        return false;
    }
    // The listed kind whose goods stand furthest along the row: it is ticked last.
    std::string furthestListedKind() const {
        std::string furthest;
        float furthestX = -1;
        for (int i = 0; i < kShelfGoodsCount; ++i)
            if (listed(veg->goodPicture(i)) && veg->goodHome(i).x > furthestX) {
                furthestX = veg->goodHome(i).x;
                furthest = veg->goodPicture(i);
            }
        return furthest;
    }
    // The whole list as a child plays it: each page in turn with the next arrow, one kind twice,
    // the furthest kind last (walking back to it when it is not on the last page).
    void playTheList(bool checkWalks) {
        std::set<std::string> done;
        const std::string last = furthestListedKind();
        dropListedOnThisPage(done, last);
        bool doubled = dropADouble(done);

        size_t walks = effects("walk.mp3");
        holdArrow(nextButton(), [&] { return rowX() <= -1024.0f; });
        if (checkWalks) {
            EXPECT_EQ(effects("walk.mp3"), walks + 1);
            EXPECT_TRUE(noLoopSounding());
            EXPECT_FALSE(veg->isWalkingForward());
            EXPECT_EQ(prevButton()->opacity(), 255);
        }
        dropListedOnThisPage(done, last);
        if (!doubled) doubled = dropADouble(done);
        EXPECT_TRUE(doubled) << "no listed kind could be dropped twice";

        // To the end of the row: the row stops at -1920 and the customer walks on to 2278.
        holdArrow(nextButton(), [&] { return !veg->isWalkingForward() && rowX() <= -1920.0f; });
        if (checkWalks) {
            EXPECT_FLOAT_EQ(rowX(), -1920.0f);
            EXPECT_FLOAT_EQ(game.findByName("customer")->positionX(), 2278.0f);
            EXPECT_EQ(nextButton()->opacity(), 150);
        }
        dropListedOnThisPage(done, last);
        if (pickableGood(last) < 0)
            holdArrow(
                prevButton(), [&] { return pickableGood(last) >= 0; }, 1500, 70);
        game.wait(0.1);
        ASSERT_EQ(done.size(), 4u);
        EXPECT_EQ(ticksShown(), 4);
        int i = pickableGood(last);
        ASSERT_GE(i, 0);
        ASSERT_EQ(dragGood(i, onScreen(trolley())), i);
        EXPECT_TRUE(veg->isListComplete());
    }

    GameDriver game;
    Vegetable* veg = nullptr;
};

TEST_F(Produce, FromTheHubAlongThreePagesFiveListedGoodsTheOverlayAndBackToTheHub) {
    Level_Screen* hub = game.enterHub();
    ASSERT_NE(hub, nullptr);
    game.seatCustomer(1, 1);
    game.tapStation(8);
    veg = lumi::testing::activityPushedByTheHub<Vegetable>(game);
    ASSERT_NE(veg, nullptr);
    EXPECT_EQ(which_level, 8);

    // The opening: both lines, the second 4.21 s after the first; touch off until 6.2 s.
    game.wait(6.0);
    EXPECT_FALSE(engine::Director::instance().eventDispatcher().isEnabled());
    game.wait(0.3);
    EXPECT_TRUE(engine::Director::instance().eventDispatcher().isEnabled());
    auto first = game.soundEvents("play_effect",
                                  "she wants to buy some stuffs fromt the super market let's help her.mp3");
    auto second = game.soundEvents("play_effect", "put the things into the trolly.mp3");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(second[0].t - first[0].t, 4.21, 2 * kFrame);
    EXPECT_EQ(game.findByName("customer")->parent(), veg->shelfRow());

    // One reject: an unlisted good dropped on the floor falls away and regrows on its shelf.
    int unlisted = -1;
    for (int i = 0; i < kShelfGoodsCount && unlisted < 0; ++i)
        if (!listed(veg->goodPicture(i)) && veg->goodPicture(i) != "banana.png")
            unlisted = pickableGood(veg->goodPicture(i));
    ASSERT_GE(unlisted, 0);
    ASSERT_EQ(dragGood(unlisted, {850, 200}), unlisted);
    game.wait(1.9 + 2 * kFrame);
    EXPECT_EQ(effects("wrong put.mp3"), 1u);
    EXPECT_EQ(veg->good(unlisted)->position(), veg->goodHome(unlisted));
    EXPECT_FLOAT_EQ(veg->good(unlisted)->scaleX(), 1.0f);
    EXPECT_FALSE(veg->inTrolley(unlisted));

    // Page by page with the arrows; the last tick brings the finale.
    playTheList(true);
    game.wait(1.3 + 2 * kFrame);

    // The list goes away at once, the overlay comes 3 s after the last drop.
    EXPECT_TRUE(veg->isListComplete());
    EXPECT_FLOAT_EQ(game.findByName("list_panel")->positionX(), 100000.0f);
    EXPECT_EQ(veg->getChildByTag(6470), nullptr);
    game.wait(3.0 - 1.3);
    engine::Node* overlay = veg->getChildByTag(6470);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->className(), "complated_screen_2");
    EXPECT_EQ(overlay->localZOrder(), 102);
    EXPECT_TRUE(IsLevelCompleted);
    EXPECT_FLOAT_EQ(game.findByName("settings_button")->positionX(), 100000.0f);

    // The overlay's settings button answers at once; Yes goes back to the hub.
    lumi::testing::returnThroughOverlay(game, veg, hub, 1, 1);
}

TEST_F(Produce, TheListIsFiveDistinctListableKindsShownInTheirCircles) {
    open();
    std::set<std::string> kinds;
    for (int k = 0; k < 5; ++k) {
        const std::string& kind = veg->listPicture(k);
        EXPECT_EQ(kind, pannel[k + 1]);
        EXPECT_EQ(sprite("list_goods[" + std::to_string(k) + "]")->fileName(), kind);
        EXPECT_FLOAT_EQ(sprite("list_goods[" + std::to_string(k) + "]")->scaleX(), 1.0f);
        for (const char* never :
             {"cake.png", "milk_vege.png", "ice-cram_use.png", "apple_use.png", "candy.png", ""})
            EXPECT_NE(kind, never);
        kinds.insert(kind);
    }
    EXPECT_EQ(kinds.size(), 5u);
    EXPECT_EQ(pannel[0], "cake.png");
    EXPECT_EQ(pannel[32], "");

    // The wide layout narrows the layer and stretches the first page's backdrop.
    EXPECT_FLOAT_EQ(veg->scaleX(), 0.8f);
    EXPECT_FLOAT_EQ(game.findByName("touch_lock")->scaleX(), 1.3f);
}

// A short tap walks one "Walk" cycle and 0.75 s more with touch off for 1.8 s; a long press walks
// until the finger lifts on the arrow; a lift elsewhere leaves the walk going, silently.
TEST_F(Produce, ShortTapLongPressAndALiftElsewhere) {
    open();
    game.tap(onScreen(nextButton()));
    EXPECT_FALSE(engine::Director::instance().eventDispatcher().isEnabled());
    EXPECT_TRUE(noLoopSounding());  // the sound stops at the lift
    game.wait(1.7);
    EXPECT_TRUE(veg->isWalkingForward());
    game.wait(0.1);
    EXPECT_FALSE(veg->isWalkingForward());
    EXPECT_TRUE(engine::Director::instance().eventDispatcher().isEnabled());
    float stoppedAt = rowX();
    EXPECT_NEAR(stoppedAt, -3.0f * (1.75f * 60 + 2), 3 * 3.0f);

    holdArrow(
        nextButton(), [] { return false; }, 120);
    EXPECT_FALSE(veg->isWalkingForward());
    EXPECT_NEAR(rowX(), stoppedAt - 3.0f * 120, 2 * 3.0f);

    Vec2 at = onScreen(nextButton());
    game.down(at.x, at.y);
    game.wait(1.2);
    game.up(300, 250);
    EXPECT_TRUE(veg->isWalkingForward());
    EXPECT_TRUE(noLoopSounding());
}

// One walk at a time: the back arrow ends a forward walk, and each step ends itself at its end of
// the row instead of resetting the customer every frame.
TEST_F(Produce, OneWalkAtATimeAndEachStepStopsAtItsEnd) {
    open();
    Vec2 next = onScreen(nextButton());
    game.down(next.x, next.y);
    game.wait(1.5);
    game.up(300, 250);  // off the arrow: the walk goes on
    ASSERT_TRUE(veg->isWalkingForward());
    game.wait(0.5);

    Vec2 prev = onScreen(prevButton());
    game.down(prev.x, prev.y);
    game.frames(1);
    EXPECT_TRUE(veg->isWalkingBack());
    EXPECT_FALSE(veg->isWalkingForward());
    float x = rowX();
    game.frames(10);
    EXPECT_FLOAT_EQ(rowX(), x + 30);
    game.up(300, 250);

    // The back walk runs on to the start, where everything snaps home and the step ends.
    game.wait(4.0);
    EXPECT_FALSE(veg->isWalkingBack());
    EXPECT_FLOAT_EQ(rowX(), 0.0f);
    EXPECT_EQ(prevButton()->opacity(), 150);
    EXPECT_EQ(game.findByName("customer")->position(), veg->customerStart());
    EXPECT_EQ(trolley()->position(), veg->trolleyStart());
    auto* customer = dynamic_cast<engine::SkeletonAnimation*>(game.findByName("customer"));
    ASSERT_NE(customer->getCurrent(1), nullptr);
    EXPECT_EQ(customer->getCurrent(1)->animationName(), "Idle_EB");

    // Forward to the very end with the finger lifted elsewhere: the step ends at 2278 and the
    // customer's "Idle" plays on instead of restarting every frame.
    game.down(next.x, next.y);
    game.wait(1.2);
    game.up(300, 250);
    game.wait(12.0);
    EXPECT_FALSE(veg->isWalkingForward());
    EXPECT_FLOAT_EQ(rowX(), -1920.0f);
    EXPECT_FLOAT_EQ(customer->positionX(), 2278.0f);
    EXPECT_FLOAT_EQ(trolley()->positionX(), 2563.0f);
    EXPECT_EQ(customer->getCurrent(1)->animationName(), "Idle");
    float idleTime = customer->getCurrent(1)->trackTime();
    game.frames(10);
    EXPECT_NEAR(customer->getCurrent(1)->trackTime(), idleTime + 10 * kFrame, 1e-3);
}

// A lift on an arrow ends that arrow's walk only: a tap on the other arrow while walking back
// neither locks touch nor stops the customer mid-stride.
TEST_F(Produce, ALiftOnTheOtherArrowLeavesTheWalkAlone) {
    open();
    holdArrow(
        nextButton(), [] { return false; }, 120);
    ASSERT_FALSE(veg->isWalkingForward());
    Vec2 prev = onScreen(prevButton());
    game.down(prev.x, prev.y);
    game.wait(0.3);
    game.up(300, 250);
    ASSERT_TRUE(veg->isWalkingBack());
    game.tap(onScreen(nextButton()));  // still within the back walk's first cycle
    EXPECT_TRUE(engine::Director::instance().eventDispatcher().isEnabled());
    EXPECT_TRUE(veg->isWalkingBack());
    auto* customer = dynamic_cast<engine::SkeletonAnimation*>(game.findByName("customer"));
    EXPECT_EQ(customer->getCurrent(1)->animationName().rfind("Walk", 0), 0u);
}

// The row scrolls away under a still finger: the release is still a return to the shelf, with the
// cup-cake's shadow back and the good no longer above everything.
TEST_F(Produce, AHeldGoodTheRowScrolledAwayFromGoesBackToItsShelf) {
    open();
    Vec2 next = onScreen(nextButton());
    game.down(next.x, next.y);
    game.wait(1.2);
    game.up(300, 250);
    ASSERT_TRUE(veg->isWalkingForward());

    const int cupcake = 2;
    Vec2 at = onScreen(veg->good(cupcake));
    game.down(at.x, at.y);
    ASSERT_EQ(veg->heldGood(), cupcake);
    EXPECT_FALSE(game.findByName("cupcake_shadows[0]")->isVisible());
    game.wait(0.5);
    ASSERT_FALSE(veg->good(cupcake)->boundingBox().containsPoint(veg->shelfRow()->convertToNodeSpace(at)));
    size_t wrong = effects("wrong put.mp3");
    game.up(at.x, at.y);
    EXPECT_EQ(veg->heldGood(), Vegetable::kNoGood);
    game.wait(1.9 + 2 * kFrame);
    EXPECT_EQ(effects("wrong put.mp3"), wrong + 1);
    EXPECT_EQ(veg->good(cupcake)->position(), veg->goodHome(cupcake));
    EXPECT_EQ(veg->good(cupcake)->localZOrder(), 1);
    EXPECT_TRUE(game.findByName("cupcake_shadows[0]")->isVisible());
}

// Rejected goods: bounced off the trolley, dropped on the floor, or simply tapped.
TEST_F(Produce, RejectedGoodsGoBackToTheirShelves) {
    open();
    struct Case {
        const char* what;
        bool onTrolley;
        bool tapOnly;
    };
    for (const Case& c : {Case{"on the trolley", true, false}, Case{"on the floor", false, false},
                          Case{"a plain tap", false, true}}) {
        int i = -1;
        for (int g = 0; g < kShelfGoodsCount && i < 0; ++g)
            if (!listed(veg->goodPicture(g)) && veg->goodPicture(g) != "banana.png")
                i = pickableGood(veg->goodPicture(g));
        ASSERT_GE(i, 0);
        size_t wrong = effects("wrong put.mp3");
        if (c.tapOnly) {
            game.tap(onScreen(veg->good(i)));
        } else {
            dragGood(i, c.onTrolley ? onScreen(trolley()) : Vec2{850, 200});
        }
        if (c.onTrolley) {
            game.frames(2);
            EXPECT_EQ(veg->good(i)->localZOrder(), 12) << c.what;  // bounces in front of the basket
        }
        EXPECT_FALSE(veg->inTrolley(i)) << c.what;
        game.wait(0.5 + kFrame);
        EXPECT_EQ(effects("wrong put.mp3"), wrong + 1) << c.what;
        game.wait(1.4 + kFrame);
        EXPECT_EQ(veg->good(i)->position(), veg->goodHome(i)) << c.what;
        EXPECT_FLOAT_EQ(veg->good(i)->scaleX(), 1.0f) << c.what;
        EXPECT_EQ(veg->good(i)->localZOrder(), 1) << c.what;
        EXPECT_EQ(ticksShown(), 0) << c.what;
    }
}

// Once the five are ticked no good is picked up, so no tick comes back over the removed list; a
// walk begun before the overlay stops with it, and nothing under the overlay starts another.
TEST_F(Produce, AfterTheLastTickNothingDropsAndTheOverlayStopsTheWalk) {
    open();
    playTheList(false);
    game.wait(1.3 + 2 * kFrame);
    ASSERT_TRUE(veg->isListComplete());

    // A listed kind dropped again before the overlay: not picked, no tick over the empty place.
    int extra = -1;
    for (int k = 0; k < 5 && extra < 0; ++k) extra = pickableGood(veg->listPicture(k));
    ASSERT_GE(extra, 0);
    EXPECT_EQ(dragGood(extra, onScreen(trolley())), Vegetable::kNoGood);
    EXPECT_EQ(ticksShown(), 0);
    EXPECT_FALSE(veg->inTrolley(extra));

    // A walk held into the overlay, with whichever arrow is active.
    const bool forward = nextButton()->opacity() == 255;
    Vec2 next = onScreen(forward ? nextButton() : prevButton());
    game.down(next.x, next.y);
    game.frames(1);
    ASSERT_TRUE(forward ? veg->isWalkingForward() : veg->isWalkingBack());
    EXPECT_FALSE(noLoopSounding());
    game.wait(1.6);
    ASSERT_NE(veg->getChildByTag(6470), nullptr);
    EXPECT_FALSE(veg->isWalkingForward() || veg->isWalkingBack());
    EXPECT_TRUE(noLoopSounding());
    game.up(next.x, next.y);

    // Under the overlay the arrows start nothing.
    size_t walks = effects("walk.mp3");
    float x = rowX();
    game.down(next.x, next.y);
    game.wait(0.5);
    game.up(next.x, next.y);
    EXPECT_EQ(effects("walk.mp3"), walks);
    EXPECT_FLOAT_EQ(rowX(), x);
}

TEST_F(Produce, LeavingTheSceneMidWalkStopsTheWalkingSound) {
    open();
    Vec2 next = onScreen(nextButton());
    game.down(next.x, next.y);
    game.frames(2);
    ASSERT_FALSE(noLoopSounding());
    engine::Director::instance().popScene();
    game.frames(3);
    EXPECT_EQ(game.findByClass("Vegetable"), nullptr);
    EXPECT_TRUE(noLoopSounding());
}

TEST(ProduceCustomers, EachHasItsSkeletonScaleAndTrolley) {
    struct Case {
        int whichChar;
        const char* skeleton;
        float scale;
        Vec2 trolley;
    };
    for (const Case& c :
         {Case{1, "Boy_Side.json", 0.85f, {502, 117}}, Case{2, "Boy_2_Side.json", 0.85f, {502, 162}},
          Case{3, "Girl_Side.json", 0.75f, {494, 130}}}) {
        GameDriver one;
        ASSERT_NE(one.openActivity(8, c.whichChar), nullptr);
        auto* customer = dynamic_cast<engine::SkeletonAnimation*>(one.findByName("customer"));
        ASSERT_NE(customer, nullptr);
        EXPECT_EQ(customer->jsonFile(), c.skeleton);
        EXPECT_FLOAT_EQ(customer->scaleX(), c.scale);
        EXPECT_EQ(customer->position(), (Vec2{213, 12}));
        EXPECT_EQ(one.findByName("trolley_front")->position(), c.trolley);
        EXPECT_EQ(one.findByName("trolley_back")->position(), c.trolley);
    }
}

}  // namespace

namespace {

// The hub sends 1 to 3 only; another number shows no customer, and the row still walks.
TEST(ProduceCustomers, AnUnknownCustomerShowsNoneAndTheRowStillWalks) {
    GameDriver game;
    auto* veg = dynamic_cast<Vegetable*>(game.openActivity(8, 5));
    ASSERT_NE(veg, nullptr);
    EXPECT_EQ(game.findByName("customer"), nullptr);
    ASSERT_NE(game.findByName("trolley_front"), nullptr);
    game.wait(6.3);
    Vec2 next = GameDriver::screenCentre(game.findByName("next_button"));
    game.down(next.x, next.y);
    game.wait(1.0);
    game.up(next.x, next.y);
    EXPECT_FALSE(veg->isWalkingForward());
    EXPECT_LT(veg->shelfRow()->positionX(), -150.0f);
}

TEST(ProduceKeys, TheKeyListenerWakesAfterTwoSecondsAndTheBackKeyDoesNothing) {
    GameDriver game;
    auto* veg = dynamic_cast<Vegetable*>(game.openActivity(8, 1));
    ASSERT_NE(veg, nullptr);
    game.wait(1.9);
    EXPECT_FALSE(veg->keyListener()->isEnabled());
    game.wait(0.2);
    EXPECT_TRUE(veg->keyListener()->isEnabled());
    game.wait(4.2);
    game.keyBack();
    game.frames(2);
    EXPECT_EQ(game.findByClass("Vegetable"), veg);
    EXPECT_EQ(game.findByTag(555), nullptr);
}

TEST(ProduceLeaving, LeavingDuringTheOpeningLockGivesInputBack) {
    lumi::testing::expectInputBackAfterLeavingDuringTheOpeningLock(8);
}

}  // namespace
