// The shape cache: ptm conversion, polygon and circle fixtures, odd polygons, reloading and files
// that cannot be read.

#include <cmath>

#include "engine/core/log.h"
#include "game/physics/physics_fixture.h"
#include "physics/physics_bodies.h"

namespace physics_test {
namespace {

using gbox2d::BodyDef;
using gbox2d::FixtureDef;
using gbox2d::GB2ShapeCache;

std::vector<const FixtureDef*> list(const BodyDef* def) {
    std::vector<const FixtureDef*> out;
    for (const FixtureDef* f = def ? def->fixtures.get() : nullptr; f; f = f->next.get()) out.push_back(f);
    return out;
}

bool hasVertex(const b2PolygonShape& shape, b2Vec2 v) {
    for (int i = 0; i < shape.m_count; ++i)
        if (b2Distance(shape.m_vertices[i], v) < 1e-5f) return true;
    return false;
}

class ShapeCacheTest : public PhysicsTest {
protected:
    GB2ShapeCache& cache() { return *GB2ShapeCache::getInstance(); }
};

TEST_F(ShapeCacheTest, PolygonVerticesAreDividedByTheFilesRatio) {
    AddGB2ShapeFile("shapes.plist");
    EXPECT_FLOAT_EQ(cache().getPtmRatio(), 32.0f);
    std::vector<const FixtureDef*> fixtures = list(cache().bodyDef("triangle"));
    ASSERT_EQ(fixtures.size(), 1u);
    ASSERT_EQ(fixtures[0]->shape->GetType(), b2Shape::e_polygon);
    const auto& polygon = static_cast<const b2PolygonShape&>(*fixtures[0]->shape);
    EXPECT_EQ(polygon.m_count, 3);
    EXPECT_TRUE(hasVertex(polygon, {2.0f, 1.0f}));
    EXPECT_TRUE(hasVertex(polygon, {0.0f, 1.0f}));
    EXPECT_TRUE(hasVertex(polygon, {0.0f, 0.0f}));

    const b2FixtureDef& def = fixtures[0]->fixture;
    EXPECT_EQ(def.shape, fixtures[0]->shape.get());
    EXPECT_FLOAT_EQ(def.density, 2.0f);
    EXPECT_FLOAT_EQ(def.friction, 0.5f);
    EXPECT_FLOAT_EQ(def.restitution, 0.25f);
    EXPECT_EQ(def.filter.categoryBits, 2);
    EXPECT_EQ(def.filter.maskBits, 65533);
    EXPECT_EQ(def.filter.groupIndex, -3);
    EXPECT_FALSE(def.isSensor);
    EXPECT_EQ(fixtures[0]->callbackData, 7);
    EXPECT_EQ(def.userData.pointer, 7u);
    // The anchor point is kept as written.
    b2Vec2 anchor = cache().anchorPointForShape("triangle");
    EXPECT_FLOAT_EQ(anchor.x, 0.5f);
    EXPECT_FLOAT_EQ(anchor.y, 0.25f);
}

TEST_F(ShapeCacheTest, EveryPolygonOfAnEntryIsAFixtureWithTheEntrysSettings) {
    AddGB2ShapeFile("shapes.plist");
    std::vector<const FixtureDef*> fixtures = list(cache().bodyDef("three_and_circle"));
    ASSERT_EQ(fixtures.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const b2FixtureDef& def = fixtures[i]->fixture;
        EXPECT_EQ(fixtures[i]->shape->GetType(), b2Shape::e_polygon);
        EXPECT_FLOAT_EQ(def.friction, 0.3f);
        EXPECT_FLOAT_EQ(def.density, 1.5f);
        EXPECT_EQ(def.filter.categoryBits, 4);
        EXPECT_EQ(def.filter.maskBits, 1);
        EXPECT_EQ(def.filter.groupIndex, 0);
        EXPECT_TRUE(def.isSensor);
        EXPECT_EQ(fixtures[i]->callbackData, 0);  // no "id"
        EXPECT_EQ(def.userData.pointer, 0u);
    }
    // In file order: the square, then the two triangles.
    EXPECT_EQ(static_cast<const b2PolygonShape&>(*fixtures[0]->shape).m_count, 4);
    EXPECT_TRUE(hasVertex(static_cast<const b2PolygonShape&>(*fixtures[1]->shape), {2.0f, 1.0f}));
    EXPECT_TRUE(hasVertex(static_cast<const b2PolygonShape&>(*fixtures[2]->shape), {-1.0f, 0.0f}));

    ASSERT_EQ(fixtures[3]->shape->GetType(), b2Shape::e_circle);
    const auto& circle = static_cast<const b2CircleShape&>(*fixtures[3]->shape);
    EXPECT_FLOAT_EQ(circle.m_radius, 0.5f);
    EXPECT_FLOAT_EQ(circle.m_p.x, 1.0f);
    EXPECT_FLOAT_EQ(circle.m_p.y, 2.0f);
    EXPECT_FLOAT_EQ(fixtures[3]->fixture.density, 3.0f);
    EXPECT_FALSE(fixtures[3]->fixture.isSensor);
}

TEST_F(ShapeCacheTest, PolygonsBox2DCannotTakeAsTheyAre) {
    engine::LogCapture log;
    AddGB2ShapeFile("shapes.plist");
    // Ten vertices become two convex pieces of at most eight; the flat and the unreadable polygon
    // and the unknown fixture kind add nothing.
    std::vector<const FixtureDef*> fixtures = list(cache().bodyDef("awkward"));
    ASSERT_EQ(fixtures.size(), 2u);
    float area = 0.0f;
    for (const FixtureDef* f : fixtures) {
        const auto& polygon = static_cast<const b2PolygonShape&>(*f->shape);
        EXPECT_LE(polygon.m_count, b2_maxPolygonVertices);
        b2MassData mass;
        polygon.ComputeMass(&mass, 1.0f);
        area += mass.mass;
    }
    // Together they cover the whole outline: 10/2 * r^2 * sin(36 deg) with r = 2 m.
    EXPECT_NEAR(area, 5.0f * 4.0f * std::sin(36.0f * b2_pi / 180.0f), 0.01f);
    EXPECT_EQ(log.count("cannot use"), 2);
    EXPECT_EQ(log.count("EDGE"), 1);

    // Without fixtures a body does not enter the cache.
    EXPECT_EQ(cache().bodyDef("no_fixtures"), nullptr);
}

TEST_F(ShapeCacheTest, ReloadingReplacesNamesAndBrokenFilesChangeNothing) {
    AddGB2ShapeFile("shapes.plist");
    AddGB2ShapeFile("replacement.plist");
    EXPECT_FLOAT_EQ(cache().getPtmRatio(), 64.0f);
    std::vector<const FixtureDef*> triangle = list(cache().bodyDef("triangle"));
    ASSERT_EQ(triangle.size(), 1u);
    ASSERT_EQ(triangle[0]->shape->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(triangle[0]->shape->m_radius, 0.5f);
    EXPECT_EQ(list(cache().bodyDef("three_and_circle")).size(), 4u);  // untouched by the second file

    engine::LogCapture log;
    AddGB2ShapeFile("broken.plist");
    AddGB2ShapeFile("missing.plist");
    EXPECT_FLOAT_EQ(cache().getPtmRatio(), 64.0f);
    EXPECT_EQ(list(cache().bodyDef("triangle")).size(), 1u);
    EXPECT_EQ(list(cache().bodyDef("three_and_circle")).size(), 4u);
    EXPECT_GE(log.count("broken.plist"), 1);
    EXPECT_GE(log.count("missing.plist"), 1);
}

TEST_F(ShapeCacheTest, FixturesGoOntoTheBody) {
    AddGB2ShapeFile("shapes.plist");
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* body = world->CreateBody(&def);
    cache().addFixturesToBody(body, "three_and_circle");
    std::vector<b2Fixture*> made = fixtures(body);
    ASSERT_EQ(made.size(), 4u);
    // Box2D keeps the newest fixture first.
    EXPECT_EQ(made[0]->GetType(), b2Shape::e_circle);
    EXPECT_TRUE(made[3]->IsSensor());
    EXPECT_EQ(made[3]->GetFilterData().categoryBits, 4);

    engine::LogCapture log;
    b2Body* other = world->CreateBody(&def);
    cache().addFixturesToBody(other, "nobody");
    EXPECT_TRUE(fixtures(other).empty());
    EXPECT_EQ(log.count("nobody"), 1);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Finite numbers Box2D still cannot weigh (found by fuzzing the shape file): a tiny square far
// from the origin, a vertex at -2.2e18, a radius of 4.4e29, a negative density. Each bad fixture
// is skipped and reported; the good one beside it goes onto a body that then steps normally.
TEST(ShapeCacheExtremeTest, FixturesBox2DCannotWeighAreSkippedBeforeItSeesThem) {
    engine::Director::instance().reset();
    engine::FileUtils::instance().setSearchPaths({std::string(LUMI_FIXTURES_DIR) + "/physics"});
    engine::FileUtils::instance().clearAssetReports();
    GB2ShapeCache& cache = *GB2ShapeCache::getInstance();
    cache.reset();
    engine::LogCapture log;
    cache.addShapesWithFile("extreme.plist");
    b2World world(b2Vec2(0.0f, -10.0f));
    for (const char* name : {"far_square", "far_vertex", "huge_circle", "negative_density"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(list(cache.bodyDef(name)).size(), 1u);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        b2Body* body = world.CreateBody(&def);
        cache.addFixturesToBody(body, name);
        EXPECT_GT(body->GetMass(), 0.0f);
        EXPECT_GT(body->GetInertia(), 0.0f);
    }
    for (int i = 0; i < 10; ++i) world.Step(kFrame, 8, 3);
    EXPECT_EQ(log.count("skipped"), 4);
    EXPECT_EQ(engine::FileUtils::instance().brokenAssets(), std::vector<std::string>{"extreme.plist"});
    cache.reset();
    engine::FileUtils::instance().clearAssetReports();
}

}  // namespace
}  // namespace physics_test
