// Render textures: drawing nodes into them, the erasing blend that cuts holes, clearing, reading
// back, showing them on screen and saving them as PNG.

#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/media_test_support.h"
#include "engine/render/render_texture.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"

using namespace engine;
using media_test::pixelAt;

namespace {

// Draws sprites into an offscreen picture and checks the result three ways: by reading its pixels
// back, by capturing a frame that shows it, and by saving it as a PNG. The drawing tests put
// visitNode between begin and end, and look at the pixels after end. Points count upwards from the
// bottom left, while pixel rows come top row first, so the checks turn y over. The fixture resets
// the engine, writes its pictures and then starts the headless application; the last test uses no
// fixture and starts no application.
class RenderTextureTest : public media_test::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        folder.writePicture("dot.png", 8, 8, [](int, int) { return Color4B{255, 255, 255, 255}; });
        folder.writePicture("dirt.png", 16, 16, [](int, int) { return Color4B{120, 60, 0, 255}; });
        startHeadless();
    }
};

TEST_F(RenderTextureTest, ErasingBlendPunchesTransparentHoles) {
    auto rt = RenderTexture::create(64, 64);
    ASSERT_NE(rt, nullptr);
    EXPECT_STREQ(rt->typeName(), "RenderTexture");
    EXPECT_EQ(rt->contentSize(), Size(64, 64));

    rt->beginWithClear(0.0f, 1.0f, 0.0f, 1.0f);
    rt->end();
    // Two stamps of the eraser, as the mop leaves them along its path.
    rt->begin();
    // An 8 x 8 dot centred on its point covers 12..20 each way for the first stamp, and 44..52 by
    // 36..44 for the second. Its alpha is 255, so erasing leaves dst * (1 - 1) = 0. The plain
    // begin() has to keep the green laid down before, which the check at (40, 10) relies on.
    for (Vec2 at : {Vec2{16, 16}, Vec2{48, 40}}) {
        auto stamp = Sprite::create("dot.png");
        stamp->setBlendMode(BlendMode::Erase);
        stamp->setPosition(at);
        // The stamp dies at the end of this turn of the loop, before end(), so drawing must not
        // need the node later than this call.
        rt->visitNode(stamp.get());
    }
    rt->end();

    std::vector<uint8_t> px = rt->readPixels();
    ASSERT_EQ(px.size(), 64u * 64u * 4u);
    // Node (x, y) is row 63 - y of the picture.
    EXPECT_EQ(pixelAt(px, 64, 16, 63 - 16).a, 0) << "hole under the first stamp";
    EXPECT_EQ(pixelAt(px, 64, 48, 63 - 40).a, 0) << "hole under the second stamp";
    media_test::Rgba kept = pixelAt(px, 64, 40, 63 - 10);
    EXPECT_EQ(kept.a, 255);
    EXPECT_TRUE(media_test::near(kept, 0, 255, 0)) << media_test::describe(kept);

    // On screen the holes show what lies beneath the render texture.
    auto scene = Scene::create();
    auto background = LayerColor::create(Color4B{255, 0, 0, 255});
    scene->addChild(std::move(background), 0);
    // The scene takes ownership and `rt` is empty from here on; `shown` is valid only as long as
    // the scene keeps the node.
    RenderTexture* shown = scene->addChild(std::move(rt), 1);
    shown->setPosition(100, 100);  // centred there: covers 68..132
    Director::instance().runWithScene(std::move(scene));
    int w = 0, h = 0;
    std::vector<uint8_t> frame = capture(w, h);
    EXPECT_TRUE(media_test::near(pixelAt(frame, w, 68 + 16, 768 - (68 + 16)), 255, 0, 0)) << "hole shows red";
    EXPECT_TRUE(media_test::near(pixelAt(frame, w, 68 + 40, 768 - (68 + 10)), 0, 255, 0))
        << "dirt stays green";
}

