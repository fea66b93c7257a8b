// The running actions of every node.
//
// Entries are never erased while a frame walks them: stopping or removing only marks an entry, and
// the marked ones are swept after the walk (or at once when no walk is in progress). An action that
// is stepping therefore stays alive until its step returns, whatever its call-backs do.

#include "engine/actions/action_manager.h"

#include <algorithm>

#include "engine/core/director.h"
#include "engine/core/node.h"

namespace engine {

Action* ActionManager::addAction(std::unique_ptr<Action> action, Node* target) {
    if (!action || !target) return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    // Started during a frame (in an action's call-back, an update or a timer): its time counts
    // from the next frame.
    if (inFrame_) {
        entry->addedInFrame = true;
        entry->addedFrame = currentFrame_;
    } else if (Director::instance().inFrame()) {
        entry->addedInFrame = true;
        entry->addedFrame = Director::instance().currentFrame();
    }
    Action* raw = action.get();
    entry->action = std::move(action);
    raw->setDiscardFlag(&entry->discarded);
    entries_.push_back(std::move(entry));
    return raw;
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& entry : entries_) {
        if (!entry->removed && entry->action.get() == action) {
            entry->removed = entry->discarded = true;
            break;
        }
    }
    sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (auto& entry : entries_) {
        if (!entry->removed && entry->target == target && entry->action->tag() == tag) {
            entry->removed = entry->discarded = true;
            break;
        }
    }
    sweep();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    for (auto& entry : entries_)
        if (!entry->removed && entry->target == target && entry->action->tag() == tag)
            entry->removed = entry->discarded = true;
    sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    for (auto& entry : entries_)
        if (!entry->removed && entry->target == target) entry->removed = entry->discarded = true;
    sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const auto& entry : entries_)
        if (!entry->removed && entry->target == target && entry->action->tag() == tag)
            return entry->action.get();
    return nullptr;
}

int ActionManager::numberOfRunningActions(const Node* target) const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(),
                      [&](const std::unique_ptr<Entry>& e) { return !e->removed && e->target == target; }));
}

int ActionManager::numberOfRunningActionsByTag(const Node* target, int tag) const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [&](const std::unique_ptr<Entry>& e) {
            return !e->removed && e->target == target && e->action->tag() == tag;
        }));
}

void ActionManager::clear() {
    for (auto& entry : entries_) entry->removed = entry->discarded = true;
    sweep();
}

void ActionManager::sweep() {
    if (updating_) return;
    // Move the dead entries out first: destroying an action (and the call-backs it holds) may
    // start or stop other actions, which must find the list in order.
    std::vector<std::unique_ptr<Entry>> dead;
    auto keep = std::stable_partition(entries_.begin(), entries_.end(),
                                      [](const std::unique_ptr<Entry>& e) { return !e->removed; });
    for (auto it = keep; it != entries_.end(); ++it) dead.push_back(std::move(*it));
    entries_.erase(keep, entries_.end());
    dead.clear();
}

void ActionManager::update(double dt, uint64_t frame) {
    currentFrame_ = frame;
    inFrame_ = true;
    updating_ = true;
    // Actions added during this walk are appended; they wait for the next frame anyway, so walk
    // over the count the list had when the frame began.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* entry = entries_[i].get();
        if (entry->removed) continue;
        if (entry->addedInFrame && entry->addedFrame == frame) continue;
        if (!entry->target->isActive()) continue;  // waits with its remaining time
        Action* action = entry->action.get();
        if (!entry->started) {
            entry->started = true;
            action->startWithTarget(entry->target);
            if (entry->removed) continue;
        }
        action->step(dt);
        if (entry->removed) continue;
        if (action->isDone()) {
            // Finished on its own: out of the counts first, then its last word.
            entry->removed = true;
            action->stop();
        }
    }
    updating_ = false;
    inFrame_ = false;
    sweep();
}

}  // namespace engine
