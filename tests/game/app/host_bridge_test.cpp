// The host bridge: outgoing operations found or silently missing, and every incoming entry point,
// from the main thread, from the host's own thread, and with arguments that do not fit.

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/app_delegate.h"
#include "desktop/host_entries.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"
#include "game/app/app_fixture.h"
#include "support/temp_folder.h"

namespace app_test {
namespace {

// The script's `host` command: true when the entry took its arguments.
bool callHostEntry(const std::string& entry, const std::vector<std::string>& args) {
    // The lumi:: prefix is needed, since the bare name would find this wrapper itself. Anything
    // but Done becomes false, so a caller cannot tell an unknown entry from an argument that did
    // not convert.
    return lumi::callHostEntry(entry, args) == lumi::HostEntryResult::Done;
}

// Adds a fake host to the fixture: tests register recording methods through listen, fire an
// operation, then read `received`, or use onHostThread to make the call from another thread.
class HostBridgeTest : public AppTest {
protected:
    // Registers a host method that records its arguments.
    void listen(HostRole role, const std::string& method, const std::string& signature) {
        // The callback holds `this`, so it may run only while the test object lives; `method` is
        // copied because the parameter is a reference that ends with this call.
        HostRegistry::instance().registerMethod(hostClassPath(role), method, signature,
                                                [this, method](const std::vector<std::string>& args) {
                                                    received.push_back({method, args});
                                                });
    }
    // Runs `work` on a thread of its own and waits for it.
    static void onHostThread(const std::function<void()>& work) {
        std::thread host(work);
        // Joining before returning means that whatever `work` posted is already queued when the
        // test goes on, so checks made before and after the next frame give the same result on
        // each run.
        host.join();
    }

