// The concrete actions.
//
// Sections: time helpers · interval base · moves · scale, rotate, fade, delay · sequence and spawn ·
// repeats · easing · instant actions · tween
//
// Time: durations arrive as floats from game code (0.4f is really 0.40000000596...). A step of a
// timeline that is "done" within kTimeEpsilon of its end counts as done, so 24 frames of 1/60 s
// finish a 0.4 s move instead of needing a 25th frame.

#include "engine/actions/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace engine {
namespace {

constexpr double kTimeEpsilon = 1e-6;
// A repeat that, in one step, passes more whole runs than this replays only this many and counts
// the rest. Only absurd steps (a huge dt on a tiny inner action) get there; frames are clamped to
// 0.1 s, so real play never does.
constexpr uint64_t kMaxReplaysPerStep = 10000;

double clamp01(double t) { return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t); }

// Tolerance for "a whole run has passed" that stays meaningful for very short runs.
double runEpsilon(double duration) { return std::min(kTimeEpsilon, duration * 1e-3); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

// --- interval base -------------------------------------------------------------------------------

ActionInterval::ActionInterval(double duration) { duration_ = duration > 0.0 ? duration : 0.0; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
    firstTick_ = true;
}

void ActionInterval::step(double dt) {
    // The manager only steps an action from the frame after it was started, so every step,
    // the first one included, counts its whole dt.
    firstTick_ = false;
    elapsed_ += std::max(0.0, dt);
    update(isDone() ? 1.0 : clamp01(elapsed_ / duration_));
}

bool ActionInterval::isDone() const { return elapsed_ + kTimeEpsilon >= duration_; }

// --- moves -----------------------------------------------------------------------------------------

std::unique_ptr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
    return std::unique_ptr<MoveBy>(new MoveBy(duration, delta));
}

MoveBy::MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->position();
}

void MoveBy::update(double t) {
    if (!target_) return;
    // Whatever moved the node since our last step (another move, the game) is carried along:
    // this move adds only its own share.
    Vec2 current = target_->position();
    start_ += current - previous_;
    Vec2 next{static_cast<float>(start_.x + delta_.x * t), static_cast<float>(start_.y + delta_.y * t)};
    target_->setPosition(next);
    previous_ = next;
}

FiniteActionPtr MoveBy::clone() const {
    return FiniteActionPtr(new MoveBy(static_cast<float>(duration_), delta_));
}

std::unique_ptr<MoveBy> MoveBy::reverse() const {
    return std::unique_ptr<MoveBy>(new MoveBy(static_cast<float>(duration_), -delta_));
}

std::unique_ptr<MoveTo> MoveTo::create(float duration, Vec2 destination) {
    return std::unique_ptr<MoveTo>(new MoveTo(duration, destination));
}

MoveTo::MoveTo(float duration, Vec2 destination) : MoveBy(duration, Vec2{}), destination_(destination) {}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    origin_ = start_;
    delta_ = destination_ - start_;
}

void MoveTo::update(double t) {
    if (!target_) return;
    MoveBy::update(t);
    // Undisturbed, the move lands on the destination itself rather than on
    // start + (destination - start), which float rounding can leave a hair away (the game compares
    // positions). A stacked move keeps the offset the others added.
    if (t == 1.0 && start_ == origin_) {
        target_->setPosition(destination_);
        previous_ = destination_;
    }
}

FiniteActionPtr MoveTo::clone() const {
    return FiniteActionPtr(new MoveTo(static_cast<float>(duration_), destination_));
}

std::unique_ptr<JumpBy> JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
    return std::unique_ptr<JumpBy>(new JumpBy(duration, delta, height, jumps));
}

JumpBy::JumpBy(float duration, Vec2 delta, float height, int jumps)
    : ActionInterval(duration), delta_(delta), height_(height), jumps_(std::max(0, jumps)) {}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->position();
}

void JumpBy::update(double t) {
    if (!target_) return;
    // Each jump is a parabola of `height`; the whole path ends exactly at start + delta.
    double frac = std::fmod(t * jumps_, 1.0);
    double y = t >= 1.0 ? 0.0 : height_ * 4.0 * frac * (1.0 - frac);
    y += delta_.y * t;
    double x = delta_.x * t;
    Vec2 current = target_->position();
    start_ += current - previous_;
    Vec2 next{static_cast<float>(start_.x + x), static_cast<float>(start_.y + y)};
    target_->setPosition(next);
    previous_ = next;
}

FiniteActionPtr JumpBy::clone() const {
    return FiniteActionPtr(new JumpBy(static_cast<float>(duration_), delta_, height_, jumps_));
}

