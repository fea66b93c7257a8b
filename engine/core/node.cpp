/*
 * Implements the scene tree: each node owns its children, caches its transform and draws itself
 * among them. Entering and leaving the running state spreads down from a scene, and adding a child
 * to a running node enters it at once. Actions, timers and event listeners live in the Director's
 * services, keyed by the node, so cleanup and the destructor both have to remove them there.
 * Removed nodes are retired instead of destroyed on the spot. Drawing walks the children in z
 * order, passing world transform and opacity down.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cassert>

#include "engine/actions/action_manager.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/draw_list.h"

namespace engine {
namespace {
uint64_t nextArrival() {
    // Numbers only grow, so siblings of equal z can be ordered by when they were added or last
    // reordered.
    static uint64_t counter = 0;
    return ++counter;
}
}  // namespace

Node::Node() : orderOfArrival_(nextArrival()) {}

Node::~Node() {
    // Children go first so that nothing below refers to a half-destroyed parent.
    for (auto& child : children_) child->parent_ = nullptr;
    children_.clear();
    Director& director = Director::instance();
    // Done again here for nodes destroyed without cleanup(), since the services would otherwise
    // keep entries for a dead node.
    director.actionManager().removeAllActionsFromTarget(this);
    director.scheduler().unscheduleAll(this);
    director.eventDispatcher().removeEventListenersForTarget(this);
}

std::unique_ptr<Node> Node::create() { return std::make_unique<Node>(); }

// --- ownership -------------------------------------------------------------------------------------

void Node::addChildNode(std::unique_ptr<Node> child, int z) {
    if (!child) {
        logWarning("addChild: no node to add (a factory failed earlier)");
        return;
    }
    assert(child->parent_ == nullptr && "a node can have only one parent");
    assert(child.get() != this && "a node cannot be its own child");
    Node* raw = child.get();
    raw->parent_ = this;
    raw->localZ_ = z;
    raw->orderOfArrival_ = nextArrival();
    children_.push_back(std::move(child));
    sortDirty_ = true;
    // Entering comes last, when parent, order and ownership are all set, so onEnter can use them
    // or even remove the node again.
    if (running_) raw->onEnter();
}

// Gives the node to the caller with its actions, timers and listeners still registered, so it can
// be added elsewhere. A caller that drops the result destroys the node. Returns null when there is
// no parent.
std::unique_ptr<Node> Node::detachFromParent() {
    if (!parent_) return nullptr;
    Node* parent = parent_;
    auto it = std::find_if(parent->children_.begin(), parent->children_.end(),
                           [this](const std::unique_ptr<Node>& c) { return c.get() == this; });
    if (it == parent->children_.end()) return nullptr;
    std::unique_ptr<Node> self = std::move(*it);
    parent->children_.erase(it);
    parent->sortDirty_ = true;
    parent_ = nullptr;
    // By now the node has left its parent, so onExit sees parent_ as null, and the local pointer
    // keeps the node alive during the call.
    if (running_) onExit();
    return self;
}

void Node::removeFromParent() {
    if (!parent_) return;
    std::unique_ptr<Node> self = detachFromParent();
    if (!self) return;
    self->cleanup();
    // The node may be removing itself from one of its own callbacks. Retiring keeps it alive until
    // the Director's next purge, so that callback can return.
    Director::instance().retire(std::move(self));
}

void Node::removeChild(Node* child) {
    if (child && child->parent_ == this) child->removeFromParent();
}

void Node::removeChildByTag(int tag) {
    if (Node* child = getChildByTag(tag)) child->removeFromParent();
}

void Node::removeChildByName(const std::string& name) {
    if (Node* child = getChildByName(name)) child->removeFromParent();
}

void Node::removeAllChildren() {
    while (!children_.empty()) children_.back()->removeFromParent();
}

void Node::cleanup() {
    Director& director = Director::instance();
    director.actionManager().removeAllActionsFromTarget(this);
    director.scheduler().unscheduleAll(this);
    director.eventDispatcher().removeEventListenersForTarget(this);
    // The whole subtree is cleaned, but children stay attached; only their registrations go.
    for (auto& child : children_) child->cleanup();
}

// --- lookup ----------------------------------------------------------------------------------------

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

Node* Node::findDescendantByName(const std::string& name) const {
    // Depth first: a match deep under the first child is found before a match that is the second
    // child itself.
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
        if (Node* found = child->findDescendantByName(name)) return found;
    }
    return nullptr;
}

// --- transform -------------------------------------------------------------------------------------

void Node::setPosition(Vec2 p) {
    position_ = p;
    // The setters only mark the cached matrix as stale, so several changes in a row cost one
    // rebuild.
    transformDirty_ = true;
}

void Node::setAnchorPoint(Vec2 anchor) {
    anchor_ = anchor;
    transformDirty_ = true;
}

void Node::setContentSize(Size size) {
    contentSize_ = size;
    transformDirty_ = true;
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}

void Node::setScaleX(float sx) { setScale(sx, scaleY_); }
void Node::setScaleY(float sy) { setScale(scaleX_, sy); }

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorForPosition_ = ignore;
    transformDirty_ = true;
}

AffineTransform Node::nodeToParentTransform() const {
    // Moving a node does not mark its children stale, as their matrices are relative to it;
    // nodeToWorldTransform combines them afresh on each call.
    if (!transformDirty_) return transform_;
    // The anchor is a fraction of the content size: (0.5, 0.5) of 100 x 50 is the point (50, 25).
    Vec2 anchorInPoints{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    // Nodes that ignore the anchor are placed by their bottom-left corner but still pivot about
    // the anchor.
    Vec2 pivot = ignoreAnchorForPosition_ ? position_ + anchorInPoints : position_;
    // Read from the right, a point is shifted so the anchor is at the origin, then scaled, rotated
    // and moved to the pivot. With that anchor and position (200, 100), the corner (0, 0) lands on
    // (150, 75). When the anchor is ignored the pivot is (250, 125) and the corner lands on (200,
    // 100).
    AffineTransform t = AffineTransform::translation(pivot.x, pivot.y);
    // The sign is flipped because node angles count clockwise, while AffineTransform::rotation
    // turns counter-clockwise.
    if (rotation_ != 0.0f) t = t * AffineTransform::rotation(degreesToRadians(-rotation_));
    if (scaleX_ != 1.0f || scaleY_ != 1.0f) t = t * AffineTransform::scaling(scaleX_, scaleY_);
    if (anchorInPoints.x != 0.0f || anchorInPoints.y != 0.0f)
        t = t * AffineTransform::translation(-anchorInPoints.x, -anchorInPoints.y);
    transform_ = t;
    transformDirty_ = false;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each parent goes on the left, so it is applied after everything below it.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return worldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }

Rect Node::boundingBox() const {
    // The box is in the parent's space and covers only this node's content size, not its children.
    // A 100 x 50 node centred at (200, 100) and turned by 90 degrees gives origin (175, 50) and
    // size 50 x 100.
    return nodeToParentTransform().applyRect(Rect{0, 0, contentSize_.width, contentSize_.height});
}

// --- ordering --------------------------------------------------------------------------------------

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // The parent has to do it, because its sorted list goes stale.
        parent_->reorderChild(this, z);
    } else {
        localZ_ = z;
    }
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->localZ_ = z;
    // A fresh number puts the child after its siblings of the same z, even when z itself hasn't
    // changed.
    child->orderOfArrival_ = nextArrival();
    sortDirty_ = true;
}

const std::vector<Node*>& Node::sortedChildren() const {
    // The list holds bare pointers, so it must be rebuilt after children come or go; the size
    // comparison backs up the dirty flag.
    if (sortDirty_ || sorted_.size() != children_.size()) {
        sorted_.clear();
        sorted_.reserve(children_.size());
        for (const auto& child : children_) sorted_.push_back(child.get());
        std::stable_sort(sorted_.begin(), sorted_.end(), [](const Node* a, const Node* b) {
            // Children given as z/arrival 0/5, -1/7, 0/3 come out as -1/7, 0/3, 0/5.
            if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
            return a->orderOfArrival_ < b->orderOfArrival_;
        });
        sortDirty_ = false;
    }
    return sorted_;
}

// --- running and pausing ---------------------------------------------------------------------------

void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

void Node::onEnter() {
    // Set before the children are visited, so a child added during the loop is entered by
    // addChildNode. The running_ test below then keeps it from entering twice.
    running_ = true;
    // Copy: a child's onEnter may add or remove siblings.
    std::vector<Node*> kids;
    kids.reserve(children_.size());
    for (auto& child : children_) kids.push_back(child.get());
    for (Node* child : kids)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onExit() {
    running_ = false;
    std::vector<Node*> kids;
    kids.reserve(children_.size());
    for (auto& child : children_) kids.push_back(child.get());
    // A child removed by a sibling's onExit is skipped by the parent check; removeFromParent
    // retires it, so the pointer can still be read.
    for (Node* child : kids)
        if (child->parent_ == this && child->running_) child->onExit();
}

// --- actions ---------------------------------------------------------------------------------------

Action* Node::runAction(std::unique_ptr<Action> action) {
    // A null action is passed over quietly and null is returned, so callers should check the
    // result before using it.
    if (!action) return nullptr;
    return Director::instance().actionManager().addAction(std::move(action), this);
}

void Node::stopAction(Action* action) { Director::instance().actionManager().removeAction(action); }

void Node::stopActionByTag(int tag) { Director::instance().actionManager().removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) {
    Director::instance().actionManager().removeAllActionsByTag(tag, this);
}

void Node::stopAllActions() { Director::instance().actionManager().removeAllActionsFromTarget(this); }

Action* Node::getActionByTag(int tag) const {
    return Director::instance().actionManager().getActionByTag(tag, this);
}

int Node::numberOfRunningActions() const {
    return Director::instance().actionManager().numberOfRunningActions(this);
}

int Node::numberOfRunningActionsByTag(int tag) const {
    return Director::instance().actionManager().numberOfRunningActionsByTag(this, tag);
}

// --- scheduling ------------------------------------------------------------------------------------

void Node::schedule(const std::string& key, std::function<void(float)> callback, float interval,
                    unsigned repeats, float delay) {
    Director::instance().scheduler().schedule(this, key, std::move(callback), interval, repeats, delay);
}

void Node::schedule(const std::string& key, std::function<void(float)> callback, float interval) {
    schedule(key, std::move(callback), interval, kRepeatForever, 0.0f);
}

void Node::scheduleOnce(const std::string& key, std::function<void(float)> callback, float delay) {
    Director::instance().scheduler().scheduleOnce(this, key, std::move(callback), delay);
}

void Node::unschedule(const std::string& key) { Director::instance().scheduler().unschedule(this, key); }

bool Node::isScheduled(const std::string& key) const {
    return Director::instance().scheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() { Director::instance().scheduler().unscheduleAll(this); }

void Node::scheduleUpdate() { Director::instance().scheduler().scheduleUpdate(this); }

void Node::unscheduleUpdate() { Director::instance().scheduler().unscheduleUpdate(this); }

// --- drawing ---------------------------------------------------------------------------------------

DrawState Node::childState(const DrawState& parent) const {
    DrawState state;
    // The parent's matrix goes on the left, as in nodeToWorldTransform. Opacity multiplies down
    // the tree: 128 under a parent at 0.5 gives about 0.25.
    state.world = parent.world * nodeToParentTransform();
    state.opacity = parent.opacity * (static_cast<float>(opacity_) / 255.0f);
    return state;
}

void Node::visit(DrawList& list, const DrawState& parent) {
    if (!visible_) return;
    // What this node draws itself is marked as paused or not (each child marks its own).
    const bool outerFrozen = list.frozen();
    // The mark comes from this node alone and is put back afterwards. A paused node with an
    // unpaused child behind it is therefore still marked as paused when its own drawing follows.
    list.setFrozen(paused_);
    // With no cache, or when the cache's visit returns false, the node is drawn the ordinary way.
    if (!drawingCache_ || !drawingCache_->visit(*this, list, parent)) visitAs(list, childState(parent));
    list.setFrozen(outerFrozen);
}

void Node::collectTextures(std::vector<const Texture*>& out) const {
    // The base class adds no texture of its own and just asks its children.
    for (const auto& child : children_) child->collectTextures(out);
}

void Node::visitAs(DrawList& list, const DrawState& self) {
    // What children inherit: this node's opacity only when it cascades.
    DrawState forChildren = self;
    // Without cascading, children start again from full opacity, so the ancestors' fading is
    // dropped for them as well.
    if (!cascadeOpacity_) forChildren.opacity = 1.0f;
    // Drawing never changes the tree, so the sorted list can be walked in place.
    const std::vector<Node*>& kids = sortedChildren();
    size_t i = 0;
    // Children with negative z are drawn first and so lie behind the node. The index carries on
    // into the second loop, which draws those from 0 up over it.
    for (; i < kids.size() && kids[i]->localZ_ < 0; ++i) kids[i]->visit(list, forChildren);
    draw(list, self);
    for (; i < kids.size(); ++i) kids[i]->visit(list, forChildren);
}

}  // namespace engine
