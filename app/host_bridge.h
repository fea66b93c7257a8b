#pragma once
// The one place where the game and its host application meet.
//
// Outgoing: `demoClass`, static operations the game calls. Each looks up a host method by
// (class path, method name, type signature) in HostRegistry and calls it; when nothing is
// registered under that key the operation silently does nothing, so every screen works without a
// host. Every attempt is logged in the call log (found or not) for the headless dump.
//
// Incoming: the entry points the host calls (the extern "C" functions below; the headless script's
// `host` command reaches them through desktop/host_entries.h). The host calls them from its own threads, so
// none of them touches game state there: on the main thread they act at once, from any other thread they hand
// their work to the main thread (Director::post), which applies it at the start of the next frame, in the
// order of the calls. Arguments are copied at the call; bad ones (null texts, negative counts, non-numeric
// numbers, oversized arrays) are logged and handled without a crash.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// --- configuration ---------------------------------------------------------------------------------
namespace host_config {
// Class paths of the host's classes, by role.
inline constexpr const char* kHostActivityClass = "org/lumi/supermarket/AppActivity";
inline constexpr const char* kBridgeClass = "org/lumi/supermarket/NativeBridge";
inline constexpr const char* kAdsActivityClass = "org/lumi/supermarket/AdsActivity";
// The three-digit answer of GetAccessModifier agreed with the host.
inline constexpr const char* kAccessModifier = "417";
// The mounted expansion folder holds the assets in this sub-folder.
inline constexpr const char* kMountSubfolder = "/ZEP";
// Limits on what one incoming call may carry (longer texts and arrays are cut, with a log line).
inline constexpr int kMaxArrayItems = 1024;
inline constexpr size_t kMaxTextLength = 4096;
}  // namespace host_config

enum class HostRole { HostActivity, Bridge, AdsActivity };
// "host_activity", "bridge", "ads_activity".
const char* hostRoleName(HostRole role);
const char* hostClassPath(HostRole role);

// One outgoing call as the game made it.
struct HostCallRecord {
    double t = 0.0;    // game time of the call
    std::string role;  // hostRoleName
    std::string method;
    std::string signature;
    std::vector<std::string> args;
    bool found = false;  // false: nothing registered, the call did nothing
};

// The host's static methods, keyed by (class path, method name, type signature). Thread safe:
// methods run outside the registry's lock, so a method may call back into the bridge.
class HostRegistry {
public:
    using Method = std::function<void(const std::vector<std::string>& args)>;

    static HostRegistry& instance();

    void registerMethod(const std::string& classPath, const std::string& method, const std::string& signature,
                        Method fn);
    void unregisterAll();
    bool hasMethod(const std::string& classPath, const std::string& method,
                   const std::string& signature) const;

    // Looks the method up and calls it; records the attempt. false when nothing is registered.
    bool call(HostRole role, const std::string& method, const std::string& signature,
              const std::vector<std::string>& args = {});

    // The recent calls: at least the last kMaxCallLog (older ones are dropped and counted).
    static constexpr size_t kMaxCallLog = 4096;
    std::vector<HostCallRecord> callLog() const;
    uint64_t droppedCalls() const;
    void clearCallLog();
    // The call log as a JSON array of {t, role, method, signature, args, found}.
    void describeCalls(nlohmann::json& out) const;

private:
    HostRegistry() = default;
    struct Key {
        std::string classPath, method, signature;
        bool operator<(const Key& o) const;
    };
    mutable std::mutex mutex_;
    std::map<Key, Method> methods_;
    std::vector<HostCallRecord> log_;
    uint64_t droppedCalls_ = 0;
};

// The operations the game calls on the host. None returns anything; a missing host does nothing.
class demoClass {
public:
    static void getInstance();                      // the title's back key
    static void My_LanguageCodeIs(int languageId);  // "call_multilang" with "%d"
    static void ZEPPromotion_ShowMoreButton();
    static void ZEPPromotion_HideMoreButton();
    static void ZEPPromotion_ShowHomeScreenPopup(bool show);
    static void Open_Share_Sheet();  // "SaveImageAndroidJNI" "Image_Save.png"
    static void Show_Banner();
    static void Hide_Small_Ad();
    static void ShowFullScreenAd();
};

// What every screen, overlay and popup asks of the host while it is built: the home-screen popup
// goes away, then the more-apps button.
void hidePromotions();

// --- incoming entry points -------------------------------------------------------------------------
// Booleans arrive as int (non-zero true). Texts may be null (read as empty). Arrays are pointer +
// count; a null pointer or a count below 1 is an empty array.
extern "C" {
void lumi_bridge_PauseView(void);
void lumi_bridge_ResumeView(void);
void lumi_bridge_getMorePath(const char* path);
void lumi_bridge_isMoreAppShowFromService(int value);
void lumi_bridge_isshowFullAdAtLevelScreenFromService(int value);
void lumi_bridge_FullAdClosedCallback(int value);
void lumi_bridge_getMoreAppImgPath(const char* const* paths, int pathCount, const char* const* urls,
                                   int urlCount);
void lumi_bridge_getMoreAppBtnImgPath(const char* const* paths, int pathCount, const char* const* urls,
                                      int urlCount);
void lumi_bridge_getMoreAppExtras(const int* values, int count);
void lumi_bridge_isAdLoadFirstTimeAtLevelFromService(int value);
void lumi_bridge_isRewardedVideoAdDisplayFromService(int value);
void lumi_bridge_isAdColonyAdAvailable(void);
void lumi_bridge_AdColonyVideoShown(void);
void lumi_bridge_getMountFilePath(const char* directory);
void lumi_bridge_ScaleMyView(const char* pixels);
// A constant text owned by the game: the caller must not free it.
const char* lumi_bridge_GetAccessModifier(void);
void lumi_bridge_SignInSuccessfully(void);
void lumi_bridge_SignOutSuccessfully(void);
void lumi_bridge_videoFailCallback(void);
void lumi_bridge_CamaraCallback(void);
void lumi_bridge_SingleGalleryCallback(void);
void lumi_bridge_CamaraCloseCallback(void);
void lumi_bridge_saveShareCallback(void);
}

// --- main-thread plumbing --------------------------------------------------------------------------
// The thread that runs the game (by default the one that loaded the program).
void setHostBridgeMainThread();
bool isHostBridgeMainThread();
// The launch handler tells the bridge when the first scene runs (ScaleMyView asks for it from the
// host's threads) and applies an expansion folder the host reported before the launch.
void noteFirstSceneStarted();
void resetFirstSceneStarted();
void applyPendingHostWork();
