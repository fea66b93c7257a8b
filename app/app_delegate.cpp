#include "app/app_delegate.h"

#include <charconv>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/analytics.h"
#include "app/globals.h"
#include "app/grown_ups.h"
#include "app/host_bridge.h"
#include "app/splash.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/storage/settings_store.h"

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

namespace {

// The number a key names when it is written the way the walk writes its keys (std::to_string):
// "1000" is 1000; "01000", "+1000", "1000 " and "1e3" name none.
std::optional<long long> canonicalNumber(const std::string& key) {
    long long value = 0;
    const char* end = key.data() + key.size();
    auto [ptr, ec] = std::from_chars(key.data(), end, value);
    if (ec != std::errc() || ptr != end || std::to_string(value) != key) return std::nullopt;
    return value;
}

}  // namespace

int AppDelegate::resetStoredFlags(bool flush) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    const long long bound = store.getIntegerForKey(settings_keys::kSpineResetData, 0);
    if (bound < kFlagResetFirstKey) return 0;

    std::vector<std::string> names;
    long long present = 0;
    for (const auto& [key, entry] : store.entries()) {
        std::optional<long long> k = canonicalNumber(key);
        if (!k || *k < kFlagResetFirstKey || *k > bound) continue;
        ++present;
        names.push_back(store.getStringForKey(key, ""));
    }
    // A key of the range that the store lacks reads as "".
    if (present < bound - kFlagResetFirstKey + 1) names.emplace_back();

    for (const std::string& name : names)
        store.setBoolForKey(std::string(settings_keys::kSpineDataFlagPrefix) + name, false);
    // One flush after the reset: a run cut short in the middle leaves the bound unchanged, so the
    // next launch simply resets again.
    if (flush) store.flush();
    return static_cast<int>(names.size());
}

bool AppDelegate::applicationDidFinishLaunching() {
    setHostBridgeMainThread();
    resetGameGlobals();
    resetFirstSceneStarted();
    // An expansion folder the host reported before the launch applies before anything is loaded.
    applyPendingHostWork();

    engine::SettingsStore& store = engine::SettingsStore::instance();
    engine::Director& director = engine::Director::instance();

    // The view: the program that runs us has already opened the window (or the offscreen one).

    // Language.
    if (store.getBoolForKey(settings_keys::kIsLocalAppLanguage, false))
        LanguageID = store.getIntegerForKey(settings_keys::kMyMultiLanguageID, 0);
    demoClass::My_LanguageCodeIs(LanguageID);

    // Flags named by the numeric keys (written with the values below).
    resetStoredFlags(false);

    store.setIntegerForKey(settings_keys::kSpineIndex, 1);
    store.setBoolForKey(settings_keys::kIsAppOpenFirsTimeSpine, false);
    store.setIntegerForKey(settings_keys::kSpineResetData, kFlagResetFirstKey);

    // Layout values the host reads.
    store.setFloatForKey(settings_keys::kAdScaleRatio, 1.0f);
    store.setFloatForKey(settings_keys::kScaleRatio, 1.0f);
    store.setBoolForKey(settings_keys::kAdGravityBottom, false);
    // One write for all of the above and the flags reset before them, handed to the store's
    // writer with the first frame (each write syncs the disk twice: 2-3 ms here, more on a slow
    // disk, that the first frame no longer waits for). A launch cut short before it leaves the
    // old file, so the next launch walks the flags again and ends with the same values; a quit
    // writes what is still owed.
    store.requestFlush();

    Analytics::startTracker(Analytics::kTrackerId);

    // What a grown-up chose in the corner: the sound this run starts with, the play-time count.
    grown_ups::applyAtLaunch();

    // Every device gets the wide layout.
    isIphone5 = true;
    I5_Width = 44;
    BtnScaleY = 0.8f;

    // 60 frames per second on a 1024 x 768 design window; the program that runs us fits it into
    // the real one (keeping its shape, or stretched when asked).
    director.setAnimationInterval(1.0 / 60.0);
    director.setDesignResolution({1024.0f, 768.0f});

    noteFirstSceneStarted();
    director.runWithScene(SplashScreen::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::instance().pause();
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    audio.pauseAllEffects();
    audio.setEffectsVolume(0.0f);
    audio.setBackgroundMusicVolume(0.0f);
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::instance().resume();
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    audio.resumeAllEffects();
    // Scaled by the volume a grown-up chose (the full volume unless one chose less).
    if (music == 1) grown_ups::setMusicVolume(1.0f);
    if (effects == 1) grown_ups::setEffectsVolume(1.0f);
}
