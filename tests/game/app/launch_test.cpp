// The launch handler's work on the settings store, the globals and the host, and the background
// and foreground handlers' effect on time and sound.

#include <chrono>

#include "app/app_delegate.h"
#include "app/splash.h"
#include "engine/core/log.h"
#include "game/app/app_fixture.h"

namespace app_test {
namespace {

using engine::SettingsStore;

// The delegate is a member, so cases that loop over launches reuse one object; they call SetUp
// again themselves to get an empty store, a cleared host log and a fresh director, since the
// framework runs it only once per test.
class LaunchTest : public AppTest {
protected:
    bool launch() { return delegate.applicationDidFinishLaunching(); }
    AppDelegate delegate;
};

TEST_F(LaunchTest, FirstLaunchOnAnEmptyStore) {
    ASSERT_TRUE(launch());

    EXPECT_EQ(LanguageID, 13);
    std::vector<HostCallRecord> language = hostCalls("call_multilang");
    ASSERT_EQ(language.size(), 1u);
    EXPECT_EQ(language[0].role, "host_activity");
    EXPECT_EQ(language[0].signature, "(Ljava/lang/String;)V");
    EXPECT_EQ(language[0].args, std::vector<std::string>{"13"});
    EXPECT_FALSE(language[0].found);  // no host: nothing happens, nothing breaks

    // Nothing was reset, and exactly these values were written.
    std::map<std::string, SettingsStore::Entry> entries = store().entries();
    // Searching from position 0 matches only at the start, so a result other than 0 means the key
    // lacks the flag prefix.
    for (const auto& [key, entry] : entries) EXPECT_NE(key.rfind("SpineDataFlag_", 0), 0u) << key;
    // The six are the keys checked one by one below. A launch that writes another setting must
    // raise this count as well.
    EXPECT_EQ(entries.size(), 6u);
    // The launch leaves the bound at 1000, which narrows the reset of the next launch to the
    // single key 1000.
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000);
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 1);
    EXPECT_TRUE(store().hasKey("IsAppOpenFirsTime_Spine"));
    // The default passed here is true, so false can only come from a stored value and not from an
    // absent key.
    EXPECT_FALSE(store().getBoolForKey("IsAppOpenFirsTime_Spine", true));
    EXPECT_FLOAT_EQ(store().getFloatForKey("AdScaleRatio"), 1.0f);
    EXPECT_FLOAT_EQ(store().getFloatForKey("Scale_Ratio"), 1.0f);
    EXPECT_TRUE(store().hasKey("Ad_Gravity_Bottom"));
    EXPECT_FALSE(store().getBoolForKey("Ad_Gravity_Bottom", true));

    // The wide layout and the design window are fixed before the first scene is built.
    EXPECT_TRUE(isIphone5);
    EXPECT_EQ(I5_Width, 44);
    EXPECT_FLOAT_EQ(BtnScaleY, 0.8f);
    EXPECT_DOUBLE_EQ(director().animationInterval(), 1.0 / 60.0);
    EXPECT_EQ(director().winSize(), (engine::Size{1024.0f, 768.0f}));

    // This has to stop the test on failure, because the class search below starts from the running
    // scene.
    ASSERT_NE(director().runningScene(), nullptr);
    EXPECT_NE(findClass(director().runningScene(), "SplashScreen"), nullptr);
    EXPECT_EQ(hostCalls("hideMore").size(), 1u);  // the splash hides the promotion button
}

