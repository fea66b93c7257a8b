#include "toolkit/skeleton_utils.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/skeleton/skeleton_animation.h"

using engine::SkeletonAnimation;

namespace {

// The live slots, in the data's order (index i of the data is slot i of the skeleton), or
// nullptr for a null or empty skeleton node.
std::vector<engine::Slot>* liveSlots(SkeletonAnimation* skeleton, const char* caller) {
    if (!skeleton) {
        engine::logWarning("%s: no skeleton", caller);
        return nullptr;
    }
    if (!skeleton->data() || !skeleton->skeleton()) return nullptr;  // the loader has logged it
    return &skeleton->skeleton()->slots();
}

// The first slot named exactly `slotName` takes `alpha`; a name the skeleton lacks changes nothing.
void setFirstSlotAlpha(SkeletonAnimation* skeleton, const std::string& slotName, float alpha,
                       const char* caller) {
    std::vector<engine::Slot>* slots = liveSlots(skeleton, caller);
    if (!slots) return;
    const auto& names = skeleton->data()->slots();
    for (size_t i = 0; i < names.size() && i < slots->size(); ++i) {
        if (names[i].name == slotName) {
            (*slots)[i].setAlpha(alpha);
            return;
        }
    }
}

}  // namespace

void HideSlot(SkeletonAnimation* skeleton, const std::string& slotName) {
    setFirstSlotAlpha(skeleton, slotName, 0.0f, "HideSlot");
}

void ShowSlot(SkeletonAnimation* skeleton, const std::string& slotName) {
    setFirstSlotAlpha(skeleton, slotName, 1.0f, "ShowSlot");
}

void HideSlotSubStr(SkeletonAnimation* skeleton, const std::string& fragment) {
    std::vector<engine::Slot>* slots = liveSlots(skeleton, "HideSlotSubStr");
    if (!slots) return;
    const auto& names = skeleton->data()->slots();
    for (size_t i = 0; i < names.size() && i < slots->size(); ++i) {
        if (names[i].name.find(fragment) != std::string::npos) (*slots)[i].setAlpha(0.0f);
    }
}

float GetAnimationDuration(SkeletonAnimation* skeleton, const std::string& animationName) {
    if (!skeleton) {
        engine::logWarning("GetAnimationDuration: no skeleton for \"%s\"", animationName.c_str());
        return 0.0f;
    }
    if (!skeleton->data()) return 0.0f;
    for (const engine::Animation& animation : skeleton->data()->animations())
        if (animation.name == animationName) return animation.duration;
    return 0.0f;
}

void PrintAllAnimation(SkeletonAnimation* skeleton) {
    if (!skeleton) {
        engine::logWarning("PrintAllAnimation: no skeleton");
        return;
    }
    if (!skeleton->data()) return;
    for (const engine::Animation& animation : skeleton->data()->animations())
        engine::logInfo("%s,%f", animation.name.c_str(), animation.duration);
}
