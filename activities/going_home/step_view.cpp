/*
 * Runs a scene in which turning a crank carries three riders down a moving staircase, and each
 * rider's bag is then dragged to a waiting car. Touch handlers set the drag mode and either move
 * riders and steps or move the bag, while the per-frame update notices a rider at the foot and
 * starts the car. Each rider goes from riding to waiting to done, and that state, together with
 * the rider's opacity, decides whether the crank or the bag answers the finger. The scene must be
 * built before touches or updates arrive, since both use the built sprites directly. Timed locks
 * keep input off while the car drives in or out, so the lock lengths and the animation lengths
 * belong together.
 */
#include "activities/going_home/step_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/storage/file_utils.h"
#include "toolkit/custom_actions.h"
#include "toolkit/hint_animation.h"
#include "toolkit/node_factories.h"
#include "toolkit/particle_setup.h"
#include "toolkit/skeleton_utils.h"
#include "toolkit/sound_cues.h"

using engine::Vec2;

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
// One below full opacity, so the rider looks the same but can be told apart: allRidersFree() and
// update() compare with exactly 255. A rider at 254 blocks the crank until loadBag() puts 255
// back.
constexpr uint8_t kWaitingOpacity = 254;
// As long as the car's drive in and the two one-second wheel turns in riderArrives(); change them
// together.
constexpr float kCarReverseSeconds = 2.0f;
// Covers the 4 s pause and the 2 s drive away in loadBag(), so the crank cannot bring the next
// rider down while the car is still leaving.
constexpr float kLoadedLockSeconds = 6.0f;
constexpr float kFallbackSoundSeconds = 2.0f;

// The rider tables and the car pictures share one index, 0 to 2, which is also the order of
// arrival. loadBag() takes index 2 for the last rider, so reordering the tables changes who ends
// the scene.
const char* const kRiderJson[3] = {"Boy_Cross.json", "Boy_2_Cross.json", "Girl_Cross.json"};
const char* const kRiderAtlas[3] = {"Boy_Cross.atlas", "Boy_2_Cross.atlas", "Girl_Cross.atlas"};
const char* const kRiderBagSlot[3] = {"Bag", "Bag", "image/Bag"};
// The car that comes for each rider.
const char* const kCarPicture[3] = {"steps_view_Car_main_1.png", "steps_view_Car_main_2.png",
                                    "steps_view_Car_main_3.png"};
// The space before the dot in some names is part of the file name. appri_main() picks with a
// remainder of 10, so that number must follow the length of this list.
const char* const kCompliments[10] = {"Beautiful.mp3",   "Excellent.mp3",    "Genius.mp3",  "Good Job.mp3",
                                      "Intelligent.mp3", "Mind blowing.mp3", "Perfect.mp3", "SO CLEVER .mp3",
                                      "SUPER COOL.mp3",  "SUPERB .mp3"};
const char* const kCarStart = "car start.mp3";
const char* const kCarHorn = "car horn.mp3";
const char* const kCarReverse = "car reverse.mp3";

// How long a sound lasts, so the car's start and horn each play out before the next. A length the
// mixer cannot tell falls back to two seconds (logged once per call).
float soundSeconds(const std::string& file) {
    std::string path = engine::FileUtils::instance().findFullPath(file);
    // A file that is not found gets -1 and so takes the same fallback as one whose length is
    // reported as zero or less.
    double length = path.empty() ? -1.0 : engine::soundFileDuration(path);
    if (length > 0.0) return static_cast<float>(length);
    engine::logWarning("going home: the length of \"%s\" is unknown; it plays for %.1f s", file.c_str(),
                       kFallbackSoundSeconds);
    return kFallbackSoundSeconds;
}

}  // namespace