TEST_F(LaunchTest, StoredLanguageAppliesOnlyWhenChosen) {
    struct Case {
        bool local;
        int stored;
        int expected;
    };
    // The stored language counts only while the local switch is on: with it off, a stored 4 gives
    // way to 13. The third case shows that a stored 0 is a real choice and does not fall back to
    // 13.
    for (const Case& c : {Case{true, 4, 4}, Case{false, 4, 13}, Case{true, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "local " << c.local << " stored " << c.stored);
        SetUp();
        store().setBoolForKey("IsLocalAppLanguage", c.local);
        store().setIntegerForKey("MyMultiLanguageID", c.stored);
        ASSERT_TRUE(launch());
        EXPECT_EQ(LanguageID, c.expected);
        std::vector<HostCallRecord> language = hostCalls("call_multilang");
        // An exact count of one guards the index below and also shows that the host is told once
        // per launch.
        ASSERT_EQ(language.size(), 1u);
        EXPECT_EQ(language[0].args, std::vector<std::string>{std::to_string(c.expected)});
    }
}

// Each numeric key from 1000 up to the bound, both ends included, holds the name of a flag to set
// false. With bound 1002 and keys 1000 = a and 1002 = c, the flags a and c are reset, while b
// stays true because no key names it.
TEST_F(LaunchTest, FlagResetWalksTheNumericKeysUpToTheStoredBound) {
    struct Case {
        const char* what;
        int bound;
        std::map<std::string, std::string> names;  // numeric key -> flag name
        std::vector<std::string> expectReset;      // flags found false afterwards
        std::vector<std::string> expectKept;       // flags still true afterwards
    };
    // Bound 1000 still covers one key, as the upper end is included. Bound 999 lies below the
    // first key, so the range is empty and not even the flag with the empty name is touched.
    const std::vector<Case> cases = {
        {"three names", 1002, {{"1000", "a"}, {"1001", "b"}, {"1002", "c"}}, {"a", "b", "c"}, {"d"}},
        // An absent numeric key reads as "": the flag with nothing after the underscore.
        {"a gap", 1002, {{"1000", "a"}, {"1002", "c"}}, {"a", "", "c"}, {"b"}},
        {"just the first", 1000, {{"1000", "a"}, {"1001", "b"}}, {"a"}, {"b"}},
        {"bound 999", 999, {{"1000", "a"}}, {}, {"a", ""}},
        {"no bound", 0, {{"1000", "a"}}, {}, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // A bound of 0 stands for leaving the setting out, so that case covers an absent bound and
        // not a stored zero.
        if (c.bound) store().setIntegerForKey("SpineResetData", c.bound);
        for (const auto& [key, name] : c.names) store().setStringForKey(key, name);
        // All the flags start as true, so a later false proves that the launch wrote it.
        for (const char* flag : {"a", "b", "c", "d", ""})
            store().setBoolForKey(std::string("SpineDataFlag_") + flag, true);

        ASSERT_TRUE(launch());

        for (const std::string& flag : c.expectReset) {
            // The key must still exist: a reset stores false and does not erase the entry.
            EXPECT_TRUE(store().hasKey("SpineDataFlag_" + flag)) << flag;
            EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_" + flag, true)) << flag;
        }
        for (const std::string& flag : c.expectKept)
            EXPECT_TRUE(store().getBoolForKey("SpineDataFlag_" + flag)) << flag;
        // The bound becomes 1000 in each case, including those where it was 999 or absent and
        // nothing was reset.
        EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000);
    }
}

TEST_F(LaunchTest, AnyStoredBoundResetsEveryFlagInRangeWithoutWalkingIt) {
    // No bound is capped: keys far above 2999 keep their place in the reset, and a bound of
    // 2147483647 costs no more than the keys the store holds.
    for (int bound : {3001, 2147483647}) {
        // The second bound is the largest 32-bit int. A loop with an int counter running up to and
        // including it would overflow on its last step, so the range must be handled some other
        // way.
        SCOPED_TRACE(bound);
        SetUp();
        store().setIntegerForKey("SpineResetData", bound);
        store().setStringForKey("1000", "first");
        store().setStringForKey("3001", "far");
        store().setStringForKey("2147483647", "last");
        // Not a key the walk would write, so not part of the reset.
        store().setStringForKey("03001", "padded");
        for (const char* flag : {"first", "far", "last", "padded", ""})
            store().setBoolForKey(std::string("SpineDataFlag_") + flag, true);

        // The steady clock cannot jump when the system time is set, so the limit measures only the
        // launch.
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(launch());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

        EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_first", true));
        EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_far", true));
        // The flag named by key 2147483647 is kept under bound 3001 and reset only when the bound
        // reaches that key, hence the expected value depends on the bound.
        EXPECT_EQ(store().getBoolForKey("SpineDataFlag_last", true), bound != 2147483647);
        // As a number 03001 would be in range, but the key for 3001 is written without a leading
        // zero, so matching must compare the text too.
        EXPECT_TRUE(store().getBoolForKey("SpineDataFlag_padded"));
        // Keys 1001 .. are absent: they read as "", as a walk over them would.
        EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_", true));
        EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000);
    }
}

