// The round bodies, edge grounds and angled walls the physics scenes share, and destroying a body
// only outside the step.

#include <box2d/box2d.h>

#include "engine/core/node.h"
#include "game/physics/physics_fixture.h"
#include "physics/body_builders.h"
#include "physics/physics_bodies.h"

namespace physics_test {
namespace {

class BodyBuildersTest : public PhysicsTest {
protected:
    // The layer owns the new node and the pointer is only borrowed. A body's node needs a parent
    // here, because the destroy tests check whether it is still attached.
    engine::Node* addNode() { return layer->addChild(engine::Node::create(), 0); }
};

TEST_F(BodyBuildersTest, CircleBodyTakesItsSettingsInMetres) {
    engine::Node* node = addNode();
    // Positions and sizes go in as points and are divided by 32 to get metres: (64, 96) becomes
    // (2, 3), and the radius 16 becomes 0.5. Density, damping and gravity scale pass through
    // unchanged. Designated initializers must follow the order in which the fields are declared.
    b2Body* body = AddCircleBody(world.get(), node,
                                 {.position = {64, 96},
                                  .radius = 16,
                                  .density = 10,
                                  .friction = 0,
                                  .linearDamping = 1,
                                  .angularDamping = 20,
                                  .fixedRotation = true,
                                  .gravityScale = 40});
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_EQ(BodyNode(body), node);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 3.0f);
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 1.0f);
    EXPECT_FLOAT_EQ(body->GetAngularDamping(), 20.0f);
    EXPECT_TRUE(body->IsFixedRotation());
    EXPECT_FLOAT_EQ(body->GetGravityScale(), 40.0f);
    EXPECT_FALSE(body->IsBullet());
    std::vector<b2Fixture*> made = fixtures(body);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0]->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(made[0]->GetShape()->m_radius, 0.5f);
    EXPECT_FLOAT_EQ(made[0]->GetDensity(), 10.0f);
    // No filter was given, so Box2D's default mask stays and the circle can collide with every
    // category.
    EXPECT_EQ(made[0]->GetFilterData().maskBits, 0xFFFF);
    // The mass follows from density times area in metres: 10 * pi * 0.5 * 0.5, about 7.85. A
    // radius left in points would make it about a thousand times larger.
    EXPECT_NEAR(body->GetMass(), 10.0f * b2_pi * 0.25f, 1e-4f);
}

TEST_F(BodyBuildersTest, GroundHoldsOneEdgePerEntryWithItsOwnSurface) {
    // The second edge names no surface, so the checks below can show that the first edge's values
    // do not leak into it.
    const GroundEdge edges[] = {
        {.from = {0, 50}, .to = {1068, 50}, .friction = 0.1f, .restitution = 0.4f, .density = 0.3f},
        {.from = {1024, 1068}, .to = {1024, 0}}};
    b2Body* ground = AddEdgeGround(world.get(), edges);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetType(), b2_staticBody);
    // The ground has no picture, so its node is null; code that walks over the bodies must expect
    // that.
    EXPECT_EQ(BodyNode(ground), nullptr);
    std::vector<b2Fixture*> made = fixtures(ground);
    ASSERT_EQ(made.size(), 2u);
    // Box2D lists fixtures newest first.
    const b2EdgeShape* bottom = static_cast<const b2EdgeShape*>(made[1]->GetShape());
    // The edge's ends are converted like positions: 50 / 32 = 1.5625 and 1068 / 32 = 33.375
    // metres.
    EXPECT_FLOAT_EQ(bottom->m_vertex1.y, 50.0f / 32.0f);
    EXPECT_FLOAT_EQ(bottom->m_vertex2.x, 1068.0f / 32.0f);
    EXPECT_FLOAT_EQ(made[1]->GetFriction(), 0.1f);
    EXPECT_FLOAT_EQ(made[1]->GetRestitution(), 0.4f);
    EXPECT_FLOAT_EQ(made[1]->GetDensity(), 0.3f);
    EXPECT_FLOAT_EQ(made[0]->GetFriction(), 0.2f);  // Box2D's default surface
    EXPECT_FLOAT_EQ(made[0]->GetRestitution(), 0.0f);

    // A ball dropped on the bottom edge stays above it.
    b2Body* ball = AddCircleBody(world.get(), addNode(), {.position = {300, 200}, .radius = 10});
    for (int i = 0; i < 240; ++i) StepAndSyncWorld(world.get(), kFrame);
    // A ball of radius 10 at rest on the edge has its centre near 60 points, so a height of 50 or
    // less would mean it sank in or fell through.
    EXPECT_GT(ball->GetPosition().y * 32.0f, 50.0f);
}

