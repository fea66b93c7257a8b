// The drawing cache: a still subtree is shown from one picture that looks like its layers, any
// change under it shows at once, and it steps aside where a picture would not look the same.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/drawing_cache.h"
#include "engine/render/media_test_support.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"

using namespace engine;

namespace {

class DrawingCacheTest : public media_test::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        folder.writePicture("board.png", 120, 80, [](int x, int y) {
            return Color4B{200, static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 3), 255};
        });
        folder.writePicture("letter.png", 40, 30, [](int x, int y) {
            return Color4B{20, 40, 250, static_cast<uint8_t>((x + y) % 2 ? 255 : 120)};
        });
        startHeadless();
        auto scene = Scene::create();
        board = scene->addChild(Sprite::create("board.png"), 0);
        board->setPosition(300, 400);
        board->setScale(2.0f);
        letter = board->addChild(Sprite::create("letter.png"), 1);
        letter->setPosition(60, 40);
        letter->setRotation(15.0f);
        DrawingCache::enable(board);
        cache = dynamic_cast<DrawingCache*>(board->drawingCache());
        Director::instance().runWithScene(std::move(scene));
        Director::instance().stepFrame(1.0 / 60.0);
    }
    std::vector<uint8_t> frame() {
        int w = 0, h = 0;
        return capture(w, h);
    }
    // Frames until the picture shows, then that frame against the same one drawn layer by layer.
    void expectLooksTheSame() {
        std::vector<uint8_t> shown;
        for (int i = 0; i <= DrawingCache::kStillFrames; ++i) shown = frame();
        EXPECT_TRUE(cache->showedPicture());
        DrawingCache::setEnabled(false);
        const std::vector<uint8_t> layers = frame();
        DrawingCache::setEnabled(true);
        ASSERT_EQ(shown.size(), layers.size());
        int worst = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<int>(shown[i]) - static_cast<int>(layers[i])));
        EXPECT_LE(worst, 48);  // along the rotated letter's edge, where the picture is resampled
    }
    Sprite* board = nullptr;
    Sprite* letter = nullptr;
    DrawingCache* cache = nullptr;
};

TEST_F(DrawingCacheTest, StillSubtreeShowsOnePictureAndAnyChangeShowsAtOnce) {
    ASSERT_NE(cache, nullptr);
    expectLooksTheSame();
    EXPECT_EQ(cache->redraws(), 1);

    // The node itself moving keeps the picture.
    board->setPosition(320, 380);
    frame();
    EXPECT_TRUE(cache->showedPicture());
    EXPECT_EQ(cache->redraws(), 1);

    // A child moving: drawn layer by layer while it moves, a new picture once it stands still.
    letter->setPosition(20, 20);
    frame();
    EXPECT_FALSE(cache->showedPicture());
    expectLooksTheSame();
    EXPECT_EQ(cache->redraws(), 2);
    letter->setTexture("board.png");
    frame();
    EXPECT_FALSE(cache->showedPicture());
}

// A picture larger than a frame's share is drawn a band a frame: the layers show meanwhile, no
// frame draws more than the share (and a last band of a few rows) into it, and once whole it
// looks like the layers.
TEST_F(DrawingCacheTest, LargePictureIsDrawnOverAFewFramesWithinTheFramesShare) {
    SdlRenderer* renderer = app->renderer();
    ASSERT_NE(renderer, nullptr);
    board->setPosition(512, 384);
    board->setScale(7.0f);  // 840 x 560 points: more than half the window, twice over with its clear
    const Size win = Director::instance().winSize();
    frame();
    renderer->takeTargetArea();
    int frames = 0;
    for (; frames < 30 && !cache->showedPicture(); ++frames) {
        frame();
        // The share, and at most the least band past it (its rows filled twice: clear and layers).
        EXPECT_LE(renderer->takeTargetArea(), DrawingCache::kFrameShare + 842.0 * DrawingCache::kLeastRows *
                                                                              2.0 / (win.width * win.height))
            << "frame " << frames;
    }
    ASSERT_TRUE(cache->showedPicture());
    EXPECT_GT(frames, DrawingCache::kStillFrames + 1) << "drawn at once";
    EXPECT_EQ(cache->redraws(), 1);
    expectLooksTheSame();
}

// A child that moved and stands still again: only the texels under where it was and where it is
// are drawn again, and the picture comes out texel for texel as drawn whole.
TEST_F(DrawingCacheTest, OnlyWhatMovedIsDrawnAgainWithThePixelsOfAWholeRedraw) {
    SdlRenderer* renderer = app->renderer();
    ASSERT_NE(renderer, nullptr);
    Sprite* dot = board->addChild(Sprite::create("letter.png"), 2);
    dot->setPosition(20, 60);
    dot->setScale(0.5f);
    expectLooksTheSame();
    ASSERT_EQ(cache->redraws(), 1);
    renderer->takeTargetArea();
    frame();
    const double whole = 240.0 * 160.0 * 2.0 / (1024.0 * 768.0);  // the picture's clear and board

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"a small child moved", [&] { dot->setPosition(26, 58); }},
        {"a child tinted",
         [&] {
             dot->setColor(Color3B{255, 120, 120});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const int before = cache->redraws();
        double drawn = 0.0;
        for (int i = 0; i < 10 && cache->redraws() == before; ++i) {
            renderer->takeTargetArea();
            frame();
            drawn += renderer->takeTargetArea();
        }
        ASSERT_EQ(cache->redraws(), before + 1);
        EXPECT_GT(drawn, 0.0);
        EXPECT_LT(drawn, whole / 4);
        std::vector<uint8_t> kept, redrawn;
        ASSERT_TRUE(renderer->readTargetPixels(cache->picture(), kept));
        // A new cache draws the whole picture from scratch.
        DrawingCache::enable(board);
        cache = dynamic_cast<DrawingCache*>(board->drawingCache());
        expectLooksTheSame();
        ASSERT_TRUE(renderer->readTargetPixels(cache->picture(), redrawn));
        ASSERT_EQ(kept.size(), redrawn.size());
        int worst = 0;
        for (size_t i = 0; i < kept.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<int>(kept[i]) - static_cast<int>(redrawn[i])));
        EXPECT_EQ(worst, 0);
    }
}

TEST_F(DrawingCacheTest, StepsAsideWhenFadedOrOrderedAcrossTheFrame) {
    for (int i = 0; i <= DrawingCache::kStillFrames; ++i) frame();
    ASSERT_TRUE(cache->showedPicture());
    board->setOpacity(128);
    for (int i = 0; i <= DrawingCache::kStillFrames; ++i) frame();
    EXPECT_FALSE(cache->showedPicture());
    board->setOpacity(255);
    letter->setGlobalZOrder(5.0f);
    for (int i = 0; i <= DrawingCache::kStillFrames; ++i) frame();
    EXPECT_FALSE(cache->showedPicture());
}

}  // namespace
