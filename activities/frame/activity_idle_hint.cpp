// The frame's idle hint: after 8 s without progress, the activity's next move is shown by a hand of
// the frame's own hint layer. It only watches (a per-frame check, a touch listener that claims
// nothing), so the activity plays exactly as it would without it.

#include <algorithm>
#include <cmath>

#include "activities/frame/activity_frame.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "toolkit/hint_animation.h"

using engine::Director;
using engine::Vec2;

namespace {

bool idleHintsEnabled = true;

// The hand marks a point 50 points to the left of its picture's middle, as in every one-way hint.
constexpr float kHandOffset = 50.0f;
// A slide takes about a second for every 300 points of its way, within these bounds.
constexpr float kPointsPerSecond = 300.0f;
constexpr float kShortestSlide = 0.8f;
constexpr float kLongestSlide = 2.0f;

// True when a hint layer under `node`, other than `except`, shows a pointer. Looked up each time
// (only once a wait is over): an activity may add or remove hint layers as it goes.
bool anyHintShowing(const engine::Node* node, const HintAnimation* except) {
    for (const auto& child : node->children()) {
        auto* hint = dynamic_cast<const HintAnimation*>(child.get());
        if (hint && hint != except && hint->isShowing()) return true;
        if (anyHintShowing(child.get(), except)) return true;
    }
    return false;
}

}  // namespace

void ActivityFrame::setIdleHintsEnabled(bool enabled) { idleHintsEnabled = enabled; }

void ActivityFrame::createIdleHint() {
    idle_hint = addChild(HintAnimation::create(), kIdleHintZ);
    if (!idle_hint) {
        engine::logWarning("%s: no idle hint layer; a waiting child is shown nothing", entry_.className);
        return;
    }
    idle_hint->setName("idle_hint");
    auto listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<engine::Touch*>&) {
        if (!idle_hint_showing_) return;
        hideIdleHint();
        idle_wait_ = 0.0f;  // a hint taken away by a touch comes back only after a new wait
    };
    Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(listener), this);
    schedule(
        "idleHint", [this](float dt) { watchForIdle(dt); }, 0.0f);
}

std::optional<ActivityFrame::NextMove> ActivityFrame::availableMove() const {
    if (isInputBlocked() || getChildByTag(kPausePopupTag)) return std::nullopt;
    if (!Director::instance().eventDispatcher().isEnabled()) return std::nullopt;
    if (entry_.gate == activity::TouchGate::Listener && touch_listener && !touch_listener->isEnabled())
        return std::nullopt;
    return nextMove();
}

bool ActivityFrame::isOwnHintShowing() const { return anyHintShowing(this, idle_hint); }

void ActivityFrame::watchForIdle(float dt) {
    std::optional<NextMove> move = availableMove();
    if (!move || idle_step_ != move->step) {
        // Nothing to do now, or a step made: the wait starts again, and a shown hint is out of date.
        idle_step_ = move ? std::optional<int>(move->step) : std::nullopt;
        idle_wait_ = 0.0f;
        hideIdleHint();
        return;
    }
    if (idle_hint_showing_) return;
    idle_wait_ += dt;
    if (idle_wait_ + 1e-4f < kIdleHintAfter || !idleHintsEnabled || isOwnHintShowing()) return;
    showIdleHint(*move);
}

void ActivityFrame::showIdleHint(const NextMove& move) {
    if (!idle_hint) return;
    idle_hint_showing_ = true;
    if (!move.drag) {
        idle_hint->BlinkHint({move.from.x + kHandOffset, move.from.y});
        return;
    }
    const float way = std::hypot(move.to.x - move.from.x, move.to.y - move.from.y);
    const float seconds = std::clamp(way / kPointsPerSecond, kShortestSlide, kLongestSlide);
    // A slide cut short by a touch may have left the hand hidden; this one shows from the start.
    idle_hint->hand()->setVisible(true);
    idle_hint->OneWayHintAnimation(0.0f, move.from.x, move.from.y, move.to.x, move.to.y, -1, seconds);
}

void ActivityFrame::hideIdleHint() {
    if (!idle_hint_showing_ || !idle_hint) return;
    idle_hint_showing_ = false;
    idle_hint->HideHint();
}
