#include "toolkit/particle_setup.h"

#include <algorithm>
#include <utility>

#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/particles/particle_system.h"
#include "toolkit/node_factories.h"
#include "toolkit/particle_layer_handle.h"

using namespace engine;

std::unique_ptr<ParticleSetup> ParticleSetup::create() { return createAndInit<ParticleSetup>(); }

ParticleSetup::~ParticleSetup() {
    for (ParticleLayerHandle* handle : handles_) handle->layer_ = nullptr;
}

ParticleLayerHandle::~ParticleLayerHandle() { *this = nullptr; }

ParticleLayerHandle& ParticleLayerHandle::operator=(ParticleSetup* layer) {
    if (layer_ == layer) return *this;
    if (layer_) std::erase(layer_->handles_, this);
    layer_ = layer;
    if (layer_) layer_->handles_.push_back(this);
    return *this;
}

bool ParticleSetup::init() {
    setClassName("ParticleSetup");
    return true;
}

void ParticleSetup::ResetParticle(bool phaseComplete, Vec2 position, float delay) {
    phaseFlag_ = phaseComplete ? 1 : 0;
    burstPosition_ = position;
    // Keyed by this layer and the method: while a burst is pending the scheduler keeps it and its
    // due time, so the later call only changes what it will show.
    scheduleOnce(
        "ResetTimer", [this](float dt) { ResetTimer(dt); }, delay);
}

void ParticleSetup::ResetTimer(float dt) {
    bool phase = phaseFlag_ != 0;
    AudioEngine::instance().playEffect(phase ? "FUll Partical.mp3" : "Tool Complete 1.mp3", false, 1.0f, 0.0f,
                                       1.0f);
    // A missing definition gives an empty system (the loader logs the file): no burst and nothing
    // left behind in the layer; the chime has played all the same.
    auto system =
        ParticleSystem::create(phase ? "PhaseCompleteParticle.plist" : "ToolCompleteParticle.plist");
    if (!system || system->isEmpty()) return;
    WindowRatios r = windowRatios();
    system->setScaleX(r.rX);
    system->setScaleY(r.rY);
    if (phase) {
        Size win = Director::instance().winSize();
        system->setPosition(win.width / 2.0f, win.height);
    } else {
        system->setPosition(burstPosition_);
    }
    addChild(std::move(system), phase ? kPhaseBurstZ : kStepBurstZ);
}
