#pragma once
// A fresh engine for every toolkit test: one running scene holding a plain layer, the recording
// sound backend, and the toolkit fixtures as the only asset folder. Time advances in fixed 1/60 s
// frames, as in headless play.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"

namespace toolkit_test {

constexpr double kFrame = 1.0 / 60.0;

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director& director = engine::Director::instance();
        director.reset();
        director.setDesignResolution({1024.0f, 768.0f});
        engine::TextureCache::instance().clear();
        engine::FileUtils::instance().setSearchPaths({std::string(LUMI_FIXTURES_DIR) + "/toolkit"});
        engine::FileUtils::instance().clearAssetReports();
        auto backend = std::make_unique<engine::RecordingBackend>();
        sound = backend.get();
        engine::AudioEngine::instance().setBackend(std::move(backend));

        auto scene = engine::Scene::create();
        layer = scene->addChild(engine::Layer::create(), 0);
        director.runWithScene(std::move(scene));
    }

    void TearDown() override {
        engine::Director::instance().reset();
        engine::Director::instance().setDesignResolution({1024.0f, 768.0f});
        engine::TextureCache::instance().clear();
    }

    // Advances whole frames.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().stepFrame(kFrame);
    }
    // Advances to `seconds` after the current moment, rounded to whole frames.
    void wait(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }
    double now() const { return engine::Director::instance().totalTime(); }

    // Recorded sound calls with the given op (and file, when not empty).
    std::vector<engine::SoundEvent> soundEvents(const std::string& op, const std::string& file = "") const {
        std::vector<engine::SoundEvent> out;
        for (const engine::SoundEvent& e : sound->events())
            if (e.op == op && (file.empty() || e.file == file)) out.push_back(e);
        return out;
    }

    engine::RecordingBackend* sound = nullptr;
    engine::Layer* layer = nullptr;
};

}  // namespace toolkit_test
