// The real game through the driver: `launch` runs the app shell's launch handler, the splash hands
// over to the title after 1.0 s, Play leads to the hub, and nothing the game asks for is missing.

#include <gtest/gtest.h>

#include "support/game_driver.h"

using lumi::testing::GameDriver;
using nlohmann::json;

namespace {

// The class of the game layer the scene on top of the stack shows (through a transition: its
// incoming scene's).
std::string topClass(const json& dump) {
    const json* scene = &dump["scenes"].back();
    if (scene->contains("in_scene") && (*scene)["in_scene"].is_object()) scene = &(*scene)["in_scene"];
    for (const json& child : (*scene)["children"])
        if (!child["class"].get<std::string>().empty()) return child["class"];
    return "";
}

}  // namespace

TEST(GameLaunch, SplashThenTitleThenHub) {
    GameDriver game;
    game.launch();
    json start = game.dump();
    EXPECT_EQ(topClass(start), "SplashScreen");
    EXPECT_EQ(start["globals"]["isIphone5"], true);
    EXPECT_EQ(start["globals"]["I5_Width"], 44);
    EXPECT_EQ(start["settings"]["SpineResetData"]["value"], 1000);
    ASSERT_FALSE(start["host_calls"].empty());
    EXPECT_EQ(start["host_calls"][0]["method"], "call_multilang");
    EXPECT_EQ(start["host_calls"][0]["args"], json::array({"13"}));

    game.wait(1.0 - 1.0 / 60.0);
    EXPECT_EQ(topClass(game.dump()), "SplashScreen");
    game.frames(2);
    EXPECT_EQ(topClass(game.dump()), "Main_Screen");
    EXPECT_TRUE(game.findByName("play_button"));

    // Once the title has settled, Play goes to the hub.
    game.wait(7.0);
    game.tap(120, 170);
    game.wait(3.0);
    EXPECT_EQ(topClass(game.dump()), "Level_Screen");
    EXPECT_TRUE(game.findByClass("Level_Screen"));
    EXPECT_EQ(game.missingAssets(), std::vector<std::string>{});
}

TEST(GameLaunch, BackgroundSilencesAndForegroundRestores) {
    GameDriver game;
    game.wait(3.0);
    game.background();
    json away = game.dump();
    EXPECT_EQ(away["director_paused"], true);
    EXPECT_EQ(away["audio"]["music_volume"], 0.0);
    EXPECT_EQ(away["audio"]["effects_volume"], 0.0);
    game.wait(2.0);
    game.foreground();
    game.frames(1);
    json back = game.dump();
    EXPECT_EQ(back["director_paused"], false);
    EXPECT_EQ(back["audio"]["music_volume"], 1.0);
    EXPECT_EQ(back["audio"]["effects_volume"], 1.0);
    EXPECT_DOUBLE_EQ(back["time"].get<double>(), 3.0167);
}
