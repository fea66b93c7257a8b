/*
 * Holds the posed state of a skeleton and turns local bone values into skeleton-space matrices.
 * Construction copies the setup pose out of the shared data; callers then change bones and slots,
 * call updateWorldTransform, and read the bone matrices or regionCorners. A slot keeps both an
 * attachment key and the region it resolved to, and the key lets setSkin look the region up again.
 * Nothing tracks stale matrices, so the update has to follow any change to the bones.
 */
#include "engine/skeleton/skeleton.h"

#include <cmath>

namespace engine {

void Bone::setToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

// The pair (a, c) is where the bone's local x axis points, so a = 0 and c = 1 gives 90 degrees.
float Bone::worldRotationX() const { return radiansToDegrees(std::atan2(c, a)); }

void Slot::setToSetupPose() { color_ = data_->color; }

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    bones_.reserve(data_->bones().size());
    for (const BoneData& b : data_->bones()) {
        Bone bone;
        // Points into the vector owned by the shared data, which data_ keeps alive as long as the
        // skeleton.
        bone.data = &b;
        bone.parent = b.parent;
        bones_.push_back(bone);
    }
    slots_.reserve(data_->slots().size());
    for (size_t i = 0; i < data_->slots().size(); ++i)
        slots_.emplace_back(&data_->slots()[i], static_cast<int>(i));
    skin_ = data_->defaultSkin();
    skinName_ = skin_ ? skin_->name : std::string();
    // With no "default" skin the first one is all there is to show.
    if (!skin_ && !data_->skins().empty()) {
        skin_ = &data_->skins().front();
        skinName_ = skin_->name;
    }
    // Needs the skin chosen above, since setting up the slots resolves their attachments through
    // it.
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::setDrawOrder(const std::vector<int>& order) {
    // Any list of the wrong length, including the empty one, selects slot index order. Only the
    // length is checked.
    if (order.size() != slots_.size()) {
        drawOrder_.resize(slots_.size());
        for (size_t i = 0; i < slots_.size(); ++i) drawOrder_[i] = static_cast<int>(i);
        return;
    }
    drawOrder_ = order;
}

Bone* Skeleton::findBone(const std::string& name) {
    int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

Slot* Skeleton::findSlot(const std::string& name) {
    int i = data_->findSlot(name);
    return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

bool Skeleton::setSkin(const std::string& name) {
    const Skin* skin = data_->findSkin(name);
    if (!skin) return false;
    skin_ = skin;
    skinName_ = name;
    // Slots keep their current keys, not their setup ones, and each is resolved again in the new
    // skin.
    for (Slot& s : slots_) setAttachment(s.index(), s.attachmentName_);
    return true;
}

void Skeleton::setAttachment(int slot, const std::string& key) {
    if (slot < 0 || slot >= static_cast<int>(slots_.size())) return;
    Slot& s = slots_[static_cast<size_t>(slot)];
    // The key is stored even when nothing matches it, so a later skin that has it can show it.
    s.attachmentName_ = key;
    s.attachment_ = nullptr;
    if (key.empty()) return;
    if (skin_) s.attachment_ = skin_->find(slot, key);
    if (!s.attachment_)
        if (const Skin* fallback = data_->defaultSkin()) s.attachment_ = fallback->find(slot, key);
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : bones_) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    setDrawOrder({});
    for (Slot& s : slots_) {
        s.setToSetupPose();
        setAttachment(s.index(), s.data().attachment);
    }
}

// Works in one pass, so a parent must come before its children in the list; otherwise a child
// would use its parent's matrix from the previous call.
void Skeleton::updateWorldTransform() {
    for (Bone& bone : bones_) {
        const float rx = degreesToRadians(bone.rotation + bone.shearX);
        const float ry = degreesToRadians(bone.rotation + 90.0f + bone.shearY);
        const float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
        const float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
        if (bone.parent < 0) {
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
            bone.worldX = bone.x;
            bone.worldY = bone.y;
            continue;
        }
        const Bone& p = bones_[static_cast<size_t>(bone.parent)];
        // The position uses the parent's full matrix in every transform mode; the modes below only
        // affect the bone's own axes.
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
        // The part of the parent's matrix this bone inherits.
        float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
        switch (bone.data->transform) {
            case TransformMode::Normal:
                break;
            case TransformMode::OnlyTranslation:
                pa = 1, pb = 0, pc = 0, pd = 1;
                break;
            case TransformMode::NoRotationOrReflection: {
                // Keeps the parent's size without its direction. A parent turned 90 degrees and
                // scaled by 2 and 3 has a = 0, b = -3, c = 2, d = 0, so sx = 2 and sy = 6 / 2 = 3.
                float sx = std::sqrt(pa * pa + pc * pc);
                float sy = sx > 1e-6f ? std::fabs(pa * pd - pb * pc) / sx : 0.0f;
                pa = sx, pb = 0, pc = 0, pd = sy;
                break;
            }
            case TransformMode::NoScale:
            case TransformMode::NoScaleOrReflection: {
                float r = std::atan2(pc, pa);
                float cs = std::cos(r), sn = std::sin(r);
                // A negative determinant means the parent mirrors. NoScale keeps that by turning
                // the y axis round, while the other mode always yields a plain rotation.
                bool reflected = pa * pd - pb * pc < 0;
                float flip = (bone.data->transform == TransformMode::NoScale && reflected) ? -1.0f : 1.0f;
                pa = cs, pc = sn, pb = -sn * flip, pd = cs * flip;
                break;
            }
        }
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
    }
}

// Uses the matrices from the last updateWorldTransform call. When it returns false, out is left
// unwritten.
bool Skeleton::regionCorners(int slot, Vec2 out[4]) const {
    if (slot < 0 || slot >= static_cast<int>(slots_.size())) return false;
    const Slot& s = slots_[static_cast<size_t>(slot)];
    const RegionAttachment* att = s.attachment();
    if (!att) return false;
    const Bone& bone = bones_[static_cast<size_t>(s.bone())];
    for (int i = 0; i < 4; ++i) out[i] = bone.localToWorld(att->corners[i]);
    return true;
}

}  // namespace engine
