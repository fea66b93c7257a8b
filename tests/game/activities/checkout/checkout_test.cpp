// The checkout counter played as a child would: from the hub with a customer at spot 4, every
// product over the scanner, the cash drawer on top, back at the counter, the bill into the
// customer's hand, the overlay and Yes back to the hub. Edge cases open the counter directly.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>

#include "activities/cash_drawer/payment_collection.h"
#include "activities/checkout/buying_view.h"
#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "support/activity_trip.h"
#include "support/game_driver.h"
#include "support/temp_folder.h"

using engine::Vec2;
using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;
const Vec2 kScannerMiddle{BuyingView::kScannerWindow.midX(), BuyingView::kScannerWindow.midY()};
const Vec2 kHandMiddle{BuyingView::kCustomerHand.midX(), BuyingView::kCustomerHand.midY()};

class Checkout : public ::testing::Test {
protected:
    // The counter opened straight away for customer 1, settled past its 3 s opening lock (the
    // first product is on the belt then).
    void openCounter(bool settle = true) {
        view = dynamic_cast<BuyingView*>(game().openActivity(1, 1));
        ASSERT_NE(view, nullptr);
        if (settle) game().wait(3.0 + 2 * kFrame);
    }

    Vec2 onScreen(const engine::Node* layer, Vec2 p) const { return layer->convertToWorldSpace(p); }
    Vec2 productOnScreen(int k) const { return onScreen(view, view->item(k)->position()); }
    // The bill stands on its bottom edge: its middle is half its height above its position.
    Vec2 billOnScreen() const {
        engine::Sprite* bill = view->billSprite();
        return onScreen(view, bill->position() + Vec2{0, bill->contentSize().height / 2});
    }
    size_t effects(const std::string& file) const { return game().soundEvents("play_effect", file).size(); }

    // Drags the product on the belt into the scanner window and lets go; then waits for the next
    // product to arrive (or the drawer to come up after the last one).
    void scanCurrent() {
        int k = view->currentItem();
        Vec2 from = productOnScreen(k);
        Vec2 to = onScreen(view, kScannerMiddle);
        game().drag(from.x, from.y, to.x, to.y, 0.3);
        ASSERT_EQ(view->item(k)->opacity(), BuyingView::kScanned) << "product " << k << " was not scanned";
        game().wait(3.5 + 2 * kFrame);  // the next ride ends 3.5 s after the scan
    }

    // The drawer on top: every shown piece into its own compartment, then its pop.
    void payEverything() {
        auto* drawer = dynamic_cast<payment_collection*>(game().findByClass("payment_collection"));
        ASSERT_NE(drawer, nullptr);
        for (int k = 1; k <= payment_collection::kPieces; ++k) {
            if (!drawer->piece(k)->isVisible()) continue;
            Vec2 from = onScreen(drawer, drawer->piece(k)->position());
            engine::Rect box = drawer->compartment(k);
            Vec2 to = onScreen(drawer, {box.midX(), box.midY() - payment_collection::kPieceLift});
            game().drag(from.x, from.y, to.x, to.y, 0.3);
            ASSERT_TRUE(drawer->isPlaced(k)) << "piece " << k;
        }
        game().wait(1.3 + 2 * kFrame);
    }

    GameDriver& game() { return *driver_; }
    const GameDriver& game() const { return *driver_; }
    // A fresh game with another random seed (one driver at a time).
    void restart(uint32_t seed) {
        view = nullptr;
        driver_.reset();
        GameDriver::Options options;
        options.seed = seed;
        driver_.emplace(options);
    }

    std::optional<GameDriver> driver_{std::in_place};
    BuyingView* view = nullptr;
};

