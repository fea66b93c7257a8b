/*
 * Runs the title layer: builds and animates the scene, releases balloons on a timer, answers taps
 * and leaves for the hub or the host's share sheet. init builds the display list before it starts
 * any timer, because the timer call-backs use the sprite members without null tests. onTouchBegan
 * sends one touch through the popping of balloons and then to at most one handler. Whether a node
 * has running actions doubles as state: it locks touches, marks the heroine and the title as busy,
 * and tells which balloon numbers are free. The globals music and effects hold the switch states,
 * which the button pictures and volumes have to follow.
 */
#include "screens/title/main_screen.h"

#include "app/analytics.h"
#include "app/globals.h"
#include "app/grown_ups.h"
#include "app/host_bridge.h"
#include "app/parental_gate.h"
#include "app/platform_services.h"
#include "app/screen_pictures.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "engine/particles/particle_system.h"
#include "engine/render/drawing_cache.h"
#include "engine/render/label.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/skeleton/skeleton_animation.h"
#include "screens/grown_ups/grown_ups_corner.h"
#include "screens/hub/level_screen.h"
#include "screens/title/transition_round_fade.h"
#include "toolkit/custom_actions.h"
#include "toolkit/effects.h"
#include "toolkit/layer_listeners.h"
#include "toolkit/node_factories.h"
#include "toolkit/skeleton_utils.h"
#include "toolkit/sound_cues.h"

using namespace engine;

namespace {

constexpr const char* kTitleMusic = "main screen.mp3";
constexpr const char* kTitleVoice = "lumi's super market.mp3";
constexpr float kTitleMusicVolume = 0.5f;
constexpr float kBalloonStartY = -250.0f;
constexpr float kBalloonTopY = 1024.0f;
// Balloons are drawn over the buttons (11), yet they don't shield them: onTouchBegan pops balloons
// and then still tests the buttons.
constexpr int kBalloonZ = 15;
constexpr int kButtonZ = 11;
// Popped balloons wait here, out of reach of any touch, instead of being removed, so their sprites
// can be used again.
constexpr Vec2 kParked{100000.0f, 100000.0f};
// The four lanes a batch of balloons rises in, left to right.
constexpr float kBalloonLanes[4] = {123.0f, 673.0f, 802.0f, 960.0f};

// Maps a unit random number onto the range: a draw of 0.5 between 1.5 and 2.0 gives 1.5 + 0.5 *
// 0.5 = 1.75.
float uniform(float low, float high) {
    return low + static_cast<float>(Director::instance().random().unit()) * (high - low);
}

// Ease-back-in-out move, the way every button of this screen slides in.
std::unique_ptr<FiniteTimeAction> slideIn(float delay, Vec2 to, float duration) {
    // The whole action lasts delay + duration: with the 0.5 and 1.0 used below, a button is in
    // place 1.5 s after creation, well inside the 4 s start lock.
    return Sequence::create(DelayTime::create(delay), EaseBackInOut::create(MoveTo::create(duration, to)));
}

}  // namespace

// --- creation -------------------------------------------------------------------------------------

const char* Main_Screen::privacyPolicyUrl() { return "https://www.lumis-supermarket.example/privacy"; }

const std::vector<std::string>& Main_Screen::picturesShown() {
    // Built on the first call and kept, so the returned reference stays valid. Both pictures of
    // each switch are listed because the saved state decides which one is shown.
    static const std::vector<std::string> pictures = {
        "MS_bg_1.png",      "MS_Cloud_4.png",   "particle_star.png", "MS_Cloud_1.png",   "MS_bg_part_1.png",
        "MS_bg_part_2.png", "MS_bg_part_3.png", "MS_bg_2.png",       "UI.png",           "MS_Play_Button.png",
        "MS_Mic_On.png",    "MS_Mic_Off.png",   "MS_Sound_On.png",   "MS_Sound_Off.png", "MS_Title_Back.png",
        "MS_Title_1.png",   "MS_Title_2.png",   "MS_Title_3.png",    "MS_Title_4.png",   "MS_Title_5.png",
        "MS_Title_6.png",   "MS_ballon_1.png",  "MS_ballon_2.png",   "MS_ballon_3.png",  "MS_ballon_4.png",  "Grown_Ups_Button.png",
    };
    return pictures;
}

