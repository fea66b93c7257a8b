#pragma once
// A fresh engine for every toolkit test: one running scene holding a plain layer, the recording
// sound backend, and the toolkit fixtures as the only asset folder. Time advances in fixed 1/60 s
// frames, as in headless play.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "support/engine_fixture.h"

namespace toolkit_test {

using lumi::testing::kFrame;

class ToolkitTest : public lumi::testing::EngineFixture {
protected:
    ToolkitTest() : EngineFixture(std::string(LUMI_FIXTURES_DIR) + "/toolkit") {}

    void SetUp() override {
        EngineFixture::SetUp();
        resetGlobals();
        director().setDesignResolution({1024.0f, 768.0f});
        auto scene = engine::Scene::create();
        layer = scene->addChild(engine::Layer::create(), 0);
        director().runWithScene(std::move(scene));
    }

    void TearDown() override {
        EngineFixture::TearDown();
        director().setDesignResolution({1024.0f, 768.0f});
    }

    engine::Layer* layer = nullptr;
};

}  // namespace toolkit_test
