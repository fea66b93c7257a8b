/*
 * Runs the game's main loop and keeps the stack of scenes whose last entry is the one on show.
 * Scene requests go into a queue: outside a frame's update they are applied at once, during it
 * they wait until actions and scheduled callbacks have run. Scenes that leave the stack are
 * retired rather than deleted, so a scene can ask for its own removal and still return from the
 * call; stepFrame and reset destroy them later. Other threads can hand in work through post, whose
 * task list has its own lock; the scene stack and queue have none.
 */
#include "engine/core/director.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/storage/settings_store.h"

namespace engine {

Director& Director::instance() {
    // Built on the first call; the language makes that first construction thread-safe.
    static Director director;
    return director;
}

// --- scenes ----------------------------------------------------------------------------------------

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    if (!scene) {
        logError("runWithScene: no scene (its creation failed)");
        return;
    }
    // With a scene on the stack or a change already queued, the new scene must take its turn
    // behind them, so it goes through the queue.
    if (!stack_.empty() || !pending_.empty()) {
        replaceScene(std::move(scene));
        return;
    }
    // The first scene starts at once so that a fresh program has something to show.
    stack_.push_back(std::move(scene));
    stack_.back()->onEnter();
}

void Director::replaceScene(std::unique_ptr<Scene> scene) {
    if (!scene) {
        logError("replaceScene: no scene (its creation failed)");
        return;
    }
    pending_.push_back({Change::Replace, std::move(scene)});
    if (!inFrame_) applySceneChanges();
}

void Director::pushScene(std::unique_ptr<Scene> scene) {
    if (!scene) {
        logError("pushScene: no scene (its creation failed)");
        return;
    }
    pending_.push_back({Change::Push, std::move(scene)});
    if (!inFrame_) applySceneChanges();
}

void Director::popScene() {
    pending_.push_back({Change::Pop, nullptr});
    if (!inFrame_) applySceneChanges();
}

Scene* Director::runningScene() const { return stack_.empty() ? nullptr : stack_.back().get(); }

// Bottom to top, so the running scene comes last. The Director keeps ownership, and a pointer is
// good only until its scene is destroyed.
std::vector<Scene*> Director::sceneStack() const {
    std::vector<Scene*> out;
    for (const auto& s : stack_) out.push_back(s.get());
    return out;
}

void Director::completeTransition(TransitionScene* transition) {
    finishedTransition_ = transition;
    if (!inFrame_) applySceneChanges();
}

void Director::applySceneChanges() {
    // A finishing transition hands its place to its incoming scene, which is already running.
    if (finishedTransition_) {
        TransitionScene* transition = finishedTransition_;
        finishedTransition_ = nullptr;
        // The pointer is only compared, not followed, until it is found on the stack; a transition
        // that has already left the stack is ignored.
        auto it = std::find_if(stack_.begin(), stack_.end(),
                               [&](const std::unique_ptr<Scene>& s) { return s.get() == transition; });
        if (it != stack_.end()) {
            std::unique_ptr<Scene> incoming = transition->takeInScene();
            std::unique_ptr<Scene> old = std::move(*it);
            // Moving the transition out left a null entry, so the slot is filled or erased before
            // onExit and cleanup run code that may look at the stack.
            if (incoming) {
                *it = std::move(incoming);
            } else {
                stack_.erase(it);
            }
            old->onExit();
            old->cleanup();
            retire(std::move(old));
        }
    }

    // Changes are applied in the order they were asked for.
    std::vector<PendingChange> changes = std::move(pending_);
    // onEnter or onExit may ask for another change, which re-enters this function when no update
    // is running. The batch therefore sits in a local list, and the nested call finds only the new
    // requests.
    pending_.clear();
    for (auto& change : changes) {
        switch (change.kind) {
            case Change::Replace: {
                std::unique_ptr<Scene> old;
                if (!stack_.empty()) {
                    old = std::move(stack_.back());
                    stack_.pop_back();
                }
                // Looked up before the scene is moved onto the stack, as change.scene is null
                // after that. On an empty stack a transition gets no outgoing scene.
                auto* transition = dynamic_cast<TransitionScene*>(change.scene.get());
                if (transition && old) {
                    // The transition shows the outgoing scene until it ends; it stays running.
                    transition->setOutScene(std::move(old));
                } else if (old) {
                    if (old->isRunning()) old->onExit();
                    old->cleanup();
                    retire(std::move(old));
                }
                stack_.push_back(std::move(change.scene));
                stack_.back()->onEnter();
                break;
            }
            case Change::Push: {
                // The covered scene stops running; its nodes keep their remaining times.
                if (!stack_.empty() && stack_.back()->isRunning()) stack_.back()->onExit();
                stack_.push_back(std::move(change.scene));
                stack_.back()->onEnter();
                break;
            }
            case Change::Pop: {
                if (stack_.empty()) {
                    logWarning("popScene: no scene to pop");
                    break;
                }
                // Depth is checked when the pop is applied, not when it is asked for: with one
                // scene, a push and a pop queued in the same frame meet a stack of two, and the
                // pop succeeds.
                if (stack_.size() == 1) {
                    logWarning("popScene: refusing to pop the last scene");
                    break;
                }
                std::unique_ptr<Scene> old = std::move(stack_.back());
                stack_.pop_back();
                if (old->isRunning()) old->onExit();
                old->cleanup();
                retire(std::move(old));
                if (!stack_.back()->isRunning()) stack_.back()->onEnter();
                break;
            }
        }
    }
}