const activity::Entry& Step_view::tableEntry() {
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned reference stays valid for the frame that is constructed with it.
    static const activity::Entry kEntry = {
        .which_level = 5,
        .className = "Step_view",
        .createScene = &Step_view::createScene,
        .pictures = &Step_view::picturesShown,
        .keyListener = activity::KeyListener::RegisteredLater,
        .gate = activity::TouchGate::Dispatcher,
        .touchListener = activity::TouchListener::AllAtOnce,
        .startLock = activity::StartLock::TouchLockDelay,
        .startLockSeconds = 2.5f,
        .instruction = "it's time to go home.mp3",
        .background = "steps_view_bg.png",
        .particleZ = 101,
        .hintZ = 1001,
        // Like the trolley yard's: 130 points left of the wide layout's shift and 13 lower.
        .settingsButton = {.position = {51.0f - kWideShift, 713.0f - 13.0f}, .z = 20},
        // The three riders are always the same; the staircase is narrowed to 0.8.
        .wide = {.layerScaleX = 0.8f},
        .completion = {.z = 102, .flag = activity::CompletionFlag::None},
    };
    return kEntry;
}

Step_view::Step_view() : ActivityFrame(tableEntry()) {}

std::vector<std::string> Step_view::picturesShown() {
    // Kept by hand: a picture added to the build functions or to the car table has to be added
    // here too, or it is not decoded ahead of time.
    return {
        "steps_view_hardle.png",
        "steps_view_step_three_back_side.png",
        "steps_view_step_three_3.png",
        "steps_view_bg_2.png",
        "steps_view_light.png",
        "steps_view_lift_1.png",
        "steps_view_lift_2.png",
        "Boy_Cross.png",
        "Boy_2_Cross.png",
        "Girl_Cross.png",
        "steps_view_step_three_1.png",
        "steps_view_step_two_2.png",
        "steps_view_step_two_1.png",
        "steps_view_step_one_2.png",
        "steps_view_step_one_1.png",
        "steps_view_handle.png",
        "steps_view_bag.png",
        "steps_view_Car_main_1.png",
        "steps_view_Car_shadow.png",
        "steps_view_Car_2.png",
        "particle_dot.png",
        "steps_view_Car_main_2.png",
        "steps_view_Car_main_3.png",
    };
}

std::unique_ptr<engine::Scene> Step_view::createScene() { return createSceneWith<Step_view>(); }

engine::Sprite* Step_view::addPicture(const std::string& picture, Vec2 position, int z) {
    engine::Sprite* sprite = createSprite(this, picture, position, z);
    // Unscaled unless the table says so.
    if (sprite) sprite->setScale(1.0f);
    return sprite;
}

// fmod keeps the sign of its first argument, so the difference lies strictly between -360 and 360
// and one correction is enough. From 359 to 1 it is -358, which becomes 2; from 1 to 359 it is
// 358, which becomes -2. An exact half turn comes out as +180 whichever way it is asked, so it
// counts as forward.
float Step_view::wrappedTurn(float from, float to) {
    float turn = std::fmod(to - from, 360.0f);
    if (turn > 180.0f) turn -= 360.0f;
    if (turn <= -180.0f) turn += 360.0f;
    return turn;
}

// --- creation ------------------------------------------------------------------------------------

void Step_view::Create_PlayArea() {
    Step_view_party = particle_layer;
    buildStaircase();
    buildRiders();
    buildCar();
    createSettingsButton();

    // Each rider has a timer with its own key, so that loadBag() can stop the idle of the one who
    // leaves while the others go on.
    schedule(
        "idel_aniamtion_one", [this](float) { idel_aniamtion_one(); }, 4.0f, engine::kRepeatForever, 2.0f);
    schedule(
        "idel_aniamtion_two", [this](float) { idel_aniamtion_two(); }, 4.0f, engine::kRepeatForever, 2.0f);
    schedule(
        "idel_aniamtion_three", [this](float) { idel_aniamtion_three(); }, 4.0f, engine::kRepeatForever,
        2.0f);
    startCrankPulse();
    // Comes last because update() reads the riders and steps without checking that they exist.
    scheduleUpdate();
}

