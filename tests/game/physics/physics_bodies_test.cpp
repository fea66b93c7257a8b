// Walls, shaped bodies, the shared step-and-sync loop with its 0.2 kg removal, the mouse joint,
// the contact recorder and the debug drawer.

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/draw_list.h"
#include "game/physics/physics_fixture.h"
#include "physics/contact_listener.h"
#include "physics/debug_draw.h"
#include "physics/physics_bodies.h"

namespace physics_test {
namespace {

// The tests build Box2D bodies in the inherited world, some carrying a node from the inherited
// layer, and compare the two sides after a single call or after frames of StepAndSyncWorld. Bodies
// work in metres and nodes in points, 32 to the metre, so the expected values keep crossing that
// ratio. The sync loop takes out light bodies together with their nodes, so a test that wants its
// body to survive the stepping gives it 1 kg or more.
class PhysicsBodiesTest : public PhysicsTest {
protected:
    // The layer owns the node and the caller gets a plain pointer, so checks made after a removal
    // look the node up by name instead.
    engine::Node* addNode(const std::string& name) {
        engine::Node* node = layer->addChild(engine::Node::create(), 0);
        node->setName(name);
        return node;
    }
    // A dynamic body carrying a new node, with one box fixture and the given mass.
    b2Body* massBody(const std::string& name, float x, float y, float mass) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, y);
        b2Body* body = world->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        // The fixture goes on before the mass is set, because adding one with density recomputes
        // the mass (here 1 kg for a 1 m square) and would undo SetMassData.
        body->CreateFixture(&box, 1.0f);
        b2MassData data;
        // Reading the data first keeps the centre and inertia the box gave, so a 0.1 kg body still
        // has the inertia of the 1 kg one.
        body->GetMassData(&data);
        data.mass = mass;
        body->SetMassData(&data);
        SetBodyNode(body, addNode(name));
        return body;
    }
};

TEST_F(PhysicsBodiesTest, WallIsAStaticBoxInMetres) {
    b2Body* floor = AddWall(world.get(), 512.0f, 10.0f, 512.0f, 0.0f);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->GetType(), b2_staticBody);
    // 512 points / 32 = 16 m. Sizes are passed as halves, so the 10 becomes a thickness of 20 / 32
    // = 0.625 m.
    EXPECT_FLOAT_EQ(floor->GetPosition().x, 16.0f);
    EXPECT_FLOAT_EQ(floor->GetPosition().y, 0.0f);
    EXPECT_EQ(BodyNode(floor), nullptr);
    std::vector<b2Fixture*> made = fixtures(floor);
    ASSERT_EQ(made.size(), 1u);
    const b2AABB& box = made[0]->GetAABB(0);
    // 32 m wide, 0.625 m thick (Box2D pads the box by its skin).
    EXPECT_NEAR(box.upperBound.x - box.lowerBound.x, 32.0f, 0.05f);
    EXPECT_NEAR(box.upperBound.y - box.lowerBound.y, 0.625f, 0.05f);
    EXPECT_FLOAT_EQ(made[0]->GetFriction(), 1.0f);
    EXPECT_FLOAT_EQ(made[0]->GetRestitution(), 0.1f);
    EXPECT_FLOAT_EQ(made[0]->GetDensity(), 1.0f);
    EXPECT_FALSE(made[0]->IsSensor());
    EXPECT_EQ(made[0]->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(made[0]->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(made[0]->GetFilterData().groupIndex, 0);
}

TEST_F(PhysicsBodiesTest, ShapedBodiesCarryTheirNode) {
    AddGB2ShapeFile("shapes.plist");
    engine::Node* node = addNode("candy");
    node->setPosition(5.0f, 5.0f);
    b2Body* body = AddBodyUsingShapes(world.get(), node, "three_and_circle", 320.0f, 64.0f, true);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.0f);
    EXPECT_TRUE(body->IsBullet());
    EXPECT_TRUE(body->IsAwake());
    EXPECT_FLOAT_EQ(body->GetGravityScale(), 1.0f);
    EXPECT_EQ(BodyNode(body), node);
    EXPECT_EQ(fixtures(body).size(), 4u);
    EXPECT_EQ(node->position(), (engine::Vec2{5.0f, 5.0f}));  // placed by the next step, not here

    b2Body* still = AddBodyUsingShapes(world.get(), addNode("shelf"), "triangle", 0.0f, 0.0f, false);
    EXPECT_EQ(still->GetType(), b2_staticBody);
    // A name the shape cache lacks still yields a body, only one without fixtures.
    b2Body* ghost = AddBodyUsingShapes(world.get(), addNode("ghost"), "unknown", 0.0f, 0.0f, true);
    EXPECT_TRUE(fixtures(ghost).empty());
}

