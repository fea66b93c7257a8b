#pragma once
// What the two completion overlays share: the settings button in the top-left corner that opens
// the exit popup, the lock that keeps it quiet while the overlay is still arriving, the pulse that
// invites a tap after 6 s, and the key listener that swallows the back key.
//
// The finishing activity creates an overlay and adds it to its own layer (z 100 to 1001, tag 6470
// where its touch handlers test for it). The popup's Yes pops the activity's scene; No leaves the
// overlay as it was.

#include <memory>

#include "app/exit_popup.h"
#include "engine/core/scene.h"

namespace engine {
class Sprite;
struct Touch;
}  // namespace engine

class CompletionOverlay : public engine::Layer {
public:
    static constexpr int kOverlayTag = 6470;
    static constexpr float kPulseAfter = 6.0f;
    static constexpr float kButtonLock = 1.0f;

    // What both overlays show (their own add theirs: complated_screen::picturesShown, ...).
    static std::vector<std::string> picturesShown();

    void navigate(float dt);
    void Start_Vocal(float dt);
    void EnabledKeyBack(float dt);
    bool onTouchBegan(engine::Touch* touch);

    engine::Sprite* settingsButton() const { return settings_button_; }
    engine::Node* overlayLock() const { return overlay_lock_; }
    // The popup the settings button opened last (nullptr before; it removes itself on No).
    ExitPopup* popup() const;

protected:
    CompletionOverlay() = default;
    // Steps shared by both overlays' init: the host calls before building, the timers and the
    // touch listener after.
    void beginInit();
    void finishInit();
    void addSettingsButton();
    // Half the backdrop's fade-in: "Story_view_back-bg.png", invisible, fading in after 0.5 s.
    engine::Sprite* addFadingBackdrop();
    // Called on the popup right after it was added and paused the surroundings.
    virtual void adjustPopup(ExitPopup* popup) {}

    engine::Sprite* settings_button_ = nullptr;
    engine::Node* overlay_lock_ = nullptr;

private:
    void openPopup();
};
