/*
 * Builds an activity's layer from its table entry, then runs what the activities share: touch
 * locks, settings button, idling customer with voice lines, and completion. The constructor only
 * stores the entry and window size; init does the building and hands over to the activity's
 * Create_PlayArea partway, so later steps can work on what the activity made. After that, named
 * timers and the touch listener drive everything. Parts an entry leaves out stay null pointers,
 * which the later operations test for. Input can be held back in separate ways: an action running
 * on touch_lock, a switched-off listener or dispatcher, or a child carrying the completion tag.
 */
#include "activities/frame/activity_frame.h"

#include <array>
#include <cassert>

#include "activities/overlays/complated_screen.h"
#include "activities/overlays/complated_screen_2.h"
#include "app/analytics.h"
#include "app/exit_popup.h"
#include "app/globals.h"
#include "app/host_bridge.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/storage/file_utils.h"
#include "toolkit/hint_animation.h"
#include "toolkit/layer_listeners.h"
#include "toolkit/node_factories.h"
#include "toolkit/particle_setup.h"
#include "toolkit/sound_cues.h"

using activity::Entry;
using engine::Director;
using engine::Vec2;

namespace {

// Window-fill scale: in landscape both divisors are the design size, so the picture covers the
// window exactly.
Vec2 windowFillScale(float width, float height) {
    // Portrait swaps the divisors: 1536 x 2048 gives 1536/768 = 2 and 2048/1024 = 2. A square
    // window matches neither comparison and divides both sides by 1024.
    return {width / (width < height ? 768.0f : 1024.0f), height / (width > height ? 768.0f : 1024.0f)};
}

}  // namespace

// The entry is kept by reference, so it must outlive the layer. Create_PlayArea is pure virtual
// and cannot be called from here, which is why building waits for init.
ActivityFrame::ActivityFrame(const Entry& entry) : entry_(entry) {
    setClassName(entry.className);
    engine::Size win = Director::instance().winSize();
    window_width_ = win.width;
    window_height_ = win.height;
}

// --- creation ------------------------------------------------------------------------------------

bool ActivityFrame::init() {
    Analytics::setScreenName(std::string("Lumisupermarket : ") + entry_.className);
    hidePromotions();
    createKeyListener();
    createTouchListener();
    // A negative z in the entry means the layer is not wanted; the same holds for hintZ below.
    if (entry_.particleZ >= 0) {
        particle_layer = addChild(ParticleSetup::create(), entry_.particleZ);
        if (particle_layer) particle_layer->setName("particle_layer");
    }
    if (entry_.hintZ >= 0) addHintLayer(entry_.hintZ);
    // An empty picture name leaves background null, and then touchLockIsBackground has no effect:
    // touch_lock stays null unless the activity sets it.
    if (*entry_.background) {
        background = addWindowFill(entry_.background, 0);
        background->setName("background");
        if (entry_.touchLockIsBackground) touch_lock = background;
    }
    scheduleOnce(
        "Start_Vocal", [this](float) { Start_Vocal(); }, 1.0f);
    // Must come before the wide layout and the start lock: the activity may set touch_lock here,
    // and applyStartLock needs it. The background and hint layer already exist by now, so the
    // activity can use them.
    Create_PlayArea();
    applyWideLayout();
    applyStartLock();
    createIdleHint();
    return true;
}

// Exactly one timer is set for either mode, and until it fires no key reaches onKeyReleased. In
// the RegisteredLater mode key_listener is null during the wait.
void ActivityFrame::createKeyListener() {
    switch (entry_.keyListener) {
        case activity::KeyListener::CreatedDisabled:
            key_listener = addKeyListener(this, &ActivityFrame::onKeyReleased);
            key_listener->setEnabled(false);
            scheduleOnce(
                "EnableKeyBack", [this](float) { EnableKeyBack(); }, entry_.keyListenerDelay);
            break;
        case activity::KeyListener::RegisteredLater:
            scheduleOnce(
                "EnabledKeyBack", [this](float) { EnabledKeyBack(); }, entry_.keyListenerDelay);
            break;
    }
}

