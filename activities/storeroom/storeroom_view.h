#pragma once
// The storeroom behind the shop. A truck pulls in and drops a box; the small storeroom van drives
// in. The child drives the van by holding it and sliding the finger (the storeroom is three
// screens long and scrolls): to the truck, where the van picks the box up, and to the racks at
// the far end, where the box drops off the van as a physics body. The box goes into one of the
// three empty places on the racks by dragging it there, by a tap on an empty place of the left
// rack (the van lifts it in) or by taking it off the van by hand. Three places filled: the
// completion overlay. Listener-gated frame; the van stands in for the customer.
//
// World space is `scroll_layer`'s; the van, the dropped boxes and the carry proxy live on the
// activity layer, which is not scaled. The rules that keep one delivery one box:
//   - the fork carries (opacity 255) only from the pick-up at the truck to the placement;
//   - the box drops once per delivery, only while it is still on the fork;
//   - a hand carry takes the box off the fork before it has dropped, never after; the carried
//     box is drawn under the finger, and a carry let go over no empty place puts it back;
//   - only an empty place takes a box, and every placement destroys the dropped box's body.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "activities/frame/activity_frame.h"
#include "physics/debug_draw.h"

namespace engine {
class Scene;
class Sprite;
class SkeletonAnimation;
class Layer;
}  // namespace engine

class StoreroomView : public ActivityFrame {
public:
    static std::unique_ptr<engine::Scene> createScene();
    // Its entry in the activity table: what it changes about the shared frame.
    static const activity::Entry& tableEntry();
    // The pictures its own code shows over its life, decoded during the hub's second before it
    // is pushed.
    static std::vector<std::string> picturesShown();
    ~StoreroomView() override;

    static constexpr int kPlaces = 12;
    static constexpr int kFirstBoxTag = 1000;
    static constexpr uint8_t kForkCarries = 255;
    static constexpr uint8_t kForkEmpty = 254;
    // Driving ends here: the truck at 0, the far end of the racks one step past -2000.
    static constexpr float kTruckScroll = 0.0f;
    static constexpr float kRacksScroll = -2000.0f;
    static constexpr float kDropScroll = -1750.0f;

    void Create_PlayArea() override;
    bool onTouchesBegan(engine::Touch* touch) override;
    void onTouchesMoved(engine::Touch* touch) override;
    void onTouchesEnded(engine::Touch* touch) override;
    void update(float dt) override;
    void draw(engine::DrawList& list, const engine::DrawState& state) override;
    void onExit() override;
    // The van driven back to the truck, then on to the racks, then the box into an empty place.
    std::optional<NextMove> nextMove() const override;

    void Start_Animation();
    void AddBox(int, float x, float y, int);
    void truckBox_set();
    void UpAction();
    void HideBox();
    void ViewComplete();

    // State a test may read.
    int placedCount() const { return placed_count; }
    int boxKind() const { return box_kind; }
    const std::array<int, 3>& targetSlots() const { return target_slots; }
    engine::Sprite* place(int number) const { return rack_slots[number - 1]; }
    bool isCarrying() const { return carrying; }
    bool isForkTaken() const { return fork_taken; }
    bool isDragging() const { return dragging; }
    bool canDrive() const { return can_drive; }
    bool boxDropped() const { return box_dropped; }
    float scrollX() const;
    b2World* physicsWorld() const { return world.get(); }
    b2Body* droppedBody() const { return dropped_body; }
    engine::Sprite* droppedBox() const { return dropped_box; }
    engine::Sprite* forkBox() const { return fork_box; }

private:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    StoreroomView();

    // Building (storeroom_view.cpp).
    void buildWorld();
    void buildTruck();
    void buildDecoration();
    void buildPlaces();
    void buildVan();
    void chooseTargets();
    void buildPhysics();
    engine::Sprite* addToWorld(const std::string& picture, engine::Vec2 position, int z);

    // Playing (storeroom_play.cpp).
    engine::Vec2 toWorld(engine::Vec2 layerPoint) const;
    bool startHandCarry(engine::Vec2 point);
    void startDriving();
    void grabBox(engine::Vec2 point);
    bool startLift(engine::Vec2 point);
    void placeByFinger(int number);
    // The van's box for this delivery goes out of play: the dropped box parked, its body (and
    // the joint on it) destroyed, a pending "drop shows" call cancelled.
    void removeDroppedBox();
    void showDroppedBox();
    // What every placement does: the count, the empty fork, the place's picture, the next box at
    // the truck 1 s later, and after the third the overlay.
    void countPlacement(engine::Sprite* slot);
    void driveStep();
    void scrollTo(float x, float seconds);
    void spinWheels(float degrees, float seconds, int times);
    void pickUpAtTruck();
    std::string boxPicture() const;
    std::string vanSlot() const;

    engine::Layer* scroll_layer = nullptr;
    engine::Sprite* start_cue = nullptr;
    engine::Sprite* wheel_gate = nullptr;
    engine::Layer* truck_layer = nullptr;
    std::array<engine::Sprite*, 4> truck_parts{};
    engine::Sprite* drive_timer = nullptr;
    std::array<engine::Sprite*, kPlaces> rack_slots{};
    std::array<int, 3> target_slots{};
    engine::SkeletonAnimation* van = nullptr;
    std::array<engine::Sprite*, 2> wheels{};
    engine::Sprite* van_hit_area = nullptr;
    engine::Sprite* truck_box = nullptr;
    engine::Sprite* fork_box = nullptr;
    engine::Sprite* carry_proxy = nullptr;
    HintAnimation* hint_arrow = nullptr;
    HintAnimation* drive_arrow = nullptr;

    int box_kind = 1;
    int placed_count = 0;
    int next_box_tag = kFirstBoxTag;
    int held_box_tag = 0;
    int lift_slot = 0;
    int driving = 0;
    int drive_dir = 0;
    int last_drive_dir = 0;
    bool wheels_backward = false;
    bool can_drive = true;
    bool box_dropped = false;
    bool carrying = false;
    bool fork_taken = false;
    bool lifting = false;
    // Where the queued drive steps bring the world: every step aims here, so the world comes to
    // rest exactly at the truck or at the end of the road, whatever moves overlap.
    float scroll_goal = 0.0f;

    std::unique_ptr<b2World> world;
    b2Body* ground = nullptr;
    bool dragging = false;
    b2MouseJoint* mouse_joint = nullptr;
    engine::Sprite* dropped_box = nullptr;
    b2Body* dropped_body = nullptr;
    GLESDebugDraw debug_draw{32.0f};
    engine::Vec2 previous_point;
    engine::Vec2 current_point;
    unsigned truck_idle_sound = 0;
};
