// Pictures stored smaller than they are laid out: the pack's size index gives their design size,
// which sprites, coverage and hit boxes use, while the pixels, the upload and the byte counts
// are the stored size's. A missing or broken index leaves every picture at its stored size.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/media_test_support.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "support/drawn_scales.h"

using namespace engine;

namespace {

// A soft disc on a clear ground, as a picture of `w` x `h` texels (the same drawing at any size).
Color4B disc(int x, int y, int w, int h) {
    const float dx = (static_cast<float>(x) + 0.5f) / w - 0.5f,
                dy = (static_cast<float>(y) + 0.5f) / h - 0.45f;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float a = std::clamp((0.3f - d) * 12.0f, 0.0f, 1.0f);
    return {static_cast<uint8_t>(40 + 200 * (static_cast<float>(x) / w)), 180, 90,
            static_cast<uint8_t>(std::lround(a * 255.0f))};
}

class DesignSizeTest : public media_test::MediaTest {
protected:
    void writeDiscs() {
        folder.writePicture("full.png", 160, 96, [](int x, int y) { return disc(x, y, 160, 96); });
        folder.writePicture("half.png", 80, 48, [](int x, int y) { return disc(x, y, 80, 48); });
        folder.writeBytes(kDesignSizesFile, R"({"half.png": [160, 96], "absent.png": [10, 10]})");
    }
    // The frame with one sprite of `name` on a plain ground.
    std::vector<uint8_t> drawn(const std::string& name) {
        auto scene = Scene::create();
        scene->addChild(Sprite::create("White_Ground.png"), 0)->setPosition(512, 384);
        Sprite* sprite = scene->addChild(Sprite::create(name), 1);
        sprite->setPosition(400.0f, 300.0f);
        sprite->setRotation(15.0f);
        sprite->setScale(0.45f);  // about as large as the half-size picture holds
        Director::instance().runWithScene(std::move(scene));
        Director::instance().stepFrame(1.0 / 60.0);
        int w = 0, h = 0;
        return capture(w, h);
    }
};

TEST_F(DesignSizeTest, APictureStoredAtHalfItsSizeIsLaidOutAndDrawnAtItsDesignSize) {
    writeDiscs();
    folder.writePicture("White_Ground.png", 1024, 768, [](int, int) { return Color4B{250, 250, 250, 255}; });
    startHeadless();
    TextureCache& cache = TextureCache::instance();
    const int64_t before = Texture::aliveBytes();
    Texture* half = cache.get("half.png");
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(Texture::aliveBytes() - before, 80 * 48 * 4);  // what it takes is the stored size
    Texture* full = cache.get("full.png");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(half->width(), 160);
    EXPECT_EQ(half->height(), 96);
    EXPECT_EQ(half->pixelWidth(), 80);
    EXPECT_EQ(half->pixelHeight(), 48);
    EXPECT_EQ(full->pixelWidth(), 160);  // not in the index: as it is stored
    auto sprite = Sprite::create("half.png");
    EXPECT_EQ(sprite->contentSize().width, 160.0f);
    EXPECT_EQ(sprite->contentSize().height, 96.0f);

    // Its coverage, in design units, holds at least what the full picture's does.
    const Texture::Coverage& h = half->coverage();
    const Texture::Coverage& f = full->coverage();
    EXPECT_LE(h.left, f.left);
    EXPECT_LE(h.top, f.top);
    EXPECT_GE(h.right, f.right);
    EXPECT_GE(h.bottom, f.bottom);
    EXPECT_LT(h.right - h.left, 160);  // and still trims the clear margins
    EXPECT_TRUE(h.cellShows.empty());

    // Trimmed or drawn whole, the stored picture gives the same frame, and that frame is the full
    // picture's within the mean difference of a picture stored at half its size.
    const std::vector<uint8_t> trimmed = drawn("half.png");
    Sprite::setTrimTransparentMargins(false);
    const std::vector<uint8_t> whole = drawn("half.png");
    Sprite::setTrimTransparentMargins(true);
    const std::vector<uint8_t> designed = drawn("full.png");
    ASSERT_EQ(trimmed.size(), whole.size());
    ASSERT_EQ(trimmed.size(), designed.size());
    int differing = 0;
    double total = 0.0;
    for (size_t i = 0; i < whole.size(); ++i) {
        differing += std::abs(trimmed[i] - whole[i]) > 1;
        total += std::abs(trimmed[i] - designed[i]);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_LT(total / static_cast<double>(whole.size()), 0.5);

    // Released and decoded again, it keeps both sizes.
    ASSERT_GT(cache.releaseUnused({}, {}), 0);
    EXPECT_TRUE(cache.restore(half));
    EXPECT_EQ(half->width(), 160);
    EXPECT_EQ(half->pixelWidth(), 80);
    EXPECT_EQ(half->pixels().size(), 80u * 48u * 4u);
}

TEST_F(DesignSizeTest, AMissingOrBrokenIndexLeavesPicturesAtTheirStoredSize) {
    struct Case {
        const char* what;
        const char* index;  // nullptr: no index file
        int width;          // what half.png is laid out at
        const char* logged;
    };
    const Case cases[] = {
        {"no index", nullptr, 80, "no design_sizes.json"},
        {"not JSON", "{\"half.png\": [160, ", 80, "is broken (not a JSON object)"},
        {"a list", "[[160, 96]]", 80, "is broken (not a JSON object)"},
        {"a bad entry beside a good one", R"({"half.png": [160, 96], "x.png": [0, 5]})", 160,
         "1 entry is not"},
        {"bad entries only", R"({"half.png": [160], "y.png": "big", "z.png": [1e9, 2]})", 80,
         "3 entries are not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureCache::instance().clear();
        std::filesystem::remove(folder.file(kDesignSizesFile));
        folder.writePicture("half.png", 80, 48, [](int x, int y) { return disc(x, y, 80, 48); });
        if (c.index) folder.writeBytes(kDesignSizesFile, c.index);
        LogCapture log;
        Texture* half = TextureCache::instance().get("half.png");
        TextureCache::instance().get("half.png");
        ASSERT_NE(half, nullptr);
        EXPECT_EQ(half->width(), c.width);
        EXPECT_EQ(half->pixelWidth(), 80);
        EXPECT_EQ(log.count(kDesignSizesFile), 1) << "one line about the index";
        EXPECT_EQ(log.count(c.logged), 1);
    }
}

TEST_F(DesignSizeTest, CoverageMovesToDesignUnitsTheSafeWay) {
    using Coverage = Texture::Coverage;
    struct Case {
        const char* what;
        Coverage measured;
        int pixelWidth, pixelHeight, width, height;
        Coverage expected;
    };
    auto box = [](int l, int t, int r, int b, bool opaque = false) { return Coverage{l, t, r, b, opaque}; };
    const Case cases[] = {
        {"same size", box(3, 4, 10, 12), 16, 16, 16, 16, box(3, 4, 10, 12)},
        {"a middle box grows by a stored texel", box(3, 4, 10, 12), 16, 16, 64, 32, box(8, 6, 44, 26)},
        {"edges stay edges", box(0, 0, 16, 16, true), 16, 16, 50, 30, box(0, 0, 50, 30, true)},
        {"nothing shows", box(0, 0, 0, 0), 16, 16, 64, 64, box(0, 0, 0, 0)},
        {"a near edge reaches it", box(1, 2, 15, 14), 16, 16, 32, 32, box(0, 2, 32, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Coverage out =
            Texture::coverageInDesignUnits(c.measured, c.pixelWidth, c.pixelHeight, c.width, c.height);
        EXPECT_EQ(out.left, c.expected.left);
        EXPECT_EQ(out.top, c.expected.top);
        EXPECT_EQ(out.right, c.expected.right);
        EXPECT_EQ(out.bottom, c.expected.bottom);
        EXPECT_EQ(out.opaque, c.expected.opaque);
    }
    // A ring's clear middle shrinks and its see-through surround grows; cells are dropped.
    Coverage ring = Texture::measureCoverage(256, 256, [] {
        std::vector<uint8_t> rgba(256 * 256 * 4, 0);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const float d = std::hypot(x + 0.5f - 128.0f, y + 0.5f - 128.0f);
                rgba[(y * 256 + x) * 4 + 3] = d > 110.0f && d < 120.0f ? 255 : 0;
            }
        return rgba;
    }());
    ASSERT_FALSE(ring.cellShows.empty());
    const Coverage scaled = Texture::coverageInDesignUnits(ring, 256, 256, 1024, 1024);
    EXPECT_LE(scaled.nearestShown, ring.nearestShown * 4.0f - 4.0f + 1e-3f);
    EXPECT_GE(scaled.farthestSeeThrough, ring.farthestSeeThrough * 4.0f + 4.0f - 1e-3f);
    EXPECT_TRUE(scaled.cellShows.empty());
    EXPECT_EQ(scaled.cellColumns, 0);
}

// The measure of how large a picture is drawn: the largest stretch of the map from its texels to
// the screen, whatever the turn, the mirror or the part of the picture a triangle covers.
TEST_F(DesignSizeTest, TheDrawnScaleIsTheLargestStretchOfATriangle) {
    struct Case {
        const char* what;
        float scaleX, scaleY, degrees;
        Vec2 uv0, uv1, uv2;  // texture coordinates of the corners (0, 0), (1, 0), (0, 1) of the picture
        double expected;
    };
    const Case cases[] = {
        {"as designed", 1.0f, 1.0f, 0.0f, {0, 1}, {1, 1}, {0, 0}, 1.0},
        {"half size, turned", 0.5f, 0.5f, 30.0f, {0, 1}, {1, 1}, {0, 0}, 0.5},
        {"squeezed: the longer side counts", 2.0f, 0.25f, 0.0f, {0, 1}, {1, 1}, {0, 0}, 2.0},
        {"mirrored", -0.75f, 0.75f, 90.0f, {0, 1}, {1, 1}, {0, 0}, 0.75},
        {"a quarter of the picture over the whole quad",
         1.0f,
         1.0f,
         0.0f,
         {0, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         2.0},
        {"no area in the picture", 1.0f, 1.0f, 0.0f, {0, 0}, {1, 0}, {0.5f, 0}, 0.0},
    };
    constexpr int kW = 200, kH = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float r = c.degrees * 3.14159265f / 180.0f;
        auto corner = [&](float x, float y) {  // the picture's point (x, y) in design units, placed
            const float sx = x * c.scaleX, sy = y * c.scaleY;
            return Vec2{300.0f + sx * std::cos(r) - sy * std::sin(r),
                        200.0f + sx * std::sin(r) + sy * std::cos(r)};
        };
        const Vertex t[3] = {
            {corner(0, 0), c.uv0, {}}, {corner(kW, 0), c.uv1, {}}, {corner(0, kH), c.uv2, {}}};
        EXPECT_NEAR(lumi::testing::DrawnScales::stretch(t, kW, kH), c.expected, 1e-3);
    }
}

}  // namespace
