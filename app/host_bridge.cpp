// The host bridge's way in: the entry points the host calls from its threads, handed to the main
// thread, and the expansion folder the host reports. The registry is host_registry.cpp, the
// outgoing operations host_operations.cpp.
#include "app/host_bridge.h"

#include <atomic>
#include <climits>
#include <optional>
#include <thread>
#include <utility>

#include "app/globals.h"
#include "app/platform_services.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/render/label.h"
#include "engine/render/texture.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/storage/file_utils.h"
#include "engine/storage/settings_store.h"

namespace {

constexpr const char* kVoidSignature = "()V";

// --- main-thread plumbing ------------------------------------------------------------------------

std::mutex& mainThreadMutex() {
    static std::mutex m;
    return m;
}
std::thread::id& mainThreadId() {
    // Starts as the thread that makes the first call, which is why kMainThreadNoted forces one
    // while the program loads. Reads and writes after that hold mainThreadMutex.
    static std::thread::id id = std::this_thread::get_id();
    return id;
}
// The game's thread is the one that loads the program, unless told otherwise.
const bool kMainThreadNoted = (mainThreadId(), true);

// Atomic because ScaleMyView reads it on host threads, where the director's running scene is not
// consulted.
std::atomic<bool> g_firstSceneStarted{false};

// Runs `work` now on the main thread; from any other thread it runs at the start of the next frame.
void onMainThread(std::function<void()> work) {
    // On the main thread the change is visible as soon as the entry point returns. Elsewhere
    // `work` outlives the call, so it must own what it captures or refer to globals.
    if (isHostBridgeMainThread()) {
        work();
    } else {
        engine::Director::instance().post(std::move(work));
    }
}

// --- copying what the host hands in --------------------------------------------------------------

std::string copyText(const char* text, const char* entry) {
    // A null text reads as empty, so entry points need no check of their own.
    if (!text) return {};
    std::string out;
    // Counting stops at the terminator or at the limit, whichever comes first, so an unterminated
    // text is not scanned without end.
    size_t n = 0;
    while (text[n] != '\0' && n < host_config::kMaxTextLength) ++n;
    out.assign(text, n);
    // A text of exactly kMaxTextLength characters has its terminator here and passes without a
    // warning; one character more is cut and reported.
    if (text[n] != '\0')
        engine::logWarning("host %s: text longer than %zu characters, cut", entry,
                           host_config::kMaxTextLength);
    return out;
}

// Turns the host's count into a loop bound from 0 to kMaxArrayItems. A null array or a count of
// zero or less gives 0, and the warning is kept for a null array that claims to hold items.
int clampCount(const void* items, int count, const char* entry) {
    if (!items || count <= 0) {
        if (!items && count > 0)
            engine::logWarning("host %s: %d items announced without an array, read as empty", entry, count);
        return 0;
    }
    if (count > host_config::kMaxArrayItems) {
        engine::logWarning("host %s: %d items, keeping the first %d", entry, count,
                           host_config::kMaxArrayItems);
        return host_config::kMaxArrayItems;
    }
    return count;
}

std::vector<std::string> copyTexts(const char* const* items, int count, const char* entry) {
    std::vector<std::string> out;
    int n = clampCount(items, count, entry);
    out.reserve(static_cast<size_t>(n));
    // A null entry becomes an empty string instead of being skipped, so later entries keep their
    // positions and a picture still lines up with its link.
    for (int i = 0; i < n; ++i) out.push_back(copyText(items[i], entry));
    return out;
}

// A picture list and its links: both are copied during the call (the host's arrays do not outlive
// it) and stored together on the main thread, so the game never sees one list without the other.
void storePicturesAndLinks(const char* const* paths, int pathCount, const char* const* urls, int urlCount,
                           const char* entry, std::vector<std::string>& pathsOut,
                           std::vector<std::string>& urlsOut) {
    std::vector<std::string> p = copyTexts(paths, pathCount, entry);
    std::vector<std::string> u = copyTexts(urls, urlCount, entry);
    // The output references point at globals that live for the whole process, so they are still
    // valid when the work runs in a later frame. One piece of work sets both lists.
    onMainThread([p = std::move(p), u = std::move(u), &pathsOut, &urlsOut] {
        pathsOut = p;
        urlsOut = u;
    });
}

std::vector<int> copyInts(const int* items, int count, const char* entry) {
    int n = clampCount(items, count, entry);
    // With a count of 0 this is an empty range, also for a null array.
    return std::vector<int>(items, items + n);
}

void storeBool(const char* key, bool value) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    store.setBoolForKey(key, value);
    store.requestFlush();  // written with the rest of this frame's settings, off the main thread
}

