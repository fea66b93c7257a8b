#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/director.h"
#include "engine/core/node.h"

namespace engine {
namespace {
// Frame a new timer or update belongs to: set during a frame, it counts from the next one. The
// director's frame covers the whole frame (an action's call-back runs before the timers); between
// frames it is the last frame run, which the next frame never equals (our own counter may be stale
// after a reset).
uint64_t frameOfNewEntry(bool inFrame, uint64_t currentFrame) {
    if (inFrame) return currentFrame;
    return Director::instance().currentFrame();
}
}  // namespace

Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key) const {
    for (const auto& timer : timers_)
        if (!timer->cancelled && timer->target == target && timer->key == key) return timer.get();
    return nullptr;
}

void Scheduler::schedule(Node* target, const std::string& key, Callback callback, float interval,
                         unsigned repeats, float delay) {
    if (!target || !callback) return;
    if (Timer* pending = find(target, key)) {
        // A pending key keeps its due time; only the interval follows the new request.
        pending->interval = std::max(0.0f, interval);
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->repeats = repeats;
    timer->delay = std::max(0.0f, delay);
    timer->inDelay = delay > 0.0f;
    timer->addedFrame = frameOfNewEntry(inFrame_, currentFrame_);
    timers_.push_back(std::move(timer));
}

void Scheduler::scheduleOnce(Node* target, const std::string& key, Callback callback, float delay) {
    if (delay <= 0.0f) {
        // Runs on the next frame.
        schedule(target, key, std::move(callback), 0.0f, 0, 0.0f);
    } else {
        schedule(target, key, std::move(callback), 0.0f, 0, delay);
    }
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (auto& timer : timers_)
        if (timer->target == target && timer->key == key) timer->cancelled = true;
    if (!updating_) {
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                     [](const std::unique_ptr<Timer>& t) { return t->cancelled; }),
                      timers_.end());
    }
}

void Scheduler::unscheduleAll(Node* target) {
    for (auto& timer : timers_)
        if (timer->target == target) timer->cancelled = true;
    for (auto& update : updates_)
        if (update.target == target) update.cancelled = true;
    if (!updating_) {
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                     [](const std::unique_ptr<Timer>& t) { return t->cancelled; }),
                      timers_.end());
        updates_.erase(
            std::remove_if(updates_.begin(), updates_.end(), [](const Update& u) { return u.cancelled; }),
            updates_.end());
    }
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return find(target, key) != nullptr;
}

void Scheduler::scheduleUpdate(Node* target) {
    if (!target) return;
    for (const auto& update : updates_)
        if (update.target == target && !update.cancelled) return;
    updates_.push_back({target, false, frameOfNewEntry(inFrame_, currentFrame_)});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& update : updates_)
        if (update.target == target) update.cancelled = true;
    if (!updating_) {
        updates_.erase(
            std::remove_if(updates_.begin(), updates_.end(), [](const Update& u) { return u.cancelled; }),
            updates_.end());
    }
}

void Scheduler::clear() {
    for (auto& timer : timers_) timer->cancelled = true;
    for (auto& update : updates_) update.cancelled = true;
    if (!updating_) {
        timers_.clear();
        updates_.clear();
    }
}

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(),
                                             [](const std::unique_ptr<Timer>& t) { return !t->cancelled; }));
}

void Scheduler::update(double dt, uint64_t frame) {
    currentFrame_ = frame;
    inFrame_ = true;
    updating_ = true;

    // Per-frame updates first. Entries added during this frame wait for the next one; the list may
    // grow while we walk it, so walk by index over the size it had.
    const size_t updateCount = updates_.size();
    for (size_t i = 0; i < updateCount; ++i) {
        Update u = updates_[i];
        if (u.cancelled || u.addedFrame == frame || !u.target->isActive()) continue;
        u.target->update(static_cast<float>(dt));
    }

    // Then timers.
    const size_t timerCount = timers_.size();
    for (size_t i = 0; i < timerCount; ++i) {
        Timer* timer = timers_[i].get();
        if (timer->cancelled || timer->addedFrame == frame || !timer->target->isActive()) continue;
        timer->elapsed += dt;
        timer->sinceLastRun += dt;
        double due = timer->inDelay ? timer->delay : timer->interval;
        // A hair of tolerance: 60 frames of 1/60 s must make one second, and 24 frames must make
        // a delay of 0.4f (which is really 0.40000000596).
        if (timer->elapsed + 1e-6 < due) continue;
        // The call-back is told the time since its last run. What is left over past the due time
        // counts towards the next run, except where a frame already holds more than one interval
        // (an interval of 0 or shorter than a frame): a timer runs at most once a frame.
        double fired = timer->sinceLastRun;
        timer->sinceLastRun = 0.0;
        double remainder = timer->elapsed - due;
        timer->elapsed = (remainder > 0.0 && remainder < timer->interval) ? remainder : 0.0;
        timer->inDelay = false;
        timer->runs++;
        bool last = timer->repeats != kRepeatForever && timer->runs > timer->repeats;
        if (last) timer->cancelled = true;
        // The callback may cancel or reschedule anything, this timer included; keep it alive.
        Callback callback = timer->callback;
        callback(static_cast<float>(fired));
    }

    updating_ = false;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const std::unique_ptr<Timer>& t) { return t->cancelled; }),
                  timers_.end());
    updates_.erase(
        std::remove_if(updates_.begin(), updates_.end(), [](const Update& u) { return u.cancelled; }),
        updates_.end());
    inFrame_ = false;
}

}  // namespace engine
