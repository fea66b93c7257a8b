#pragma once
// The game's standard feedback on a node: the endless "pulse" that marks what to tap next, a
// single dip, and the "tap" bounce. Each builds its actions from the node's state at the moment of
// the call and starts them at once; stopping the node's actions (or removing it) ends them.

namespace engine {
class Node;
}  // namespace engine

// Action tags that mark the effects (nothing looks them up; they show in dumps).
constexpr int kPulseEffectTag = 5556;
constexpr int kTapEffectTag = 555;

// Pulses forever between the node's current scale and 0.1 above it, 0.5 s each way. A second call
// adds a second pulse around the scale of that moment; the first is not stopped.
void ScaleInOutEffect(engine::Node* node);
// One dip 0.1 below the current scale and back, 0.2 s each way.
void ScaleInOutEffectOnce(engine::Node* node);
// Bounces to 1.1 x the window scale and settles at the window scale (eased back-out): the node
// ends at the window's scale whatever scale it had before.
void TapEffect(engine::Node* node);
