/*
 * Drives three sprites that point the player at things, with each hint built as an action sequence
 * that the engine then steps on its own. Creation adds the sprites as children of the layer, which
 * owns them, and keeps plain pointers to them for the later calls. Each show call stops what its
 * sprite was doing, sets its starting state and runs a new sequence, so the show calls need a
 * successful init first. The visibility query works from the sprites' present state and running
 * actions, with no separate flag to maintain.
 */
#include "toolkit/hint_animation.h"

#include <cstdint>

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "toolkit/node_factories.h"

using namespace engine;

namespace {

// The pointer arrow's sweeps per hint: as good as endless for a screen's lifetime.
constexpr uint32_t kPointerBobs = 4294967294u;

// Pixels between the point a one-way hint marks and where its picture is drawn.
constexpr float kOneWayOffset = 50.0f;

// Offsets are in layer units with y pointing up, and are not scaled by the window ratios.
// Diagonals move 15 on both axes, so they travel about 21 units.
Vec2 bobOffset(int direction) {
    switch (direction) {
        case 0:
            return {0.0f, -15.0f};
        case 1:
            return {0.0f, 15.0f};
        case 2:
            return {15.0f, 0.0f};
        case 3:
            return {-15.0f, 0.0f};
        case 4:
            return {-15.0f, -15.0f};
        case 5:
            return {15.0f, 15.0f};
        case 6:
            return {15.0f, -15.0f};
        case 7:
            return {-15.0f, 15.0f};
        default:
            return {0.0f, 0.0f};
    }
}

// The hand and the travelling arrow are scaled uniformly and start parked and transparent.
Sprite* makeParkedSprite(Layer* layer, const char* picture, const char* name) {
    // A picture that yields no sprite is replaced by a plain one, so the setters below have an
    // object to work on.
    auto sprite = Sprite::create(picture);
    if (!sprite) sprite = Sprite::create();
    sprite->setScale(windowRatios().s);
    sprite->setPosition(HintAnimation::kStartParking);
    sprite->setOpacity(0);
    sprite->setName(name);
    return layer->addChild(std::move(sprite), 0);
}

}  // namespace

std::unique_ptr<HintAnimation> HintAnimation::create() { return createAndInit<HintAnimation>(); }

bool HintAnimation::init() {
    setClassName("HintAnimation");
    hand_ = makeParkedSprite(this, "Indication_Hand.png", "hand");
    travellingArrow_ = makeParkedSprite(this, "Common_hint_Arrow.png", "travelling_arrow");
    pointerArrow_ = createSprite(this, "Common_hint_Arrow.png", kPointerParking, 20);
    if (pointerArrow_) pointerArrow_->setName("pointer_arrow");
    return hand_ && travellingArrow_ && pointerArrow_;
}

void HintAnimation::oneWay(Sprite* sprite, float delay, float startX, float startY, float endX, float endY,
                           int repeat, float moveDuration) {
    sprite->stopAllActions();
    sprite->setRotation(0.0f);
    // Only x is shifted, by the horizontal window ratio: with rX at 2, a start x of 200 is drawn
    // at 300.
    float offset = kOneWayOffset * windowRatios().rX;
    Vec2 start{startX + offset, startY};
    Vec2 end{endX + offset, endY};
    sprite->setPosition(start);
    // -1 from the screens means endless: as an unsigned count it is 4294967295 glides.
    auto glide = Sequence::create(MoveTo::create(moveDuration, end), Hide::create(),
                                  MoveTo::create(0.0f, start), DelayTime::create(0.2f), Show::create());
    // The zero-length fade makes the sprite opaque once the delay is over; a freshly created or
    // cleared one stays unseen until then. With a 1 s move each round takes 1.2 s, so three rounds
    // last 3.6 s and leave the sprite shown at the start.
    sprite->runAction(Sequence::create(DelayTime::create(delay), FadeIn::create(0.0f),
                                       Repeat::create(std::move(glide), static_cast<uint32_t>(repeat))));
}

void HintAnimation::OneWayHintAnimation(float delay, float startX, float startY, float endX, float endY,
                                        int repeat, float moveDuration) {
    oneWay(hand_, delay, startX, startY, endX, endY, repeat, moveDuration);
}

void HintAnimation::OneWayArrowHintAnimation(float delay, float startX, float startY, float endX, float endY,
                                             int repeat, float moveDuration) {
    oneWay(travellingArrow_, delay, startX, startY, endX, endY, repeat, moveDuration);
}

void HintAnimation::ShowArrowHint(Vec2 position, float rotation, float delay, int direction) {
    pointerArrow_->stopAllActions();
    Vec2 offset = bobOffset(direction);
    pointerArrow_->setRotation(rotation);
    auto bob = Sequence::create(MoveTo::create(0.5f, position + offset), MoveTo::create(0.5f, position));
    // Both bob ends are absolute, so the arrow must be placed first. For position (300, 200) and
    // direction 0 it swings between y 200 and 185.
    pointerArrow_->runAction(Sequence::create(DelayTime::create(delay), Place::create(position),
                                              Repeat::create(std::move(bob), kPointerBobs)));
}

void HintAnimation::HideArrowHint() {
    pointerArrow_->stopAllActions();
    // Moving it away is enough to hide it; opacity is left alone because showing the arrow never
    // restores it.
    pointerArrow_->setPosition(kPointerParking);
}

void HintAnimation::BlinkHint(Vec2 position) {
    hand_->stopAllActions();
    hand_->setRotation(0.0f);
    // A glide stopped between its hide and show leaves the hand invisible, and fading alone would
    // not bring it back.
    hand_->setVisible(true);
    hand_->setPosition(position);
    hand_->runAction(RepeatForever::create(Sequence::create(FadeIn::create(0.5f), DelayTime::create(0.5f),
                                                            FadeOut::create(0.3f), DelayTime::create(0.2f))));
}

void HintAnimation::HideHint() {
    hand_->stopAllActions();
    hand_->setPosition(kHandParking);
    // The next drag places the hand before its delay, so it must be transparent to stay unseen
    // while waiting.
    hand_->setOpacity(0);
}

bool HintAnimation::isShowing() const {
    for (const Node* node = this; node; node = node->parent())
        if (!node->isVisible()) return false;
    const Size win = Director::instance().winSize();
    const Rect window{0.0f, 0.0f, win.width, win.height};
    for (const Sprite* sprite : {hand_, travellingArrow_, pointerArrow_}) {
        if (!sprite) continue;
        const bool shown = sprite->isVisible() && sprite->opacity() > 0;
        // A running action counts even at zero opacity, so a drag over the window reports true
        // during its initial delay.
        if (!shown && sprite->numberOfRunningActions() == 0) continue;
        // The bounding box is in this layer's space, hence the layer's own transform to reach
        // window coordinates.
        if (nodeToWorldTransform().applyRect(sprite->boundingBox()).intersectsRect(window)) return true;
    }
    return false;
}