// --- the expansion folder ------------------------------------------------------------------------

std::mutex& mountMutex() {
    static std::mutex m;
    return m;
}
// Holds at most one folder, guarded by mountMutex. A second report before the first is applied
// replaces it.
std::optional<std::string>& pendingMount() {
    static std::optional<std::string> path;
    return path;
}

void applyPendingMount() {
    std::optional<std::string> folder;
    {
        std::lock_guard<std::mutex> lock(mountMutex());
        // Takes the folder and empties the slot in one step, so a later call finds nothing and
        // returns. The lock ends with this block and is not held during the file and cache work.
        folder.swap(pendingMount());
    }
    if (!folder) return;
    // The new folder replaces the whole search list, and it must be in place before the caches are
    // cleared: a lookup between the two steps would otherwise record failures from the old paths
    // again.
    engine::FileUtils::instance().setSearchPaths({*folder});
    // Whatever was missing before the mount is looked up again in the new folder.
    engine::TextureCache::instance().forgetFailures();
    engine::Label::purgeFontCache();
    engine::SkeletonData::clearCache();
    storeBool(settings_keys::kIsObbLoaded, true);
    engine::logInfo("host: assets are now looked up in %s only", folder->c_str());
}

}  // namespace

// --- main-thread plumbing --------------------------------------------------------------------------

void setHostBridgeMainThread() {
    std::lock_guard<std::mutex> lock(mainThreadMutex());
    // Replaces the thread noted at load. The launch handler calls this first, so that its later
    // work on this thread runs directly instead of being posted.
    mainThreadId() = std::this_thread::get_id();
}

bool isHostBridgeMainThread() {
    (void)kMainThreadNoted;
    std::lock_guard<std::mutex> lock(mainThreadMutex());
    return mainThreadId() == std::this_thread::get_id();
}

void noteFirstSceneStarted() { g_firstSceneStarted = true; }
void resetFirstSceneStarted() { g_firstSceneStarted = false; }

void applyPendingHostWork() { applyPendingMount(); }

// --- incoming entry points -------------------------------------------------------------------------

