#pragma once
// Shared set-up of the media tests: a fresh engine, a temporary asset folder (also the writable
// folder) with pictures made on the spot, and a headless application drawing through the same
// OpenGL path as the window.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/geometry.h"
#include "engine/platform/application.h"
#include "engine/render/label.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"
#include "support/temp_folder.h"

namespace media_test {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

inline Rgba pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

inline bool near(const Rgba& p, int r, int g, int b, int tolerance = 3) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

inline std::string describe(const Rgba& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

// The shared temporary folder, with a helper for writing raw bytes into it.
class TempFolder {
public:
    const std::string& path() const { return folder_.path; }
    std::string file(const std::string& name) const { return folder_.file(name); }

    void writeBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream out(file(name), std::ios::binary);
        out << bytes;
    }
    // A picture whose pixel (x, y) (top row first) is colour(x, y).
    void writePicture(const std::string& name, int w, int h,
                      const std::function<engine::Color4B(int, int)>& colour) const {
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                engine::Color4B c = colour(x, y);
                size_t i = (static_cast<size_t>(y) * w + x) * 4;
                rgba[i] = c.r;
                rgba[i + 1] = c.g;
                rgba[i + 2] = c.b;
                rgba[i + 3] = c.a;
            }
        ASSERT_TRUE(engine::savePixelsAsPNG(file(name), w, h, rgba));
    }
    void copyFrom(const std::string& source, const std::string& name) const {
        std::filesystem::copy_file(source, file(name), std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::string path_;

private:
    lumi::testing::TempFolder folder_;
};

// A fresh engine whose assets come from a temporary folder only.
class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        engine::TextureCache::instance().clear();
        engine::Label::purgeFontCache();
        auto& files = engine::FileUtils::instance();
        files.setSearchPaths({folder.path()});
        files.setWritablePath(folder.path());
        files.clearAssetReports();
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::TextureCache::instance().clear();
        app.reset();
        engine::FileUtils::instance().setSearchPaths({});
        engine::FileUtils::instance().clearAssetReports();
    }
    // Starts the headless application (offscreen OpenGL).
    void startHeadless() {
        app = std::make_unique<engine::Application>();
        engine::ApplicationConfig config;
        config.headless = true;
        ASSERT_TRUE(app->init(config)) << "no OpenGL renderer on the offscreen driver";
    }
    std::vector<uint8_t> capture(int& width, int& height) {
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(app->captureFrame(rgba, width, height));
        return rgba;
    }

    TempFolder folder;
    std::unique_ptr<engine::Application> app;
};

}  // namespace media_test