// --- the frame loop --------------------------------------------------------------------------------

void Director::post(std::function<void()> task) {
    // Calling an empty std::function throws, so it is turned away here and not in the frame loop.
    if (!task) return;
    std::lock_guard<std::mutex> lock(tasksMutex_);
    tasks_.push_back(std::move(task));
}

void Director::runTasks() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        // Taking the whole list keeps the lock short and lets a task call post without deadlock;
        // what it posts runs at the next runTasks.
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
}

void Director::stepFrame(double dt) {
    // Posted tasks run even while paused: the host's resume arrives as one. Settings written in
    // the last frame (and by those tasks) go to disk together, off the main thread.
    runTasks();
    SettingsStore::instance().startPendingWrite();
    // A paused step leaves the frame number, game time and retired nodes as they are.
    if (paused_) {
        dispatcher_.releaseLostTouches();
        return;
    }
    // Game time must not run backwards: a dt of -0.02 counts as 0.
    if (dt < 0.0) dt = 0.0;

    ++frame_;
    inFrame_ = true;
    actions_.update(dt, frame_);
    scheduler_.update(dt, frame_);
    // Added after both updates, so callbacks in this frame still see the time at which it began.
    totalTime_ += dt;
    inFrame_ = false;

    applySceneChanges();
    purgeRetired();
    // A finger held by a node this frame paused, hid behind a scene or switched off is let go now.
    dispatcher_.releaseLostTouches();
}

// Only sets a flag that stepFrame reads after the posted tasks, so a pause made during an update
// lets that frame finish.
void Director::pause() { paused_ = true; }

void Director::resume() { paused_ = false; }

void Director::retire(std::unique_ptr<Node> node) {
    if (node) retired_.push_back(std::move(node));
}

void Director::purgeRetired() {
    // Destroying a node may retire more (a destructor that removes siblings): loop until settled.
    while (!retired_.empty()) {
        // Destructors that call retire add to the emptied member list, not to the batch being
        // destroyed.
        std::vector<std::unique_ptr<Node>> batch = std::move(retired_);
        retired_.clear();
        batch.clear();
    }
}

// Removes the viewport's offset, scales to design units and flips y, which grows downwards in
// pixels and upwards in the design. With a 2048x1536 area at (0, 0) and a 1024x768 design, pixel
// (512, 384) becomes (256, 768 - 192 = 576). Results are not clamped, so a pixel left of the area
// gives a negative x.
Vec2 Director::windowPixelToDesign(Vec2 pixel) const {
    Size window = windowPixels_;
    if (window.width <= 0 || window.height <= 0) window = designSize_;
    const Rect area = designViewport(window, designSize_, fitMode_);
    // An empty area falls back to the design size, which avoids dividing by zero.
    const float w = area.size.width > 0 ? area.size.width : designSize_.width;
    const float h = area.size.height > 0 ? area.size.height : designSize_.height;
    return {(pixel.x - area.origin.x) * designSize_.width / w,
            designSize_.height - (pixel.y - area.origin.y) * designSize_.height / h};
}

void Director::reset() {
    // Queued scenes were never entered, so they are dropped without onExit or cleanup.
    pending_.clear();
    finishedTransition_ = nullptr;
    // Top first, so covering scenes are taken down before those they cover.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if ((*it)->isRunning()) (*it)->onExit();
        (*it)->cleanup();
    }
    stack_.clear();
    purgeRetired();
    actions_.clear();
    scheduler_.clear();
    dispatcher_.removeAllEventListeners();
    dispatcher_.setEnabled(true);
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        tasks_.clear();
    }
    // A fixed seed makes each reset start the same random sequence.
    random_.setSeed(1);
    designSize_ = {1024.0f, 768.0f};
    windowPixels_ = {1024.0f, 768.0f};
    fitMode_ = FitMode::KeepShape;
    animationInterval_ = 1.0 / 60.0;
    paused_ = false;
    inFrame_ = false;
    totalTime_ = 0.0;
    frame_ = 0;
}

}  // namespace engine