std::unique_ptr<Scene> Main_Screen::createScene() {
    auto scene = createSceneWith<Main_Screen>();
    scene->setPictures(Main_Screen::picturesShown());
    return scene;
}

std::unique_ptr<Main_Screen> Main_Screen::create() { return createAndInit<Main_Screen>(); }

bool Main_Screen::init() {
    setClassName("Main_Screen");
    Analytics::setScreenName("Lumisupermarket : Main_Screen");
    hidePromotions();

    // Has to be set before buildDisplayList, which works out button and cloud positions from it.
    wide_offset_ = kWideShift;
    // The flag keeps a later title screen from starting the track again. It is set only when music
    // really starts here, so entering with music off leaves it at 0.
    if (music == 1 && only_once_music == 0) {
        AudioEngine::instance().playBackgroundMusic(kTitleMusic, true);
        grown_ups::setMusicVolume(kTitleMusicVolume);
        only_once_music = 1;
    }

    buildDisplayList();

    next_balloon_ = 1;
    create_ballon(0.0f);
    // A balloon is busy for at most 2.0 + 5.0 = 7 s, so one batch has come to rest before the next
    // starts 8 s later.
    schedule(
        "create_ballon", [this](float dt) { create_ballon(dt); }, 8.0f, kRepeatForever, 8.0f);
    // Unlike the balloon and heroine timers, this one has a finite repeat count, so the wobbling
    // ends by itself.
    schedule(
        "IdleEffect", [this](float dt) { IdleEffect(dt); }, 2.0f, 155, 5.0f);
    scheduleVocalAndKeyBack(this);

    addTouchListener(this, &Main_Screen::onTouchBegan);

    // onHeroineTap unschedules this timer by its name, so the string must stay the same in both
    // places.
    schedule(
        "idel_aniamtion", [this](float dt) { idel_aniamtion(dt); }, 6.5f, kRepeatForever,
        GetAnimationDuration(heroine_, "Idle"));
    // An empty delay used as a clock. onTouchBegan ignores touches while the sky has any running
    // action, so giving the sky another action would block input for that long too.
    sky_->runAction(DelayTime::create(kStartLock));

    setScaleX(kLayerSqueeze);
    // Makes up for the squeeze: 0.8 * 1.3 = 1.04, so these pictures end up slightly wider than
    // unsqueezed. Multiplying keeps whatever x scale createSprite gave them.
    for (Sprite* wide : {sky_, foreground_, building_, building_left_, building_right_})
        wide->setScaleX(wide->scaleX() * kWideScale);
    return true;
}

