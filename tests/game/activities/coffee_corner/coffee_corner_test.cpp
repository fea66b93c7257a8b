// The coffee corner: played from the hub to the thank-you and back, then the edges by opening the
// activity directly. Under physics the tests look at what the game decided (cookies eaten, joints
// held, sounds, the completion), never at where a cookie came to rest.

#include <box2d/box2d.h>

#include "app/globals.h"
#include "coffee_fixture.h"
#include "engine/core/director.h"
#include "engine/skeleton/skeleton_animation.h"
#include "screens/hub/level_screen.h"
#include "toolkit/effects.h"
#include "toolkit/hint_animation.h"
#include "toolkit/skeleton_utils.h"

using coffee_test::CoffeeTest;

namespace {

const char* const kTapSound = "Tap Button.mp3";
const char* const kThanks = "the food was so tasty thank you so much.mp3";

std::string currentAnimation(const engine::SkeletonAnimation* skeleton) {
    engine::TrackEntry* entry = skeleton ? skeleton->getCurrent(1) : nullptr;
    return entry ? entry->animationName() : "";
}

// A second finger, beside the driver's own (finger 0).
void secondFingerDown(engine::Vec2 p) { engine::Director::instance().eventDispatcher().touchBegan(1, p); }
void secondFingerUp(engine::Vec2 p) { engine::Director::instance().eventDispatcher().touchEnded(1, p); }

}  // namespace

TEST_F(CoffeeTest, FromTheHubBrewMilkSugarACookieAndTheCupThenYesBackToTheHub) {
    ASSERT_NE(playFromHub(4, 3, 5), nullptr);
    EXPECT_EQ(Which_char, 3);
    game.wait(1.2);  // the hand has put the cup down
    EXPECT_TRUE(node("cup")->isVisible());
    EXPECT_EQ(effects("it's snacks time let's serve her some coffee and coockies.mp3"), 1u);

    brew();
    EXPECT_EQ(sprite("table")->opacity(), Coffie_view::kTableBrewed);
    EXPECT_EQ(effects("machine on off.mp3"), 1u);
    EXPECT_EQ(effects("coffee Pour.mp3"), 1u);
    game.wait(2.2);
    // The brew cancelled "switch it on" and asked for the milk instead.
    EXPECT_EQ(effects("add some milk.mp3"), 1u);
    EXPECT_EQ(effects("switch it on.mp3"), 0u);

    // No milk yet: the cup stays where it is.
    size_t taps = effects(kTapSound);
    const engine::Vec2 cupAt = node("cup")->position();
    drag(centreOf(node("cup")), onScreen({400, 400}));
    EXPECT_EQ(effects(kTapSound), taps);
    EXPECT_EQ(view->dragMode(), 0);
    EXPECT_EQ(node("cup")->position(), cupAt);

    pourMilk();
    EXPECT_EQ(sprite("cup")->opacity(), Coffie_view::kCupWithMilk);
    addSugar();
    EXPECT_EQ(game.findByName("sugar_cube"), nullptr);  // it went into the coffee

    feedCookie(2);
    EXPECT_EQ(view->cookiesEaten(), 1);
    EXPECT_EQ(cookiesLeft(), 3);
    EXPECT_EQ(effects("Boy_eat.mp3"), 1u);  // every customer crunches with the same voice
    EXPECT_EQ(currentAnimation(view->customerNode()), "Eat");
    EXPECT_NE(game.findByName("eating_particle"), nullptr);
    game.wait(GetAnimationDuration(view->customerNode(), "Eat") + 0.1);

    serve();
    ASSERT_TRUE(view->cupServed());
    EXPECT_EQ(effects("drink.mp3"), 1u);
    EXPECT_EQ(currentAnimation(view->customerNode()), "Drink");
    game.wait(GetAnimationDuration(view->customerNode(), "Drink") + 0.2);
    EXPECT_EQ(view->completions(), 1);
    EXPECT_TRUE(IsLevelCompleted);
    EXPECT_NE(game.findByName("snow"), nullptr);
    EXPECT_EQ(effects(kThanks), 1u);
    EXPECT_FALSE(view->isCompleted());  // no overlay in the coffee corner

    // 3.5 s later the settings button pulses; through it and Yes the child is back on the hub.
    game.wait(3.5);
    EXPECT_GT(view->settingsButton()->numberOfRunningActions(), 0);
    leaveThroughYes(view->settingsButton(), 3, 5);
}

