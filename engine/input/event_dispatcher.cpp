// Touch and key delivery.
//
// Sections: listeners · order · touches · lost fingers · keys
//
// Every event works on a snapshot of the listener order taken when it starts; listeners removed
// during the event are only marked and skipped, and are destroyed when no event is being
// delivered any more. So a handler may remove its own node, its own listener or anyone else's.

#include "engine/input/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/director.h"
#include "engine/core/node.h"

namespace engine {

// One finger from its began to its ended.
struct EventDispatcher::TouchState {
    Touch touch;
    EventListener* claimer = nullptr;       // the single-touch listener that claimed it
    std::vector<EventListener*> allAtOnce;  // all-at-once listeners that saw its began
    bool finished = false;
    // Lifted (or taken away) while some holder could not hear it: those holders stay listed until
    // they hear a cancel instead.
    bool lifted = false;
};

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

// --- listeners -------------------------------------------------------------------------------------

void EventDispatcher::addListener(std::unique_ptr<EventListener> listener, Node* node, int priority) {
    if (!listener) return;
    listener->node_ = node;
    listener->fixedPriority_ = priority;
    listener->order_ = nextOrder_++;
    listener->removed_ = false;
    listeners_.push_back(std::move(listener));
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    for (auto& l : listeners_)
        if (l.get() == listener) l->removed_ = true;
    sweep();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (auto& l : listeners_)
        if (l->node_ == node) l->removed_ = true;
    if (recursive) {
        for (const auto& child : node->children()) removeEventListenersForTarget(child.get(), true);
    }
    sweep();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) l->removed_ = true;
    sweep();
    // A touch whose listener is gone is dropped.
    if (dispatching_ == 0) touches_.clear();
}

size_t EventDispatcher::listenerCount() const {
    return static_cast<size_t>(
        std::count_if(listeners_.begin(), listeners_.end(),
                      [](const std::unique_ptr<EventListener>& l) { return !l->removed_; }));
}

void EventDispatcher::sweep() {
    if (dispatching_ > 0) return;
    std::vector<std::unique_ptr<EventListener>> dead;
    auto keep = std::stable_partition(listeners_.begin(), listeners_.end(),
                                      [](const std::unique_ptr<EventListener>& l) { return !l->removed_; });
    for (auto it = keep; it != listeners_.end(); ++it) dead.push_back(std::move(*it));
    listeners_.erase(keep, listeners_.end());
    if (dead.empty()) return;
    // Claims held by listeners that are gone end here.
    for (auto& state : touches_) {
        for (const auto& l : dead) {
            if (state->claimer == l.get()) state->claimer = nullptr;
            state->allAtOnce.erase(std::remove(state->allAtOnce.begin(), state->allAtOnce.end(), l.get()),
                                   state->allAtOnce.end());
        }
    }
}

bool EventDispatcher::canReceive(const EventListener* listener) const {
    if (!listener || listener->removed_ || !listener->enabled_) return false;
    if (listener->node_ && !listener->node_->isActive()) return false;
    return true;
}

// --- order -----------------------------------------------------------------------------------------

std::vector<EventListener*> EventDispatcher::orderedListeners() const {
    std::vector<EventListener*> before, after;
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode;
    for (const auto& l : listeners_) {
        if (l->removed_) continue;
        if (l->node_) {
            byNode[l->node_].push_back(l.get());
        } else if (l->fixedPriority_ < 0) {
            before.push_back(l.get());
        } else {
            after.push_back(l.get());
        }
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->order_ < b->order_;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);

    // Scene-graph listeners: the nodes of the running scene in drawing order (visiting order with
    // local z, then a stable sort by global z, as the draw list does), asked front-most first.
    std::vector<const Node*> drawOrder;
    if (!byNode.empty()) {
        Scene* scene = Director::instance().runningScene();
        struct Walker {
            const std::unordered_map<const Node*, std::vector<EventListener*>>& byNode;
            std::vector<const Node*>& out;
            void visit(const Node* node) {
                const std::vector<Node*>& kids = node->sortedChildren();
                size_t i = 0;
                for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) visit(kids[i]);
                if (byNode.count(node)) out.push_back(node);
                for (; i < kids.size(); ++i) visit(kids[i]);
            }
        };
        if (scene) Walker{byNode, drawOrder}.visit(scene);
        std::stable_sort(drawOrder.begin(), drawOrder.end(),
                         [](const Node* a, const Node* b) { return a->globalZOrder() < b->globalZOrder(); });
    }

    std::vector<EventListener*> out;
    out.reserve(listeners_.size());
    out.insert(out.end(), before.begin(), before.end());
    for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
        const auto& list = byNode.at(*it);
        out.insert(out.end(), list.begin(), list.end());
    }
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