void Main_Screen::buildDisplayList() {
    const Size win = Director::instance().winSize();
    const Vec2 centre{win.width / 2.0f, win.height / 2.0f};
    const WindowRatios fill = windowRatios();

    sky_ = createSprite(this, "MS_bg_1.png", centre, 0);
    sky_->setName("sky");

    Sprite* cloudA = createSprite(this, "MS_Cloud_4.png", -300.0f, 600.0f, 0);
    cloudA->setScale(1.0f);
    // The second cloud takes 30 s to this one's 20 s, so the pair returns to the same arrangement
    // only every 60 s.
    cloudA->runAction(RepeatForever::create(
        Sequence::create(MoveTo::create(20.0f, {1300.0f, 600.0f}), Place::create({-300.0f, 600.0f}))));
    Sprite* cloudB = createSprite(this, "MS_Cloud_4.png", -400.0f, 700.0f, 0);
    cloudB->setScale(1.0f);
    cloudB->runAction(RepeatForever::create(
        Sequence::create(MoveTo::create(30.0f, {1300.0f, 700.0f}), Place::create({-400.0f, 700.0f}))));

    addChild(ParticleSystem::create("SkyParticle.plist"), 0);

    createSprite(this, "MS_Cloud_1.png", 925.0f + wide_offset_, 391.0f, 0)->setScale(1.0f);
    createSprite(this, "MS_Cloud_1.png", 101.0f - wide_offset_, 331.0f, 0)->setScale(1.0f);

    building_ = createSprite(this, "MS_bg_part_1.png", centre, 0);
    // The left and right parts start 163 units either side of x 523 (360 and 686), wait 1 s and
    // then close on it together in 0.5 s.
    building_left_ = createSprite(this, "MS_bg_part_2.png", 360.0f, 400.0f, 0);
    building_left_->runAction(
        Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.5f, {523.0f, 400.0f})));
    building_right_ = createSprite(this, "MS_bg_part_3.png", 686.0f, 400.0f, 0);
    building_right_->runAction(
        Sequence::create(DelayTime::create(1.0f), MoveTo::create(0.5f, {523.0f, 400.0f})));

    foreground_ = createSprite(this, "MS_bg_2.png", centre, 0);
    foreground_->setName("foreground");

    heroine_ = createSkeletonAnimation(this, "UI.json", "UI.atlas", 0.25f, {516.0f, 307.0f}, 0);
    heroine_->setName("heroine");
    heroine_->setAnimation(1, "Idle", true);
    // This entrance takes 0.5 + 1.0 = 1.5 s. idel_aniamtion stops all her actions and first runs
    // one "Idle" length after init, so "Idle" must last longer than the entrance or she stays
    // part-way.
    heroine_->runAction(Sequence::create(
        DelayTime::create(0.5f), Spawn::create(EaseBackInOut::create(MoveTo::create(1.0f, {516.0f, 18.0f})),
                                               EaseBackInOut::create(ScaleTo::create(1.0f, 0.85f)))));

    // The squeeze draws everything towards the centre: x 50 alone would be shown at 512 - 462 *
    // 0.8 = 142.4. Items on the left therefore subtract wide_offset_ and the cloud on the right
    // adds it.
    const float buttonX = 50.0f - wide_offset_;
    play_button_ = createSprite(this, "MS_Play_Button.png", 169.0f - wide_offset_, -250.0f, kButtonZ);
    play_button_->setName("play_button");
    // The swing turns about this point near the foot of the picture. The button's position also
    // refers to it, which onPlay allows for when it places the burst.
    play_button_->setAnchorPoint({0.35f, 0.05f});
    play_button_->runAction(slideIn(0.5f, {169.0f - wide_offset_, 57.0f}, 1.0f));
    // Runs beside the slide without disturbing it, since one changes the rotation and the other
    // the position. The first swing starts at 1.5 s, just as the slide ends; the delay is inside
    // the loop, so the button also rests upright for 1.5 s in each 9.5 s round.
    play_button_->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(1.5f), RotateTo::create(2.0f, -20.0f), RotateTo::create(2.0f, 0.0f),
        RotateTo::create(2.0f, 20.0f), RotateTo::create(2.0f, 0.0f))));

    // The share button has no picture: it keeps its place in the layout (and in the share
    // feature) without showing anything.
    share_button_ = addChild(Sprite::create(), kButtonZ);
    share_button_->setName("share_button");
    share_button_->setPosition(-250.0f, 557.0f);
    share_button_->setScale(fill.rX, fill.rY);
    share_button_->runAction(slideIn(0.5f, {buttonX, 557.0f}, 1.0f));

    // The picture must match the global from the start: setEffectsOn returns early when the state
    // is unchanged and would not correct it. The music button follows the same rule.
    voice_button_ =
        createSprite(this, effects == 1 ? "MS_Mic_On.png" : "MS_Mic_Off.png", -250.0f, 640.0f, kButtonZ);
    voice_button_->setName("voice_button");
    voice_button_->runAction(slideIn(0.5f, {buttonX, 620.0f}, 1.0f));

    music_button_ =
        createSprite(this, music == 1 ? "MS_Sound_On.png" : "MS_Sound_Off.png", -250.0f, 719.0f, kButtonZ);
    music_button_->setName("music_button");
    music_button_->runAction(slideIn(0.5f, {buttonX, 699.0f}, 1.0f));

    title_board_ = createSprite(this, "MS_Title_Back.png", 520.0f, 631.0f, 3);
    title_board_->setName("title_board");
    title_board_->setScale(0.0f);
    title_board_->runAction(EaseBackInOut::create(ScaleTo::create(1.0f, 1.0f)));

    struct LetterPlace {
        Vec2 position;
        Vec2 anchor;
    };
    // Positions are in the board's own space, as the letters are its children. The anchor is the
    // point each letter grows out from.
    const LetterPlace letters[6] = {
        {{557.0f, 133.0f}, {0.8f, 0.5f}}, {{204.0f, 127.0f}, {0.3f, 0.5f}}, {{554.0f, 129.0f}, {0.8f, 0.5f}},
        {{345.0f, 131.0f}, {0.5f, 0.5f}}, {{345.0f, 131.0f}, {0.5f, 0.5f}}, {{345.0f, 131.0f}, {0.5f, 0.5f}},
    };
    for (int k = 1; k <= 6; ++k) {
        Sprite* letter =
            createSprite(title_board_, "MS_Title_" + std::to_string(k) + ".png", letters[k - 1].position, 0);
        letter->setName("title_letters[" + std::to_string(k) + "]");
        letter->setAnchorPoint(letters[k - 1].anchor);
        letter->setScale(0.0f);
        // The first letter starts as the board reaches full size at 1.0 s. The sixth starts at 1.0
        // + 0.5 = 1.5 s and is done at 2.0 s.
        letter->runAction(Sequence::create(DelayTime::create(1.0f + 0.1f * (k - 1)),
                                           EaseBackInOut::create(ScaleTo::create(0.5f, 1.0f))));
        title_letters_[k - 1] = letter;
    }

    // The board and its six letters stand still once they have scaled in: one picture then
    // stands in for seven layers.
    DrawingCache::enable(title_board_);

    auto privacy = Label::createWithSystemFont("Privacy Policy", "Arial Rounded MT Bold", 35.0f);
    privacy->setName("privacy_label");
    privacy->setColor(Color3B{0, 0, 0});
    privacy->setAnchorPoint({0.0f, 0.5f});
    privacy->setPosition(900.0f, 723.0f);
    // The layer takes ownership and the member is only a plain pointer, valid as long as the child
    // stays attached.
    privacy_label_ = addChild(std::move(privacy), 10);

    // Small, in the bottom right corner that nothing else uses; unsqueezed, so it stays round.
    grown_ups_button_ = createSprite(this, "Grown_Ups_Button.png", kGrownUpsButtonAt, kButtonZ);
    grown_ups_button_->setName("grown_ups_button");
    // Dividing by 0.8 gives 1.25 times the width, which the layer's squeeze brings back to 1.
    grown_ups_button_->setScaleX(grown_ups_button_->scaleX() / kLayerSqueeze);
}

