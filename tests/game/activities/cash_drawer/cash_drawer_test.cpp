// The cash drawer opened on its own (as the checkout pushes it): every payment case paid piece by
// piece, the pieces that must not count, the close that happens once, and the one pop.

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "activities/cash_drawer/payment_collection.h"
#include "activities/checkout/buying_view.h"
#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "support/game_driver.h"
#include "toolkit/particle_setup.h"

using engine::Vec2;
using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class CashDrawer : public ::testing::Test {
protected:
    GameDriver& game() { return *driver_; }

    // A fresh game whose drawer hands over `paymentCase` (the first seed that draws it). With
    // `onCounter` the drawer is pushed on the checkout, as in play; otherwise on the title.
    void openCase(int paymentCase, bool onCounter = false) {
        // The seed found for a case is remembered, so a test that opens it again goes straight there.
        static std::map<std::pair<int, bool>, uint32_t> found;
        auto known = found.find({paymentCase, onCounter});
        for (uint32_t seed = known == found.end() ? 1 : known->second; seed <= 64; ++seed) {
            drawer = nullptr;
            driver_.reset();
            GameDriver::Options options;
            options.seed = seed;
            driver_.emplace(options);
            if (onCounter) {
                counter = dynamic_cast<BuyingView*>(game().openActivity(1, 1));
                engine::Director::instance().pushScene(activity::createScene("payment_collection"));
                game().frames(1);
                drawer = dynamic_cast<payment_collection*>(game().findByClass("payment_collection"));
            } else {
                drawer = dynamic_cast<payment_collection*>(game().openActivity("payment_collection"));
            }
            ASSERT_NE(drawer, nullptr);
            if (drawer->paymentCase() == paymentCase) {
                found[{paymentCase, onCounter}] = seed;
                return;
            }
        }
        FAIL() << "no seed up to 64 draws payment case " << paymentCase;
    }

    Vec2 onScreen(Vec2 p) const { return drawer->convertToWorldSpace(p); }
    Vec2 pieceOnScreen(int k) const { return onScreen(drawer->piece(k)->position()); }
    // Where the finger goes for piece k to sit in the middle of compartment `box`.
    Vec2 fingerFor(engine::Rect box) const {
        return onScreen({box.midX(), box.midY() - payment_collection::kPieceLift});
    }
    void pay(int k) {
        Vec2 from = pieceOnScreen(k);
        Vec2 to = fingerFor(drawer->compartment(k));
        game().drag(from.x, from.y, to.x, to.y, 0.3);
        ASSERT_TRUE(drawer->isPlaced(k)) << "piece " << k;
    }
    size_t effects(const std::string& file) { return game().soundEvents("play_effect", file).size(); }

    std::optional<GameDriver> driver_;
    payment_collection* drawer = nullptr;
    BuyingView* counter = nullptr;
};

struct PaymentCase {
    int number;
    std::vector<int> shown;
};

