#pragma once
// The base of every engine test: a fresh engine before and after each test, fixed 1/60 s frames,
// and a running scene to put nodes into.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "support/temp_folder.h"

namespace engine_test {

constexpr double kFrame = 1.0 / 60.0;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::instance().reset(); }
    void TearDown() override { engine::Director::instance().reset(); }

    engine::Director& director() { return engine::Director::instance(); }

    // Starts a scene (between frames, so it is running at once) and returns it.
    engine::Scene* runScene() {
        auto scene = engine::Scene::create();
        engine::Scene* raw = scene.get();
        director().runWithScene(std::move(scene));
        return raw;
    }

    void frames(int count, double dt = kFrame) {
        for (int i = 0; i < count; ++i) director().stepFrame(dt);
    }
};

// A running scene with one plain node in it, for tests of what runs on a node.
class NodeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        node = scene->addChild(engine::Node::create(), 0);
    }
    engine::Scene* scene = nullptr;
    engine::Node* node = nullptr;
};

// A folder of its own under the system temp folder, removed with everything in it.
using TempDir = lumi::testing::TempFolder;

}  // namespace engine_test