// --- scale, rotate, fade, delay ------------------------------------------------------------------

std::unique_ptr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return std::unique_ptr<ScaleTo>(new ScaleTo(duration, scale, scale));
}

std::unique_ptr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return std::unique_ptr<ScaleTo>(new ScaleTo(duration, scaleX, scaleY));
}

ScaleTo::ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->scaleX();
    startY_ = target->scaleY();
}

void ScaleTo::update(double t) {
    if (!target_) return;
    if (t == 1.0) {
        target_->setScale(endX_, endY_);
        return;
    }
    target_->setScale(static_cast<float>(lerp(startX_, endX_, t)),
                      static_cast<float>(lerp(startY_, endY_, t)));
}

FiniteActionPtr ScaleTo::clone() const {
    return FiniteActionPtr(new ScaleTo(static_cast<float>(duration_), endX_, endY_));
}

std::unique_ptr<ScaleBy> ScaleBy::create(float duration, float scale) {
    return std::unique_ptr<ScaleBy>(new ScaleBy(duration, scale, scale));
}

std::unique_ptr<ScaleBy> ScaleBy::create(float duration, float scaleX, float scaleY) {
    return std::unique_ptr<ScaleBy>(new ScaleBy(duration, scaleX, scaleY));
}

ScaleBy::ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy), byX_(sx), byY_(sy) {}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

FiniteActionPtr ScaleBy::clone() const {
    return FiniteActionPtr(new ScaleBy(static_cast<float>(duration_), byX_, byY_));
}

std::unique_ptr<RotateTo> RotateTo::create(float duration, float degrees) {
    return std::unique_ptr<RotateTo>(new RotateTo(duration, degrees));
}

RotateTo::RotateTo(float duration, float degrees) : ActionInterval(duration), destination_(degrees) {}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->rotation();
    // The short way round: the difference brought into [-180, 180].
    double diff = std::fmod(static_cast<double>(destination_) - start_, 360.0);
    if (diff > 180.0) diff -= 360.0;
    if (diff < -180.0) diff += 360.0;
    diff_ = static_cast<float>(diff);
}

void RotateTo::update(double t) {
    if (!target_) return;
    // At the end the node shows exactly the angle asked for (350 -> 10 ends at 10, not 370).
    target_->setRotation(t >= 1.0 ? destination_ : static_cast<float>(start_ + diff_ * t));
}

FiniteActionPtr RotateTo::clone() const {
    return FiniteActionPtr(new RotateTo(static_cast<float>(duration_), destination_));
}

std::unique_ptr<RotateBy> RotateBy::create(float duration, float degrees) {
    return std::unique_ptr<RotateBy>(new RotateBy(duration, degrees));
}

RotateBy::RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->rotation();
}

void RotateBy::update(double t) {
    if (target_) target_->setRotation(static_cast<float>(start_ + delta_ * t));
}

FiniteActionPtr RotateBy::clone() const {
    return FiniteActionPtr(new RotateBy(static_cast<float>(duration_), delta_));
}

std::unique_ptr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
    return std::unique_ptr<FadeTo>(new FadeTo(duration, opacity));
}

FadeTo::FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), to_(opacity) {}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->opacity();
}

void FadeTo::update(double t) {
    if (!target_) return;
    // Opacity doubles as a state marker in the game (254, 253 ...): the end value is exact.
    if (t >= 1.0) {
        target_->setOpacity(to_);
        return;
    }
    double value = std::lround(lerp(from_, to_, t));
    target_->setOpacity(static_cast<uint8_t>(std::clamp(value, 0.0, 255.0)));
}

FiniteActionPtr FadeTo::clone() const {
    return FiniteActionPtr(new FadeTo(static_cast<float>(duration_), to_));
}

std::unique_ptr<FadeIn> FadeIn::create(float duration) {
    return std::unique_ptr<FadeIn>(new FadeIn(duration));
}
FadeIn::FadeIn(float duration) : FadeTo(duration, 255) {}
FiniteActionPtr FadeIn::clone() const { return FiniteActionPtr(new FadeIn(static_cast<float>(duration_))); }

std::unique_ptr<FadeOut> FadeOut::create(float duration) {
    return std::unique_ptr<FadeOut>(new FadeOut(duration));
}
FadeOut::FadeOut(float duration) : FadeTo(duration, 0) {}
FiniteActionPtr FadeOut::clone() const { return FiniteActionPtr(new FadeOut(static_cast<float>(duration_))); }