void ActivityFrame::createTouchListener() {
    if (entry_.touchListener == activity::TouchListener::OneByOne) {
        auto* single = addTouchListener(this, &ActivityFrame::onTouchesBegan, &ActivityFrame::onTouchesMoved,
                                        &ActivityFrame::onTouchesEnded);
        // Only the one-by-one listener needs this set by hand after creation, as addTouchListener
        // is given just the three other handlers.
        single->onTouchCancelled = [this](engine::Touch* touch) { onTouchesCancelled(touch); };
        touch_listener = single;
        return;
    }
    // All at once: the handlers see the first touch of each event; other fingers are ignored.
    auto listener = engine::EventListenerTouchAllAtOnce::create();
    // The handler's bool is dropped here, so in this mode returning false does not keep the later
    // moves and lifts from arriving.
    listener->onTouchesBegan = [this](const std::vector<engine::Touch*>& touches) {
        if (!touches.empty()) onTouchesBegan(touches.front());
    };
    listener->onTouchesMoved = [this](const std::vector<engine::Touch*>& touches) {
        if (!touches.empty()) onTouchesMoved(touches.front());
    };
    listener->onTouchesEnded = [this](const std::vector<engine::Touch*>& touches) {
        if (!touches.empty()) onTouchesEnded(touches.front());
    };
    listener->onTouchesCancelled = [this](const std::vector<engine::Touch*>& touches) {
        if (!touches.empty()) onTouchesCancelled(touches.front());
    };
    // Ownership moves to the dispatcher; touch_listener is a plain pointer kept for EnableTouch
    // and DisableTouch.
    touch_listener = Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(
        std::move(listener), this);
}

void ActivityFrame::applyWideLayout() {
    if (!entry_.wide.applies || !isIphone5) return;
    setScaleX(entry_.wide.layerScaleX);
    // Multiplied, not set, because addWindowFill has already given the picture its window scale.
    // The layer's own scale applies on top: with 0.85 and 1.3 the background ends at 0.85 x 1.3 =
    // 1.105 times the window width while the other children narrow.
    if (background) background->setScaleX(background->scaleX() * entry_.wide.backgroundScaleX);
}

void ActivityFrame::applyStartLock() {
    switch (entry_.startLock) {
        case activity::StartLock::None:
            break;
        case activity::StartLock::TouchLockDelay:
            assert(touch_lock && "a start lock on touch_lock needs the activity to set touch_lock");
            // With asserts compiled out, a missing touch_lock simply means no start lock.
            if (!touch_lock) break;
            // isTouchLocked counts every running action, so an endless animation left on this node
            // would keep touches blocked for good. Clearing them leaves the delay as the sole
            // lock.
            touch_lock->stopAllActions();
            touch_lock->runAction(engine::DelayTime::create(entry_.startLockSeconds));
            break;
        case activity::StartLock::Gate:
            lockTouchFor(entry_.startLockSeconds);
            break;
    }
}

engine::Sprite* ActivityFrame::addWindowFill(const std::string& picture, int z) {
    auto sprite = engine::Sprite::create(picture);
    sprite->setPosition(window_width_ / 2, window_height_ / 2);
    Vec2 scale = windowFillScale(window_width_, window_height_);
    sprite->setScale(scale.x, scale.y);
    return addChild(std::move(sprite), z);
}

HintAnimation* ActivityFrame::addHintLayer(int z) {
    HintAnimation* hint = addChild(HintAnimation::create(), z);
    // Only the first hint layer becomes hint_layer. The frame's own, if the entry asks for one, is
    // added before Create_PlayArea and so wins; layers added later are reached through the
    // returned pointer.
    if (hint && !hint_layer) {
        hint_layer = hint;
        hint->setName("hint_layer");
    }
    return hint;
}

engine::Sprite* ActivityFrame::createSettingsButton() {
    const activity::SettingsButton& button = entry_.settingsButton;
    settings_button = createSprite(this, button.picture, framePoint(button.position), button.z);
    if (!settings_button) return nullptr;
    settings_button->setName("settings_button");
    // BtnScaleY takes precedence: when this switch is on, the entry's scaleX is not looked at.
    if (button.xScaleByBtnScaleY)
        settings_button->setScaleX(BtnScaleY);
    else if (button.scaleX != 1.0f)
        settings_button->setScaleX(button.scaleX);
    return settings_button;
}

// On false, json and atlas keep whatever the caller had in them.
bool ActivityFrame::customerSkeleton(int whichChar, std::string& json, std::string& atlas) {
    switch (whichChar) {
        case 1:
            json = "Boy_1_F.json", atlas = "Boy_1_F.atlas";
            return true;
        case 2:
            json = "Boy_2_Front.json", atlas = "Boy_2_Front.atlas";
            return true;
        case 3:
            json = "Front_Girl.json", atlas = "Front_Girl.atlas";
            return true;
        default:
            return false;
    }
}

std::vector<std::string> ActivityFrame::customerPictures(int whichChar) {
    // Each atlas has one page, named as its skeleton.
    std::string json, atlas;
    if (!customerSkeleton(whichChar, json, atlas)) return {};
    // Cuts the five characters of the extension: Boy_1_F.json becomes Boy_1_F, then Boy_1_F.png.
    return {json.substr(0, json.size() - std::string(".json").size()) + ".png"};
}

