#pragma once
// Particle emitters ("Particles" in dumps) read from particle property lists: gravity and radial
// modes, textured quads with size, spin and colour over each particle's life. Random numbers come
// from the director's seeded source, so a headless run is the same every time.
//
// The emitter starts at the file's source position (sourcePositionx/y) until the game places it.
// A missing or broken file gives an empty system (no particles, never active) and one log line.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/render/draw_list.h"
#include "engine/storage/value.h"

namespace engine {

class Texture;

class ParticleSystem : public Node {
public:
    enum class PositionType {
        Free,      // particles stay where they were born in the world
        Relative,  // born relative to the parent, then free of the emitter's later moves
        Grouped,   // particles move with the emitter
    };
    enum class EmitterMode { Gravity = 0, Radial = 1 };
    static constexpr float kDurationInfinity = -1.0f;

    static std::unique_ptr<ParticleSystem> create(const std::string& plistFile);
    // From an already read definition; `fileName` names it in logs and dumps and locates
    // textureFileName. Never nullptr: an unusable definition gives an empty system.
    static std::unique_ptr<ParticleSystem> createWithDictionary(const ValueMap& definition,
                                                                const std::string& fileName);

    const std::string& fileName() const { return fileName_; }
    bool isEmpty() const { return empty_; }

    void stopSystem();
    void resetSystem();
    // Still emitting (false once the duration is over, after stopSystem, and for empty systems).
    bool isActive() const { return active_; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }
    PositionType positionType() const { return positionType_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    float duration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    int totalParticles() const { return maxParticles_; }
    void setTotalParticles(int count);
    float emissionRate() const { return emissionRate_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
    EmitterMode emitterMode() const { return mode_; }
    BlendMode blendMode() const { return blend_; }
    void setBlendMode(BlendMode blend) { blend_ = blend; }
    Texture* texture() const { return texture_; }
    void setTexture(Texture* texture) { texture_ = texture; }
    Vec2 gravity() const { return gravity_; }
    void setGravity(Vec2 g) { gravity_ = g; }
    Vec2 sourcePositionVariance() const { return posVar_; }
    float life() const { return life_; }
    float lifeVariance() const { return lifeVar_; }

    // Where live particles are, in the emitter's own space (tests and tools).
    std::vector<Vec2> particlePositions() const;

    // --- Node ------------------------------------------------------------------------------------
    void onEnter() override;
    void update(float dt) override;
    void draw(DrawList& list, const DrawState& state) override;
    void collectTextures(std::vector<const Texture*>& out) const override;
    const char* typeName() const override { return "Particles"; }
    void describe(nlohmann::json& out) const override;

private:
    ParticleSystem() = default;
    bool init(const ValueMap& definition, std::string& error);
    void emitOne();
    Vec2 emitterWorldPosition() const;

    struct Particle {
        Vec2 pos;    // offset from where the emitter's origin was at birth (Free/Relative)
                     // or from its origin now (Grouped), in the emitter's space
        Vec2 start;  // the emitter's position at birth (Free: world; Relative: parent)
        Vec2 dir;    // gravity mode velocity
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radial mode
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
    };

    std::string fileName_;
    bool empty_ = true;
    bool active_ = false;
    bool autoRemove_ = false;
    PositionType positionType_ = PositionType::Free;
    EmitterMode mode_ = EmitterMode::Gravity;
    BlendMode blend_ = BlendMode::Normal;
    Texture* texture_ = nullptr;
    std::vector<Particle> particles_;
    int maxParticles_ = 0;
    float emissionRate_ = 0, emitCounter_ = 0, elapsed_ = 0, duration_ = kDurationInfinity;

    float life_ = 0, lifeVar_ = 0, angle_ = 0, angleVar_ = 0;
    Vec2 posVar_;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = -1, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Color4F startColor_, startColorVar_, endColor_, endColorVar_;
    // gravity mode
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0, radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0,
          tangentialAccelVar_ = 0;
    bool rotationIsDir_ = false;
    // radial mode
    float maxRadius_ = 0, maxRadiusVar_ = 0, minRadius_ = 0, minRadiusVar_ = 0, rotatePerSecond_ = 0,
          rotatePerSecondVar_ = 0;
};

// The engine's blend for a plist's GL blend pair (src, dst).
BlendMode blendModeFromGL(int source, int destination);

}  // namespace engine