TEST_F(Checkout, FromTheHubScanPayDeliverTheBillAndYesBackToTheHub) {
    lumi::testing::TempFolder shots;
    Level_Screen* hub = game().enterHub();
    ASSERT_NE(hub, nullptr);
    game().seatCustomer(1, 4);
    ASSERT_TRUE(hub->stationBusy(4));
    game().tapStation(1);
    view = lumi::testing::activityPushedByTheHub<BuyingView>(game());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Which_char, 1);
    game().wait(1.0);
    EXPECT_EQ(effects("let's scan the things.mp3"), 1u);
    game().wait(2.0 + 2 * kFrame);
    ASSERT_EQ(view->currentItem(), 1);
    EXPECT_NEAR(view->item(1)->positionX(), 150, 0.01);
    EXPECT_NEAR(view->item(1)->positionY(), 195, 0.01);
    ASSERT_TRUE(game().screenshot(shots.file("belt.png")));

    // The first product let go off the scanner goes back to the belt, lying down again.
    Vec2 from = productOnScreen(1);
    game().drag(from.x, from.y, 600, 500, 0.3);
    EXPECT_EQ(view->item(1)->opacity(), 255);
    game().wait(0.5 + 3 * kFrame);
    EXPECT_NEAR(view->item(1)->positionX(), 150, 0.5);
    EXPECT_NEAR(view->item(1)->positionY(), 195, 0.5);
    EXPECT_EQ(view->item(1)->fileName(), "Buyingview_object" + std::to_string(view->itemId(1)) + "_1.png");
    EXPECT_EQ(view->item(1)->localZOrder(), 1);

    const int count = view->itemCount();
    for (int k = 1; k <= count; ++k) {
        ASSERT_EQ(view->currentItem(), k);
        scanCurrent();
        EXPECT_EQ(effects("Barcode scanner.mp3"), static_cast<size_t>(k));
        EXPECT_EQ(effects("currency count.mp3"), static_cast<size_t>(k));
        EXPECT_NEAR(view->item(k)->positionX(), view->bagSpot(k).x, 0.5) << "product " << k;
        EXPECT_NEAR(view->item(k)->positionY(), view->bagSpot(k).y, 0.5) << "product " << k;
        EXPECT_EQ(view->item(k)->fileName(), "Buyingview_object" + std::to_string(view->itemId(k)) + ".png");
    }

    // The cash drawer is on top; one piece dropped on a wrong compartment flies back, one tapped
    // again during its flight does not count twice.
    auto* drawer = dynamic_cast<payment_collection*>(game().findByClass("payment_collection"));
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(game().runningScene(), drawer->parent());
    game().wait(1.0);
    EXPECT_EQ(effects("it's billing time collect the cash.mp3"), 1u);
    ASSERT_TRUE(game().screenshot(shots.file("drawer.png")));
    int stray = 0;
    for (int k : {1, 2, 5, 6})
        if (!stray && drawer->piece(k)->isVisible()) stray = k;
    ASSERT_NE(stray, 0);
    Vec2 strayStart = drawer->piece(stray)->position();
    engine::Rect wrong = drawer->compartment(stray <= 3 ? 5 : 1);
    from = onScreen(drawer, strayStart);
    Vec2 to = onScreen(drawer, {wrong.midX(), wrong.midY() - payment_collection::kPieceLift});
    game().drag(from.x, from.y, to.x, to.y, 0.3);
    EXPECT_FALSE(drawer->isPlaced(stray));
    EXPECT_EQ(drawer->placedCount(), 0);
    game().wait(0.25 + 3 * kFrame);
    EXPECT_EQ(drawer->piece(stray)->position(), strayStart);

    // The stray piece goes in for real; tapped again while it flies in, it stays the drawer's.
    engine::Rect own = drawer->compartment(stray);
    from = onScreen(drawer, strayStart);
    to = onScreen(drawer, {own.midX(), own.midY() - payment_collection::kPieceLift});
    game().drag(from.x, from.y, to.x, to.y, 0.3);
    ASSERT_TRUE(drawer->isPlaced(stray));
    game().frames(3);
    Vec2 flying = onScreen(drawer, drawer->piece(stray)->position());
    size_t taps = effects("Tap Button.mp3");
    game().down(flying.x, flying.y);
    EXPECT_EQ(drawer->heldPiece(), 0);
    EXPECT_EQ(effects("Tap Button.mp3"), taps);
    game().move(to.x, to.y);
    game().up(to.x, to.y);
    EXPECT_EQ(drawer->placedCount(), 1);
    game().wait(0.5);
    payEverything();
    EXPECT_EQ(effects("thanks for the shopping.mp3"), 1u);

    // Back at the counter: the bill comes out 1.5 s later and can be taken from 2.0 s.
    ASSERT_EQ(game().findByClass("payment_collection"), nullptr);
    ASSERT_EQ(game().findByClass("BuyingView"), view);
    EXPECT_EQ(game().runningScene(), view->parent());
    EXPECT_FALSE(view->billPrinted());
    game().wait(1.5 + 2 * kFrame);
    EXPECT_TRUE(view->billPrinted());
    EXPECT_EQ(effects("bill come out from machine.mp3"), 1u);
    game().wait(1.0);
    EXPECT_NEAR(view->billSprite()->positionY(), 230, 0.5);
    ASSERT_TRUE(game().screenshot(shots.file("bill.png")));

    // Let go over the customer's body, below the hand: back to the printer.
    from = billOnScreen();
    Vec2 body = onScreen(view, {kHandMiddle.x, BuyingView::kCustomerHand.minY() - 80});
    game().down(from.x, from.y);
    game().move(body.x, body.y);
    EXPECT_TRUE(view->billSprite()->boundingBox().intersectsRect(view->customerNode()->boundingBox()));
    game().up(body.x, body.y);
    EXPECT_FALSE(view->billDelivered());
    game().wait(0.5 + 3 * kFrame);
    EXPECT_NEAR(view->billSprite()->positionX(), 419, 0.5);
    EXPECT_NEAR(view->billSprite()->positionY(), 230, 0.5);

    from = billOnScreen();
    to = onScreen(view, kHandMiddle);
    game().drag(from.x, from.y, to.x, to.y, 0.3);
    ASSERT_TRUE(view->billDelivered());
    EXPECT_EQ(effects("currency put in hand.mp3"), 1u);
    EXPECT_EQ(view->customerNode()->getCurrent(1)->animationName(), "Happy6");
    EXPECT_TRUE(IsLevelCompleted);
    game().wait(2.0 + 2 * kFrame);
    engine::Node* overlay = view->getChildByTag(ActivityFrame::kCompletionOverlayTag);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->className(), "complated_screen");

    // The overlay's button answers after its 3 s fade-in; Yes pops 0.5 s after the tap.
    game().wait(3.2);
    lumi::testing::leaveThroughYes(game(), view, overlay->getChildByName("settings_button"));
    ASSERT_EQ(game().hub(), hub);
    EXPECT_FALSE(hub->stationBusy(4));
    EXPECT_FALSE(IsLevelCompleted);
    game().wait(1.0 + 2 * kFrame);
    EXPECT_TRUE(hub->customerOutside(1));
    // The served customer has walked back outside the entrance.
    ASSERT_NE(hub->customer(1), nullptr);
    EXPECT_EQ(hub->customer(1)->position(), Level_Screen::kOutsideSpot);
}

