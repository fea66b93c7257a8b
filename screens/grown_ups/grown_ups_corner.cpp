/*
 * Puts a board for grown-ups over another screen and carries out what is tapped on it. Both pages
 * are built once in init and stay in the tree; changing page moves one into place and parks the
 * other far away. A tap is looked up in the list of controls, the control's stored action saves
 * the new choice, and refresh then repaints the buttons from the saved choices, so the pictures
 * follow the store. open() freezes the screen below and close() sets it going again, so the board
 * has to leave through close().
 */
#include "screens/grown_ups/grown_ups_corner.h"

#include <cstdlib>
#include <utility>

#include "app/grown_ups.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/storage/settings_store.h"
#include "toolkit/effects.h"
#include "toolkit/layer_listeners.h"
#include "toolkit/sound_cues.h"

using engine::Vec2;

namespace {

constexpr const char* kFont = "Arial Rounded MT Bold";
const engine::Color4B kOutline{60, 40, 30, 255};
const engine::Color3B kPale{255, 236, 150};
const engine::Color3B kWhite{255, 255, 255};
constexpr const char* kButton = "Corner_Button.png";
constexpr const char* kButtonOn = "Corner_Button_On.png";
constexpr const char* kStep = "Corner_Step.png";
constexpr const char* kStepOn = "Corner_Step_On.png";
// Far outside the board: a page moved here is out of sight while its nodes, names and pictures
// stay as they were.
constexpr Vec2 kParked{100000.0f, 100000.0f};

// Layout, in the board picture's points (origin bottom left, 940 x 700).
constexpr float kWordX = 60.0f;    // where a row's word starts
constexpr float kFirstX = 330.0f;  // the row's first button
// Button i of a row stands at 330 + 160 * i, so a fourth button is at 810, still on the 940 wide
// board.
constexpr float kButtonStep = 160.0f;
constexpr float kBarsX = 650.0f;  // the first volume bar
constexpr float kBarStep = 62.0f;
constexpr float kMusicY = 540.0f;
constexpr float kSoundsY = 420.0f;
constexpr float kReminderY = 300.0f;
constexpr float kLinksY = 110.0f;

#ifndef LUMI_GAME_VERSION
// Stands in when the build defines no version, so the file still compiles; the about page then
// reads "Version ?".
#define LUMI_GAME_VERSION "?"
#endif

// The parent owns the label, and the pointer returned is for naming it. With the default anchor
// `at` is the middle of the text; row words pass {0, 0.5} so that they start at kWordX whatever
// their length.
engine::Label* addText(engine::Node* parent, const std::string& text, Vec2 at, float size,
                       engine::Color3B colour, Vec2 anchor = {0.5f, 0.5f}) {
    engine::Label* label = parent->addChild(engine::Label::createWithSystemFont(text, kFont, size), 1);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    label->setColor(colour);
    label->enableOutline(kOutline, 3);
    return label;
}

// Visits the node and then its children at every depth, pausing or resuming each one itself. A
// null node is accepted and does nothing.
void pauseTree(engine::Node* node, bool pause) {
    if (!node) return;
    if (pause)
        node->pause();
    else
        node->resume();
    for (const auto& child : node->children()) pauseTree(child.get(), pause);
}

}  // namespace

std::unique_ptr<GrownUpsCorner> GrownUpsCorner::create() { return createAndInit<GrownUpsCorner>(); }

// A node of another type under the same tag gives nullptr, as a null parent does.
GrownUpsCorner* GrownUpsCorner::find(engine::Node* parent) {
    return parent ? dynamic_cast<GrownUpsCorner*>(parent->getChildByTag(kTag)) : nullptr;
}

GrownUpsCorner* GrownUpsCorner::open(engine::Node* parent, engine::Node* under, Hooks hooks) {
    bool made = false;
    GrownUpsCorner* corner = addOnce<GrownUpsCorner>(parent, kZOrder, kTag, &made);
    // Reached with the corner already on show, or with nullptr when none could be made. The new
    // `under` and `hooks` are dropped then, and the screen below is not frozen a second time.
    if (!made) return corner;
    corner->under_ = under;
    corner->hooks_ = std::move(hooks);
    // Has to follow the setting of under_, which freezeUnder walks.
    corner->freezeUnder(true);
    return corner;
}

