/*
 * Time-based and instant behaviours for a Node, built as a tree in which composites own their
 * children through unique_ptr. A start binds the action to its target, after which step(dt) adds
 * up time and update(t) applies the effect for a progress value t. Sequence, Spawn, Repeat and the
 * easing wrappers pass a remapped t down to what they hold, so a leaf action needs only update.
 * Start values are read when an action starts and not when it is created, so startWithTarget has
 * to come before any step or update.
 */
#pragma once
// The concrete actions. Every factory returns a fresh unique_ptr; compose them directly:
//   node->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([] { ... })));
//
// Moves stack: a move applies only its own change since its previous step, so two moves running on
// one node add up (and a move does not fight a position set from outside).

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/actions/action.h"
#include "engine/core/geometry.h"

namespace engine {

// --- interval actions ------------------------------------------------------------------------
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    bool isDone() const override;
    double elapsed() const { return elapsed_; }

protected:
    // Factories take float seconds, but time is kept in double. A float clock past 16384 seconds
    // moves in steps of about 2 ms, which would distort small dt values.
    explicit ActionInterval(double duration);
    double elapsed_ = 0.0;
    // Separates the first step after a start from the later ones.
    bool firstTick_ = true;
};

class MoveBy : public ActionInterval {
public:
    static std::unique_ptr<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    FiniteActionPtr clone() const override;
    // Not virtual and typed as MoveBy, so the result can go straight into another factory without
    // a cast.
    std::unique_ptr<MoveBy> reverse() const;

protected:
    MoveBy(float duration, Vec2 delta);
    Vec2 delta_;
    Vec2 start_;
    // Position after this move's last step; the difference from the node's current position is
    // what others did. With delta 100 from x = 0, the node is at 25 when t = 0.25. If something
    // else pushes it to 32, the step to t = 0.5 adds 25 and gives 57, not 50.
    Vec2 previous_;
};

class MoveTo : public MoveBy {
public:
    static std::unique_ptr<MoveTo> create(float duration, Vec2 destination);
    // The distance depends on where the node stands, so the inherited delta_ can only be worked
    // out here, not in the constructor.
    void startWithTarget(Node* target) override;
    // Lands exactly on the destination when nothing else moved the node meanwhile.
    void update(double t) override;
    FiniteActionPtr clone() const override;

private:
    MoveTo(float duration, Vec2 destination);
    // Kept beside delta_ because summing float steps can end slightly off the target; the final
    // step needs the exact value.
    Vec2 destination_;
    Vec2 origin_;  // where the move started, to tell an undisturbed move from a stacked one
};

