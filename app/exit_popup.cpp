#include "app/exit_popup.h"

#include <utility>

#include "app/analytics.h"
#include "app/host_bridge.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "toolkit/effects.h"
#include "toolkit/layer_listeners.h"
#include "toolkit/node_factories.h"
#include "toolkit/sound_cues.h"

using engine::Vec2;

namespace {

constexpr const char* kFont = "arialbd_0.ttf";
const engine::Color3B kWhite{255, 255, 255};
const engine::Color4B kBlackOutline{0, 0, 0, 255};
// On the 160-point button: the tick or cross near the left end, the word moved right to make room.
constexpr float kMarkX = 34.0f;
constexpr float kWordShift = 20.0f;

}  // namespace

const std::vector<std::string>& ExitPopup::picturesShown() {
    static const std::vector<std::string> pictures = {"Complete_PopupBg.png", "Exit_Popup.png",
                                                      "Exit_PopupBtn.png", "Exit_Tick.png", "Exit_Cross.png"};
    return pictures;
}

std::unique_ptr<ExitPopup> ExitPopup::create() { return createAndInit<ExitPopup>(); }

ExitPopup* ExitPopup::open(engine::Node* parent) {
    // Without a parent there is nothing to attach to or freeze, so the caller gets nullptr and the
    // screen keeps running.
    if (!parent) {
        engine::logError("ExitPopup: no screen to open on");
        return nullptr;
    }
    auto popup = create();
    if (!popup) return nullptr;
    // The parent takes ownership here; `raw` stays valid only as long as the parent keeps the
    // popup.
    ExitPopup* raw = parent->addChild(std::move(popup), kZOrder, kTag);
    raw->PauseMethod();
    return raw;
}

// popup_panel must exist before this runs, since the button becomes its child. The mark and word
// are children of the button, so they follow its tap bounce.
engine::Sprite* ExitPopup::addButton(const char* name, float x, float y, const char* text, const char* mark) {
    engine::Sprite* button = createSprite(popup_panel, "Exit_PopupBtn.png", x, y);
    button->setName(name);
    button->setGlobalZOrder(kGlobalZ);
    engine::Size size = button->contentSize();
    // The mark before the word tells Yes from No to a child who cannot read.
    engine::Sprite* sign = createSprite(button, mark, kMarkX, size.height / 2.0f + 2.0f);
    sign->setName("mark");
    sign->setGlobalZOrder(kGlobalZ);
    // On a 160-point button the word sits at x = 80 + 20 = 100. If no label can be made, the
    // button still works with its mark alone.
    if (engine::Label* label = createLabel(button, text, kFont, size.width / 2.0f + kWordShift,
                                           size.height / 2.0f + 10.0f, 40.0f, kWhite, -1)) {
        label->enableOutline(kBlackOutline, 2);
        label->setGlobalZOrder(kGlobalZ);
    }
    return button;
}

bool ExitPopup::init() {
    setClassName("ExitPopup");
    Analytics::setScreenName("Tinkerloft : ExitPopup");
    hidePromotions();

    engine::Size win = engine::Director::instance().winSize();
    popup_backdrop = createSprite(this, "Complete_PopupBg.png", win.width / 2.0f, win.height / 2.0f);
    popup_backdrop->setName("popup_backdrop");
    popup_backdrop->setGlobalZOrder(kGlobalZ);

    auto panel = engine::Layer::create();
    panel->setName("popup_panel");
    // The panel's children are placed 20 points lower than their numbers say: the board's y of 576
    // lands at 556 in the popup.
    panel->setPosition(0.0f, -20.0f);
    panel->setGlobalZOrder(kGlobalZ);
    popup_panel = addChild(std::move(panel), 0);

    engine::Sprite* board = createSprite(popup_panel, "Exit_Popup.png", 884.0f, 576.0f);
    board->setName("board");
    board->setGlobalZOrder(kGlobalZ);

    yes_button = addButton("yes_button", 745.0f, 520.0f, "Yes", "Exit_Tick.png");
    no_button = addButton("no_button", 887.0f + 140.0f, 520.0f, "No", "Exit_Cross.png");

    if (engine::Label* question = createLabel(popup_panel, "Are You Sure You Want To Exit?", kFont, 881.0f,
                                              600.0f, 30.0f, kWhite, -1)) {
        question->setName("question");
        question->setDimensions({400.0f, 200.0f});
        question->setAlignment(engine::TextAlignment::Center);
        question->setGlobalZOrder(kGlobalZ);
    }

    // The back key does nothing while the question is up.
    key_listener = addKeyListener(this);
    // The listener starts disabled and a timer of this node enables it after one second. That
    // timer runs because PauseMethod wakes the popup again after freezing its surroundings.
    key_listener->setEnabled(false);
    scheduleOnce(
        "EnabledKeyBack", [this](float) { EnabledKeyBack(); }, 1.0f);

    touch_listener =
        addTouchListener(this, &ExitPopup::onTouchBegan, &ExitPopup::onTouchMoved, &ExitPopup::onTouchEnded);
    // The dispatcher is switched on in case the screen had turned it off; otherwise no tap could
    // reach the buttons. Swallowing then keeps touches from listeners behind the popup.
    engine::Director::instance().eventDispatcher().setEnabled(true);
    touch_listener->setSwallowTouches(true);
    scheduleUpdate();
    return true;
}