// With every cookie eaten no touch hides the hand that leads from the cup to the mouth; once the
// cup is served, that hand and every other hint of the corner stop and stay out of sight.
TEST_F(CoffeeTest, FromTheHubAllCookiesThenTheCupAndEveryHintStopsOnceServed) {
    ASSERT_NE(playFromHub(4, 1, 5), nullptr);
    game.wait(1.2);
    for (int index = 0; index < Coffie_view::kCookies; ++index) {
        feedCookie(index);
        game.wait(GetAnimationDuration(view->customerNode(), "Eat") + 0.1);
    }
    ASSERT_EQ(view->cookiesEaten(), Coffie_view::kCookies);
    brew();
    game.wait(2.2);
    pourMilk();
    auto* toTheMouth = dynamic_cast<HintAnimation*>(node("hint_c"));
    ASSERT_NE(toTheMouth, nullptr);
    game.wait(0.5);
    ASSERT_TRUE(toTheMouth->isShowing()) << "no hand from the cup to the customer after the milk";

    serve();
    ASSERT_TRUE(view->cupServed());
    for (double after : {0.0, 1.0, 6.0}) {
        game.wait(after);
        for (const char* name : {"hint_a", "hint_b", "hint_c"}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(after) + " s after serving");
            auto* hint = dynamic_cast<HintAnimation*>(node(name));
            ASSERT_NE(hint, nullptr);
            EXPECT_FALSE(hint->isShowing());
            EXPECT_EQ(hint->hand()->numberOfRunningActions(), 0);
            EXPECT_EQ(hint->pointerArrow()->numberOfRunningActions(), 0);
        }
    }
    EXPECT_EQ(view->completions(), 1);
}

TEST_F(CoffeeTest, TheServedCupIsServedOnceAndTheCornerCompletesOnce) {
    ASSERT_TRUE(open());
    brew();
    game.wait(2.2);
    brew();  // a second tap on the handle: the coffee is made already
    EXPECT_EQ(effects("machine on off.mp3"), 1u);
    pourMilk();
    serve();
    ASSERT_TRUE(view->cupServed());
    game.wait(GetAnimationDuration(view->customerNode(), "Drink") + 0.5);
    ASSERT_EQ(view->completions(), 1);
    game.wait(3.6);

    // The cup, back on the counter under the customer, is touched and carried to the mouth again.
    for (int again = 0; again < 2; ++again) {
        size_t taps = effects(kTapSound);
        serve();
        EXPECT_EQ(effects(kTapSound), taps);
        game.wait(0.3);
    }
    game.wait(4.0);
    EXPECT_EQ(effects("drink.mp3"), 1u);
    EXPECT_EQ(view->completions(), 1);
    EXPECT_EQ(game.findNodes([](const engine::Node& n) { return n.name() == "snow"; }).size(), 1u);
    EXPECT_EQ(effects(kThanks), 1u);
    EXPECT_EQ(view->settingsButton()->numberOfRunningActionsByTag(kPulseEffectTag), 1);

    // More milk in the served cup: no hand points the way to the customer any more.
    pourMilk();
    HintAnimation* hint = dynamic_cast<HintAnimation*>(node("hint_c"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->hand()->numberOfRunningActions(), 0);
}

TEST_F(CoffeeTest, OneCookieOnOneJointAndATouchThatTakesACookieDoesNothingElse) {
    ASSERT_TRUE(open());
    brew();
    game.wait(2.2);
    b2World* world = view->physicsWorld();

    // Finger 0 holds cookie 0; finger 1 on cookie 1 takes nothing and makes no second joint.
    engine::Vec2 first = onScreen(node("cookies[0]")->position());
    press(first);
    ASSERT_TRUE(view->isDragging());
    b2MouseJoint* joint = view->mouseJoint();
    EXPECT_EQ(view->heldCookieTag(), 1000);
    secondFingerDown(onScreen(node("cookies[1]")->position()));
    game.frames(1);
    EXPECT_EQ(view->mouseJoint(), joint);
    EXPECT_EQ(view->heldCookieTag(), 1000);
    EXPECT_EQ(world->GetJointCount(), 1);
    // Nor does it pick up the jug.
    secondFingerDown(centreOf(node("milk_jug")));
    game.frames(1);
    EXPECT_EQ(view->dragMode(), 0);
    secondFingerUp(centreOf(node("milk_jug")));
    game.frames(1);
    EXPECT_TRUE(view->isDragging());  // the other finger's lift lets nothing go
    release(first);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(world->GetJointCount(), 0);
    game.wait(1.0);

    // A cookie lying over the jug: the touch takes the cookie and leaves the jug alone.
    b2Body* cookie = nullptr;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) cookie = b;
    ASSERT_NE(cookie, nullptr);
    engine::Vec2 jug = node("milk_jug")->position();
    cookie->SetTransform(b2Vec2(jug.x / 32.0f, (jug.y + 60.0f) / 32.0f), 0.0f);
    cookie->SetGravityScale(0.0f);
    game.frames(1);
    press(onScreen({jug.x, jug.y + 60.0f}));
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(view->dragMode(), 0);
    release(onScreen({jug.x, jug.y + 60.0f}));
    EXPECT_EQ(world->GetJointCount(), 0);
}

