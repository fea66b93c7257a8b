#pragma once
// Shared set-up of the skeleton tests: the fixture folder as the only asset folder, empty caches and
// asset reports, and the fixture skeleton read once per test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine_test.h"
#include "engine/render/texture.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/storage/file_utils.h"

namespace skeleton_test {

inline std::string fixtures() { return std::string(LUMI_FIXTURES_DIR) + "/skeleton"; }

class SkeletonTest : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::instance().setSearchPaths({fixtures()});
        engine::FileUtils::instance().clearAssetReports();
        engine::SkeletonData::clearCache();
        engine::TextureCache::instance().clear();
    }
    void TearDown() override {
        engine::SkeletonData::clearCache();
        engine::TextureCache::instance().clear();
        engine::FileUtils::instance().clearAssetReports();
        EngineTest::TearDown();
    }

    std::shared_ptr<const engine::SkeletonData> hero(const std::string& json = "hero.json",
                                                     float scale = 1.0f) {
        auto data = engine::SkeletonData::load(json, "hero.atlas", scale);
        EXPECT_NE(data, nullptr) << json;
        return data;
    }
};

}  // namespace skeleton_test
