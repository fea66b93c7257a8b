#pragma once
// The game-wide state that screens use to talk to one another, and the names of every key the
// game keeps in the settings store.
//
// Every value here lives for the whole process and goes back to its starting value at each launch
// (resetGlobals, called by the launch handler); nothing is persisted unless a key below says so.
// Only the main thread reads or writes them. The host's threads never touch them directly: the
// host bridge hands its notifications over to the main thread first (app/host_bridge.h).

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/geometry.h"
#include "toolkit/particle_layer_handle.h"

// The game's own state, one field each. The defaults here are the values at start-up and after
// every reset; the one field list in globals.cpp names each field for the dump and resets it.
struct GameGlobals {
    // Sound switches (the title toggles them; volume, never skipped playback).
    int music = 1;            // 1 on, 0 off
    int effects = 1;          // 1 on, 0 off
    int only_once_music = 0;  // 1 once the title music has been started
    // Language, navigation and results.
    int LanguageID = 13;  // 13 unless the stored language applies
    int which_level = 0;  // the activity chosen on the hub
    int Which_char = 1;   // the customer (1 to 3) taking part in it
    bool IsLevelCompleted = false;
    bool IsWaterClean = false;
    // Layout.
    bool isIphone5 = false;  // wide layout: true on every device after launch
    int I5_Width = 0;        // horizontal layout offset: 44 after launch
    float BtnScaleY = 1.0f;  // 0.8 after launch
    // Character-kind names indexed by Which_char, used to form voice file names.
    std::array<std::string, 10> char_name{"", "Boy", "Boy", "Girl"};
    std::array<std::string, 10> char_name1{"", "Boy", "Boy", "Girl"};
    // Celebration layers, owned by their scenes (empty by themselves once the scene is gone).
    ParticleLayerHandle level_screen;     // the hub's
    ParticleLayerHandle Trolly_party;     // the trolley yard's
    ParticleLayerHandle Step_view_party;  // going home's
    ParticleLayerHandle payment_parti;    // cash collection's
};

// What the host reports about its promotion features (written by host notifications only).
struct HostNotices {
    std::string MoreAppPath;
    bool isMoreAppShowFromService = false;
    bool isshowFullAdAtLevelScreenFromService = false;
    std::vector<std::string> MoreAppImgPath;
    std::vector<std::string> MoreAppImgUrl;
    std::vector<std::string> MoreAppBTNImgPath;
    std::vector<std::string> MoreAppBTNImgUrl;
    std::vector<int> MoreAppExtras;
    int MoreInterstitialDisplayRate = 3;
    int MoreInterstitialRefreshRate = 3;
    int MoreBTNRefreshRate = 3;
    bool FullAdClosed = false;
    bool IsScaleWithAnimation = false;
    float ScalePixels = 100.0f;
};

extern GameGlobals game_globals;
extern HostNotices host_notices;

// The game's names for every field, as the screens use them.
inline int& music = game_globals.music;
inline int& effects = game_globals.effects;
inline int& only_once_music = game_globals.only_once_music;
inline int& LanguageID = game_globals.LanguageID;
inline int& which_level = game_globals.which_level;
inline int& Which_char = game_globals.Which_char;
inline bool& IsLevelCompleted = game_globals.IsLevelCompleted;
inline bool& IsWaterClean = game_globals.IsWaterClean;
// The wide layout's shift in design points: what the wide screens' extra width moves the play
// area's right-hand pieces by (and the settings buttons left). One value for every screen.
inline constexpr float kWideShift = 130.0f;
inline bool& isIphone5 = game_globals.isIphone5;
inline int& I5_Width = game_globals.I5_Width;
inline float& BtnScaleY = game_globals.BtnScaleY;
inline std::array<std::string, 10>& char_name = game_globals.char_name;
inline std::array<std::string, 10>& char_name1 = game_globals.char_name1;
inline ParticleLayerHandle& level_screen = game_globals.level_screen;
inline ParticleLayerHandle& Trolly_party = game_globals.Trolly_party;
inline ParticleLayerHandle& Step_view_party = game_globals.Step_view_party;
inline ParticleLayerHandle& payment_parti = game_globals.payment_parti;

