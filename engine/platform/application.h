#pragma once
// The SDL application runner: the window (or the offscreen one of headless runs), the event pump
// that turns SDL input into the Director's touches and keys, the frame loop, and screenshots.
//
// It knows nothing of the game: whoever starts it passes call-backs for going to the background,
// coming back, and for work before each frame.
//
// Window mode: a resizable window (title "Lumi's Supermarket", HiDPI-aware) whose first size fits
// the screen it opens on (firstWindowSize), F11 toggles fullscreen, a real 60 fps loop with the
// measured frame time clamped to 0.1 s. Headless: SDL's "offscreen" video driver gives the same
// OpenGL renderer without a display; the caller steps fixed 1/60 s frames. Both draw through the
// same code (renderFrame).
//
// Drawing keeps the design area's shape in any window (Director::fitMode, set from the config):
// the largest centred rectangle of the design's shape, a quiet border round it.
//
// Input mapping: the left mouse button is touch 0; each finger gets its own touch id from 1 up;
// positions go through Director::windowPixelToDesign, the same design area the drawing uses.
// Escape and the Android back key are KeyCode::Back. Mouse events SDL synthesises from fingers
// are ignored (the finger already counts). Minimising the window calls onEnterBackground,
// restoring it onEnterForeground.
//
// Graphics: the OpenGL renderer (OpenGL ES 2 next). Where neither can be had, a window falls back
// to SDL's software renderer with a warning, when allowSoftwareFallback is set; headless runs never
// fall back, so that their pictures are the same everywhere.

#include <SDL2/SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/viewport.h"
#include "engine/render/draw_list.h"

namespace engine {

class FrameStats;
class SdlRenderer;

// The drawing surface the game asks for before the window exists (bits per channel, depth,
// stencil, multisampling). Depth and stencil are left out of the window while the renderer uses
// neither (SDL's 2-D renderer does not): they would only take memory.
struct SurfaceAttributes {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

struct ApplicationConfig {
    bool headless = false;
    SurfaceAttributes surface;
    // Window size in screen points; 0 x 0 (window mode): firstWindowSize of the screen's usable area.
    // Headless runs without a size get 1024 x 768.
    int width = 1024;
    int height = 768;
    std::string title = "Lumi's Supermarket";
    bool fullscreen = false;
    FitMode fit = FitMode::KeepShape;
    // A PNG for the window's icon ("" none; a file that cannot be read is logged and skipped).
    std::string iconFile;
    // Window mode only: use SDL's software renderer when no OpenGL renderer can be made.
    bool allowSoftwareFallback = true;
    // Headless frames are only drawn when asked (screenshots, renderFrame); set this to draw every
    // stepped frame as the window does.
    bool drawEveryHeadlessFrame = false;
};

struct ApplicationCallbacks {
    std::function<void()> onEnterBackground;     // window minimised
    std::function<void()> onEnterForeground;     // window restored after a minimise
    std::function<void(double dt)> beforeFrame;  // each frame, before the Director steps
    std::function<void()> onQuit;                // the window was closed
};

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Opens the window (or the offscreen one) and the renderer. false (with a log line) when SDL
    // cannot give an OpenGL renderer.
    bool init(const ApplicationConfig& config, ApplicationCallbacks callbacks = {});
    // The one running application (nullptr when none).
    static Application* current();

    // --- the loop --------------------------------------------------------------------------------
    // Window mode: runs until the window closes or quit() is called; returns the exit status.
    int run();
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // One frame: pump events, step the Director by dt, draw (see drawEveryHeadlessFrame), present.
    void frame(double dt);
    // Headless: one fixed 1/60 s frame.
    void stepHeadless() { frame(1.0 / 60.0); }
    // Waits until the next frame is due, `frameStart` (a performance-counter value) being the
    // start of the one just run: the window loop's pacing, for loops that step frames themselves.
    // In the window, whose present waits for the display's refresh, the display keeps time and
    // nothing is added: sleeping on top of its wait drifts against it and every so often misses a
    // refresh. When presents stop waiting (three frames in a row faster than half the interval:
    // no vsync there), frames are due on a steady clock, one animation interval apart (not an
    // interval after each frame's end, which gathers every late wake-up into the next frame); the
    // wait sleeps to just short of the moment and then watches the clock. A frame that ran late
    // starts the next at once, and one late by more than an interval starts the count again.
    // Every 120 paced frames one runs unpaced, to see whether the display keeps time again.
    void paceFrame(uint64_t frameStart);