std::unique_ptr<DelayTime> DelayTime::create(float duration) {
    return std::unique_ptr<DelayTime>(new DelayTime(duration));
}
DelayTime::DelayTime(float duration) : ActionInterval(duration) {}
FiniteActionPtr DelayTime::clone() const {
    return FiniteActionPtr(new DelayTime(static_cast<float>(duration_)));
}

// --- sequence and spawn --------------------------------------------------------------------------

std::unique_ptr<Sequence> Sequence::create(std::vector<FiniteActionPtr> actions) {
    return std::unique_ptr<Sequence>(new Sequence(std::move(actions)));
}

Sequence::Sequence(std::vector<FiniteActionPtr> actions) : ActionInterval(0.0) {
    for (auto& a : actions)
        if (a) actions_.push_back(std::move(a));
    double end = 0.0;
    for (const auto& a : actions_) {
        end += a->duration();
        ends_.push_back(end);
    }
    duration_ = end;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = -1;
    lastT_ = 0.0;
}

void Sequence::update(double t) {
    if (!target_) return;
    lastT_ = t;
    // Exactly 1 is the end. An easing that overshoots (ease-back) passes values above 1 before
    // the end: the last child then follows past its target instead of finishing early.
    const bool finishing = t == 1.0;
    const bool overshooting = t > 1.0;
    const double now = finishing ? duration_ : t * duration_;
    const size_t count = actions_.size();
    // Walk forward from the child that runs now: children whose end has passed finish (their
    // stop() runs), instant children at the same moment run in order, and the child whose span
    // holds `now` gets its share. A call-back that discards us ends the walk at once. Once the last
    // child has finished, current_ points past the end and nothing runs again.
    for (size_t i = current_ < 0 ? 0 : static_cast<size_t>(current_); i < count; ++i) {
        FiniteTimeAction* child = actions_[i].get();
        const double begin = i == 0 ? 0.0 : ends_[i - 1];
        const double end = ends_[i];
        if (static_cast<int>(i) > current_) {
            if (!finishing && now + kTimeEpsilon < begin) break;
            current_ = static_cast<int>(i);
            child->setDiscardFlag(discardFlag());
            child->startWithTarget(target_);
            if (isDiscarded()) return;
        }
        if (overshooting && i + 1 == count) {
            const double span = end - begin;
            if (span > 0.0) child->update((now - begin) / span);
            break;
        }
        if (finishing || now + kTimeEpsilon >= end) {
            child->update(1.0);
            if (isDiscarded()) return;
            child->stop();
            if (i + 1 == count) current_ = static_cast<int>(count);
            if (isDiscarded() || !target_) return;
            continue;
        }
        const double span = end - begin;
        child->update(span > 0.0 ? clamp01((now - begin) / span) : 1.0);
        break;
    }
}

void Sequence::stop() {
    // Every child that ran has finished and been stopped in update().
    ActionInterval::stop();
}

FiniteActionPtr Sequence::clone() const {
    std::vector<FiniteActionPtr> copies;
    for (const auto& a : actions_) copies.push_back(a->clone());
    return FiniteActionPtr(new Sequence(std::move(copies)));
}

std::unique_ptr<Spawn> Spawn::create(std::vector<FiniteActionPtr> actions) {
    return std::unique_ptr<Spawn>(new Spawn(std::move(actions)));
}

Spawn::Spawn(std::vector<FiniteActionPtr> actions) : ActionInterval(0.0) {
    double longest = 0.0;
    for (auto& a : actions) {
        if (!a) continue;
        longest = std::max(longest, a->duration());
        actions_.push_back(std::move(a));
    }
    duration_ = longest;
    finished_.assign(actions_.size(), false);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) {
        a->setDiscardFlag(discardFlag());
        a->startWithTarget(target);
        if (isDiscarded()) return;
    }
}

void Spawn::update(double t) {
    if (!target_) return;
    const double now = t >= 1.0 ? duration_ : t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* child = actions_[i].get();
        const double d = child->duration();
        const bool done = t >= 1.0 || now + kTimeEpsilon >= d;
        child->update(done ? 1.0 : clamp01(now / d));
        if (isDiscarded()) return;
        if (done) {
            finished_[i] = true;
            child->stop();
            if (isDiscarded() || !target_) return;
        }
    }
}

void Spawn::stop() { ActionInterval::stop(); }

FiniteActionPtr Spawn::clone() const {
    std::vector<FiniteActionPtr> copies;
    for (const auto& a : actions_) copies.push_back(a->clone());
    return FiniteActionPtr(new Spawn(std::move(copies)));
}

