/*
 * Gives a test a ready set of GameDriver options whose handlers build a fixed scene and write what
 * reaches them into a Seen that the test owns. smallOptions() takes its handlers from
 * smallScene(); launch builds the nodes, registers the listeners and starts the sound, while
 * background and foreground count their calls and stop or restart the director and the audio. The
 * lambdas hold Seen by reference, so it has to outlive the driver and the listeners.
 */
#pragma once
// A small scene of the desktop tests' own (a scaled layer with a sprite, a label and a spinning
// node; music and one effect at launch) and the handlers that record what it was sent.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "support/game_driver.h"
#include "support/temp_folder.h"

namespace desktop_test {

namespace fs = std::filesystem;
using lumi::testing::GameDriver;
using lumi::testing::TempFolder;

inline const std::string kAssets = std::string(LUMI_FIXTURES_DIR) + "/scripts/assets";
// An absolute system path: the title label depends on the Liberation fonts being installed exactly
// here.
inline const std::string kFont = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// What the small scene saw.
struct Seen {
    std::vector<std::string> touches;  // "began 10,20" ...
    int backPresses = 0;
    int backReleases = 0;
    int backgrounds = 0;
    int foregrounds = 0;
};

// Puts the touch id between phase and position, with two decimals: id 0 at (10, 20) gives "began 0
// 10.00,20.00". The pointer is read unchecked, so it must not be null.
inline std::string at(const char* phase, engine::Touch* t) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %d %.2f,%.2f", phase, t->id, t->location.x, t->location.y);
    return buf;
}

// A scene with a scaled layer, a sprite, a label and a spinning plain node; music and one effect
// at launch; the handlers of going to the background and back.
inline lumi::LaunchHandlers smallScene(Seen& seen) {
    lumi::LaunchHandlers h;
    h.launch = [&seen] {
        auto scene = engine::Scene::create();
        scene->setName("small");
        auto* layer = scene->addChild(engine::Layer::create(), 1, 40);
        layer->setName("layer");
        layer->setClassName("Small_View");
        // Children inherit this scale, so the box, itself at 2.0, ends up at 1.6 relative to the
        // scene.
        layer->setScale(0.8f);

        auto* box = layer->addChild(engine::Sprite::create("box.png"), 3, 7);
        box->setName("box");
        box->setPosition(100, 200);
        box->setScale(2.0f);
        box->setOpacity(254);
        box->setFlippedX(true);

        auto* title = layer->addChild(engine::Label::createWithTTF("Hi", kFont, 24), 2);
        title->setName("title");
        title->setPosition(500, 700);

        auto* spinner = layer->addChild(engine::Node::create(), -1);
        spinner->setName("spinner");
        spinner->setRotation(-30.0f);
        spinner->setGlobalZOrder(5.0f);
        // The turn is added to the -30 set above, so the angle is 60 after one second and depends
        // on elapsed time.
        spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 90.0f)));

        auto touches = engine::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [&seen](engine::Touch* t) {
            seen.touches.push_back(at("began", t));
            // Claims the touch, so that its later moves and its end or cancel are delivered too.
            return true;
        };
        touches->onTouchMoved = [&seen](engine::Touch* t) { seen.touches.push_back(at("moved", t)); };
        touches->onTouchEnded = [&seen](engine::Touch* t) { seen.touches.push_back(at("ended", t)); };
        touches->onTouchCancelled = [&seen](engine::Touch* t) { seen.touches.push_back(at("cancelled", t)); };
        auto keys = engine::EventListenerKeyboard::create();
        // The comparison adds 1 for Back and 0 for other keys, which therefore leave no trace.
        keys->onKeyPressed = [&seen](engine::KeyCode k) { seen.backPresses += k == engine::KeyCode::Back; };
        keys->onKeyReleased = [&seen](engine::KeyCode k) { seen.backReleases += k == engine::KeyCode::Back; };
        auto& dispatcher = engine::Director::instance().eventDispatcher();
        dispatcher.addEventListenerWithSceneGraphPriority(std::move(touches), layer);
        dispatcher.addEventListenerWithSceneGraphPriority(std::move(keys), layer);

        // Hands the scene over, so whatever needs the local pointer has to come before this.
        engine::Director::instance().runWithScene(std::move(scene));
        engine::AudioEngine::instance().playBackgroundMusic("blip.mp3", true);
        engine::AudioEngine::instance().playEffect("blip.mp3");
    };
    h.background = [&seen] {
        ++seen.backgrounds;
        engine::Director::instance().pause();
        engine::AudioEngine::instance().pauseAllEffects();
        // Music is muted here rather than paused, unlike the effects.
        engine::AudioEngine::instance().setBackgroundMusicVolume(0.0f);
    };
    h.foreground = [&seen] {
        ++seen.foregrounds;
        engine::Director::instance().resume();
        engine::AudioEngine::instance().resumeAllEffects();
        // Sets full volume outright instead of restoring an earlier value.
        engine::AudioEngine::instance().setBackgroundMusicVolume(1.0f);
    };
    return h;
}

inline GameDriver::Options smallOptions(Seen& seen) {
    GameDriver::Options o;
    o.assetDirs = {kAssets};
    o.usePack = false;
    // Only stores the lambdas; no node exists until launch is called.
    o.handlers = smallScene(seen);
    return o;
}

}  // namespace desktop_test
