#pragma once
// A fresh game for every screen test, as the launch leaves it: globals reset with the wide layout,
// the built asset pack as the only asset folder, the recording sound backend, a seeded random
// source and no host. Time advances in fixed 1/60 s frames; touches and keys go through the
// engine's event dispatcher in design points, as a finger on the window would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/platform_services.h"
#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "support/engine_fixture.h"
#include "support/temp_folder.h"

namespace screens_test {

using lumi::testing::kFrame;

class ScreensTest : public lumi::testing::EngineFixture {
protected:
    ScreensTest() : EngineFixture(LUMI_ASSETS_DIR) {}

    void SetUp() override {
        EngineFixture::SetUp();
        director().setDesignResolution({1024.0f, 768.0f});
        director().random().setSeed(20261222);
        engine::FileUtils::instance().setWritablePath(writable_.path + "/");
        HostRegistry::instance().unregisterAll();
        HostRegistry::instance().clearCallLog();
        PlatformServices services;
        services.openUrl = [this](const std::string& url) { opened_urls.push_back(url); };
        setPlatformServices(services);

        // What the launch handler leaves behind.
        resetGlobals();
        isIphone5 = true;
        I5_Width = 44;
        BtnScaleY = 0.8f;
    }

    void TearDown() override {
        EngineFixture::TearDown();
        clearPlatformServices();
    }

    engine::EventDispatcher& input() { return director().eventDispatcher(); }

    // Advances until `seconds` of game time have passed since the scene started.
    void waitUntil(double seconds) {
        while (director().totalTime() + 1e-9 < start_ + seconds) director().stepFrame(kFrame);
    }
    double sinceStart() const { return engine::Director::instance().totalTime() - start_; }
    void markStart() { start_ = director().totalTime(); }

    // Touch helpers: points in design (screen) coordinates; each touch gets its own frame.
    void tap(engine::Vec2 p) {
        input().touchBegan(0, p);
        frames(1);
        input().touchEnded(0, p);
        frames(1);
    }
    void drag(engine::Vec2 from, engine::Vec2 to, int steps) {
        input().touchBegan(0, from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            input().touchMoved(0, from + (to - from) * (static_cast<float>(i) / steps));
            frames(1);
        }
        input().touchEnded(0, to);
        frames(1);
    }
    void backKey() {
        input().keyPressed(engine::KeyCode::Back);
        input().keyReleased(engine::KeyCode::Back);
        frames(1);
    }

    int effectCount(const std::string& file) const {
        return static_cast<int>(soundEvents("play_effect", file).size());
    }
    int hostCalls(const std::string& method) const {
        int n = 0;
        for (const HostCallRecord& r : HostRegistry::instance().callLog())
            if (r.method == method) ++n;
        return n;
    }

    // The first layer of the running scene, as its game class.
    template <class T>
    T* runningLayer() {
        engine::Scene* scene = director().runningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->children())
            if (auto* layer = dynamic_cast<T*>(child.get())) return layer;
        return nullptr;
    }

    std::vector<std::string> opened_urls;
    lumi::testing::TempFolder writable_;
    double start_ = 0.0;
};

}  // namespace screens_test

namespace screens_test {

// Where the middle of a node's box shows on screen.
inline engine::Vec2 onScreen(const engine::Node* node) {
    engine::Rect box = node->boundingBox();
    return node->parent()->convertToWorldSpace({box.midX(), box.midY()});
}
// A point of a node's parent space, on screen.
inline engine::Vec2 onScreen(const engine::Node* parent, engine::Vec2 point) {
    return parent->convertToWorldSpace(point);
}

}  // namespace screens_test