TEST_F(PhysicsBodiesTest, StepPlacesNodesOnTheirBodies) {
    b2Body* body = massBody("box", 4.0f, 10.0f, 1.0f);
    body->SetTransform({4.0f, 10.0f}, 0.5f);
    body->SetGravityScale(0.0f);
    EXPECT_FALSE(StepAndSyncWorld(world.get(), kFrame));
    engine::Node* node = BodyNode(body);
    EXPECT_NEAR(node->position().x, body->GetPosition().x * 32.0f, 1e-3f);
    EXPECT_NEAR(node->position().y, body->GetPosition().y * 32.0f, 1e-3f);
    // Node rotation is in degrees and runs opposite to Box2D's angle, so 0.5 rad becomes about
    // -28.65.
    EXPECT_NEAR(node->rotation(), 0.5f * -57.29578f, 1e-3f);

    // Under gravity the node follows the falling body.
    body->SetGravityScale(1.0f);
    for (int i = 0; i < 30; ++i) StepAndSyncWorld(world.get(), kFrame);
    EXPECT_LT(node->position().y, 320.0f);
    EXPECT_NEAR(node->position().y, body->GetPosition().y * 32.0f, 1e-3f);
}

TEST_F(PhysicsBodiesTest, LightBodiesGoWithTheirNodesOnePerFrame) {
    // Creation order decides the outcome, since Box2D puts each new body at the head of its list:
    // the walk meets ground, second, heavy, first. 0.1 kg is under the 0.2 kg limit, 1 kg is over
    // it.
    b2Body* first = massBody("first", 0.0f, 0.0f, 0.1f);
    b2Body* heavy = massBody("heavy", 5.0f, 5.0f, 1.0f);
    massBody("second", 10.0f, 10.0f, 0.1f);
    (void)first;
    // A static body has no mass at all and is never taken for a removal mark.
    b2BodyDef staticDef;
    b2Body* ground = world->CreateBody(&staticDef);
    SetBodyNode(ground, addNode("ground"));
    engine::Node* heavyNode = BodyNode(heavy);
    // A marker that a sync would overwrite: heavy sits at 5 m, 5 m, which would put its node at
    // 160, 160.
    heavyNode->setPosition(-1.0f, -1.0f);

    // Newest first: "ground" is synced, "second" goes and ends the walk: "heavy" keeps its place.
    EXPECT_TRUE(StepAndSyncWorld(world.get(), kFrame));
    EXPECT_EQ(bodyCount(*world), 3);
    EXPECT_EQ(layer->getChildByName("second"), nullptr);
    EXPECT_NE(layer->getChildByName("first"), nullptr);
    EXPECT_EQ(heavyNode->position(), (engine::Vec2{-1.0f, -1.0f}));

    // With second gone, the walk reaches heavy before it removes first, so this time the marker is
    // overwritten.
    EXPECT_TRUE(StepAndSyncWorld(world.get(), kFrame));
    EXPECT_EQ(bodyCount(*world), 2);
    EXPECT_EQ(layer->getChildByName("first"), nullptr);
    EXPECT_NE(heavyNode->position(), (engine::Vec2{-1.0f, -1.0f}));

    EXPECT_FALSE(StepAndSyncWorld(world.get(), kFrame));
    EXPECT_EQ(bodyCount(*world), 2);
    EXPECT_NE(layer->getChildByName("ground"), nullptr);
    EXPECT_NE(layer->getChildByName("heavy"), nullptr);
}

TEST_F(PhysicsBodiesTest, MouseJointTurnsFrequencyIntoStiffness) {
    b2BodyDef groundDef;
    b2Body* ground = world->CreateBody(&groundDef);
    b2Body* cookie = massBody("cookie", 3.0f, 3.0f, 2.0f);
    b2MouseJoint* joint = CreateMouseJoint(world.get(), ground, cookie, cookie->GetWorldCenter(), 50000.0f,
                                           100.0f, 0.0f, false);
    ASSERT_NE(joint, nullptr);
    // Stiffness is mass times omega squared: omega is about 628.3 rad/s, so the 2 kg cookie gives
    // about 789568 N/m. The static ground adds no mass to this.
    float omega = 2.0f * b2_pi * 100.0f;
    EXPECT_NEAR(joint->GetStiffness(), 2.0f * omega * omega, 1.0f);
    EXPECT_FLOAT_EQ(joint->GetDamping(), 0.0f);
    EXPECT_FLOAT_EQ(joint->GetMaxForce(), 50000.0f);
    EXPECT_FALSE(joint->GetCollideConnected());

    // The body follows the target.
    joint->SetTarget({6.0f, 3.0f});
    cookie->SetGravityScale(0.0f);
    for (int i = 0; i < 60; ++i) StepAndSyncWorld(world.get(), kFrame);
    EXPECT_NEAR(cookie->GetPosition().x, 6.0f, 0.2f);

    // The joint pointer is taken by reference and set to null, which lets the second call below
    // find nothing to destroy.
    DestroyMouseJoint(world.get(), joint);
    EXPECT_EQ(joint, nullptr);
    EXPECT_EQ(world->GetJointCount(), 0);
    DestroyMouseJoint(world.get(), joint);  // twice is harmless
}

