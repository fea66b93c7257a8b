// Chocolate bagging: played from the hub to the overlay and back, then the edges by opening the
// activity directly. Under physics the tests look at what the game decided (drops, bodies left,
// pictures, sounds, the overlay), never at where a chocolate came to rest.

#include <box2d/box2d.h>

#include "app/globals.h"
#include "chocolate_fixture.h"
#include "engine/skeleton/skeleton_animation.h"
#include "physics/physics_bodies.h"
#include "screens/hub/level_screen.h"
#include "toolkit/hint_animation.h"

using chocolate_test::ChocolateTest;

namespace {

constexpr double kFrame = 1.0 / 60.0;
const char* const kScoopSound = "Cookies_Scoop.mp3";
const char* const kDropSound = "Chocolates_Put In jar.mp3";
const char* const kTapSound = "Tap Button.mp3";
const char* const kThanks = "thank you so much for your help.mp3";
constexpr int kWalls = 3;
// From the tip of the third drop: 0.5 s turning, BagPack 2 s later, the bag turns and changes
// picture 1.2 s after that. tipIntoBag has already waited 1.1 s of it.
constexpr double kUntilClosedAfterTip = 0.5 + 2.0 + 1.2 - 1.1 + 3 * kFrame;

int restingInBag(const Chocolateview* view) {
    int n = 0;
    for (int kind = 1; kind <= Chocolateview::kKinds; ++kind)
        for (int slot = 0; slot < Chocolateview::kMaxSlots; ++slot)
            if (engine::Sprite* c = view->candy(kind, slot); c && c->parent() == view->bagSprite()) ++n;
    return n;
}

}  // namespace

TEST_F(ChocolateTest, FromTheHubThreeScoopsThenTheClosedBagToTheCustomerAndBackToTheHub) {
    ASSERT_NE(playFromHub(6, 2, 3), nullptr);
    EXPECT_EQ(Which_char, 2);
    game.wait(2.6);  // the scoop slides in after 2 s
    EXPECT_EQ(effects("put the chocolates into the bag.mp3"), 1u);
    EXPECT_FLOAT_EQ(view->scoopSprite()->positionX(), 967);

    scoopInto(1);
    scoopInto(2);
    EXPECT_EQ(view->dropCount(), 2);

    // The bag is not ready yet: a tap on it does nothing.
    const engine::Vec2 bagAt = view->bagSprite()->position();
    size_t taps = effects(kTapSound);
    engine::Vec2 onBag = centreOf(view->bagSprite());
    press(onBag);
    release(onBag);
    EXPECT_EQ(effects(kTapSound), taps);
    EXPECT_EQ(view->dragMode(), 0);
    EXPECT_EQ(view->bagSprite()->position(), bagAt);

    scoopInto(3);
    EXPECT_EQ(view->dropCount(), 3);
    EXPECT_EQ(effects(kScoopSound), 3u);
    EXPECT_EQ(effects(kDropSound), 3u);
    game.wait(kUntilClosedAfterTip);
    ASSERT_TRUE(view->bagClosed());
    EXPECT_EQ(view->bagSprite()->fileName(), "chocolateview_closebag.png");
    EXPECT_TRUE(view->candyBodies().empty());
    EXPECT_EQ(restingInBag(view), 9);  // the first scoop of each pile carries three

    deliverBag();
    EXPECT_EQ(effects(kThanks), 1u);
    EXPECT_EQ(view->customerNode()->getCurrent(1)->animationName(), "Happy6");
    ASSERT_TRUE(view->isCompleted());
    EXPECT_TRUE(IsLevelCompleted);
    EXPECT_FLOAT_EQ(view->settingsButton()->positionX(), 100000);

    // The overlay's button answers once its backdrop has faded in; Yes pops back to the hub.
    game.wait(3.2);
    engine::Node* button =
        view->getChildByTag(Chocolateview::kCompletionOverlayTag)->getChildByName("settings_button");
    ASSERT_NE(button, nullptr);
    leaveThroughYes(button, 2, 3);
}

