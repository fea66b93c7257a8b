#pragma once
// Picking produce: the customer pushes a trolley along a shelf row three screens long. Two held
// arrows walk the row, the child picks goods off the shelves and drops them into the trolley; a
// listed good ticks its entry on the five-entry shopping list, anything else goes back to its
// shelf. Five ticks take the list away and bring up the customer overlay.
//
// Frame family: key listener created disabled (on after 2 s), touch gated through the whole event
// dispatcher, touch off for the first 6.2 s. The customer is a side-view skeleton inside the row,
// with no idle cycler.
//
// One walk at a time: starting a walk cancels the other direction and any pending stop, and the
// step ends itself at either end of the row. The looping walking sound stops at every release, at
// completion and when the scene goes. Every release of a held good ends in a drop or a return, and
// once the list is complete goods are no longer picked up.

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "activities/frame/activity_frame.h"
#include "activities/produce/produce_tables.h"

namespace engine {
class Scene;
class Sprite;
class SkeletonAnimation;
}  // namespace engine

class Vegetable : public ActivityFrame {
public:
    static constexpr int kListSize = 5;
    static constexpr int kNoGood = -1;
    static constexpr float kRowEnd = -1920.0f;  // shelf_row x at the end of the third page
    static constexpr float kStepPoints = 3.0f;  // one walking step, every frame
    static constexpr float kCustomerEnd = 2278.0f;
    static constexpr float kTrolleyEnd = 2563.0f;
    static constexpr uint8_t kArrowActive = 255;
    static constexpr uint8_t kArrowInactive = 150;

    static std::unique_ptr<engine::Scene> createScene();
    // Its entry in the activity table: what it changes about the shared frame.
    static const activity::Entry& tableEntry();
    // The pictures its own code shows over its life, decoded during the hub's second before it
    // is pushed.
    static std::vector<std::string> picturesShown();

    void Create_PlayArea() override;
    void Start_Vocal() override;
    bool onTouchesBegan(engine::Touch* touch) override;
    void onTouchesMoved(engine::Touch* touch) override;
    void onTouchesEnded(engine::Touch* touch) override;
    void onExit() override;
    // A good still on the list into the trolley; when none is on this page, the arrow towards one.
    std::optional<NextMove> nextMove() const override;

    // The key listener off again (it ignores every key either way).
    void DisableKeyBack();
    void charcter_Move();
    void continueActionNext();
    void continueActionPrivious();
    void check_bg_running();
    void check_bg_running_pre();
    void right_sign();

    // State a test may read.
    engine::Layer* shelfRow() const { return shelf_row; }
    engine::Sprite* good(int i) const { return goods[i]; }
    engine::Vec2 goodHome(int i) const { return goods_home[i]; }
    const std::string& goodPicture(int i) const { return goodsPicture_[i]; }
    const std::set<int>& trolleyContents() const { return trolley_contents; }
    bool inTrolley(int i) const { return inTrolley_[i]; }
    int heldGood() const { return held_good; }
    const std::string& listPicture(int k) const { return listKinds_[k]; }
    bool isListComplete() const { return listComplete_; }
    bool isWalkingForward() const;
    bool isWalkingBack() const;
    engine::Vec2 customerStart() const { return customer_start; }
    engine::Vec2 trolleyStart() const { return trolleyStart_; }

private:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    Vegetable();

    // --- building (vegetable.cpp) ---
    void buildPage(int page);
    void buildArrows();
    void buildGoods();
    void buildShelfEdges();
    void buildCustomerAndTrolley();
    void buildList();
    void drawList();
    void shuffleListOnce();
    engine::Sprite* addScaled(engine::Node* parent, const std::string& picture, float x, float y, int z = 0);

    // --- walking (vegetable_walk.cpp) ---
    void startWalk(bool forward);
    void releaseOnArrow(bool forward);
    // Moves the row one step and everything riding with the customer the other way.
    void stepRow(float rowDelta);
    void setCustomerIdle(const char* animation);
    void placeTrolleyGoods();
    void stopWalkSound();
    // Every walk ends: both steps, both pending stops and the walking sound.
    void stopWalking();

    // --- goods (vegetable.cpp) ---
    int goodAt(engine::Vec2 inRow) const;
    void pickUp(int i);
    void releaseHeldGood();
    bool isListed(const std::string& picture) const;
    void dropInTrolley(int i);
    void rejectGood(int i);
    void setShadowVisible(int i, bool visible);
    void finishList();
    // Runs `fn` on the layer after `seconds`.
    void after(float seconds, std::function<void()> fn);

    engine::Layer* shelf_row = nullptr;
    engine::Node* walk_timer = nullptr;
    engine::Sprite* trolley_back = nullptr;
    engine::Sprite* trolley_front = nullptr;
    std::array<engine::Sprite*, kShelfGoodsCount> goods{};
    std::array<engine::Vec2, kShelfGoodsCount> goods_home{};
    std::array<std::string, kShelfGoodsCount> goodsPicture_{};
    std::set<int> trolley_contents;
    std::array<bool, kShelfGoodsCount> inTrolley_{};
    int held_good = kNoGood;
    bool holding = false;
    std::array<engine::Sprite*, 3> cupcake_shadows{};
    engine::Sprite* next_button = nullptr;
    engine::Sprite* prev_button = nullptr;
    engine::Sprite* list_panel = nullptr;
    std::array<engine::Sprite*, kListSize> list_circles{};
    std::array<engine::Sprite*, kListSize> list_goods{};
    std::array<engine::Sprite*, kListSize> list_ticks{};
    std::array<std::string, kListSize> listKinds_{};
    unsigned walk_sound = 0;
    engine::Vec2 customer_start;
    engine::Vec2 trolleyStart_;
    bool listComplete_ = false;
};
