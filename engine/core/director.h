#pragma once
// The director: the scene stack, the frame loop and the engine's shared services.
//
// A frame (stepFrame): tasks posted from other threads run, then (unless the loop is paused)
// actions step, per-frame updates run, timers fire, pending scene changes apply, and nodes removed
// during the frame are destroyed. Scene changes requested during a frame take effect at its end: a
// replaced or popped scene is destroyed then, a covered scene is paused (its nodes stop running)
// and resumes with its remaining times when it is shown again.
//
// Pausing the loop (the host's PauseView, going to the background) stops all time: no actions,
// updates or timers, and game time stands still. Resuming goes on where time stopped.
//
// Coordinates: the design resolution is 1024 x 768 points. It is shown in the largest rectangle of
// its shape the window holds, centred, with a border round it (FitMode::KeepShape, the default), or
// stretched over the whole window on both axes (FitMode::Stretch). winSize() is always the design
// size: nothing the game computes depends on the window's shape.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/actions/action_manager.h"
#include "engine/core/geometry.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/viewport.h"
#include "engine/input/event_dispatcher.h"

namespace engine {

class Director {
public:
    static Director& instance();

    // --- scenes ----------------------------------------------------------------------------------
    void runWithScene(std::unique_ptr<Scene> scene);
    void replaceScene(std::unique_ptr<Scene> scene);
    void pushScene(std::unique_ptr<Scene> scene);
    void popScene();
    // The scene that is shown (a transition while one runs). nullptr before the first scene.
    Scene* runningScene() const;
    // Bottom first.
    std::vector<Scene*> sceneStack() const;

    // --- the frame loop --------------------------------------------------------------------------
    void stepFrame(double dt);
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Game time since start (stands still while paused) and frames run.
    double totalTime() const { return totalTime_; }
    uint64_t frameCount() const { return frame_; }
    // Index of the frame being run (during stepFrame) or the last one run.
    uint64_t currentFrame() const { return frame_; }
    bool inFrame() const { return inFrame_; }

    // Any thread may post; tasks run on the main thread at the start of the next frame, in order.
    void post(std::function<void()> task);

    // --- geometry --------------------------------------------------------------------------------
    Size winSize() const { return designSize_; }
    Size visibleSize() const { return designSize_; }
    Vec2 visibleOrigin() const { return {0.0f, 0.0f}; }
    void setDesignResolution(Size size) { designSize_ = size; }
    Size designResolution() const { return designSize_; }
    // The real window in pixels (the unit of its input events).
    void setWindowSizeInPixels(Size size) { windowPixels_ = size; }
    Size windowSizeInPixels() const { return windowPixels_; }
    // How the design area fills the window (reset() brings back KeepShape).
    void setFitMode(FitMode mode) { fitMode_ = mode; }
    FitMode fitMode() const { return fitMode_; }
    // The design area in the window (window pixels, origin top left).
    Rect designViewportInWindow() const { return designViewport(windowPixels_, designSize_, fitMode_); }
    // Window pixel (origin top left, y down) to design point (origin bottom left, y up), through
    // the design area; a pixel of the border gives a point outside 0..1024 x 0..768.
    Vec2 windowPixelToDesign(Vec2 pixel) const;
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double animationInterval() const { return animationInterval_; }

    // --- services --------------------------------------------------------------------------------
    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    EventDispatcher& eventDispatcher() { return dispatcher_; }
    Random& random() { return random_; }

    // Hands a removed node over for destruction at the end of the frame (or at once between
    // frames, after the current dispatch returns).
    void retire(std::unique_ptr<Node> node);

    // Ends every scene and clears every service: a fresh engine (tests, shutdown).
    void reset();

private:
    Director() = default;
    ~Director() { reset(); }
    enum class Change { Replace, Push, Pop };
    struct PendingChange {
        Change kind;
        std::unique_ptr<Scene> scene;
    };
    void applySceneChanges();
    void purgeRetired();
    void runTasks();
    friend class TransitionScene;
    // Used by a finishing transition: its incoming scene takes its place without entering again.
    void completeTransition(TransitionScene* transition);

    std::vector<std::unique_ptr<Scene>> stack_;
    std::vector<PendingChange> pending_;
    std::vector<std::unique_ptr<Node>> retired_;
    TransitionScene* finishedTransition_ = nullptr;

    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher dispatcher_;
    Random random_;

    std::mutex tasksMutex_;
    std::deque<std::function<void()>> tasks_;

    Size designSize_{1024.0f, 768.0f};
    Size windowPixels_{1024.0f, 768.0f};
    FitMode fitMode_ = FitMode::KeepShape;
    double animationInterval_ = 1.0 / 60.0;
    bool paused_ = false;
    bool inFrame_ = false;
    double totalTime_ = 0.0;
    uint64_t frame_ = 0;
};

}  // namespace engine