void Step_view::buildStaircase() {
    if (background) background->setName("background");
    addPicture("steps_view_hardle.png", windowPoint(479, 297));
    addPicture("steps_view_step_three_back_side.png", shifted(547, 417))->setAnchorPoint({0.2f, 0.5f});
    // Four places along the staircase's slope. The highest, (1308, 851), and the lowest, (410,
    // 52), are also the points where update() puts a step that has run off an end, so a change
    // here has to be repeated there.
    const Vec2 stepStarts[4] = {{717, 326}, {1308, 851}, {996, 575}, {410, 52}};
    for (int k = 0; k < 4; ++k) {
        engine::Sprite* step =
            addPicture("steps_view_step_three_3.png", shifted(stepStarts[k].x, stepStarts[k].y));
        step->setAnchorPoint({0.2f, 0.5f});
        step->setScaleY(windowHeight() / 768.0f * 1.01f);
        step->setName("stairs[" + std::to_string(k) + "]");
        stairs[k] = step;
    }

    engine::Sprite* landing = addPicture("steps_view_bg_2.png", windowPoint(515, 97));
    landing->setScale(windowWidth() / 1024.0f, windowHeight() / 768.0f);
    // The wide layout moves the landing 130 to the right with the rest of the staircase.
    landing->setPositionX(landing->positionX() + kWideShift);
    landing->setName("touch_lock");
    touch_lock = landing;
    addPicture("steps_view_hardle.png", shifted(912, 92), 5);

    lamp = addPicture("steps_view_light.png", windowPoint(524, 758));
    lamp->setAnchorPoint({0.55f, 0.95f});
    lamp->setName("lamp");
    addPicture("steps_view_lift_1.png", windowPoint(295, 384));
    loading_glow = addPicture("steps_view_lift_2.png", windowPoint(295, 384));
    loading_glow->setName("loading_glow");
    // Starts unseen because the loop begins with a fade in. The loading test in dragBag() uses the
    // sprite's box and not its opacity, so a bag can be loaded at any moment of the fade.
    loading_glow->setOpacity(0);
    loading_glow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::FadeIn::create(1.5f), engine::DelayTime::create(1.0f), engine::FadeOut::create(1.5f))));
}

void Step_view::buildRiders() {
    const Vec2 starts[3] = {{787, 252}, {925, 369}, {1050, 486}};
    const float scales[3] = {0.45f, 0.45f, 0.75f};
    for (int k = 0; k < 3; ++k) {
        Vec2 at = shifted(starts[k].x, starts[k].y);
        engine::SkeletonAnimation* rider =
            createSkeletonAnimation(this, kRiderJson[k], kRiderAtlas[k], 1.0f, at, 0);
        // The factory gets scale 1 and the real one is set here, for each axis, so the riders
        // stretch with a window that is not 1024 by 768.
        rider->setScale(scales[k] * windowWidth() / 1024.0f, scales[k] * windowHeight() / 768.0f);
        rider->setAnimation(1, "Idle", true);
        rider->setName("riders[" + std::to_string(k) + "]");
        riders[k] = rider;
        rider_pos[k] = at;
        rider_state[k] = kRiding;
    }

    const struct {
        const char* picture;
        float x, y;
    } front[5] = {{"steps_view_step_three_1.png", 547, 418},
                  {"steps_view_step_two_2.png", 760, 435},
                  {"steps_view_step_two_1.png", 760, 430},
                  {"steps_view_step_one_2.png", 883, 438},
                  {"steps_view_step_one_1.png", 925, 474}};
    for (const auto& part : front)
        addPicture(part.picture, shifted(part.x, part.y))->setAnchorPoint({0.2f, 0.5f});

    crank = addPicture("steps_view_handle.png", shifted(829, 241));
    crank->setName("crank");
    // Out of play until riderArrives() places it. Until it is grabbed the bag is seen as part of
    // the rider's skeleton; this sprite takes over when the finger picks it up.
    bag = addPicture("steps_view_bag.png", kParked);
    bag->setVisible(false);
    bag->setName("bag");
}