// --- repeats ---------------------------------------------------------------------------------------

std::unique_ptr<Repeat> Repeat::create(FiniteActionPtr inner, uint32_t times) {
    if (!inner) inner = DelayTime::create(0.0f);
    return std::unique_ptr<Repeat>(new Repeat(std::move(inner), times));
}

// The total is computed in double from a 64-bit count: 2^32 - 1 runs of any length fit.
Repeat::Repeat(FiniteActionPtr inner, uint32_t times)
    : ActionInterval(inner->duration() * static_cast<double>(times)),
      inner_(std::move(inner)),
      times_(times) {}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ == 0) return;
    inner_->setDiscardFlag(discardFlag());
    inner_->startWithTarget(target);
}

bool Repeat::isDone() const { return completed_ >= times_; }

void Repeat::step(double dt) {
    firstTick_ = false;
    elapsed_ += std::max(0.0, dt);
    // Done is decided by the run counter, not by comparing float times: the last run ends when
    // the counter reaches `times`, never earlier.
    const double d = inner_->duration();
    if (d <= 0.0) {
        update(1.0);
        return;
    }
    const double total = static_cast<double>(times_) * d;
    update(elapsed_ + runEpsilon(d) >= total ? 1.0 : clamp01(elapsed_ / total));
}

void Repeat::update(double t) {
    if (!target_ || completed_ >= times_) return;
    const double d = inner_->duration();
    const uint64_t times = times_;

    // How many whole runs have passed at progress t.
    uint64_t due = times;
    double now = 0.0;
    if (t < 1.0 && d > 0.0) {
        now = t * static_cast<double>(times) * d;
        double runs = std::floor((now + runEpsilon(d)) / d);
        due = runs <= 0.0 ? 0 : std::min<uint64_t>(times, static_cast<uint64_t>(runs));
    }

    uint64_t replayed = 0;
    while (completed_ < due) {
        inner_->update(1.0);
        if (isDiscarded()) return;
        inner_->stop();
        if (isDiscarded() || !target_) return;
        ++completed_;
        if (completed_ >= times) return;
        if (++replayed >= kMaxReplaysPerStep && due - completed_ > 1) {
            // Count the runs this step skipped over; the last one still plays to its end.
            completed_ = due - 1;
        }
        inner_->setDiscardFlag(discardFlag());
        inner_->startWithTarget(target_);
        if (isDiscarded()) return;
    }
    if (d > 0.0) {
        double local = (now - static_cast<double>(completed_) * d) / d;
        inner_->update(clamp01(local));
    }
}

void Repeat::stop() { ActionInterval::stop(); }

FiniteActionPtr Repeat::clone() const { return FiniteActionPtr(new Repeat(inner_->clone(), times_)); }

std::unique_ptr<RepeatForever> RepeatForever::create(FiniteActionPtr inner) {
    if (!inner) inner = DelayTime::create(0.0f);
    return std::unique_ptr<RepeatForever>(new RepeatForever(std::move(inner)));
}

RepeatForever::RepeatForever(FiniteActionPtr inner) : inner_(std::move(inner)) {}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    innerElapsed_ = 0.0;
    inner_->setDiscardFlag(discardFlag());
    inner_->startWithTarget(target);
}

void RepeatForever::step(double dt) {
    if (!target_) return;
    const double d = inner_->duration();
    if (d <= 0.0) {
        // An instant inner action runs once per frame (never a loop without end inside one).
        inner_->update(1.0);
        if (isDiscarded()) return;
        inner_->stop();
        if (isDiscarded() || !target_) return;
        inner_->startWithTarget(target_);
        return;
    }
    innerElapsed_ += std::max(0.0, dt);
    uint64_t replayed = 0;
    while (innerElapsed_ + runEpsilon(d) >= d) {
        inner_->update(1.0);
        if (isDiscarded()) return;
        inner_->stop();
        if (isDiscarded() || !target_) return;
        innerElapsed_ = std::max(0.0, innerElapsed_ - d);
        if (++replayed >= kMaxReplaysPerStep) innerElapsed_ = std::fmod(innerElapsed_, d);
        inner_->setDiscardFlag(discardFlag());
        inner_->startWithTarget(target_);
        if (isDiscarded()) return;
    }
    inner_->update(clamp01(innerElapsed_ / d));
}

// --- easing ----------------------------------------------------------------------------------------

namespace {
constexpr double kBackOvershoot = 1.70158;
}