engine::SkeletonAnimation* ActivityFrame::createCustomer() {
    const activity::CustomerSettings& cs = entry_.customer;
    // These names from the entry are what a Fixed customer uses; ByWhichChar overwrites both
    // below.
    std::string json = cs.skeletonJson;
    std::string atlas = cs.skeletonAtlas;
    switch (cs.kind) {
        case activity::Customer::None:
            return nullptr;
        case activity::Customer::Fixed:
            break;
        case activity::Customer::ByWhichChar:
            if (!customerSkeleton(Which_char, json, atlas)) {
                // The hub only sets 1 to 3; anything else shows no customer.
                engine::logWarning("%s: no customer for Which_char %d", entry_.className, Which_char);
                return nullptr;
            }
            break;
    }
    customer = createSkeletonAnimation(this, json, atlas, cs.scale, framePoint(cs.position), cs.z);
    if (!customer) return nullptr;
    customer->setName("customer");
    if (cs.xScaleByBtnScaleY) customer->setScaleX(BtnScaleY);
    // Played without looping, so the track can move on to what randomAnimation queues behind it.
    customer->setAnimation(kCustomerTrack, cs.startAnimation, false);
    idle_list = cs.idleList;
    schedule(
        "randomAnimation", [this](float) { randomAnimation(); }, 0.0f);
    return customer;
}

// --- frame operations ----------------------------------------------------------------------------

void ActivityFrame::Start_Vocal() {
    // An empty name means the activity has no spoken instruction.
    if (*entry_.instruction) playEffect(entry_.instruction);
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
    assert(entry_.gate == activity::TouchGate::Listener &&
           "dispatcher-gated activities lock with lockTouchFor");
    DisableTouch();
    // Cancels the pending re-enable so the last call decides. A 5 s lock followed one second later
    // by a 1 s lock ends at 2 s, not at 5 s.
    unschedule("EnableTouch");
    scheduleOnce(
        "EnableTouch", [this](float) { EnableTouch(); }, seconds);
}

void ActivityFrame::Touch_Enable() { Director::instance().eventDispatcher().setEnabled(true); }

void ActivityFrame::Touch_Disable() { Director::instance().eventDispatcher().setEnabled(false); }

void ActivityFrame::lockTouchFor(float seconds) {
    if (entry_.gate == activity::TouchGate::Listener) {
        Touch_Method(seconds);
        return;
    }
    Touch_Disable();
    // The lambda calls the virtual Touch_Enable, so an activity's extra work on unlocking runs
    // here as it does from onExit.
    lockDispatcherFor(this, seconds, [this] { Touch_Enable(); });
}

void ActivityFrame::onExit() {
    // Only a pending re-enable is brought forward; without that timer the dispatcher is left as it
    // stands. A listener lock needs nothing here, since it affects this layer's listener alone.
    if (entry_.gate == activity::TouchGate::Dispatcher && isScheduled("Touch_Enable")) {
        unschedule("Touch_Enable");
        Touch_Enable();
    }
    engine::Layer::onExit();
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
    // Tops up the track only when nothing is queued behind the current animation. With one
    // follow-up, an idle and its follow-up are added together, and the next pick is drawn once
    // that follow-up is playing, so the track does not run dry.
    if (!current || !current->next()) {
        // The empty-list test above also protects this modulo from dividing by zero.
        uint32_t pick = Director::instance().random().next() % idle_list.size();
        customer->addAnimation(kCustomerTrack, idle_list[pick], false, 0.0f);
        for (const std::string& followUp : entry_.customer.followUps)
            customer->addAnimation(kCustomerTrack, followUp, false, 0.0f);
    }
    // Read again because the track may have been empty before the additions.
    current = customer->getCurrent(kCustomerTrack);
    if (!current) return;
    const std::string& name = current->animationName();
    // This runs every frame, so the name is remembered to start a line once, not once per frame. A
    // repeat of the same name straight after itself stays silent. Remembering it before the file
    // check also limits the lookup to changes of animation.
    if (name == voiced_anim) return;
    voiced_anim = name;
    std::string voice = voiceFileFor(name);
    // Most animations have no line: a missing file is skipped without a word.
    if (!voice.empty() && engine::FileUtils::instance().exists(voice)) playEffect(voice);
}

