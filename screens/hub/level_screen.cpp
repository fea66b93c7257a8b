/*
 * Runs the shop floor: a wide layer that scrolls under the finger and holds the stations a child
 * can tap. A short tap goes from onTouchEnded to tryStation, which picks a station, and
 * startStation stores the chosen level and customer, starts decoding pictures and schedules
 * navigate, which pushes the activity a second later. The hub stays below that scene and is there
 * again when it ends, while the home button and the back key replace it with the title. Many steps
 * are held back by a delay action running on touch_lock_, so that sprite doubles as a timer.
 */
#include "screens/hub/level_screen.h"

#include <algorithm>

#include "activities/activity_table.h"
#include "app/analytics.h"
#include "app/globals.h"
#include "app/grown_ups.h"
#include "app/host_bridge.h"
#include "app/parental_gate.h"
#include "app/screen_pictures.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "screens/hub/rest_picture.h"
#include "screens/title/main_screen.h"
#include "screens/title/transition_round_fade.h"
#include "toolkit/effects.h"
#include "toolkit/hint_animation.h"
#include "toolkit/layer_listeners.h"
#include "toolkit/node_factories.h"
#include "toolkit/particle_setup.h"
#include "toolkit/sound_cues.h"

using namespace engine;

namespace {

// Customer spots: where a customer walks to, and the floor position that brings them into view.
struct Spot {
    // In the floor's own points, like the sprites in create_bg: the fruit table stands at x 1791
    // and its customer walks to 1800.
    Vec2 walkTo;
    // The x given to the floor layer. With the floor at -1450, the fruit table's customer at 1800
    // appears at hub x 350.
    float contentX;
};
// Spots count from 1. Another number gives the place outside and the floor's starting position, so
// callers get a usable answer for 0 too.
Spot spotTable(int spot) {
    switch (spot) {
        case 1:
            return {{1800.0f, 169.0f}, -1450.0f};  // fruit table
        case 2:
            return {{2350.0f, 149.0f}, -1650.0f};  // weighing machine
        case 3:
            return {{3200.0f, 169.0f}, -3000.0f};  // chocolate table
        case 4:
            return {{900.0f, 169.0f}, -600.0f};  // checkout counter
        case 5:
            return {{4000.0f + 2.0f * I5_Width, 169.0f}, -3350.0f};  // coffee machine
        default:
            return {Level_Screen::kOutsideSpot, 0.0f};
    }
}

}  // namespace

Vec2 Level_Screen::spotWalkTarget(int spot) { return spotTable(spot).walkTo; }
float Level_Screen::spotContentX(int spot) { return spotTable(spot).contentX; }

// --- creation -------------------------------------------------------------------------------------

const std::vector<std::string>& Level_Screen::picturesShown() {
    // Built on the first call and kept for the run, so the returned reference stays valid.
    // create_bg names the same files for its sprites; a picture added or renamed there has to be
    // changed here as well.
    static const std::vector<std::string> pictures = {
        "Leval_screen_background_2.png",
        "LS_Rightbg.png",
        "LumiSM.png",
        "Yellow.png",
        "Boy_Side.png",
        "Boy_2_Side.png",
        "Girl_Side.png",
        "Setting_Home.png",
        "Indication_Hand.png",
        "Common_hint_Arrow.png",
        "Leval_screensale.png",
        "Leval_screenentry.png",
        "LS_Trolly_main_1.png",
        "LS_table_counter_shadow.png",
        "LS_table_counter_1.png",
        "LS_shop-1.png",
        "Leval_water.png",
        "LS_sale-bord.png",
        "LS_part.png",
        "LS_Shop_main_1.png",
        "LS_Shop_main_2.png",
        "LS_stand_main_1.png",
        "LS_stand_main_2.png",
        "LS_lemon-table.png",
        "LS_coffee-machine.png",
        "LS_steps.png",
        "LS_Next_button.png",
        "LS_Next.png",
        "LS_chocolate-table.png",
        "LS_waite_machine.png",
        "LS_friut-table.png",
        "LS_basket.png",
        "LS_godown_back.png",
        "LS_godown_sutter.png",
        "LS_godown_carpet.png",
        "LS_godown_bord.png",
        "LS_left_side_door_bg.png",
        "LS_left_side_door_main.png",
        "LS_right_side_door_main.png",
        "LS_left_side_door_fame_border.png",
        "LS_left_side_door_get_border.png",
        "Leval_screencamera.png",
    };
    return pictures;
}

