/*
 * Links Box2D bodies to scene nodes and runs the step that moves those nodes. A body carries its
 * node as an integer in its user data, written at creation or by SetBodyNode and read back through
 * BodyNode. StepAndSyncWorld advances the world, then copies each linked body's position and angle
 * to its node until it meets one to remove. The mouse joint calls create and release the spring
 * that drags a body.
 */
#include "physics/physics_bodies.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "physics/shape_cache.h"

void AddGB2ShapeFile(const std::string& fileName) {
    gbox2d::GB2ShapeCache::getInstance()->addShapesWithFile(fileName);
}

engine::Node* BodyNode(const b2Body* body) {
    if (!body) return nullptr;
    // GetUserData is not a const method, hence the cast; the body is not changed.
    return reinterpret_cast<engine::Node*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

void SetBodyNode(b2Body* body, engine::Node* node) {
    if (body) body->GetUserData().pointer = reinterpret_cast<uintptr_t>(node);
}

b2Body* AddBodyUsingShapes(b2World* world, engine::Node* node, const std::string& shapeName, float x, float y,
                           bool dynamic) {
    if (!world) {
        engine::logError("AddBodyUsingShapes: no world for \"%s\"", shapeName.c_str());
        return nullptr;
    }
    b2BodyDef def;
    def.type = dynamic ? b2_dynamicBody : b2_staticBody;
    def.position.Set(x * kPointsToMetres, y * kPointsToMetres);
    def.angle = 0.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(node);
    b2Body* body = world->CreateBody(&def);
    // Bullets get continuous collision against other moving bodies too, so fast ones do not pass
    // through each other between steps.
    body->SetBullet(true);
    gbox2d::GB2ShapeCache::getInstance()->addFixturesToBody(body, shapeName);
    return body;
}

b2Body* AddWall(b2World* world, float halfWidth, float halfHeight, float x, float y) {
    if (!world) {
        engine::logError("AddWall: no world");
        return nullptr;
    }
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(x * kPointsToMetres, y * kPointsToMetres);
    b2Body* body = world->CreateBody(&def);

    b2PolygonShape box;
    // SetAsBox takes half extents: a halfWidth of 32 points gives a wall 2 m wide.
    box.SetAsBox(halfWidth * kPointsToMetres, halfHeight * kPointsToMetres);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = 1.0f;
    fixture.restitution = 0.1f;
    fixture.density = 1.0f;
    fixture.isSensor = false;
    fixture.filter.categoryBits = 0x0001;
    fixture.filter.maskBits = 0xFFFF;
    // Group 0 leaves the decision to the category and mask bits.
    fixture.filter.groupIndex = 0;
    body->CreateFixture(&fixture);
    return body;
}

bool StepAndSyncWorld(b2World* world, float dt) {
    if (!world) return false;
    world->Step(dt, kVelocityIterations, kPositionIterations);
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        engine::Node* node = BodyNode(body);
        if (!node) continue;
        // The type test matters because Box2D gives static bodies a mass of 0, which would
        // otherwise read as the mark. Bodies without a node were skipped above, so the mark has no
        // effect on them.
        if (body->GetType() == b2_dynamicBody && body->GetMass() < kRemovalMass) {
            // The scene's removal mark: body and node go, one per frame.
            world->DestroyBody(body);
            node->removeFromParent();
            // The loop must stop here, as its next step would read the destroyed body. Bodies
            // later in the list keep their old node positions until the next call. True tells the
            // caller that a body has gone, so pointers to it are now invalid.
            return true;
        }
        b2Vec2 p = body->GetPosition();
        node->setPosition(p.x * kPtmRatio, p.y * kPtmRatio);
        node->setRotation(body->GetAngle() * kRadiansToNodeDegrees);
    }
    return false;
}

b2MouseJoint* CreateMouseJoint(b2World* world, b2Body* ground, b2Body* body, b2Vec2 target, float maxForce,
                               float frequencyHz, float dampingRatio, bool collideConnected) {
    if (!world || !ground || !body) {
        engine::logError("CreateMouseJoint: missing %s", !world ? "world" : (!ground ? "ground" : "body"));
        return nullptr;
    }
    b2MouseJointDef def;
    def.bodyA = ground;
    def.bodyB = body;
    // In metres, unlike the builders' arguments. The point of the body lying here at creation
    // becomes the one that is dragged.
    def.target = target;
    def.maxForce = maxForce;
    def.collideConnected = collideConnected;
    // Turns frequency and damping ratio into spring constants using the bodies' masses. With a
    // static ground, a 2 kg body at 5 Hz gets a stiffness of 2 * (2 * pi * 5)^2, about 1974. Later
    // mass changes do not update it.
    b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, ground, body);
    // A sleeping body would not be simulated and so would not follow the target.
    body->SetAwake(true);
    return static_cast<b2MouseJoint*>(world->CreateJoint(&def));
}

void DestroyMouseJoint(b2World* world, b2MouseJoint*& joint) {
    // Box2D destroys a body's joints along with the body, so this must run before the dragged body
    // is destroyed. The caller's pointer is cleared in either case, which makes a second call
    // harmless.
    if (world && joint) world->DestroyJoint(joint);
    joint = nullptr;
}
