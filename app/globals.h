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

// --- sound switches (the title toggles them; volume, never skipped playback) ---------------------
extern int music;            // 1 on, 0 off
extern int effects;          // 1 on, 0 off
extern int only_once_music;  // 1 once the title music has been started

// --- language, navigation and results -----------------------------------------------------------
extern int LanguageID;   // 13 unless the stored language applies
extern int which_level;  // the activity chosen on the hub
extern int Which_char;   // the customer (1 to 3) taking part in it
extern bool IsLevelCompleted;
extern bool IsWaterClean;

// --- layout ----------------------------------------------------------------------------------------
extern bool isIphone5;   // wide layout: true on every device after launch
extern int I5_Width;     // horizontal layout offset: 44 after launch
extern float BtnScaleY;  // 0.8 after launch

// Character-kind names indexed by Which_char, used to form voice file names.
extern std::array<std::string, 10> char_name;
extern std::array<std::string, 10> char_name1;

// --- the produce-picking tables (the list order in `pannel` is shuffled by the activity) ---------
constexpr int kShelfGoodsCount = 198;
constexpr int kPannelCount = 33;
constexpr int kShadowCount = 50;
extern std::array<std::string, kShelfGoodsCount> Self_Items;
extern std::array<engine::Vec2, kShelfGoodsCount> fruit_Pos;
extern std::array<std::string, kPannelCount> pannel;
extern std::array<std::string, kShadowCount> object_shadow;
extern std::array<engine::Vec2, kShadowCount> shadow_Pos;

// --- celebration layers, owned by their scenes (empty by themselves once the scene is gone) -----
extern ParticleLayerHandle level_screen;     // the hub's
extern ParticleLayerHandle Trolly_party;     // the trolley yard's
extern ParticleLayerHandle Step_view_party;  // going home's
extern ParticleLayerHandle payment_parti;    // cash collection's

// --- what the host reports about its promotion features (written by host notifications only) ---
extern std::string MoreAppPath;
extern bool isMoreAppShowFromService;
extern bool isshowFullAdAtLevelScreenFromService;
extern std::vector<std::string> MoreAppImgPath;
extern std::vector<std::string> MoreAppImgUrl;
extern std::vector<std::string> MoreAppBTNImgPath;
extern std::vector<std::string> MoreAppBTNImgUrl;
extern std::vector<int> MoreAppExtras;
extern int MoreInterstitialDisplayRate;
extern int MoreInterstitialRefreshRate;
extern int MoreBTNRefreshRate;
extern bool FullAdClosed;
extern bool IsScaleWithAnimation;
extern float ScalePixels;

// Puts every global above back to its starting value.
void resetGlobals();
// The game's own globals only (the launch handler starts with it). What the host reported stays:
// the host may call in before the launch.
void resetGameGlobals();
void resetHostNotices();

// Writes every global above under its own name (pointers as null or the layer's address text).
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
}  // namespace settings_keys
