// The still first part of the frame: once it has stood still it is copied from one picture that
// gives the same pixels, and whatever changes under it (a node, a texture's pixels, a render
// target's contents) shows at once.

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/application.h"
#include "engine/render/media_test_support.h"
#include "engine/render/render_texture.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/still_frame.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

class StillFrameTest : public media_test::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        folder.writePicture("sky.png", 64, 48, [](int x, int y) {
            return Color4B{static_cast<uint8_t>(x * 4), 120, static_cast<uint8_t>(y * 5), 255};
        });
        folder.writePicture("haze.png", 32, 32, [](int x, int y) {
            return Color4B{250, static_cast<uint8_t>(x * 8), 30, static_cast<uint8_t>(60 + y * 4)};
        });
        startHeadless();
        renderer = app->renderer();
        const Size win = Director::instance().winSize();
        auto scene = Scene::create();
        // An opaque backdrop and two translucent layers over the whole window, then a small sprite.
        sky = scene->addChild(Sprite::create("sky.png"), 0);
        sky->setPosition(win.width / 2, win.height / 2);
        sky->setScale(win.width / 64.0f, win.height / 48.0f);
        for (int i = 0; i < 2; ++i) {
            Sprite* haze = scene->addChild(Sprite::create("haze.png"), 1 + i);
            haze->setPosition(win.width / 2, win.height / 2);
            haze->setScale(win.width / 32.0f * (1.0f - 0.1f * i), win.height / 32.0f);
            hazes.push_back(haze);
        }
        mover = scene->addChild(Sprite::create("haze.png"), 5);
        mover->setPosition(100, 100);
        Director::instance().runWithScene(std::move(scene));
        Director::instance().stepFrame(1.0 / 60.0);
    }
    std::vector<uint8_t> frame() {
        int w = 0, h = 0;
        return capture(w, h);
    }
    // Frames until the picture is used (one view-sized picture), then that frame against the same
    // one drawn in full (which lets the picture go). Returns the area the copied frame drew.
    double expectCopiedAndTheSame() {
        std::vector<uint8_t> shown;
        int w = 0, h = 0;
        for (int i = 0; i <= StillFrame::kStillFrames; ++i) {
            shown = capture(w, h);
            if (renderer->lastFrameUsedStill()) break;
        }
        EXPECT_TRUE(renderer->lastFrameUsedStill());
        EXPECT_EQ(renderer->stillFrameBytes(), int64_t{w} * h * 4);
        const double area = renderer->lastFrameArea();
        expectSameAsDrawnInFull(shown);
        return area;
    }
    void expectSameAsDrawnInFull(const std::vector<uint8_t>& shown) {
        renderer->setStillFrame(false);
        const std::vector<uint8_t> full = frame();
        renderer->setStillFrame(true);
        ASSERT_EQ(shown.size(), full.size());
        int worst = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<int>(shown[i]) - static_cast<int>(full[i])));
        EXPECT_LE(worst, 1);
    }
    // A backdrop that changes from frame to frame, still opaque over the whole window.
    void tintSky(int i) { sky->setColor(Color3B{255, static_cast<uint8_t>(250 - i % 2 * 5), 255}); }
    SdlRenderer* renderer = nullptr;
    Sprite* sky = nullptr;
    std::vector<Sprite*> hazes;
    Sprite* mover = nullptr;
};

