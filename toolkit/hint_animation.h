#pragma once
// The hint layer: animated pointers that guide young players instead of text.
//
// A transparent full-window layer that a screen adds above its play area (z 101 or 1001 in the
// activities) and drives with a few calls. It holds three sprites:
//   hand              "Indication_Hand.png"    one-way drags and blinking over a spot
//   travelling arrow  "Common_hint_Arrow.png"  the same one-way drag done by an arrow
//   pointer arrow     "Common_hint_Arrow.png"  bobs next to a target
// A sprite not in use is parked far outside the window with its actions stopped. Every "show"
// first stops that sprite's running actions, so a new hint replaces the previous one on the same
// sprite; different sprites animate independently. Coordinates are in the layer's space, which is
// the space of the screen that holds it (the layer sits at its parent's origin, unscaled).

#include <memory>

#include "engine/core/geometry.h"
#include "engine/core/scene.h"
#include "toolkit/two_step_create.h"

namespace engine {
class Sprite;
}  // namespace engine

class HintAnimation : public engine::Layer {
public:
    // Parking spots, all far outside the 1024 x 768 window.
    static constexpr engine::Vec2 kStartParking{1000000.0f, 1000000.0f};  // hand and arrow at creation
    static constexpr engine::Vec2 kHandParking{10000.0f, 100000.0f};      // hand after HideHint
    static constexpr engine::Vec2 kPointerParking{10000.0f, 10000.0f};    // pointer arrow

    // nullptr when initialisation fails.
    static std::unique_ptr<HintAnimation> create();
    virtual bool init();

    // The hand drags from start to end in `moveDuration`, vanishes, reappears at the start 0.2 s
    // later, `repeat` times (-1: endlessly), after `delay`. The picture is drawn 50 points to the
    // right of the point it marks. The first glide keeps the hand's current visibility.
    void OneWayHintAnimation(float delay, float startX, float startY, float endX, float endY, int repeat,
                             float moveDuration);
    // The same drag done by the travelling arrow.
    void OneWayArrowHintAnimation(float delay, float startX, float startY, float endX, float endY, int repeat,
                                  float moveDuration);
    // After `delay` the pointer arrow, turned by `rotation` degrees, bobs 15 points in `direction`
    // (0 down, 1 up, 2 right, 3 left, 4 down-left, 5 up-right, 6 down-right, 7 up-left; anything
    // else sits still) and back, 0.5 s each way. During the delay it stays where it was.
    void ShowArrowHint(engine::Vec2 position, float rotation, float delay, int direction);
    void HideArrowHint();
    // The hand blinks over `position` (no offset): one blink every 1.5 s, endlessly.
    void BlinkHint(engine::Vec2 position);
    // Parks the hand and clears it; both arrows are left alone.
    void HideHint();

    // True while one of its pointers is up for a child to see: this layer and its parents are
    // visible and the sprite is over the window (a parked sprite is not), either shown or in the
    // middle of its animation (a glide between its hide and show, a blink faded out).
    bool isShowing() const;

    // For screens and tests.
    engine::Sprite* hand() const { return hand_; }
    engine::Sprite* travellingArrow() const { return travellingArrow_; }
    engine::Sprite* pointerArrow() const { return pointerArrow_; }

protected:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    HintAnimation() = default;

private:
    void oneWay(engine::Sprite* sprite, float delay, float startX, float startY, float endX, float endY,
                int repeat, float moveDuration);

    engine::Sprite* hand_ = nullptr;
    engine::Sprite* travellingArrow_ = nullptr;
    engine::Sprite* pointerArrow_ = nullptr;
};
