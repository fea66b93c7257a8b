#include "desktop/game_links.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

// The shell's pieces are looked for one by one, so the desktop program builds (and dumps what
// exists) while parts of the shell are still missing from a tree.
#if __has_include("app/globals.h")
#include "app/globals.h"
#define LUMI_HAVE_GLOBALS 1
#endif

#if __has_include("app/host_bridge.h") && __has_include("app/platform_services.h")
#include "app/host_bridge.h"
#include "app/platform_services.h"
#define LUMI_HAVE_HOST_BRIDGE 1
#endif

#if __has_include("app/app_delegate.h")
#include "app/app_delegate.h"
#define LUMI_HAVE_APP_DELEGATE 1
#endif

#if __has_include("desktop/desktop_host.h")
#include "desktop/desktop_host.h"
#define LUMI_HAVE_DESKTOP_HOST 1
#endif

#if __has_include("physics/debug_draw.h")
#include "physics/debug_draw.h"
#define LUMI_HAVE_PHYSICS_DEBUG 1
#endif

namespace lumi::links {

// --- the launch handlers -----------------------------------------------------------------------------

struct AppHandlers::Impl {
#ifdef LUMI_HAVE_APP_DELEGATE
    AppDelegate delegate;
#endif
};

AppHandlers::AppHandlers() : impl_(std::make_unique<Impl>()) {}
AppHandlers::~AppHandlers() = default;

bool AppHandlers::available() {
#ifdef LUMI_HAVE_APP_DELEGATE
    return true;
#else
    return false;
#endif
}

bool AppHandlers::didFinishLaunching() {
#ifdef LUMI_HAVE_APP_DELEGATE
    return impl_->delegate.applicationDidFinishLaunching();
#else
    engine::logError("launch: this build has no launch handler (app/app_delegate.h)");
    return false;
#endif
}

void AppHandlers::didEnterBackground() {
#ifdef LUMI_HAVE_APP_DELEGATE
    impl_->delegate.applicationDidEnterBackground();
#endif
}

void AppHandlers::willEnterForeground() {
#ifdef LUMI_HAVE_APP_DELEGATE
    impl_->delegate.applicationWillEnterForeground();
#endif
}

// --- records -------------------------------------------------------------------------------------------

void noteMainThread() {
#ifdef LUMI_HAVE_HOST_BRIDGE
    setHostBridgeMainThread();
#endif
}

void resetShellRecords() {
#ifdef LUMI_HAVE_GLOBALS
    // A session is a fresh program: the host's notices from an earlier one are gone too.
    resetGlobals();
#endif
#ifdef LUMI_HAVE_HOST_BRIDGE
    HostRegistry::instance().clearCallLog();
    resetFirstSceneStarted();
#endif
#ifdef LUMI_HAVE_DESKTOP_HOST
    desktop_host::clearPlatformLog();
    desktop_host::clearQuitRequest();
#endif
}

void installDesktopHost(bool headless) {
#ifdef LUMI_HAVE_DESKTOP_HOST
    desktop_host::install(headless);
#else
    (void)headless;
#endif
}

void uninstallDesktopHost() {
#ifdef LUMI_HAVE_DESKTOP_HOST
    desktop_host::uninstall();
#endif
#ifdef LUMI_HAVE_HOST_BRIDGE
    HostRegistry::instance().unregisterAll();
    clearPlatformServices();
#endif
}

bool desktopQuitRequested() {
#ifdef LUMI_HAVE_DESKTOP_HOST
    return desktop_host::quitRequested();
#else
    return false;
#endif
}

void setPhysicsDebug(bool enabled) {
#ifdef LUMI_HAVE_PHYSICS_DEBUG
    setPhysicsDebugDraw(enabled);
#else
    if (enabled) engine::logWarning("--physics-debug: this build has no physics debug drawer");
#endif
}

void describeGlobals(nlohmann::json& out) {
    out = nlohmann::json::object();
#ifdef LUMI_HAVE_GLOBALS
    ::describeGlobals(out);
#endif
}

void describeHostCalls(nlohmann::json& out) {
    out = nlohmann::json::array();
#ifdef LUMI_HAVE_HOST_BRIDGE
    HostRegistry::instance().describeCalls(out);
#endif
}

void describePlatform(nlohmann::json& out) {
    out = nlohmann::json::object();
#ifdef LUMI_HAVE_DESKTOP_HOST
    desktop_host::describePlatformLog(out);
    // The title's back key hands the decision to the host; the desktop's host ends the program
    // (in the window), which a replay can only show as this flag.
    out["quit_requested"] = desktop_host::quitRequested();
#endif
    for (const char* list : {"opened_urls", "message_boxes", "saved_pictures"})
        if (!out.contains(list)) out[list] = nlohmann::json::array();
}

HostEntryResult callHostEntry(const std::string& entry, const std::vector<std::string>& args) {
    std::vector<std::string> names = hostEntryNames();
    if (std::find(names.begin(), names.end(), entry) == names.end()) return HostEntryResult::UnknownEntry;
#ifdef LUMI_HAVE_HOST_BRIDGE
    return ::callHostEntry(entry, args) ? HostEntryResult::Done : HostEntryResult::BadArguments;
#else
    return HostEntryResult::UnknownEntry;
#endif
}

std::vector<std::string> hostEntryNames() {
#ifdef LUMI_HAVE_HOST_BRIDGE
    return ::hostEntryNames();
#else
    return {};
#endif
}

}  // namespace lumi::links