std::unique_ptr<Scene> Level_Screen::createScene() {
    auto scene = createSceneWith<Level_Screen>();
    scene->setPictures(Level_Screen::picturesShown());
    return scene;
}

std::unique_ptr<Level_Screen> Level_Screen::create() { return createAndInit<Level_Screen>(); }

Level_Screen::~Level_Screen() = default;

bool Level_Screen::init() {
    setClassName("Level_Screen");
    Analytics::setScreenName("Lumisupermarket : Level_Screen");
    hidePromotions();

    // Holds no station until startStation writes the tapped one's level here for navigate to read.
    which_level = 0;
    create_bg();
    // Has to follow create_bg: the table copies the sprite pointers that create_bg sets.
    buildStationTable();

    scheduleVocalAndKeyBack(this);
    addTouchListener(this, &Level_Screen::onTouchBegan, &Level_Screen::onTouchMoved,
                     &Level_Screen::onTouchEnded);
    scheduleUpdate();
    schedule(
        "lumiIdleAnimation", [this](float dt) { lumiIdleAnimation(dt); }, 5.0f, kRepeatForever, 2.0f);
    scroll_enabled_ = true;

    // Touches go through convertToNodeSpace, which undoes this squeeze, so the positions and
    // distances in this class are in unsqueezed points.
    setScaleX(kLayerSqueeze);
    hint_layer_->ShowArrowHint({174.0f - 2.0f * I5_Width, 437.0f}, 0.0f, 0.5f, 1);
    scheduleOnce(
        "ShowFullAd", [this](float dt) { ShowFullAd(dt); }, 1.0f);
    return true;
}