// Yes in the cash drawer's pause popup leaves the checkout too: the child is back on the hub 0.5 s
// after the tap, with nothing of the counter left (no bill prints) and the customer still waiting
// at the counter, as after Yes in the checkout itself.
TEST_F(Checkout, YesInTheCashDrawerGoesBackToTheHubWithTheCustomerStillAtTheCounter) {
    Level_Screen* hub = game().enterHub();
    ASSERT_NE(hub, nullptr);
    game().seatCustomer(1, 4);
    game().tapStation(1);
    view = lumi::testing::activityPushedByTheHub<BuyingView>(game());
    ASSERT_NE(view, nullptr);
    game().wait(3.0 + 2 * kFrame);
    for (int k = 1, count = view->itemCount(); k <= count; ++k) ASSERT_NO_FATAL_FAILURE(scanCurrent());
    auto* drawer = dynamic_cast<payment_collection*>(game().findByClass("payment_collection"));
    ASSERT_NE(drawer, nullptr);
    game().wait(1.0);

    ASSERT_NO_FATAL_FAILURE(lumi::testing::openPausePopup(game(), drawer->settingsButton()));
    engine::Node* yes = game().findByName("yes_button");
    ASSERT_NE(yes, nullptr);
    game().tap(GameDriver::screenCentre(yes));
    game().wait(0.5 - 2 * kFrame);
    EXPECT_NE(game().findByClass("payment_collection"), nullptr) << "Yes answered before its 0.5 s";
    game().wait(3 * kFrame);
    EXPECT_EQ(game().findByClass("payment_collection"), nullptr);
    EXPECT_EQ(game().findByClass("BuyingView"), nullptr);
    ASSERT_EQ(game().hub(), hub);
    EXPECT_EQ(game().runningScene(), hub->parent());
    EXPECT_EQ(engine::Director::instance().sceneStack().size(), 1u);

    game().wait(2.0);
    EXPECT_EQ(effects("bill come out from machine.mp3"), 0u);
    EXPECT_TRUE(hub->stationBusy(4));
    EXPECT_FALSE(hub->customerOutside(1));
    EXPECT_FALSE(IsLevelCompleted);
}