void Step_view::buildCar() {
    // Waits beyond the left edge, the same point loadBag() sends it back to. Shadow, wheels, bag
    // and smoke are its children, so moving the car moves them all.
    car = addPicture(kCarPicture[0], windowPoint(-600, 214));
    car->setName("car");
    createSprite(car, "steps_view_Car_shadow.png", Vec2{356, 40}, -1);
    car_wheels[0] = createSprite(car, "steps_view_Car_2.png", Vec2{127, 68}, 0);
    car_wheels[1] = createSprite(car, "steps_view_Car_2.png", Vec2{599, 68}, 0);
    car_wheels[0]->setName("car_wheels[0]");
    car_wheels[1]->setName("car_wheels[1]");
    car_bag = createSprite(car, "steps_view_bag.png", Vec2{711, 234}, -1);
    car_bag->setRotation(45);
    car_bag->setVisible(false);
    car_bag->setName("car_bag");
    // The smoke is optional: if the particle file gives no system, the car drives without it.
    if (auto smoke = engine::ParticleSystem::create("smoke.plist")) {
        engine::ParticleSystem* exhaust = car->addChild(std::move(smoke), -1);
        exhaust->setPosition(728, 114);
        exhaust->setScale(0.6f);
        exhaust->setName("smoke");
    }
}

// --- frame operations ----------------------------------------------------------------------------

void Step_view::Touch_Enable() {
    // Coming back on stops the reversing beeper with every other effect. After the last bag no
    // car reverses any more: what plays then is the celebration (the compliment, the car leaving,
    // the overlay's cheer), and it plays to its end.
    if (!allRidersDone()) engine::AudioEngine::instance().stopAllEffects();
    // The id is dropped so that onExit() does not stop a sound that has already ended. The beeper
    // is gone before the last bag can be loaded, because this runs at the end of the arrival lock,
    // while that rider is still waiting.
    reverse_sound = 0;
    ActivityFrame::Touch_Enable();
}

void Step_view::Touch_Disable() {
    // The finger's end is lost while input is off: the gesture ends here instead.
    endGesture();
    ActivityFrame::Touch_Disable();
}

void Step_view::onExit() {
    // The reversing beeper loops; it must not follow the child back to the hub.
    if (reverse_sound) engine::AudioEngine::instance().stopEffect(reverse_sound);
    reverse_sound = 0;
    ActivityFrame::onExit();
}

void Step_view::startCrankPulse() {
    // A pulse may be cut off halfway, so the old loop is stopped and the size reset before a new
    // one starts; otherwise two loops would fight over the scale.
    crank->stopAllActions();
    crank->setScale(1.0f);
    crank->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(4.0f), engine::EaseBackInOut::create(engine::ScaleTo::create(0.25f, 1.22f)),
        engine::EaseBackInOut::create(engine::ScaleTo::create(0.25f, 1.0f)))));
}

void Step_view::endGesture() {
    // Only the crank's mode is cleared. A bag drag keeps its mode, as in onTouchesEnded(), so the
    // next finger can carry the bag on from where it lies.
    if (drag_mode == kDragCrank) {
        ShowUi();
        startCrankPulse();
        drag_mode = kDragNone;
    }
    gesture_touch = -1;
}

// --- idle ----------------------------------------------------------------------------------------

void Step_view::idel_aniamtion_one() { idleAnimation(0); }
void Step_view::idel_aniamtion_two() { idleAnimation(1); }
void Step_view::idel_aniamtion_three() { idleAnimation(2); }