// A window-sized picture whose painter knows where anything can show (the dirt of a floor) draws
// only that part: the same pixels as the whole picture, for less fill.
TEST_F(RenderTextureTest, DrawnPartGivesTheSamePixelsAsTheWholePicture) {
    const Size win = Director::instance().winSize();
    auto scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B{30, 90, 200, 255}), 0);
    RenderTexture* rt =
        scene->addChild(RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height)), 1);
    ASSERT_NE(rt, nullptr);
    rt->setPosition(win.width / 2, win.height / 2);
    rt->begin();
    for (Vec2 at : {Vec2{300, 200}, Vec2{420, 260}}) {
        // 16 texels at scale 4 cover 64 points, so the two spots span 268..452 across and 168..292
        // up.
        auto spot = Sprite::create("dirt.png");
        spot->setScale(4.0f);
        spot->setPosition(at);
        rt->visitNode(spot.get());
    }
    rt->end();
    Director::instance().runWithScene(std::move(scene));
    SdlRenderer* renderer = app->renderer();
    ASSERT_NE(renderer, nullptr);
    renderer->setStillFrame(false);
    int w = 0, h = 0;
    const std::vector<uint8_t> whole = capture(w, h);
    // Measured in window areas and read straight after the capture it belongs to, since the next
    // frame replaces it.
    const double wholeArea = renderer->lastFrameArea();
    struct Case {
        const char* what;
        Rect part;
        double area;  // views drawn: the backdrop and the part
    };
    const double view = win.width * win.height;
    // The first part leaves 2 to 4 points of margin round the dirt and adds 24700 / 786432, about
    // 0.031 of a view. The second runs from -50 to 470 and from -50 to 310; cut at 0 it is 470 x
    // 310, about 0.185 of a view, and still holds both spots.
    for (const Case& c :
         {Case{"round the dirt", Rect(266, 166, 190, 130), 1.0 + 190.0 * 130.0 / view},
          Case{"past the picture's edges, cut to it", Rect(-50, -50, 520, 360), 1.0 + 470.0 * 310.0 / view},
          Case{"all of it", Rect(-1, -1, win.width + 2, win.height + 2), wholeArea}}) {
        SCOPED_TRACE(c.what);
        rt->setDrawnPart(c.part);
        const std::vector<uint8_t> shown = capture(w, h);
        EXPECT_NEAR(renderer->lastFrameArea(), c.area, 1e-3);
        ASSERT_EQ(shown.size(), whole.size());
        int worst = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<int>(shown[i]) - static_cast<int>(whole[i])));
        EXPECT_LE(worst, 1);
    }
    renderer->setStillFrame(true);
}

TEST_F(RenderTextureTest, NodesDrawWithTheirOwnTransformAndClearEmptiesIt) {
    auto rt = RenderTexture::create(128, 64);
    // A layer with a child, as the floor's dirt is painted: positions are render-texture points.
    auto layer = Layer::create();
    Sprite* dirt = layer->addChild(Sprite::create("dirt.png"), 0);
    dirt->setPosition(20, 50);
    auto loose = Sprite::create("dirt.png");
    loose->setPosition(100, 12);
    loose->setOpacity(127);
    rt->begin();
    // Only the child is visited, never its layer, which stays at the origin.
    rt->visitNode(dirt);
    rt->visitNode(loose.get());
    rt->end();
    std::vector<uint8_t> px = rt->readPixels();
    media_test::Rgba a = pixelAt(px, 128, 20, 63 - 50);
    EXPECT_EQ(a.a, 255);
    EXPECT_TRUE(media_test::near(a, 120, 60, 0)) << media_test::describe(a);
    media_test::Rgba b = pixelAt(px, 128, 100, 63 - 12);
    EXPECT_NEAR(b.a, 127, 2) << "half-transparent paint keeps its alpha";
    // Colour left multiplied by its alpha would read about 120 * 127 / 255 = 60 in red, far
    // outside the tolerance of 4.
    EXPECT_TRUE(media_test::near(b, 120, 60, 0, 4))
        << "read back with straight alpha: " << media_test::describe(b);
    EXPECT_EQ(pixelAt(px, 128, 60, 30).a, 0) << "untouched pixels stay transparent";

    rt->clear(0, 0, 0, 0);
    // `px` is a copy from before the clear, so it has to be read again.
    px = rt->readPixels();
    EXPECT_EQ(pixelAt(px, 128, 20, 63 - 50).a, 0);
}

TEST_F(RenderTextureTest, SavesAsPNGInTheWritableFolderOnly) {
    auto rt = RenderTexture::create(32, 16);
    rt->beginWithClear(0, 0, 1, 1);
    rt->end();
    ASSERT_TRUE(rt->saveToPNG("floor.png"));
    EXPECT_EQ(rt->lastSavedPath(), folder.file("floor.png"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("floor.png.part"))) << "no temporary file left";
    // SDL_image reads the file back, so the check does not lean on the engine's own loading. The
    // surface is the caller's to free.
    SDL_Surface* saved = IMG_Load(folder.file("floor.png").c_str());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->w, 32);
    EXPECT_EQ(saved->h, 16);
    SDL_FreeSurface(saved);

    // Capturing starts after the good save, so the count below holds the refusals alone, one line
    // for each name.
    LogCapture log;
    for (const char* bad : {"../escape.png", "/tmp/abs.png", "", "sub/dir.png"}) {
        EXPECT_FALSE(rt->saveToPNG(bad)) << bad;
    }
    EXPECT_EQ(log.lines().size(), 4u);
    // The climbing name would have landed beside the temporary folder, in its parent.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.path()).parent_path() / "escape.png"));
}

TEST(RenderTextureWithoutRenderer, RefusesBadSizesAndSkipsDrawingWithOneLine) {
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    // Starts after the two refused sizes, so whatever they log stays out of the count.
    LogCapture log;
    auto rt = RenderTexture::create(8, 8);
    ASSERT_NE(rt, nullptr);
    rt->begin();
    rt->end();
    rt->clear(1, 1, 1, 1);
    EXPECT_TRUE(rt->readPixels().empty());
    // One line covers the whole run of calls on this texture, not one line per call.
    EXPECT_EQ(log.count("no renderer"), 1);
}

}  // namespace