// --- balloons -------------------------------------------------------------------------------------

void Main_Screen::create_ballon(float) {
    for (float lane : kBalloonLanes) makeBalloon(lane);
}

// Returns a number from 1 to 999, or 0 when every balloon is still moving. 0 can serve as the
// failure value because no balloon ever has it.
int Main_Screen::takeBalloonNumber() {
    // Four numbers go per batch: the 249th batch ends at 996, the 250th takes 997 to 999, and its
    // fourth balloon is the first to need a used number.
    if (next_balloon_ < kBalloonTableSize) return next_balloon_++;
    // Every usable number is taken (about 33 minutes on this screen): hand out again the number of
    // a balloon that has finished rising (or was popped) and stands still.
    for (int tried = 0; tried < kBalloonTableSize - 1; ++tried) {
        // Steps through 1 to 999 and wraps without touching 0: 0 gives 1, 998 gives 999, 999 gives
        // 1. The cursor is a member, so the next search goes on from the last number handed out.
        reuse_cursor_ = reuse_cursor_ % (kBalloonTableSize - 1) + 1;
        Sprite* old = balloons_[reuse_cursor_];
        // makeBalloon gives the sprite a new action straight away, so the same number can't be
        // handed out twice within a batch.
        if (old && old->numberOfRunningActions() == 0) return reuse_cursor_;
    }
    return 0;
}

