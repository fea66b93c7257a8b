#pragma once
// Timers keyed by (target node, name), and per-frame updates.
//
// Rules the game relies on:
// - Scheduling a key that is already pending keeps the pending timer and its due time; only its
//   interval changes. Callers that mean "replace" unschedule first.
// - `repeats` counts extra runs: repeats = 155 gives 156 runs; kRepeatForever never ends.
// - The first run comes after `delay` when delay > 0, otherwise after one interval; an interval of
//   0 runs every frame.
// - Anything scheduled during a frame starts counting in the next frame.
// - Timers of a node that is not active (outside the running scene, or paused) wait, keeping their
//   remaining time.
// - A frame runs all per-frame updates first, then the timers. Cancelling during a frame is safe:
//   a cancelled timer never runs again, not even later in the same frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    void schedule(Node* target, const std::string& key, Callback callback, float interval, unsigned repeats,
                  float delay);
    void scheduleOnce(Node* target, const std::string& key, Callback callback, float delay);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);

    // Removes everything (used when the engine is reset).
    void clear();

    // One frame. `frame` is the index of the frame being run.
    void update(double dt, uint64_t frame);

    size_t timerCount() const;

private:
    struct Timer {
        Node* target = nullptr;
        std::string key;
        Callback callback;
        double interval = 0.0;
        double delay = 0.0;
        double elapsed = 0.0;       // towards the next due time
        double sinceLastRun = 0.0;  // what the call-back is told
        unsigned repeats = 0;
        uint64_t runs = 0;
        bool inDelay = false;
        bool cancelled = false;
        uint64_t addedFrame = 0;
    };
    struct Update {
        Node* target = nullptr;
        bool cancelled = false;
        uint64_t addedFrame = 0;
    };

    Timer* find(const Node* target, const std::string& key) const;

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<Update> updates_;
    bool updating_ = false;
    uint64_t currentFrame_ = 0;
    bool inFrame_ = false;
};

}  // namespace engine
