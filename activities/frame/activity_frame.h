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
//   13    the idle hint: its layer at z 1002, a touch listener that only watches, a per-frame check
//
// Touch locks follow the entry's gate: a listener-gated activity switches its own touch listener
// (EnableTouch / DisableTouch / Touch_Method), a dispatcher-gated one the engine's whole event
// dispatcher, popups included (Touch_Enable / Touch_Disable / lockTouchFor). `lockTouchFor`
// picks the right one, so activity code rarely needs to know.
//
// Every began handler opens with `touchGate()` (the lock, the overlay, the settings button) and
// then makes its own tests. Completion (`showCompletion`) parks the settings button, adds the
// entry's overlay with tag `kCompletionOverlayTag` and sets the entry's flag, once.
//
// The idle hint (activity_idle_hint.cpp): each activity says what its next move is
// (`nextMove`); after 8 s without progress the frame's own hint layer shows it, a hand on the
// thing to touch sliding along its way (or blinking over it for a tap), unless a hint of the
// activity itself is already showing. Progress is a new `step`; the next touch anywhere takes the
// hint away and the wait starts again. It only watches: the activity's state, timings, sounds and
// random draws are the same with it as without it.

#include <optional>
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
    // The pictures the front-facing skeleton of customer `whichChar` is drawn from (none for a
    // number outside 1 to 3): what the hub decodes ahead for the customer it sends.
    static std::vector<std::string> customerPictures(int whichChar);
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

    // --- the idle hint ---------------------------------------------------------------------------
    // What a waiting child is shown: the thing to touch and, for a drag, where it goes, both in this
    // layer's space. `step` names the stage the activity waits in; a new value is progress.
    struct NextMove {
        int step = 0;
        engine::Vec2 from;
        engine::Vec2 to;
        bool drag = false;
    };
    static NextMove tapOn(int step, engine::Vec2 at) { return {step, at, at, false}; }
    static NextMove dragFrom(int step, engine::Vec2 from, engine::Vec2 to) { return {step, from, to, true}; }
    static constexpr float kIdleHintAfter = 8.0f;
    static constexpr int kIdleHintZ = 1002;  // above every play piece and hint, below the popup
    // The activity's next move now; nothing while the child cannot make one (a piece held,
    // something on its way, the end). It must change nothing. The frame itself rules out the
    // locks, the overlay and a switched-off input.
    virtual std::optional<NextMove> nextMove() const { return std::nullopt; }
    // nextMove() when the child could make it now (the frame's conditions included).
    std::optional<NextMove> availableMove() const;
    // True while a hint of the activity's own shows: by default a pointer of one of its hint
    // layers (not the idle hint); an activity with hints of its own making adds them.
    virtual bool isOwnHintShowing() const;
    HintAnimation* idleHint() const { return idle_hint; }
    bool isIdleHintShowing() const { return idle_hint_showing_; }
    // Off, the idle hint watches and never shows: tests compare a game with it and without it.
    static void setIdleHintsEnabled(bool enabled);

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
    // A window-scaled point moved right by the wide layout's shift (kWideShift), added after
    // scaling: X x W / 1024 + 130, Y x H / 768.
    engine::Vec2 shifted(float x, float y) const;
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
    void createIdleHint();
    void watchForIdle(float dt);
    void showIdleHint(const NextMove& move);
    void hideIdleHint();

    const activity::Entry& entry_;
    bool finished_ = false;
    HintAnimation* idle_hint = nullptr;
    bool idle_hint_showing_ = false;
    float idle_wait_ = 0.0f;  // seconds the current move has waited
    std::optional<int> idle_step_;
    float window_width_ = 1024.0f;
    float window_height_ = 768.0f;
};