TEST_F(PhysicsBodiesTest, ContactRecorderKeepsThePairsThatTouch) {
    MyContactListener recorder;
    world->SetContactListener(&recorder);
    b2Body* floor = AddWall(world.get(), 512.0f, 10.0f, 512.0f, 0.0f);
    // The box's underside starts at 0.5 m and the floor's top is at 10 / 32 = 0.3125 m, so it
    // lands well within the 30 frames.
    b2Body* box = massBody("box", 10.0f, 1.0f, 1.0f);
    for (int i = 0; i < 30; ++i) StepAndSyncWorld(world.get(), kFrame);
    ASSERT_EQ(recorder.contacts().size(), 1u);
    MyContact touching = recorder.contacts()[0];
    std::vector<b2Fixture*> pair{touching.fixtureA, touching.fixtureB};
    EXPECT_NE(std::find(pair.begin(), pair.end(), floor->GetFixtureList()), pair.end());
    EXPECT_NE(std::find(pair.begin(), pair.end(), box->GetFixtureList()), pair.end());

    // A contact that begins and ends at once leaves the list as it was.
    b2Contact* live = world->GetContactList();
    ASSERT_NE(live, nullptr);
    // The pair is already listed, so the end must take away just one of two equal entries. A
    // recorder that ignored the repeat, or erased every match, would be left empty and fail here.
    recorder.BeginContact(live);
    recorder.EndContact(live);
    ASSERT_EQ(recorder.contacts().size(), 1u);
    EXPECT_TRUE(recorder.contacts()[0] == touching);

    // Lifting the box away ends the contact.
    box->SetTransform({10.0f, 8.0f}, 0.0f);
    // SetTransform only moves the box; the end is reported when the next step updates the
    // contacts.
    StepAndSyncWorld(world.get(), kFrame);
    EXPECT_TRUE(recorder.contacts().empty());

    // So does destroying a body that touches.
    box->SetTransform({10.0f, 0.7f}, 0.0f);
    // At 0.7 m the underside is at 0.2 m, below the floor's top at 0.3125 m, so one step is enough
    // to register the touch.
    StepAndSyncWorld(world.get(), kFrame);
    ASSERT_EQ(recorder.contacts().size(), 1u);
    // Destroying a body ends its touching contacts within the call, with no step needed.
    world->DestroyBody(box);
    EXPECT_TRUE(recorder.contacts().empty());
}

TEST_F(PhysicsBodiesTest, DebugDrawerDrawsOnlyWhenSwitchedOn) {
    GLESDebugDraw drawer(32.0f);
    uint32 all = b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_aabbBit | b2Draw::e_pairBit |
                 b2Draw::e_centerOfMassBit;
    EXPECT_EQ(drawer.GetFlags(), all);
    world->SetDebugDraw(&drawer);
    AddWall(world.get(), 512.0f, 10.0f, 512.0f, 100.0f);
    massBody("box", 10.0f, 10.0f, 1.0f);

    engine::DrawList list;
    engine::DrawState state;
    setPhysicsDebugDraw(false);
    DebugDrawWorld(world.get(), drawer, list, state);
    EXPECT_EQ(list.commandCount(), 0u);

    setPhysicsDebugDraw(true);
    DebugDrawWorld(world.get(), drawer, list, state);
    // The switch outlives this test, so it goes off before the assertions, which could return
    // early.
    setPhysicsDebugDraw(false);
    EXPECT_GT(drawer.primitives(), 0);
    ASSERT_GT(list.commandCount(), 0u);
    for (const engine::DrawCommand& c : list.sortedCommands()) {
        EXPECT_EQ(c.texture, nullptr);
        EXPECT_FLOAT_EQ(c.globalZ, GLESDebugDraw::kGlobalZ);
    }
    // World metres come out in design points: the floor spans x 0..1024 around y 100.
    float minX = 1e9f, maxX = -1e9f;
    for (const engine::Vertex& v : list.vertices()) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    // The slack covers the bounding boxes, which are drawn too: Box2D widens them by 0.1 m plus
    // the 0.01 m skin, about 3.5 points.
    EXPECT_NEAR(minX, 0.0f, 6.0f);
    EXPECT_NEAR(maxX, 1024.0f, 6.0f);
}

}  // namespace
}  // namespace physics_test
