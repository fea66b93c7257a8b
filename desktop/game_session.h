#pragma once
// One run of the game in this process: the asset search paths, the settings store, the sound
// backend, the random seed, the launch handlers, and the frames, touches and keys that drive it.
// The headless command line, the window and the C++ game tests all play through this class, so
// they share one code path.
//
// Headless sessions run fixed 1/60 s frames, use the recording sound backend, a fresh temporary
// folder for the settings store (unless one is given) and for the pictures the game saves, and
// read no clock: the same seed and inputs give the same state, frame by frame.
//
// The engine is a set of process-wide singletons, so only one session exists at a time; creating
// one resets the engine (Director::reset) and every record the dump shows.

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/dump.h"
#include "desktop/host_entries.h"
#include "engine/core/geometry.h"

class AppDelegate;

namespace engine {
class Application;
class FrameStats;
class RecordingBackend;
class SoundBackend;
}  // namespace engine

namespace lumi {

struct SessionOptions {
    bool headless = true;
    // Searched in order before the built pack (--assets).
    std::vector<std::string> assetDirs;
    // The built asset pack ("" : none).
    std::string packDir;
    // The settings file. "" : headless runs get a fresh temporary file (removed with the session),
    // the window the user's data folder.
    std::string storePath;
    uint32_t seed = 1;
    bool physicsDebug = false;
    // The window: first size (0 x 0: fit the screen; headless: 1024 x 768), fullscreen at the
    // start, the design stretched over the whole window instead of keeping its shape.
    int windowWidth = 0;
    int windowHeight = 0;
    bool fullscreen = false;
    bool stretch = false;
    // Log the host calls the desktop has nothing to do for.
    bool verbose = false;
    // Headless: open the offscreen renderer at once instead of at the first screenshot. Render
    // textures (the title's share picture, the mop's floor) only draw when a renderer exists.
    bool startRenderer = false;
    // Decode sound lengths so that effects stop "playing" when they are over (recording backend).
    bool probeSoundLengths = true;
    // Measure every frame (frame_stats.h); writeStats() saves the figures.
    bool collectStats = false;
    // Headless: draw and present every frame as the window does (the timing is then real).
    bool drawEveryFrame = false;
    // Scripted frames in a window wait out the rest of each 1/60 s, as the window's own loop does.
    bool paceFrames = false;
};

// What launching, going to the background and coming back do. By default the game's own handlers
// (AppDelegate); tests may run a small scene of their own instead.
struct LaunchHandlers {
    std::function<void()> launch;
    std::function<void()> background;
    std::function<void()> foreground;
};

class GameSession {
public:
    static constexpr double kFrameTime = 1.0 / 60.0;

    explicit GameSession(SessionOptions options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // The session that exists (nullptr when none).
    static GameSession* current();

    const SessionOptions& options() const { return options_; }

    // --- before launch ---------------------------------------------------------------------------
    void setSeed(uint32_t seed);
    void storeBool(const std::string& key, bool value);
    void storeInt(const std::string& key, int value);
    void storeFloat(const std::string& key, float value);
    void storeDouble(const std::string& key, double value);
    void storeString(const std::string& key, const std::string& value);

    // Replaces the game's launch handlers (before launch).
    void setLaunchHandlers(LaunchHandlers handlers);

    // --- playing ---------------------------------------------------------------------------------
    // Runs the launch handler once; later calls do nothing. Every command below launches first.
    void launch();
    bool isLaunched() const { return launched_; }

    void frames(int64_t count);
    void wait(double seconds);

    // Touch 0, in design points; delivered at once (before the next frame).
    void down(engine::Vec2 p) { down(0, p); }
    void move(engine::Vec2 p) { move(0, p); }
    void up(engine::Vec2 p) { up(0, p); }
    // Any finger (0 is the mouse's). Cancel: the system takes the finger away where it is.
    void down(int finger, engine::Vec2 p);
    void move(int finger, engine::Vec2 p);
    void up(int finger, engine::Vec2 p);
    void cancel(int finger);
    // Down, one frame, up.
    void tap(engine::Vec2 p);
    // Down at `from`; then `frameCount` frames, each followed by one move along the line (the last
    // one at `to`); up at `to`.
    void drag(engine::Vec2 from, engine::Vec2 to, int64_t frameCount);
    bool isTouchDown() const { return fingers_.count(0) != 0; }
    // The fingers the script has down (finger 0 included), lowest first.
    std::vector<int> fingersDown() const {
        std::vector<int> out;
        for (const auto& [finger, at] : fingers_) out.push_back(finger);
        return out;
    }

    void keyBack();
    void background();
    void foreground();
    // Customer `number` waiting at `spot` on the hub (Level_Screen::seatCustomer). False, with a
    // log line, when the hub is not the running screen.
    bool seatCustomer(int number, int spot);

    HostEntryResult host(const std::string& entry, const std::vector<std::string>& args);

    // --- inspection ------------------------------------------------------------------------------
    DumpJson dump() const;
    std::string dumpText() const;
    // Writes the dump; false with `error` set when the file cannot be written.
    bool writeDump(const std::string& path, std::string& error) const;
    // Draws the current frame and writes it as PNG. `unwritable` tells a path that cannot be
    // written from a renderer that cannot draw.
    bool screenshot(const std::string& path, std::string& error, bool* unwritable = nullptr);
    bool captureFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // The frame statistics so far (nullptr unless collectStats), and writing them as JSON; false
    // with `error` set when there are none or the file cannot be written.
    const engine::FrameStats* stats() const { return stats_.get(); }
    bool writeStats(const std::string& path, std::string& error) const;
    // What the statistics call the screen on show: the running scene's class, and an overlay or
    // popup over it ("Trolly_view + complated_screen").
    static std::string screenName();

    uint64_t frame() const { return frame_; }
    engine::RecordingBackend* sound() const { return recorder_; }
    const std::string& storePath() const { return storePath_; }
    // The folder the game writes its pictures into (ends in '/').
    const std::string& writablePath() const { return writablePath_; }

    // The SDL application (offscreen in headless runs); created on first use. nullptr when SDL
    // cannot give a renderer.
    engine::Application* application();
    bool hasApplication() const { return app_ != nullptr; }

    // --- the window ------------------------------------------------------------------------------
    // Launches and plays in the window until it closes (window sessions). Returns the exit status.
    int runWindow();
    // Window sessions: starts opening the sound device on a thread (after the first frame; later
    // calls do nothing). Until it is open, sounds go to the silent start-up backend.
    void openSoundDevice();

private:
    void stepFrame();
    // Writes `text` as the whole file; false with `error` set when it cannot.
    static bool writeTextFile(const std::string& path, const std::string& text, std::string& error);
    // Puts the opened sound device in place, when it is ready (or, with `wait`, once it is).
    void installSoundDevice(bool wait);
    void ensureLaunched() {
        if (!launched_) launch();
    }

    SessionOptions options_;
    LaunchHandlers handlers_;
    std::unique_ptr<AppDelegate> app_handlers_;
    std::unique_ptr<engine::FrameStats> stats_;
    std::unique_ptr<engine::Application> app_;
    bool appFailed_ = false;
    engine::RecordingBackend* recorder_ = nullptr;
    std::string tempDir_;
    std::string storePath_;
    std::string writablePath_;
    bool launched_ = false;
    bool soundOpened_ = false;
    uint64_t windowFrames_ = 0;
    std::future<std::unique_ptr<engine::SoundBackend>> soundDevice_;
    std::map<int, engine::Vec2> fingers_;  // the fingers the script put down, where they are
    uint64_t frame_ = 0;
};

}  // namespace lumi