std::string ActivityFrame::voiceFileFor(const std::string& animation) const {
    // Which_char indexes the table directly, so 0 to 9 are accepted. Outside that the prefix is
    // empty and the result begins with an underscore; randomAnimation plays it only if such a file
    // exists.
    auto prefix = [](const std::array<std::string, 10>& table) {
        return (Which_char >= 0 && Which_char < static_cast<int>(table.size())) ? table[Which_char]
                                                                                : std::string();
    };
    switch (entry_.customer.voice) {
        case activity::VoicePattern::None:
            return {};
        case activity::VoicePattern::PrefixName:
            return prefix(char_name) + "_" + animation + ".mp3";
        case activity::VoicePattern::PrefixName1:
            return prefix(char_name1) + "_" + animation + ".mp3";
        case activity::VoicePattern::StoryGirl:
            return "Story_Girl_" + animation + ".mp3";
        case activity::VoicePattern::NameOnly:
            return animation + ".mp3";
    }
    return {};
}

// --- while playing -------------------------------------------------------------------------------

Vec2 ActivityFrame::touchPoint(const engine::Touch* touch) const {
    // The conversion takes the layer's own x scale into account, so hits still match the children
    // in the wide layout.
    return convertToNodeSpace(touch->location);
}

// Delays on the node overlap rather than add up: the lock lasts until the longest running action
// ends. Without a touch_lock there is no such lock.
bool ActivityFrame::isTouchLocked() const { return touch_lock && touch_lock->numberOfRunningActions() > 0; }

// Looks for the child, not at finished_: an entry with Overlay::None is finished after
// showCompletion, yet this does not turn true through it.
bool ActivityFrame::isCompleted() const { return getChildByTag(kCompletionOverlayTag) != nullptr; }

bool ActivityFrame::touchGate(Vec2 point) {
    if (isInputBlocked()) return false;
    handleSettingsButton(point);
    return true;
}

bool ActivityFrame::handleSettingsButton(Vec2 point) {
    if (!settings_button || !settings_button->boundingBox().containsPoint(point)) return false;
    TapButtonSound();
    // Half a second outlasts the 0.2 + 0.2 s bounce, so a second tap cannot queue another popup
    // before the first one opens.
    if (touch_lock) touch_lock->runAction(engine::DelayTime::create(kSettingsTapLock));
    settings_button->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.2f, 1.0f),
                                 engine::CallFunc::create([this] { openPausePopup(); })));
    return true;
}

ExitPopup* ActivityFrame::openPausePopup(engine::Node* parent) {
    ExitPopup* popup = ExitPopup::open(parent ? parent : this);
    if (popup && entry_.popupScaleX != 1.0f) popup->setScaleX(entry_.popupScaleX);
    return popup;
}

void ActivityFrame::showCompletion() {
    if (finished_) return;  // an activity finishes once
    finished_ = true;
    const activity::CompletionSettings& done = entry_.completion;
    // Moving the button away also moves its bounding box, so handleSettingsButton can no longer
    // hit it.
    if (settings_button) settings_button->setPosition(kParked);
    std::unique_ptr<engine::Node> overlay;
    switch (done.overlay) {
        case activity::Overlay::None:
            break;
        case activity::Overlay::Plain:
            overlay = complated_screen::create();
            break;
        case activity::Overlay::Customer:
            overlay = complated_screen_2::create();
            break;
    }
    if (overlay) {
        // From here the tag makes isCompleted true, and touchGate turns touches away.
        completion_overlay = addChild(std::move(overlay), done.z, kCompletionOverlayTag);
        completion_overlay->setName("completion_overlay");
        if (done.scaleX != 1.0f) completion_overlay->setScaleX(done.scaleX);
    }
    // Global flags, set even when the entry has no overlay, and only after the overlay has been
    // created and added.
    switch (done.flag) {
        case activity::CompletionFlag::None:
            break;
        case activity::CompletionFlag::LevelCompleted:
            IsLevelCompleted = true;
            break;
        case activity::CompletionFlag::WaterClean:
            IsWaterClean = true;
            break;
    }
}

unsigned ActivityFrame::playEffect(const std::string& file) {
    return engine::AudioEngine::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

// In a 2048 x 1536 window (512, 384) becomes (1024, 768).
Vec2 ActivityFrame::windowPoint(float x, float y) const {
    Vec2 scale = windowFillScale(window_width_, window_height_);
    return {x * scale.x, y * scale.y};
}

Vec2 ActivityFrame::shifted(float x, float y) const {
    Vec2 p = windowPoint(x, y);
    // The shift is in unscaled units: with a shift of 130, (100, 100) in a 2048 x 1536 window
    // becomes (2 x 100 + 130, 200) = (330, 200).
    return {p.x + kWideShift, p.y};
}

Vec2 ActivityFrame::framePoint(const activity::FramePoint& point) {
    // Unlike windowPoint, no window scaling is applied. I5_Width is read at the time of the call,
    // and a point whose wideShift is 0 stays at its design position whatever its value.
    return {point.x + point.wideShift * static_cast<float>(I5_Width), point.y};
}