TEST_F(CashDrawer, EveryCaseClosesExactlyWhenItsLastPieceIsInAndPopsOnce) {
    const PaymentCase cases[] = {{1, {1, 2, 3, 4, 5, 6}}, {2, {1, 2, 5, 6}}, {3, {3, 5, 6}}, {4, {1, 2, 3}}};
    for (const PaymentCase& c : cases) {
        SCOPED_TRACE("payment case " + std::to_string(c.number));
        openCase(c.number);
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(payment_collection::neededFor(c.number), static_cast<int>(c.shown.size()));
        for (int k = 1; k <= payment_collection::kPieces; ++k) {
            bool shown = std::find(c.shown.begin(), c.shown.end(), k) != c.shown.end();
            EXPECT_EQ(drawer->piece(k)->isVisible(), shown) << "piece " << k;
        }
        EXPECT_EQ(static_cast<engine::Node*>(payment_parti.get()), game().findByName("particle_layer"));
        game().wait(1.0);
        EXPECT_EQ(effects("it's billing time collect the cash.mp3"), 1u);

        size_t coins = 0;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            int k = c.shown[i];
            pay(k);
            game().wait(0.35 + 2 * kFrame);  // flown in and shrunk away
            EXPECT_FLOAT_EQ(drawer->piece(k)->positionX(), 100000);
            if (k >= 4) ++coins;
            EXPECT_EQ(effects("Coin Put in Drawer.mp3"), coins);
            bool last = i + 1 == c.shown.size();
            EXPECT_EQ(drawer->isClosing(), last) << "after piece " << k;
        }
        EXPECT_EQ(drawer->placedCount(), static_cast<int>(c.shown.size()));
        EXPECT_EQ(effects("thanks for the shopping.mp3"), 1u);
        // The drawer slides shut under the register top 0.5 s to 1.0 s after the last piece (0.35 s
        // of that are gone), and the scene pops at 1.3 s.
        game().wait(0.65 + 2 * kFrame);
        EXPECT_NEAR(drawer->drawer()->positionY(), 667, 0.5);
        EXPECT_NE(game().findByClass("payment_collection"), nullptr);
        game().wait(0.3 + 2 * kFrame);
        EXPECT_EQ(game().findByClass("payment_collection"), nullptr);
        EXPECT_NE(game().findByClass("Main_Screen"), nullptr);  // one scene popped, the title shows
        EXPECT_EQ(effects("thanks for the shopping.mp3"), 1u);
    }
}

TEST_F(CashDrawer, APieceOnAnotherCompartmentFliesBackAndInputRests) {
    openCase(1);
    ASSERT_NE(drawer, nullptr);
    Vec2 start = drawer->piece(1)->position();
    Vec2 from = pieceOnScreen(1);
    Vec2 to = fingerFor(drawer->compartment(5));
    game().drag(from.x, from.y, to.x, to.y, 0.3);
    EXPECT_FALSE(drawer->isPlaced(1));
    EXPECT_EQ(drawer->placedCount(), 0);
    EXPECT_TRUE(drawer->settingsButton()->isVisible());
    // The whole game ignores touches for 0.25 s.
    EXPECT_FALSE(engine::Director::instance().eventDispatcher().isEnabled());
    game().wait(0.25 + 2 * kFrame);
    EXPECT_TRUE(engine::Director::instance().eventDispatcher().isEnabled());
    EXPECT_EQ(drawer->piece(1)->position(), start);
    EXPECT_EQ(drawer->piece(1)->localZOrder(), 1);
}

TEST_F(CashDrawer, ThePieceIsDrawnAboveTheFingerAndTheNoteOverTheCoinIsTakenFirst) {
    openCase(1);
    ASSERT_NE(drawer, nullptr);
    // Note 3 and coin 4 lie on one spot, the coin above: the note is taken.
    ASSERT_EQ(drawer->piece(3)->position(), drawer->piece(4)->position());
    Vec2 both = pieceOnScreen(3);
    game().down(both.x, both.y);
    ASSERT_EQ(drawer->heldPiece(), 3);
    EXPECT_EQ(drawer->piece(3)->localZOrder(), 10);
    Vec2 finger = onScreen({800, 700});
    game().move(finger.x, finger.y);
    EXPECT_NEAR(drawer->piece(3)->positionX(), 800, 0.01);
    EXPECT_NEAR(drawer->piece(3)->positionY(), 775, 0.01);
    EXPECT_FALSE(drawer->settingsButton()->isVisible());
    game().up(finger.x, finger.y);
}

TEST_F(CashDrawer, APlacedPieceCannotBeTakenAgainDuringItsFlight) {
    openCase(2);
    ASSERT_NE(drawer, nullptr);
    pay(1);  // note 1 lies over coin 5's spot and is tested first
    pay(5);
    ASSERT_EQ(drawer->placedCount(), 2);
    // Caught again half-way in and pushed into its compartment once more: it still counts once.
    for (int frame = 1; frame <= 18; frame += 4) {
        game().frames(4);
        Vec2 flying = pieceOnScreen(5);
        game().down(flying.x, flying.y);
        EXPECT_EQ(drawer->heldPiece(), 0) << "frame " << frame;
        Vec2 in = fingerFor(drawer->compartment(5));
        game().move(in.x, in.y);
        game().up(in.x, in.y);
    }
    EXPECT_EQ(drawer->placedCount(), 2);
    pay(2);
    EXPECT_FALSE(drawer->isClosing());
    pay(6);
    game().frames(1);
    EXPECT_TRUE(drawer->isClosing());
    EXPECT_EQ(drawer->placedCount(), 4);
}