bool GrownUpsCorner::init() {
    setClassName("GrownUpsCorner");
    setName("grown_ups_corner");
    const engine::Size win = engine::Director::instance().winSize();
    const Vec2 centre{win.width / 2.0f, win.height / 2.0f};

    engine::Sprite* backdrop = addChild(engine::Sprite::create("Complete_PopupBg.png"), 0);
    backdrop->setName("backdrop");
    backdrop->setPosition(centre);
    board_ = addChild(engine::Sprite::create("Corner_Board.png"), 1);
    board_->setName("board");
    board_->setPosition(centre);
    const engine::Size size = board_->contentSize();

    close_button_ = board_->addChild(engine::Sprite::create("Corner_Close.png"), 2);
    close_button_->setName("close_button");
    close_button_->setPosition(size.width - 60.0f, size.height - 60.0f);

    choices_page_ = board_->addChild(engine::Node::create(), 1);
    choices_page_->setName("choices_page");
    about_page_ = board_->addChild(engine::Node::create(), 1);
    about_page_->setName("about_page");
    // The builders need board_ and the two pages, and showChoices ends in refresh, which finds
    // buttons by name in controls_. Called before buildChoices, it would find none to paint.
    buildChoices();
    buildAbout();
    showChoices();

    engine::EventListenerTouchOneByOne* touches = addTouchListener(this, &GrownUpsCorner::onTouchBegan);
    // Together with onTouchBegan returning true on every path, this keeps taps on the board from
    // reaching the screen below.
    touches->setSwallowTouches(true);
    addKeyListener(this, &GrownUpsCorner::onKeyReleased);
    return true;
}

engine::Sprite* GrownUpsCorner::addButton(engine::Node* page, const std::string& name,
                                          const std::string& word, float x, float y,
                                          std::function<void()> act) {
    engine::Sprite* button = page->addChild(engine::Sprite::create(kButton), 0);
    button->setName(name);
    button->setPosition(x, y);
    const engine::Size size = button->contentSize();
    addText(button, word, {size.width / 2.0f, size.height / 2.0f + 2.0f}, 32.0f, kWhite)->setName("word");
    // controls_ serves twice: onTouchBegan searches it by position and control() by name, so names
    // must differ from one another.
    controls_.push_back({button, std::move(act)});
    return button;
}

void GrownUpsCorner::buildChoices() {
    const engine::Size size = board_->contentSize();
    addText(choices_page_, "For grown-ups", {size.width / 2.0f, size.height - 62.0f}, 38.0f, kPale)
        ->setName("heading");
    buildSoundRow(true, kMusicY);
    buildSoundRow(false, kSoundsY);

    addText(choices_page_, "Play time", {kWordX, kReminderY}, 34.0f, kWhite, {0.0f, 0.5f});
    // The minutes give both the node name and the word: 0 makes "reminder_off" and "Off", 15 makes
    // "reminder_15" and "15 min". refresh builds the same names again, so the two places must
    // agree.
    for (size_t i = 0; i < std::size(grown_ups::kReminderChoices); ++i) {
        const int minutes = grown_ups::kReminderChoices[i];
        const std::string name = minutes == 0 ? "reminder_off" : "reminder_" + std::to_string(minutes);
        const std::string word = minutes == 0 ? "Off" : std::to_string(minutes) + " min";
        addButton(choices_page_, name, word, kFirstX + kButtonStep * static_cast<float>(i), kReminderY,
                  [minutes] {
                      // Works on a copy of the current choices and changes one field, so the
                      // others are saved back unchanged.
                      grown_ups::Choices c = grown_ups::current();
                      c.reminderMinutes = minutes;
                      grown_ups::choose(c);
                  });
    }
    addText(choices_page_, "Lumi asks for a rest on the shop floor", {size.width / 2.0f, kReminderY - 70.0f},
            24.0f, kPale);

    // The hook is read when the button is tapped, not here: init builds the buttons before open()
    // has filled hooks_.
    addButton(choices_page_, "privacy_policy", "Privacy", kFirstX, kLinksY, [this] {
        if (hooks_.openPrivacy) hooks_.openPrivacy();
    });
    addButton(choices_page_, "about_button", "About", kFirstX + 2.0f * kButtonStep, kLinksY,
              [this] { showAbout(); });
}

