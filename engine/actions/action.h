#pragma once
// Timed actions run on nodes by the ActionManager.
//
// Rules the game relies on:
// - An action started during a frame gets its first step in the next frame.
// - An action that finishes on its own runs stop() (a sound action stops its sound there);
//   stopAction/stopAllActions and node removal discard actions without calling stop().
// - Composite actions (sequence, spawn, repeat) call stop() of a child that finished on its own.
// - Actions of a node that is not active wait with their remaining time.

#include <cstdint>
#include <memory>

namespace engine {

class Node;

class Action {
public:
    virtual ~Action() = default;

    // Called once when the action starts on `target` (and again when a repeat restarts it).
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Advances by dt seconds.
    virtual void step(double dt) = 0;
    virtual bool isDone() const = 0;
    // Finished on its own: the action's last word (stops a sound, etc.).
    virtual void stop() { target_ = nullptr; }

    Node* target() const { return target_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // True once the action was discarded while it was stepping (a call-back inside it stopped it,
    // stopped all actions of its node or removed the node). Composites stop driving their children
    // then, so nothing after that call-back happens. The ActionManager points the flag at its own
    // bookkeeping; composites hand it on to the children they start.
    bool isDiscarded() const { return discarded_ != nullptr && *discarded_; }
    void setDiscardFlag(const bool* flag) { discarded_ = flag; }
    const bool* discardFlag() const { return discarded_; }

protected:
    Node* target_ = nullptr;

private:
    int tag_ = -1;
    const bool* discarded_ = nullptr;
};

// An action with a known duration (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    double duration() const { return duration_; }

    // Progress 0..1 (composites drive their children through it).
    virtual void update(double t) = 0;
    // A fresh copy that has not started. Every finite action can be copied and reversed where the
    // game needs it (sequences, repeats).
    virtual std::unique_ptr<FiniteTimeAction> clone() const = 0;

protected:
    double duration_ = 0.0;
};

using ActionPtr = std::unique_ptr<Action>;
using FiniteActionPtr = std::unique_ptr<FiniteTimeAction>;

}  // namespace engine
