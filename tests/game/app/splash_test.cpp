// The splash: one full-window picture, no input, and the title after one second.

#include "app/splash.h"
#include "app/scene_links.h"
#include "engine/render/sprite.h"
#include "game/app/app_fixture.h"
#include "screens/title/main_screen.h"

namespace app_test {
namespace {

class SplashTest : public AppTest {
protected:
    SplashScreen* start() {
        director().runWithScene(SplashScreen::createScene());
        // Gives null if the scene holds no SplashScreen, so a test that uses the result must check
        // it first.
        return dynamic_cast<SplashScreen*>(findClass(director().runningScene(), "SplashScreen"));
    }
};

TEST_F(SplashTest, ShowsTheSplashPictureOverTheWholeWindow) {
    SplashScreen* splash = start();
    ASSERT_NE(splash, nullptr);
    engine::Sprite* picture = splash->splashPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->fileName(), "Splash.png");
    // The centre of the 1024 by 768 window. At scale 1 the box below fills the window exactly, so
    // the picture itself has that size.
    EXPECT_EQ(picture->position(), (engine::Vec2{512.0f, 384.0f}));
    EXPECT_FLOAT_EQ(picture->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(picture->scaleY(), 1.0f);
    EXPECT_EQ(picture->localZOrder(), 0);
    engine::Rect box = picture->boundingBox();
    EXPECT_EQ(box, (engine::Rect{0.0f, 0.0f, 1024.0f, 768.0f}));
    // The attempt is logged even with no host method registered, so the call log is enough to
    // check it.
    EXPECT_EQ(hostCalls("hideMore").size(), 1u);
    EXPECT_TRUE(sound->events().empty());
}

TEST_F(SplashTest, TouchesAndTheBackKeyDoNothing) {
    start();
    engine::Scene* splashScene = director().runningScene();
    engine::EventDispatcher& input = director().eventDispatcher();
    // Twenty rounds of two frames make 40 frames, about 0.67 s. That stays short of the one-second
    // hand-over, so a change of scene here could come only from the input.
    for (int i = 0; i < 20; ++i) {
        input.touchBegan(0, {512.0f, 384.0f});
        input.touchEnded(0, {512.0f, 384.0f});
        input.keyPressed(engine::KeyCode::Back);
        input.keyReleased(engine::KeyCode::Back);
        frames(2);
    }
    EXPECT_EQ(director().runningScene(), splashScene);
    EXPECT_EQ(director().sceneStack().size(), 1u);
    EXPECT_TRUE(sound->events().empty());
}

TEST_F(SplashTest, HandsOverToTheTitleAfterOneSecond) {
    // Set before the splash starts, so the title's maker is in place when the hand-over asks for
    // it.
    setTitleSceneMaker([] { return Main_Screen::createScene(); }, Main_Screen::picturesShown());
    start();
    engine::Scene* splashScene = director().runningScene();
    // After 59 frames, about 0.98 s, the splash must still be up. Two more reach 61, just past the
    // second, which leaves room for rounding at frame 60.
    frames(59);
    EXPECT_EQ(director().runningScene(), splashScene);
    frames(2);
    ASSERT_NE(director().runningScene(), splashScene);
    // A depth of one means the title replaced the splash and was not pushed on top of it.
    EXPECT_EQ(director().sceneStack().size(), 1u);
    EXPECT_NE(findClass(director().runningScene(), "Main_Screen"), nullptr);
    EXPECT_EQ(findClass(director().runningScene(), "SplashScreen"), nullptr);
}

}  // namespace
}  // namespace app_test
