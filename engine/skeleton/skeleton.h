#pragma once
// One posed instance of a SkeletonData: bones with their local values and world matrices, slots
// with their colour and attachment, and the draw order.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine {

struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World matrix in skeleton space: x' = a*x + b*y + worldX, y' = c*x + d*y + worldY.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    void setToSetupPose();
    Vec2 localToWorld(Vec2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }
    // Degrees counter-clockwise of the bone's x axis in skeleton space.
    float worldRotationX() const;
};

class Slot {
public:
    Slot(const SlotData* data, int index) : data_(data), index_(index) {}
    const SlotData& data() const { return *data_; }
    const std::string& name() const { return data_->name; }
    int index() const { return index_; }
    int bone() const { return data_->bone; }

    Color4F& color() { return color_; }
    const Color4F& color() const { return color_; }
    void setColor(const Color4F& color) { color_ = color; }
    void setAlpha(float alpha) { color_.a = alpha; }

    // The attachment key in the skin ("" = none) and the attachment it resolved to.
    const std::string& attachmentName() const { return attachmentName_; }
    const RegionAttachment* attachment() const { return attachment_; }

    void setToSetupPose();

private:
    friend class Skeleton;
    const SlotData* data_;
    int index_;
    Color4F color_;
    std::string attachmentName_;
    const RegionAttachment* attachment_ = nullptr;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    // Slot indices, back to front.
    const std::vector<int>& drawOrder() const { return drawOrder_; }
    void setDrawOrder(const std::vector<int>& order);

    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);

    // The active skin; attachments not in it come from "default". False when there is none.
    bool setSkin(const std::string& name);
    const std::string& skinName() const { return skinName_; }
    // Sets a slot's attachment by key ("" clears it). A key no skin has clears it too.
    void setAttachment(int slot, const std::string& key);

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void updateWorldTransform();

    // Skeleton-space corners of a slot's current region (bottom-left, bottom-right, top-left,
    // top-right). False when the slot shows nothing.
    bool regionCorners(int slot, Vec2 out[4]) const;

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<int> drawOrder_;
    const Skin* skin_ = nullptr;
    std::string skinName_;
};

}  // namespace engine
