#pragma once
// Touch and key delivery.
//
// Rules the game relies on:
// - Listeners tied to a node are asked front-most node first (the reverse of drawing order, global
//   z included); fixed-priority listeners by ascending priority, negative before the scene graph
//   and positive after it.
// - Single-touch listeners: the first listener whose onTouchBegan returns true claims the touch and
//   alone receives its moved and ended calls. A claiming listener that swallows hides the touch
//   from every listener after it (including all-at-once listeners).
// - All-at-once listeners receive every touch that was not swallowed.
// - A listener receives nothing while it is disabled, while its node is not active (outside the
//   running scene or paused), or while the dispatcher's global switch is off. A claimed touch whose
//   listener goes away is dropped.
// - A finger lifted while the listener that holds it cannot hear (the listener disabled, its node
//   paused under a popup or covered by another scene, the global switch off) is not forgotten: that
//   listener gets its cancelled call as soon as it can hear again (checked before and after every
//   event and at the end of every frame), so nothing waits for a finger that is gone. The same
//   holds for a finger the system takes away and for one whose end was missed (it begins again).
// - Adding or removing listeners inside a handler is safe: new listeners take part from the next
//   event, removed ones receive nothing more.

#include <functional>
#include <memory>
#include <vector>

#include "engine/input/touch.h"

namespace engine {

class Node;

class EventListener {
public:
    virtual ~EventListener() = default;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    Node* node() const { return node_; }

private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool removed_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    uint64_t order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static std::unique_ptr<EventListenerTouchOneByOne> create() {
        return std::make_unique<EventListenerTouchOneByOne>();
    }
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

private:
    bool swallow_ = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static std::unique_ptr<EventListenerTouchAllAtOnce> create() {
        return std::make_unique<EventListenerTouchAllAtOnce>();
    }
    std::function<void(const std::vector<Touch*>&)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&)> onTouchesCancelled;
};

class EventListenerKeyboard : public EventListener {
public:
    static std::unique_ptr<EventListenerKeyboard> create() {
        return std::make_unique<EventListenerKeyboard>();
    }
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // The dispatcher owns the listener; the returned pointer stays valid until it is removed.
    template <class L>
    L* addEventListenerWithSceneGraphPriority(std::unique_ptr<L> listener, Node* node) {
        L* raw = listener.get();
        addListener(std::unique_ptr<EventListener>(listener.release()), node, 0);
        return raw;
    }
    template <class L>
    L* addEventListenerWithFixedPriority(std::unique_ptr<L> listener, int priority) {
        L* raw = listener.get();
        addListener(std::unique_ptr<EventListener>(listener.release()), nullptr, priority);
        return raw;
    }
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();

    // The game's "switch all input off".
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Delivery (from the window or the headless driver). Locations in design points.
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

    // Sends the cancels owed for lost fingers to the holders that can hear now (see above). Called
    // by the director each frame and around each event; inside a handler it waits for the event's
    // end.
    void releaseLostTouches();
    // The system takes every finger away (the game goes to the background): each holder gets its
    // cancelled call (when it can hear), and the rest of those fingers goes nowhere.
    void cancelAllTouches();

    // Number of listeners (for inspection).
    size_t listenerCount() const;

    // The fingers down now, oldest first (for inspection).
    struct FingerDown {
        int id = 0;
        Vec2 location;
        bool held = false;  // a listener follows it
    };
    std::vector<FingerDown> fingersDown() const;

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    void addListener(std::unique_ptr<EventListener> listener, Node* node, int priority);
    void dispatchTouch(Phase phase, int id, Vec2 location);
    void dispatchKey(KeyCode key, bool pressed);
    std::vector<EventListener*> orderedListeners() const;
    bool canReceive(const EventListener* listener) const;
    void sweep();
    void sweepTouches();
    struct TouchState;
    // Sends the cancel of a lost finger to one holder that can hear now; false when none can.
    bool tellHolders(TouchState& state);

    std::vector<std::unique_ptr<EventListener>> listeners_;
    std::vector<std::unique_ptr<TouchState>> touches_;
    bool enabled_ = true;
    int dispatching_ = 0;
    uint64_t nextOrder_ = 0;
};

}  // namespace engine
