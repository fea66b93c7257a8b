#pragma once
// The frame every activity layer shares: two-step creation (toolkit/two_step_create.h), the key
// and touch listeners and the three ways of locking touch, the spoken instruction, the settings
// button and the pause popup, the customer with its idle cycler and voice lines, the wide-screen
// step and completion.
//
// An activity derives from ActivityFrame, builds itself in its own `init` by calling the frame's
// steps in the order its screen needs, and reacts in the three touch handlers. Two families exist:
//   - listener-gated: the key listener is created disabled and enabled 1 s later (EnableKeyBack);
//     touch locks switch this layer's touch listener (EnableTouch / DisableTouch / Touch_Method);
//   - dispatcher-gated: the key listener is registered 1 s after creation (EnabledKeyBack); touch
//     locks switch the engine's whole event dispatcher (Touch_Enable / Touch_Disable), popups
//     included.

#include <string>
#include <vector>

#include "activities/frame/activity_settings.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "toolkit/two_step_create.h"

namespace engine {
class Sprite;
class SkeletonAnimation;
}  // namespace engine
class ParticleSetup;
class HintAnimation;

class ActivityFrame : public engine::Layer {
public:
    // Frame operations every activity offers (the names are the game's own).
    virtual void Start_Vocal();
    void EnableKeyBack();
    void EnabledKeyBack();
    virtual void onKeyReleased(engine::KeyCode key);
    void EnableTouch();
    void DisableTouch();
    void Touch_Method(float seconds);
    void Touch_Enable();
    void Touch_Disable();
    // Locks the dispatcher-gated touch for `seconds`: off now, one pending re-enable at most.
    void lockDispatcherTouch(float seconds);
    void ShowUi();
    void HideUi();
    void randomAnimation();

    virtual bool onTouchesBegan(engine::Touch* touch);
    virtual void onTouchesMoved(engine::Touch* touch) {}
    virtual void onTouchesEnded(engine::Touch* touch) {}

    // Inspection and tests.
    engine::EventListenerKeyboard* keyListener() const { return key_listener; }
    engine::EventListenerTouchOneByOne* touchListener() const { return touch_listener; }
    engine::SkeletonAnimation* customerNode() const { return customer; }
    const std::string& voicedAnimation() const { return voiced_anim; }

protected:
    explicit ActivityFrame(const ActivitySettings& settings);

    // --- creation steps, called by each activity's init in its own order --------------------
    // Analytics screen name, then the host's promotion calls.
    void announceScreen();
    // Listener-gated key listener: created now, disabled, enabled by EnableKeyBack after 1 s.
    void createKeyListenerDisabled();
    // Dispatcher-gated key listener: registered by EnabledKeyBack 1 s after creation.
    void scheduleKeyListener();
    void createTouchListener();
    ParticleSetup* addParticleLayer(int z);
    HintAnimation* addHintLayer(int z);
    // A picture stretched over the window, centred, at z 0.
    engine::Sprite* addWindowFill(const std::string& picture, int z = 0);
    void scheduleStartVocal();
    // The frame's wide layout: layer x scale 0.85 and the background's x scale 1.3.
    void applyWideLayout(engine::Sprite* background);
    // Settings button "Setting_Menu.png" (the frame's place is (60 - 2 x I5_Width, 702), z 10;
    // activities that differ pass their own).
    engine::Sprite* createSettingsButton(engine::Vec2 position, int z);
    // Customer skeleton chosen by Which_char, its starting animation, the idle list and the
    // per-frame idle cycler. Does nothing for an activity without a customer.
    void createCustomer();

    // --- while playing -----------------------------------------------------------------------
    // The touch in this layer's space.
    engine::Vec2 touchPoint(const engine::Touch* touch) const;
    // True while `touch_lock` runs any action.
    bool isTouchLocked() const;
    // True while the completion overlay (tag 6470) is on this layer.
    bool isCompleted() const;
    // The settings-button test at the head of every began handler; true when it was hit (the
    // handler then goes on with its own tests).
    bool handleSettingsButton(engine::Vec2 point, engine::Node* popupParent);
    // Opens the pause popup on `parent` at z 10000, tag 555, and freezes the scene.
    void openPausePopup(engine::Node* parent);
    // Listener-gated completion: button away, `complated_screen` at `overlayZ`, and the
    // activity's completion flag for the hub.
    void showCompletion(int overlayZ);
    // Plays a sound effect the way the game always does (no loop, pitch 1, pan 0, gain 1).
    static unsigned playEffect(const std::string& file);

    const ActivitySettings& settings() const { return settings_; }
    float windowWidth() const { return window_width_; }
    float windowHeight() const { return window_height_; }
    // A window-scaled point: X x W / 1024, Y x H / 768 in landscape.
    engine::Vec2 windowPoint(float x, float y) const;

    // Frame members (names are the game's own).
    engine::EventListenerKeyboard* key_listener = nullptr;
    engine::EventListenerTouchOneByOne* touch_listener = nullptr;
    ParticleSetup* particle_layer = nullptr;
    HintAnimation* hint_layer = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* settings_button = nullptr;
    engine::Node* touch_lock = nullptr;
    engine::SkeletonAnimation* customer = nullptr;
    std::vector<std::string> idle_list;
    std::string voiced_anim;

private:
    std::string voiceFileFor(const std::string& animation) const;

    const ActivitySettings& settings_;
    float window_width_ = 1024.0f;
    float window_height_ = 768.0f;
};
