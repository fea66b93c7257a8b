/*
 * Holds one process-wide set of platform callbacks and routes requests through it: an address is
 * checked first, then passed to the installed callback, or logged when none is set.
 */
#include "app/platform_services.h"

#include <utility>

#include "engine/core/log.h"

namespace {

// Built on first call, so it can be installed into at any point of start-up.
PlatformServices& services() {
    static PlatformServices installed;
    return installed;
}

bool isWebAddress(const std::string& url) {
    auto startsWith = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    // Control characters have no place in an address and could confuse the browser's launcher.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

void setPlatformServices(PlatformServices installed) { services() = std::move(installed); }

void clearPlatformServices() { services() = PlatformServices{}; }

void platformOpenUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        engine::logWarning("platform: refusing to open \"%s\": not a web address", url.c_str());
        return;
    }
    if (!services().openUrl) {
        engine::logInfo("platform: no browser to open %s", url.c_str());
        return;
    }
    services().openUrl(url);
}

void platformShowMessageBox(const std::string& title, const std::string& text) {
    if (!services().showMessageBox) {
        engine::logInfo("platform: message box \"%s\" (nowhere to show it)", text.c_str());
        return;
    }
    services().showMessageBox(title, text);
}