// --- freezing --------------------------------------------------------------------------------------

// Pausing does not count, so resuming wakes every node of the subtree, including one the
// activity had paused itself before the popup opened: No gives the child back a scene that runs.
void ExitPopup::pauseRecursive(engine::Node* node, bool pause) {
    if (!node) return;
    if (pause) {
        node->pause();
    } else {
        node->resume();
    }
    // The node itself is handled before its children, and a null node ends the walk at once, so
    // callers may pass parent() unchecked.
    for (const auto& child : node->children()) pauseRecursive(child.get(), pause);
}

void ExitPopup::PauseAllActivity() {
    engine::AudioEngine::instance().pauseAllEffects();
    engine::Node* p = parent();
    // The grandparent's subtree already contains the parent; the second pass matters when there is
    // no grandparent. Repeating a pause is harmless because pauses are not counted.
    if (p && p->parent()) pauseRecursive(p->parent(), true);
    pauseRecursive(p, true);
}

void ExitPopup::PauseMethod() {
    // The popup is a child of the frozen parent, so this freezes it too. Waking it must therefore
    // come last, or its buttons and timers would stay dead.
    PauseAllActivity();
    pauseRecursive(parent(), true);
    // The popup alone answers: its own actions (the buttons' tap bounce, the backdrop's delay),
    // timers and listeners run again.
    pauseRecursive(this, false);
}

void ExitPopup::ResumeAllActivity() {
    engine::AudioEngine::instance().resumeAllEffects();
    resumeScene();
}

void ExitPopup::resumeScene() {
    engine::Node* p = parent();
    engine::Node* top = (p && p->parent()) ? p->parent() : p;
    pauseRecursive(top, false);
}

void ExitPopup::ResumeMethod() {
    ResumeAllActivity();
    pauseRecursive(parent(), false);
}

// --- listeners -------------------------------------------------------------------------------------

void ExitPopup::EnabledKeyBack() {
    if (key_listener) key_listener->setEnabled(true);
}
void ExitPopup::DisableKeyBack() {
    if (key_listener) key_listener->setEnabled(false);
}
void ExitPopup::EnableTouch() {
    if (touch_listener) touch_listener->setEnabled(true);
}
void ExitPopup::DisableTouch() {
    if (touch_listener) touch_listener->setEnabled(false);
}

bool ExitPopup::onTouchBegan(engine::Touch* touch) {
    Vec2 point = popup_panel->convertToNodeSpace(touch->location);
    // A button still bouncing from a tap does not answer.
    auto answers = [&](engine::Sprite* button) {
        return button->boundingBox().containsPoint(point) && button->numberOfRunningActions() == 0;
    };
    if (answers(yes_button)) {
        TapEffect(yes_button);
        TapButtonSound();
        DisableTouch();
        // The screen beneath shows again in half a second: its pictures decode meanwhile, and
        // what this one does not show now goes first.
        engine::TextureCache::instance().prepareUncovering();
        popup_backdrop->runAction(engine::Sequence::create(
            engine::DelayTime::create(kAnswerDelay), engine::CallFunc::create([this] { answerYes(); })));
    } else if (answers(no_button)) {
        TapEffect(no_button);
        TapButtonSound();
        DisableTouch();
        popup_backdrop->runAction(engine::Sequence::create(engine::DelayTime::create(kAnswerDelay),
                                                           engine::CallFunc::create([this] { answerNo(); })));
    }
    return true;
}

void ExitPopup::answerYes() {
    touch_listener->setSwallowTouches(false);
    EnableTouch();
    // The sounds come back at once; the scene under the popup stays still until it goes a tenth of
    // a second later (nobody sees it move, and a still screen is one copied picture to draw).
    engine::AudioEngine::instance().resumeAllEffects();
    demoClass::Hide_Small_Ad();
    demoClass::Show_Banner();
    demoClass::ShowFullScreenAd();
    // The popup stays until its scene goes.
    runAction(engine::Sequence::create(engine::DelayTime::create(kPopDelay), engine::CallFunc::create([this] {
                                           resumeScene();
                                           engine::Director::instance().popScene();
                                       })));
}

void ExitPopup::answerNo() {
    demoClass::Hide_Small_Ad();
    demoClass::Show_Banner();
    touch_listener->setSwallowTouches(false);
    EnableTouch();
    // Must come before the removal: the walk starts from parent(), which a detached popup no
    // longer has. The parent owns the popup, so no member may be used after removeFromParent.
    ResumeMethod();
    removeFromParent();
}
