/*
 * Answers the game's host calls, and its requests for a browser or a message box, on the desktop.
 * install() puts handlers into the HostRegistry and passes openUrl() and showMessageBox() to the
 * platform services; these write to one shared log first and go on to the real desktop only when
 * the run is not headless. The log is guarded by a mutex and the quit flag is atomic, while the
 * headless and verbose flags are plain values that install() sets before it registers anything.
 * uninstall() must name the same methods as install(), because it clears them one by one.
 */
#include "desktop/desktop_host.h"

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <atomic>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/host_bridge.h"
#include "app/platform_services.h"
#include "engine/core/log.h"
#include "engine/core/recent_window.h"
#include "engine/platform/sdl_thread_exit.h"
#include "engine/storage/file_utils.h"

extern char** environ;

namespace {

// Guards g_log. It is not recursive, so code that holds it must not call record(), platformLog()
// or clearPlatformLog().
std::mutex g_mutex;
DesktopPlatformLog g_log;
// Stays set until clearQuitRequest(); neither install() nor uninstall() resets it.
std::atomic<bool> g_quit{false};
// Starts true, so a request that comes before install() is recorded but opens nothing.
bool g_headless = true;
bool g_verbose = false;

// JNI signatures: kVoid takes no argument, kText takes one string, and both return nothing.
constexpr const char* kVoid = "()V";
constexpr const char* kText = "(Ljava/lang/String;)V";

// The member pointers choose a list and its drop counter, so a caller must pass a matching pair.
// Appending and trimming happen under one lock, so a reader never sees the list between the two
// steps.
void record(std::vector<std::string> DesktopPlatformLog::*list, uint64_t DesktopPlatformLog::*dropped,
            const std::string& value) {
    std::lock_guard<std::mutex> lock(g_mutex);
    (g_log.*list).push_back(value);
    engine::keepRecent(g_log.*list, kMaxPlatformLog, g_log.*dropped);
}

// Starts the browser launcher with the address as its only argument: nothing in the address is
// ever read by a shell.
void launchBrowser(const std::string& url) {
#ifdef __EMSCRIPTEN__
    // In the page: a new tab, which gets no handle on the game's page.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
#else
    // A page's plain name means "beside the game's page", which only the browser build has.
    if (url.find(':') == std::string::npos) {
        engine::logWarning("desktop: not opening \"%s\": a page name with no page to find it beside",
                           url.c_str());
        return;
    }
    // argv needs writable char pointers, which the string's own buffer gives; the null entry ends
    // the list.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // Searches PATH for the program and passes on the game's environment, which the launcher needs
    // to find the display. The error comes back as the return value, not in errno.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        engine::logWarning("desktop: could not start xdg-open for %s (error %d)", url.c_str(), rc);
        return;
    }
    // Collect the launcher when it exits so it leaves no zombie behind.
    std::thread([pid] {
        // waitpid() blocks until the launcher exits, so it runs on a thread of its own. The pid is
        // captured by value because launchBrowser() has usually returned by then.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
#endif
}

void openUrl(const std::string& url) {
    // Recorded before the launch, so the log holds the address even when the launch is refused or
    // fails.
    record(&DesktopPlatformLog::opened_urls, &DesktopPlatformLog::dropped_opened_urls, url);
    engine::logInfo("desktop: open %s", url.c_str());
    if (!g_headless) launchBrowser(url);
}

void showMessageBox(const std::string& title, const std::string& text) {
    // Only the text goes into the log; the title is used for the box alone.
    record(&DesktopPlatformLog::message_boxes, &DesktopPlatformLog::dropped_message_boxes, text);
    engine::logInfo("desktop: message box \"%s\"", text.c_str());
    if (g_headless) return;
#ifdef __EMSCRIPTEN__
    // The page has no threads: the browser's own box, which the player closes.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) != 0)
        engine::logWarning("desktop: message box not shown: %s", SDL_GetError());
    return;
#endif
    // SDL's box waits for the player to close it; on its own thread the game plays on meanwhile.
    std::thread([title, text] {
        // Declared first so that it is destroyed last, after SDL_GetError() has been read; SDL
        // keeps that error text per thread.
        engine::SdlThreadExit releaseSdlStorage;
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) != 0)
            engine::logWarning("desktop: message box not shown: %s", SDL_GetError());
    }).detach();
}