// Picks one of eight equally likely numbers: Left and Right have two each, Sad and Sad_EB one
// each, and the remaining two go to plain idling. Nothing loops, as the timer makes a new pick
// every 4 s; clearing the track first keeps leftovers of the last pick from playing before it.
void Step_view::idleAnimation(int k) {
    engine::SkeletonAnimation* rider = riders[k];
    // A rider who has loaded her bag is walking off: the idle must not stop that walk.
    if (!rider || rider_state[k] == kDone) return;
    rider->stopAllActions();
    rider->clearTracks();
    switch (engine::Director::instance().random().next() % 8) {
        case 0:
        case 4:
            rider->setAnimation(1, "Left", false);
            break;
        case 1:
        case 5:
            rider->setAnimation(1, "Right", false);
            break;
        case 2:
            rider->setAnimation(1, "Sad", false);
            break;
        case 3:
            rider->setAnimation(1, "Sad_EB", false);
            break;
        // Reached for 6 and 7. It queues its whole sequence itself and returns, so the shared
        // ending below is not added a second time.
        default:
            rider->addAnimation(1, "Idle", false, 0.0f);
            rider->addAnimation(1, "Idle_EB", false, 0.0f);
            rider->addAnimation(1, "Idle", false, 0.0f);
            return;
    }
    rider->addAnimation(1, "Idle", false, 0.0f);
    rider->addAnimation(1, "Idle_EB", false, 0.0f);
}

// --- touches -------------------------------------------------------------------------------------

bool Step_view::allRidersDone() const {
    return std::all_of(rider_state.begin(), rider_state.end(), [](int state) { return state == kDone; });
}

// False while a rider waits with a bag, which keeps the crank still until that bag is loaded.
bool Step_view::allRidersFree() const {
    for (const engine::SkeletonAnimation* rider : riders)
        if (rider->opacity() != 255) return false;
    return true;
}

// At most one rider waits at a time: they start 117 points apart in height, move together, and the
// crank is blocked once one has arrived. The result is -1 when nobody waits, so check it before
// using it as an index.
int Step_view::waitingRider() const {
    for (int k = 0; k < 3; ++k)
        if (rider_state[k] == kWaiting) return k;
    return -1;
}

std::optional<ActivityFrame::NextMove> Step_view::nextMove() const {
    // A finger that is down counts as activity: with no move to offer, the idle wait is set back
    // to zero.
    if (gesture_touch >= 0) return std::nullopt;
    const int waiting = waitingRider();
    // Bag moves are numbered 3 to 5 and crank moves 0 to 2, so each rider's turn and each bag is a
    // step of its own and the idle wait restarts when one follows another.
    if (waiting >= 0) {
        // The bag rides 75 points above the finger; it lies wherever it was last let go.
        return dragFrom(3 + waiting, bag->position(),
                        {loading_glow->positionX(), loading_glow->positionY() - 75});
    }
    for (int k = 0; k < 3; ++k) {
        if (rider_state[k] != kRiding) continue;
        // Forward is clockwise: from where the crank points now, a quarter turn on.
        constexpr float kRadius = 40.0f;
        constexpr float kRadiansPerDegree = 0.01745329f;
        // Degrees run clockwise from straight up, which is why sine gives x and cosine gives y: 0
        // is (0, 40) and 90 is (40, 0) from the crank's middle. turnCrank() measures the finger
        // the same way, and the two must agree or the hint would point the wrong way.
        auto around = [&](float degrees) {
            const float r = degrees * kRadiansPerDegree;
            return crank->position() + Vec2{kRadius * std::sin(r), kRadius * std::cos(r)};
        };
        return dragFrom(k, around(crank_angle), around(crank_angle + 90.0f));
    }
    return std::nullopt;
}

