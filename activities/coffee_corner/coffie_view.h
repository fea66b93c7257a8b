#pragma once
// The coffee corner: a serving hand puts a cup under the machine; the child taps the handle to
// brew, drags the milk jug over the cup, may drop sugar cubes in, and drags the cup to the
// customer's mouth. The customer drinks and thanks the child: snow falls and the settings button
// pulses (there is no overlay). At any time the cookies on the dish, Box2D circles dragged on a
// mouse joint, can be fed to the customer. Dispatcher-gated frame; `touch_lock` is the background.
//
// Progress lives in two opacities: the table's (255 before brewing, 253 once brewed) and the
// cup's (254 until milk has been poured, 255 after). What the game keeps straight besides:
//   - one thing is held at a time, by the finger that took it: one mouse joint, and a touch that
//     takes a cookie does nothing else;
//   - the cup is served once and the activity completes once; from then on no hint shows;
//   - sugar cubes carry tags 1 to 999 and cookies 1000 to 1003, and a spent cube leaves the layer.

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
}  // namespace engine

class Coffie_view : public ActivityFrame {
public:
    static constexpr int kFirstCookieTag = 1000;
    static constexpr int kCookies = 4;
    static constexpr int kFirstSugarTag = 1;
    static constexpr int kLastSugarTag = 999;
    static constexpr uint8_t kTableBrewed = 253;
    static constexpr uint8_t kCupWithMilk = 255;

    static std::unique_ptr<engine::Scene> createScene();
    // Its entry in the activity table: what it changes about the shared frame.
    static const activity::Entry& tableEntry();
    // The pictures its own code shows over its life, decoded during the hub's second before it
    // is pushed.
    static std::vector<std::string> picturesShown();
    ~Coffie_view() override;

    void Create_PlayArea() override;
    void Start_Vocal() override;
    bool onTouchesBegan(engine::Touch* touch) override;
    void onTouchesMoved(engine::Touch* touch) override;
    void onTouchesEnded(engine::Touch* touch) override;
    void update(float dt) override;
    // The handle, then the jug over the cup, then the cup to the mouth (the cookies are a treat).
    std::optional<NextMove> nextMove() const override;
    void draw(engine::DrawList& list, const engine::DrawState& state) override;

    // The game's own steps.
    void vocal_method();
    void idel_aniamtion();
    b2Body* AddBox(int index, float x, float y);
    void navigate_main();
    void pop_scean_main();

    // State a test may read.
    int dragMode() const { return drag_mode; }
    bool isDragging() const { return dragging; }
    b2MouseJoint* mouseJoint() const { return mouse_joint; }
    int heldCookieTag() const { return held_cookie_tag; }
    int nextSugarTag() const { return next_sugar_tag; }
    int cookiesEaten() const { return cookies_eaten; }
    bool cupServed() const { return cup_served; }
    int completions() const { return completions_; }
    b2World* physicsWorld() const { return world.get(); }
    b2Body* groundBody() const { return ground; }
    static engine::Rect mouthRect() { return {339, 462, 40, 40}; }

private:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    Coffie_view();

    void buildCounter();
    void buildWorld();
    void buildMachineAndCup();
    void deliverCup();
    engine::SkeletonAnimation* buildCustomer();
    engine::Sprite* addPicture(const std::string& picture, engine::Vec2 position, int z,
                               const std::string& name);

    // Sets the prompt and (re)starts its timer: only the latest request within a delay is spoken.
    void requestPrompt(int step, float delay);
    // The touch-down tests, each true when it took the touch (the handle: when it was hit).
    bool takeCookie(engine::Vec2 point);
    bool tapHandle(engine::Vec2 point);
    void brew();
    bool takeJugCupOrSugar(engine::Vec2 point);
    // While moving.
    void moveCookie(engine::Vec2 point);
    void eatCookie(b2Body* body);
    void moveCup(engine::Vec2 point);
    void drinkCoffee(engine::Vec2 point);
    // Served: nothing is left to point at, so every hint of the corner stops and is hidden.
    void stopEveryHint();
    void moveJug(engine::Vec2 point);
    void pourMilk();
    // On release (or when the holding finger comes down again after its lift was lost).
    void releaseHold(engine::Vec2 point);
    void releaseCookie();
    void releaseSugar(engine::Vec2 point);
    void releaseCup();
    void releaseJug(engine::Vec2 point);

    // (Re)starts the customer's idle cycle, every 4.5 s from `firstAfter` seconds on.
    void scheduleIdle(float firstAfter);
    float animationLength(const std::string& name) const;
    engine::Vec2 drinkingSpot() const;
    bool holdsSomething() const { return dragging || drag_mode != 0; }

    GLESDebugDraw debug_draw{32.0f};
    std::unique_ptr<b2World> world;
    b2Body* ground = nullptr;
    b2MouseJoint* mouse_joint = nullptr;
    b2Body* held_cookie = nullptr;

    HintAnimation* hint_a = nullptr;
    HintAnimation* hint_b = nullptr;
    HintAnimation* hint_c = nullptr;
    engine::Sprite* table = nullptr;
    engine::Sprite* milk_jug = nullptr;
    engine::Sprite* milk_stream = nullptr;
    engine::Sprite* sugar_jar = nullptr;
    engine::Sprite* cup_inside = nullptr;
    engine::Sprite* coffee = nullptr;
    engine::Sprite* brew_stream = nullptr;
    engine::Sprite* cup = nullptr;
    engine::Sprite* cup_stir = nullptr;
    engine::Sprite* machine_front = nullptr;
    engine::Sprite* handle = nullptr;
    engine::Sprite* serving_hand = nullptr;
    engine::Sprite* carried_cup = nullptr;
    engine::Sprite* sugar_cube = nullptr;  // the newest cube, while it is held

    int prompt_step = 0;
    unsigned last_prompt_id = 0;
    int drag_mode = 0;
    bool dragging = false;
    int held_cookie_tag = 0;
    int held_touch = -1;  // the finger that holds the cookie, jug, cup or cube
    int next_cookie_tag = kFirstCookieTag;
    int next_sugar_tag = kFirstSugarTag;
    int cookies_eaten = 0;
    bool cup_served = false;
    int completions_ = 0;
};
