#pragma once
// What the activity tests share: a fixture that drives one activity with a child's finger (points
// in the activity's own space, carried to the screen through its layer, which the wide layout
// narrows), the way back to the hub through the settings button and Yes, and a station tap on
// a part of its picture that no station tested before it covers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/core/node.h"
#include "engine/skeleton/skeleton_animation.h"
#include "screens/hub/level_screen.h"
#include "support/activity_trip.h"
#include "support/game_driver.h"

namespace lumi::testing {

// Taps a station of the hub on a point of its picture that no station tested before it covers
// (the yellow character stands over much of the chocolate table), after scrolling the floor
// there as a child would. False when the picture has no such point.
inline bool tapStationOnItsOwn(GameDriver& game, int whichLevel) {
    Level_Screen* hub = game.hub();
    if (!hub) return false;
    const std::vector<Level_Screen::Station>& stations = hub->stations();
    auto station = std::find_if(stations.begin(), stations.end(), [&](const Level_Screen::Station& s) {
        return s.activity->which_level == whichLevel;
    });
    if (station == stations.end() || station->pictures.empty()) return false;
    auto coveredBefore = [&](engine::Vec2 p) {
        for (auto it = stations.begin(); it != station; ++it)
            for (const engine::Node* picture : it->pictures)
                if (picture && picture->boundingBox().containsPoint(p)) return true;
        return false;
    };
    engine::Rect box = station->pictures.front()->boundingBox();
    for (int row = 1; row < 8; ++row) {
        for (int column = 7; column >= 1; --column) {
            engine::Vec2 p{box.origin.x + box.size.width * column / 8,
                           box.origin.y + box.size.height * row / 8};
            if (coveredBefore(p)) continue;
            engine::Layer* floor = hub->contentLayer();
            floor->stopAllActions();
            floor->setPositionX(
                std::clamp(512.0f - p.x, Level_Screen::kMinScrollX, Level_Screen::kMaxScrollX));
            game.tap(floor->convertToWorldSpace(p));
            return true;
        }
    }
    return false;
}

// The hub entered, the station of `whichLevel` tapped (no customer needed), and the activity of
// class View it pushes 1 s later; nullptr when none came.
template <class View>
View* openFromTheHub(GameDriver& game, int whichLevel) {
    if (!game.enterHub()) return nullptr;
    game.tapStation(whichLevel);
    return activityPushedByTheHub<View>(game);
}

template <class View>
class ActivityPlayTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    // The hub with customer `customerNumber` at `spot`, the station of `whichLevel` tapped, and
    // the activity it pushes 1 s later (nullptr when none came).
    View* playFromHub(int whichLevel, int customerNumber, int spot) {
        Level_Screen* hub = game.enterHub();
        if (!hub) return nullptr;
        game.seatCustomer(customerNumber, spot);
        EXPECT_TRUE(hub->stationBusy(spot));
        EXPECT_TRUE(tapStationOnItsOwn(game, whichLevel));
        view = activityPushedByTheHub<View>(game);
        return view;
    }
    // The settings button (of the activity or its overlay) tapped, Yes in the popup, and the hub
    // shown again with the customer's spot free and the customer walking back outside.
    void leaveThroughYes(const engine::Node* settingsButton, int customerNumber, int spot) {
        ASSERT_NO_FATAL_FAILURE(lumi::testing::leaveThroughYes(game, view, settingsButton));
        view = nullptr;
        Level_Screen* hub = game.hub();
        ASSERT_NE(hub, nullptr);
        EXPECT_FALSE(hub->stationBusy(spot));
        EXPECT_TRUE(hub->customerOutside(customerNumber));
        EXPECT_FALSE(IsLevelCompleted);
        game.wait(1.0);
        EXPECT_EQ(hub->customer(customerNumber)->position(), Level_Screen::kOutsideSpot);
    }

    engine::Vec2 onScreen(engine::Vec2 inView) const { return view->convertToWorldSpace(inView); }
    engine::Vec2 centreOf(const engine::Node* node) const {
        engine::Rect box = node->boundingBox();
        return onScreen({box.midX(), box.midY()});
    }
    size_t effects(const std::string& file) const { return game.soundEvents("play_effect", file).size(); }

    // Finger 0, one frame after each event.
    void press(engine::Vec2 p) { game.down(p.x, p.y), game.frames(1); }
    void slideTo(engine::Vec2 from, engine::Vec2 to, int steps = 10) {
        for (int i = 1; i <= steps; ++i) {
            game.move(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
            game.frames(1);
        }
    }
    void release(engine::Vec2 p) { game.up(p.x, p.y), game.frames(1); }
    void drag(engine::Vec2 from, engine::Vec2 to) {
        press(from);
        slideTo(from, to);
        release(to);
    }

    GameDriver game;
    View* view = nullptr;
};

}  // namespace lumi::testing