void Level_Screen::create_bg() {
    // Pushes the two ends of the floor outwards: the left door to 87 - wide, the coffee machine to
    // 4348 + wide. Spot 5 in spotTable adds the same amount, so customer and machine keep their
    // distance when I5_Width changes.
    const float wide = 2.0f * I5_Width;
    const WindowRatios fill = windowRatios();

    // A child of the hub and not of the floor, so it stays put while the floor scrolls. That is
    // why onTouchBegan tests it with the hub point and the doors with the floor point.
    home_button_ = createSprite(this, "Setting_Home.png", 60.0f - wide, 702.0f, 10);
    home_button_->setName("home_button");

    // Parent of the floor's sprites, hints and particles: scrolling moves this one node and they
    // all go with it.
    content_layer_ = addChild(Layer::create(), 0);
    content_layer_->setName("content_layer");
    content_layer_->setPosition(0.0f, 0.0f);
    Layer* floor = content_layer_;

    if (auto particles = ParticleSetup::create()) {
        particle_layer_ = floor->addChild(std::move(particles), 1001);
        particle_layer_->setName("level_screen");
    }
    level_screen = particle_layer_;
    if (auto hints = HintAnimation::create()) {
        hint_layer_ = floor->addChild(std::move(hints), 10);
        hint_layer_->setName("hint_layer");
    }

    // The first four copies are 1024 apart, the last only 546 further on. Each is widened by 1.3,
    // so neighbours overlap.
    const float floorX[5] = {512.0f, 1536.0f, 2560.0f, 3584.0f, 4130.0f};
    for (int i = 0; i < 5; ++i) {
        Sprite* copy = createSprite(floor, "Leval_screen_background_2.png", floorX[i], 384.0f, 0);
        copy->setScaleX(copy->scaleX() * 1.3f);
        // The first copy doubles as the hub's touch lock: a delay is run on it, and touches are
        // ignored while it has a running action. An endless action on this sprite would lock the
        // hub for good.
        if (i == 0) touch_lock_ = copy;
        if (i == 1) door_lock_ = copy;
    }
    touch_lock_->setName("touch_lock");
    door_lock_->setName("door_lock");

    createSprite(floor, "Leval_screensale.png", 1169.0f, 707.0f, 0);
    createSprite(floor, "Leval_screenentry.png", 610.0f, 711.0f, 0);
    createSprite(floor, "LS_Trolly_main_1.png", 570.0f, 372.0f, 0);

    // Order 2 is below the counter's 3, so the counter is drawn in front of her.
    heroine_ = createSkeletonAnimation(floor, "LumiSM.json", "LumiSM.atlas", 0.8f, {983.0f, 310.0f}, 2);
    heroine_->setName("heroine");
    heroine_->setAnimation(1, "Idle", false);

    createSprite(floor, "LS_table_counter_shadow.png", 918.0f, 404.0f, 3);
    counter_ = createSprite(floor, "LS_table_counter_1.png", 934.0f, 412.0f, 3);
    counter_->setName("counter");
    createSprite(floor, "LS_shop-1.png", 1329.0f, 452.0f, 0);
    puddle_ = createSprite(floor, "Leval_water.png", 4000.0f + wide, 180.0f, 0);
    puddle_->setName("puddle");
    createSprite(floor, "LS_sale-bord.png", 1569.0f, 376.0f, 0);
    createSprite(floor, "LS_part.png", 2036.0f, 568.0f, 0);
    createSprite(floor, "LS_part.png", 2819.0f, 568.0f, 0);
    createSprite(floor, "LS_Shop_main_1.png", 2036.0f, 492.0f, 0);
    createSprite(floor, "LS_Shop_main_2.png", 2819.0f, 492.0f, 0);
    createSprite(floor, "LS_stand_main_1.png", 2434.0f, 534.0f, 0);

    yellow_character_ =
        createSkeletonAnimation(floor, "Yellow.json", "Yellow.atlas", 0.9f, {3338.0f, 285.0f}, 1);
    yellow_character_->setName("yellow_character");
    yellow_character_->setAnimation(1, "Idle", false);

    createSprite(floor, "LS_lemon-table.png", 3561.0f, 380.0f, 0);
    createSprite(floor, "LS_stand_main_2.png", 3549.0f, 624.0f, 0);
    createSprite(floor, "LS_Rightbg.png", 4548.0f + wide, 384.0f, 0);
    coffee_machine_ = createSprite(floor, "LS_coffee-machine.png", 4348.0f + wide, 478.0f, 0);
    coffee_machine_->setName("coffee_machine");
    ScaleInOutEffect(coffee_machine_);
    steps_ = createSprite(floor, "LS_steps.png", 4470.0f + wide, 135.0f, 10);
    steps_->setName("steps");
    // 3938 + 610 is 4548, the x of the glow that is added next and so drawn over the button.
    createSprite(floor, "LS_Next_button.png", 3938.0f + 610.0f, 50.0f, 10);
    Sprite* glow = createSprite(floor, "LS_Next.png", 4548.0f, 50.0f, 10);
    // Starts unseen because the loop begins with a fade in; one round is 1.5 + 1 + 1.5 = 4
    // seconds.
    glow->setOpacity(0);
    glow->runAction(RepeatForever::create(
        Sequence::create(FadeIn::create(1.5f), DelayTime::create(1.0f), FadeOut::create(1.5f))));

    chocolate_table_ = createSprite(floor, "LS_chocolate-table.png", 3361.0f, 84.0f, 5);
    chocolate_table_->setName("chocolate_table");
    ScaleInOutEffect(chocolate_table_);
    weighing_machine_ = createSprite(floor, "LS_waite_machine.png", 2457.0f, 140.0f, 5);
    weighing_machine_->setName("weighing_machine");
    ScaleInOutEffect(weighing_machine_);
    fruit_table_ = createSprite(floor, "LS_friut-table.png", 1791.0f, 134.0f, 5);
    fruit_table_->setName("fruit_table");
    ScaleInOutEffect(fruit_table_);
    createSprite(floor, "LS_Trolly_main_1.png", 1375.0f, 90.0f, 5);
    // Listed from right to left, so baskets_[1] at 887 is the middle one, where the trolley
    // station's burst appears. The node names count from 1: baskets_[0] is called "baskets[1]".
    const float basketX[3] = {1020.0f, 887.0f, 754.0f};
    for (int i = 0; i < 3; ++i) {
        baskets_[i] = createSprite(floor, "LS_basket.png", basketX[i], 151.0f, 5);
        baskets_[i]->setName("baskets[" + std::to_string(i + 1) + "]");
        ScaleInOutEffect(baskets_[i]);
    }

    storeroom_back_ = createSprite(floor, "LS_godown_back.png", 3960.0f, 561.0f, 0);
    storeroom_back_->setName("storeroom_back");
    storeroom_shutter_ = createSprite(floor, "LS_godown_sutter.png", 3960.0f, 777.0f, 0);
    storeroom_shutter_->setName("storeroom_shutter");
    // Anchored at its top edge, so scaling the height rolls the shutter up and down from there.
    // Rolled up, it covers a fifth of its height, and its bounding box shrinks with it; the
    // storeroom station therefore lists the picture behind it too.
    storeroom_shutter_->setAnchorPoint({0.5f, 1.0f});
    storeroom_shutter_->setScaleY(0.0f);
    // One round takes 0.2 + 2 + 0.2 + 2 = 4.4 seconds: down, a wait, up to a fifth, a wait.
    storeroom_shutter_->runAction(RepeatForever::create(
        Sequence::create(EaseBackOut::create(ScaleTo::create(0.2f, 1.0f, 1.0f)), DelayTime::create(2.0f),
                         EaseBackOut::create(ScaleTo::create(0.2f, 1.0f, 0.2f)), DelayTime::create(2.0f))));
    createSprite(floor, "LS_godown_carpet.png", 3987.0f, 295.0f, 0);
    createSprite(floor, "LS_godown_bord.png", 3965.0f, 761.0f, 0);

    createSprite(floor, "LS_left_side_door_bg.png", 226.0f - wide, 386.0f, 0);
    create_couster();
    left_door_ = createSprite(floor, "LS_left_side_door_main.png", 87.0f - wide, 284.0f, 3);
    left_door_->setName("left_door");
    right_door_ = createSprite(floor, "LS_right_side_door_main.png", 138.0f, 371.0f, 0);
    right_door_->setName("right_door");
    createSprite(floor, "LS_left_side_door_fame_border.png", 82.0f, 374.0f, 3);
    createSprite(floor, "LS_left_side_door_get_border.png", 56.0f, 290.0f, 3);
    Sprite* camera = createSprite(floor, "Leval_screencamera.png", 443.0f - wide, 706.0f, 2);
    camera->setAnchorPoint({0.1f, 0.15f});
    (void)fill;
}

