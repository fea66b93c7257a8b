// The host bridge through the driver: the `host` command reaches the shell's entry points, and the
// dump lists every outgoing host call and every global by its own name.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/host_bridge.h"
#include "app/platform_services.h"
#include "desktop/desktop_host.h"
#include "engine/audio/recording_backend.h"
#include "game/desktop/small_scene.h"
#include "support/game_driver.h"

using namespace desktop_test;
using nlohmann::json;

TEST(GameDriver, HostEntriesAndTheHostCallLog) {
    Seen seen;
    GameDriver game(smallOptions(seen));
    game.launch();
    // Only this host method exists (not the desktop's own).
    HostRegistry::instance().unregisterAll();
    HostRegistry::instance().registerMethod(hostClassPath(HostRole::HostActivity), "adshow", "()V",
                                            [](const std::vector<std::string>&) {});
    game.frames(2);
    demoClass::Show_Banner();
    demoClass::ShowFullScreenAd();
    demoClass::My_LanguageCodeIs(4);

    // The host pauses the main loop: time stands still, frames go on.
    EXPECT_TRUE(game.host("PauseView"));
    game.frames(10);
    json d = game.dump();
    EXPECT_EQ(d["director_paused"], true);
    EXPECT_EQ(d["frame"], 12);
    EXPECT_DOUBLE_EQ(d["time"].get<double>(), 0.0333);
    EXPECT_TRUE(game.host("ResumeView"));
    game.frames(1);
    EXPECT_EQ(game.dump()["director_paused"], false);

    const json calls = d["host_calls"];
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], json({{"t", 0.0333},
                              {"role", "host_activity"},
                              {"method", "adshow"},
                              {"signature", "()V"},
                              {"args", json::array()},
                              {"found", true}}));
    EXPECT_EQ(calls[1]["role"], "ads_activity");
    EXPECT_EQ(calls[1]["method"], "showInterstitialAd");
    EXPECT_EQ(calls[1]["found"], false);
    EXPECT_EQ(calls[2]["method"], "call_multilang");
    EXPECT_EQ(calls[2]["signature"], "(Ljava/lang/String;)V");
    EXPECT_EQ(calls[2]["args"], json::array({"4"}));

    EXPECT_FALSE(game.host("NoSuchEntry"));
}

TEST(GameDriver, HostCommandsOfAScriptReachTheGlobals) {
    Seen seen;
    GameDriver game(smallOptions(seen));
    lumi::ScriptOutcome outcome = game.run(
        "wait 0.1\n"
        "host getMorePath /mnt/more\n"
        "host getMoreAppExtras 7,8\n"
        "host getMoreAppImgPath a.png,b.png http://x,http://y\n"
        "host ScaleMyView 4\n");
    ASSERT_EQ(outcome.status, lumi::ScriptOutcome::Status::Done) << outcome.message;
    json g = game.dump()["globals"];
    EXPECT_EQ(g["MoreAppPath"], "/mnt/more");
    EXPECT_EQ(g["MoreInterstitialDisplayRate"], 7);
    EXPECT_EQ(g["MoreInterstitialRefreshRate"], 8);
    EXPECT_EQ(g["MoreBTNRefreshRate"], 3);
    EXPECT_EQ(g["MoreAppImgPath"], json::array({"a.png", "b.png"}));
    EXPECT_EQ(g["MoreAppImgUrl"], json::array({"http://x", "http://y"}));
    EXPECT_EQ(g["ScalePixels"], 5.0);
    EXPECT_TRUE(g.contains("which_level"));
    EXPECT_TRUE(g.contains("BtnScaleY"));
}