bool Step_view::onTouchesBegan(engine::Touch* touch) {
    Vec2 point = touchPoint(touch);
    // Leaves before the touch id is stored, so a finger put down during a lock is not followed
    // when the lock ends.
    if (isInputBlocked()) return true;
    // A second finger while the first is still down plays no part.
    if (gesture_touch >= 0 && touch->id != gesture_touch) return true;
    gesture_touch = touch->id;
    handleSettingsButton(point);

    // Crank and bag cannot both answer: the crank needs every rider free, the bag needs one
    // waiting. Where the boxes overlap, the state decides.
    if (crank->boundingBox().containsPoint(point) && allRidersFree()) {
        TapSound();
        drag_mode = kDragCrank;
        crank->stopAllActions();
        crank->setScale(1.0f);
        // The first move is measured from where the crank stands and not from where the finger
        // landed.
        last_angle = crank_angle;
        return true;
    }
    int waiting = waitingRider();
    // Tests the box of a sprite that is still hidden on the first grab, which is what lets the
    // child pick up the bag drawn on the rider.
    if (bag->boundingBox().containsPoint(point) && waiting >= 0) {
        bag->setVisible(true);
        TapSound();
        drag_mode = kDragBag;
        // Takes the bag out of the rider's skeleton, or it would be seen twice, once on the rider
        // and once under the finger.
        HideSlot(riders[waiting], kRiderBagSlot[waiting]);
        return true;
    }
    // A new tap is ignored until the 2 s swing is over, so swings do not pile up and the lamp ends
    // upright.
    if (lamp->boundingBox().containsPoint(point) && lamp->numberOfRunningActions() == 0) {
        TapSound();
        lamp->runAction(
            engine::Sequence::create(engine::RotateTo::create(0.5f, 25), engine::RotateTo::create(0.5f, 0),
                                     engine::RotateTo::create(0.5f, -25), engine::RotateTo::create(0.5f, 0)));
    }
    return true;
}

void Step_view::onTouchesMoved(engine::Touch* touch) {
    if (touch->id != gesture_touch) return;
    Vec2 point = touchPoint(touch);
    // Checked again on each move, because a rider can reach the foot in the middle of a turn and
    // the crank must stop there.
    if (drag_mode == kDragCrank && allRidersFree()) turnCrank(point);
    if (drag_mode == kDragBag) dragBag(point);
}

void Step_view::onTouchesEnded(engine::Touch* touch) {
    if (touch->id != gesture_touch) return;
    gesture_touch = -1;
    if (drag_mode == kDragBag) {
        // The bag stays where it was let go; the next drag, anywhere, moves it on.
        ShowUi();
    } else if (drag_mode == kDragCrank) {
        ShowUi();
        startCrankPulse();
        drag_mode = kDragNone;
    }
}

// The sign of the turn sets the direction, but its size is not used: each move event shifts riders
// and steps by one fixed amount. A turn of 1 degree and one of 90 carry them equally far.
void Step_view::turnCrank(Vec2 point) {
    HideUi();
    // With x given first, atan2 measures clockwise from straight up. A finger right of the crank
    // gives 90; one to the left gives -90, which the next line makes 270.
    float angle = std::atan2(point.x - crank->positionX(), point.y - crank->positionY()) * kDegreesPerRadian;
    if (angle < 0) angle += 360.0f;
    crank_angle = angle;
    // The turn is the wrapped difference of the two float angles, so a slow smooth turn (under a
    // degree per move) and the step over 0 degrees both count the way the crank really went.
    float turn = wrappedTurn(last_angle, crank_angle);
    const float h = windowHeight() / 768.0f;
    if (turn < 0) {
        // Turning back starts the forward count anew, so the riders again wait for the second
        // forward move.
        crank_turns_up = 0;
        bool capped = false;
        // Limits how far back the riders can be wound. While boy 1 rides, boy 2's height is the
        // measure; once a boy is done, the girl's is. At the limit the riders stand still, but the
        // steps below keep moving.
        if (rider_state[0] == kRiding && riders[1]->positionY() >= 350 * h) capped = true;
        if ((rider_state[0] == kDone || rider_state[1] == kDone) && riders[2]->positionY() >= 313 * h)
            capped = true;
        if (!capped) {
            for (int k = 0; k < 3; ++k)
                if (rider_state[k] == kRiding)
                    riders[k]->setPosition(riders[k]->position() + windowPoint(1, 1));
        }
        for (engine::Sprite* step : stairs)
            step->setPosition(step->positionX() + 0.85f, step->positionY() + 0.75f);
    } else if (turn > 0) {
        crank_turns_up += 1;
        // The first forward move after a turn back, or at the start, moves only the steps; riders
        // go down from the second on. A single forward twitch while winding back therefore does
        // not shift them. Letting go of the crank does not reset the count.
        if (crank_turns_up >= 2) {
            for (int k = 0; k < 3; ++k)
                if (rider_state[k] == kRiding)
                    riders[k]->setPosition(riders[k]->position() - windowPoint(1, 1));
        }
        for (engine::Sprite* step : stairs)
            step->setPosition(step->positionX() - 0.85f, step->positionY() - 0.75f);
    }
    // Only the picture is cut to whole degrees. crank_angle keeps its fraction, so at 45.7 the
    // crank is drawn at 45 while the next turn is measured from 45.7.
    crank->setRotation(std::trunc(angle));
    last_angle = crank_angle;
}

