#pragma once
// The grown-ups' corner: a board over the title, opened only by the right answer at the parental
// gate (the title's small grown-ups' button). The screen under it stands still while it is up
// (its actions, timers, balloons and listeners, as under the pause popup; sound effects are
// paused, the music plays on), and runs on where it was when the cross or the back key closes it.
//
// On the board, big buttons with short words (node names for tests and tools in brackets):
//   Music      On (music_on)  Off (music_off)   four volume bars (music_volume_1 .. _4)
//   Sounds     On (sounds_on) Off (sounds_off)  four volume bars (sounds_volume_1 .. _4)
//   Play time  Off (reminder_off) 15 (reminder_15) 30 (reminder_30) 45 min (reminder_45)
//   Privacy (privacy_policy)   About (about_button)   the cross (close_button)
// The chosen button of each row, and the bars up to the chosen volume, are orange. A choice is
// stored at once (app/grown_ups.h) and applies to this run too; the screen is told through
// `soundChosen` to bring its music and switches in line.
//
// The about page (about_page) shows on the same board: the version, the game's licence, the
// fonts' and libraries' licences, where the licence texts are and where the settings are kept.
// The cross or the back key leads from it back to the choices.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "toolkit/two_step_create.h"

namespace engine {
class Sprite;
class Label;
struct Touch;
enum class KeyCode;
}  // namespace engine

class GrownUpsCorner : public engine::Layer {
public:
    static constexpr int kZOrder = 10000;
    static constexpr int kTag = 557;

    struct Hooks {
        std::function<void()> soundChosen;  // music or sounds turned on or off
        std::function<void()> openPrivacy;  // the privacy policy page
    };

    // Opens the corner on `parent` (the title's scene) with `under` (the title's layer) standing
    // still beneath it; a corner already open there is kept and returned. nullptr when the board
    // cannot be built.
    static GrownUpsCorner* open(engine::Node* parent, engine::Node* under, Hooks hooks);
    static GrownUpsCorner* find(engine::Node* parent);
    static std::unique_ptr<GrownUpsCorner> create();

    virtual bool init();
    // The screen under it runs on; the board goes.
    void close();

    bool onTouchBegan(engine::Touch* touch);
    void onKeyReleased(engine::KeyCode key);

    void showAbout();
    void showChoices();
    bool aboutShown() const { return about_shown_; }

    engine::Sprite* board() const { return board_; }
    // A control by its node name (nullptr when there is none).
    engine::Sprite* control(const std::string& name) const;
    // The about page's lines, top first.
    std::vector<std::string> aboutLines() const;

    // Where the about page says the settings are kept ("~" for the home folder).
    static std::string settingsPlace();

protected:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    GrownUpsCorner() = default;

private:
    struct Control {
        engine::Sprite* sprite = nullptr;
        std::function<void()> act;
    };
    engine::Sprite* addButton(engine::Node* page, const std::string& name, const std::string& word, float x,
                              float y, std::function<void()> act);
    void buildChoices();
    void buildAbout();
    void buildSoundRow(bool musicRow, float y);
    void refresh();
    void freezeUnder(bool freeze);

    engine::Node* under_ = nullptr;
    Hooks hooks_;
    engine::Sprite* board_ = nullptr;
    engine::Node* choices_page_ = nullptr;
    engine::Node* about_page_ = nullptr;
    engine::Sprite* close_button_ = nullptr;
    std::vector<Control> controls_;  // the choices page's
    bool about_shown_ = false;
    bool closing_ = false;
};
