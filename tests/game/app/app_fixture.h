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
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"
#include "engine/storage/settings_store.h"

namespace app_test {

constexpr double kFrame = 1.0 / 60.0;

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director& director = engine::Director::instance();
        director.reset();
        engine::TextureCache::instance().clear();
        engine::FileUtils::instance().setSearchPaths({LUMI_ASSETS_DIR});
        engine::FileUtils::instance().clearAssetReports();
        engine::SettingsStore::instance().open("");
        engine::SettingsStore::instance().clear();
        auto backend = std::make_unique<engine::RecordingBackend>();
        sound = backend.get();
        engine::AudioEngine::instance().setBackend(std::move(backend));
        HostRegistry::instance().unregisterAll();
        HostRegistry::instance().clearCallLog();
        clearPlatformServices();
        setHostBridgeMainThread();
        resetFirstSceneStarted();
        resetGlobals();
    }

    void TearDown() override {
        engine::Director::instance().reset();
        engine::TextureCache::instance().clear();
        HostRegistry::instance().unregisterAll();
        HostRegistry::instance().clearCallLog();
        clearPlatformServices();
        engine::SettingsStore::instance().clear();
    }

    engine::Director& director() { return engine::Director::instance(); }
    engine::SettingsStore& store() { return engine::SettingsStore::instance(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) director().stepFrame(kFrame);
    }
    // Whole frames for `seconds`, rounded.
    void wait(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }
    double now() const { return engine::Director::instance().totalTime(); }

    std::vector<engine::SoundEvent> soundEvents(const std::string& op, const std::string& file = "") const {
        std::vector<engine::SoundEvent> out;
        for (const engine::SoundEvent& e : sound->events())
            if (e.op == op && (file.empty() || e.file == file)) out.push_back(e);
        return out;
    }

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

    engine::RecordingBackend* sound = nullptr;
};

}  // namespace app_test