// Sharing hands over a picture the game saved in its writable folder; only a plain file name is
// accepted, so the report can never point outside that folder.
void savedPicture(const std::vector<std::string>& args) {
    std::string name = args.empty() ? "" : args[0];
    // "cat.png" passes, while "../cat.png" fails on its slash. "." and ".." have no slash and need
    // their own tests, and a missing argument counts as an empty name.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        engine::logWarning("desktop: share asked for \"%s\", not a picture name", name.c_str());
        return;
    }
    const std::string& folder = engine::FileUtils::instance().writablePath();
    if (folder.empty()) {
        engine::logWarning("desktop: share asked for \"%s\", but there is no folder for the game's files",
                           name.c_str());
        return;
    }
    // Joined without a separator, so writablePath() has to end in a slash.
    std::string path = folder + name;
    // Recorded before the file is looked for, so the log shows the request even when the picture
    // is missing.
    record(&DesktopPlatformLog::saved_pictures, &DesktopPlatformLog::dropped_saved_pictures, path);
    // Opening for reading only tests that the file is there; nothing is read from it.
    if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb")) {
        SDL_RWclose(file);
        engine::logInfo("desktop: the picture to share was saved at %s", path.c_str());
    } else {
        engine::logWarning("desktop: the picture to share should be at %s, but it is not there",
                           path.c_str());
    }
}

struct Registration {
    HostRole role;
    const char* method;
    const char* signature;
};

// Calls the desktop answers by logging only (no ads, no promotion of other apps).
const Registration kLoggedOnly[] = {
    {HostRole::HostActivity, "showMore", kVoid},
    {HostRole::HostActivity, "hideMore", kVoid},
    {HostRole::HostActivity, "mainScreenTrue", kVoid},
    {HostRole::HostActivity, "mainScreenFalse", kVoid},
    {HostRole::HostActivity, "adshow", kVoid},
    {HostRole::AdsActivity, "hideRectAd", kVoid},
    {HostRole::AdsActivity, "showInterstitialAd", kVoid},
    {HostRole::Bridge, "taskbarRemoveCallback", kVoid},
};

}  // namespace

namespace desktop_host {

void install(bool headless, bool verbose) {
    g_headless = headless;
    g_verbose = verbose;
    HostRegistry& registry = HostRegistry::instance();
    for (const Registration& r : kLoggedOnly) {
        std::string method = r.method;
        registry.registerMethod(
            hostClassPath(r.role), r.method, r.signature, [method](const std::vector<std::string>&) {
                if (g_verbose) engine::logInfo("desktop host: %s (nothing to do here)", method.c_str());
            });
    }
    registry.registerMethod(hostClassPath(HostRole::HostActivity), "getInstance", kVoid,
                            [](const std::vector<std::string>&) {
                                engine::logInfo("desktop host: the title's back key, quitting");
                                // Only raises the flag and returns into the game; the program ends
                                // when its loop polls quitRequested().
                                g_quit = true;
                            });
    registry.registerMethod(hostClassPath(HostRole::HostActivity), "call_multilang", kText,
                            [](const std::vector<std::string>& args) {
                                // Does not go through record(): only the latest language is kept,
                                // so there is no list to trim.
                                std::lock_guard<std::mutex> lock(g_mutex);
                                g_log.language = args.empty() ? "" : args[0];
                            });
    registry.registerMethod(hostClassPath(HostRole::Bridge), "SaveImageAndroidJNI", kText, savedPicture);

    setPlatformServices(PlatformServices{openUrl, showMessageBox});
}

// Registers null handlers under the same class, method and signature, so a method added to
// install() needs its line here too, unless it is in kLoggedOnly. The log, the quit flag and the
// headless setting are left as they were.
void uninstall() {
    HostRegistry& registry = HostRegistry::instance();
    for (const Registration& r : kLoggedOnly)
        registry.registerMethod(hostClassPath(r.role), r.method, r.signature, nullptr);
    registry.registerMethod(hostClassPath(HostRole::HostActivity), "getInstance", kVoid, nullptr);
    registry.registerMethod(hostClassPath(HostRole::HostActivity), "call_multilang", kText, nullptr);
    registry.registerMethod(hostClassPath(HostRole::Bridge), "SaveImageAndroidJNI", kText, nullptr);
    clearPlatformServices();
}

bool quitRequested() { return g_quit; }
void clearQuitRequest() { g_quit = false; }

DesktopPlatformLog platformLog() {
    // The copy is made before the lock is released, so the caller can walk the result without
    // locking.
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_log;
}

void clearPlatformLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log = DesktopPlatformLog{};
}

void describePlatformLog(nlohmann::json& out) {
    // Works on a copy so that the JSON is built without holding the lock. The language is not
    // written.
    DesktopPlatformLog log = platformLog();
    out["opened_urls"] = log.opened_urls;
    out["message_boxes"] = log.message_boxes;
    out["saved_pictures"] = log.saved_pictures;
    out["dropped"] = {{"opened_urls", log.dropped_opened_urls},
                      {"message_boxes", log.dropped_message_boxes},
                      {"saved_pictures", log.dropped_saved_pictures}};
}

}  // namespace desktop_host