TEST_F(StillFrameTest, StillPartIsCopiedFromOnePictureAndChangesShowAtOnce) {
    frame();
    EXPECT_FALSE(renderer->lastFrameUsedStill());
    // The backdrop and both layers are copied: one view for them, the sprite on top drawn as usual.
    EXPECT_LT(expectCopiedAndTheSame(), 1.1);

    // What is drawn after the still part may change freely.
    for (int i = 0; i <= StillFrame::kStillFrames; ++i) frame();
    mover->setPosition(300, 200);
    const std::vector<uint8_t> moving = frame();
    EXPECT_TRUE(renderer->lastFrameUsedStill());
    expectSameAsDrawnInFull(moving);

    // A layer of the still part moving: drawn in full at once.
    hazes[1]->setPositionX(hazes[1]->positionX() + 40);
    const std::vector<uint8_t> moved = frame();
    EXPECT_FALSE(renderer->lastFrameUsedStill());
    expectSameAsDrawnInFull(moved);
    expectCopiedAndTheSame();

    // The backdrop's pixels changing under the same triangles.
    Texture* texture = sky->texture();
    ASSERT_NE(texture, nullptr);
    texture->restorePixels();
    std::vector<uint8_t>& pixels = texture->mutablePixels();
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 255 - pixels[i];
    const std::vector<uint8_t> repainted = frame();
    EXPECT_FALSE(renderer->lastFrameUsedStill());
    expectSameAsDrawnInFull(repainted);
    expectCopiedAndTheSame();
}

// A small sprite of the still part moving: only the part of the picture under it (where it was
// and where it is) is drawn again, frame after frame, and the copy looks the same as drawn in full.
TEST_F(StillFrameTest, SmallChangeInTheStillPartRedrawsOnlyThePictureUnderIt) {
    // The whole frame stands still: the sprite on top is in the picture too.
    for (int i = 0; i <= StillFrame::kStillFrames && !renderer->lastFrameUsedStill(); ++i) frame();
    ASSERT_TRUE(renderer->lastFrameUsedStill());
    EXPECT_LT(renderer->lastFrameArea(), 1.0 + 1e-6);
    std::vector<uint8_t> moved;
    for (int i = 0; i < 4; ++i) {
        mover->setPosition(100.0f + 7.0f * (i + 1), 100.0f + 3.0f * i);
        moved = frame();
        EXPECT_TRUE(renderer->lastFrameUsedStill()) << "frame " << i;
        EXPECT_GT(renderer->lastStillDrawnArea(), 0.0) << "frame " << i;
        EXPECT_LT(renderer->lastStillDrawnArea(), 0.05) << "frame " << i;  // the sprite's box, in each layer
    }
    expectSameAsDrawnInFull(moved);
}

// A frame well within the budget (the backdrop and one layer) would go past it on the frame its
// picture is drawn at once (the picture, then its copy): the picture is drawn a part a frame, the
// frame drawn as usual meanwhile, and copied once it is whole. No frame fills more than the budget,
// what goes into the picture counted, and the copied frame looks the same as drawn in full.
TEST_F(StillFrameTest, PictureThatWouldOverfillAFrameIsDrawnOverAFewFrames) {
    hazes[1]->setVisible(false);
    // On the backdrop covering the view, then on the frame's clear round a smaller backdrop.
    for (const float backdrop : {1.0f, 0.8f}) {
        SCOPED_TRACE(backdrop);
        const Size win = Director::instance().winSize();
        sky->setScale(win.width / 64.0f * backdrop, win.height / 48.0f * backdrop);
        frame();  // the change drops the picture there was
        renderer->takeTargetArea();
        int frames = 0, drawnInto = 0;
        std::vector<uint8_t> shown;
        for (; frames < 30 && !renderer->lastFrameUsedStill(); ++frames) {
            shown = frame();
            const double filled = renderer->lastFrameArea() + renderer->takeTargetArea();
            EXPECT_LE(filled, StillFrame::kFrameBudget + 1e-6) << "frame " << frames;
            if (renderer->lastStillDrawnArea() > 0.0) ++drawnInto;
        }
        ASSERT_TRUE(renderer->lastFrameUsedStill());
        EXPECT_GT(drawnInto, 1) << "drawn at once";
        EXPECT_LT(renderer->lastFrameArea(), 1.1);
        expectSameAsDrawnInFull(shown);
    }
}

