/*
 * Translates Box2D's debug call-backs into coloured triangles in an engine draw list.
 * DebugDrawWorld opens the drawer on a list, lets the world call the Draw methods, and closes it
 * again. Each of those methods moves its points from metres to screen space with toScreen and then
 * emits thick lines or filled fans. A null list_ marks the closed state, in which the Draw methods
 * return without drawing.
 */
#include "physics/debug_draw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "engine/core/node.h"
#include "engine/render/draw_list.h"

namespace {

// Atomic, so the switch can be set on one thread while another draws.
std::atomic<bool> g_debugDraw{false};

// The alpha of `c` is ignored in favour of the argument. Clamping comes before scaling because a
// value above 1 would wrap in eight bits; 0.5 gives 127.5, rounded to 128.
engine::Color4B toColor(const b2Color& c, float alpha) {
    auto channel = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(alpha)};
}

constexpr int kCircleSegments = 16;

}  // namespace

void setPhysicsDebugDraw(bool enabled) { g_debugDraw = enabled; }
bool physicsDebugDrawEnabled() { return g_debugDraw; }

GLESDebugDraw::GLESDebugDraw(float ratio) : ratio_(ratio) {
    // b2World::DebugDraw tests these bits and skips each kind of drawing whose bit is unset.
    SetFlags(e_shapeBit | e_jointBit | e_aabbBit | e_pairBit | e_centerOfMassBit);
}

void GLESDebugDraw::begin(engine::DrawList& list, const engine::AffineTransform& world) {
    // Just the address is kept, so the list must live until end(); the transform is copied.
    list_ = &list;
    world_ = world;
    primitives_ = 0;
}

void GLESDebugDraw::end() { list_ = nullptr; }

engine::Vec2 GLESDebugDraw::toScreen(const b2Vec2& p) const {
    // The ratio applies first: at 32, the point (2, 1) becomes (64, 32) before the world transform
    // places it.
    return world_.apply(engine::Vec2{p.x * ratio_, p.y * ratio_});
}

void GLESDebugDraw::line(engine::Vec2 a, engine::Vec2 b, engine::Color4B color, float width) {
    engine::Vec2 d = b - a;
    float len = d.length();
    // Equal end points have no direction, and the division below would be by zero.
    if (len <= 0.0f) return;
    // Half the width along the line's normal. From (0, 0) to (10, 0) at width 1.5 this is (0,
    // 0.75), so the quad spans y from -0.75 to 0.75. The width is applied after the transform, so
    // scene scaling does not thicken lines.
    engine::Vec2 n{-d.y / len * width * 0.5f, d.x / len * width * 0.5f};
    engine::Vertex quad[4] = {{a - n, {}, color}, {b - n, {}, color}, {a + n, {}, color}, {b + n, {}, color}};
    list_->addQuad(nullptr, engine::BlendMode::Normal, kGlobalZ, quad);
}

void GLESDebugDraw::fillConvex(const engine::Vec2* points, int count, engine::Color4B color) {
    std::vector<engine::Vertex> triangles;
    // A fan around points[0], which covers the outline correctly just for convex input. Sixteen
    // points give 14 triangles; two points give none.
    for (int i = 1; i + 1 < count; ++i) {
        triangles.push_back({points[0], {}, color});
        triangles.push_back({points[i], {}, color});
        triangles.push_back({points[i + 1], {}, color});
    }
    if (!triangles.empty())
        list_->addTriangles(nullptr, engine::BlendMode::Normal, kGlobalZ, triangles.data(),
                            static_cast<uint32_t>(triangles.size()));
}

void GLESDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    if (!list_ || vertexCount < 2) return;
    ++primitives_;
    engine::Color4B c = toColor(color, 1.0f);
    for (int32 i = 0; i < vertexCount; ++i)
        line(toScreen(vertices[i]), toScreen(vertices[(i + 1) % vertexCount]), c, kLineWidth);
}

void GLESDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    if (!list_ || vertexCount < 2) return;
    std::vector<engine::Vec2> points;
    for (int32 i = 0; i < vertexCount; ++i) points.push_back(toScreen(vertices[i]));
    // The half-transparent fill is added before the outline so that the outline lies over it.
    // DrawPolygon does the counting, so a solid shape counts as one primitive.
    fillConvex(points.data(), vertexCount, toColor(color, 0.5f));
    DrawPolygon(vertices, vertexCount, color);
}

void GLESDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    if (!list_) return;
    ++primitives_;
    engine::Color4B c = toColor(color, 1.0f);
    for (int i = 0; i < kCircleSegments; ++i) {
        float a0 = 2.0f * b2_pi * i / kCircleSegments, a1 = 2.0f * b2_pi * (i + 1) / kCircleSegments;
        // Rim points are computed in metres and then converted, so a non-uniform world transform
        // also shapes the circle.
        line(toScreen(center + radius * b2Vec2(std::cos(a0), std::sin(a0))),
             toScreen(center + radius * b2Vec2(std::cos(a1), std::sin(a1))), c, kLineWidth);
    }
}

void GLESDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                                    const b2Color& color) {
    if (!list_) return;
    std::vector<engine::Vec2> points;
    for (int i = 0; i < kCircleSegments; ++i) {
        float a = 2.0f * b2_pi * i / kCircleSegments;
        points.push_back(toScreen(center + radius * b2Vec2(std::cos(a), std::sin(a))));
    }
    fillConvex(points.data(), kCircleSegments, toColor(color, 0.5f));
    DrawCircle(center, radius, color);
    // A spoke from the centre to the rim along the body's axis makes rotation visible.
    line(toScreen(center), toScreen(center + radius * axis), toColor(color, 1.0f), kLineWidth);
}

void GLESDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    if (!list_) return;
    ++primitives_;
    line(toScreen(p1), toScreen(p2), toColor(color, 1.0f), kLineWidth);
}

void GLESDebugDraw::DrawTransform(const b2Transform& xf) {
    if (!list_) return;
    ++primitives_;
    // In metres: 12.8 points at a ratio of 32.
    const float axisLength = 0.4f;
    line(toScreen(xf.p), toScreen(xf.p + axisLength * xf.q.GetXAxis()), {255, 0, 0, 255}, kLineWidth);
    line(toScreen(xf.p), toScreen(xf.p + axisLength * xf.q.GetYAxis()), {0, 255, 0, 255}, kLineWidth);
}

void GLESDebugDraw::DrawPoint(const b2Vec2& p, float size, const b2Color& color) {
    if (!list_) return;
    ++primitives_;
    engine::Vec2 c = toScreen(p);
    // `size` is used after the conversion, so the marker keeps its size whatever the ratio or
    // scene scale.
    float h = size * 0.5f;
    engine::Vec2 square[4] = {{c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}};
    fillConvex(square, 4, toColor(color, 1.0f));
}

void DebugDrawWorld(b2World* world, GLESDebugDraw& drawer, engine::DrawList& list,
                    const engine::DrawState& state) {
    // Returning here leaves the previous primitive count in the drawer, since begin() is what
    // resets it.
    if (!world || !physicsDebugDrawEnabled()) return;
    world->SetDebugDraw(&drawer);
    drawer.begin(list, state.world);
    world->DebugDraw();
    // Closing drops the list pointer, so a later call-back from the world cannot write to a list
    // that may be gone.
    drawer.end();
}