// --- touches ---------------------------------------------------------------------------------------

void EventDispatcher::touchBegan(int id, Vec2 location) { dispatchTouch(Phase::Began, id, location); }
void EventDispatcher::touchMoved(int id, Vec2 location) { dispatchTouch(Phase::Moved, id, location); }
void EventDispatcher::touchEnded(int id, Vec2 location) { dispatchTouch(Phase::Ended, id, location); }
void EventDispatcher::touchCancelled(int id, Vec2 location) { dispatchTouch(Phase::Cancelled, id, location); }

void EventDispatcher::dispatchTouch(Phase phase, int id, Vec2 location) {
    auto find = [&]() -> TouchState* {
        for (auto& s : touches_)
            if (!s->finished && !s->lifted && s->touch.id == id) return s.get();
        return nullptr;
    };

    // A holder that can hear again lets go of a lost finger before anything new arrives.
    releaseLostTouches();

    TouchState* state = nullptr;
    const bool ends = phase == Phase::Ended || phase == Phase::Cancelled;
    if (phase == Phase::Began) {
        // A second began for a finger we still track means we missed its end: its holders are
        // told it is gone (at once, or when they can hear), and it starts over.
        if (TouchState* stale = find()) {
            stale->lifted = true;
            releaseLostTouches();
        }
        if (!enabled_) return;
        auto fresh = std::make_unique<TouchState>();
        fresh->touch.id = id;
        fresh->touch.location = fresh->touch.previousLocation = fresh->touch.startLocation = location;
        state = fresh.get();
        touches_.push_back(std::move(fresh));
    } else {
        // Moves and ends of a finger that began while input was off (or never began) go nowhere.
        state = find();
        if (!state) return;
        state->touch.previousLocation = state->touch.location;
        state->touch.location = location;
        if (!enabled_) {
            // Nobody can hear this lift now: the holders hear a cancel once input is back.
            if (ends) state->lifted = true;
            return;
        }
    }

    const std::vector<EventListener*> order = orderedListeners();
    Touch* touch = &state->touch;
    const std::vector<Touch*> touches{touch};
    std::vector<EventListener*> heard;  // holders that got this end
    ++dispatching_;
    for (EventListener* listener : order) {
        // The global switch may be turned off by a handler: nothing more is delivered then.
        if (!enabled_) break;
        if (!canReceive(listener)) continue;
        if (auto* single = dynamic_cast<EventListenerTouchOneByOne*>(listener)) {
            if (phase == Phase::Began) {
                if (!single->onTouchBegan) continue;
                // Called through a copy: a handler may replace its own listener's handlers.
                auto began = single->onTouchBegan;
                bool claimed = began(touch);
                if (!claimed) continue;
                if (!state->claimer) state->claimer = single;
                if (single->isSwallowTouches()) break;
            } else if (state->claimer == single) {
                auto& handler = phase == Phase::Moved   ? single->onTouchMoved
                                : phase == Phase::Ended ? single->onTouchEnded
                                                        : single->onTouchCancelled;
                if (ends) heard.push_back(single);
                if (handler) {
                    auto call = handler;
                    call(touch);
                }
                if (single->isSwallowTouches()) break;
            }
        } else if (auto* all = dynamic_cast<EventListenerTouchAllAtOnce*>(listener)) {
            if (phase == Phase::Began) {
                state->allAtOnce.push_back(all);
                if (all->onTouchesBegan) {
                    auto call = all->onTouchesBegan;
                    call(touches);
                }
            } else if (std::find(state->allAtOnce.begin(), state->allAtOnce.end(), all) !=
                       state->allAtOnce.end()) {
                auto& handler = phase == Phase::Moved   ? all->onTouchesMoved
                                : phase == Phase::Ended ? all->onTouchesEnded
                                                        : all->onTouchesCancelled;
                if (ends) heard.push_back(all);
                if (handler) {
                    auto call = handler;
                    call(touches);
                }
            }
        }
    }
    --dispatching_;
    if (ends) {
        // Holders that could not hear the lift (paused under a popup, covered by another scene,
        // switched off) keep it as lost, and hear a cancel when they can.
        auto wasHeard = [&](const EventListener* l) {
            return std::find(heard.begin(), heard.end(), l) != heard.end();
        };
        if (state->claimer && wasHeard(state->claimer)) state->claimer = nullptr;
        state->allAtOnce.erase(std::remove_if(state->allAtOnce.begin(), state->allAtOnce.end(), wasHeard),
                               state->allAtOnce.end());
        state->lifted = true;
    }
    sweep();
    releaseLostTouches();
}