void Main_Screen::makeBalloon(float x) {
    const int number = takeBalloonNumber();
    if (number == 0) {
        logWarning("Main_Screen: every balloon is still rising, no new balloon this time");
        return;
    }
    const std::string picture =
        "MS_ballon_" + std::to_string(Director::instance().random().below(4) + 1) + ".png";
    Sprite* balloon = balloons_[number];
    // A reused sprite keeps its name, scale and place in the layer; only its picture changes.
    if (balloon) {
        balloon->setTexture(picture);
    } else {
        balloon = addChild(Sprite::create(picture), kBalloonZ, number);
        balloon->setName("balloons[" + std::to_string(number) + "]");
        WindowRatios fill = windowRatios();
        balloon->setScale(fill.rX, fill.rY);
        balloons_[number] = balloon;
    }
    // Needed for reused sprites too, since a popped one still stands at kParked.
    balloon->setPosition(x, kBalloonStartY);
    // Each balloon draws its own delay, so a batch starts spread over up to half a second. When
    // the sequence ends the sprite has no running action, which is what frees its number for
    // takeBalloonNumber.
    balloon->runAction(Sequence::create(DelayTime::create(uniform(1.5f, 2.0f)),
                                        MoveTo::create(5.0f, {x, kBalloonTopY}),
                                        Place::create({x, kBalloonStartY})));
}

void Main_Screen::popBalloons(Vec2 point) {
    // next_balloon_ is one past the highest number in use. The loop doesn't stop at the first hit:
    // overlapping balloons under one touch all pop, each with its own blast and sound.
    for (int number = 1; number < next_balloon_ && number < kBalloonTableSize; ++number) {
        Sprite* balloon = balloons_[number];
        if (!balloon || !balloon->boundingBox().containsPoint(point)) continue;
        // Must come before parking, or the running MoveTo would go on moving the sprite. It also
        // marks the number as free.
        balloon->stopAllActions();
        balloon->setPosition(kParked);
        auto blast = ParticleSystem::create("Baloon_Blast.plist");
        blast->setPosition(point);
        addChild(std::move(blast), 20);
        AudioEngine::instance().playEffect("Balloon Pop_new.mp3");
    }
}

// --- idle animations ------------------------------------------------------------------------------

void Main_Screen::IdleEffect(float) {
    for (Node* node : {static_cast<Node*>(play_button_), static_cast<Node*>(share_button_),
                       static_cast<Node*>(voice_button_), static_cast<Node*>(music_button_),
                       static_cast<Node*>(title_board_)}) {
        // Random durations keep the five nodes out of step. ScaleTo is absolute and ends at 1.0 on
        // both axes, so grown_ups_button_, whose x scale undoes the squeeze, must not join this
        // list.
        node->runAction(Sequence::create(ScaleTo::create(uniform(0.15f, 0.55f), 0.95f),
                                         ScaleTo::create(uniform(0.15f, 0.55f), 1.0f)));
    }
}