void GrownUpsCorner::buildSoundRow(bool musicRow, float y) {
    const std::string prefix = musicRow ? "music" : "sounds";
    // The reference return type matters: without it the lambda would return a copy, and the
    // assignments to pick(c) would be lost.
    auto pick = [musicRow](grown_ups::Choices& c) -> grown_ups::Sound& {
        return musicRow ? c.music : c.sounds;
    };
    addText(choices_page_, musicRow ? "Music" : "Sounds", {kWordX, y}, 34.0f, kWhite, {0.0f, 0.5f});
    for (bool on : {true, false}) {
        addButton(choices_page_, prefix + (on ? "_on" : "_off"), on ? "On" : "Off",
                  kFirstX + (on ? 0.0f : kButtonStep), y, [this, pick, on] {
                      grown_ups::Choices c = grown_ups::current();
                      pick(c).on = on;
                      grown_ups::choose(c);
                      // Called after choose, so the screen finds the new setting in place when it
                      // looks. The volume bars below do not call this hook.
                      if (hooks_.soundChosen) hooks_.soundChosen();
                  });
    }
    // Bars of rising height standing on one line: the quietest on the left.
    for (int step = 1; step <= grown_ups::kVolumeSteps; ++step) {
        engine::Sprite* bar = choices_page_->addChild(engine::Sprite::create(kStep), 0);
        bar->setName(prefix + "_volume_" + std::to_string(step));
        // Anchored at the bottom middle, so scaling the height leaves the foot of each bar on the
        // line y - 45.
        bar->setAnchorPoint({0.5f, 0.0f});
        bar->setPosition(kBarsX + kBarStep * static_cast<float>(step - 1), y - 45.0f);
        // With four steps the heights are 0.55, 0.7, 0.85 and 1.0 of the picture. The float cast
        // keeps the division from being a whole-number one.
        bar->setScaleY(0.4f + 0.6f * static_cast<float>(step) / grown_ups::kVolumeSteps);
        controls_.push_back({bar, [pick, step] {
                                 grown_ups::Choices c = grown_ups::current();
                                 pick(c).volume = step;
                                 grown_ups::choose(c);
                             }});
    }
}

// With HOME at /home/kid, the path /home/kid/game/settings gives "~/game/settings". A path that
// does not begin with HOME, or an unset HOME, gives the whole path.
std::string GrownUpsCorner::settingsPlace() {
#ifdef __EMSCRIPTEN__
    return "in this browser's storage for the game";
#else
    std::string path = engine::SettingsStore::instance().path();
    if (path.empty()) return "nowhere (this run keeps them in memory only)";
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (home.empty() || path.size() <= home.size() || path.compare(0, home.size(), home) != 0) return path;
    std::string shortened(1, '~');
    shortened.append(path, home.size(), std::string::npos);
    return shortened;
#endif
}

void GrownUpsCorner::buildAbout() {
    const engine::Size size = board_->contentSize();
    const std::vector<std::string> lines = {
        std::string("Version ") + LUMI_GAME_VERSION,
        "Licence: MIT",
        "Fonts: Liberation Sans, Comfortaa (SIL OFL 1.1)",
        "Libraries: SDL2 with its image, mixer and",
        "ttf parts, zlib (zlib licence); Box2D, pugixml,",
        "nlohmann-json (MIT); FreeType (FreeType licence)",
        "Licence texts: share/doc/lumi-supermarket",
        "Settings are kept:",
        settingsPlace(),
    };
    addText(about_page_, "Lumi's Supermarket", {size.width / 2.0f, size.height - 62.0f}, 38.0f, kPale)
        ->setName("heading");
    // On a board 700 high the first line is at 565, and the ninth, 8 * 52 lower, at 149.
    float y = size.height - 135.0f;
    int n = 0;
    for (const std::string& line : lines) {
        engine::Label* label = addText(about_page_, line, {size.width / 2.0f, y}, 26.0f, kWhite);
        label->setName("line_" + std::to_string(++n));
        // A long path is cut at its start, so its end (the file's name) stays on the board.
        const float room = size.width - 80.0f;
        std::string shown = line;
        // Each pass makes the text one character shorter: the first drops four and adds three
        // dots, later ones drop the old dots and one character more. Stopping at 8 characters ends
        // the loop even if the text is still too wide.
        while (label->contentSize().width > room && shown.size() > 8) {
            shown = "..." + shown.substr(4);
            label->setString(shown);
        }
        y -= 52.0f;
    }
}

