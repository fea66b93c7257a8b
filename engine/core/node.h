#pragma once
// The scene graph.
//
// Sections: ownership and lifetime · transform · ordering · lookup · scheduling and actions · drawing
//
// Ownership: a node owns its children (std::unique_ptr). Game code keeps only non-owning pointers.
// Removing a node detaches it at once (it no longer draws, hit-tests or receives anything) and
// cancels its actions, timers and listeners, together with those of its whole subtree; the memory is
// released by the Director at the end of the frame, so a pointer held by the code that is running
// (a call-back, an update, a touch handler) stays valid until that code returns.
//
// Transform (see "Coordinates" in docs/architecture.md): translate(position) *
// rotate(-rotation, degrees clockwise) * scale(sx, sy) * translate(-anchor * size). Nodes that
// ignore the anchor for their position (layers and scenes) use position as their bottom-left
// corner and still scale and rotate about the anchor.
//
// Time: actions, timers and listeners of a node only run while the node is in the running scene
// (isRunning) and not paused (pause/resume, which do not count).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/geometry.h"

namespace engine {

class Action;
class DrawList;
class Node;
class Texture;

// What drawing passes down the tree.
struct DrawState {
    AffineTransform world;  // node-to-world (design points)
    float opacity = 1.0f;   // 0..1, the displayed opacity of the node being drawn
};

// Something that can draw a node's subtree for it (engine/render/drawing_cache.h keeps a picture
// of a subtree that does not change).
class NodeDrawingCache {
public:
    virtual ~NodeDrawingCache() = default;
    // Draws the visible `node` and its subtree into `list` under `parent`; false to leave it to
    // the node's own drawing.
    virtual bool visit(Node& node, DrawList& list, const DrawState& parent) = 0;
};

class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::unique_ptr<Node> create();

