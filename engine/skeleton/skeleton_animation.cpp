/*
 * Joins shared skeleton data, a posable skeleton and an animation state into one scene node. The
 * data is read-only and may be shared by several nodes, while the skeleton and the state belong to
 * this node; all three are set together or not at all, so a test of one stands for the others. An
 * update advances the state, applies its tracks to the skeleton and recomputes the world
 * transforms, and draw turns the resulting slots into textured quads. Starting an animation also
 * poses the skeleton at once, so the new pose does not wait for the next update.
 */
#include "engine/skeleton/skeleton_animation.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace engine {

std::unique_ptr<SkeletonAnimation> SkeletonAnimation::createWithJsonFile(const std::string& jsonFile,
                                                                         const std::string& atlasFile,
                                                                         float scale) {
    std::unique_ptr<SkeletonAnimation> node = createWithData(SkeletonData::load(jsonFile, atlasFile, scale));
    // Set again here because a failed load gives a node without data, and describe should still
    // name the file that was asked for.
    node->jsonFile_ = jsonFile;
    return node;
}

std::unique_ptr<SkeletonAnimation> SkeletonAnimation::createWithData(
    std::shared_ptr<const SkeletonData> data) {
    std::unique_ptr<SkeletonAnimation> node(new SkeletonAnimation());
    // From here on the null skeleton_ and state_ mark the node as empty, and the other methods
    // test them before use.
    if (!data) return node;
    node->data_ = std::move(data);
    node->jsonFile_ = node->data_->jsonFile();
    node->skeleton_ = std::make_unique<Skeleton>(node->data_);
    node->state_ = std::make_unique<AnimationState>(node->data_);
    // One entry for each atlas page, in page order, including null ones: draw indexes this list
    // with the region's page number, so leaving out a failed texture would shift the later pages.
    if (const Atlas* atlas = node->data_->atlas())
        for (const AtlasPage& page : atlas->pages())
            node->pageTextures_.push_back(TextureCache::instance().get(page.file));
    return node;
}

// --- animation -------------------------------------------------------------------------------------

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    if (!state_) return nullptr;
    TrackEntry* entry = state_->setAnimation(track, name, loop);
    if (entry) {
        // The hold comes before the pose so that the entry is already marked when its first pose
        // is applied.
        holdIfStartedBeforeUpdate(entry);
        poseNow();
    }
    return entry;
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    if (!state_) return nullptr;
    // Asked before the call, because adding may itself fill the track. Only an entry added to an
    // empty track is held and posed now; one queued behind another must leave the current pose
    // alone.
    bool wasEmpty = state_->getCurrent(track) == nullptr;
    TrackEntry* entry = state_->addAnimation(track, name, loop, delay);
    if (entry && wasEmpty) {
        holdIfStartedBeforeUpdate(entry);
        poseNow();
    }
    return entry;
}

// Started by an action or a touch earlier in this frame: this frame's update must not advance it.
void SkeletonAnimation::holdIfStartedBeforeUpdate(TrackEntry* entry) {
    // lastUpdateFrame_ starts with all bits set, so a node that has never been updated counts as
    // not yet updated in this frame. Outside a frame nothing is held.
    Director& director = Director::instance();
    if (director.inFrame() && lastUpdateFrame_ != director.currentFrame()) state_->holdFirstUpdate(entry);
}

TrackEntry* SkeletonAnimation::getCurrent(int track) const {
    return state_ ? state_->getCurrent(track) : nullptr;
}

void SkeletonAnimation::clearTrack(int track) {
    if (state_) state_->clearTrack(track);
}

void SkeletonAnimation::clearTracks() {
    if (state_) state_->clearTracks();
}

float SkeletonAnimation::timeScale() const { return state_ ? state_->timeScale() : 1.0f; }

void SkeletonAnimation::setTimeScale(float scale) {
    if (state_) state_->setTimeScale(scale);
}

void SkeletonAnimation::setStartListener(AnimationState::EntryListener listener) {
    if (state_) state_->setStartListener(std::move(listener));
}

