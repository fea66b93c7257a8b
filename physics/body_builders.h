#pragma once
// The bodies the physics scenes build beyond the shape-cache ones (physics_bodies.h): a round
// body for things that roll and get dragged (cookies, garbage, boxes), a ground of edges along
// the screen, and a wall at an angle with its own surface. All sizes and places are in design
// points and become metres here (32 points make one metre).
//
// Destroying: a body may only go outside the world's step and its contact call-backs (Box2D
// forbids it in there and the world is locked); DestroyBodyWithNode refuses and logs then. A loop
// over the body list that destroys must read the next body before destroying the current one.
// Sprites never point at bodies; a scene that keeps bodies in its own list takes a body out of
// that list when it destroys it.

#include <box2d/box2d.h>

#include <span>

#include "engine/core/geometry.h"

namespace engine {
class Node;
}  // namespace engine

// A dynamic circle carrying `node`. Defaults are Box2D's; so is the collision filter (category
// 0x0001, mask 0xFFFF, group 0), the one every scene uses.
struct CircleBody {
    engine::Vec2 position;  // points
    float radius = 16.0f;   // points
    float density = 1.0f;
    float friction = 0.2f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool fixedRotation = false;
    float gravityScale = 1.0f;
    bool bullet = false;
};
b2Body* AddCircleBody(b2World* world, engine::Node* node, const CircleBody& settings);

// One edge of a ground body: from `from` to `to` (points) with its own surface.
struct GroundEdge {
    engine::Vec2 from;
    engine::Vec2 to;
    float friction = 0.2f;
    float restitution = 0.0f;
    float density = 0.0f;
};
// A static body at the origin, without a node, holding one edge fixture per entry. It also
// anchors the mouse joints that drag things.
b2Body* AddEdgeGround(b2World* world, std::span<const GroundEdge> edges);

// A static box of half extents (halfWidth, halfHeight) centred on (x, y), turned by `radians`
// (counter-clockwise, Box2D's sense), with its own surface and no node.
struct AngledWall {
    float halfWidth = 1.0f;
    float halfHeight = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float radians = 0.0f;
    float friction = 0.2f;
    float restitution = 0.0f;
    float density = 0.0f;
};
b2Body* AddAngledWall(b2World* world, const AngledWall& wall);

// Destroys `body` (its joints and contacts go with it) and removes the node it carries from its
// parent. Nothing happens while the world is stepping (logged): the caller tries again after the
// step. True when the body was destroyed.
bool DestroyBodyWithNode(b2World* world, b2Body* body);
// The same, keeping the node where it is (a scene that parks or reuses the picture).
bool DestroyBodyKeepNode(b2World* world, b2Body* body);