TEST_F(CoffeeTest, SugarCubeTagsStayBelowTheCookiesAndSpentCubesLeave) {
    ASSERT_TRUE(open());
    brew();
    game.wait(2.2);
    const engine::Vec2 jar = centreOf(node("sugar_jar"));
    for (int cube = 1; cube <= 1001; ++cube) {
        game.tap(jar);  // each cube taken and let go at once falls off the picture
        ASSERT_LT(view->nextSugarTag(), Coffie_view::kFirstCookieTag) << "cube " << cube;
    }
    EXPECT_EQ(view->nextSugarTag(), 3);  // 999 tags, then round again
    game.wait(0.5);
    EXPECT_TRUE(game.findNodes([](const engine::Node& n) { return n.name() == "sugar_cube"; }).empty());

    // The cookies still answer to their own tags.
    feedCookie(0);
    EXPECT_EQ(view->cookiesEaten(), 1);
}

// A cookie eaten just before the idle timer was due: the new idle schedule replaces the pending
// one, so the customer chews, cheers and settles before the next idle animation.
TEST_F(CoffeeTest, EatingRestartsTheIdleCycleAfterTheMeal) {
    ASSERT_TRUE(open());
    game.wait(5.0 - 1.2 - 2 * kFrame - 0.5);  // the first idle animation is due 5 s after opening
    feedCookie(1, 60, false);
    ASSERT_EQ(view->cookiesEaten(), 1);
    engine::SkeletonAnimation* customer = view->customerNode();
    const float eat = GetAnimationDuration(customer, "Eat");
    ASSERT_GT(eat, 1.0f);
    game.wait(0.9);  // past the old due time
    EXPECT_EQ(currentAnimation(customer), "Eat");
    const std::string animations[] = {"Eat", "Happy5", "Happy6", "Idle_EB"};
    const float meal =
        eat + GetAnimationDuration(customer, "Happy6") + GetAnimationDuration(customer, "Idle_EB");
    for (double t = 0.9; t < meal - 0.3; t += 0.25) {
        std::string now = currentAnimation(customer);
        EXPECT_NE(std::find(std::begin(animations), std::end(animations), now), std::end(animations))
            << now << " at " << t << " s into the meal";
        game.wait(0.25);
    }
    release(onScreen({400, 450}));
}

TEST_F(CoffeeTest, EachPourReplaysTheMilkAndAReleasedJugGoesBackDown) {
    ASSERT_TRUE(open());
    brew();
    game.wait(2.2);
    // Released away from the cup: the jug drops to the counter line under the finger.
    drag(centreOf(node("milk_jug")), onScreen({500, 500}));
    game.wait(0.3);
    EXPECT_FLOAT_EQ(node("milk_jug")->positionY(), 120);
    EXPECT_EQ(sprite("cup")->opacity(), 254);
    pourMilk();
    EXPECT_EQ(sprite("cup")->opacity(), Coffie_view::kCupWithMilk);
    size_t pours = game.soundEvents("play_effect", "coffee Pour.mp3").size();
    game.wait(0.5);
    pourMilk();
    EXPECT_EQ(game.soundEvents("play_effect", "coffee Pour.mp3").size(), pours + 1);
}

// The completion switches input off for 3.4 s; a finger lifted then is never heard. When that
// finger comes down again it lets go of what it held instead of finding everything locked.
TEST_F(CoffeeTest, AHoldWhoseLiftWasLostIsLetGoByThatFingersNextTouch) {
    ASSERT_TRUE(open());
    brew();
    game.wait(2.2);
    engine::Vec2 jug = centreOf(node("milk_jug"));
    press(jug);
    slideTo(jug, onScreen({500, 450}));
    ASSERT_EQ(view->dragMode(), 1);
    engine::EventDispatcher& input = engine::Director::instance().eventDispatcher();
    input.setEnabled(false);
    release(onScreen({500, 450}));  // lost
    input.setEnabled(true);
    ASSERT_EQ(view->dragMode(), 1);

    press(onScreen({500, 450}));
    release(onScreen({500, 450}));
    EXPECT_EQ(view->dragMode(), 0);
    game.wait(0.3);
    EXPECT_FLOAT_EQ(node("milk_jug")->positionY(), 120);  // back down on the counter
    feedCookie(3);
    EXPECT_EQ(view->cookiesEaten(), 1);
}

// The hub only sends customers 1 to 3; with any other number there is nobody at the counter, and
// the coffee can still be made and served.
TEST_F(CoffeeTest, WithoutACustomerTheCoffeeIsStillServedAndCompletes) {
    ASSERT_TRUE(open(7));
    EXPECT_EQ(view->customerNode(), nullptr);
    brew();
    game.wait(2.2);
    pourMilk();
    feedCookie(0);
    EXPECT_EQ(view->cookiesEaten(), 1);
    serve();
    EXPECT_TRUE(view->cupServed());
    game.wait(0.5);
    EXPECT_EQ(view->completions(), 1);
    EXPECT_TRUE(IsLevelCompleted);
}