void SkeletonAnimation::setCompleteListener(AnimationState::EntryListener listener) {
    if (state_) state_->setCompleteListener(std::move(listener));
}

void SkeletonAnimation::setEndListener(AnimationState::EntryListener listener) {
    if (state_) state_->setEndListener(std::move(listener));
}

void SkeletonAnimation::setEventListener(AnimationState::EventListener listener) {
    if (state_) state_->setEventListener(std::move(listener));
}

bool SkeletonAnimation::hasAnimation(const std::string& name) const {
    return data_ && data_->findAnimation(name) != nullptr;
}

float SkeletonAnimation::animationDuration(const std::string& name) const {
    const Animation* a = data_ ? data_->findAnimation(name) : nullptr;
    return a ? a->duration : 0.0f;
}

// --- pose ------------------------------------------------------------------------------------------

Slot* SkeletonAnimation::findSlot(const std::string& name) {
    return skeleton_ ? skeleton_->findSlot(name) : nullptr;
}

Bone* SkeletonAnimation::findBone(const std::string& name) {
    return skeleton_ ? skeleton_->findBone(name) : nullptr;
}

bool SkeletonAnimation::setSlotAlpha(const std::string& slotName, float alpha) {
    Slot* slot = findSlot(slotName);
    if (!slot) return false;
    slot->setAlpha(std::clamp(alpha, 0.0f, 1.0f));
    return true;
}

bool SkeletonAnimation::setSkin(const std::string& name) { return skeleton_ && skeleton_->setSkin(name); }

bool SkeletonAnimation::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    if (!skeleton_) return false;
    // The index comes from the shared data, whose slot order the skeleton follows. The result
    // tells whether the slot exists.
    int slot = data_->findSlot(slotName);
    if (slot < 0) return false;
    skeleton_->setAttachment(slot, attachmentName);
    return true;
}

void SkeletonAnimation::setToSetupPose() {
    if (!skeleton_) return;
    // The tracks are not applied here, so the setup pose lasts until the next update or
    // refreshPose puts the animations back on top.
    skeleton_->setToSetupPose();
    skeleton_->updateWorldTransform();
}

void SkeletonAnimation::refreshPose() { poseNow(); }

// The tracks write local bone values and the world transforms are derived from those, so the
// second call must follow the first or drawing would use the transforms of the previous pose.
void SkeletonAnimation::poseNow() {
    if (!skeleton_) return;
    state_->apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

// --- Node ------------------------------------------------------------------------------------------

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    // An empty node has nothing to advance and never asks for updates.
    if (skeleton_) scheduleUpdate();
}

void SkeletonAnimation::update(float dt) {
    if (!skeleton_) return;
    // Recorded before the state advances, so an animation started from this point on in the same
    // frame is no longer held back.
    lastUpdateFrame_ = Director::instance().currentFrame();
    state_->update(dt);
    poseNow();
}

