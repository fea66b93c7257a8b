#pragma once
// The physics pieces the activities share: units, walls, bodies shaped by the shape cache, the
// per-frame step that keeps sprites on their bodies, and the mouse joint that drags them.
//
// Units: 32 design points make one metre. A node's rotation (degrees, clockwise) is the body's
// angle (radians, counter-clockwise) times -57.29578.
//
// Bodies made here carry their node as user data (AddBodyUsingShapes); walls carry none.
// Main thread only; the world belongs to the scene that made it.

#include <box2d/box2d.h>

#include <string>

namespace engine {
class Node;
}  // namespace engine

constexpr float kPtmRatio = 32.0f;
constexpr float kPointsToMetres = 0.03125f;
constexpr float kRadiansToNodeDegrees = -57.29578f;
constexpr int kVelocityIterations = 25;
constexpr int kPositionIterations = 1;
// A scene marks a dynamic body for removal by giving it a mass below this.
constexpr float kRemovalMass = 0.2f;

// Loads a shape file into the shape cache.
void AddGB2ShapeFile(const std::string& fileName);

// A body at (x, y) points carrying `node`, with the fixtures of `shapeName` from the cache (none
// when the cache does not know the name: such a body collides with nothing). Marked as a bullet.
// The node itself is not moved: the next step places it.
b2Body* AddBodyUsingShapes(b2World* world, engine::Node* node, const std::string& shapeName, float x, float y,
                           bool dynamic);

// A static box of half extents (halfWidth, halfHeight) centred on (x, y), all in points.
b2Body* AddWall(b2World* world, float halfWidth, float halfHeight, float x, float y);

// The node a body carries (nullptr for none).
engine::Node* BodyNode(const b2Body* body);
void SetBodyNode(b2Body* body, engine::Node* node);

// One frame: steps the world by dt (25 velocity, 1 position iterations), then walks the bodies
// newest first. The first dynamic body with a node and a mass below 0.2 kg is destroyed with its
// node and ends the walk (bodies after it keep last frame's positions); every other body with a
// node moves its node to the body (position x 32, rotation). Returns whether a body was removed.
bool StepAndSyncWorld(b2World* world, float dt);

// A mouse joint dragging `body` towards `target` (metres). The frequency (Hz) and damping ratio
// become Box2D's stiffness and damping for the two bodies' masses.
b2MouseJoint* CreateMouseJoint(b2World* world, b2Body* ground, b2Body* body, b2Vec2 target, float maxForce,
                               float frequencyHz, float dampingRatio, bool collideConnected);
// Destroys the joint (if any) and clears the pointer.
void DestroyMouseJoint(b2World* world, b2MouseJoint*& joint);
