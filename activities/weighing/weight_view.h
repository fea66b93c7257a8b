#pragma once
// The weighing counter: four fruits are weighed in turn. A hand slides each fruit onto the scale
// pan, the display counts its weight up, the fruit's key blinks, the child presses it, the price
// sticker flies onto the fruit and the child drags it into the customer's basket. After the fourth
// the customer overlay comes up.
//
// Frame family: key listener created disabled (on after 1 s), touch gated through the whole event
// dispatcher, touch off for the first 3.9 s; the turns are driven by delays on the layer,
// `touch_lock` (the blurred backdrop), the labels and the sprites.
//
// A fruit becomes draggable when its sticker has landed, and one that misses the basket goes back
// onto the pan with its product picture and drawing order restored.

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

class Weight_View : public ActivityFrame {
public:
    static constexpr int kFruits = 4;
    static constexpr int kKeys = 8;
    static constexpr uint8_t kWaiting = 254;  // a fruit's opacity while it may not be dragged
    static constexpr uint8_t kReady = 255;    // ... and once it may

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
    // The blinking key of the fruit on the pan, then the stickered fruit into the basket.
    std::optional<NextMove> nextMove() const override;
    // Its hint layers, and the hand that shows the first fruit the way to the basket.
    bool isOwnHintShowing() const override;

    void first_Fruit();
    void second_Fruit();
    void third_fruit();
    void forth_fruit();
    void timeDown();
    void timeDown1();
    void timeDown2();
    void timeDown3();
    void charcter_Move();

    // State a test may read.
    engine::Sprite* fruit(int k) const { return fruits[k]; }
    engine::Sprite* keyLight(int k) const { return key_lights[k]; }
    engine::Sprite* priceTag(int k) const { return price_tags[k]; }
    engine::Sprite* productPicture(int k) const { return product_pictures[k]; }
    engine::Label* weightLabel() const { return weight_label; }
    engine::Sprite* basketBack() const { return basket_back; }
    bool keyReady(int k) const { return key_ready[k]; }
    bool printReady(int k) const { return print_ready[k]; }
    int weightCount(int k) const { return weight_count[k]; }
    // The pan, the product picture's place and the sticker's place, in the layer's space.
    engine::Vec2 panPoint() const { return counterPoint(214, 339); }
    // The index (1 to 8) of fruit k's key.
    static int keyIndexOf(int k);

private:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    Weight_View();

    void buildCounter();
    void buildFruits();
    engine::Label* addLabel(const std::string& text, float x, float y);
    // X x W / 1024 - kWideShift, Y x H / 768 + 40: the counter's place in the wide layout, added
    // after scaling.
    engine::Vec2 counterPoint(float x, float y) const;
    engine::Vec2 scaled() const;

    void startTurn(int k);
    void countStep(int k);
    void printSticker(int k);
    void placeInBasket(int k);
    void returnToPan(int k);
    void happyLine(int k);
    // Runs `fn` on the layer after `seconds`.
    void after(float seconds, std::function<void()> fn);

    std::array<engine::Sprite*, kKeys> keys{};
    std::array<engine::Sprite*, kKeys> key_lights{};
    std::array<engine::Sprite*, kFruits> fruits{};
    std::array<engine::Sprite*, kFruits> price_tags{};
    std::array<engine::Sprite*, kFruits> product_pictures{};
    engine::Label* weight_label = nullptr;
    engine::Label* unit_label = nullptr;
    engine::Sprite* basket_back = nullptr;
    engine::Sprite* basket_front = nullptr;
    engine::Sprite* guide_hand = nullptr;
    engine::Sprite* drag_hint_hand = nullptr;
    std::array<bool, kFruits> key_ready{};
    std::array<bool, kFruits> print_ready{};
    std::array<bool, kFruits> fruit_touched{};
    std::array<int, kFruits> weight_count{};
};
