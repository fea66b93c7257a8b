#pragma once
// The pause and exit question "Are You Sure You Want To Exit?" that every settings button opens.
//
// Opening it freezes everything around it: the actions, timers, idle animations and input of the
// screen underneath (the popup's parent and grandparent, with all their children) and every sound
// effect; the background music plays on. No unfreezes the screen and closes the popup; Yes
// unfreezes it and pops the running scene 0.5 s after the tap (0.4 s + 0.1 s), taking the child
// back to the hub. Yes carries a tick and No a cross before its word.
//
// Unfreezing resumes the whole screen: a node the screen had paused on its own before the popup
// opened runs again too (pausing does not count).
//
// Usage: ExitPopup::open(layer) adds a new popup at z 10000 with tag 555 and freezes at once (the
// same as adding ExitPopup::create() yourself and calling PauseMethod()).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "toolkit/two_step_create.h"

namespace engine {
class Sprite;
class Label;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
struct Touch;
}  // namespace engine

class ExitPopup : public engine::Layer {
public:
    static constexpr int kZOrder = 10000;
    static constexpr int kTag = 555;
    static constexpr float kGlobalZ = 500.0f;
    static constexpr float kAnswerDelay = 0.4f;  // from the tap to the answer's step
    static constexpr float kPopDelay = 0.1f;     // from Yes's step to the pop

    // nullptr when initialisation fails.
    static std::unique_ptr<ExitPopup> create();
    // What the popup shows, for the decode-ahead lists of the screens that open it.
    static const std::vector<std::string>& picturesShown();
    // Adds a new popup to `parent` (z 10000, tag 555) and freezes its surroundings.
    static ExitPopup* open(engine::Node* parent);

    virtual bool init();

    void PauseMethod();
    void ResumeMethod();
    void PauseAllActivity();
    void ResumeAllActivity();
    // Pauses (true) or unpauses (false) `node` and its subtree, depth first, in child order.
    void pauseRecursive(engine::Node* node, bool pause);

    void EnabledKeyBack();
    void DisableKeyBack();
    void EnableTouch();
    void DisableTouch();

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch) {}
    void onTouchEnded(engine::Touch* touch) {}
    void update(float dt) override {}

    engine::Sprite* popupBackdrop() const { return popup_backdrop; }
    engine::Layer* popupPanel() const { return popup_panel; }
    engine::Sprite* yesButton() const { return yes_button; }
    engine::Sprite* noButton() const { return no_button; }
    engine::EventListenerKeyboard* keyListener() const { return key_listener; }
    engine::EventListenerTouchOneByOne* touchListener() const { return touch_listener; }

protected:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    ExitPopup() = default;

private:
    // Unpauses the popup's scene (its layer's parent, else the layer), leaving the sounds alone.
    void resumeScene();
    void answerYes();
    void answerNo();
    engine::Sprite* addButton(const char* name, float x, float y, const char* text, const char* mark);

    engine::Sprite* popup_backdrop = nullptr;
    engine::Layer* popup_panel = nullptr;
    engine::Sprite* yes_button = nullptr;
    engine::Sprite* no_button = nullptr;
    engine::EventListenerKeyboard* key_listener = nullptr;
    engine::EventListenerTouchOneByOne* touch_listener = nullptr;
};