void Level_Screen::Start_Vocal(float) {
    // The hub has no spoken line of its own.
}

void Level_Screen::ShowFullAd(float) { demoClass::ZEPPromotion_ShowMoreButton(); }

void Level_Screen::Show_More(float) { demoClass::ZEPPromotion_ShowMoreButton(); }

void Level_Screen::Touch_Enable(float) { Director::instance().eventDispatcher().setEnabled(true); }

// Turns off the dispatcher itself, not just the hub's own handling as touch_lock_ does;
// Touch_Enable turns it on again when the time is up.
void Level_Screen::switchInputOffFor(float seconds) {
    lockDispatcherFor(this, seconds, [this] { Touch_Enable(0.0f); });
}

// --- touches: home button, doors, scrolling, stations ---------------------------------------------

bool Level_Screen::onTouchBegan(Touch* touch) {
    const Vec2 hubPoint = convertToNodeSpace(touch->location);
    // Kept in floor points, since stations and doors are floor sprites; touch_down_hub_ keeps the
    // same touch in hub points to measure the finger's travel.
    touch_start_ = content_layer_->convertToNodeSpace(touch->location);
    touch_down_hub_ = hubPoint;
    touch_travel_ = 0.0f;
    last_touch_x_ = hubPoint.x;
    // Tested after the starting values are stored: a touch that begins under the lock may end
    // after it, and onTouchEnded then still compares with this touch and not an older one.
    if (touch_lock_->numberOfRunningActions() > 0) return true;

    if (home_button_->boundingBox().containsPoint(hubPoint)) {
        onHomeButton();
    } else if (left_door_->boundingBox().containsPoint(touch_start_) ||
               right_door_->boundingBox().containsPoint(touch_start_)) {
        onDoorTap();
    }
    return true;
}

