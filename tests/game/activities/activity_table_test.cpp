// The one activity table agrees with the hub's stations and with the scenes it builds, and every
// station of the shop floor opens its own activity when a child taps its own picture.

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "activities/activity_table.h"
#include "activities/frame/activity_frame.h"
#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "game/activities/probe/probe_view.h"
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
        ASSERT_NE(station.activity, nullptr);
        EXPECT_TRUE(stationLevels.insert(station.activity->which_level).second);
        EXPECT_EQ(activity::findByLevel(station.activity->which_level), station.activity)
            << "station " << station.activity->className;
    }
    EXPECT_EQ(stationLevels, levels);
    EXPECT_EQ(activity::findByLevel(0), nullptr);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(activity::findByLevel(*levels.rbegin() + 1), nullptr);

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
            if (station.activity == &entry && station.spot != 0) game.seatCustomer(2, station.spot);
        which_level = 0;
        game.tapStation(entry.which_level);
        EXPECT_EQ(which_level, entry.which_level) << entry.className;
    }
}

}  // namespace

namespace {

// A new activity is its folder and one line of the table: the probe (tests/game/activities/probe)
// is found by its level and its class, built through the frame from its own entry, and the
// pictures decoded before it opens come from what it, its customer and its overlay declare.
TEST(ActivityTable, AnActivityIsItsFolderAndOneLineOfTheTable) {
    activity::EntryList withProbe = activity::TableOverride::gameEntries();
    withProbe.push_back(std::cref(ProbeView::tableEntry()));
    activity::TableOverride table(withProbe);

    EXPECT_EQ(activity::findByLevel(ProbeView::kWhichLevel), &ProbeView::tableEntry());
    EXPECT_EQ(activity::findByClass("ProbeView"), &ProbeView::tableEntry());

    // Opened the way a station opens its activity: its list decodes during the hub's second.
    GameDriver game;
    ASSERT_NE(game.enterHub(), nullptr);
    which_level = ProbeView::kWhichLevel;
    Which_char = 3;
    const std::vector<std::string> ahead = activity::picturesFor(ProbeView::tableEntry());
    for (const char* expected :
         {"Exit_Popup.png", "Trolly_view_dustbin.png", "Cleaningview_bg.png", "Setting_Menu.png",
          "Front_Girl.png", "Story_view_back-bg.png", "Transrant_Image_2.png"})
        EXPECT_NE(std::find(ahead.begin(), ahead.end(), expected), ahead.end()) << expected;
    engine::TextureCache::instance().preload(ahead);
    game.wait(1.0);
    std::unique_ptr<engine::Scene> scene = activity::createScene(ProbeView::kWhichLevel);
    ASSERT_NE(scene, nullptr);
    scene->setPictures(ahead);
    engine::Director::instance().pushScene(std::move(scene));
    game.wait(0.5);

    engine::Node* layer = game.findByClass("ProbeView");
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(game.findByName("probe_piece"), nullptr);
    EXPECT_NE(game.findByName("settings_button"), nullptr);
    EXPECT_NE(game.findByName("customer"), nullptr);
    // Nothing the probe shows had to be decoded on the spot.
    for (const std::string& late : engine::TextureCache::instance().decodedOnDemand())
        EXPECT_EQ(std::find(ahead.begin(), ahead.end(), late), ahead.end()) << late << " was decoded late";
}

}  // namespace