// While the picture is drawn a band a frame, the rows it has are copied from it and the rest
// drawn as usual: every such frame looks the same as drawn in full. A popup opening meanwhile has
// the rest of the frozen screen drawn into it at once, the rows already there only taking what
// the screen added.
TEST_F(StillFrameTest, PartlyDrawnPictureIsCopiedAsFarAsItGoesAndAPopupFinishesIt) {
    hazes[1]->setVisible(false);
    const Size win = Director::instance().winSize();
    renderer->setStillFrame(false);
    const std::vector<uint8_t> full = frame();
    renderer->setStillFrame(true);
    auto same = [&](const std::vector<uint8_t>& shown, const std::vector<uint8_t>& expected) {
        ASSERT_EQ(shown.size(), expected.size());
        int worst = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<int>(shown[i]) - static_cast<int>(expected[i])));
        EXPECT_LE(worst, 1);
    };
    // Twice: once left to finish, once with a popup opening while it is being drawn.
    for (const bool popup : {false, true}) {
        SCOPED_TRACE(popup ? "a popup opens" : "left to finish");
        hazes[0]->setRotation(popup ? 3.0f : 0.0f);  // a new picture
        double screenArea = 0.0;
        std::vector<uint8_t> expected = full;
        if (popup) {
            mover->setVisible(false);  // comes back as the popup opens: the frozen screen grows
            renderer->setStillFrame(false);
            expected = frame();
            screenArea = renderer->lastFrameArea();
            renderer->setStillFrame(true);
        }
        renderer->takeTargetArea();
        int partly = 0;
        for (int i = 0; i < 30 && !renderer->lastFrameUsedStill(); ++i) {
            const std::vector<uint8_t> shown = frame();
            EXPECT_LE(renderer->lastFrameArea() + renderer->takeTargetArea(),
                      StillFrame::kFrameBudget + 1e-6);
            if (renderer->lastStillDrawnArea() > 0.0 && !renderer->lastFrameUsedStill()) {
                ++partly;
                same(shown, expected);
                if (popup && partly == 2) break;
            }
        }
        EXPECT_GE(partly, 2);
        if (!popup) {
            EXPECT_TRUE(renderer->lastFrameUsedStill());
            continue;
        }
        for (Node* node : {static_cast<Node*>(sky), static_cast<Node*>(hazes[0]), static_cast<Node*>(mover)})
            node->pause();
        Sprite* board = Director::instance().runningScene()->addChild(Sprite::create("sky.png"), 11);
        board->setPosition(win.width / 2, win.height / 2);
        mover->setVisible(true);
        const std::vector<uint8_t> first = frame();
        EXPECT_TRUE(renderer->lastFrameUsedStill());
        // Less than the whole frozen screen drawn into a new picture.
        EXPECT_LT(renderer->lastStillDrawnArea(), screenArea - 0.2);
        expectSameAsDrawnInFull(first);
        mover->setVisible(true);
    }
}

TEST_F(StillFrameTest, RenderTargetWrittenUnderTheSameTrianglesShowsAtOnce) {
    const Size win = Director::instance().winSize();
    auto paint = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    ASSERT_NE(paint, nullptr);
    RenderTexture* canvas = paint.get();
    canvas->setPosition(win.width / 2, win.height / 2);
    Director::instance().runningScene()->addChild(std::move(paint), 3);
    canvas->clear(0.2f, 0.9f, 0.3f, 0.5f);
    expectCopiedAndTheSame();
    canvas->clear(0.9f, 0.1f, 0.6f, 0.7f);
    const std::vector<uint8_t> cleared = frame();
    EXPECT_FALSE(renderer->lastFrameUsedStill());
    expectSameAsDrawnInFull(cleared);

    // Painted on every frame (a mop's trail): the layers under it are copied, the painting is
    // drawn, and nothing is drawn into the picture again frame after frame.
    std::vector<uint8_t> painted;
    for (int i = 0; i < 6; ++i) {
        canvas->clear(0.1f * i, 0.5f, 0.2f, 0.6f);
        painted = frame();
        if (i >= StillFrame::kStillFrames + 1) {
            EXPECT_TRUE(renderer->lastFrameUsedStill());
            EXPECT_EQ(renderer->lastStillDrawnArea(), 0.0) << "frame " << i;
        }
    }
    expectSameAsDrawnInFull(painted);
}

