// Sprites on screen: the full node-to-world transform, flips, opacity and tint reach the pixels;
// a mostly empty picture draws only the cells that can show, with the same pixels; broken pictures
// give an empty sprite and one log line.

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/media_test_support.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

using namespace engine;
using media_test::pixelAt;

namespace {

// 80 x 40 picture, four quadrants (top row first): red | green over blue | white.
Color4B quadrants(int x, int y) {
    bool right = x >= 40, top = y < 20;
    if (top) return right ? Color4B{0, 255, 0, 255} : Color4B{255, 0, 0, 255};
    return right ? Color4B{255, 255, 255, 255} : Color4B{0, 0, 255, 255};
}

// Where a point of the sprite's content lands on the 1024 x 768 screen, worked out by hand from
// the transform rules rather than from the engine's own matrices.
Vec2 expectedScreen(Vec2 q, Vec2 position, float rotationDegrees, float layerScale, Size size) {
    float lx = q.x - size.width * 0.5f, ly = q.y - size.height * 0.5f;  // anchor at the centre
    float r = -rotationDegrees * kPi / 180.0f;                          // clockwise on screen
    float px = position.x + lx * std::cos(r) - ly * std::sin(r);
    float py = position.y + lx * std::sin(r) + ly * std::cos(r);
    float wx = 512.0f + (px - 512.0f) * layerScale;  // the layer scales about the window centre
    float wy = 384.0f + (py - 384.0f) * layerScale;
    return {wx, 768.0f - wy};  // window rows run top down
}

class SpriteTest : public media_test::MediaTest {};

TEST_F(SpriteTest, DrawsWhereItsTransformPutsItWithFlipAndOpacity) {
    folder.writePicture("quads.png", 80, 40, quadrants);
    startHeadless();
    auto scene = Scene::create();
    Layer* layer = scene->addChild(Layer::create(), 0);
    layer->setScale(0.8f);
    Sprite* sprite = layer->addChild(Sprite::create("quads.png"), 1);
    sprite->setPosition(300.0f, 500.0f);
    sprite->setRotation(30.0f);
    sprite->setFlippedX(true);
    sprite->setOpacity(128);
    Director::instance().runWithScene(std::move(scene));
    Director::instance().stepFrame(1.0 / 60.0);

    ASSERT_EQ(sprite->contentSize(), Size(80, 40));
    int w = 0, h = 0;
    std::vector<uint8_t> frame = capture(w, h);
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);