void Level_Screen::onHomeButton() {
    AudioEngine::instance().stopAllEffects();
    TapSound();
    // Also stops onTouchEnded, so lifting the finger from the button cannot start a station that
    // lies under it.
    scroll_enabled_ = false;
    switchInputOffFor(0.6f);
    // Outlasts the 0.4 second bounce after which the title replaces the hub. The input lock of 0.6
    // seconds does too, so a second tap cannot start the bounce again.
    touch_lock_->runAction(DelayTime::create(1.5f));
    // The ring and the title's pictures decode during the button's bounce.
    screen_pictures::preload(TransitionRoundFade::picturesShown());
    screen_pictures::preload(Main_Screen::picturesShown());
    home_button_->runAction(
        Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.2f, 1.0f), CallFunc::create([this] {
                             replaceWithTitle(Color3B{0, 0, 0});
                         })));
}

void Level_Screen::replaceWithTitle(Color3B colour) {
    // The ring and the title's pictures went when the hub came; they decode again while the
    // ring closes (the ring first: it is drawn from the first frame, the title from the middle).
    screen_pictures::preload(TransitionRoundFade::picturesShown());
    screen_pictures::preload(Main_Screen::picturesShown());
    auto transition = TransitionRoundFade::create(0.25f, Main_Screen::createScene(), colour);
    // Without a transition the hub simply stays on show.
    if (transition) Director::instance().replaceScene(std::move(transition));
}

void Level_Screen::onTouchMoved(Touch* touch) {
    const Vec2 hubPoint = convertToNodeSpace(touch->location);
    // The furthest distance counts, not the last, so a finger that wanders off and returns to its
    // starting point is still a drag. It is measured before the lock test so that movement under
    // the lock counts as well.
    touch_travel_ = std::max(touch_travel_, hubPoint.distance(touch_down_hub_));
    if (touch_lock_->numberOfRunningActions() > 0 || !scroll_enabled_) return;
    const float d = hubPoint.x - last_touch_x_;
    // Keeps the floor between its two end positions. last_touch_x_ follows the finger even at an
    // end, so the floor moves again as soon as the finger turns back.
    const float x = std::clamp(content_layer_->positionX() + d, kMinScrollX, kMaxScrollX);
    content_layer_->setPositionX(x);
    content_layer_->runAction(DelayTime::create(0.1f));
    last_touch_x_ = hubPoint.x;
}

void Level_Screen::onTouchEnded(Touch* touch) {
    const Vec2 hubPoint = convertToNodeSpace(touch->location);
    // The lift can be further out than the last move reported, so it is measured too.
    touch_travel_ = std::max(touch_travel_, hubPoint.distance(touch_down_hub_));
    // touch_lock silences every hub touch, its end included: a station must not start while a
    // customer is still walking in.
    if (!scroll_enabled_ || touch_lock_->numberOfRunningActions() > 0) return;
    // Take a floor at 0 and a finger dragged from 500 to 200: the floor goes to -300, where hub
    // point 200 is floor point 500 again. The distance on the floor is 0, but the travel is 300,
    // so no station starts.
    const Vec2 point = content_layer_->convertToNodeSpace(touch->location);
    // The floor follows the finger, so a drag ends on the same floor point it started from; the
    // finger's own travel tells a drag from a tap.
    if (point.distance(touch_start_) >= kTapSlop || touch_travel_ >= kTapSlop) return;
    tryStation(point);
}

bool Level_Screen::tryStation(Vec2 point) {
    // Null pictures count as not hit, so a sprite missing from the floor does no harm.
    auto hit = [&point](const Node* node) { return node && node->boundingBox().containsPoint(point); };
    for (const Station& station : stations_) {
        if (!std::any_of(station.pictures.begin(), station.pictures.end(), hit)) continue;
        // A station without its customer is passed over and the search goes on, so a later station
        // whose picture also holds the point can still act. Spot 0 means that the station needs no
        // customer.
        if (station.spot != 0 && !stationBusy(station.spot)) continue;
        // In floor points, as the particle layer is a child of the floor. For the yellow character
        // at (3338, 285) the offset (0, 60) gives (3338, 345).
        Vec2 burstAt = station.burstAt ? station.burstAt->position() + station.burstOffset : Vec2{};
        startStation(*station.activity, burstAt, station.inputBackAfter, station.spot);
        if (station.react) station.react(*this);
        return true;
    }
    return false;
}