// A picture whose sprite lies wholly outside the window is never drawn, so never uploaded: it does
// not keep the still part from its picture.
TEST_F(StillFrameTest, PictureOutsideTheWindowDoesNotHoldTheStillPartBack) {
    folder.writePicture("far.png", 16, 16, [](int, int) { return Color4B{10, 200, 90, 255}; });
    Sprite* far = Director::instance().runningScene()->addChild(Sprite::create("far.png"), 0);  // on the sky
    ASSERT_NE(far->texture(), nullptr);
    far->setPosition(-400, -300);
    expectCopiedAndTheSame();
    // Brought into the window it is drawn (and uploaded), and copied once it stands still again.
    far->setPosition(200, 150);
    expectSameAsDrawnInFull(frame());
    expectCopiedAndTheSame();
}

TEST_F(StillFrameTest, PictureGoesAfterStandingUnused) {
    for (int i = 0; i <= StillFrame::kStillFrames; ++i) frame();
    EXPECT_TRUE(renderer->lastFrameUsedStill());
    EXPECT_GT(renderer->stillFrameBytes(), 0);
    for (int i = 0; i <= StillFrame::kReleaseAfter; ++i) {
        hazes[0]->setRotation(static_cast<float>(i + 1));
        tintSky(i);  // the backdrop alone would be worth a picture
        frame();
    }
    EXPECT_EQ(renderer->stillFrameBytes(), 0);
    // And comes back once the frame stands still again.
    expectCopiedAndTheSame();
}

// A popup over a screen that its code has just paused: the frozen screen is copied from the
// popup's first frame on, and whatever code still changes under it shows at once.
TEST_F(StillFrameTest, PausedScreenIsCopiedFromThePopupsFirstFrameAndChangesUnderItShowAtOnce) {
    const Size win = Director::instance().winSize();
    // The screen runs: a layer turns and the backdrop's tint changes on every frame, so nothing
    // stands still.
    for (int i = 0; i < 4; ++i) {
        hazes[0]->setRotation(static_cast<float>(i + 1));
        tintSky(i);
        frame();
    }
    EXPECT_FALSE(renderer->lastFrameUsedStill());
    const double running = renderer->lastFrameArea();

    // The popup opens on a frame that differs from the one before: the screen is paused, a dimming
    // layer over the whole window and a small board go on top (same picture as the screen's last
    // sprite: the two must not be taken for one).
    Scene* scene = Director::instance().runningScene();
    const std::vector<Node*> screen = {sky, hazes[0], hazes[1], mover};
    auto openPopup = [&] {
        for (Node* node : screen) node->pause();
        hazes[0]->setRotation(hazes[0]->rotation() + 1.0f);
    };
    openPopup();
    Sprite* dim = scene->addChild(Sprite::create("haze.png"), 10);
    dim->setPosition(win.width / 2, win.height / 2);
    dim->setScale(win.width / 32.0f, win.height / 32.0f);
    Sprite* board = scene->addChild(Sprite::create("sky.png"), 11);
    board->setPosition(win.width / 2, win.height / 2);
    const std::vector<uint8_t> first = frame();
    EXPECT_TRUE(renderer->lastFrameUsedStill());
    EXPECT_LT(renderer->lastFrameArea(), 2.2);  // the picture, the dimming layer and the board
    EXPECT_LT(renderer->lastFrameArea(), running + 1.0);
    expectSameAsDrawnInFull(first);
    frame();

    // Code fades a paused layer: the frame shows it at once.
    hazes[1]->setOpacity(128);
    expectSameAsDrawnInFull(frame());

    // Code changes it on every frame: after one picture taken on the pause alone that did not
    // hold, the part that really stands still is copied and nothing more is drawn into it.
    std::vector<uint8_t> poked;
    for (int i = 0; i < 6; ++i) {
        hazes[1]->setOpacity(static_cast<uint8_t>(100 + 20 * i));
        poked = frame();
        if (i >= 3) {
            EXPECT_TRUE(renderer->lastFrameUsedStill()) << "frame " << i;
            EXPECT_EQ(renderer->lastStillDrawnArea(), 0.0) << "frame " << i;
        }
    }
    expectSameAsDrawnInFull(poked);

    // The popup goes and the screen runs again; the next popup is copied from its first frame.
    for (Node* node : screen) node->resume();
    dim->setVisible(false);
    board->setVisible(false);
    for (int i = 0; i < 3; ++i) {
        hazes[0]->setRotation(hazes[0]->rotation() + 1.0f);
        tintSky(i);
        frame();
    }
    EXPECT_FALSE(renderer->lastFrameUsedStill());
    openPopup();
    dim->setVisible(true);
    board->setVisible(true);
    const std::vector<uint8_t> again = frame();
    EXPECT_TRUE(renderer->lastFrameUsedStill());
    expectSameAsDrawnInFull(again);
}

