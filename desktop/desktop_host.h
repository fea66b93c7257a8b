#pragma once
// The desktop's side of the host bridge: the host methods the game may call, and the platform
// services it uses directly (browser, message box).
//
// There are no ads and no other apps to promote on the desktop: those calls are logged and do
// nothing. The title's back key ("getInstance") asks the desktop to quit; the main loop reads
// desktop_host::quitRequested(). Sharing ("SaveImageAndroidJNI") reports where the picture was saved;
// "call_multilang" records the language. A web address opens in the desktop's browser (xdg-open,
// started directly, never through a shell); a message box is logged and, in the window, shown
// without holding up the game. Headless runs only record both.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct DesktopPlatformLog {
    std::vector<std::string> opened_urls;
    std::vector<std::string> message_boxes;
    std::vector<std::string> saved_pictures;  // full paths
    std::string language;                     // the last "call_multilang" text ("" none yet)
    // Each list keeps its recent kMaxPlatformLog items; how many older ones were dropped.
    uint64_t dropped_opened_urls = 0;
    uint64_t dropped_message_boxes = 0;
    uint64_t dropped_saved_pictures = 0;
};
inline constexpr size_t kMaxPlatformLog = 256;

namespace desktop_host {

// Registers the host methods and installs the platform services. `headless`: record only, open
// no browser and show no box. `verbose`: log the calls the desktop has nothing to do for too
// (otherwise they only go into the host call log).
void install(bool headless, bool verbose = false);
// Removes what install registered (tests, the end of a session).
void uninstall();

// The title's back key asked the program to end.
bool quitRequested();
void clearQuitRequest();

DesktopPlatformLog platformLog();
void clearPlatformLog();
// {"opened_urls": [...], "message_boxes": [...], "saved_pictures": [...],
//  "dropped": {"opened_urls": n, "message_boxes": n, "saved_pictures": n}}
void describePlatformLog(nlohmann::json& out);

}  // namespace desktop_host
