#pragma once
// Slot and animation queries on any skeleton node: hide or show parts of a character by slot name
// (alpha 0 or 1; red, green and blue are left alone), and time sequences to a named animation.
// Names are compared case-sensitively. A name that matches nothing changes nothing; a null
// skeleton is logged and ignored (duration 0).

#include <string>

namespace engine {
class SkeletonAnimation;
}  // namespace engine

// The first slot (in the skeleton data's order) named exactly `slotName` gets alpha 0.
void HideSlot(engine::SkeletonAnimation* skeleton, const std::string& slotName);
// The slot named exactly `slotName` gets alpha 1.
void ShowSlot(engine::SkeletonAnimation* skeleton, const std::string& slotName);
// Every slot whose name contains `fragment` gets alpha 0. An empty fragment is contained in every
// name, so it hides them all.
void HideSlotSubStr(engine::SkeletonAnimation* skeleton, const std::string& fragment);
// Duration in seconds of the first animation named exactly `animationName`; 0 when there is none,
// so a delay built from a misspelt name ends at once.
float GetAnimationDuration(engine::SkeletonAnimation* skeleton, const std::string& animationName);
// Logs one line "name,duration" per animation, in the data's order.
void PrintAllAnimation(engine::SkeletonAnimation* skeleton);