void Main_Screen::idel_aniamtion(float) {
    static const char* const kMoods[4] = {"Left", "Right", "Lookaround", "Idle_EB"};
    // This also ends the busy delay left by onHeroineTap, so from here she can be tapped again.
    heroine_->stopAllActions();
    heroine_->clearTracks();
    const uint32_t r = Director::instance().random().below(4);
    // One random mood plays first, with "Idle" and "Idle_EB" queued behind it on the same track.
    // None of them loops; the next timer run replaces them.
    heroine_->setAnimation(1, kMoods[r], false);
    heroine_->addAnimation(1, "Idle", false, 0.0f);
    heroine_->addAnimation(1, "Idle_EB", false, 0.0f);
}

void Main_Screen::Start_Vocal(float) {
    demoClass::ZEPPromotion_ShowHomeScreenPopup(true);
    demoClass::ZEPPromotion_ShowMoreButton();
    AudioEngine::instance().playEffect(kTitleVoice);
}

// onKeyReleased is attached here and not in init, so keys reach it only after this call-back has
// run.
void Main_Screen::EnabledKeyBack(float) { addKeyListener(this, &Main_Screen::onKeyReleased); }

void Main_Screen::onKeyReleased(KeyCode key) {
    if (key != KeyCode::Back) return;
    // With the parental gate up, the back key only takes the gate away.
    if (ParentalGate* gate = ParentalGate::find(gateParent())) {
        gate->close();
        return;
    }
    // On the title the back key belongs to the host, which decides whether the app closes.
    demoClass::getInstance();
}

// Opening a gate and looking for one both go through here, so they use the same node; otherwise
// the back key would not find an open gate. A layer without a parent falls back to itself.
Node* Main_Screen::gateParent() {
    // The scene, not this layer: the layer is squeezed, and the board must keep its shape.
    return parent() ? parent() : this;
}

ParentalGate* Main_Screen::parentalGate() { return ParentalGate::find(gateParent()); }

void Main_Screen::openParentalGate() { ParentalGate::open(gateParent(), privacyPolicyUrl()); }

void Main_Screen::openPrivacyPolicy() { platformOpenUrl(privacyPolicyUrl()); }

// Gives the gate a call-back instead of an address. The call-back captures this, so the layer must
// outlive the gate.
void Main_Screen::onGrownUpsButton() {
    TapSound();
    // Only a grown-up's answer opens the corner.
    ParentalGate::open(gateParent(), [this] { openGrownUpsCorner(); });
}

void Main_Screen::openGrownUpsCorner() {
    // A grown-up has just answered the gate: that lifts a rest the hub was keeping.
    if (grown_ups::resting()) grown_ups::endRest();
    GrownUpsCorner::Hooks hooks;
    // Reads the choices at the moment of the call, so it sees the latest ones. Both setters do
    // nothing when their state is unchanged, so altering the sounds doesn't restart the music.
    hooks.soundChosen = [this] {
        const grown_ups::Choices& chosen = grown_ups::current();
        setEffectsOn(chosen.sounds.on);
        setMusicOn(chosen.music.on);
    };
    hooks.openPrivacy = [] { openPrivacyPolicy(); };
    GrownUpsCorner::open(gateParent(), this, std::move(hooks));
}

void Main_Screen::Touch_Enable(float) { Director::instance().eventDispatcher().setEnabled(true); }

void Main_Screen::show_more(float) { demoClass::ZEPPromotion_ShowMoreButton(); }

// --- touch handling -------------------------------------------------------------------------------

void Main_Screen::switchInputOffFor(float seconds) {
    // The dispatcher is shared by the whole engine, so each lock needs its matching Touch_Enable
    // when the time is up.
    lockDispatcherFor(this, seconds, [this] { Touch_Enable(0.0f); });
}

void Main_Screen::pulse(Node* button) {
    // Takes 0.3 s, less than the 0.35 s switch lock, so it has ended before the next tap can start
    // another.
    button->runAction(Sequence::create(ScaleTo::create(0.15f, 0.95f), ScaleTo::create(0.15f, 1.0f)));
}