TEST_F(BodyBuildersTest, AngledWallKeepsItsAngleInRadiansAndItsSurface) {
    b2Body* wall = AddAngledWall(world.get(), {.halfWidth = 2,
                                               .halfHeight = 150,
                                               .x = 30,
                                               .y = 270,
                                               .radians = -171.875f,
                                               .friction = 10,
                                               .restitution = 0.5f,
                                               .density = 0});
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(wall->GetPosition().x, 30.0f / 32.0f);
    EXPECT_FLOAT_EQ(wall->GetPosition().y, 270.0f / 32.0f);
    // The angle is stored exactly as given, about 27 turns backwards. Reading it as degrees would
    // give about -3.0 radians, and wrapping it into one turn would also change the number, so both
    // would fail here.
    EXPECT_FLOAT_EQ(wall->GetAngle(), -171.875f);
    std::vector<b2Fixture*> made = fixtures(wall);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FLOAT_EQ(made[0]->GetFriction(), 10.0f);
    EXPECT_FLOAT_EQ(made[0]->GetRestitution(), 0.5f);
    EXPECT_FLOAT_EQ(made[0]->GetDensity(), 0.0f);
}

// A contact call-back runs inside the step, where the world is locked.
class DestroyInsideStep : public b2ContactListener {
public:
    // Both pointers are borrowed; the world and the body have to outlive the listener's use.
    DestroyInsideStep(b2World* world, b2Body* victim) : world_(world), victim_(victim) {}
    void BeginContact(b2Contact*) override {
        // Only the first contact tries. `DestroyBodyWithNode` reports a refusal by returning
        // false, and the guard keeps later contacts from overwriting that answer.
        if (!tried) refused = !DestroyBodyWithNode(world_, victim_);
        tried = true;
    }
    bool tried = false;
    bool refused = false;

private:
    b2World* world_;
    b2Body* victim_;
};

TEST_F(BodyBuildersTest, ABodyIsDestroyedOnlyOutsideTheStepAndTakesItsNodeAlong) {
    AddWall(world.get(), 512, 10, 512, 0);
    engine::Node* node = addNode();
    b2Body* ball = AddCircleBody(world.get(), node, {.position = {100, 20}, .radius = 8, .density = 10});
    DestroyInsideStep listener(world.get(), ball);
    world->SetContactListener(&listener);
    // The loop ends at the first contact, and the limit of 30 steps makes a missing contact fail
    // below instead of looping forever.
    for (int i = 0; i < 30 && !listener.tried; ++i) StepAndSyncWorld(world.get(), kFrame);
    ASSERT_TRUE(listener.tried);
    EXPECT_TRUE(listener.refused);
    // The refused call must have changed nothing: the wall and the ball are both still there.
    EXPECT_EQ(world->GetBodyCount(), 2);
    // The world keeps a plain pointer to the listener, which is a local of this test while the
    // world belongs to the fixture. It is detached so that no later contact, nor the end of one
    // when the ball goes, reaches it.
    world->SetContactListener(nullptr);

    // The same call with the same body succeeds now, because no step is running. Only the wall is
    // left.
    EXPECT_TRUE(DestroyBodyWithNode(world.get(), ball));
    EXPECT_EQ(world->GetBodyCount(), 1);
    EXPECT_EQ(node->parent(), nullptr);

    // Keeping the node: the picture stays where the scene put it.
    engine::Node* kept = addNode();
    b2Body* other = AddCircleBody(world.get(), kept, {.position = {200, 200}});
    // This variant removes the body only, so the node must keep its parent.
    EXPECT_TRUE(DestroyBodyKeepNode(world.get(), other));
    EXPECT_EQ(kept->parent(), layer);
    // A null body is answered with false, so a caller need not check for it first.
    EXPECT_FALSE(DestroyBodyWithNode(world.get(), nullptr));
}

}  // namespace
}  // namespace physics_test
