// The application runner: window pixels to design points, SDL events to touches and keys,
// background/foreground, frame time, screenshots, and a real window under a virtual display.

#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/platform/application.h"
#include "engine/render/media_test_support.h"
#include "engine/render/sdl_renderer.h"

using namespace engine;

namespace {

// Shared by the input, lifecycle and drawing tests: listen() records what the dispatcher delivers
// into seen, while push() and mouse() feed SDL's queue, which app->pumpEvents() then empties. A
// test therefore listens first, pushes, pumps, and compares seen in order of arrival.
class ApplicationTest : public media_test::MediaTest {
protected:
    struct Seen {
        std::string what;
        int id;
        Vec2 at;
    };
    // Both listeners hold this and are registered with the Director singleton, so they may fire
    // only while the fixture is alive. One entry is added per touch, not per callback, so two
    // touches in one call give two entries.
    void listen() {
        auto touches = EventListenerTouchAllAtOnce::create();
        touches->onTouchesBegan = [this](const std::vector<Touch*>& t) {
            for (Touch* x : t) seen.push_back({"began", x->id, x->location});
        };
        touches->onTouchesMoved = [this](const std::vector<Touch*>& t) {
            for (Touch* x : t) seen.push_back({"moved", x->id, x->location});
        };
        touches->onTouchesEnded = [this](const std::vector<Touch*>& t) {
            for (Touch* x : t) seen.push_back({"ended", x->id, x->location});
        };
        Director::instance().eventDispatcher().addEventListenerWithFixedPriority(std::move(touches), 1);
        auto keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k) {
            // Other keys leave no entry, so a test that counts entries sees Back alone; its id and
            // point are just zeros.
            if (k == KeyCode::Back) seen.push_back({"back", 0, {}});
        };
        Director::instance().eventDispatcher().addEventListenerWithFixedPriority(std::move(keys), 1);
    }
    // SDL copies the event into its queue, so the caller may change and push the same struct
    // again. A failed ASSERT here leaves this helper, not the calling test.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // Builds a left-button or motion event in window pixels, with y counted down from the top. The
    // device id in which tells a real mouse (0 here) from one SDL derives from a finger
    // (SDL_TOUCH_MOUSEID).
    static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.which = which;
        }
        return e;
    }
    std::vector<Seen> seen;
};

TEST(WindowMapping, TheDesignAreaKeepsItsShapeInAnyWindowOrStretchesWhenAsked) {
    Director& director = Director::instance();
    director.reset();
    struct Case {
        Size window;
        FitMode fit;
        Vec2 pixel, design;
    };
    const Case cases[] = {
        // 16:9: a 1200 x 900 area from x 200, borders left and right.
        {{1600, 900}, FitMode::KeepShape, {200, 0}, {0, 768}},
        {{1600, 900}, FitMode::KeepShape, {1400, 900}, {1024, 0}},
        {{1600, 900}, FitMode::KeepShape, {800, 450}, {512, 384}},
        {{1600, 900}, FitMode::KeepShape, {100, 450}, {-85.333f, 384}},  // in the border: off the design
        // Tall: a 600 x 450 area from y 225, borders above and below.
        {{600, 900}, FitMode::KeepShape, {0, 225}, {0, 768}},
        {{600, 900}, FitMode::KeepShape, {300, 675}, {512, 0}},
        // 4:3 itself: no border.
        {{2048, 1536}, FitMode::KeepShape, {1024, 768}, {512, 384}},
        // Exact fit, as --stretch asks.
        {{1600, 900}, FitMode::Stretch, {0, 0}, {0, 768}},
        {{1600, 900}, FitMode::Stretch, {400, 225}, {256, 576}},
        {{1600, 900}, FitMode::Stretch, {1600, 900}, {1024, 0}},
    };
    for (const Case& c : cases) {
        // Size and fit are both set for each case, so no case depends on the one before it.
        director.setWindowSizeInPixels(c.window);
        director.setFitMode(c.fit);
        Vec2 d = director.windowPixelToDesign(c.pixel);
        EXPECT_NEAR(d.x, c.design.x, 1e-2)
            << c.window.width << "x" << c.window.height << " " << c.pixel.x << "," << c.pixel.y;
        EXPECT_NEAR(d.y, c.design.y, 1e-2)
            << c.window.width << "x" << c.window.height << " " << c.pixel.x << "," << c.pixel.y;
    }
    // The last case left the fit at Stretch, so the check after this shows that reset() itself
    // brings KeepShape back.
    director.reset();
    EXPECT_EQ(director.fitMode(), FitMode::KeepShape);
}

