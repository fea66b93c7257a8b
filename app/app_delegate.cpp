#include "app/app_delegate.h"

#include <string>

#include "app/analytics.h"
#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/splash.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/storage/settings_store.h"

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

int AppDelegate::resetStoredFlags() {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    int reset = 0;
    bool clampNoted = false;
    // 64-bit counter: a bound of INT_MAX must not make k wrap round and loop for ever.
    for (long long k = kFlagResetFirstKey;; ++k) {
        // The bound is read afresh before each step, as it stands in the store at that moment.
        long long bound = store.getIntegerForKey(settings_keys::kSpineResetData, 0);
        if (bound > kFlagResetMaxKey) {
            if (!clampNoted) {
                engine::logWarning(
                    "launch: stored flag-reset bound %lld is beyond %d; resetting up to %d only", bound,
                    kFlagResetMaxKey, kFlagResetMaxKey);
                clampNoted = true;
            }
            bound = kFlagResetMaxKey;
        }
        if (k > bound) break;
        std::string name = store.getStringForKey(std::to_string(k), "");
        store.setBoolForKey(std::string(settings_keys::kSpineDataFlagPrefix) + name, false);
        ++reset;
    }
    // One flush after the walk: a run cut short in the middle leaves the bound unchanged, so the
    // next launch simply walks again.
    if (reset > 0) store.flush();
    return reset;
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

    // Flags named by the numeric keys.
    resetStoredFlags();

    store.setIntegerForKey(settings_keys::kSpineIndex, 1);
    store.flush();
    store.setBoolForKey(settings_keys::kIsAppOpenFirsTimeSpine, false);
    store.flush();
    store.setIntegerForKey(settings_keys::kSpineResetData, kFlagResetFirstKey);
    store.flush();

    // Layout values the host reads.
    store.setFloatForKey(settings_keys::kAdScaleRatio, 1.0f);
    store.flush();
    store.setFloatForKey(settings_keys::kScaleRatio, 1.0f);
    store.flush();
    store.setBoolForKey(settings_keys::kAdGravityBottom, false);
    store.flush();

    Analytics::startTracker(Analytics::kTrackerId);

    // Every device gets the wide layout.
    isIphone5 = true;
    I5_Width = 44;
    BtnScaleY = 0.8f;

    // 60 frames per second on a 1024 x 768 design window stretched over the real one (exact fit).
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
    if (music == 1) audio.setBackgroundMusicVolume(1.0f);
    if (effects == 1) audio.setEffectsVolume(1.0f);
}