    // --- ownership -------------------------------------------------------------------------------
    // Adds `child` and returns it (still owned by this node). z is the local z order.
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z, int tag) {
        T* raw = child.get();
        if (raw) raw->setTag(tag);
        addChildNode(std::unique_ptr<Node>(child.release()), z);
        return raw;
    }
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z) {
        T* raw = child.get();
        addChildNode(std::unique_ptr<Node>(child.release()), z);
        return raw;
    }
    template <class T>
    T* addChild(std::unique_ptr<T> child) {
        T* raw = child.get();
        int z = raw ? raw->localZOrder() : 0;
        addChildNode(std::unique_ptr<Node>(child.release()), z);
        return raw;
    }

    // Detaches and destroys at the end of the frame (see the header comment).
    void removeFromParent();
    void removeChild(Node* child);
    void removeChildByTag(int tag);
    void removeChildByName(const std::string& name);
    void removeAllChildren();

    // Takes the node out of its parent without cancelling anything, to add it elsewhere.
    // Its actions and timers wait while it is outside the running scene.
    std::unique_ptr<Node> detachFromParent();

    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }

    // --- lookup ----------------------------------------------------------------------------------
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth-first search of the whole subtree (excluding this node).
    Node* findDescendantByName(const std::string& name) const;
    // The game class a layer represents, reported by inspection tools ("Trolly_view").
    const std::string& className() const { return className_; }
    void setClassName(const std::string& name) { className_ = name; }

    // --- transform -------------------------------------------------------------------------------
    Vec2 position() const { return position_; }
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    float positionX() const { return position_.x; }
    float positionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }

    Vec2 anchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 anchor);
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);

    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // The uniform scale; meaningful when both axes agree (returns scaleX otherwise).
    float scale() const { return scaleX_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);

    // Degrees, clockwise.
    float rotation() const { return rotation_; }
    void setRotation(float degrees);

    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }
    void setIgnoreAnchorPointForPosition(bool ignore);

    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The box of the content rectangle in the parent's space. Skeletons report their attachments.
    virtual Rect boundingBox() const;

    // --- appearance ------------------------------------------------------------------------------
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    Color3B color() const { return color_; }
    virtual void setColor(Color3B color) { color_ = color; }
    // When on, children's displayed opacity is multiplied by this node's.
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
    // Flipping only means something for pictures; plain nodes ignore it.
    virtual void setFlippedX(bool flipped) {}
    virtual void setFlippedY(bool flipped) {}
    virtual bool isFlippedX() const { return false; }
    virtual bool isFlippedY() const { return false; }

    // --- ordering --------------------------------------------------------------------------------
    int localZOrder() const { return localZ_; }
    void setLocalZOrder(int z);
    // Orders the node against the whole scene (0: ordinary scene-graph order).
    float globalZOrder() const { return globalZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }
    void reorderChild(Node* child, int z);
    // Children sorted by local z, equal z in order of addition.
    const std::vector<Node*>& sortedChildren() const;
    uint64_t orderOfArrival() const { return orderOfArrival_; }

    // --- running and pausing ---------------------------------------------------------------------
    bool isRunning() const { return running_; }
    bool isPaused() const { return paused_; }
    // Freezes this node's actions, timers and listeners (not its children's). Does not count.
    virtual void pause();
    virtual void resume();
    // Running and not paused: its actions, timers and listeners advance.
    bool isActive() const { return running_ && !paused_; }

    virtual void onEnter();
    virtual void onExit();

    // --- actions ---------------------------------------------------------------------------------
    Action* runAction(std::unique_ptr<Action> action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    int numberOfRunningActions() const;
    int numberOfRunningActionsByTag(int tag) const;

    // --- scheduling (keyed by this node and a name) ---------------------------------------------
    // repeats = extra runs after the first (kRepeatForever for ever).
    void schedule(const std::string& key, std::function<void(float)> callback, float interval,
                  unsigned repeats, float delay);
    void schedule(const std::string& key, std::function<void(float)> callback, float interval = 0.0f);
    void scheduleOnce(const std::string& key, std::function<void(float)> callback, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // --- drawing ---------------------------------------------------------------------------------
    // Draws children with z < 0, then this node, then the rest. Invisible nodes skip their subtree.
    // A node with a drawing cache lets the cache draw it.
    virtual void visit(DrawList& list, const DrawState& parent);
    // What visit does once `self` (this node's own world transform and opacity) is known, without
    // the drawing cache.
    void visitAs(DrawList& list, const DrawState& self);
    void setDrawingCache(std::unique_ptr<NodeDrawingCache> cache) { drawingCache_ = std::move(cache); }
    NodeDrawingCache* drawingCache() const { return drawingCache_.get(); }
    virtual void draw(DrawList& list, const DrawState& state) {}
    DrawState childState(const DrawState& parent) const;
    // Adds the pictures this node and its subtree hold (visible or not) to `out`: what must stay
    // loaded while the node exists (TextureCache::releaseUnused).
    virtual void collectTextures(std::vector<const Texture*>& out) const;

    // --- inspection ------------------------------------------------------------------------------
    // "Node", "Sprite", "Label", "Layer", "Scene", "Skeleton", "Particles", "RenderTexture".
    virtual const char* typeName() const { return "Node"; }
    // Adds the type's own fields (picture, text, tracks ...) to a dump of this node.
    virtual void describe(nlohmann::json& out) const {}

    // Stops actions, timers and listeners of this node and its subtree (removal calls it).
    void cleanup();

protected:
    void addChildNode(std::unique_ptr<Node> child, int z);
    void markTransformDirty() { transformDirty_ = true; }

private:
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    mutable std::vector<Node*> sorted_;
    mutable bool sortDirty_ = true;

    std::string name_;
    std::string className_;
    int tag_ = -1;
    int localZ_ = 0;
    float globalZ_ = 0.0f;
    uint64_t orderOfArrival_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool ignoreAnchorForPosition_ = false;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;

    std::unique_ptr<NodeDrawingCache> drawingCache_;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;

    bool running_ = false;
    bool paused_ = false;
};

constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

}  // namespace engine