// Reads the labels themselves, so a shortened path comes back as shown, and the heading is among
// the lines.
std::vector<std::string> GrownUpsCorner::aboutLines() const {
    std::vector<std::string> out;
    for (const auto& child : about_page_->children())
        if (auto* label = dynamic_cast<const engine::Label*>(child.get())) out.push_back(label->string());
    return out;
}

engine::Sprite* GrownUpsCorner::control(const std::string& name) const {
    // The cross belongs to the board and serves both pages, so it is not in controls_.
    if (name == "close_button") return close_button_;
    for (const Control& c : controls_)
        if (c.sprite->name() == name) return c.sprite;
    return nullptr;
}

void GrownUpsCorner::showAbout() {
    about_shown_ = true;
    choices_page_->setPosition(kParked);
    about_page_->setPosition(0.0f, 0.0f);
}

void GrownUpsCorner::showChoices() {
    about_shown_ = false;
    about_page_->setPosition(kParked);
    choices_page_->setPosition(0.0f, 0.0f);
    refresh();
}

// Paints the whole page from the saved choices instead of switching single buttons, so a row
// cannot keep an old button lit. A volume of 3 lights bars 1 to 3; a reminder time that matches no
// button lights none.
void GrownUpsCorner::refresh() {
    const grown_ups::Choices& c = grown_ups::current();
    auto mark = [this](const std::string& name, bool chosen) {
        if (engine::Sprite* s = control(name)) s->setTexture(chosen ? kButtonOn : kButton);
    };
    for (bool musicRow : {true, false}) {
        const grown_ups::Sound& sound = musicRow ? c.music : c.sounds;
        const std::string prefix = musicRow ? "music" : "sounds";
        mark(prefix + "_on", sound.on);
        mark(prefix + "_off", !sound.on);
        for (int step = 1; step <= grown_ups::kVolumeSteps; ++step)
            if (engine::Sprite* bar = control(prefix + "_volume_" + std::to_string(step)))
                bar->setTexture(step <= sound.volume ? kStepOn : kStep);
    }
    for (int minutes : grown_ups::kReminderChoices)
        mark(minutes == 0 ? "reminder_off" : "reminder_" + std::to_string(minutes),
             c.reminderMinutes == minutes);
}

bool GrownUpsCorner::onTouchBegan(engine::Touch* touch) {
    // Between the back key and the close on the next frame, taps are still claimed but do nothing.
    if (closing_) return true;
    const Vec2 point = board_->convertToNodeSpace(touch->location);
    if (close_button_->boundingBox().containsPoint(point)) {
        TapButtonSound();
        TapEffect(close_button_);
        if (about_shown_)
            showChoices();
        else
            close();
        return true;
    }
    if (about_shown_) return true;
    const Vec2 onPage = choices_page_->convertToNodeSpace(touch->location);
    for (const Control& c : controls_) {
        if (!c.sprite->boundingBox().containsPoint(onPage)) continue;
        TapButtonSound();
        c.act();
        // The About button's action has just parked this page; showChoices will refresh it on the
        // way back.
        if (!about_shown_) refresh();
        break;
    }
    return true;
}

// From the about page the first press leads back to the choices and a second one closes the board.
// Once closing_ is set, further presses are ignored.
void GrownUpsCorner::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back || closing_) return;
    if (about_shown_) {
        showChoices();
        return;
    }
    // On the next frame: the screen under it must not hear this same key once it runs again.
    closing_ = true;
    scheduleOnce(
        "close", [this](float) { close(); }, 0.0f);
}

// The effects are paused for the whole audio engine, not just for the screen below, while the
// nodes are paused from under_ down.
void GrownUpsCorner::freezeUnder(bool freeze) {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    if (freeze)
        audio.pauseAllEffects();
    else
        audio.resumeAllEffects();
    pauseTree(under_, freeze);
}

void GrownUpsCorner::close() {
    closing_ = true;
    freezeUnder(false);
    under_ = nullptr;
    // Must stay last: the parent owns the corner, so removing it can destroy this object.
    if (parent()) removeFromParent();
}