TEST_F(Checkout, ProductsAreFourToSevenDifferentOnesAndOnlyTheOneOnTheBeltAnswers) {
    std::set<int> counts;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        restart(seed);
        view = dynamic_cast<BuyingView*>(game().openActivity(1, 1 + seed % 3));
        ASSERT_NE(view, nullptr);
        int n = view->itemCount();
        ASSERT_GE(n, 4);
        ASSERT_LE(n, 7);
        counts.insert(n);
        std::set<int> ids;
        for (int k = 1; k <= n; ++k) {
            ASSERT_GE(view->itemId(k), 1);
            ASSERT_LE(view->itemId(k), BuyingView::kProductKinds);
            ids.insert(view->itemId(k));
            EXPECT_NEAR(view->item(k)->positionX(), -250, 0.01);
        }
        EXPECT_EQ(ids.size(), static_cast<size_t>(n)) << "seed " << seed;

        // The products still waiting off the belt do not answer.
        game().wait(3.0 + 2 * kFrame);
        game().tap(productOnScreen(2));
        EXPECT_EQ(view->dragMode(), 0);
        EXPECT_TRUE(game().soundEvents("play_effect", "Tap Button.mp3").empty());
    }
    EXPECT_GT(counts.size(), 1u);
}

TEST_F(Checkout, SevenProductsEachComeToRestAtTheirOwnBagPlace) {
    // A visit with all seven products fills the last bag place too.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        restart(seed);
        openCounter(false);
        if (view->itemCount() == 7) break;
    }
    ASSERT_EQ(view->itemCount(), 7);
    game().wait(3.0 + 2 * kFrame);
    for (int k = 1; k <= 7; ++k) scanCurrent();
    for (int k = 1; k <= 7; ++k) {
        EXPECT_NEAR(view->item(k)->positionX(), view->bagSpot(k).x, 0.5) << "product " << k;
        EXPECT_NEAR(view->item(k)->positionY(), view->bagSpot(k).y, 0.5) << "product " << k;
    }
    EXPECT_FLOAT_EQ(view->bagSpot(7).x, 1028);
    EXPECT_NE(game().findByClass("payment_collection"), nullptr);
}

TEST_F(Checkout, TheFingerNotThePictureScansAndTheScanRunsTheTill) {
    openCounter();
    Vec2 from = productOnScreen(1);
    game().down(from.x, from.y);
    ASSERT_EQ(view->dragMode(), 1);
    EXPECT_EQ(view->item(1)->localZOrder(), 5);
    EXPECT_FALSE(view->settingsButton()->isVisible());

    // The picture over the window, the finger 50 points below it: nothing yet.
    Vec2 below = onScreen(view, {kScannerMiddle.x, BuyingView::kScannerWindow.minY() - 20});
    game().move(below.x, below.y);
    EXPECT_NEAR(view->item(1)->positionY(), BuyingView::kScannerWindow.minY() + 30, 0.01);
    EXPECT_TRUE(view->item(1)->boundingBox().intersectsRect(BuyingView::kScannerWindow));
    EXPECT_EQ(view->item(1)->opacity(), 255);

    Vec2 in = onScreen(view, kScannerMiddle);
    game().move(in.x, in.y);
    EXPECT_EQ(view->item(1)->opacity(), BuyingView::kScanned);
    EXPECT_EQ(view->dragMode(), 0);
    EXPECT_EQ(effects("Barcode scanner.mp3"), 1u);
    EXPECT_TRUE(view->settingsButton()->isVisible());
    game().up(in.x, in.y);

    // A second's pause, then new figures on the till, "00.00" no more.
    game().wait(1.0 + 2 * kFrame);
    EXPECT_EQ(effects("currency count.mp3"), 1u);
    EXPECT_EQ(view->tillDigit(2)->string(), ".");
    for (int d : {0, 1, 3, 4}) {
        int shown = std::stoi(view->tillDigit(d)->string());
        EXPECT_GE(shown, 0);
        EXPECT_LE(shown, d == 0 ? 2 : 9);
    }
    // A scanned product ignores touches.
    game().wait(2.1);
    Vec2 scanned = productOnScreen(1);
    game().tap(scanned);
    EXPECT_EQ(view->dragMode(), 0);
}