inline std::string& MoreAppPath = host_notices.MoreAppPath;
inline bool& isMoreAppShowFromService = host_notices.isMoreAppShowFromService;
inline bool& isshowFullAdAtLevelScreenFromService = host_notices.isshowFullAdAtLevelScreenFromService;
inline std::vector<std::string>& MoreAppImgPath = host_notices.MoreAppImgPath;
inline std::vector<std::string>& MoreAppImgUrl = host_notices.MoreAppImgUrl;
inline std::vector<std::string>& MoreAppBTNImgPath = host_notices.MoreAppBTNImgPath;
inline std::vector<std::string>& MoreAppBTNImgUrl = host_notices.MoreAppBTNImgUrl;
inline std::vector<int>& MoreAppExtras = host_notices.MoreAppExtras;
inline int& MoreInterstitialDisplayRate = host_notices.MoreInterstitialDisplayRate;
inline int& MoreInterstitialRefreshRate = host_notices.MoreInterstitialRefreshRate;
inline int& MoreBTNRefreshRate = host_notices.MoreBTNRefreshRate;
inline bool& FullAdClosed = host_notices.FullAdClosed;
inline bool& IsScaleWithAnimation = host_notices.IsScaleWithAnimation;
inline float& ScalePixels = host_notices.ScalePixels;

// Puts every global back to its starting value (the one reset every test fixture calls).
void resetGlobals();
// The game's own globals only (the launch handler starts with it). What the host reported stays:
// the host may call in before the launch.
void resetGameGlobals();
void resetHostNotices();

// Writes every global above under its own name (handles as null or the layer's class name).
void describeGlobals(nlohmann::json& out);

// --- settings-store keys -------------------------------------------------------------------------
namespace settings_keys {
// Read at launch: whether the stored language applies, and which one.
inline constexpr const char* kIsLocalAppLanguage = "IsLocalAppLanguage";
inline constexpr const char* kMyMultiLanguageID = "MyMultiLanguageID";
// The flag reset of the launch: the upper bound, the numeric name keys ("1000", "1001", ...) and
// the flag each name selects ("SpineDataFlag_" + name).
inline constexpr const char* kSpineResetData = "SpineResetData";
inline constexpr const char* kSpineDataFlagPrefix = "SpineDataFlag_";
inline constexpr const char* kSpineIndex = "SpineIndex";
inline constexpr const char* kIsAppOpenFirsTimeSpine = "IsAppOpenFirsTime_Spine";
// Layout values the host reads.
inline constexpr const char* kAdScaleRatio = "AdScaleRatio";
inline constexpr const char* kScaleRatio = "Scale_Ratio";
inline constexpr const char* kAdGravityBottom = "Ad_Gravity_Bottom";
// Written by host notifications.
inline constexpr const char* kIsAdLoadFirstTimeAtLevelFromService = "isAdLoadFirstTimeAtLevelFromService";
inline constexpr const char* kIsRewardedVideoDisplayFromService = "IsRewardedVideoDisplayFromService";
inline constexpr const char* kIsAdColonyAdAvailable = "isAdColonyAdAvailable";
inline constexpr const char* kIsObbLoaded = "isObbLoaded";
// The grown-ups' corner: what the game starts with at every launch (app/grown_ups.h). Music and
// sounds on (bool) and their volume steps (int 1 .. 4); the play-time reminder in minutes (int 0,
// 15, 30 or 45; 0 is off).
inline constexpr const char* kGrownUpsMusicOn = "GrownUpsMusicOn";
inline constexpr const char* kGrownUpsMusicVolume = "GrownUpsMusicVolume";
inline constexpr const char* kGrownUpsSoundsOn = "GrownUpsSoundsOn";
inline constexpr const char* kGrownUpsSoundsVolume = "GrownUpsSoundsVolume";
inline constexpr const char* kGrownUpsReminder = "GrownUpsReminderMinutes";
}  // namespace settings_keys
