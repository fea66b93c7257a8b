#pragma once
// Owns every running action. Stepping is safe against actions that add, stop or remove actions or
// nodes from inside their own step (call-backs do all of these).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/actions/action.h"

namespace engine {

class Node;

class ActionManager {
public:
    Action* addAction(std::unique_ptr<Action> action, Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int numberOfRunningActions(const Node* target) const;
    int numberOfRunningActionsByTag(const Node* target, int tag) const;
    void clear();

    // One frame; `frame` is the index of the frame being run.
    void update(double dt, uint64_t frame);

private:
    struct Entry {
        std::unique_ptr<Action> action;
        Node* target = nullptr;
        uint64_t addedFrame = 0;
        bool addedInFrame = false;  // started during a frame: first steps in the next one
        bool started = false;
        bool removed = false;    // gone from the node's point of view (finished or discarded)
        bool discarded = false;  // stopped from outside: the action's discard flag points here
    };
    void sweep();
    std::vector<std::unique_ptr<Entry>> entries_;
    bool updating_ = false;
    uint64_t currentFrame_ = 0;
    bool inFrame_ = false;
};

}  // namespace engine