// The side that runs out first decides. For 1920 x 1040 the height gives 1040 * 0.9 = 936 and the
// width follows as 936 * 4 / 3 = 1248. For 200 x 100 the same sum gives 120 x 90, and the minimum
// wins even though it is larger than the screen.
TEST(WindowMapping, TheFirstWindowFitsTheScreenAt4By3) {
    struct Case {
        Size usable;
        int width, height;
    };
    const Case cases[] = {
        {{1920, 1040}, 1248, 936},   // 90% of the usable height
        {{3840, 2100}, 2520, 1890},  // a HiDPI desktop in points is just a bigger screen
        {{1000, 1400}, 900, 675},    // a portrait screen: 90% of its width
        {{200, 100}, 320, 240},      // never smaller than 320 x 240
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        Application::firstWindowSize(c.usable, Size(1024, 768), w, h);
        EXPECT_EQ(w, c.width) << c.usable.width << "x" << c.usable.height;
        EXPECT_EQ(h, c.height) << c.usable.width << "x" << c.usable.height;
    }
}

TEST_F(ApplicationTest, HeadlessUsesTheOpenGLRendererOnTheOffscreenDriver) {
    startHeadless();
    ASSERT_NE(app->renderer(), nullptr);
    EXPECT_EQ(app->renderer()->driverName(), "opengl");
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    // The default headless window has the size of the design, so there is one pixel per point and
    // no border.
    EXPECT_EQ(Director::instance().windowSizeInPixels(), Size(1024, 768));
}

TEST_F(ApplicationTest, AClickInAResizedWindowArrivesAtTheDesignPoint) {
    startHeadless();
    listen();
    // The new size has to reach the Director before any click is pushed, since the mapping works
    // from the size stored there. The ASSERT stops the test if it did not, rather than letting
    // every point below come out wrong.
    SDL_SetWindowSize(app->window(), 1600, 900);
    app->pumpEvents();
    app->updateWindowSize();
    ASSERT_EQ(Director::instance().windowSizeInPixels(), Size(1600, 900));

    // Worked through: x is (400 - 200) * 1024 / 1200 = 170.667 and y is (900 - 225) * 768 / 900 =
    // 576.
    push(mouse(SDL_MOUSEBUTTONDOWN, 400, 225));
    push(mouse(SDL_MOUSEMOTION, 800, 450));
    push(mouse(SDL_MOUSEBUTTONUP, 1200, 675));
    // What SDL makes up from a finger is dropped: the finger itself is the touch.
    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));
    // SDL gives finger positions as fractions of the window, so 0.75 and 0.25 mean pixel (1200,
    // 225), which is design point (853.333, 576).
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    finger.tfinger.x = 0.75f;
    finger.tfinger.y = 0.25f;
    push(finger);
    finger.type = SDL_FINGERUP;
    push(finger);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    push(key);
    app->pumpEvents();

    // The 1600 x 900 window shows the design in 1200 x 900 from x 200: input goes through the
    // same area (pixel 200 is design x 0, pixel 1400 design x 1024).
    ASSERT_EQ(seen.size(), 6u);
    // Seven events were pushed and six arrive, the made-up mouse press being the missing one. The
    // mouse is touch 0, and the finger comes through as touch 1, not under SDL's own id 77. Escape
    // arrives as Back.
    const Seen expected[] = {{"began", 0, {170.667f, 576}}, {"moved", 0, {512, 384}},
                             {"ended", 0, {853.333f, 192}}, {"began", 1, {853.333f, 576}},
                             {"ended", 1, {853.333f, 576}}, {"back", 0, {}}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(seen[i].what, expected[i].what) << i;
        EXPECT_EQ(seen[i].id, expected[i].id) << i;
        EXPECT_NEAR(seen[i].at.x, expected[i].at.x, 0.01) << i;
        EXPECT_NEAR(seen[i].at.y, expected[i].at.y, 0.01) << i;
    }
}