void Step_view::dragBag(Vec2 point) {
    HideUi();
    // nextMove() subtracts the same 75 to find where the finger should end; keep the two equal.
    bag->setPosition(point.x, point.y + 75);
    bag->setVisible(true);
    hint_layer->setVisible(false);
    // Touching boxes are enough: the bag is loaded during the drag, without waiting for the finger
    // to lift.
    if (!bag->boundingBox().intersectsRect(loading_glow->boundingBox())) return;
    int waiting = waitingRider();
    // Keeps -1 from being used as a rider index in loadBag().
    if (waiting < 0) return;
    loadBag(waiting);
}

// Expects the index of the waiting rider. It marks that rider done, frees the crank, and starts
// the walk, the praise and the car's departure, all timed from this moment and covered by the lock
// at the end.
void Step_view::loadBag(int k) {
    ShowUi();
    bag->stopAllActions();
    bag->setPosition(330, 250);
    bag->setPosition(kParked);
    car_bag->setVisible(true);
    if (Step_view_party) Step_view_party->ResetParticle(false, Vec2{330, 250}, 0.1f);

    // These must match the keys used in Create_PlayArea() letter for letter, or the timer is not
    // found and keeps running.
    static const char* const kIdleKeys[3] = {"idel_aniamtion_one", "idel_aniamtion_two",
                                             "idel_aniamtion_three"};
    engine::SkeletonAnimation* rider = riders[k];
    unschedule(kIdleKeys[k]);
    rider->clearTracks();
    rider->setAnimation(1, "Happy", false);
    rider->addAnimation(1, "Walk_Happy_EB", false, 0.0f);
    rider->stopAllActions();
    // Full opacity unlocks the crank. The rider still stands below the arrival height, so it is
    // the done state set further down that keeps update() from letting the rider arrive again.
    rider->setOpacity(255);
    Vec2 at = rider->position();
    // Cheers for as long as the animation lasts, walks 150 points left in half a second, waits a
    // second and then jumps out of the scene in a move of no duration.
    rider->runAction(engine::Sequence::create(engine::DelayTime::create(GetAnimationDuration(rider, "Happy")),
                                              engine::MoveTo::create(0.5f, {at.x - 150, at.y}),
                                              engine::DelayTime::create(1.0f),
                                              engine::MoveTo::create(0.0f, kParked)));
    rider_state[k] = kDone;
    // The girl is always the last to arrive, so her bag ends the scene, 2 s after her compliment
    // starts.
    if (k == 2)
        scheduleOnce(
            "navigate_main", [this](float) { navigate_main(); }, 2.5f);
    // A compliment still pending gives way to this one.
    unschedule("appri_main");
    scheduleOnce(
        "appri_main", [this](float) { appri_main(); }, 0.5f);

    car->stopAllActions();
    // The car leaves at 4 s and is gone at 6 s; the wheels turn twice, one second each, over the
    // same stretch, and the bag in the car is hidden at 6 s. These times and kLoadedLockSeconds
    // have to change together.
    car->runAction(engine::Sequence::create(engine::DelayTime::create(4.0f),
                                            engine::MoveTo::create(2.0f, windowPoint(-600, 214))));
    for (engine::Sprite* wheel : car_wheels) {
        wheel->stopAllActions();
        wheel->runAction(engine::Sequence::create(
            engine::DelayTime::create(4.0f), engine::Repeat::create(engine::RotateBy::create(1.0f, 359), 2)));
    }
    // The same car sprite returns for the next rider, so the bag must be hidden before then, but
    // not while the car is still in view.
    car_bag->runAction(engine::Sequence::create(engine::DelayTime::create(6.0f), engine::Hide::create()));
    // Neither sound has a set length here: each plays for its own.
    runAction(engine::Sequence::create(engine::DelayTime::create(3.0f),
                                       SoundAction::create(kCarStart, soundSeconds(kCarStart), 0),
                                       SoundAction::create(kCarHorn, soundSeconds(kCarHorn), 0)));
    // Without this the next touch would go on dragging the bag that has just been put away.
    drag_mode = kDragNone;
    lockTouchFor(kLoadedLockSeconds);
}

