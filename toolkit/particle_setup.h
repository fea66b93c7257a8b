#pragma once
// The celebration layer: a chime and a burst of particles for every success.
//
// A transparent layer a screen adds once (usually at z 100, 101 or 1001) and then asks for bursts:
//   phase complete  "FUll Partical.mp3"   + "PhaseCompleteParticle.plist" at the middle of the
//                                          window's top edge, z 9990
//   step complete   "Tool Complete 1.mp3" + "ToolCompleteParticle.plist" at the given position,
//                                          z 10000 (so always over a phase burst)
// At most one burst is pending at a time: a second ResetParticle before the first has fired keeps
// the first one's time but takes the latest kind and position. Finished systems stay children of
// the layer and go with it.

#include <memory>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/scene.h"
#include "toolkit/two_step_create.h"

class ParticleLayerHandle;

class ParticleSetup : public engine::Layer {
public:
    static constexpr int kPhaseBurstZ = 9990;
    static constexpr int kStepBurstZ = 10000;
    // The picture both bursts draw with (their plists name it): decoded ahead with the screen.
    static constexpr const char* kPicture = "particle_star.png";

    // nullptr when initialisation fails.
    static std::unique_ptr<ParticleSetup> create();
    // Every handle that still points at this layer is emptied (toolkit/particle_layer_handle.h).
    ~ParticleSetup() override;
    virtual bool init();

    // Asks for a burst after `delay` seconds (0: at the next frame). `position` is in the layer's
    // space and only used by a step burst.
    void ResetParticle(bool phaseComplete, engine::Vec2 position, float delay);
    // The scheduled call that makes the burst.
    void ResetTimer(float dt);

    bool phaseFlag() const { return phaseFlag_ != 0; }
    engine::Vec2 burstPosition() const { return burstPosition_; }

protected:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    ParticleSetup() = default;

private:
    friend class ParticleLayerHandle;
    std::vector<ParticleLayerHandle*> handles_;
    int phaseFlag_ = 0;
    engine::Vec2 burstPosition_{0.0f, 0.0f};
};
