#pragma once
// The round scene change between the title and the hub: a black ring closes over the outgoing
// scene down to a small hole, the scenes swap behind it, and the ring opens again on the incoming
// scene.
//
//   0 .. d/2   "TransitionRoundFade.png" (at the window centre, z 2) scales from 17 down to 1
//   d/2        the outgoing scene is hidden, the incoming one shown
//   d/2 .. d   the picture scales back to 17; then the incoming scene becomes the running scene
//
// All input is off while it runs (the engine's transition switches it back on at the end), and the
// outgoing scene stands still, so none of its timers fires while it leaves. The colour argument is accepted
// for the callers' sake and changes nothing on screen.
//
// Drawing leaves out what cannot be seen (the picture is measured once: the radius of its fully
// transparent middle and the radius beyond which it is fully opaque): the ring is drawn as a band
// of triangles round the clear middle, and the two scenes are cut to a polygon round the hole,
// since the ring hides everything outside it.

#include <memory>

#include "engine/core/geometry.h"
#include "engine/core/scene.h"

namespace engine {
class Sprite;
}  // namespace engine

class TransitionRoundFade : public engine::TransitionScene {
public:
    static constexpr float kOpenScale = 17.0f;
    static constexpr int kRingZ = 2;

    // nullptr (with a log line) when there is no incoming scene.
    // The ring. No screen keeps it: it is decoded ahead of each change between the title and the
    // hub, either way, and let go when the change is over (4.8 MB).
    static const std::vector<std::string>& picturesShown();
    static std::unique_ptr<TransitionRoundFade> create(float duration, std::unique_ptr<engine::Scene> scene,
                                                       engine::Color3B color);
    // The one-argument form: black.
    static std::unique_ptr<TransitionRoundFade> create(float duration, std::unique_ptr<engine::Scene> scene);

    TransitionRoundFade(float duration, std::unique_ptr<engine::Scene> scene, engine::Color3B color);

    void onEnter() override;
    void onExit() override;

    engine::Sprite* ring() const { return ring_; }
    // Off: the ring is drawn as one whole quad and the scenes under it uncut (tests compare the two).
    static void setCutToHole(bool on);
    engine::Color3B color() const { return color_; }

protected:
    void drawScenes(engine::DrawList& list, const engine::DrawState& parent) override;
    void update(float dt) override;

private:
    void swapScenes();
    static void freeze(engine::Node* node);

    engine::Color3B color_;
    engine::Sprite* ring_ = nullptr;
    bool swapped_ = false;
};