    // --- statistics ------------------------------------------------------------------------------
    // Every frame from now on is measured into `stats` (nullptr stops), under the name
    // `screenName` returns after the frame's logic (the running scene's class when not given).
    // Headless frames that are not drawn still count their drawn area (the scene is visited).
    void setFrameStats(FrameStats* stats, std::function<std::string()> screenName = {});

    // --- events ----------------------------------------------------------------------------------
    // Handles every queued SDL event. false once a quit was requested.
    bool pumpEvents();
    // Handles one event (the pump calls it; tests feed synthetic events).
    void handleEvent(const SDL_Event& event);

    // --- drawing ---------------------------------------------------------------------------------
    // Draws the running scene into the window's back buffer (no present).
    void renderFrame();
    // Draws the current frame and saves it as PNG (window pixels). false and a log line on failure.
    bool saveScreenshot(const std::string& path);
    // Draws the current frame and returns its pixels (RGBA, top row first).
    bool captureFrame(std::vector<uint8_t>& rgba, int& width, int& height);

    // --- window ----------------------------------------------------------------------------------
    SDL_Window* window() const { return window_; }
    SdlRenderer* renderer() const { return renderer_.get(); }
    bool isHeadless() const { return config_.headless; }
    bool isFullscreen() const;
    void toggleFullscreen();
    bool isMinimized() const { return minimized_; }
    // Tells the Director the window's current size (the pump does it on every resize).
    void updateWindowSize();

    // The frame time the window loop measured for `elapsedSeconds` of wall time.
    static double clampFrameTime(double elapsedSeconds);
    // The first size of a window on a screen whose usable area is `usable` points: the design's
    // shape, at most 90% of the usable height and width (at least 320 x 240).
    static void firstWindowSize(Size usable, Size design, int& width, int& height);

private:
    void shutdown();
    void setIcon();
    void uploadAhead();
    void recordFrame(uint64_t start, uint64_t afterLogic, uint64_t afterDraw, uint64_t end, bool drawn);
    int touchIdForFinger(SDL_FingerID finger, bool create);
    Vec2 mouseToDesign(int x, int y) const;

    ApplicationConfig config_;
    ApplicationCallbacks callbacks_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    bool quitRequested_ = false;
    bool minimized_ = false;
    // The window's icon is read after the first frame is on screen (decoding it held that frame
    // back by a millisecond); nothing shows it before then.
    bool iconPending_ = false;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    DrawList drawList_;
    int nextFingerTouch_ = 1;
    FrameStats* stats_ = nullptr;
    std::function<std::string()> screenName_;
    uint64_t lastFrameStart_ = 0;
    std::deque<std::string> uploads_;  // preloaded pictures waiting for their upload
    bool trimPending_ = false;
    uint64_t nextFrameDue_ = 0;  // performance-counter value; 0: not counting yet
    // Window pacing (see paceFrame): whether the display's refresh keeps time, fast frames seen
    // meanwhile, frames paced by the loop since the display was last tried, and whether this frame
    // is such a try.
    static constexpr int kFastFramesToPaceOurselves = 3;
    static constexpr int kFramesBeforeProbingDisplay = 120;
    bool displayKeepsTime_ = true;
    int fastFrames_ = 0;
    int framesPacedOurselves_ = 0;
    bool probingDisplay_ = false;
};

}  // namespace engine