// A popup's dimming layer of one colour over the whole window (a picture of one colour, or a
// fill) goes with the copy of the frozen screen: from the popup's first frame the window is the
// copy and the board, the pixels are those of the layer drawn over the screen, and the board
// bouncing under a tap never has the frozen screen drawn again.
TEST_F(StillFrameTest, OneColourDimmingLayerGoesWithTheCopyOfThePausedScreen) {
    folder.writePicture("dim.png", 16, 16, [](int, int) { return Color4B{13, 13, 38, 140}; });
    const Size win = Director::instance().winSize();
    Scene* scene = Director::instance().runningScene();
    const std::vector<Node*> screen = {sky, hazes[0], hazes[1], mover};
    for (const bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "a fill" : "a picture of one colour");
        for (Node* node : screen) node->resume();
        for (int i = 0; i < 4; ++i) {
            hazes[0]->setRotation(hazes[0]->rotation() + 1.0f);
            tintSky(i);
            frame();
        }
        EXPECT_FALSE(renderer->lastFrameUsedStill());
        for (Node* node : screen) node->pause();
        hazes[0]->setRotation(hazes[0]->rotation() + 1.0f);
        Node* dim = nullptr;
        if (fill) {
            dim = scene->addChild(LayerColor::create(Color4B{13, 13, 38, 140}), 10);
            dim->setContentSize(win);
        } else {
            Sprite* picture = scene->addChild(Sprite::create("dim.png"), 10);
            picture->setPosition(win.width / 2, win.height / 2);
            picture->setScale(win.width / 16.0f * 1.2f, win.height / 16.0f * 1.2f);
            dim = picture;
            // The game sends a popup's pictures to the GPU ahead of its first frame.
            renderer->upload(picture->texture());
        }
        Sprite* board = scene->addChild(Sprite::create("haze.png"), 11);
        board->setPosition(win.width / 2, win.height / 2);
        board->setScale(4.0f);
        const double boardArea = 128.0 * 128.0 / (win.width * win.height);

        renderer->takeTargetArea();
        const std::vector<uint8_t> first = frame();
        EXPECT_TRUE(renderer->lastFrameUsedStill());
        EXPECT_NEAR(renderer->lastFrameArea(), 1.0 + boardArea, 0.01);  // the copy and the board
        expectSameAsDrawnInFull(first);
        frame();
        for (int i = 0; i < 4; ++i) {
            board->setScale(4.0f + 0.2f * (i % 2));
            const std::vector<uint8_t> bounced = frame();
            EXPECT_TRUE(renderer->lastFrameUsedStill()) << "frame " << i;
            EXPECT_EQ(renderer->lastStillDrawnArea(), 0.0) << "frame " << i;
            if (i == 3) expectSameAsDrawnInFull(bounced);
        }
        board->removeFromParent();
        dim->removeFromParent();
    }
}

