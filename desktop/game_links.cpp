/*
 * Passes the requests of the session and the dump on to the game's shell and to the desktop host,
 * keeping no state of its own beyond the delegate inside AppHandlers. A session first notes its
 * main thread, then clears the old records and installs the host. Creating AppHandlers comes later
 * and must precede didFinishLaunching, since it sets the title maker. The describe functions
 * replace whatever their argument held.
 */
#include "desktop/game_links.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "activities/produce/produce_tables.h"
#include "app/app_delegate.h"
#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/platform_services.h"
#include "app/scene_links.h"
#include "app/screen_pictures.h"
#include "desktop/desktop_host.h"
#include "engine/core/log.h"
#include "physics/debug_draw.h"
#include "screens/title/main_screen.h"

namespace lumi::links {

// --- the launch handlers -----------------------------------------------------------------------------

struct AppHandlers::Impl {
    AppDelegate delegate;
};

AppHandlers::AppHandlers() : impl_(std::make_unique<Impl>()) {
    // The shell sits below the screens: it is told how to build the title it hands over to.
    setTitleSceneMaker([] { return Main_Screen::createScene(); });
}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
AppHandlers::~AppHandlers() = default;

bool AppHandlers::didFinishLaunching() { return impl_->delegate.applicationDidFinishLaunching(); }
void AppHandlers::didEnterBackground() { impl_->delegate.applicationDidEnterBackground(); }
void AppHandlers::willEnterForeground() { impl_->delegate.applicationWillEnterForeground(); }

// --- records -------------------------------------------------------------------------------------------

void preloadLaunchPictures() { screen_pictures::preload(screen_pictures::launch()); }

void noteMainThread() { setHostBridgeMainThread(); }

// The attributes come from a static function, so a headless session can open its renderer before
// any AppHandlers exists.
engine::SurfaceAttributes surfaceAttributes() {
    GLContextAttrs attrs = AppDelegate::glContextAttrs();
    engine::SurfaceAttributes surface;
    surface.redBits = attrs.redBits;
    surface.greenBits = attrs.greenBits;
    surface.blueBits = attrs.blueBits;
    surface.alphaBits = attrs.alphaBits;
    surface.depthBits = attrs.depthBits;
    surface.stencilBits = attrs.stencilBits;
    surface.multisamplingCount = attrs.multisamplingCount;
    return surface;
}

// GameSession calls this at both its start and its end, so nothing recorded in one session reaches
// the next in the same process.
void resetShellRecords() {
    // A session is a fresh program: the host's notices from an earlier one are gone too.
    resetGlobals();
    resetProduceTables();
    HostRegistry::instance().clearCallLog();
    resetFirstSceneStarted();
    desktop_host::clearPlatformLog();
    desktop_host::clearQuitRequest();
}

void installDesktopHost(bool headless, bool verbose) { desktop_host::install(headless, verbose); }

void uninstallDesktopHost() {
    desktop_host::uninstall();
    HostRegistry::instance().unregisterAll();
    clearPlatformServices();
}

bool desktopQuitRequested() { return desktop_host::quitRequested(); }

void setPhysicsDebug(bool enabled) { setPhysicsDebugDraw(enabled); }

void describeGlobals(nlohmann::json& out) {
    // The call below needs its leading "::". Without it the name would mean this function, which
    // would call itself without end.
    out = nlohmann::json::object();
    ::describeGlobals(out);
    describeProduceTables(out);
}

void describeHostCalls(nlohmann::json& out) {
    out = nlohmann::json::array();
    HostRegistry::instance().describeCalls(out);
}

uint64_t droppedHostCalls() { return HostRegistry::instance().droppedCalls(); }

void describePlatform(nlohmann::json& out) {
    out = nlohmann::json::object();
    desktop_host::describePlatformLog(out);
    // Guarantees that the three lists exist, empty if need be, so readers need not test for them.
    for (const char* list : {"opened_urls", "message_boxes", "saved_pictures"})
        if (!out.contains(list)) out[list] = nlohmann::json::array();
    // The title's back key hands the decision to the host; the desktop's host ends the program
    // (in the window), which a replay can only show as this flag.
    out["quit_requested"] = desktop_host::quitRequested();
}

HostEntryResult callHostEntry(const std::string& entry, const std::vector<std::string>& args) {
    // The name is checked first because the shell's callHostEntry answers only true or false. Once
    // the name is known to exist, false can be reported as BadArguments.
    std::vector<std::string> names = hostEntryNames();
    if (std::find(names.begin(), names.end(), entry) == names.end()) return HostEntryResult::UnknownEntry;
    return ::callHostEntry(entry, args) ? HostEntryResult::Done : HostEntryResult::BadArguments;
}

std::vector<std::string> hostEntryNames() { return ::hostEntryNames(); }

}  // namespace lumi::links