    // One pair per call that reached a registered method, in call order: the method's name, then
    // its arguments as text.
    std::vector<std::pair<std::string, std::vector<std::string>>> received;
};

// Each operation is fired three times: with nothing registered, with near misses registered, and
// with the exact class, name and signature registered. Just the last one may reach the recorder.
TEST_F(HostBridgeTest, OutgoingOperationsCallTheirHostMethods) {
    struct Case {
        std::function<void()> call;
        HostRole role;
        const char* method;
        const char* signature;
        std::vector<std::string> args;
    };
    // JNI descriptors: the first takes nothing and returns void, the second takes one String and
    // returns void.
    const char* v = "()V";
    const char* s = "(Ljava/lang/String;)V";
    // Arguments travel as text, so language 4 is expected as "4". The popup's flag is not passed
    // on at all: it picks which of two methods is called.
    const std::vector<Case> cases = {
        {demoClass::getInstance, HostRole::HostActivity, "getInstance", v, {}},
        {[] { demoClass::My_LanguageCodeIs(4); }, HostRole::HostActivity, "call_multilang", s, {"4"}},
        {demoClass::ZEPPromotion_ShowMoreButton, HostRole::HostActivity, "showMore", v, {}},
        {demoClass::ZEPPromotion_HideMoreButton, HostRole::HostActivity, "hideMore", v, {}},
        {[] { demoClass::ZEPPromotion_ShowHomeScreenPopup(true); },
         HostRole::HostActivity,
         "mainScreenTrue",
         v,
         {}},
        {[] { demoClass::ZEPPromotion_ShowHomeScreenPopup(false); },
         HostRole::HostActivity,
         "mainScreenFalse",
         v,
         {}},
        {demoClass::Open_Share_Sheet, HostRole::Bridge, "SaveImageAndroidJNI", s, {"Image_Save.png"}},
        {demoClass::Show_Banner, HostRole::HostActivity, "adshow", v, {}},
        {demoClass::Hide_Small_Ad, HostRole::AdsActivity, "hideRectAd", v, {}},
        {demoClass::ShowFullScreenAd, HostRole::AdsActivity, "showInterstitialAd", v, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Run by hand for every row, because the checks below need a call log that starts empty;
        // without it the second row would already find the first row's records.
        SetUp();
        received.clear();
        // With no host nothing happens, and the attempt is logged.
        c.call();
        std::vector<HostCallRecord> log = HostRegistry::instance().callLog();
        // An assertion that stops the test, since log[0] is read straight after it.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].role, hostRoleName(c.role));
        EXPECT_EQ(log[0].method, c.method);
        EXPECT_EQ(log[0].signature, c.signature);
        EXPECT_EQ(log[0].args, c.args);
        EXPECT_FALSE(log[0].found);

        // The same name under another class or signature is not the method.
        HostRole other = c.role == HostRole::AdsActivity ? HostRole::Bridge : HostRole::AdsActivity;
        // `other` can never equal the row's own role: AdsActivity rows get Bridge and the rest get
        // AdsActivity.
        listen(other, c.method, c.signature);
        // Registers the right name with the opposite signature. For adshow, which takes nothing,
        // that is the String form. Comparing through std::string compares the characters, not the
        // pointers.
        listen(c.role, c.method, std::string(c.signature) == v ? s : v);
        c.call();
        EXPECT_TRUE(received.empty());

        // The two near misses stay registered, so exactly one record shows that the lookup picked
        // the full match among three candidates.
        listen(c.role, c.method, c.signature);
        c.call();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].second, c.args);
        // The log now holds three attempts, the first two not found, so the newest is the one to
        // look at.
        EXPECT_TRUE(HostRegistry::instance().callLog().back().found);
    }
}

TEST_F(HostBridgeTest, CallLogCarriesTheGameTime) {
    director().runWithScene(engine::Scene::create());
    frames(30);
    demoClass::Show_Banner();
    nlohmann::json calls;
    HostRegistry::instance().describeCalls(calls);
    ASSERT_EQ(calls.size(), 1u);
    // Thirty frames of a sixtieth of a second make 0.5 s of game time, which is the stamp the call
    // must carry.
    EXPECT_NEAR(calls[0]["t"].get<double>(), 0.5, 1e-9);
    EXPECT_EQ(calls[0]["role"], "host_activity");
    EXPECT_EQ(calls[0]["method"], "adshow");
    EXPECT_EQ(calls[0]["signature"], "()V");
    EXPECT_EQ(calls[0]["args"], nlohmann::json::array());
    EXPECT_EQ(calls[0]["found"], false);
}

// Called on the main thread, the entries act before they return, so each value is read right after
// its call without running a frame.
TEST_F(HostBridgeTest, EntryPointsStoreWhatTheHostReports) {
    EXPECT_TRUE(callHostEntry("getMorePath", {"/more/apps"}));
    EXPECT_EQ(MoreAppPath, "/more/apps");

    EXPECT_TRUE(callHostEntry("isMoreAppShowFromService", {"true"}));
    EXPECT_TRUE(::isMoreAppShowFromService);
    EXPECT_TRUE(callHostEntry("isshowFullAdAtLevelScreenFromService", {"1"}));
    EXPECT_TRUE(::isshowFullAdAtLevelScreenFromService);
    EXPECT_TRUE(callHostEntry("FullAdClosedCallback", {"true"}));
    EXPECT_TRUE(FullAdClosed);
    EXPECT_TRUE(callHostEntry("FullAdClosedCallback", {"false"}));
    EXPECT_FALSE(FullAdClosed);

    // Starts with a stale item to show that a new report replaces the list instead of adding to
    // it.
    MoreAppImgPath = {"old"};
    EXPECT_TRUE(callHostEntry("getMoreAppImgPath", {"a.png,b.png", "http://a,http://b"}));
    EXPECT_EQ(MoreAppImgPath, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(MoreAppImgUrl, (std::vector<std::string>{"http://a", "http://b"}));
    // An empty text stands for an empty list, not for a list holding one empty name.
    EXPECT_TRUE(callHostEntry("getMoreAppBtnImgPath", {"c.png", ""}));
    EXPECT_EQ(MoreAppBTNImgPath, (std::vector<std::string>{"c.png"}));
    EXPECT_TRUE(MoreAppBTNImgUrl.empty());

    // The items go by position: 7 is the display rate and 8 the refresh rate. There is no third
    // item, so the button rate keeps the 3 it had.
    EXPECT_TRUE(callHostEntry("getMoreAppExtras", {"7,8"}));
    EXPECT_EQ(MoreAppExtras, (std::vector<int>{7, 8}));
    EXPECT_EQ(MoreInterstitialDisplayRate, 7);
    EXPECT_EQ(MoreInterstitialRefreshRate, 8);
    EXPECT_EQ(MoreBTNRefreshRate, 3);
    // With four items the button rate is the third, 9, and not the last.
    EXPECT_TRUE(callHostEntry("getMoreAppExtras", {"1,2,9,4"}));
    EXPECT_EQ(MoreBTNRefreshRate, 9);
    EXPECT_TRUE(callHostEntry("getMoreAppExtras", {""}));
    EXPECT_TRUE(MoreAppExtras.empty());
    EXPECT_EQ(MoreInterstitialDisplayRate, 1);  // an empty list changes no rate

    EXPECT_TRUE(callHostEntry("isAdLoadFirstTimeAtLevelFromService", {"true"}));
    EXPECT_TRUE(store().getBoolForKey("isAdLoadFirstTimeAtLevelFromService"));
    EXPECT_TRUE(callHostEntry("isRewardedVideoAdDisplayFromService", {"true"}));
    EXPECT_TRUE(store().getBoolForKey("IsRewardedVideoDisplayFromService"));

    std::vector<std::string> boxes;
    setPlatformServices(
        {nullptr, [&](const std::string&, const std::string& text) { boxes.push_back(text); }});
    EXPECT_TRUE(callHostEntry("isAdColonyAdAvailable", {}));
    EXPECT_TRUE(store().getBoolForKey("isAdColonyAdAvailable"));
    EXPECT_TRUE(callHostEntry("AdColonyVideoShown", {}));
    EXPECT_TRUE(store().hasKey("isAdColonyAdAvailable"));
    // The default of true makes a missing key fail here, so a pass means false was really stored.
    EXPECT_FALSE(store().getBoolForKey("isAdColonyAdAvailable", true));
    EXPECT_EQ(boxes, (std::vector<std::string>{"AdColony ad Available", "AdColony Video Compelte"}));

    for (const char* quiet :
         {"SignInSuccessfully", "SignOutSuccessfully", "videoFailCallback", "CamaraCallback",
          "SingleGalleryCallback", "CamaraCloseCallback", "saveShareCallback"})
        EXPECT_TRUE(callHostEntry(quiet, {})) << quiet;

    // Only the shape is checked, three characters and all of them digits, so the test does not
    // depend on which digits come back.
    std::string access = lumi_bridge_GetAccessModifier();
    EXPECT_EQ(access.size(), 3u);
    EXPECT_EQ(access.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_TRUE(callHostEntry("GetAccessModifier", {}));
}

// Each settings-writing entry used to rewrite and fsync the whole store at once, on the calling
// (main) thread: 300 calls on a large store stalled one frame for seconds. Now the calls only
// change memory; the file is written once, after the frame, and holds every value.
TEST_F(HostBridgeTest, SettingsWritingEntriesOfOneFrameLeaveTheFileAlone) {
    lumi::testing::TempFolder folder;
    const std::string file = folder.file("settings.json");
    store().open(file);
    // About 240,000 characters of values make the store large enough for a rewrite on each call to
    // be costly. The flush then puts a first file on disk to compare with.
    for (int i = 0; i < 2000; ++i)
        store().setStringForKey("filler" + std::to_string(i), std::string(120, 'f'));
    ASSERT_TRUE(store().flush());
    // A save is noticed by the file's inode, which works because the store saves by putting a new
    // file in place of the old one. If it wrote into the existing file, the number would stay the
    // same and this test would have to detect writes in another way.
    auto inode = [&] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = inode();
    // The two settings alternate in opposite phase. The last round, i = 299, stores true for the
    // rewarded video and false for the level ad, and these are the values the file must hold at
    // the end.
    for (int i = 0; i < 300; ++i) {
        lumi_bridge_isRewardedVideoAdDisplayFromService(i % 2);
        lumi_bridge_isAdLoadFirstTimeAtLevelFromService(1 - i % 2);
    }
    EXPECT_EQ(inode(), before);  // not one write during the calls
    frames(1);
    // The frame starts the save and this waits for it to end; looking at the inode without the
    // wait could come too early.
    store().finishPendingWrites();
    EXPECT_NE(inode(), before);
    // A second store reads the file afresh, so the values come from disk and not from the first
    // store's memory.
    engine::SettingsStore reader;
    reader.open(file);
    EXPECT_TRUE(reader.getBoolForKey("IsRewardedVideoDisplayFromService"));
    EXPECT_FALSE(reader.getBoolForKey("isAdLoadFirstTimeAtLevelFromService", true));
    store().open("");
}

TEST_F(HostBridgeTest, PauseAndResumeViewStopAndRestartTime) {
    director().runWithScene(engine::Scene::create());
    frames(3);
    double before = now();
    EXPECT_TRUE(callHostEntry("PauseView", {}));
    EXPECT_TRUE(director().isPaused());
    frames(10);
    // Ten frames while paused add no time at all, and the check after the resume shows they are
    // not caught up later: one frame adds one kFrame.
    EXPECT_DOUBLE_EQ(now(), before);
    EXPECT_TRUE(callHostEntry("ResumeView", {}));
    frames(1);
    EXPECT_NEAR(now(), before + kFrame, 1e-9);
}

TEST_F(HostBridgeTest, MountedFolderBecomesTheOnlyAssetFolder) {
    EXPECT_TRUE(callHostEntry("getMountFilePath", {"/mnt/obb"}));
    EXPECT_EQ(engine::FileUtils::instance().searchPaths(), std::vector<std::string>{"/mnt/obb/ZEP"});
    EXPECT_TRUE(store().getBoolForKey("isObbLoaded"));

    // An empty folder would point at "/ZEP" at the root: refused.
    engine::FileUtils::instance().setSearchPaths({LUMI_ASSETS_DIR});
    // The entry still reports Done when it refuses the folder, so the search paths have to be
    // checked separately.
    EXPECT_TRUE(callHostEntry("getMountFilePath", {""}));
    EXPECT_EQ(engine::FileUtils::instance().searchPaths(), std::vector<std::string>{LUMI_ASSETS_DIR});
}

// A texture lookup that failed before the mount must not be remembered as a failure afterwards.
// The picture is copied under a name the normal assets do not have, so the first lookup has to
// miss.
TEST_F(HostBridgeTest, PicturesMissingBeforeTheMountAreFoundInTheMountedFolder) {
    namespace fs = std::filesystem;
    lumi::testing::TempFolder folder;
    fs::path mount = folder.path;
    fs::create_directories(mount / "ZEP");
    {
        engine::LogCapture quiet;  // the miss before the mount is expected
        EXPECT_EQ(engine::TextureCache::instance().get("Exit_Popup_late.png"), nullptr);
    }
    fs::copy_file(std::string(LUMI_ASSETS_DIR) + "/Exit_Popup.png", mount / "ZEP" / "Exit_Popup_late.png",
                  fs::copy_options::overwrite_existing);
    EXPECT_TRUE(callHostEntry("getMountFilePath", {mount.string()}));
    EXPECT_NE(engine::TextureCache::instance().get("Exit_Popup_late.png"), nullptr);
    engine::FileUtils::instance().clearAssetReports();
}

TEST_F(HostBridgeTest, ScaleMyViewBeforeAndAfterTheFirstScene) {
    listen(HostRole::Bridge, "taskbarRemoveCallback", "()V");
    EXPECT_TRUE(callHostEntry("ScaleMyView", {"4"}));
    EXPECT_TRUE(IsScaleWithAnimation);
    // The stored scale is the host's number plus one: 4 gives 5, and below, " -3 " gives -2 with
    // its surrounding spaces ignored.
    EXPECT_FLOAT_EQ(ScalePixels, 5.0f);
    ASSERT_EQ(received.size(), 1u);  // no scene yet: the host hears of the start

    director().runWithScene(engine::Scene::create());
    EXPECT_TRUE(callHostEntry("ScaleMyView", {" -3 "}));
    EXPECT_FLOAT_EQ(ScalePixels, -2.0f);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(HostBridgeTest, ArgumentsThatDoNotFitChangeNothing) {
    engine::LogCapture log;
    // Letters, nothing, trailing characters, a fraction, and a whole number too large for 64 bits.
    // The call still returns true because this entry accepts any text and judges it itself,
    // logging each refusal.
    for (const char* bad : {"abc", "", "4x", "12.5", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(callHostEntry("ScaleMyView", {bad}));
        EXPECT_FALSE(IsScaleWithAnimation);
        EXPECT_FLOAT_EQ(ScalePixels, 100.0f);
    }
    EXPECT_EQ(log.count("ScaleMyView"), 5);
    lumi_bridge_ScaleMyView(nullptr);
    EXPECT_FLOAT_EQ(ScalePixels, 100.0f);

    EXPECT_FALSE(callHostEntry("NoSuchEntry", {}));
    EXPECT_FALSE(callHostEntry("getMorePath", {}));
    EXPECT_FALSE(callHostEntry("FullAdClosedCallback", {"maybe"}));
    // One bad item refuses the whole list: the 1 before it is not kept either.
    EXPECT_FALSE(callHostEntry("getMoreAppExtras", {"1,two,3"}));
    EXPECT_TRUE(MoreAppExtras.empty());
    EXPECT_FALSE(callHostEntry("PauseView", {"now"}));
    EXPECT_FALSE(director().isPaused());

    // The C entry points with null arrays, counts that lie, and null texts.
    lumi_bridge_getMorePath(nullptr);
    EXPECT_EQ(MoreAppPath, "");
    lumi_bridge_getMoreAppImgPath(nullptr, 5, nullptr, -1);
    EXPECT_TRUE(MoreAppImgPath.empty());
    EXPECT_TRUE(MoreAppImgUrl.empty());
    // A null inside the array keeps its place as an empty text, so the list still has two items.
    const char* withNull[] = {"a.png", nullptr};
    lumi_bridge_getMoreAppBtnImgPath(withNull, 2, withNull, 0);
    EXPECT_EQ(MoreAppBTNImgPath, (std::vector<std::string>{"a.png", ""}));
    lumi_bridge_getMoreAppExtras(nullptr, 3);
    EXPECT_TRUE(MoreAppExtras.empty());
    EXPECT_EQ(MoreInterstitialDisplayRate, 3);
    lumi_bridge_getMountFilePath(nullptr);
    EXPECT_EQ(engine::FileUtils::instance().searchPaths(), std::vector<std::string>{LUMI_ASSETS_DIR});
}

TEST_F(HostBridgeTest, HugeArraysAndTextsAreCut) {
    std::vector<int> extras(100000, 6);
    lumi_bridge_getMoreAppExtras(extras.data(), static_cast<int>(extras.size()));
    EXPECT_EQ(MoreAppExtras.size(), static_cast<size_t>(host_config::kMaxArrayItems));
    EXPECT_EQ(MoreBTNRefreshRate, 6);

    std::string longText(host_config::kMaxTextLength * 3, 'x');
    // All 5000 pointers share one string, which must outlive the call. The second list passes a
    // count of 1, showing that each list is cut by its own count.
    std::vector<const char*> texts(5000, longText.c_str());
    lumi_bridge_getMoreAppImgPath(texts.data(), static_cast<int>(texts.size()), texts.data(), 1);
    ASSERT_EQ(MoreAppImgPath.size(), static_cast<size_t>(host_config::kMaxArrayItems));
    EXPECT_EQ(MoreAppImgPath[0].size(), host_config::kMaxTextLength);
    EXPECT_EQ(MoreAppImgUrl.size(), 1u);
}

TEST_F(HostBridgeTest, HostThreadCallsLandOnTheMainThreadAtTheNextFrame) {
    director().runWithScene(engine::Scene::create());
    frames(1);
    onHostThread([] {
        lumi_bridge_getMorePath("/from/host");
        lumi_bridge_isMoreAppShowFromService(1);
        // This array is gone before the frame that applies it, so the entry has to copy the
        // numbers during the call and not keep the pointer.
        const int extras[] = {7, 8};
        lumi_bridge_getMoreAppExtras(extras, 2);
        lumi_bridge_FullAdClosedCallback(1);
        lumi_bridge_isRewardedVideoAdDisplayFromService(1);
        lumi_bridge_ScaleMyView("4");
        lumi_bridge_getMountFilePath("/mnt/host");
        lumi_bridge_PauseView();
    });
    // Nothing of the game's state was touched on the host's thread.
    EXPECT_EQ(MoreAppPath, "");
    EXPECT_FALSE(::isMoreAppShowFromService);
    EXPECT_FALSE(director().isPaused());
    EXPECT_FALSE(store().hasKey("IsRewardedVideoDisplayFromService"));

    frames(1);
    EXPECT_EQ(MoreAppPath, "/from/host");
    EXPECT_TRUE(::isMoreAppShowFromService);
    EXPECT_EQ(MoreInterstitialRefreshRate, 8);
    EXPECT_TRUE(FullAdClosed);
    EXPECT_TRUE(store().getBoolForKey("IsRewardedVideoDisplayFromService"));
    EXPECT_FLOAT_EQ(ScalePixels, 5.0f);
    EXPECT_EQ(engine::FileUtils::instance().searchPaths(), std::vector<std::string>{"/mnt/host/ZEP"});
    EXPECT_TRUE(director().isPaused());

    double pausedAt = now();
    // Posted calls must be taken up even while the director is paused, or a resume sent from the
    // host's thread could never arrive.
    onHostThread([] { lumi_bridge_ResumeView(); });
    frames(1);  // the resume arrives at the start of the frame, which then runs
    EXPECT_FALSE(director().isPaused());
    EXPECT_NEAR(now(), pausedAt + kFrame, 1e-9);
}

TEST_F(HostBridgeTest, HostThreadBeforeTheLaunch) {
    listen(HostRole::Bridge, "taskbarRemoveCallback", "()V");
    engine::FileUtils::instance().setSearchPaths({LUMI_ASSETS_DIR});
    std::string mount = std::string(LUMI_ASSETS_DIR) + "/..";
    onHostThread([&] {
        lumi_bridge_ScaleMyView("9");
        lumi_bridge_getMountFilePath(mount.c_str());
    });
    EXPECT_EQ(received.size(), 1u);  // heard at once: no scene runs yet

    AppDelegate delegate;
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    // The folder reported before the launch is already in use by the launch itself.
    EXPECT_EQ(engine::FileUtils::instance().searchPaths(), std::vector<std::string>{mount + "/ZEP"});
    // The scale was posted before the launch and waits for this first frame: 9 plus one gives 10.
    frames(1);
    EXPECT_FLOAT_EQ(ScalePixels, 10.0f);
    EXPECT_TRUE(IsScaleWithAnimation);

    // After the launch the host's ScaleMyView no longer announces the start.
    onHostThread([] { lumi_bridge_ScaleMyView("1"); });
    frames(1);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_FLOAT_EQ(ScalePixels, 2.0f);
}

TEST_F(HostBridgeTest, AHostThreadHammeringTheEntriesWhileFramesRun) {
    director().runWithScene(engine::Scene::create());
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < 2000; ++i) {
            std::string path = "/p/" + std::to_string(i);
            lumi_bridge_getMorePath(path.c_str());
            int extras[] = {i, i + 1, i + 2};
            lumi_bridge_getMoreAppExtras(extras, 3);
            lumi_bridge_isAdLoadFirstTimeAtLevelFromService(i % 2);
            // Runs for i = 0, 100, ... 1900, which is the 20 calls counted at the end; a lost log
            // record would show there.
            if (i % 100 == 0) demoClass::Show_Banner();  // the registry and its log are shared
        }
        done = true;
    });
    while (!done) frames(1);
    host.join();
    // `done` is set after the last post, and the loop may end without a frame following it. This
    // extra frame applies what is left, so the values of i = 1999 can be expected.
    frames(1);
    EXPECT_EQ(MoreAppPath, "/p/1999");
    EXPECT_EQ(MoreAppExtras, (std::vector<int>{1999, 2000, 2001}));
    EXPECT_EQ(MoreBTNRefreshRate, 2001);
    EXPECT_TRUE(store().getBoolForKey("isAdLoadFirstTimeAtLevelFromService"));
    EXPECT_EQ(hostCalls("adshow").size(), 20u);
}

}  // namespace
}  // namespace app_test
