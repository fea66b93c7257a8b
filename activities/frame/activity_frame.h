#pragma once
// The frame every activity layer shares. `init` builds it in one fixed order from the activity's
// entry in the activity table (activities/activity_table.h), then calls the activity's
// `Create_PlayArea`; an activity never repeats these steps:
//
//   1-3   analytics screen name, the host's promotion calls
//   4     key listener: created disabled and enabled after the entry's delay (EnableKeyBack), or
//         registered after it (EnabledKeyBack); it ignores every key
//   5     touch listener, single-touch or all-at-once, bound to the three handlers below
//   6-8   celebration layer, the frame's hint layer, the background window fill at z 0
//   9     Start_Vocal once after 1 s
//   10    Create_PlayArea (the activity: settings button and customer through the helpers below,
//         then its play area)
//   11    the wide layout (layer x scale 0.85, background x 1.3, unless the entry says otherwise)
//   12    the start lock (a delay on `touch_lock`, or the touch gate off for a while)
//
// Touch locks follow the entry's gate: a listener-gated activity switches its own touch listener
// (EnableTouch / DisableTouch / Touch_Method), a dispatcher-gated one the engine's whole event
// dispatcher, popups included (Touch_Enable / Touch_Disable / lockTouchFor). `lockTouchFor`
// picks the right one, so activity code rarely needs to know.
//
// Every began handler opens with `touchGate()` (the lock, the overlay, the settings button) and
// then makes its own tests. Completion (`showCompletion`) parks the settings button, adds the
// entry's overlay with tag `kCompletionOverlayTag` and sets the entry's flag, once.

#include <string>
#include <vector>

#include "activities/activity_table.h"
#include "activities/overlays/completion_overlay.h"
#include "app/exit_popup.h"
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
    // Tag of the completion overlay: while a child of the layer has it, touches are ignored.
    static constexpr int kCompletionOverlayTag = CompletionOverlay::kOverlayTag;
    static constexpr int kPausePopupTag = ExitPopup::kTag;
    static constexpr int kPausePopupZ = ExitPopup::kZOrder;
    static constexpr int kCustomerTrack = 1;
    static constexpr float kSettingsTapLock = 0.5f;
    // Far outside every window: where the frame and the activities park what they hide by moving it.
    static constexpr engine::Vec2 kParked{100000, 100000};

    // Builds the frame and the activity's play area; false leaves no layer (two-step creation).
    virtual bool init();
    // The activity's own content; the frame calls it once, in the middle of init.
    virtual void Create_PlayArea() = 0;

    // Frame operations every activity offers (the names are the game's own).
    virtual void Start_Vocal();
    void EnableKeyBack();
    void EnabledKeyBack();
    virtual void onKeyReleased(engine::KeyCode key);
    void EnableTouch();
    void DisableTouch();
    void Touch_Method(float seconds);
    // Virtual: an activity may do more when its touch comes back (going home stops every effect).
    virtual void Touch_Enable();
    virtual void Touch_Disable();
    void ShowUi();
    void HideUi();
    void randomAnimation();

    virtual bool onTouchesBegan(engine::Touch* touch) { return true; }
    // Leaving while the dispatcher is locked gives the game its input back at once: the pending
    // re-enable would otherwise go with this layer and leave every scene deaf.
    void onExit() override;
    virtual void onTouchesMoved(engine::Touch* touch) {}
    virtual void onTouchesEnded(engine::Touch* touch) {}
    // The game let go of a finger whose lift can no longer arrive (the pause popup, an overlay,
    // input switched off): what it held is let go as a lift would.
    virtual void onTouchesCancelled(engine::Touch* touch) { onTouchesEnded(touch); }

    // Inspection and tests.
    const activity::Entry& entry() const { return entry_; }
    engine::EventListenerKeyboard* keyListener() const { return key_listener; }
    engine::EventListener* touchListener() const { return touch_listener; }
    engine::SkeletonAnimation* customerNode() const { return customer; }
    engine::Sprite* settingsButton() const { return settings_button; }
    engine::Node* touchLock() const { return touch_lock; }
    // True while the completion overlay (tag 6470) is on this layer.
    bool isCompleted() const;

protected:
    explicit ActivityFrame(const activity::Entry& entry);
    template <class T>
    friend std::unique_ptr<T> createAndInit();

    // --- helpers for Create_PlayArea -------------------------------------------------------------
    // The entry's settings button (picture, place, z, x scale).
    engine::Sprite* createSettingsButton();
    // The entry's customer: the skeleton chosen by Which_char (or the entry's own), its starting
    // animation, the idle list and the per-frame idle cycler. Nothing for an entry without one or
    // a Which_char outside 1 to 3.
    engine::SkeletonAnimation* createCustomer();
    // The front-facing skeleton of customer `whichChar` (1 to 3); false for any other number.
    static bool customerSkeleton(int whichChar, std::string& json, std::string& atlas);
    // A picture stretched over the window, centred.
    engine::Sprite* addWindowFill(const std::string& picture, int z = 0);
    HintAnimation* addHintLayer(int z);

    // --- while playing ---------------------------------------------------------------------------
    // The touch in this layer's space.
    engine::Vec2 touchPoint(const engine::Touch* touch) const;
    // True while `touch_lock` runs any action.
    bool isTouchLocked() const;
    // True while touches are ignored: the lock runs or the overlay is up. Moves and lifts test
    // this; every began handler tests it first through `touchGate`.
    bool isInputBlocked() const { return isTouchLocked() || isCompleted(); }
    // The opening tests of every began handler, in order: nothing while `touch_lock` runs or the
    // overlay is up (false: the handler returns at once, claiming the touch); then the settings
    // button (its tap sound, a 0.5 s lock, the bounce and the pause popup). True: the activity
    // goes on with its own tests (also after a settings-button tap, which reaches it too).
    bool touchGate(engine::Vec2 point);
    // The settings-button test alone; true when it was hit.
    bool handleSettingsButton(engine::Vec2 point);
    // Locks touch for `seconds` through the entry's gate, keeping at most one re-enable pending.
    void lockTouchFor(float seconds);
    // Opens the pause popup on `parent` (this layer by default) at z 10000, tag 555.
    ExitPopup* openPausePopup(engine::Node* parent = nullptr);
    // The end of the activity, once: settings button away, the entry's overlay, its flag.
    void showCompletion();
    // Plays a sound effect the way the game always does (no loop, pitch 1, pan 0, gain 1).
    static unsigned playEffect(const std::string& file);

    float windowWidth() const { return window_width_; }
    float windowHeight() const { return window_height_; }
    // A window-scaled point: X x W / 1024, Y x H / 768 in landscape.
    engine::Vec2 windowPoint(float x, float y) const;
    // A table point: its design position plus its wide shift in I5_Width.
    static engine::Vec2 framePoint(const activity::FramePoint& point);

    // Frame members (names are the game's own).
    engine::EventListenerKeyboard* key_listener = nullptr;
    engine::EventListener* touch_listener = nullptr;
    ParticleSetup* particle_layer = nullptr;
    HintAnimation* hint_layer = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* settings_button = nullptr;
    engine::Node* touch_lock = nullptr;
    engine::SkeletonAnimation* customer = nullptr;
    engine::Node* completion_overlay = nullptr;
    std::vector<std::string> idle_list;
    std::string voiced_anim;

private:
    void createKeyListener();
    void createTouchListener();
    void applyWideLayout();
    void applyStartLock();
    std::string voiceFileFor(const std::string& animation) const;

    const activity::Entry& entry_;
    bool finished_ = false;
    float window_width_ = 1024.0f;
    float window_height_ = 768.0f;
};