TEST_F(ChocolateTest, AfterTheThirdDropTheScoopIsOutOfPlayEvenWhileItLeaves) {
    ASSERT_TRUE(open());
    scoopInto(1);
    scoopInto(2);
    scoopInto(3);
    ASSERT_EQ(view->dropCount(), 3);

    // At rest, then halfway through its exit: the scoop no longer answers.
    size_t taps = effects(kTapSound);
    for (double wait : {0.1, 0.5 + 2.0 + 1.2 - 1.1 - 0.1 - 2 * kFrame}) {
        game.wait(wait);
        engine::Vec2 at = centreOf(view->scoopSprite());
        press(at);
        slideTo(at, fingerForTip({246, 237}));  // over pile 1
        release(fingerForTip({246, 237}));
        EXPECT_EQ(effects(kTapSound), taps);
        EXPECT_EQ(view->dragMode(), 0);
    }
    EXPECT_EQ(view->kindScoops(1), 1);
    EXPECT_EQ(view->scoopSprite()->tag(), Chocolateview::kScoopEmptyTag);
    game.wait(1.0);
    EXPECT_GT(view->scoopSprite()->positionX(), 1900);  // it slid off to the right
    EXPECT_TRUE(view->bagClosed());
    EXPECT_EQ(view->dropCount(), 3);
}

TEST_F(ChocolateTest, TheOpenBagCannotBeDeliveredWhileItCloses) {
    ASSERT_TRUE(open());
    scoopInto(4);
    scoopInto(5);
    scoopInto(6);
    ASSERT_EQ(view->dropCount(), 3);
    ASSERT_FALSE(view->bagClosed());

    deliverBag();  // the bag is still open and the closing is under way
    EXPECT_FALSE(view->isCompleted());
    EXPECT_EQ(effects(kThanks), 0u);
    EXPECT_FALSE(IsLevelCompleted);

    game.wait(kUntilClosedAfterTip);
    ASSERT_TRUE(view->bagClosed());
    deliverBag();
    EXPECT_TRUE(view->isCompleted());
    EXPECT_EQ(effects(kThanks), 1u);
    // Nothing under the overlay answers any more.
    size_t taps = effects(kTapSound);
    game.wait(0.5);
    press(centreOf(view->bagSprite()));
    release(centreOf(view->bagSprite()));
    EXPECT_EQ(effects(kTapSound), taps);
}

// The falling chocolates carry tags 0 to 8 like the empty scoop (1); closing the bag removes them
// by their bodies and the scoop stays.
TEST_F(ChocolateTest, ClosingTheBagRemovesTheFallingChocolatesAndNothingElse) {
    ASSERT_TRUE(open());
    scoopInto(1);
    scoopInto(5);
    EXPECT_EQ(view->candyBodies().size(), 6u);
    scoopInto(6);
    ASSERT_EQ(view->candyBodies().size(), 9u);
    EXPECT_EQ(view->physicsWorld()->GetBodyCount(), kWalls + 9);

    game.wait(kUntilClosedAfterTip);
    ASSERT_TRUE(view->bagClosed());
    EXPECT_TRUE(view->candyBodies().empty());
    EXPECT_EQ(view->physicsWorld()->GetBodyCount(), kWalls);
    EXPECT_EQ(game.findByName("falling_candy"), nullptr);
    ASSERT_NE(game.findByName("scoop"), nullptr);
    EXPECT_EQ(view->scoopSprite()->parent(), view);
    EXPECT_EQ(restingInBag(view), 9);
    for (int slot = 0; slot < 3; ++slot) EXPECT_FLOAT_EQ(view->candy(1, slot)->scaleX(), 0.8f);

    // The next touches work on the pictures that are still there.
    deliverBag();
    EXPECT_TRUE(view->isCompleted());
}

// Each pile gives each chocolate once: three scoops take slots 0-2, 3-5, then 6 and 7; the
// third scoop from pile 4 (six chocolates) comes up empty and still counts as a drop.
struct PileCase {
    int kind;
    int inBag;
    int onTable;
};

class ChocolatePile : public ChocolateTest, public ::testing::WithParamInterface<PileCase> {};

TEST_P(ChocolatePile, ThreeScoopsFromOnePileTakeEachChocolateOnce) {
    const PileCase c = GetParam();
    ASSERT_TRUE(open());
    for (int s = 1; s <= 3; ++s) {
        scoopInto(c.kind);
        EXPECT_EQ(view->kindScoops(c.kind), s);
        EXPECT_EQ(view->dropCount(), s);
    }
    EXPECT_EQ(static_cast<int>(view->candyBodies().size()), c.inBag);
    EXPECT_EQ(restingInBag(view), c.inBag);
    int onTable = 0;
    for (int slot = 0; slot < Chocolateview::kMaxSlots; ++slot)
        if (engine::Sprite* candy = view->candy(c.kind, slot); candy && candy->parent() == view) ++onTable;
    EXPECT_EQ(onTable, c.onTable);
    game.wait(kUntilClosedAfterTip);
    EXPECT_TRUE(view->bagClosed());
}