bool Main_Screen::onTouchBegan(Touch* touch) {
    const Vec2 point = convertToNodeSpace(touch->location);
    if (sky_->numberOfRunningActions() > 0) return true;

    if (privacy_label_->boundingBox().containsPoint(point)) {
        TapSound();
        TapSound();
        // A grown-up's answer stands between the child and the browser.
        openParentalGate();
    }

    // Returns at once, so this touch neither pops a balloon nor reaches the tests below.
    if (grown_ups_button_->boundingBox().containsPoint(point)) {
        onGrownUpsButton();
        return true;
    }

    popBalloons(point);

    // The first match wins, so where areas overlap the buttons come before the heroine, and she
    // before the title. While she is busy, a tap on her area still goes on to the title test.
    if (play_button_->boundingBox().containsPoint(point)) {
        onPlay();
    } else if (share_button_->boundingBox().containsPoint(point)) {
        onShare();
    } else if (voice_button_->boundingBox().containsPoint(point)) {
        onVoiceSwitch();
    } else if (music_button_->boundingBox().containsPoint(point)) {
        onMusicSwitch();
    } else if (kHeroineArea.containsPoint(point) && heroine_->numberOfRunningActions() == 0) {
        onHeroineTap();
    } else if (title_board_->boundingBox().containsPoint(point) &&
               foreground_->numberOfRunningActions() == 0) {
        onTitleTap();
    }
    return true;
}

void Main_Screen::onPlay() {
    demoClass::ZEPPromotion_HideMoreButton();
    TapSound();
    ScaleInOutEffectOnce(play_button_);
    // Has to come before the next playEffect, or it would cut that sound off as well.
    AudioEngine::instance().stopAllEffects();
    AudioEngine::instance().playEffect("Tool Complete 1.mp3");
    auto burst = ParticleSystem::create("ToolCompleteParticle.plist");
    const WindowRatios fill = windowRatios();
    burst->setScale(fill.rX, fill.rY);
    // The position is the button's anchor, near its lower left, so the offset moves the burst up
    // and right, further into the picture.
    burst->setPosition(play_button_->positionX() + 100.0f, play_button_->positionY() + 150.0f);
    addChild(std::move(burst), 500);
    // As long as the delay before navigate, so no second tap gets in while the change of screen is
    // pending.
    switchInputOffFor(1.0f);
    // The ring and the hub's pictures decode during the second before the hub is built.
    screen_pictures::preload(TransitionRoundFade::picturesShown());
    screen_pictures::preload(Level_Screen::picturesShown());
    unschedule("navigate");
    scheduleOnce(
        "navigate", [this](float dt) { navigate(dt); }, 1.0f);
}

void Main_Screen::onShare() {
    demoClass::ZEPPromotion_HideMoreButton();
    TapSound();
    // From the tap on: the pulse is over at 0.3 s, ShareAction takes the picture at 1 s, and
    // show_more and the end of the input lock follow at 2 s.
    unschedule("show_more");
    scheduleOnce(
        "show_more", [this](float dt) { show_more(dt); }, 2.0f);
    pulse(share_button_);
    TapSound();
    switchInputOffFor(2.0f);
    unschedule("ShareAction");
    scheduleOnce(
        "ShareAction", [this](float dt) { ShareAction(dt); }, 1.0f);
}

void Main_Screen::onVoiceSwitch() {
    TapSound();
    switchInputOffFor(kSwitchLock);
    pulse(voice_button_);
    // Any value other than 1 counts as off, so the tap then switches on. onMusicSwitch does the
    // same.
    setEffectsOn(effects != 1);
}

void Main_Screen::onMusicSwitch() {
    TapSound();
    switchInputOffFor(kSwitchLock);
    pulse(music_button_);
    setMusicOn(music != 1);
}

// The switches turn sound on and off for this run only; the volumes are the grown-ups' steps.
void Main_Screen::setEffectsOn(bool on) {
    if (on == (effects == 1)) return;
    voice_button_->setTexture(on ? "MS_Mic_On.png" : "MS_Mic_Off.png");
    grown_ups::setEffectsVolume(on ? 1.0f : 0.0f);
    effects = on ? 1 : 0;
}

