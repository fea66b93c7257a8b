// The one activity table agrees with the hub's stations and with the scenes it builds, and every
// station of the shop floor opens its own activity when a child taps its own picture.

#include <set>

#include <gtest/gtest.h>

#include "activities/activity_table.h"
#include "activities/frame/activity_frame.h"
#include "app/globals.h"
#include "support/game_driver.h"

using lumi::testing::GameDriver;

namespace {

TEST(ActivityTable, TheTableTheHubAndTheBuiltScenesAgree) {
    GameDriver game;
    Level_Screen* hub = game.enterHub();
    ASSERT_NE(hub, nullptr);

    std::set<int> levels;
    std::set<std::string> classes;
    for (const activity::Entry& entry : activity::entries()) {
        EXPECT_TRUE(classes.insert(entry.className).second) << "two entries for " << entry.className;
        EXPECT_EQ(activity::findByClass(entry.className), &entry);
        if (entry.which_level == 0) continue;
        EXPECT_TRUE(levels.insert(entry.which_level).second) << "two entries for level " << entry.which_level;
        EXPECT_EQ(activity::findByLevel(entry.which_level), &entry);
    }
    // Every station opens an activity of the table, and every level of the table has its station.
    std::set<int> stationLevels;
    for (const Level_Screen::Station& station : hub->stations()) {
        EXPECT_TRUE(stationLevels.insert(station.which_level).second);
        EXPECT_NE(activity::findByLevel(station.which_level), nullptr) << "station " << station.which_level;
    }
    EXPECT_EQ(stationLevels, levels);
    EXPECT_EQ(activity::findByLevel(0), nullptr);
    EXPECT_EQ(activity::findByLevel(11), nullptr);

    // A built scene's layer is the class its entry names, built from that entry.
    for (const activity::Entry& entry : activity::entries()) {
        if (!entry.createScene) continue;
        std::unique_ptr<engine::Scene> scene = entry.createScene();
        ASSERT_NE(scene, nullptr) << entry.className;
        ASSERT_FALSE(scene->children().empty()) << entry.className << ": the layer's init failed";
        auto* layer = dynamic_cast<ActivityFrame*>(scene->children().front().get());
        ASSERT_NE(layer, nullptr) << entry.className;
        EXPECT_EQ(layer->className(), entry.className);
        EXPECT_EQ(&layer->entry(), &entry);
    }
}

TEST(ActivityTable, UnknownLevelsAndNamesBuildNothing) {
    GameDriver game;
    game.launch();
    EXPECT_EQ(activity::createScene(0), nullptr);
    EXPECT_EQ(activity::createScene(42), nullptr);
    EXPECT_EQ(activity::createScene(std::string("NoSuchView")), nullptr);
}

// Each station, tapped at the centre of its own picture (with a customer waiting at its spot
// where it needs one), chooses its own which_level: no other station's picture lies over it.
TEST(HubStations, TheCentreOfEachStationsOwnPictureChoosesIt) {
    for (const activity::Entry& entry : activity::entries()) {
        if (entry.which_level == 0) continue;
        GameDriver game;
        Level_Screen* hub = game.enterHub();
        ASSERT_NE(hub, nullptr);
        for (const Level_Screen::Station& station : hub->stations())
            if (station.which_level == entry.which_level && station.spot != 0)
                game.seatCustomer(2, station.spot);
        which_level = 0;
        game.tapStation(entry.which_level);
        EXPECT_EQ(which_level, entry.which_level) << entry.className;
    }
}

}  // namespace
