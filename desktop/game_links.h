#pragma once
// Where the desktop program meets the game's application shell: the launch handlers, the globals,
// the host bridge and the desktop's own host services. Everything the session and the dump need
// from app/ goes through here, so the rest of desktop/ stays independent of how the shell is laid
// out.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/platform/application.h"

namespace lumi::links {

// The game's launch handler object (AppDelegate) and its three handlers.
class AppHandlers {
public:
    AppHandlers();
    ~AppHandlers();
    AppHandlers(const AppHandlers&) = delete;
    AppHandlers& operator=(const AppHandlers&) = delete;

    bool didFinishLaunching();
    void didEnterBackground();
    void willEnterForeground();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The thread that calls this runs the game (the host bridge hands other threads' calls to it).
void noteMainThread();
// Starts decoding what the game's first frame shows (before the window opens, which takes a while).
void preloadLaunchPictures();
// The drawing surface the game asks for.
engine::SurfaceAttributes surfaceAttributes();

// Puts the shell's process-wide state back to a fresh program's for a new session: every global,
// the host call log, the desktop's platform log and quit request, the first-scene note of the
// bridge.
void resetShellRecords();

// Registers the desktop's answers to the host operations and the platform services (browser,
// message box). Headless runs only record what would have been opened or shown.
// `verbose`: also log the host calls the desktop has nothing to do for.
void installDesktopHost(bool headless, bool verbose = false);
void uninstallDesktopHost();
// The desktop host asked the program to end (the title's back key goes to the host, which closes).
bool desktopQuitRequested();

// Physics debug drawing on or off (--physics-debug).
void setPhysicsDebug(bool enabled);

// Every global of the application shell by its own name.
void describeGlobals(nlohmann::json& out);
// The outgoing host calls, in order: [{t, role, method, signature, args, found}].
void describeHostCalls(nlohmann::json& out);
// Older host calls the bounded call log no longer holds.
uint64_t droppedHostCalls();
// The desktop's platform log: {opened_urls, message_boxes, saved_pictures}, lists of strings.
void describePlatform(nlohmann::json& out);

// An incoming host entry point by name with text arguments (arrays as comma lists).
enum class HostEntryResult { Done, UnknownEntry, BadArguments };
HostEntryResult callHostEntry(const std::string& entry, const std::vector<std::string>& args);
std::vector<std::string> hostEntryNames();

}  // namespace lumi::links