INSTANTIATE_TEST_SUITE_P(Piles, ChocolatePile,
                         ::testing::Values(PileCase{2, 8, 0}, PileCase{4, 6, 0}, PileCase{1, 8, 5},
                                           PileCase{5, 8, 1}));

TEST_F(ChocolateTest, AFullScoopIsNotFilledAgainAndAnEmptyOneEmptiesNothing) {
    ASSERT_TRUE(open());
    // Empty over the bag's mouth: no tip, no drop.
    tipIntoBag();
    EXPECT_EQ(view->dropCount(), 0);
    EXPECT_EQ(effects(kDropSound), 0u);

    fillFrom(3);
    ASSERT_EQ(view->scoopSprite()->tag(), Chocolateview::kScoopFullTag);
    // Dropped on pile 2 while full: nothing more goes in.
    engine::Vec2 from = onScreen(view->scoopSprite()->position());
    engine::Rect pile2 = Chocolateview::pileRect(2);
    engine::Vec2 to = fingerForTip({pile2.midX(), pile2.midY()});
    press(from);
    slideTo(from, to);
    release(to);
    EXPECT_EQ(view->currentKind(), 3);
    EXPECT_EQ(view->kindScoops(2), 0);
    EXPECT_EQ(effects(kScoopSound), 1u);

    // The tip dropped where piles 1 and 4 meet fills from pile 1, the lower number.
    tipIntoBag();
    ASSERT_EQ(view->dropCount(), 1);
    from = onScreen(view->scoopSprite()->position());
    to = fingerForTip({200, 168.5f});
    press(from);
    slideTo(from, to);
    release(to);
    EXPECT_EQ(view->currentKind(), 1);
    EXPECT_EQ(view->kindScoops(4), 0);
}

// A chocolate that bounces out of the bag and leaves the bottom of the screen is removed, body
// and picture; its copy still shows in the closed bag.
TEST_F(ChocolateTest, AChocolateThatFallsOffTheScreenIsRemovedAndStillShowsInTheBag) {
    ASSERT_TRUE(open());
    scoopInto(1);
    ASSERT_EQ(view->candyBodies().size(), 3u);
    b2Body* stray = view->candyBodies().front();
    stray->SetTransform(b2Vec2(20.0f, -1.0f), 0.0f);  // knocked out, below the floor
    game.frames(1);
    EXPECT_EQ(view->candyBodies().size(), 2u);
    EXPECT_EQ(view->physicsWorld()->GetBodyCount(), kWalls + 2);
    EXPECT_EQ(game.findNodes([](const engine::Node& n) { return n.name() == "falling_candy"; }).size(), 2u);

    scoopInto(2);
    scoopInto(3);
    game.wait(kUntilClosedAfterTip);
    ASSERT_TRUE(view->bagClosed());
    EXPECT_EQ(restingInBag(view), 9);
    for (int slot = 0; slot < 3; ++slot) EXPECT_FLOAT_EQ(view->candy(1, slot)->scaleX(), 0.8f);
}

TEST_F(ChocolateTest, OnlyTheFirstTouchOnTheScoopShowsThePileHint) {
    ASSERT_TRUE(open());
    HintAnimation* hint = dynamic_cast<HintAnimation*>(game.findByName("hint_layer_1"));
    ASSERT_NE(hint, nullptr);
    engine::Vec2 at = centreOf(view->scoopSprite());
    press(at);
    game.wait(0.2);
    // The arrow bobs up from (527, 344) over the piles.
    EXPECT_FLOAT_EQ(hint->pointerArrow()->positionX(), 527);
    EXPECT_NEAR(hint->pointerArrow()->positionY(), 344 + 7.5, 7.5);
    release(at);
    EXPECT_EQ(hint->pointerArrow()->position(), HintAnimation::kPointerParking);
    at = centreOf(view->scoopSprite());
    press(at);
    game.wait(0.2);
    EXPECT_EQ(hint->pointerArrow()->position(), HintAnimation::kPointerParking);
    release(at);
}

TEST_F(ChocolateTest, WithoutACustomerTheBagIsStillDelivered) {
    ASSERT_TRUE(open(0));
    EXPECT_EQ(view->customerNode(), nullptr);
    scoopInto(4);
    scoopInto(5);
    scoopInto(6);
    game.wait(kUntilClosedAfterTip);
    deliverBag();
    EXPECT_TRUE(view->isCompleted());
    EXPECT_TRUE(IsLevelCompleted);
}
