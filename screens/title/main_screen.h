#pragma once
// The title screen: the supermarket front under a moving sky, Lumi in the doorway, the title
// assembling letter by letter, balloons to pop, the swinging Play button and the two sound
// switches on the left edge.
//
// Sections of main_screen.cpp: creation (display list, timers) · balloons · idle animations ·
// touch handling (privacy link, balloons, buttons, Lumi, title) · leaving (navigate, share).
//
// The privacy text opens the parental gate (app/parental_gate.h) on the title's scene; only its
// right answer opens the address. While the gate is up the back key closes it instead of leaving.
// The small grown-ups' button (bottom right) opens the same gate; its right answer opens the
// grown-ups' corner (screens/grown_ups/), under which this screen stands still.
//
// Input locks, all of them timed:
//   `sky` runs a 4 s delay after creation       every touch is ignored meanwhile
//   `foreground` runs actions                   the title tap is ignored
//   Lumi runs actions                           the tap on Lumi is ignored
//   the engine's global input switch            off for 0.35 s (switches), 1 s (Play), 2 s (share)
//
// The layer is squeezed horizontally to 0.8 about the window centre, so a layer x is shown at
// 512 + (x - 512) * 0.8; touches are converted into the layer's space before any test.

#include <array>
#include <memory>
#include <string>

#include "app/globals.h"
#include "engine/core/geometry.h"
#include "engine/core/scene.h"
#include "toolkit/two_step_create.h"

namespace engine {
class Sprite;
class Label;
class SkeletonAnimation;
struct Touch;
enum class KeyCode;
}  // namespace engine

class ParentalGate;

class Main_Screen : public engine::Layer {
public:
    // Balloons by number; number 0 is never used, so 999 numbers are usable.
    static constexpr int kBalloonTableSize = 1000;
    static constexpr float kWideScale = 1.3f;
    static constexpr float kLayerSqueeze = 0.8f;
    static constexpr float kStartLock = 4.0f;
    static constexpr float kSwitchLock = 0.35f;
    // Lumi answers a tap inside this rectangle (layer coordinates).
    static constexpr engine::Rect kHeroineArea{421.0f, 89.0f, 200.0f, 360.0f};
    // The grown-ups' button, in the bottom right corner (layer coordinates; shown at (985, 45)).
    static constexpr engine::Vec2 kGrownUpsButtonAt{1103.0f, 45.0f};

    // A scene holding a new, initialised title layer (empty if the layer could not be built).
    static std::unique_ptr<engine::Scene> createScene();
    // What the title shows over its life (its decode-ahead list).
    static const std::vector<std::string>& picturesShown();
    // nullptr when init fails.
    static std::unique_ptr<Main_Screen> create();
    virtual bool init();

    // Scheduled and delayed call-backs (the game's own names).
    void create_ballon(float dt);
    void IdleEffect(float dt);
    void idel_aniamtion(float dt);
    void Start_Vocal(float dt);
    void EnabledKeyBack(float dt);
    void Touch_Enable(float dt);
    void navigate(float dt);
    void ShareAction(float dt);
    void show_more(float dt);

    bool onTouchBegan(engine::Touch* touch);
    void onKeyReleased(engine::KeyCode key);

    // For tests and tools.
    engine::Sprite* sky() const { return sky_; }
    engine::Sprite* foreground() const { return foreground_; }
    engine::SkeletonAnimation* heroine() const { return heroine_; }
    engine::Sprite* playButton() const { return play_button_; }
    engine::Sprite* shareButton() const { return share_button_; }
    engine::Sprite* voiceButton() const { return voice_button_; }
    engine::Sprite* musicButton() const { return music_button_; }
    engine::Sprite* titleBoard() const { return title_board_; }
    engine::Sprite* titleLetter(int k) const { return (k >= 1 && k <= 6) ? title_letters_[k - 1] : nullptr; }
    engine::Label* privacyLabel() const { return privacy_label_; }
    engine::Sprite* grownUpsButton() const { return grown_ups_button_; }
    engine::Sprite* balloon(int number) const {
        return (number >= 1 && number < kBalloonTableSize) ? balloons_[number] : nullptr;
    }
    int nextBalloon() const { return next_balloon_; }
    float wideOffset() const { return wide_offset_; }

    // The address the privacy text opens (after the parental gate).
    static const char* privacyPolicyUrl();
    // Opens that address, as the privacy text's gate does on the right answer (the grown-ups'
    // corner's Privacy button; the corner is already behind the gate).
    static void openPrivacyPolicy();
    // The gate in front of it, while it is up (nullptr otherwise).
    ParentalGate* parentalGate();

protected:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    Main_Screen() = default;

private:
    void buildDisplayList();
    void makeBalloon(float x);
    int takeBalloonNumber();
    void popBalloons(engine::Vec2 point);
    void pulse(engine::Node* button);
    void switchInputOffFor(float seconds);
    void onPlay();
    void onShare();
    void onVoiceSwitch();
    void onMusicSwitch();
    void onHeroineTap();
    void onTitleTap();
    void openParentalGate();
    void onGrownUpsButton();
    void openGrownUpsCorner();
    void setEffectsOn(bool on);
    void setMusicOn(bool on);
    engine::Node* gateParent();

    float wide_offset_ = kWideShift;
    engine::Sprite* sky_ = nullptr;
    engine::Sprite* foreground_ = nullptr;
    engine::Sprite* building_ = nullptr;
    engine::Sprite* building_left_ = nullptr;
    engine::Sprite* building_right_ = nullptr;
    engine::SkeletonAnimation* heroine_ = nullptr;
    engine::Sprite* play_button_ = nullptr;
    engine::Sprite* share_button_ = nullptr;
    engine::Sprite* voice_button_ = nullptr;
    engine::Sprite* music_button_ = nullptr;
    engine::Sprite* title_board_ = nullptr;
    std::array<engine::Sprite*, 6> title_letters_{};
    engine::Label* privacy_label_ = nullptr;
    engine::Sprite* grown_ups_button_ = nullptr;
    std::array<engine::Sprite*, kBalloonTableSize> balloons_{};
    int next_balloon_ = 1;
    int reuse_cursor_ = 0;  // where the search for a stopped balloon resumes once the table is full
};
