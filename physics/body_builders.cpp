#include "physics/body_builders.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "physics/physics_bodies.h"

namespace {

b2Vec2 metres(engine::Vec2 points) { return {points.x * kPointsToMetres, points.y * kPointsToMetres}; }

bool destroy(b2World* world, b2Body* body, bool removeNode) {
    if (!world || !body) return false;
    if (world->IsLocked()) {
        // Inside Step or a contact call-back Box2D would corrupt its lists.
        engine::logError("physics: a body cannot be destroyed while the world steps");
        return false;
    }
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
    def.userData.pointer = reinterpret_cast<uintptr_t>(node);
    b2Body* body = world->CreateBody(&def);

    b2CircleShape circle;
    circle.m_radius = settings.radius * kPointsToMetres;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = settings.density;
    fixture.friction = settings.friction;
    fixture.restitution = settings.restitution;
    fixture.filter.categoryBits = 0x0001;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    body->CreateFixture(&fixture);
    return body;
}

b2Body* AddEdgeGround(b2World* world, std::span<const GroundEdge> edges) {
    if (!world) {
        engine::logError("AddEdgeGround: no world");
        return nullptr;
    }
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(0.0f, 0.0f);
    b2Body* body = world->CreateBody(&def);
    for (const GroundEdge& edge : edges) {
        b2EdgeShape shape;
        shape.SetTwoSided(metres(edge.from), metres(edge.to));
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.friction = edge.friction;
        fixture.restitution = edge.restitution;
        fixture.density = edge.density;
        body->CreateFixture(&fixture);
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
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = wall.friction;
    fixture.restitution = wall.restitution;
    fixture.density = wall.density;
    body->CreateFixture(&fixture);
    body->SetTransform(def.position, wall.radians);
    return body;
}

bool DestroyBodyWithNode(b2World* world, b2Body* body) { return destroy(world, body, true); }

bool DestroyBodyKeepNode(b2World* world, b2Body* body) { return destroy(world, body, false); }
