/*
 * Shows one picture over the whole window, then replaces it with a scene built by a maker
 * registered from outside. setTitleSceneMaker stores that maker and its picture list in
 * function-local statics. The splash reads them only when its two timers fire, so they must be set
 * by then: the list at kPreloadDelay, the maker at kShowSeconds.
 */
#include "app/splash.h"

#include "app/host_bridge.h"
#include "app/scene_links.h"
#include "app/screen_pictures.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"

namespace {
SceneMaker& titleSceneMaker() {
    static SceneMaker maker;
    return maker;
}

std::vector<std::string>& titlePictures() {
    static std::vector<std::string> pictures;
    return pictures;
}

}  // namespace

void setTitleSceneMaker(SceneMaker maker, std::vector<std::string> pictures) {
    titleSceneMaker() = std::move(maker);
    titlePictures() = std::move(pictures);
}

const std::vector<std::string>& titleScenePictures() { return titlePictures(); }

std::unique_ptr<engine::Scene> createTitleScene() {
    const SceneMaker& maker = titleSceneMaker();
    // Calling an empty std::function throws, so an unset maker gives null here, which RunMyScene
    // handles.
    return maker ? maker() : nullptr;
}

const std::vector<std::string>& SplashScreen::picturesShown() {
    static const std::vector<std::string> pictures = {"Splash.png"};
    return pictures;
}

std::unique_ptr<engine::Scene> SplashScreen::createScene() {
    auto scene = createSceneWith<SplashScreen>();
    scene->setPictures(picturesShown());
    return scene;
}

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
    // The move gives the sprite away; splash_picture_ is only a plain pointer to it and must not
    // be deleted.
    splash_picture_ = addChild(std::move(picture), 0);
    // The title's pictures decode while the splash shows, from its second frame on: the decoding
    // threads would otherwise compete with the first frame for the processor.
    scheduleOnce(
        "preload_title", [](float) { screen_pictures::preload(titleScenePictures()); }, kPreloadDelay);

    // Counted from the same moment as the preload, so decoding gets a head start of 1.0 - 0.05 =
    // 0.95 s.
    scheduleOnce(
        "RunMyScene", [this](float dt) { RunMyScene(dt); }, kShowSeconds);
    return true;
}

void SplashScreen::RunMyScene(float) {
    std::unique_ptr<engine::Scene> title = createTitleScene();
    // Null comes from an empty maker or from one that returned nothing. The timer fires once, so
    // there is no second try.
    if (!title) {
        engine::logError("splash: the title scene could not be built; staying on the splash");
        return;
    }
    engine::Director::instance().replaceScene(std::move(title));
}