extern "C" {

void lumi_bridge_PauseView(void) {
    onMainThread([] { engine::Director::instance().pause(); });
}

void lumi_bridge_ResumeView(void) {
    onMainThread([] { engine::Director::instance().resume(); });
}

void lumi_bridge_getMorePath(const char* path) {
    // Copied before the hand-over: the host's text may be gone by the time the posted work runs.
    // The other text and array entry points follow the same order.
    std::string value = copyText(path, "getMorePath");
    onMainThread([value = std::move(value)] { MoreAppPath = value; });
}

void lumi_bridge_isMoreAppShowFromService(int value) {
    // Any value other than 0 counts as true, and so it does for the other int switches below.
    onMainThread([value] { isMoreAppShowFromService = value != 0; });
}

void lumi_bridge_isshowFullAdAtLevelScreenFromService(int value) {
    onMainThread([value] { isshowFullAdAtLevelScreenFromService = value != 0; });
}

void lumi_bridge_FullAdClosedCallback(int value) {
    onMainThread([value] { FullAdClosed = value != 0; });
}

void lumi_bridge_getMoreAppImgPath(const char* const* paths, int pathCount, const char* const* urls,
                                   int urlCount) {
    storePicturesAndLinks(paths, pathCount, urls, urlCount, "getMoreAppImgPath", MoreAppImgPath,
                          MoreAppImgUrl);
}

void lumi_bridge_getMoreAppBtnImgPath(const char* const* paths, int pathCount, const char* const* urls,
                                      int urlCount) {
    storePicturesAndLinks(paths, pathCount, urls, urlCount, "getMoreAppBtnImgPath", MoreAppBTNImgPath,
                          MoreAppBTNImgUrl);
}

void lumi_bridge_getMoreAppExtras(const int* values, int count) {
    std::vector<int> extras = copyInts(values, count, "getMoreAppExtras");
    onMainThread([extras = std::move(extras)] {
        MoreAppExtras = extras;
        // The first three numbers also set the rates, and a shorter list leaves the remaining
        // rates as they are. {5, 7} sets the display rate to 5 and the refresh rate to 7, and
        // MoreBTNRefreshRate keeps its value.
        if (extras.size() >= 1) MoreInterstitialDisplayRate = extras[0];
        if (extras.size() >= 2) MoreInterstitialRefreshRate = extras[1];
        if (extras.size() >= 3) MoreBTNRefreshRate = extras[2];
    });
}

void lumi_bridge_isAdLoadFirstTimeAtLevelFromService(int value) {
    // The settings store is reached on the main thread too, like the globals.
    onMainThread([value] { storeBool(settings_keys::kIsAdLoadFirstTimeAtLevelFromService, value != 0); });
}

void lumi_bridge_isRewardedVideoAdDisplayFromService(int value) {
    onMainThread([value] { storeBool(settings_keys::kIsRewardedVideoDisplayFromService, value != 0); });
}

void lumi_bridge_isAdColonyAdAvailable(void) {
    onMainThread([] {
        platformShowMessageBox("Lumi's Supermarket", "AdColony ad Available");
        storeBool(settings_keys::kIsAdColonyAdAvailable, true);
    });
}

void lumi_bridge_AdColonyVideoShown(void) {
    onMainThread([] {
        platformShowMessageBox("Lumi's Supermarket", "AdColony Video Compelte");
        // Clears the flag that isAdColonyAdAvailable sets, so the stored value turns true with an
        // available ad and false once the video was shown.
        storeBool(settings_keys::kIsAdColonyAdAvailable, false);
    });
}

void lumi_bridge_getMountFilePath(const char* directory) {
    std::string folder = copyText(directory, "getMountFilePath");
    if (folder.empty()) {
        // An empty folder would make the assets be looked up under "/ZEP" at the file system's root.
        engine::logWarning("host getMountFilePath: empty folder ignored");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mountMutex());
        // Stored before the work below is queued, so that work finds it. If the launch handler
        // takes the folder first, the queued work finds an empty slot and does nothing.
        pendingMount() = folder + host_config::kMountSubfolder;
    }
    // Before the launch there are no frames yet: the launch handler applies it as its first step.
    onMainThread([] { applyPendingMount(); });
}

void lumi_bridge_ScaleMyView(const char* pixels) {
    std::string text = copyText(pixels, "ScaleMyView");
    std::optional<long> n = engine::parseWholeNumber(text);
    bool noSceneYet = isHostBridgeMainThread() ? engine::Director::instance().runningScene() == nullptr
                                               : !g_firstSceneStarted.load();
    if (!n || *n < INT_MIN || *n > INT_MAX) {
        // The values are left alone; the start-up notification does not depend on them.
        engine::logWarning("host ScaleMyView: \"%s\" is not a whole number, ignored", text.c_str());
    } else {
        float value = static_cast<float>(*n) + 1.0f;
        onMainThread([value] {
            IsScaleWithAnimation = true;
            ScalePixels = value;
        });
    }
    if (noSceneYet) HostRegistry::instance().call(HostRole::Bridge, "taskbarRemoveCallback", kVoidSignature);
}

const char* lumi_bridge_GetAccessModifier(void) { return host_config::kAccessModifier; }

// This entry point and the six after it accept the host's call and change nothing. The entry table
// below refers to them by name, so removing one means removing its row as well.
void lumi_bridge_SignInSuccessfully(void) {}
void lumi_bridge_SignOutSuccessfully(void) {}
void lumi_bridge_videoFailCallback(void) {}
void lumi_bridge_CamaraCallback(void) {}
void lumi_bridge_SingleGalleryCallback(void) {}
void lumi_bridge_CamaraCloseCallback(void) {}
void lumi_bridge_saveShareCallback(void) {}

}  // extern "C"