void Main_Screen::setMusicOn(bool on) {
    // Without this test, a call that changes nothing would start the track again from its
    // beginning.
    if (on == (music == 1)) return;
    AudioEngine& audio = AudioEngine::instance();
    music_button_->setTexture(on ? "MS_Sound_On.png" : "MS_Sound_Off.png");
    audio.stopBackgroundMusic();
    if (on) audio.playBackgroundMusic(kTitleMusic, true);
    grown_ups::setMusicVolume(on ? kTitleMusicVolume : 0.0f);
    music = on ? 1 : 0;
}

void Main_Screen::onHeroineTap() {
    TapSound();
    heroine_->stopAllActions();
    heroine_->clearTracks();
    heroine_->setAnimation(1, "Tap", false);
    AudioEngine::instance().playEffect("Main_tap.mp3");
    const float tap = GetAnimationDuration(heroine_, "Tap");
    // The delay keeps her busy, so a second tap during "Tap" does nothing.
    heroine_->runAction(DelayTime::create(tap + 0.5f));
    // The timer starts afresh, with its first run once "Tap" has played. Left alone, the old one
    // could fire during "Tap" and clear it.
    unschedule("idel_aniamtion");
    schedule(
        "idel_aniamtion", [this](float dt) { idel_aniamtion(dt); }, 6.5f, kRepeatForever, tap);
}

void Main_Screen::onTitleTap() {
    TapSound();
    foreground_->runAction(
        Sequence::create(DelayTime::create(0.5f), SoundAction::create(kTitleVoice, 3.2f, 0)));
    // Runs alongside the sound sequence, not after it. The title stays locked until both have
    // ended, so for at least 2.5 s.
    foreground_->runAction(DelayTime::create(2.5f));
    // Six steps of 0.2 s make 1.2 s, which fits inside that lock, and the board ends at full size.
    title_board_->runAction(Sequence::create(ScaleTo::create(0.2f, 0.7f), ScaleTo::create(0.2f, 0.95f),
                                             ScaleTo::create(0.2f, 1.0f), ScaleTo::create(0.2f, 0.95f),
                                             ScaleTo::create(0.2f, 1.0f), ScaleTo::create(0.2f, 1.0f)));
}

// --- leaving --------------------------------------------------------------------------------------

void Main_Screen::navigate(float) {
    auto transition = TransitionRoundFade::create(0.25f, Level_Screen::createScene(), Color3B{255, 255, 255});
    // create gives nullptr when there is no hub scene; the title then simply stays, and onPlay's
    // lock still runs out.
    if (transition) Director::instance().replaceScene(std::move(transition));
}

void Main_Screen::ShareAction(float) {
    // The picture of the title without its buttons goes to the host's share sheet. The texture
    // cache is left alone: our sprites hold plain pointers into it, so emptying it here would
    // leave every picture on screen dangling.
    const Size win = Director::instance().winSize();
    auto target = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (!target) {
        logWarning("Main_Screen: no render target for the share picture");
        return;
    }
    target->setPosition(win.width / 2.0f, win.height / 2.0f);
    // Hidden only once the render target exists, and shown again before the save is checked, so
    // neither early return leaves the screen without its buttons or with a changed scale.
    Node* buttons[4] = {share_button_, voice_button_, music_button_, play_button_};
    for (Node* b : buttons) b->setVisible(false);
    const float oldScaleY = scaleY();
    setScaleY(1.0f);
    target->begin();
    target->visitNode(this);
    target->end();
    setScaleY(oldScaleY);
    for (Node* b : buttons) b->setVisible(true);
    // Only a picture that is really there is handed to the share sheet.
    if (!target->saveToPNG("Image_Save.png")) {
        logWarning("Main_Screen: the share picture could not be saved, nothing to share");
        return;
    }
    // No path is passed, so before renaming "Image_Save.png" check which file the host side reads.
    demoClass::Open_Share_Sheet();
}
