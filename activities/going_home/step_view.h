#pragma once
// Going home: the three customers stand on a moving staircase down to the car park. Turning the
// crank forward runs the staircase down; a rider who reaches the foot waits with a bag while the
// car reverses in, and the bag dragged onto the glowing loading spot goes into the car. The rider
// cheers and walks off, a compliment plays and the car drives away. Boy 1, boy 2, then the girl;
// after her bag the completion overlay. Dispatcher-gated frame, all-at-once touch listener (the
// handlers see the first touch of each event), and coming back from a lock stops every effect
// until the last bag is in.
//
// One finger drives the scene: the touch that began a gesture is followed by its id, so a second
// finger neither turns the crank nor moves the bag. A lock that starts in the middle of a gesture
// ends it (the finger's own end never arrives while input is off).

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

class Step_view : public ActivityFrame {
public:
    static std::unique_ptr<engine::Scene> createScene();
    // Its entry in the activity table: what it changes about the shared frame.
    static const activity::Entry& tableEntry();
    // The pictures its own code shows over its life, decoded during the hub's second before it
    // is pushed.
    static std::vector<std::string> picturesShown();

    // A rider's place in the story.
    static constexpr int kRiding = 0;
    static constexpr int kWaiting = 1;
    static constexpr int kDone = 2;
    // What the finger is doing.
    static constexpr int kDragNone = 0;
    static constexpr int kDragCrank = 1;
    static constexpr int kDragBag = 2;

    void Create_PlayArea() override;
    // Stops every playing effect (the reversing beeper included), then input comes back; after
    // the last bag it stops nothing, so the celebration is heard to its end.
    void Touch_Enable() override;
    void Touch_Disable() override;
    bool onTouchesBegan(engine::Touch* touch) override;
    void onTouchesMoved(engine::Touch* touch) override;
    void onTouchesEnded(engine::Touch* touch) override;
    void update(float dt) override;
    void onExit() override;
    // The crank a quarter turn forward while a rider rides; the waiting rider's bag to the spot.
    std::optional<NextMove> nextMove() const override;

    void idel_aniamtion_one();
    void idel_aniamtion_two();
    void idel_aniamtion_three();
    void appri_main();
    void navigate_main();

    // State a test may read.
    int dragMode() const { return drag_mode; }
    int riderState(int k) const { return rider_state[k]; }
    int crankTurnsUp() const { return crank_turns_up; }
    float crankAngle() const { return crank_angle; }

    // The signed turn from `from` to `to` in degrees, wrapped into (-180, 180]: positive is
    // forward (clockwise on screen), so 359 -> 1 is a forward turn of 2.
    static float wrappedTurn(float from, float to);

private:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    Step_view();

    void buildStaircase();
    void buildRiders();
    void buildCar();
    engine::Sprite* addPicture(const std::string& picture, engine::Vec2 position, int z = 0);

    void idleAnimation(int k);
    void startCrankPulse();
    // Ends a crank or bag gesture whose finger is no longer followed.
    void endGesture();
    bool allRidersFree() const;
    bool allRidersDone() const;
    int waitingRider() const;
    void turnCrank(engine::Vec2 point);
    void dragBag(engine::Vec2 point);
    void loadBag(int k);
    void riderArrives(int k);

    std::array<engine::SkeletonAnimation*, 3> riders{};
    std::array<engine::Vec2, 3> rider_pos{};
    std::array<int, 3> rider_state{};
    std::array<engine::Sprite*, 4> stairs{};
    engine::Sprite* crank = nullptr;
    float crank_angle = 0.0f;
    float last_angle = 0.0f;
    int crank_turns_up = 0;
    int drag_mode = kDragNone;
    engine::Sprite* bag = nullptr;
    engine::Sprite* car = nullptr;
    engine::Sprite* car_bag = nullptr;
    std::array<engine::Sprite*, 2> car_wheels{};
    engine::Sprite* loading_glow = nullptr;
    engine::Sprite* lamp = nullptr;
    unsigned cheer_sound = 0;
    unsigned reverse_sound = 0;
    // The id of the touch the current gesture follows; -1 for none.
    int gesture_touch = -1;
};