void Level_Screen::startStation(const activity::Entry& activity, Vec2 burstAt, float inputOffFor, int spot) {
    if (particle_layer_) particle_layer_->ResetParticle(false, burstAt, 0.1f);
    TapSound();
    which_level = activity.which_level;
    // Spots count from 1 and the customer array from 0, so spot 4 reads entry 3. A station without
    // a spot leaves Which_char and chosen_spot_ as they were.
    if (validSpot(spot)) {
        Which_char = station_customer_[spot - 1];
        chosen_spot_ = spot;
    }
    switchInputOffFor(inputOffFor);
    // The activity's pictures decode during the second before it is pushed (Which_char is set
    // above: the customer sent is among them); its pause popup's and overlay's once it shows and
    // the hub's have gone.
    activity_pictures_later_ = activity::picturesShownLater(activity);
    activity_pictures_.clear();
    // Leaves out what is on the later list: if the activity names a, b and c, and c comes later, a
    // and b are decoded now.
    for (std::string& picture : activity::picturesFor(activity))
        if (std::find(activity_pictures_later_.begin(), activity_pictures_later_.end(), picture) ==
            activity_pictures_later_.end())
            activity_pictures_.push_back(std::move(picture));
    screen_pictures::preload(activity_pictures_);
    // Starts the second afresh, so another tap within it leads to one push, for the station tapped
    // last.
    unschedule("navigate");
    scheduleOnce(
        "navigate", [this](float dt) { navigate(dt); }, 1.0f);
    demoClass::ZEPPromotion_HideMoreButton();
    // Not "replacing": a Show_More already pending keeps its time.
    scheduleOnce(
        "Show_More", [this](float dt) { Show_More(dt); }, 2.0f);
}

// --- navigation and the back key ------------------------------------------------------------------

void Level_Screen::navigate(float) {
    if (!activity::findByLevel(which_level)) return;  // no station chooses anything else
    // An activity that gives no scene pushes nothing, and the hub runs on.
    if (auto scene = activity::createScene(which_level)) {
        // What it shows later (the overlay, pictures swapped in) stays loaded while it runs. It
        // covers the hub, whose pictures go while it is on show.
        scene->setPictures(activity_pictures_);
        // The lists are set before the push, which takes the scene over; `scene` is empty after
        // it.
        scene->setPicturesLater(activity_pictures_later_);
        scene->setCoversBelow(true);
        Director::instance().pushScene(std::move(scene));
    }
}

// init itself adds only the touch listener, so the back key is not heard until this has run.
void Level_Screen::EnabledKeyBack(float) { addKeyListener(this, &Level_Screen::onKeyReleased); }

void Level_Screen::onKeyReleased(KeyCode key) {
    if (key != KeyCode::Back) return;
    // With the parental gate up (on the rest picture), the back key only takes the gate away.
    if (ParentalGate* gate = ParentalGate::find(parent())) {
        gate->close();
        return;
    }
    AudioEngine::instance().stopAllEffects();
    // Leaves at once with a white ring; the home button bounces first and uses a black one.
    replaceWithTitle(Color3B{255, 255, 255});
}

// --- the play-time rest -----------------------------------------------------------------------------

void Level_Screen::checkRest() {
    // The hub's update runs only while the hub is on show, so the rest never comes in the middle
    // of an activity: it waits for the child to come back here.
    if (!grown_ups::restDue() || !parent() || RestPicture::find(parent())) return;
    // Reached once per rest picture: while one is up, the find above returns early, so the rest is
    // not begun again on the next update.
    grown_ups::beginRest();
    // A station tapped just before opens nothing now.
    unschedule("navigate");
    // Opened on the scene and not on the hub, so it neither scrolls with the floor nor takes on
    // the hub's squeeze, and it is where the find above looks.
    RestPicture::open(parent());
}
