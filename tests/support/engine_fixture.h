#pragma once
// The base of the game's per-folder test fixtures (app, toolkit, screens): a fresh engine before
// and after every test, no texture left over from the last one, one asset folder searched, the
// recording sound backend, and time in fixed 1/60 s frames as in headless play. Each folder's
// fixture adds what its tests need on top (a store, the host, globals, a layer to build on) and
// calls this SetUp / TearDown first.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"

namespace lumi::testing {

constexpr double kFrame = 1.0 / 60.0;

// Recorded sound calls with the given op (and file, when not empty), in the order they were made.
inline std::vector<engine::SoundEvent> soundEventsOf(const engine::RecordingBackend& sound,
                                                     const std::string& op, const std::string& file = "") {
    std::vector<engine::SoundEvent> out;
    for (const engine::SoundEvent& e : sound.events())
        if (e.op == op && (file.empty() || e.file == file)) out.push_back(e);
    return out;
}

class EngineFixture : public ::testing::Test {
protected:
    // `assetFolder` becomes the only folder assets are searched in.
    explicit EngineFixture(std::string assetFolder) : assetFolder_(std::move(assetFolder)) {}

    void SetUp() override {
        engine::Director::instance().reset();
        engine::TextureCache::instance().clear();
        engine::FileUtils::instance().setSearchPaths({assetFolder_});
        engine::FileUtils::instance().clearAssetReports();
        auto backend = std::make_unique<engine::RecordingBackend>();
        sound = backend.get();
        engine::AudioEngine::instance().setBackend(std::move(backend));
    }

    void TearDown() override {
        engine::Director::instance().reset();
        engine::TextureCache::instance().clear();
    }

    engine::Director& director() { return engine::Director::instance(); }

    // Advances whole frames.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director().stepFrame(kFrame);
    }
    // Advances by `seconds`, rounded to whole frames.
    void wait(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }
    double now() const { return engine::Director::instance().totalTime(); }

    std::vector<engine::SoundEvent> soundEvents(const std::string& op, const std::string& file = "") const {
        return soundEventsOf(*sound, op, file);
    }

    engine::RecordingBackend* sound = nullptr;

private:
    std::string assetFolder_;
};

}  // namespace lumi::testing
