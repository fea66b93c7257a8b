#include "activities/frame/activity_frame.h"

#include <array>
#include <cassert>

#include "app/analytics.h"
#include "app/exit_popup.h"
#include "app/globals.h"
#include "app/host_bridge.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/storage/file_utils.h"
#include "screens/overlays/complated_screen.h"
#include "toolkit/hint_animation.h"
#include "toolkit/layer_listeners.h"
#include "toolkit/node_factories.h"
#include "toolkit/particle_setup.h"
#include "toolkit/sound_cues.h"

using engine::Director;
using engine::Vec2;

namespace {
constexpr int kPausePopupZ = 10000;
constexpr int kPausePopupTag = 555;
constexpr int kCompletionOverlayTag = 6470;
constexpr int kCustomerTrack = 1;
const char* const kSettingsButtonPicture = "Setting_Menu.png";
}  // namespace

ActivityFrame::ActivityFrame(const ActivitySettings& settings) : settings_(settings) {
    setClassName(settings.className);
    engine::Size win = Director::instance().winSize();
    window_width_ = win.width;
    window_height_ = win.height;
}

// --- creation steps ----------------------------------------------------------------------------

void ActivityFrame::announceScreen() {
    Analytics::setScreenName("Lumisupermarket : " + settings_.className);
    hidePromotions();
}

void ActivityFrame::createKeyListenerDisabled() {
    key_listener = addKeyListener(this, &ActivityFrame::onKeyReleased);
    key_listener->setEnabled(false);
    scheduleOnce("EnableKeyBack", [this](float) { EnableKeyBack(); }, 1.0f);
}

void ActivityFrame::scheduleKeyListener() {
    scheduleOnce("EnabledKeyBack", [this](float) { EnabledKeyBack(); }, 1.0f);
}

void ActivityFrame::createTouchListener() {
    touch_listener = addTouchListener(this, &ActivityFrame::onTouchesBegan, &ActivityFrame::onTouchesMoved,
                                      &ActivityFrame::onTouchesEnded);
}

ParticleSetup* ActivityFrame::addParticleLayer(int z) {
    particle_layer = addChild(ParticleSetup::create(), z);
    if (particle_layer) particle_layer->setName("particle_layer");
    return particle_layer;
}

HintAnimation* ActivityFrame::addHintLayer(int z) {
    HintAnimation* hint = addChild(HintAnimation::create(), z);
    if (hint && !hint_layer) {
        hint_layer = hint;
        hint->setName("hint_layer");
    }
    return hint;
}

engine::Sprite* ActivityFrame::addWindowFill(const std::string& picture, int z) {
    auto sprite = engine::Sprite::create(picture);
    sprite->setPosition(window_width_ / 2, window_height_ / 2);
    // In landscape both divisors are the design size: the picture covers the window exactly.
    float sx = window_width_ / (window_width_ < window_height_ ? 768.0f : 1024.0f);
    float sy = window_height_ / (window_width_ > window_height_ ? 768.0f : 1024.0f);
    sprite->setScale(sx, sy);
    return addChild(std::move(sprite), z);
}

void ActivityFrame::scheduleStartVocal() {
    scheduleOnce("Start_Vocal", [this](float) { Start_Vocal(); }, 1.0f);
}

void ActivityFrame::applyWideLayout(engine::Sprite* bg) {
    if (!isIphone5) return;
    setScaleX(0.85f);
    if (bg) bg->setScaleX(1.3f);
}

engine::Sprite* ActivityFrame::createSettingsButton(Vec2 position, int z) {
    settings_button = createSprite(this, kSettingsButtonPicture, position, z);
    if (settings_button) settings_button->setName("settings_button");
    return settings_button;
}

void ActivityFrame::createCustomer() {
    const CustomerSettings& cs = settings_.customer;
    if (!cs.present) return;
    std::string json = cs.skeletonJson;
    std::string atlas = cs.skeletonAtlas;
    if (json.empty()) {
        switch (Which_char) {
            case 1: json = "Boy_1_F.json"; atlas = "Boy_1_F.atlas"; break;
            case 2: json = "Boy_2_Front.json"; atlas = "Boy_2_Front.atlas"; break;
            case 3: json = "Front_Girl.json"; atlas = "Front_Girl.atlas"; break;
            default: return;  // the hub only sets 1 to 3; anything else shows no customer
        }
    }
    customer = createSkeletonAnimation(this, json, atlas, cs.scale, cs.position, cs.z);
    if (!customer) return;
    customer->setName("customer");
    if (cs.xScaleByBtnScaleY) customer->setScaleX(BtnScaleY);
    customer->setAnimation(kCustomerTrack, cs.startAnimation, false);
    idle_list = cs.idleList;
    schedule("randomAnimation", [this](float) { randomAnimation(); }, 0.0f);
}

// --- frame operations --------------------------------------------------------------------------

void ActivityFrame::Start_Vocal() {
    if (!settings_.instruction.empty()) playEffect(settings_.instruction);
}

void ActivityFrame::EnableKeyBack() {
    if (key_listener) key_listener->setEnabled(true);
}

void ActivityFrame::EnabledKeyBack() {
    if (key_listener) return;  // registered once
    key_listener = addKeyListener(this, &ActivityFrame::onKeyReleased);
}