// The first launch finds no bound, resets nothing and stores 1000. The second then covers 1000 to
// 1000, so a is reset and b, named by key 1001, survives.
TEST_F(LaunchTest, LaterLaunchesResetExactlyTheFlagOfKey1000) {
    store().setStringForKey("1000", "a");
    store().setStringForKey("1001", "b");
    ASSERT_TRUE(launch());
    store().setBoolForKey("SpineDataFlag_a", true);
    store().setBoolForKey("SpineDataFlag_b", true);
    // The first launch left a scene running. The director is cleared before another launch, while
    // the store keeps its contents as it would between two runs.
    director().reset();

    AppDelegate second;
    ASSERT_TRUE(second.applicationDidFinishLaunching());
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_a", true));
    EXPECT_TRUE(store().getBoolForKey("SpineDataFlag_b"));
}

TEST_F(LaunchTest, BackgroundSilencesAndForegroundRestoresByTheSwitches) {
    struct Case {
        int music, effects;
        float musicAfter, effectsAfter;
    };
    for (const Case& c :
         {Case{1, 1, 1.0f, 1.0f}, Case{0, 1, 0.0f, 1.0f}, Case{1, 0, 1.0f, 0.0f}, Case{0, 0, 0.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << " effects " << c.effects);
        SetUp();
        ASSERT_TRUE(launch());
        ::music = c.music;
        ::effects = c.effects;
        engine::AudioEngine& audio = engine::AudioEngine::instance();
        audio.playBackgroundMusic("level screen.mp3", true);
        // The half volume is there to be lost: coming back sets the music to 1 or 0 by its switch,
        // and does not bring back the level from before.
        audio.setBackgroundMusicVolume(0.5f);
        if (!c.music) audio.setBackgroundMusicVolume(0.0f);
        if (!c.effects) audio.setEffectsVolume(0.0f);
        frames(3);
        double before = now();

        delegate.applicationDidEnterBackground();
        EXPECT_TRUE(director().isPaused());
        EXPECT_TRUE(sound->effectsPaused());
        EXPECT_FLOAT_EQ(sound->musicVolume(), 0.0f);
        EXPECT_FLOAT_EQ(sound->effectsVolume(), 0.0f);
        EXPECT_TRUE(sound->isMusicPlaying());  // silenced, not stopped
        EXPECT_TRUE(soundEvents("stop_music").empty());
        frames(30);
        EXPECT_DOUBLE_EQ(now(), before);  // no time passes in the background

        delegate.applicationWillEnterForeground();
        EXPECT_FALSE(director().isPaused());
        EXPECT_FALSE(sound->effectsPaused());
        EXPECT_FLOAT_EQ(sound->musicVolume(), c.musicAfter);
        EXPECT_FLOAT_EQ(sound->effectsVolume(), c.effectsAfter);
        frames(1);
        // Just one frame is added after the return, so the 30 frames spent in the background are
        // not made up for.
        EXPECT_NEAR(now(), before + kFrame, 1e-9);
    }
}

TEST_F(LaunchTest, SurfaceAttributes) {
    // The attributes come from a static call, so they can be read without a launch.
    GLContextAttrs attrs = AppDelegate::glContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    EXPECT_EQ(attrs.multisamplingCount, 0);
}

}  // namespace
}  // namespace app_test
