#pragma once
// The checkout counter. Four to seven different products ride in on the belt one at a time; the
// child drags each so that the finger passes the scanner window: the light flashes, the scanner
// beeps, the till shows new figures and the product moves to the bag. After the last scan the cash
// drawer ("payment_collection", found by name in the activity table) is pushed on top; when it
// pops, the till prints the bill, the child drags it into the customer's hand, the customer cheers
// and the completion overlay comes up. Listener-gated frame with the customer (Which_char).
//
// Products and bag places are numbered 1 to `item_count` (index 0 is never used). A scanned
// product keeps opacity 254 and ignores touches. The bill can be taken only once it is printed,
// pulses only while it lies untouched in the printer, and stops everything once delivered.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "activities/frame/activity_frame.h"

namespace engine {
class Scene;
class Sprite;
class Label;
}  // namespace engine

class BuyingView : public ActivityFrame {
public:
    static constexpr int kMaxItems = 7;
    static constexpr int kProductKinds = 13;
    static constexpr uint8_t kScanned = 254;  // opacity of a product that went through the scanner
    // Where the finger must pass for a scan, and where it must let go of the bill (layer space).
    static constexpr engine::Rect kScannerWindow{138, 250, 90, 75};
    static constexpr engine::Rect kCustomerHand{707, 282, 240, 190};

    static std::unique_ptr<engine::Scene> createScene();
    // Its entry in the activity table: what it changes about the shared frame.
    static const activity::Entry& tableEntry();
    // The pictures its own code shows over its life, decoded during the hub's second before it
    // is pushed.
    static std::vector<std::string> picturesShown();

    void Create_PlayArea() override;
    bool onTouchesBegan(engine::Touch* touch) override;
    void onTouchesMoved(engine::Touch* touch) override;
    void onTouchesEnded(engine::Touch* touch) override;
    // The product at rest on the belt over the scanner, then the printed bill into the hand.
    std::optional<NextMove> nextMove() const override;

    // Runs the belt and brings the next product, or hands over to the cash drawer.
    void BeltAction();
    // The till prints the bill (it rises out of the printer).
    void Billgenerate();

    // State a test may read.
    int itemCount() const { return item_count; }
    int itemId(int k) const { return (k >= 1 && k <= item_count) ? item_ids[k - 1] : -1; }
    engine::Sprite* item(int k) const { return (k >= 1 && k <= item_count) ? items[k] : nullptr; }
    engine::Vec2 bagSpot(int k) const { return (k >= 1 && k <= kMaxItems) ? bag_spots[k] : engine::Vec2{}; }
    int currentItem() const { return current_item; }
    int dragMode() const { return drag_mode; }
    bool billPrinted() const { return billPrinted_; }
    bool billDelivered() const { return billDelivered_; }
    engine::Sprite* billSprite() const { return bill; }
    engine::Sprite* scannerLight() const { return scanner_light; }
    engine::Label* tillDigit(int k) const { return (k >= 0 && k < 5) ? till_digits[k] : nullptr; }

private:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    BuyingView() : ActivityFrame(tableEntry()) {}

    void buildCounter();
    void buildTill();
    void drawProducts();
    void fillBagSpots();

    // The product on the belt, when there is one (current_item 1 to item_count).
    engine::Sprite* currentProduct() const;
    bool takeProduct(engine::Vec2 point);
    bool takeBill(engine::Vec2 point);
    void moveProduct(engine::Vec2 point);
    void moveBill(engine::Vec2 point);
    void scan(engine::Sprite* product);
    void deliverBill();
    void updateTill();
    void startBillPulse();
    void pulseScannerLight();
    static std::string beltPicture(int id);
    static std::string heldPicture(int id);

    int item_count = 0;
    std::array<int, kMaxItems> item_ids{};
    std::array<engine::Sprite*, kMaxItems + 1> items{};
    int current_item = 0;
    int drag_mode = 0;  // 0 nothing held, 1 a product, 2 the bill
    engine::Vec2 belt_spot{150, 195};
    std::array<engine::Vec2, kMaxItems + 1> bag_spots{};
    std::array<engine::Label*, 5> till_digits{};
    engine::Sprite* beltStrip_ = nullptr;
    engine::Sprite* belt = nullptr;
    engine::Sprite* scanner_light = nullptr;
    engine::Sprite* bill = nullptr;
    bool billPrinted_ = false;
    bool billTaken_ = false;  // picked up at least once: it never pulses after that
    bool billDelivered_ = false;
};
