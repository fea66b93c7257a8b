#pragma once
// The privacy policy is a page the game ships in its pack ("privacy.html"): the game collects
// nothing, stores only its settings on the device and has no network code. The parental gate asks
// the platform to open the address below (platformOpenUrl).
//
// The address is a setting of the program that runs the game. By default it is the page's own
// name, which a browser resolves beside the game's page (the browser build copies the page next
// to index.html); the desktop sets the page's file:// address in the pack it found.
//
// Main thread only.

#include <string>

// The page's name in the pack.
inline constexpr const char* kPrivacyPageName = "privacy.html";

// The address the gate opens.
const std::string& privacyPolicyAddress();
void setPrivacyPolicyAddress(std::string address);

// "file:///a/b%20c.html" for "/a/b c.html": an absolute path as a file address, every byte that
// is not plain in a path percent-encoded. "" for a path that is not absolute.
std::string fileAddressOf(const std::string& absolutePath);
