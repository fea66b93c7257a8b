// The application shell as a headless script sees it: a launch on a prepared store, the hand-over
// to the title, the host's entry points, background and foreground, all read back from the dump.

#include <gtest/gtest.h>

#include "support/game_driver.h"

namespace {

using lumi::testing::GameDriver;
using nlohmann::json;

TEST(AppShellHeadless, LaunchOnAPreparedStoreAndTheHostThroughAScript) {
    GameDriver game;
    lumi::ScriptOutcome outcome = game.run(
        "store IsLocalAppLanguage bool true\n"
        "store MyMultiLanguageID int 4\n"
        "store SpineResetData int 1001\n"
        "store 1000 string a\n"
        "store 1001 string b\n"
        "store SpineDataFlag_a bool true\n"
        "launch\n"
        "wait 1.1\n"
        "host getMoreAppExtras 7,8\n"
        "host ScaleMyView 4\n"
        "host isAdColonyAdAvailable\n"
        "background\n"
        "wait 0.5\n"
        "foreground\n");
    ASSERT_EQ(outcome.status, lumi::ScriptOutcome::Status::Done) << outcome.message;
    json d = game.dump();

    const json& globals = d["globals"];
    EXPECT_EQ(globals["LanguageID"], 4);
    EXPECT_EQ(globals["isIphone5"], true);
    EXPECT_EQ(globals["I5_Width"], 44);
    EXPECT_EQ(globals["MoreInterstitialDisplayRate"], 7);
    EXPECT_EQ(globals["MoreInterstitialRefreshRate"], 8);
    EXPECT_EQ(globals["MoreBTNRefreshRate"], 3);
    EXPECT_EQ(globals["ScalePixels"], 5.0);
    EXPECT_EQ(globals["char_name"][3], "Girl");
    EXPECT_EQ(globals["Self_Items"].size(), 198u);

    const json& settings = d["settings"];
    EXPECT_EQ(settings["SpineDataFlag_a"]["value"], false);
    EXPECT_EQ(settings["SpineDataFlag_b"]["value"], false);
    EXPECT_EQ(settings["SpineResetData"]["value"], 1000);
    EXPECT_EQ(settings["isAdColonyAdAvailable"]["value"], true);

    // The desktop host answered the language, and recorded the message box.
    json language;
    for (const json& call : d["host_calls"])
        if (call["method"] == "call_multilang") language = call;
    ASSERT_FALSE(language.is_null());
    EXPECT_EQ(language["args"], json::array({"4"}));
    EXPECT_EQ(language["found"], true);
    EXPECT_EQ(d["platform"]["message_boxes"], json::array({"AdColony ad Available"}));

    // The title replaced the splash; the background half-second did not count.
    ASSERT_EQ(d["scenes"].size(), 1u);
    EXPECT_FALSE(GameDriver::dumpNodeByClass(d, "Main_Screen").is_null());
    EXPECT_TRUE(GameDriver::dumpNodeByClass(d, "SplashScreen").is_null());
    EXPECT_NEAR(d["time"].get<double>(), 1.1, 0.02);
    EXPECT_EQ(d["director_paused"], false);
    EXPECT_EQ(d["audio"]["music_volume"], 1.0);
    EXPECT_EQ(d["audio"]["effects_volume"], 1.0);
}

}  // namespace
