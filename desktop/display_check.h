#pragma once
// Whether a windowed run has a display to open its window on. Without one SDL would fall back to
// its offscreen driver and the game would play, unseen, until killed; the program says so and
// stops instead. --headless is the only way to play without a display.
//
// A display is an X server answering at DISPLAY's address, or a Wayland compositor answering at
// WAYLAND_DISPLAY's socket. SDL_VIDEODRIVER naming x11 or wayland narrows the look to that one;
// naming offscreen or dummy (drivers that show no window) is refused; naming another driver
// (kmsdrm on a console ...) leaves the choice to SDL.

#include <functional>
#include <string>

namespace lumi {

inline constexpr const char* kNoDisplayMessage =
    "no display: set DISPLAY or WAYLAND_DISPLAY, or use --headless";

struct DisplayCheck {
    bool ok = false;
    // The SDL video driver the window must use ("x11", "wayland"), so that SDL cannot fall back to
    // an invisible one; "" leaves SDL_VIDEODRIVER as it is.
    std::string driver;
    std::string message;  // why not, when !ok
};

// `env` reads an environment variable (nullptr when unset); an empty value counts as unset.
DisplayCheck checkDisplay(const std::function<const char*(const char*)>& env);

// An X display name ("[host]:N[.S]", "unix:N", "tcp/host:N") whose server accepts a connection.
bool xServerAnswers(const std::string& display);
// A Wayland socket (a name under `runtimeDir`, or an absolute path) that accepts a connection.
bool waylandAnswers(const std::string& name, const char* runtimeDir);

}  // namespace lumi