// The host's own threads: their calls reach the game at the start of the next frame.
TEST(GameDriver, HostCallsFromAnotherThreadArriveWithTheNextFrame) {
    Seen seen;
    GameDriver game(smallOptions(seen));
    game.frames(1);
    std::thread host([] {
        lumi_bridge_getMorePath("/from/host");
        lumi_bridge_PauseView();
    });
    host.join();
    EXPECT_EQ(game.dump()["globals"]["MoreAppPath"], "");
    game.frames(1);
    json d = game.dump();
    EXPECT_EQ(d["globals"]["MoreAppPath"], "/from/host");
    EXPECT_EQ(d["director_paused"], true);
}

TEST(GameDriver, HostArgumentsThatDoNotFitAreAScriptError) {
    Seen seen;
    GameDriver game(smallOptions(seen));
    lumi::ScriptOutcome outcome = game.run("host isMoreAppShowFromService maybe\n", "play.txt");
    EXPECT_EQ(outcome.exitCode(), 2);
    EXPECT_EQ(outcome.message,
              "play.txt:1: host isMoreAppShowFromService: the arguments do not fit this entry (see the log)");
}

TEST(GameDriver, PlatformLogOfTheDesktopHost) {
    Seen seen;
    GameDriver game(smallOptions(seen));
    game.launch();
    platformOpenUrl("https://example.org/privacy");
    demoClass::Open_Share_Sheet();
    EXPECT_TRUE(game.host("isAdColonyAdAvailable"));
    demoClass::getInstance();
    game.frames(1);
    json p = game.dump()["platform"];
    EXPECT_EQ(p["opened_urls"], json::array({"https://example.org/privacy"}));
    EXPECT_EQ(p["message_boxes"], json::array({"AdColony ad Available"}));
    // The session's own folder changes from run to run; the dump names it the same every time.
    EXPECT_EQ(p["saved_pictures"], json::array({"<writable>/Image_Save.png"}));
    EXPECT_EQ(p["quit_requested"], true);
    EXPECT_EQ(game.dump()["settings"]["isAdColonyAdAvailable"]["value"], true);
}

// The host-call log, the message-box log and the recorded sound events used to grow for as long as
// the game ran. Each now keeps a recent window, and the dump says how many older items it dropped.
TEST(GameDriver, LongRunsKeepBoundedLogsAndCountWhatTheyDrop) {
    Seen seen;
    GameDriver::Options options = smallOptions(seen);
    options.allowMissingAssets = true;  // the sounds are only recorded
    GameDriver game(options);
    game.launch();
    game.frames(1);
    HostRegistry::instance().clearCallLog();
    game.sound().clearEvents();
    constexpr int kCalls = 20000;
    for (int i = 0; i < kCalls; ++i) {
        demoClass::My_LanguageCodeIs(i);
        platformShowMessageBox("title", "box " + std::to_string(i));
        game.sound().playEffect("Beautiful.mp3", false, 1.0f, 0.0f, 1.0f);
    }
    game.frames(1);
    json d = game.dump();
    struct Log {
        const char* what;
        json items;
        uint64_t dropped;
        size_t window;
    };
    const Log logs[] = {
        {"host calls", d["host_calls"], d["host_calls_dropped"].get<uint64_t>(), HostRegistry::kMaxCallLog},
        {"message boxes", d["platform"]["message_boxes"],
         d["platform"]["dropped"]["message_boxes"].get<uint64_t>(), kMaxPlatformLog},
        {"sounds", d["audio"]["events"], d["audio"]["events_dropped"].get<uint64_t>(),
         engine::RecordingBackend::kMaxEvents},
    };
    for (const Log& log : logs) {
        SCOPED_TRACE(log.what);
        EXPECT_GE(log.items.size(), log.window);
        EXPECT_LT(log.items.size(), 2 * log.window);
        EXPECT_GE(log.items.size() + log.dropped, static_cast<size_t>(kCalls));
    }
    // The newest items are the ones kept.
    EXPECT_EQ(d["platform"]["message_boxes"].back(), "box " + std::to_string(kCalls - 1));
    EXPECT_EQ(d["host_calls"].back()["args"], json::array({std::to_string(kCalls - 1)}));
}
