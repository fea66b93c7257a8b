/*
 * Creates circle, edge and angled-box bodies in a Box2D world and takes bodies out again. The
 * builders share one pattern: fill a body definition in metres, create the body, then attach
 * fixtures through one helper. A null world is logged and gives a null body. Both public destroy
 * calls lead to one routine that differs just in whether the node leaves its parent.
 */
#include "physics/body_builders.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "physics/physics_bodies.h"

namespace {

// With 32 points to the metre, (320, 64) becomes (10, 2).
b2Vec2 metres(engine::Vec2 points) { return {points.x * kPointsToMetres, points.y * kPointsToMetres}; }

// One fixture of `shape` with its own surface and the default collision filter.
void addFixture(b2Body* body, const b2Shape& shape, float friction, float restitution, float density) {
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.friction = friction;
    fixture.restitution = restitution;
    fixture.density = density;
    // CreateFixture clones the shape, so callers may pass one that lives on their stack or in a
    // loop body.
    body->CreateFixture(&fixture);
}

bool destroy(b2World* world, b2Body* body, bool removeNode) {
    if (!world || !body) return false;
    if (world->IsLocked()) {
        // Inside Step or a contact call-back Box2D would corrupt its lists.
        engine::logError("physics: a body cannot be destroyed while the world steps");
        return false;
    }
    // The node must be read before the body is gone. Clearing the link next means that contact
    // call-backs fired from DestroyBody find no node on this body.
    engine::Node* node = BodyNode(body);
    SetBodyNode(body, nullptr);
    world->DestroyBody(body);
    if (removeNode && node) node->removeFromParent();
    return true;
}

}  // namespace

b2Body* AddCircleBody(b2World* world, engine::Node* node, const CircleBody& settings) {
    if (!world) {
        engine::logError("AddCircleBody: no world");
        return nullptr;
    }
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = metres(settings.position);
    def.linearDamping = settings.linearDamping;
    def.angularDamping = settings.angularDamping;
    def.fixedRotation = settings.fixedRotation;
    def.gravityScale = settings.gravityScale;
    def.bullet = settings.bullet;
    // The body stores a bare pointer and does not own the node; a null node is stored as 0 and
    // read back as null.
    def.userData.pointer = reinterpret_cast<uintptr_t>(node);
    b2Body* body = world->CreateBody(&def);

    b2CircleShape circle;
    // The default radius of 16 points becomes 0.5 m, so with density 1 the body weighs about 0.785
    // kg.
    circle.m_radius = settings.radius * kPointsToMetres;
    addFixture(body, circle, settings.friction, settings.restitution, settings.density);
    return body;
}

b2Body* AddEdgeGround(b2World* world, std::span<const GroundEdge> edges) {
    if (!world) {
        engine::logError("AddEdgeGround: no world");
        return nullptr;
    }
    b2BodyDef def;
    def.type = b2_staticBody;
    // With the body at the origin and unturned, the edges' local coordinates equal world
    // coordinates, so the points need just the scaling. An empty span gives a body without
    // fixtures.
    def.position.Set(0.0f, 0.0f);
    b2Body* body = world->CreateBody(&def);
    for (const GroundEdge& edge : edges) {
        b2EdgeShape shape;
        shape.SetTwoSided(metres(edge.from), metres(edge.to));
        addFixture(body, shape, edge.friction, edge.restitution, edge.density);
    }
    return body;
}

b2Body* AddAngledWall(b2World* world, const AngledWall& wall) {
    if (!world) {
        engine::logError("AddAngledWall: no world");
        return nullptr;
    }
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = metres({wall.x, wall.y});
    b2Body* body = world->CreateBody(&def);

    b2PolygonShape box;
    box.SetAsBox(wall.halfWidth * kPointsToMetres, wall.halfHeight * kPointsToMetres);
    addFixture(body, box, wall.friction, wall.restitution, wall.density);
    // The box is centred on the body's origin, so this turns it about its own middle and leaves
    // its position alone. SetTransform also refreshes the fixture's place in the broad phase.
    body->SetTransform(def.position, wall.radians);
    return body;
}

bool DestroyBodyWithNode(b2World* world, b2Body* body) { return destroy(world, body, true); }

bool DestroyBodyKeepNode(b2World* world, b2Body* body) { return destroy(world, body, false); }
