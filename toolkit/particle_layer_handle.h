#pragma once
// A pointer to a celebration layer that empties itself when the layer goes: the game-wide
// pointers to the hub's and the activities' layers (app/globals.h) are handles, so nothing ever
// bursts a layer of a scene that has been popped, and no scene has to clear them by hand.

class ParticleSetup;

class ParticleLayerHandle {
public:
    ParticleLayerHandle() = default;
    ~ParticleLayerHandle();
    ParticleLayerHandle(const ParticleLayerHandle&) = delete;
    ParticleLayerHandle& operator=(const ParticleLayerHandle&) = delete;

    // Points at `layer` (nullptr: at nothing).
    ParticleLayerHandle& operator=(ParticleSetup* layer);

    ParticleSetup* get() const { return layer_; }
    ParticleSetup* operator->() const { return layer_; }
    explicit operator bool() const { return layer_ != nullptr; }
    bool operator==(const ParticleSetup* layer) const { return layer_ == layer; }

private:
    friend class ParticleSetup;
    ParticleSetup* layer_ = nullptr;
};