    // Flipped horizontally: the left half of the sprite shows the picture's right half.
    struct Case {
        Vec2 node;
        int r, g, b;
        const char* what;
    };
    const int half = 128;  // opacity 128 over black
    const Case cases[] = {
        {{20, 30}, 0, half, 0, "top left shows green"},
        {{60, 30}, half, 0, 0, "top right shows red"},
        {{20, 10}, half, half, half, "bottom left shows white"},
        {{60, 10}, 0, 0, half, "bottom right shows blue"},
        {{-12, 20}, 0, 0, 0, "left of the sprite is empty"},
        {{92, 20}, 0, 0, 0, "right of the sprite is empty"},
        {{40, 52}, 0, 0, 0, "above the sprite is empty"},
    };
    for (const Case& c : cases) {
        Vec2 p = expectedScreen(c.node, {300, 500}, 30.0f, 0.8f, {80, 40});
        media_test::Rgba got = pixelAt(frame, w, static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_TRUE(media_test::near(got, c.r, c.g, c.b, 4))
            << c.what << ": pixel (" << p.x << ", " << p.y << ") is " << media_test::describe(got);
    }
}

// Two dots on a clear 256 x 128 picture: one on the last texel column of a cell, which the filter
// carries into the next cell, one inside a cell. Only those cells are drawn, rotated, scaled and
// flipped, and the pixels are those of the whole quad.
TEST_F(SpriteTest, AMostlyEmptyPictureDrawsOnlyTheCellsThatCanShow) {
    auto dots = [](int x, int y) {
        const bool dot = (x == 31 && y == 0) || (x >= 200 && x < 204 && y >= 100 && y < 104);
        return dot ? Color4B{255, 200, 0, 255} : Color4B{0, 0, 0, 0};
    };
    folder.writePicture("dots.png", 256, 128, dots);
    startHeadless();
    auto scene = Scene::create();
    Sprite* sprite = scene->addChild(Sprite::create("dots.png"), 1);
    sprite->setPosition(500.0f, 400.0f);
    sprite->setRotation(20.0f);
    sprite->setScale(2.5f);
    sprite->setFlippedX(true);
    Director::instance().runWithScene(std::move(scene));
    Director::instance().stepFrame(1.0 / 60.0);

    const Texture::Coverage& coverage = sprite->texture()->coverage();
    ASSERT_EQ(coverage.cellColumns, 8);
    ASSERT_EQ(coverage.cellRows, 4);
    std::vector<bool> expected(32, false);
    for (int cell : {0, 1, 3 * 8 + 6}) expected[cell] = true;  // (0, 0), (1, 0) and (6, 3)
    EXPECT_EQ(coverage.cellShows, expected);

    int w = 0, h = 0;
    const std::vector<uint8_t> cells = capture(w, h);
    Sprite::setTrimTransparentMargins(false);
    const std::vector<uint8_t> whole = capture(w, h);
    Sprite::setTrimTransparentMargins(true);
    ASSERT_EQ(cells.size(), whole.size());
    int lit = 0, differing = 0;
    for (size_t i = 0; i < whole.size(); i += 4) {
        lit += whole[i + 1] > 0;
        for (size_t k = 0; k < 3; ++k) differing += std::abs(cells[i + k] - whole[i + k]) > 1;
    }
    EXPECT_GT(lit, 100);  // both dots are on screen
    EXPECT_EQ(differing, 0);
}

TEST_F(SpriteTest, TintAndVerticalFlipAndGlobalZ) {
    folder.writePicture("quads.png", 80, 40, quadrants);
    folder.writePicture("white.png", 8, 8, [](int, int) { return Color4B{255, 255, 255, 255}; });
    startHeadless();
    auto scene = Scene::create();
    Sprite* sprite = scene->addChild(Sprite::create("quads.png"), 1);
    sprite->setPosition(200.0f, 200.0f);
    sprite->setFlippedY(true);
    sprite->setColor(Color3B{255, 0, 255});  // removes green
    // Added first and with a lower local z, but its global z puts it over the other sprite.
    Sprite* cover = scene->addChild(Sprite::create("white.png"), 0);
    cover->setPosition(100.0f, 100.0f);
    cover->setScale(2.0f);
    cover->setGlobalZOrder(5.0f);
    Sprite* under = scene->addChild(Sprite::create("quads.png"), 2);
    under->setPosition(100.0f, 100.0f);
    Director::instance().runWithScene(std::move(scene));

    int w = 0, h = 0;
    std::vector<uint8_t> frame = capture(w, h);
    // Flipped vertically: the top left of the sprite shows the bottom left (blue); the top right
    // shows white tinted to magenta.
    EXPECT_TRUE(media_test::near(pixelAt(frame, w, 200 - 20, 768 - 210), 0, 0, 255));
    EXPECT_TRUE(media_test::near(pixelAt(frame, w, 200 + 20, 768 - 210), 255, 0, 255));
    // Bottom right of the flipped sprite: green tinted away to black.
    EXPECT_TRUE(media_test::near(pixelAt(frame, w, 200 + 20, 768 - 190), 0, 0, 0));
    // The globally ordered white square covers the centre of the later, higher sprite.
    EXPECT_TRUE(media_test::near(pixelAt(frame, w, 100, 768 - 100), 255, 255, 255));
}

// Each blend mode over a grey background, with a half-transparent orange picture.
TEST_F(SpriteTest, BlendModesMixWithWhatIsBehind) {
    folder.writePicture("orange.png", 16, 16, [](int, int) { return Color4B{200, 50, 0, 128}; });
    startHeadless();
    struct Case {
        BlendMode mode;
        int r, g, b;
        const char* what;
    };
    const Case cases[] = {
        {BlendMode::Normal, 150, 75, 50, "normal: src * a + dst * (1 - a)"},
        {BlendMode::Additive, 200, 125, 100, "additive: dst + src * a"},
        {BlendMode::Multiply, 128, 69, 50, "multiply: src * dst + dst * (1 - a)"},
        {BlendMode::Premultiplied, 250, 100, 50, "premultiplied: src + dst * (1 - a)"},
        {BlendMode::Erase, 50, 50, 50, "erase: dst * (1 - a)"},
    };
    auto scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B{100, 100, 100, 255}), 0);
    float x = 100.0f;
    for (const Case& c : cases) {
        Sprite* sprite = scene->addChild(Sprite::create("orange.png"), 1);
        sprite->setBlendMode(c.mode);
        sprite->setPosition(x, 300.0f);
        x += 100.0f;
    }
    Director::instance().runWithScene(std::move(scene));
    int w = 0, h = 0;
    std::vector<uint8_t> frame = capture(w, h);
    x = 100.0f;
    for (const Case& c : cases) {
        media_test::Rgba got = pixelAt(frame, w, static_cast<int>(x), 768 - 300);
        EXPECT_TRUE(media_test::near(got, c.r, c.g, c.b)) << c.what << ": " << media_test::describe(got);
        x += 100.0f;
    }
}