void EventDispatcher::sweepTouches() {
    if (dispatching_ > 0) return;
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const std::unique_ptr<TouchState>& s) { return s->finished; }),
                   touches_.end());
}

// --- lost fingers ----------------------------------------------------------------------------------

void EventDispatcher::cancelAllTouches() {
    for (auto& s : touches_) s->lifted = true;
    releaseLostTouches();
}

void EventDispatcher::releaseLostTouches() {
    // Inside a handler: the event's own end runs this.
    if (dispatching_ > 0) return;
    ++dispatching_;
    // A cancel handler may pause or switch off another holder, or wake one: go round until no
    // lost finger has a holder that can hear. Each call takes a holder away, so this ends.
    bool again = true;
    while (again) {
        again = false;
        for (size_t i = 0; i < touches_.size(); ++i) {
            TouchState& state = *touches_[i];
            if (state.finished || !state.lifted) continue;
            if (tellHolders(state)) again = true;
            if (!state.claimer && state.allAtOnce.empty()) state.finished = true;
        }
    }
    --dispatching_;
    sweep();
    sweepTouches();
}

bool EventDispatcher::tellHolders(TouchState& state) {
    if (!enabled_) return false;
    Touch* touch = &state.touch;
    if (state.claimer && canReceive(state.claimer)) {
        auto* holder = static_cast<EventListenerTouchOneByOne*>(state.claimer);
        state.claimer = nullptr;
        if (holder->onTouchCancelled) {
            auto call = holder->onTouchCancelled;  // a copy: the handler may replace it
            call(touch);
        }
        return true;
    }
    for (EventListener* listener : state.allAtOnce) {
        if (!canReceive(listener)) continue;
        auto* all = static_cast<EventListenerTouchAllAtOnce*>(listener);
        state.allAtOnce.erase(std::find(state.allAtOnce.begin(), state.allAtOnce.end(), listener));
        if (all->onTouchesCancelled) {
            auto call = all->onTouchesCancelled;
            call(std::vector<Touch*>{touch});
        }
        return true;
    }
    return false;
}

std::vector<EventDispatcher::FingerDown> EventDispatcher::fingersDown() const {
    std::vector<FingerDown> out;
    for (const auto& s : touches_) {
        if (s->finished || s->lifted) continue;
        out.push_back({s->touch.id, s->touch.location, s->claimer != nullptr || !s->allAtOnce.empty()});
    }
    return out;
}

// --- keys ------------------------------------------------------------------------------------------

void EventDispatcher::keyPressed(KeyCode key) { dispatchKey(key, true); }

void EventDispatcher::keyReleased(KeyCode key) { dispatchKey(key, false); }

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_) return;
    const std::vector<EventListener*> order = orderedListeners();
    ++dispatching_;
    for (EventListener* listener : order) {
        if (!enabled_) break;
        if (!canReceive(listener)) continue;
        auto* keys = dynamic_cast<EventListenerKeyboard*>(listener);
        if (!keys) continue;
        // A copy: the handler may replace or remove its own listener.
        auto call = pressed ? keys->onKeyPressed : keys->onKeyReleased;
        if (call) call(key);
    }
    --dispatching_;
    sweep();
    releaseLostTouches();
}

}  // namespace engine