namespace {

// Additive and Multiply take precedence over the page's premultiplied flag; the flag only decides
// between the two ordinary blends.
BlendMode blendFor(SlotBlend blend, bool premultiplied) {
    switch (blend) {
        case SlotBlend::Additive:
            return BlendMode::Additive;
        case SlotBlend::Multiply:
            return BlendMode::Multiply;
        case SlotBlend::Screen:  // no screen blend in the renderer; normal is the least surprising
        case SlotBlend::Normal:
            break;
    }
    return premultiplied ? BlendMode::Premultiplied : BlendMode::Normal;
}

// Adding 0.5 rounds to the nearest byte instead of cutting off: 0.5 gives 127.5 + 0.5 = 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

void SkeletonAnimation::collectTextures(std::vector<const Texture*>& out) const {
    for (const Texture* page : pageTextures_)
        if (page) out.push_back(page);
    Node::collectTextures(out);
}

void SkeletonAnimation::draw(DrawList& list, const DrawState& state) {
    if (!skeleton_) return;
    const Color3B tint = color();
    const float nodeR = tint.r / 255.0f, nodeG = tint.g / 255.0f, nodeB = tint.b / 255.0f;
    const Atlas* atlas = data_->atlas();
    for (int index : skeleton_->drawOrder()) {
        const Slot& slot = skeleton_->slots()[static_cast<size_t>(index)];
        const RegionAttachment* att = slot.attachment();
        // A slot may show nothing, or hold an attachment read without an atlas, which has no
        // region to draw.
        if (!att || !att->region) continue;
        const size_t page = static_cast<size_t>(att->region->page);
        Texture* texture = page < pageTextures_.size() ? pageTextures_[page] : nullptr;
        if (!texture) continue;
        const Color4F& sc = slot.color();
        // Opacities multiply: a slot at 0.5 with an opaque attachment under a node opacity of 0.5
        // ends at 0.25. Slots at zero are skipped before any geometry is built.
        float a = sc.a * att->color.a * state.opacity;
        if (a <= 0.0f) continue;
        float r = sc.r * att->color.r * nodeR, g = sc.g * att->color.g * nodeG,
              b = sc.b * att->color.b * nodeB;
        const bool pma = atlas->pages()[page].premultiplied;
        // Premultiplied pages already hold colour times alpha, so the tint must be scaled by the
        // alpha too. White at alpha 0.25 becomes 64 in all four bytes.
        if (pma) r *= a, g *= a, b *= a;
        const Color4B c{toByte(r), toByte(g), toByte(b), toByte(a)};
        Vec2 corners[4];
        skeleton_->regionCorners(index, corners);
        Vertex quad[4];
        // corners[i] and uv[i] must mean the same corner, in the order bottom-left, bottom-right,
        // top-left, top-right.
        for (int i = 0; i < 4; ++i) quad[i] = {state.world.apply(corners[i]), att->region->uv[i], c};
        list.addQuad(texture, blendFor(slot.data().blend, pma), globalZOrder(), quad);
    }
}

// Slot alpha and draw order play no part, so a faded-out slot still counts. With no corners at all
// the result is an empty box at the node's position, which is already in the parent's space.
Rect SkeletonAnimation::boundingBox() const {
    const Vec2 origin = position();
    if (!skeleton_) return {origin, Size{}};
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (size_t i = 0; i < skeleton_->slots().size(); ++i) {
        Vec2 corners[4];
        if (!skeleton_->regionCorners(static_cast<int>(i), corners)) continue;
        for (const Vec2& p : corners) {
            if (!any) {
                // The first corner seeds both ends of the range; starting from the zeros would
                // stretch every box to include the skeleton's origin.
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    }
    if (!any) return {origin, Size{}};
    return nodeToParentTransform().applyRect(Rect{x0, y0, x1 - x0, y1 - y0});
}

void SkeletonAnimation::describe(nlohmann::json& out) const {
    out["skeleton"] = jsonFile_;
    nlohmann::json tracks = nlohmann::json::object();
    nlohmann::json hidden = nlohmann::json::array();
    if (state_) {
        for (int track : state_->activeTracks()) {
            const TrackEntry* entry = state_->getCurrent(track);
            nlohmann::json queued = nlohmann::json::array();
            // Follows the chain behind the current entry, so the names come out in the order they
            // are linked.
            for (const TrackEntry* n = entry->next(); n; n = n->next()) queued.push_back(n->animationName());
            tracks[std::to_string(track)] = {
                {"animation", entry->animationName()}, {"loop", entry->loop()}, {"queued", queued}};
        }
    }
    // A slot counts as hidden when it has no attachment or when its own alpha is zero; the node's
    // opacity is not considered.
    if (skeleton_)
        for (const Slot& slot : skeleton_->slots())
            if (!slot.attachment() || slot.color().a <= 0.0f) hidden.push_back(slot.name());
    out["tracks"] = tracks;
    out["hidden_slots"] = hidden;
}

}  // namespace engine
