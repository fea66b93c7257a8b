#include "app/splash.h"

#include "app/host_bridge.h"
#include "app/scene_links.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"

#if __has_include("screens/title/main_screen.h")
#include "screens/title/main_screen.h"
#define LUMI_HAVE_TITLE_SCREEN 1
#endif

std::unique_ptr<engine::Scene> SplashScreen::createScene() { return createSceneWith<SplashScreen>(); }

std::unique_ptr<SplashScreen> SplashScreen::create() { return createAndInit<SplashScreen>(); }

bool SplashScreen::init() {
    setClassName("SplashScreen");
    demoClass::ZEPPromotion_HideMoreButton();

    engine::Size win = engine::Director::instance().winSize();
    auto picture = engine::Sprite::create("Splash.png");
    picture->setName("splash_picture");
    picture->setPosition(win.width / 2.0f, win.height / 2.0f);
    // Stretched over the window on both axes (both 1 under the fixed 1024 x 768 design window).
    picture->setScale(win.width / 1024.0f, win.height / 768.0f);
    splash_picture_ = addChild(std::move(picture), 0);

    scheduleOnce(
        "RunMyScene", [this](float dt) { RunMyScene(dt); }, kShowSeconds);
    return true;
}

void SplashScreen::RunMyScene(float) {
#ifdef LUMI_HAVE_TITLE_SCREEN
    std::unique_ptr<engine::Scene> title = Main_Screen::createScene();
#else
    std::unique_ptr<engine::Scene> title = createTitleScene();
#endif
    if (!title) {
        engine::logError("splash: the title scene could not be built; staying on the splash");
        return;
    }
    engine::Director::instance().replaceScene(std::move(title));
}

#ifndef LUMI_HAVE_TITLE_SCREEN
// Only until the title screen's code is part of the build: the link must not fail meanwhile.
__attribute__((weak)) std::unique_ptr<engine::Scene> createTitleScene() { return nullptr; }
#endif