TEST(ClipToConvex, KeepsWhatLiesInsideThePolygon) {
    auto v = [](float x, float y) { return Vertex{{x, y}, {x / 100.0f, y / 100.0f}, {255, 255, 255, 255}}; };
    const std::vector<Vec2> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<Vec2> diamond = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};  // either turning order
    const std::vector<Vec2> diamondClockwise = {{50, 0}, {0, 50}, {50, 100}, {100, 50}};
    struct Case {
        const char* what;
        std::vector<Vertex> triangles;
        const std::vector<Vec2>* polygon;
        double area;
        size_t vertices;  // 0: any number
    };
    const std::vector<Case> cases = {
        {"inside as it is", {v(10, 10), v(50, 10), v(10, 50)}, &square, 800.0, 3},
        {"outside dropped", {v(110, 10), v(150, 10), v(110, 50)}, &square, 0.0, 0},
        {"across an edge cut", {v(50, 50), v(150, 50), v(50, 150)}, &square, 2500.0, 0},
        {"a big triangle cut to a diamond", {v(-100, -100), v(400, -100), v(-100, 400)}, &diamond, 5000.0, 0},
        {"clockwise polygon", {v(-100, -100), v(400, -100), v(-100, 400)}, &diamondClockwise, 5000.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vertex> out;
        const double area = clipTrianglesToConvex(c.triangles.data(), 3, *c.polygon, out);
        EXPECT_NEAR(area, c.area, 0.01);
        EXPECT_EQ(out.size() % 3, 0u);
        if (c.vertices) {
            EXPECT_EQ(out.size(), c.vertices);
        }
        // Texture coordinates follow the cut.
        for (const Vertex& p : out) {
            EXPECT_NEAR(p.uv.x, p.position.x / 100.0f, 1e-4f);
            EXPECT_NEAR(p.uv.y, p.position.y / 100.0f, 1e-4f);
        }
    }
}

TEST(ClipToConvex, DrawListCutsOnlyWhatCameAfterTheMarkAndUnderTheGivenZ) {
    DrawList list;
    const Vertex big[3] = {{{-100, -100}, {0, 0}, {255, 255, 255, 255}},
                           {{300, -100}, {0, 0}, {255, 255, 255, 255}},
                           {{-100, 300}, {0, 0}, {255, 255, 255, 255}}};
    list.setFrozen(true);  // drawn by paused nodes: what is cut no longer stands as they do
    list.addTriangles(nullptr, BlendMode::Normal, 0.0f, big, 3);  // before the mark
    const size_t mark = list.vertexCount();
    list.addTriangles(nullptr, BlendMode::Additive, 0.0f, big, 3);
    list.addTriangles(nullptr, BlendMode::Normal, 5.0f, big, 3);  // drawn over the cover
    list.clipToConvex(mark, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.0f);
    const std::vector<DrawCommand>& commands = list.sortedCommands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].vertexCount, 3u);
    EXPECT_EQ(commands[2].vertexCount, 3u);
    EXPECT_TRUE(commands[0].frozen);
    EXPECT_FALSE(commands[1].frozen);
    EXPECT_TRUE(commands[2].frozen);
    for (uint32_t i = 0; i < commands[1].vertexCount; ++i) {
        const Vec2 p = list.vertices()[commands[1].firstVertex + i].position;
        EXPECT_TRUE(p.x >= -1e-4f && p.x <= 10.0001f && p.y >= -1e-4f && p.y <= 10.0001f);
    }
}

}  // namespace
