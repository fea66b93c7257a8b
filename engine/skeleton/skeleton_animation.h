#pragma once
// The skeleton node ("Skeleton" in dumps): a posed skeleton driven by an animation state that
// advances in the node's own per-frame update, so it stops with pause() and outside the running
// scene. Draws its region attachments in draw order with bone transforms, slot colours and the
// node's colour and opacity.
//
// Broken or missing files give an empty node (no data, draws nothing, every call a harmless no-op)
// and one log line.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine {

class Texture;

class SkeletonAnimation : public Node {
public:
    static std::unique_ptr<SkeletonAnimation> createWithJsonFile(const std::string& jsonFile,
                                                                 const std::string& atlasFile,
                                                                 float scale = 1.0f);
    static std::unique_ptr<SkeletonAnimation> createWithData(std::shared_ptr<const SkeletonData> data);

    // nullptr for an empty node.
    const SkeletonData* data() const { return data_.get(); }
    bool isEmpty() const { return !data_; }
    const std::string& jsonFile() const { return jsonFile_; }
    Skeleton* skeleton() { return skeleton_.get(); }
    AnimationState* state() { return state_.get(); }

    // --- animation -------------------------------------------------------------------------------
    // nullptr when the animation does not exist (logged) or the node is empty.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0.0f);
    TrackEntry* getCurrent(int track = 0) const;
    void clearTrack(int track = 0);
    void clearTracks();
    float timeScale() const;
    void setTimeScale(float scale);
    void setStartListener(AnimationState::EntryListener listener);
    void setCompleteListener(AnimationState::EntryListener listener);
    void setEndListener(AnimationState::EntryListener listener);
    void setEventListener(AnimationState::EventListener listener);
    bool hasAnimation(const std::string& name) const;
    float animationDuration(const std::string& name) const;  // 0 when there is none

    // --- pose ------------------------------------------------------------------------------------
    Slot* findSlot(const std::string& name);
    Bone* findBone(const std::string& name);
    // False when the slot does not exist.
    bool setSlotAlpha(const std::string& slotName, float alpha);
    bool setSkin(const std::string& name);
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    void setToSetupPose();
    // Re-applies the tracks and recomputes world transforms (after changing the pose by hand).
    void refreshPose();

    // --- Node ------------------------------------------------------------------------------------
    void onEnter() override;
    void update(float dt) override;
    void draw(DrawList& list, const DrawState& state) override;
    void collectTextures(std::vector<const Texture*>& out) const override;
    // The box of the current attachments' corners, in the parent's space.
    Rect boundingBox() const override;
    const char* typeName() const override { return "Skeleton"; }
    void describe(nlohmann::json& out) const override;

private:
    SkeletonAnimation() = default;
    void poseNow();
    void holdIfStartedBeforeUpdate(TrackEntry* entry);

    std::string jsonFile_;
    std::shared_ptr<const SkeletonData> data_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    std::vector<Texture*> pageTextures_;
    uint64_t lastUpdateFrame_ = ~uint64_t{0};
};

}  // namespace engine
