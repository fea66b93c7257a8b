#pragma once
// Taps a station of the hub on a point of its picture that no station tested before it covers
// (the yellow character stands over most of the chocolate table), after scrolling the floor
// there as a child would. Returns false when the picture has no such point.

#include <algorithm>

#include "screens/hub/level_screen.h"
#include "support/game_driver.h"

namespace lumi::testing {

inline bool tapStationOnItsOwn(GameDriver& game, int whichLevel) {
    Level_Screen* hub = game.hub();
    if (!hub) return false;
    const std::vector<Level_Screen::Station>& stations = hub->stations();
    auto station = std::find_if(stations.begin(), stations.end(),
                                [&](const Level_Screen::Station& s) { return s.which_level == whichLevel; });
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

}  // namespace lumi::testing