// Sets the application up by hand because the callbacks must be passed to init(). Window events go
// straight to handleEvent(), so their order is exact and the queue plays no part.
TEST_F(ApplicationTest, MinimiseAndRestoreCallTheBackgroundHandlersOnce) {
    int background = 0, foreground = 0, frames = 0;
    app = std::make_unique<Application>();
    ApplicationConfig config;
    config.headless = true;
    ApplicationCallbacks callbacks;
    callbacks.onEnterBackground = [&] { ++background; };
    callbacks.onEnterForeground = [&] { ++foreground; };
    callbacks.beforeFrame = [&](double dt) {
        ++frames;
        // A headless step advances by a fixed sixtieth of a second, whatever the real clock says,
        // so the value can be compared exactly.
        EXPECT_DOUBLE_EQ(dt, 1.0 / 60.0);
    };
    ASSERT_TRUE(app->init(config, callbacks));
    auto windowEvent = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(app->window());
        e.window.event = what;
        app->handleEvent(e);
    };
    windowEvent(SDL_WINDOWEVENT_RESTORED);  // not minimised: nothing to come back from
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    // A repeated minimise must not call the handler again; the counts of 1 below depend on the
    // application remembering its state.
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(app->isMinimized());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(background, 1);
    EXPECT_EQ(foreground, 1);

    app->stepHeadless();
    app->stepHeadless();
    EXPECT_EQ(frames, 2);
    EXPECT_NEAR(Director::instance().totalTime(), 2.0 / 60.0, 1e-9);
}

// The result stays within 0 to 0.1: a stall of 3 seconds counts as 0.1, and a clock that steps
// back counts as 0 rather than running the game backwards.
TEST(FrameTime, MeasuredTimeIsClampedToATenthOfASecond) {
    EXPECT_DOUBLE_EQ(Application::clampFrameTime(1.0 / 60.0), 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(Application::clampFrameTime(3.0), 0.1);
    EXPECT_DOUBLE_EQ(Application::clampFrameTime(-1.0), 0.0);
}

TEST_F(ApplicationTest, ScreenshotIsTheCurrentFrameAsPNG) {
    startHeadless();
    auto scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B{0, 0, 255, 255}), 0);
    Director::instance().runWithScene(std::move(scene));
    app->stepHeadless();
    ASSERT_TRUE(app->saveScreenshot(folder.file("shot.png")));
    SDL_Surface* shot = IMG_Load(folder.file("shot.png").c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 1024);
    EXPECT_EQ(shot->h, 768);
    // The loaded PNG may have another pixel layout; RGBA32 fixes the bytes as red, green, blue,
    // alpha on any machine. Rows are pitch bytes apart, which need not equal width * 4.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + 100 * rgba->pitch + 100 * 4;
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 255);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);
    // A folder that does not exist must be reported as a failure.
    EXPECT_FALSE(app->saveScreenshot(folder.file("no/such/folder/shot.png")));
}

// A 16:9 window shows the design area undistorted between two borders; a picture wider than the
// design stops at its edge. Stretching fills the window instead.
TEST_F(ApplicationTest, AWideWindowDrawsTheDesignAreaBetweenBorders) {
    for (FitMode fit : {FitMode::KeepShape, FitMode::Stretch}) {
        SCOPED_TRACE(fit == FitMode::KeepShape ? "keep shape" : "stretch");
        // The old application goes first, then the Director's state, and only then is the next one
        // made, so the second pass starts without the first one's scene or fit.
        app.reset();
        Director::instance().reset();
        app = std::make_unique<Application>();
        ApplicationConfig config;
        config.headless = true;
        config.width = 1600;
        config.height = 900;
        config.fit = fit;
        ASSERT_TRUE(app->init(config));
        auto scene = Scene::create();
        auto wide = LayerColor::create(Color4B{255, 0, 0, 255});
        // Covers design x from -1024 to 2048, so red would show in both borders if drawing were
        // not cut at the design's edge.
        wide->setContentSize(Size(3072, 768));  // a design's width beyond each side
        wide->setPosition(-1024, 0);
        scene->addChild(std::move(wide), 0);
        auto corner = LayerColor::create(Color4B{0, 0, 255, 255});
        corner->setContentSize(Size(64, 48));  // the design's bottom-left corner
        scene->addChild(std::move(corner), 1);
        Director::instance().runWithScene(std::move(scene));
        app->stepHeadless();
        int w = 0, h = 0;
        std::vector<uint8_t> rgba = capture(w, h);
        ASSERT_EQ(w, 1600);
        ASSERT_EQ(h, 900);
        // Reads a captured pixel with y counted from the top; rows are packed with no padding,
        // four bytes per pixel.
        auto at = [&](int x, int y) {
            const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            return Color4B{p[0], p[1], p[2], p[3]};
        };
        const Color4B border = SdlRenderer::kBorderColor, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
        // The area spans pixels 200 to 1400, and the probes stand a few pixels off each edge so
        // that rounding there cannot decide the result. The blue corner ends near x 275 and starts
        // near y 844, hence the pairs 273 / 278 and 846 / 840.
        if (fit == FitMode::KeepShape) {
            EXPECT_EQ(at(5, 450), border);
            EXPECT_EQ(at(198, 450), border);
            EXPECT_EQ(at(202, 450), red);
            EXPECT_EQ(at(1397, 450), red);
            EXPECT_EQ(at(1402, 450), border);
            EXPECT_EQ(at(1595, 10), border);
            // 64 x 48 points at 1200 / 1024 per point: 75 x 56 pixels, square as drawn.
            EXPECT_EQ(at(202, 898), blue);
            EXPECT_EQ(at(273, 846), blue);
            EXPECT_EQ(at(278, 898), red);
            EXPECT_EQ(at(202, 840), red);
        } else {
            // Stretched, x has its own scale of 1600 / 1024 = 1.5625, so the 64-point corner is
            // 100 pixels wide: 98 is blue and 103 red.
            EXPECT_EQ(at(5, 450), red);
            EXPECT_EQ(at(1595, 450), red);
            EXPECT_EQ(at(5, 898), blue);
            EXPECT_EQ(at(98, 898), blue);
            EXPECT_EQ(at(103, 898), red);
        }
    }
}

