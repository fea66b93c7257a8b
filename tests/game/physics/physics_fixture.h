/*
 * SetUp clears the shared singletons and builds the world and scene, and TearDown takes them down
 * again, so no shape or node carries over between tests. In between, a test creates bodies in
 * `world` and hangs their nodes on `layer`.
 */
#pragma once
// A fresh engine and shape cache for every physics test, the physics fixtures as the only asset
// folder, and a world with the activities' gravity.

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/storage/file_utils.h"
#include "physics/shape_cache.h"

namespace physics_test {

constexpr float kFrame = 1.0f / 60.0f;

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        resetGlobals();
        engine::FileUtils::instance().setSearchPaths({std::string(LUMI_FIXTURES_DIR) + "/physics"});
        gbox2d::GB2ShapeCache::getInstance()->reset();
        world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
        auto scene = engine::Scene::create();
        // Only a plain pointer is kept: the scene owns the layer and passes to the director below,
        // so it is valid until the director's reset.
        layer = scene->addChild(engine::Layer::create(), 0);
        engine::Director::instance().runWithScene(std::move(scene));
    }
    void TearDown() override {
        // The world goes first because its bodies can still refer to nodes of the running scene.
        world.reset();
        gbox2d::GB2ShapeCache::getInstance()->reset();
        engine::Director::instance().reset();
    }

    static std::vector<b2Fixture*> fixtures(b2Body* body) {
        std::vector<b2Fixture*> out;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) out.push_back(f);
        return out;
    }
    static int bodyCount(b2World& w) { return w.GetBodyCount(); }

    std::unique_ptr<b2World> world;
    engine::Layer* layer = nullptr;
};

}  // namespace physics_test