TEST_F(Checkout, APickUpStopsTheRideAndTheScannerLightPulsesOnce) {
    openCounter();
    // Picked up, let go, picked up again: one pulse on the light, not two.
    Vec2 from = productOnScreen(1);
    game().down(from.x, from.y);
    game().up(from.x, from.y);
    game().wait(0.5 + 2 * kFrame);
    from = productOnScreen(1);
    game().down(from.x, from.y);
    ASSERT_EQ(view->dragMode(), 1);
    EXPECT_EQ(view->scannerLight()->numberOfRunningActions(), 1);
    EXPECT_EQ(view->item(1)->fileName(), "Buyingview_object" + std::to_string(view->itemId(1)) + ".png");
    game().wait(0.6);  // the release's picture change would have come now
    EXPECT_EQ(view->item(1)->fileName(), "Buyingview_object" + std::to_string(view->itemId(1)) + ".png");
    Vec2 in = onScreen(view, kScannerMiddle);
    game().move(in.x, in.y);
    game().up(in.x, in.y);

    // Touch is back 3.0 s after the scan, while product 2 still rides in until 3.5 s.
    game().wait(3.0 + 2 * kFrame);
    ASSERT_EQ(view->currentItem(), 2);
    Vec2 riding = productOnScreen(2);
    ASSERT_LT(view->item(2)->positionX(), 149.0f);
    game().down(riding.x, riding.y);
    ASSERT_EQ(view->dragMode(), 1);
    game().wait(0.6);
    Vec2 finger = view->convertToNodeSpace(riding);
    EXPECT_NEAR(view->item(2)->positionX(), finger.x, 0.01);
    EXPECT_NEAR(view->item(2)->positionY(), finger.y + 50, 0.01);
    game().up(riding.x, riding.y);
}

TEST_F(Checkout, TheUnprintedBillCannotBeTaken) {
    openCounter();
    // The bill lies flat in the printer, a box of no height: a finger exactly on that line
    // (found among the neighbours of the screen point) dragged to the hand delivers nothing.
    engine::Sprite* bill = view->billSprite();
    Vec2 slot = onScreen(view, bill->position());
    for (int i = 0; i < 64 && !bill->boundingBox().containsPoint(view->convertToNodeSpace(slot)); ++i)
        slot.y = std::nextafter(slot.y, 1000.0f);
    ASSERT_TRUE(bill->boundingBox().containsPoint(view->convertToNodeSpace(slot)));
    Vec2 hand = onScreen(view, kHandMiddle);
    game().drag(slot.x, slot.y, hand.x, hand.y, 0.3);
    EXPECT_FALSE(view->billDelivered());
    EXPECT_FALSE(IsLevelCompleted);
    EXPECT_FLOAT_EQ(view->billSprite()->scaleY(), 0.0f);
    game().wait(2.5);
    EXPECT_EQ(view->getChildByTag(ActivityFrame::kCompletionOverlayTag), nullptr);
}

