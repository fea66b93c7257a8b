#pragma once
// The way back from a customer activity, as a child takes it: the overlay's settings button, the
// popup's Yes, and the hub with the served customer walking outside and their spot free. Shared
// by the activity tests whose overlay sends the customer home.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "support/game_driver.h"

namespace lumi::testing {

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
    constexpr double kFrame = 1.0 / 60.0;
    engine::Node* overlay = layer->getChildByTag(6470);
    ASSERT_NE(overlay, nullptr);
    const std::string className = layer->className();
    engine::Node* button = overlay->getChildByName("settings_button");
    ASSERT_NE(button, nullptr);
    game.tap(GameDriver::screenCentre(button));
    game.wait(0.5);
    ASSERT_NE(game.findByTag(555), nullptr) << "no popup from the overlay's button";
    engine::Node* yes = game.findByName("yes_button");
    ASSERT_NE(yes, nullptr);
    game.tap(GameDriver::screenCentre(yes));
    game.wait(0.5 + 3 * kFrame);
    EXPECT_EQ(game.findByClass(className), nullptr);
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