class JumpBy : public ActionInterval {
public:
    static std::unique_ptr<JumpBy> create(float duration, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    FiniteActionPtr clone() const override;

protected:
    JumpBy(float duration, Vec2 delta, float height, int jumps);
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 start_;
    // Same start and previous pair as in MoveBy, held separately because JumpBy does not derive
    // from it.
    Vec2 previous_;
};

class ScaleTo : public ActionInterval {
public:
    static std::unique_ptr<ScaleTo> create(float duration, float scale);
    static std::unique_ptr<ScaleTo> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    FiniteActionPtr clone() const override;

protected:
    ScaleTo(float duration, float sx, float sy);
    float endX_, endY_, startX_ = 1, startY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static std::unique_ptr<ScaleBy> create(float duration, float scale);
    static std::unique_ptr<ScaleBy> create(float duration, float scaleX, float scaleY);
    // ScaleBy inherits update from ScaleTo, which works from endX_ and endY_. Both must therefore
    // be set here from the node's scale before the first update.
    void startWithTarget(Node* target) override;
    FiniteActionPtr clone() const override;

private:
    ScaleBy(float duration, float sx, float sy);
    // The requested change is stored apart from the end values, so a restart can derive new ends
    // from the scale the node has by then.
    float byX_, byY_;
};

// Turns to an absolute angle the short way round.
class RotateTo : public ActionInterval {
public:
    static std::unique_ptr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    FiniteActionPtr clone() const override;

private:
    RotateTo(float duration, float degrees);
    float destination_;
    float start_ = 0;
    // Signed turn from start_. Going from 350 to 10 degrees, the short way is +20 rather than
    // -340.
    float diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static std::unique_ptr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    FiniteActionPtr clone() const override;

private:
    RotateBy(float duration, float degrees);
    float delta_;
    // Only the starting angle is remembered, with no previous value as in MoveBy; the stacking
    // described for moves does not extend to rotation.
    float start_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static std::unique_ptr<FadeTo> create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    FiniteActionPtr clone() const override;

protected:
    FadeTo(float duration, uint8_t opacity);
    uint8_t to_;
    uint8_t from_ = 255;
};

// Adds no start logic of its own, so the fade begins from whatever FadeTo::startWithTarget
// records, not from a forced opacity.
class FadeIn : public FadeTo {
public:
    static std::unique_ptr<FadeIn> create(float duration);
    FiniteActionPtr clone() const override;

private:
    explicit FadeIn(float duration);
};

class FadeOut : public FadeTo {
public:
    static std::unique_ptr<FadeOut> create(float duration);
    FiniteActionPtr clone() const override;

private:
    explicit FadeOut(float duration);
};

class DelayTime : public ActionInterval {
public:
    static std::unique_ptr<DelayTime> create(float duration);
    // Nothing to apply: the inherited step still counts the time, which is what holds back the
    // next child in a Sequence.
    void update(double t) override {}
    FiniteActionPtr clone() const override;

private:
    explicit DelayTime(float duration);
};

// --- composition -----------------------------------------------------------------------------
class Sequence : public ActionInterval {
public:
    static std::unique_ptr<Sequence> create(std::vector<FiniteActionPtr> actions);
    template <class... A>
    static std::unique_ptr<Sequence> create(std::unique_ptr<A>... actions) {
        // Ownership moves from each typed pointer into the list, leaving the caller's pointers
        // empty; use clone() to place the same action twice. The comma fold runs left to right, so
        // children keep their argument order.
        std::vector<FiniteActionPtr> list;
        (list.push_back(FiniteActionPtr(actions.release())), ...);
        return create(std::move(list));
    }
    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    FiniteActionPtr clone() const override;

private:
    explicit Sequence(std::vector<FiniteActionPtr> actions);
    std::vector<FiniteActionPtr> actions_;
    // Children lasting 1, 0 and 2 seconds give 1, 1 and 3. A zero-length child shares its end with
    // the one before it, so one step can pass several ends.
    std::vector<double> ends_;  // cumulative end time of each child
    // -1 means no child has started yet, since 0 is already a valid index.
    int current_ = -1;          // last child that was started
    double lastT_ = 0.0;
};

class Spawn : public ActionInterval {
public:
    static std::unique_ptr<Spawn> create(std::vector<FiniteActionPtr> actions);
    template <class... A>
    static std::unique_ptr<Spawn> create(std::unique_ptr<A>... actions) {
        std::vector<FiniteActionPtr> list;
        (list.push_back(FiniteActionPtr(actions.release())), ...);
        return create(std::move(list));
    }
    void startWithTarget(Node* target) override;
    void update(double t) override;
    // Overridden because the children are known only to this object and have to be told when it is
    // stopped.
    void stop() override;
    FiniteActionPtr clone() const override;

private:
    explicit Spawn(std::vector<FiniteActionPtr> actions);
    std::vector<FiniteActionPtr> actions_;
    // One flag per entry of actions_. With children of 1 and 3 seconds, the first is over while
    // the second still runs; without the flag, a finished child such as a CallFunc could fire
    // again on later steps.
    std::vector<bool> finished_;
};

// Runs `inner` `times` times (any count up to 2^32 - 1, without overflow).
class Repeat : public ActionInterval {
public:
    static std::unique_ptr<Repeat> create(FiniteActionPtr inner, uint32_t times);
    template <class A>
    static std::unique_ptr<Repeat> create(std::unique_ptr<A> inner, uint32_t times) {
        return create(FiniteActionPtr(inner.release()), times);
    }
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    void update(double t) override;
    bool isDone() const override;
    void stop() override;
    FiniteActionPtr clone() const override;
    uint64_t completedRuns() const { return completed_; }

private:
    Repeat(FiniteActionPtr inner, uint32_t times);
    FiniteActionPtr inner_;
    uint32_t times_;
    // Wider than times_, so counting one past 4294967295 gives 4294967296 instead of wrapping to
    // 0.
    uint64_t completed_ = 0;
};

// Derives from Action and not FiniteTimeAction, because it has no end. It therefore cannot be a
// child of Sequence, Spawn or Repeat, and runs until it is removed from outside.
class RepeatForever : public Action {
public:
    static std::unique_ptr<RepeatForever> create(FiniteActionPtr inner);
    template <class A>
    static std::unique_ptr<RepeatForever> create(std::unique_ptr<A> inner) {
        return create(FiniteActionPtr(inner.release()));
    }
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    bool isDone() const override { return false; }

private:
    explicit RepeatForever(FiniteActionPtr inner);
    FiniteActionPtr inner_;
    // Own clock for the inner action, as there is no ActionInterval base to supply elapsed_.
    double innerElapsed_ = 0.0;
};

// --- easing ----------------------------------------------------------------------------------
class EaseBackOut : public ActionInterval {
public:
    template <class A>
    static std::unique_ptr<EaseBackOut> create(std::unique_ptr<A> inner) {
        // Uses new because the constructor is private and std::make_unique could not reach it.
        return std::unique_ptr<EaseBackOut>(new EaseBackOut(FiniteActionPtr(inner.release())));
    }
    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    FiniteActionPtr clone() const override;
    // The curve rises above 1 before settling there, so the inner action receives t beyond its
    // normal range and passes its end value for a while.
    static double ease(double t);  // overshoot 1.70158

private:
    explicit EaseBackOut(FiniteActionPtr inner);
    FiniteActionPtr inner_;
};

class EaseBackInOut : public ActionInterval {
public:
    template <class A>
    static std::unique_ptr<EaseBackInOut> create(std::unique_ptr<A> inner) {
        return std::unique_ptr<EaseBackInOut>(new EaseBackInOut(FiniteActionPtr(inner.release())));
    }
    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    FiniteActionPtr clone() const override;
    // Overshoots at both ends: below 0 early on and above 1 near the finish.
    static double ease(double t);  // overshoot 1.70158 * 1.525

private:
    explicit EaseBackInOut(FiniteActionPtr inner);
    FiniteActionPtr inner_;
};

// --- instant actions -------------------------------------------------------------------------
class ActionInstant : public FiniteTimeAction {
public:
    void step(double dt) override;
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;

protected:
    // Has to be false again at each start, or an instant action could not run a second time.
    bool done_ = false;
};

class Show : public ActionInstant {
public:
    static std::unique_ptr<Show> create();
    void update(double t) override;
    FiniteActionPtr clone() const override;
};

class Hide : public ActionInstant {
public:
    static std::unique_ptr<Hide> create();
    void update(double t) override;
    FiniteActionPtr clone() const override;
};

class Place : public ActionInstant {
public:
    static std::unique_ptr<Place> create(Vec2 position);
    void update(double t) override;
    FiniteActionPtr clone() const override;

private:
    explicit Place(Vec2 p) : position_(p) {}
    Vec2 position_;
};

class FlipX : public ActionInstant {
public:
    static std::unique_ptr<FlipX> create(bool flipped);
    void update(double t) override;
    FiniteActionPtr clone() const override;

private:
    explicit FlipX(bool f) : flipped_(f) {}
    bool flipped_;
};

class FlipY : public ActionInstant {
public:
    static std::unique_ptr<FlipY> create(bool flipped);
    void update(double t) override;
    FiniteActionPtr clone() const override;

private:
    explicit FlipY(bool f) : flipped_(f) {}
    bool flipped_;
};

class CallFunc : public ActionInstant {
public:
    static std::unique_ptr<CallFunc> create(std::function<void()> callback);
    void update(double t) override;
    FiniteActionPtr clone() const override;

private:
    explicit CallFunc(std::function<void()> cb) : callback_(std::move(cb)) {}
    // Cloning copies the function object, but anything captured by reference or pointer stays
    // shared and must outlive every copy.
    std::function<void()> callback_;
};

// Runs an arbitrary function of progress over a duration (for custom effects).
class ActionTween : public ActionInterval {
public:
    static std::unique_ptr<ActionTween> create(float duration, std::function<void(Node*, double)> fn);
    void update(double t) override;
    FiniteActionPtr clone() const override;

private:
    ActionTween(float duration, std::function<void(Node*, double)> fn);
    // Called repeatedly with the target and the progress, unlike the single call of a CallFunc, so
    // it should set a state from the progress rather than add to one.
    std::function<void(Node*, double)> fn_;
};

}  // namespace engine