EaseBackOut::EaseBackOut(FiniteActionPtr inner)
    : ActionInterval(inner ? inner->duration() : 0.0),
      inner_(inner ? std::move(inner) : DelayTime::create(0.0f)) {}

double EaseBackOut::ease(double t) {
    // The end points are exact: the eased action starts and lands where it would without easing.
    if (t <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    const double o = kBackOvershoot;
    t -= 1.0;
    return t * t * ((o + 1.0) * t + o) + 1.0;
}

void EaseBackOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->setDiscardFlag(discardFlag());
    inner_->startWithTarget(target);
}

void EaseBackOut::update(double t) { inner_->update(ease(t)); }

void EaseBackOut::stop() {
    inner_->stop();
    ActionInterval::stop();
}

FiniteActionPtr EaseBackOut::clone() const { return FiniteActionPtr(new EaseBackOut(inner_->clone())); }

EaseBackInOut::EaseBackInOut(FiniteActionPtr inner)
    : ActionInterval(inner ? inner->duration() : 0.0),
      inner_(inner ? std::move(inner) : DelayTime::create(0.0f)) {}

double EaseBackInOut::ease(double t) {
    if (t <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    const double o = kBackOvershoot * 1.525;
    t *= 2.0;
    if (t < 1.0) return (t * t * ((o + 1.0) * t - o)) / 2.0;
    t -= 2.0;
    return (t * t * ((o + 1.0) * t + o)) / 2.0 + 1.0;
}

void EaseBackInOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->setDiscardFlag(discardFlag());
    inner_->startWithTarget(target);
}

void EaseBackInOut::update(double t) { inner_->update(ease(t)); }

void EaseBackInOut::stop() {
    inner_->stop();
    ActionInterval::stop();
}

FiniteActionPtr EaseBackInOut::clone() const { return FiniteActionPtr(new EaseBackInOut(inner_->clone())); }

// --- instant actions -------------------------------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(double dt) {
    done_ = true;
    update(1.0);
}

std::unique_ptr<Show> Show::create() { return std::make_unique<Show>(); }
void Show::update(double t) {
    if (target_) target_->setVisible(true);
}
FiniteActionPtr Show::clone() const { return std::make_unique<Show>(); }

std::unique_ptr<Hide> Hide::create() { return std::make_unique<Hide>(); }
void Hide::update(double t) {
    if (target_) target_->setVisible(false);
}
FiniteActionPtr Hide::clone() const { return std::make_unique<Hide>(); }

std::unique_ptr<Place> Place::create(Vec2 position) { return std::unique_ptr<Place>(new Place(position)); }
void Place::update(double t) {
    if (target_) target_->setPosition(position_);
}
FiniteActionPtr Place::clone() const { return FiniteActionPtr(new Place(position_)); }

std::unique_ptr<FlipX> FlipX::create(bool flipped) { return std::unique_ptr<FlipX>(new FlipX(flipped)); }
void FlipX::update(double t) {
    if (target_) target_->setFlippedX(flipped_);
}
FiniteActionPtr FlipX::clone() const { return FiniteActionPtr(new FlipX(flipped_)); }

std::unique_ptr<FlipY> FlipY::create(bool flipped) { return std::unique_ptr<FlipY>(new FlipY(flipped)); }
void FlipY::update(double t) {
    if (target_) target_->setFlippedY(flipped_);
}
FiniteActionPtr FlipY::clone() const { return FiniteActionPtr(new FlipY(flipped_)); }

std::unique_ptr<CallFunc> CallFunc::create(std::function<void()> callback) {
    return std::unique_ptr<CallFunc>(new CallFunc(std::move(callback)));
}

void CallFunc::update(double t) {
    if (!callback_) return;
    // A copy: the call-back may discard the action that holds it.
    std::function<void()> callback = callback_;
    callback();
}

FiniteActionPtr CallFunc::clone() const { return FiniteActionPtr(new CallFunc(callback_)); }

// --- tween -----------------------------------------------------------------------------------------

std::unique_ptr<ActionTween> ActionTween::create(float duration, std::function<void(Node*, double)> fn) {
    return std::unique_ptr<ActionTween>(new ActionTween(duration, std::move(fn)));
}

ActionTween::ActionTween(float duration, std::function<void(Node*, double)> fn)
    : ActionInterval(duration), fn_(std::move(fn)) {}

void ActionTween::update(double t) {
    if (fn_ && target_) fn_(target_, t);
}

FiniteActionPtr ActionTween::clone() const {
    return FiniteActionPtr(new ActionTween(static_cast<float>(duration_), fn_));
}

}  // namespace engine