// --- per frame -----------------------------------------------------------------------------------

void Step_view::update(float) {
    const float h = windowHeight() / 768.0f;
    for (int k = 0; k < 3; ++k) {
        engine::SkeletonAnimation* rider = riders[k];
        // All three tests are needed: the height finds the foot of the stairs, while opacity and
        // state let each rider arrive once.
        if (rider->positionY() <= 144 * h && rider->opacity() == 255 && rider_state[k] == kRiding)
            riderArrives(k);
    }
    for (engine::Sprite* step : stairs) {
        // Makes an endless belt out of four steps: one that sinks to the bottom edge reappears at
        // the top, and one wound back above 1000 of 768 reappears at the bottom.
        if (step->positionY() <= 0)
            step->setPosition(shifted(1308, 851));
        else if (step->positionY() >= 1000 * h)
            step->setPosition(shifted(410, 52));
    }
}

void Step_view::riderArrives(int k) {
    ShowUi();
    hint_layer->setVisible(false);
    // Removes a delayed Show left from the previous rider before a new one is queued, so the hint
    // stays hidden for the full 2 s, as long as the lock.
    hint_layer->stopAllActions();
    hint_layer->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f), engine::Show::create()));
    hint_layer->OneWayHintAnimation(2, 500, 250, 317, 321, -1, 1);

    bag->setPosition(496, 255);
    // The bag has its place but stays hidden, as the rider still holds the drawn one;
    // onTouchesBegan() makes it visible.
    bag->setVisible(false);
    playEffect("put the stuffs into the car.mp3");
    engine::SkeletonAnimation* rider = riders[k];
    rider->setPosition(500, 134);
    rider->setOpacity(kWaitingOpacity);

    // The first picture was set when the car was built. Swapping is unseen because the car is
    // still beyond the left edge: the lock after the last bag outlasts its drive away.
    if (k > 0) car->setTexture(kCarPicture[k]);
    car->stopAllActions();
    car->runAction(engine::MoveTo::create(2.0f, windowPoint(0, 214)));
    // Plays in a loop, so the id is kept for onExit() in case the child leaves before the lock
    // ends.
    reverse_sound = engine::AudioEngine::instance().playEffect(kCarReverse, true, 1.0f, 0.0f, 1.0f);
    for (engine::Sprite* wheel : car_wheels) {
        wheel->stopAllActions();
        wheel->runAction(engine::Repeat::create(engine::RotateBy::create(1.0f, -359), 2));
    }
    // From here the bag can be grabbed, the rider no longer follows the crank, and nextMove()
    // offers the bag.
    rider_state[k] = kWaiting;
    // Touch_Enable, 2 s from now, stops the beeper with every other effect.
    lockTouchFor(kCarReverseSeconds);
}

void Step_view::appri_main() {
    // Stops the previous compliment so that two are not heard over each other.
    if (cheer_sound) engine::AudioEngine::instance().stopEffect(cheer_sound);
    cheer_sound = playEffect(kCompliments[engine::Director::instance().random().next() % 10]);
}

void Step_view::navigate_main() { showCompletion(); }