TEST_F(Checkout, ABillTakenBeforeItsPulseNeverPulsesAndStopsOnDelivery) {
    openCounter();
    view->Billgenerate();
    game().wait(0.6);  // printed, touch open, the pulse still 0.4 s away
    Vec2 from = billOnScreen();
    game().down(from.x, from.y);
    ASSERT_EQ(view->dragMode(), 2);
    game().wait(1.0);
    EXPECT_EQ(view->billSprite()->numberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(view->billSprite()->scaleX(), 1.0f);
    Vec2 away{600, 650};
    game().move(away.x, away.y);
    game().up(away.x, away.y);
    game().wait(1.0);
    EXPECT_FLOAT_EQ(view->billSprite()->scaleX(), 1.0f);
    EXPECT_EQ(view->billSprite()->numberOfRunningActions(), 0);

    from = billOnScreen();
    Vec2 hand = onScreen(view, kHandMiddle);
    game().drag(from.x, from.y, hand.x, hand.y, 0.3);
    ASSERT_TRUE(view->billDelivered());
    game().wait(1.0);
    EXPECT_FLOAT_EQ(view->billSprite()->scaleX(), 0.0f);
    EXPECT_EQ(view->billSprite()->numberOfRunningActions(), 0);
    // A delivered bill is in the hand: the printer has nothing left to take.
    game().tap(onScreen(view, {419, 300}));
    EXPECT_EQ(view->dragMode(), 0);
}

TEST_F(Checkout, AnUntouchedBillPulsesAfterASecondAndTheCustomerCheersThenIdles) {
    openCounter();
    view->Billgenerate();
    game().wait(1.0 + 2 * kFrame);
    EXPECT_EQ(view->billSprite()->numberOfRunningActions(), 1);  // the endless pulse
    game().wait(0.1);
    EXPECT_GT(view->billSprite()->scaleX(), 1.0f);

    Vec2 from = billOnScreen();
    game().drag(from.x, from.y, onScreen(view, kHandMiddle).x, onScreen(view, kHandMiddle).y, 0.3);
    ASSERT_TRUE(view->billDelivered());
    engine::SkeletonAnimation* customer = view->customerNode();
    EXPECT_EQ(customer->getCurrent(1)->animationName(), "Happy6");
    // After "Happy2" the idle cycler takes over again.
    for (int i = 0; i < 60 * 8 && customer->getCurrent(1)->animationName() != "Happy2"; ++i) game().frames(1);
    ASSERT_EQ(customer->getCurrent(1)->animationName(), "Happy2");
    for (int i = 0; i < 60 * 8 && customer->getCurrent(1)->animationName() == "Happy2"; ++i) game().frames(1);
    EXPECT_NE(customer->getCurrent(1)->animationName(), "Happy2");
}

TEST_F(Checkout, ATouchBeforeTheFirstProductArrivesFindsNothingToTake) {
    openCounter(false);
    ASSERT_EQ(view->currentItem(), 0);
    // Nothing is on the belt yet: whatever reaches the handlers then finds no product.
    engine::Touch touch;
    touch.location = view->convertToWorldSpace({150, 195});
    view->onTouchesBegan(&touch);
    view->onTouchesMoved(&touch);
    view->onTouchesEnded(&touch);
    EXPECT_EQ(view->dragMode(), 0);
    EXPECT_EQ(view->currentItem(), 0);
}

TEST_F(Checkout, TheSettingsButtonOpensTheNarrowedPopupAndTheCounterWaits) {
    openCounter();
    game().tap(GameDriver::screenCentre(view->settingsButton()));
    game().wait(0.4 + 2 * kFrame);
    engine::Node* popup = game().findByTag(ActivityFrame::kPausePopupTag);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parent(), view);
    EXPECT_FLOAT_EQ(popup->scaleX(), 0.95f);
    // Frozen under the popup: the first product does not move on, no till sound comes.
    Vec2 at = view->item(1)->position();
    game().wait(3.0);
    EXPECT_EQ(view->item(1)->position(), at);
}

TEST_F(Checkout, WithoutACustomerTheHandAloneTakesTheBill) {
    // Which_char 0 is never sent by the hub; the counter still lets the child finish.
    view = dynamic_cast<BuyingView*>(game().openActivity(1, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->customerNode(), nullptr);
    game().wait(3.0 + 2 * kFrame);
    view->Billgenerate();
    game().wait(1.0 + 2 * kFrame);
    Vec2 from = billOnScreen();
    Vec2 hand = onScreen(view, kHandMiddle);
    game().drag(from.x, from.y, hand.x, hand.y, 0.3);
    EXPECT_TRUE(view->billDelivered());
    game().wait(2.0 + 2 * kFrame);
    EXPECT_NE(view->getChildByTag(ActivityFrame::kCompletionOverlayTag), nullptr);
}

}  // namespace