TEST_F(SpriteTest, MissingOrCorruptPictureGivesEmptySpriteAndOneLogLine) {
    folder.writeBytes("broken.png", "this is not a picture at all");
    startHeadless();
    for (const char* name : {"broken.png", "nowhere.png"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        auto scene = Scene::create();
        Sprite* a = scene->addChild(Sprite::create(name), 0);
        Sprite* b = scene->addChild(Sprite::create(name), 0);  // the second use stays quiet
        a->setPosition(512, 384);
        b->setPosition(512, 384);
        EXPECT_EQ(a->contentSize(), Size());
        EXPECT_EQ(a->texture(), nullptr);
        EXPECT_EQ(a->fileName(), name);
        EXPECT_EQ(log.count(name), 1) << "exactly one line names the file";
        Director::instance().runWithScene(std::move(scene));
        int w = 0, h = 0;
        std::vector<uint8_t> frame = capture(w, h);
        bool allBlack = true;
        for (size_t i = 0; i < frame.size(); i += 4)
            allBlack = allBlack && frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 0;
        EXPECT_TRUE(allBlack) << "an empty sprite draws nothing";
        Director::instance().reset();
    }
    EXPECT_EQ(FileUtils::instance().brokenAssets(), std::vector<std::string>{"broken.png"});
    EXPECT_EQ(FileUtils::instance().missingAssets(), std::vector<std::string>{"nowhere.png"});
}

TEST_F(SpriteTest, ReplacingThePictureByNameAndDescribe) {
    folder.writePicture("small.png", 10, 6, [](int, int) { return Color4B{1, 2, 3, 255}; });
    folder.writePicture("big.png", 30, 20, [](int, int) { return Color4B{1, 2, 3, 255}; });
    auto sprite = Sprite::create("small.png");
    EXPECT_EQ(sprite->anchorPoint(), Vec2(0.5f, 0.5f));
    sprite->setTexture("big.png");
    EXPECT_EQ(sprite->fileName(), "big.png");
    EXPECT_EQ(sprite->contentSize(), Size(30, 20));
    sprite->setFlippedX(true);
    nlohmann::json out;
    sprite->describe(out);
    EXPECT_EQ(out["picture"], "big.png");
    EXPECT_EQ(out["flip_x"], true);
    EXPECT_STREQ(sprite->typeName(), "Sprite");
}

// Frame animation: frame i shows during [i * delay, (i + 1) * delay); the reverse runs backwards;
// restoring puts the first picture back.
TEST_F(SpriteTest, FrameAnimationStepsThroughPicturesAndItsReverse) {
    for (const char* name : {"f1.png", "f2.png", "f3.png", "start.png"})
        folder.writePicture(name, 4, 4, [](int, int) { return Color4B{9, 9, 9, 255}; });
    auto scene = Scene::create();
    Sprite* forward = scene->addChild(Sprite::create("start.png"), 0);
    Sprite* backward = scene->addChild(Sprite::create("start.png"), 0);
    Director::instance().runWithScene(std::move(scene));
    Director::instance().stepFrame(1.0 / 60.0);
    forward->runAction(makeFrameAnimation({"f1.png", "f2.png", "f3.png"}, 0.1f, true));
    backward->runAction(makeFrameAnimation({"f1.png", "f2.png", "f3.png"}, 0.1f, false, true));

    std::vector<std::pair<std::string, std::string>> seen;
    for (int frame = 0; frame < 24; ++frame) {
        Director::instance().stepFrame(1.0 / 60.0);
        seen.emplace_back(forward->fileName(), backward->fileName());
    }
    // Sampled mid-frame (one frame of slack either side).
    EXPECT_EQ(seen[2].first, "f1.png");
    EXPECT_EQ(seen[8].first, "f2.png");
    EXPECT_EQ(seen[14].first, "f3.png");
    EXPECT_EQ(seen[23].first, "start.png") << "restored at the end";
    EXPECT_EQ(seen[2].second, "f3.png");
    EXPECT_EQ(seen[8].second, "f2.png");
    EXPECT_EQ(seen[14].second, "f1.png");
    EXPECT_EQ(seen[23].second, "f1.png") << "not restored: stays on the last frame";
    EXPECT_EQ(forward->numberOfRunningActions(), 0);
}

}  // namespace
