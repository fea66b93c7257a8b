#pragma once
// The sweets counter: six piles of chocolates on a table, an open bag held up at the left, the
// customer in the middle. The child drags the scoop into a pile (three chocolates jump in, two on
// a pile's third scoop), carries it to the bag's mouth, where it tips and the chocolates fall in
// under Box2D; after three drops the bag closes and pulses, and the child drags it to the
// customer, who cheers. Listener-gated frame; `touch_lock` is the background.
//
// The scoop is out of play once three drops are made (it slides away), and the bag can be taken
// only once it has closed, so the closing never runs under the overlay. Falling chocolates are
// known by their bodies (`candy_bodies`), never by tag: the scoop carries small tags too.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "activities/frame/activity_frame.h"
#include "physics/contact_listener.h"
#include "physics/debug_draw.h"

namespace engine {
class Scene;
class Sprite;
}  // namespace engine

class Chocolateview : public ActivityFrame {
public:
    static constexpr int kKinds = 6;
    static constexpr int kMaxSlots = 50;
    static constexpr int kDropsToClose = 3;
    static constexpr int kScoopEmptyTag = 1;
    static constexpr int kScoopFullTag = 2;
    static constexpr int kRestingTagOffset = 100;

    static std::unique_ptr<engine::Scene> createScene();
    // Its entry in the activity table: what it changes about the shared frame.
    static const activity::Entry& tableEntry();
    // The pictures its own code shows over its life, decoded during the hub's second before it
    // is pushed.
    static std::vector<std::string> picturesShown();
    ~Chocolateview() override;

    void Create_PlayArea() override;
    bool onTouchesBegan(engine::Touch* touch) override;
    void onTouchesMoved(engine::Touch* touch) override;
    void onTouchesEnded(engine::Touch* touch) override;
    // The scoop into a pile, the full scoop to the bag's mouth, then the closed bag to the customer.
    std::optional<NextMove> nextMove() const override;
    void update(float dt) override;
    void draw(engine::DrawList& list, const engine::DrawState& state) override;

    // The game's own steps.
    b2Body* addWall(float halfWidth, float halfHeight, float x, float y, float angle);
    void CandyCheck();
    void candydrop();
    void BagPack();

    // State a test may read.
    int dragMode() const { return drag_mode; }
    int dropCount() const { return drop_count; }
    int currentKind() const { return current_kind; }
    int kindScoops(int kind) const { return kind >= 1 && kind <= kKinds ? kind_scoops[kind - 1] : 0; }
    bool bagClosed() const { return bag_closed; }
    b2World* physicsWorld() const { return world.get(); }
    const std::vector<b2Body*>& candyBodies() const { return candy_bodies; }
    // The sprite in pile `kind` (1 to 6), slot `slot`; nullptr for a slot the pile lacks.
    engine::Sprite* candy(int kind, int slot) const;
    engine::Sprite* scoopSprite() const { return scoop; }
    engine::Sprite* bagSprite() const { return bag; }
    // The scoop-tip rectangles of the piles (1 to 6) and the two drop targets, in the layer's space.
    static engine::Rect pileRect(int kind);
    static engine::Rect bagMouthRect();
    static engine::Rect customerRect();

private:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    Chocolateview();

    void buildWorld();
    void buildPiles();
    void buildBagAndScoop();
    // How many chocolates the scoop takes on its `scoop`-th visit to pile `kind`, and from which slots.
    static std::vector<int> scoopSlots(int kind, int scoop);
    // Destroys a falling chocolate's body and removes its sprite; false while the world steps.
    bool removeFallingCandy(b2Body* body);
    bool scoopInPlay() const { return drop_count < kDropsToClose; }
    void deliverBag();

    static const engine::Vec2 scoop_slots[3];
    static const engine::Vec2 bag_slots[3][3];
    static const engine::Rect pile_rects[kKinds];

    // Declared before the world, which refers to them, so they outlive it.
    MyContactListener contact_listener;
    GLESDebugDraw debug_draw{32.0f};
    std::unique_ptr<b2World> world;
    std::array<b2Body*, 3> walls{};

    std::array<std::vector<engine::Sprite*>, kKinds> candies;
    // The slots moved into the scoop by the last fill, in order.
    std::vector<int> scooped_slots;
    engine::Sprite* scoop = nullptr;
    engine::Sprite* scoop_tip = nullptr;
    engine::Sprite* bag = nullptr;
    engine::Sprite* bag_top = nullptr;
    engine::Sprite* bag_hand = nullptr;
    engine::Sprite* table = nullptr;
    HintAnimation* hint_layer_2 = nullptr;

    int drag_mode = 0;
    int current_kind = 1;
    std::array<int, kKinds> kind_scoops{};
    int drop_count = 0;
    int fills_since_drop = 0;
    bool bag_packing = false;  // BagPack has started closing the bag
    bool bag_closed = false;   // the closed bag pulses and may be delivered
    std::vector<b2Body*> candy_bodies;
    int next_candy_tag = 0;
};