// The back key is listened for and ignored in every activity: a child must not leave a
// mini-game by accident; the way out is the settings button and the popup's Yes.
void ActivityFrame::onKeyReleased(engine::KeyCode) {}

void ActivityFrame::EnableTouch() {
    if (touch_listener) touch_listener->setEnabled(true);
}

void ActivityFrame::DisableTouch() {
    if (touch_listener) touch_listener->setEnabled(false);
}

void ActivityFrame::Touch_Method(float seconds) {
    assert(settings_.gate == TouchGate::Listener && "dispatcher-gated activities lock with lockDispatcherTouch");
    DisableTouch();
    unschedule("EnableTouch");
    scheduleOnce("EnableTouch", [this](float) { EnableTouch(); }, seconds);
}

void ActivityFrame::Touch_Enable() { Director::instance().eventDispatcher().setEnabled(true); }

void ActivityFrame::Touch_Disable() { Director::instance().eventDispatcher().setEnabled(false); }

void ActivityFrame::lockDispatcherTouch(float seconds) {
    assert(settings_.gate == TouchGate::Dispatcher && "listener-gated activities lock with Touch_Method");
    lockDispatcherFor(this, seconds, [this] { Touch_Enable(); });
}

void ActivityFrame::ShowUi() {
    if (settings_button) settings_button->setVisible(true);
}

void ActivityFrame::HideUi() {
    if (settings_button) settings_button->setVisible(false);
}

void ActivityFrame::randomAnimation() {
    if (!customer || idle_list.empty()) return;
    engine::TrackEntry* current = customer->getCurrent(kCustomerTrack);
    if (!current || !current->next()) {
        uint32_t pick = Director::instance().random().next() % idle_list.size();
        customer->addAnimation(kCustomerTrack, idle_list[pick], false, 0.0f);
        for (const std::string& followUp : settings_.customer.followUps)
            customer->addAnimation(kCustomerTrack, followUp, false, 0.0f);
    }
    current = customer->getCurrent(kCustomerTrack);
    if (!current) return;
    const std::string& name = current->animationName();
    if (name == voiced_anim) return;
    voiced_anim = name;
    std::string voice = voiceFileFor(name);
    // Most animations have no line: a missing file is skipped without a word.
    if (!voice.empty() && engine::FileUtils::instance().exists(voice)) playEffect(voice);
}

std::string ActivityFrame::voiceFileFor(const std::string& animation) const {
    auto prefix = [](const std::array<std::string, 10>& table) {
        return (Which_char >= 0 && Which_char < static_cast<int>(table.size())) ? table[Which_char]
                                                                                 : std::string();
    };
    switch (settings_.customer.voice) {
        case VoicePattern::None: return {};
        case VoicePattern::PrefixName: return prefix(char_name) + "_" + animation + ".mp3";
        case VoicePattern::PrefixName1: return prefix(char_name1) + "_" + animation + ".mp3";
        case VoicePattern::StoryGirl: return "Story_Girl_" + animation + ".mp3";
        case VoicePattern::NameOnly: return animation + ".mp3";
    }
    return {};
}

bool ActivityFrame::onTouchesBegan(engine::Touch*) { return true; }

// --- while playing -----------------------------------------------------------------------------

Vec2 ActivityFrame::touchPoint(const engine::Touch* touch) const {
    return convertToNodeSpace(touch->location);
}

bool ActivityFrame::isTouchLocked() const {
    return touch_lock && touch_lock->numberOfRunningActions() > 0;
}

bool ActivityFrame::isCompleted() const { return getChildByTag(kCompletionOverlayTag) != nullptr; }

bool ActivityFrame::handleSettingsButton(Vec2 point, engine::Node* popupParent) {
    if (!settings_button || !settings_button->boundingBox().containsPoint(point)) return false;
    TapButtonSound();
    if (touch_lock) touch_lock->runAction(engine::DelayTime::create(0.5f));
    settings_button->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.2f, 1.0f),
        engine::CallFunc::create([this, popupParent] { openPausePopup(popupParent); })));
    return true;
}

void ActivityFrame::openPausePopup(engine::Node* parent) {
    if (!parent) parent = this;
    auto popup = ExitPopup::create();
    if (!popup) return;
    ExitPopup* shown = parent->addChild(std::move(popup), kPausePopupZ, kPausePopupTag);
    shown->PauseMethod();
    if (settings_.popupScaleX != 1.0f) shown->setScaleX(settings_.popupScaleX);
}

void ActivityFrame::showCompletion(int overlayZ) {
    if (settings_button) settings_button->setPosition(100000, 100000);
    if (auto overlay = complated_screen::create())
        addChild(std::move(overlay), overlayZ, kCompletionOverlayTag);
    switch (settings_.completion) {
        case CompletionFlag::LevelCompleted: IsLevelCompleted = true; break;
        case CompletionFlag::WaterClean: IsWaterClean = true; break;
        case CompletionFlag::None: break;
    }
}

unsigned ActivityFrame::playEffect(const std::string& file) {
    return engine::AudioEngine::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

Vec2 ActivityFrame::windowPoint(float x, float y) const {
    float sx = window_width_ / (window_width_ < window_height_ ? 768.0f : 1024.0f);
    float sy = window_height_ / (window_width_ > window_height_ ? 768.0f : 1024.0f);
    return {x * sx, y * sy};
}
