#pragma once
// Services of the platform the game uses directly (not through the host application): opening an
// address in the browser and a message box. The program that runs the game installs them at
// start-up (desktop/desktop_host.h); until then a request is only logged.
//
// Main thread only.

#include <functional>
#include <string>

struct PlatformServices {
    std::function<void(const std::string& url)> openUrl;
    std::function<void(const std::string& title, const std::string& text)> showMessageBox;
};

void setPlatformServices(PlatformServices services);
void clearPlatformServices();

// Handed on: http and https addresses, and the privacy page's address (app/privacy_page.h: a file
// address on the desktop, the page's name in the browser); anything else is logged and dropped.
void platformOpenUrl(const std::string& url);
// Never waits for the box to be closed.
void platformShowMessageBox(const std::string& title, const std::string& text);
