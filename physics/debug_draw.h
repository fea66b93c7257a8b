#pragma once
// The physics debug drawer: Box2D's outlines (shapes, joints, bounding boxes, pairs, centres of
// mass) drawn through the engine's draw list over the scene, world metres scaled by the ratio.
//
// Off in normal play; the --physics-debug option switches it on for the whole run. Each physics
// scene makes one drawer, attaches it to its world (world->SetDebugDraw) and calls
// DebugDrawWorld from its draw hook every frame; with the switch off that call draws nothing.

#include <box2d/box2d.h>

#include "engine/core/geometry.h"

namespace engine {
class DrawList;
struct DrawState;
}  // namespace engine

void setPhysicsDebugDraw(bool enabled);
bool physicsDebugDrawEnabled();

class GLESDebugDraw : public b2Draw {
public:
    // Above everything else of the scene, so the outlines stay visible.
    static constexpr float kGlobalZ = 30000.0f;
    static constexpr float kLineWidth = 1.5f;  // design points

    explicit GLESDebugDraw(float ratio = 32.0f);

    // The drawer only draws between begin and end (the world calls it from DebugDraw).
    void begin(engine::DrawList& list, const engine::AffineTransform& world);
    void end();

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                         const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    float ratio() const { return ratio_; }
    // Primitives drawn since the last begin (inspection and tests).
    int primitives() const { return primitives_; }

private:
    engine::Vec2 toScreen(const b2Vec2& p) const;
    void line(engine::Vec2 a, engine::Vec2 b, engine::Color4B color, float width);
    void fillConvex(const engine::Vec2* points, int count, engine::Color4B color);

    float ratio_;
    engine::DrawList* list_ = nullptr;
    engine::AffineTransform world_;
    int primitives_ = 0;
};

// Asks `world` to draw itself through `drawer` when the debug switch is on.
void DebugDrawWorld(b2World* world, GLESDebugDraw& drawer, engine::DrawList& list,
                    const engine::DrawState& state);