// A real window on a virtual display: the test runs itself again under xvfb-run with the X11
// driver, where the child opens the window, draws frames for a while and checks it still runs.
TEST(RealWindow, OpensUnderXvfbAndKeepsRunning) {
    // The variable marks the child. This branch must return before the code that starts xvfb-run,
    // or each child would start another.
    if (const char* child = std::getenv("LUMI_XVFB_CHILD"); child && std::string(child) == "1") {
        Director::instance().reset();
        Application app;
        ApplicationConfig config;  // a window, not headless
        ASSERT_TRUE(app.init(config));
        EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
        EXPECT_EQ(app.renderer()->driverName(), "opengl");
        auto scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B{0, 128, 0, 255}), 0);
        Director::instance().runWithScene(std::move(scene));
        // Two seconds of frames, then the real loop until the window is closed.
        const Uint64 start = SDL_GetTicks64();
        // With a 16 ms pause per frame, two seconds allow at most about 125 frames; asking for
        // more than 30 leaves room for a slow machine.
        while (SDL_GetTicks64() - start < 2000) {
            app.frame(1.0 / 60.0);
            SDL_Delay(16);
        }
        EXPECT_FALSE(app.quitRequested());
        EXPECT_GT(Director::instance().frameCount(), 30u);
        // F11 switches to fullscreen and back.
        SDL_Event f11{};
        f11.type = SDL_KEYDOWN;
        f11.key.keysym.sym = SDLK_F11;
        EXPECT_FALSE(app.isFullscreen());
        app.handleEvent(f11);
        EXPECT_TRUE(app.isFullscreen());
        // Draws once while fullscreen, so the switch is exercised with a real frame before going
        // back.
        app.frame(1.0 / 60.0);
        app.handleEvent(f11);
        EXPECT_FALSE(app.isFullscreen());
        // Queued before run() so that the loop finds it and ends; otherwise the child would go on
        // until the 60-second timeout killed it.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        EXPECT_EQ(app.run(), 0) << "the loop ends when the window is closed";
        Director::instance().reset();
        return;
    }
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    char self[4096] = {0};
    // readlink() writes no terminating zero. The zeroed buffer and the one byte held back supply
    // it.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    // The lock makes parallel runs take turns, and the timeout starts only once the lock is held,
    // so waiting does not use it up. With -o the lock is not inherited by the command, so a
    // process left behind cannot keep it. The filter must match this test's name: with no match,
    // gtest runs nothing and the child proves nothing.
    std::string command =
        "LUMI_XVFB_CHILD=1 SDL_VIDEODRIVER=x11 flock -o /tmp/lumi-xvfb-run.lock timeout 60 xvfb-run -a -s "
        "'-screen 0 1280x1024x24' '" +
        std::string(self) + "' --gtest_filter=RealWindow.OpensUnderXvfbAndKeepsRunning > /dev/null 2>&1";
    // A failed check or a timeout in the child gives a nonzero status. The child's output is
    // discarded, so the message carries the whole command.
    int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << "the child run failed; run it by hand: " << command;
}

}  // namespace
