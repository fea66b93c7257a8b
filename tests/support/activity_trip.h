#pragma once
// An activity's trip from the hub and back, as a child takes it: the station tapped on the hub
// and the activity it pushes, then the settings button (of the activity or its overlay), the
// popup's Yes and the hub again. The activity tests check what their own activity leaves behind
// (a served customer walking out, a hub scrolled where it was, a puddle gone) on top of this.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/skeleton/skeleton_animation.h"
#include "screens/hub/level_screen.h"
#include "support/game_driver.h"

namespace lumi::testing {

// The activity of class View the hub pushes 1 s after a station tap, found two frames later
// (nullptr when none came).
template <class View>
View* activityPushedByTheHub(GameDriver& game) {
    game.wait(1.0 + 2.0 / 60.0);
    return dynamic_cast<View*>(
        game.findNode([](const engine::Node& n) { return dynamic_cast<const View*>(&n) != nullptr; }));
}

// The settings button tapped and, 0.5 s later, the pause popup up.
inline void openPausePopup(GameDriver& game, const engine::Node* settingsButton) {
    ASSERT_NE(settingsButton, nullptr);
    game.tap(GameDriver::screenCentre(settingsButton));
    game.wait(0.5);
    ASSERT_NE(game.findByTag(555), nullptr) << "no pause popup from the settings button";
}

// The popup's Yes tapped and, once its 0.5 s and the pop have passed, no node of class
// `activityClass` left: the hub shows again.
inline void answerYes(GameDriver& game, const std::string& activityClass) {
    engine::Node* yes = game.findByName("yes_button");
    ASSERT_NE(yes, nullptr);
    game.tap(GameDriver::screenCentre(yes));
    game.wait(0.5 + 3.0 / 60.0);
    EXPECT_EQ(game.findByClass(activityClass), nullptr);
}

// Out of `activity` through its settings button (or its overlay's) and Yes.
inline void leaveThroughYes(GameDriver& game, const engine::Node* activity,
                            const engine::Node* settingsButton) {
    ASSERT_NE(activity, nullptr);
    const std::string activityClass = activity->className();
    ASSERT_NO_FATAL_FAILURE(openPausePopup(game, settingsButton));
    answerYes(game, activityClass);
}

// True while an effect started as a loop is still sounding.
inline bool anyLoopSounding(const GameDriver& game) {
    for (const engine::SoundEvent& e : game.soundEvents("play_effect"))
        if (e.loop && game.sound().isEffectPlaying(e.id)) return true;
    return false;
}

// From the activity `layer` with its completion overlay up, back to `hub`: customer `number` walks
// out from `spot` and stands outside a second later. No loop is left sounding.
inline void returnThroughOverlay(GameDriver& game, engine::Node* layer, Level_Screen* hub, int number,
                                 int spot) {
    engine::Node* overlay = layer->getChildByTag(6470);
    ASSERT_NE(overlay, nullptr);
    ASSERT_NO_FATAL_FAILURE(leaveThroughYes(game, layer, overlay->getChildByName("settings_button")));
    ASSERT_EQ(game.hub(), hub);
    EXPECT_FALSE(hub->stationBusy(spot));
    EXPECT_TRUE(hub->customerOutside(number));
    EXPECT_GT(hub->customer(number)->numberOfRunningActions(), 0);  // walking out
    game.wait(1.0);
    EXPECT_EQ(hub->customer(number)->position(), Level_Screen::kOutsideSpot);
    EXPECT_FALSE(anyLoopSounding(game));
}

// Opens activity `whichLevel` and pops its scene during its opening touch lock: the game's input
// must come back with the hub (nothing else would switch it on again).
inline void expectInputBackAfterLeavingDuringTheOpeningLock(int whichLevel) {
    GameDriver game;
    ASSERT_NE(game.openActivity(whichLevel, 1), nullptr);
    game.wait(1.0);
    engine::EventDispatcher& input = engine::Director::instance().eventDispatcher();
    ASSERT_FALSE(input.isEnabled());
    engine::Director::instance().popScene();
    game.frames(2);
    EXPECT_TRUE(input.isEnabled());
}

}  // namespace lumi::testing