// The popup's Yes and the drawer's own pop due in the same frame take the drawer and the counter
// away, as Yes always does, and nothing more: the scene under the counter stays.
TEST_F(CashDrawer, YesFromThePopupWhileTheDrawerClosesLeavesTheCounterOnce) {
    // Over a range of tap times the two pops meet in one frame at least once (at 40 frames).
    for (int lateFrames = 36; lateFrames <= 44; lateFrames += 2) {
        SCOPED_TRACE("settings tapped " + std::to_string(lateFrames) + " frames after the last piece");
        openCase(4, true);
        ASSERT_NE(counter, nullptr);
        engine::Node* under = engine::Director::instance().sceneStack().front();
        for (int k : {1, 2, 3}) pay(k);
        game().frames(lateFrames);
        game().tap(GameDriver::screenCentre(drawer->settingsButton()));
        game().wait(0.4 + 2 * kFrame);
        engine::Node* yes = game().findByName("yes_button");
        if (!yes) continue;  // the drawer popped before the popup came
        game().tap(GameDriver::screenCentre(yes));
        game().wait(1.0);
        EXPECT_EQ(game().findByClass("payment_collection"), nullptr);
        EXPECT_EQ(game().findByClass("BuyingView"), nullptr);
        EXPECT_EQ(game().runningScene(), under);
    }
}

// Yes takes the activity that opened the drawer with it, and nothing else: a drawer pushed on a
// scene that is no activity leaves that scene showing.
TEST(CashDrawerAlone, YesTakesOnlyTheDrawerFromASceneThatIsNoActivity) {
    GameDriver game;
    game.launch();
    game.wait(1.2);
    auto plain = engine::Scene::create();
    engine::Scene* under = plain.get();
    engine::Director::instance().pushScene(std::move(plain));
    engine::Director::instance().pushScene(activity::createScene("payment_collection"));
    game.frames(1);
    auto* drawer = dynamic_cast<payment_collection*>(game.findByClass("payment_collection"));
    ASSERT_NE(drawer, nullptr);
    game.wait(1.0);
    game.tap(GameDriver::screenCentre(drawer->settingsButton()));
    game.wait(0.4 + 2 * kFrame);
    engine::Node* yes = game.findByName("yes_button");
    ASSERT_NE(yes, nullptr);
    game.tap(GameDriver::screenCentre(yes));
    game.wait(0.5 + 3 * kFrame);
    EXPECT_EQ(game.findByClass("payment_collection"), nullptr);
    EXPECT_EQ(game.runningScene(), under);
    game.wait(0.5);
    EXPECT_EQ(game.runningScene(), under);
}

TEST_F(CashDrawer, NoFromThePopupLetsTheDrawerCloseAndPopByItself) {
    openCase(3, true);
    ASSERT_NE(counter, nullptr);
    for (int k : {3, 5, 6}) pay(k);
    game().wait(0.2);
    game().tap(GameDriver::screenCentre(drawer->settingsButton()));
    game().wait(0.4 + 2 * kFrame);
    engine::Node* no = game().findByName("no_button");
    ASSERT_NE(no, nullptr);
    game().wait(2.0);  // the drawer waits while the popup is up
    EXPECT_NE(game().findByClass("payment_collection"), nullptr);
    game().tap(GameDriver::screenCentre(no));
    game().wait(0.4 + 1.3);
    EXPECT_EQ(game().findByClass("payment_collection"), nullptr);
    EXPECT_EQ(game().runningScene(), counter->parent());
}

TEST_F(CashDrawer, BackKeyDoesNothing) {
    openCase(1);
    ASSERT_NE(drawer, nullptr);
    game().wait(1.2);
    game().keyBack();
    game().frames(2);
    EXPECT_EQ(game().findByClass("payment_collection"), drawer);
}

}  // namespace
