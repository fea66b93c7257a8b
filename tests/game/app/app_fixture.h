#pragma once
// A fresh game shell for every test of the launch, the splash, the exit popup and the host bridge:
// a clean engine, an in-memory settings store, the recording sound backend, no host registered,
// globals at their starting values, and the build's asset pack as the only asset folder. Time
// advances in fixed 1/60 s frames, as in headless play.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/platform_services.h"
#include "engine/storage/settings_store.h"
#include "support/engine_fixture.h"

namespace app_test {

using lumi::testing::kFrame;

class AppTest : public lumi::testing::EngineFixture {
protected:
    AppTest() : EngineFixture(LUMI_ASSETS_DIR) {}

    void SetUp() override {
        EngineFixture::SetUp();
        engine::SettingsStore::instance().open("");
        engine::SettingsStore::instance().clear();
        HostRegistry::instance().unregisterAll();
        HostRegistry::instance().clearCallLog();
        clearPlatformServices();
        setHostBridgeMainThread();
        resetFirstSceneStarted();
        resetGlobals();
    }

    void TearDown() override {
        EngineFixture::TearDown();
        HostRegistry::instance().unregisterAll();
        HostRegistry::instance().clearCallLog();
        clearPlatformServices();
        engine::SettingsStore::instance().clear();
    }

    engine::SettingsStore& store() { return engine::SettingsStore::instance(); }

    // Outgoing host calls of one method, in order.
    static std::vector<HostCallRecord> hostCalls(const std::string& method) {
        std::vector<HostCallRecord> out;
        for (const HostCallRecord& r : HostRegistry::instance().callLog())
            if (r.method == method) out.push_back(r);
        return out;
    }

    // Depth-first search for a node of the given game class under `root`.
    static engine::Node* findClass(engine::Node* root, const std::string& className) {
        if (!root) return nullptr;
        if (root->className() == className) return root;
        for (const auto& child : root->children())
            if (engine::Node* found = findClass(child.get(), className)) return found;
        return nullptr;
    }
};

}  // namespace app_test
