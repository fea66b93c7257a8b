#pragma once
// The trolley yard in front of the shop: seven loose trolleys are dragged onto the stack by the
// gate; when all are in, the doors open, the stack rolls in and shrinks away, the doors close and
// the completion overlay comes up. Dispatcher-gated frame, no customer (Lumi stands by the gate).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "activities/frame/activity_frame.h"

namespace engine {
class Scene;
class Sprite;
class SkeletonAnimation;
}  // namespace engine

class Trolly_view : public ActivityFrame {
public:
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
    void onTouchesCancelled(engine::Touch* touch) override;
    // A loose trolley onto the next place of the stack.
    std::optional<NextMove> nextMove() const override;
    void update(float dt) override;
    void move_all_trolly();
    void navigate_main();

    // State a test may read.
    int nextSlot() const { return next_slot; }
    int heldTrolly() const { return held_trolly; }

private:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    Trolly_view();

    void buildYard();
    void buildTrollies();
    engine::Sprite* addPicture(const std::string& picture, engine::Vec2 position, int z = 0);
    // Shows the drag hint gliding down at the stack, unless a drop has just succeeded.
    void showDragHint();
    engine::Sprite* heldSprite() const;
    void letGoOfTrolly();

    int next_slot = 2;
    int held_trolly = 0;
    engine::Vec2 held_start;
    int drag_hint_off = 0;
    std::array<engine::Sprite*, 8> trollies{};
    std::array<engine::Sprite*, 8> stack_trollies{};
    engine::Layer* stack_layer = nullptr;
    HintAnimation* start_hint = nullptr;
    HintAnimation* drag_hint = nullptr;
    engine::Sprite* road = nullptr;
    engine::Sprite* left_door = nullptr;
    engine::Sprite* right_door = nullptr;
    engine::SkeletonAnimation* heroine = nullptr;
};
