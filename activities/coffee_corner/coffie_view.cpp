/*
 * Runs a coffee-serving scene as a chain of steps: a tap on the handle brews the coffee, the milk
 * jug dragged to the cup pours, and the milky cup dragged to the customer's mouth ends the round.
 * Progress is kept in the opacities of the table and the cup, and the timed actions running on
 * those sprites tell whether a step is still playing. A touch takes one thing, held_touch
 * remembers the finger, and moves and lifts act on whatever drag_mode or dragging says is held.
 * Drinking schedules navigate_main, which brings the snow and the closing line.
 */
#include "activities/coffee_corner/coffie_view.h"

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
#include "toolkit/custom_actions.h"
#include "toolkit/effects.h"
#include "toolkit/hint_animation.h"
#include "toolkit/node_factories.h"
#include "toolkit/skeleton_utils.h"
#include "toolkit/sound_cues.h"

using engine::Rect;
using engine::Sprite;
using engine::Vec2;

namespace {

// kWideShift is added to things on the right and subtracted for some on the left, so a larger
// shift spreads the scene outwards. The coffee rests 55 points above the cup (292 - 237), the same
// gap moveCup keeps while carrying them.
const Vec2 kCupPlace{kWideShift + 804, 237};
const Vec2 kCoffeePlace{kWideShift + 806, 292};
const Vec2 kHandleRest{kWideShift + 739, 347};
const Vec2 kSugarJar{45 - kWideShift, 200};
// Indexed by prompt step, so the order matters: brew asks for step 4 and gets the milk line. Entry
// 0 pads the table, as vocal_method turns down steps below 1; a new line at the end needs
// kLastPrompt raised with it.
const char* const kPromptFiles[] = {"",
                                    "let's prepare the coffee.mp3",
                                    "switch it on.mp3",
                                    "hmmm..some coockies.mp3",
                                    "add some milk.mp3",
                                    "the food was so tasty thank you so much.mp3"};
constexpr int kLastPrompt = 5;
// The table's opacity doubles as the state of the coffee. 255 and 254 look alike on screen, so the
// value can carry the state without a visible change.
constexpr uint8_t kTableWaiting = 255;
constexpr uint8_t kTableBrewing = 254;
// The cup uses its opacity in the same way: it starts at this value and gets kCupWithMilk when the
// pour ends, which is what allows it to be picked up.
constexpr uint8_t kCupEmpty = 254;
constexpr float kIdleEvery = 4.5f;

// Numbers start at 1, as the picture names do: a count of 4 with "coffee_view_milk_ani_" gives
// coffee_view_milk_ani_1.png to coffee_view_milk_ani_4.png. A count of 0 gives an empty list.
std::vector<std::string> frameNames(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(prefix + std::to_string(i) + ".png");
    return names;
}

}  // namespace

// The entry is a function-local static, built on the first call and alive from then on, so the
// constructor and other callers can keep a reference to it.
const activity::Entry& Coffie_view::tableEntry() {
    static const activity::Entry kEntry = {
        .which_level = 4,
        .className = "Coffie_view",
        .createScene = &Coffie_view::createScene,
        .pictures = &Coffie_view::picturesShown,
        .keyListener = activity::KeyListener::RegisteredLater,
        .gate = activity::TouchGate::Dispatcher,
        // Start_Vocal speaks two lines of its own; the customer is built by the activity itself
        // (no idle cycler: it has its own timed idle cycle), as are its three hint layers.
        .background = "coffee_view_bg.png",
        .touchLockIsBackground = true,
        .particleZ = -1,
        .settingsButton = {.position = {51.0f - kWideShift, 700.0f}, .z = 20},
        .wide = {.layerScaleX = 0.8f},
        // No overlay: snow, the thank-you line and the pulsing settings button end it.
        .completion = {.overlay = activity::Overlay::None},
    };
    return kEntry;
}

Coffie_view::Coffie_view() : ActivityFrame(tableEntry()) {}

// The bodies carry raw pointers to sprites the layer owns; the world goes first.
Coffie_view::~Coffie_view() {
    // Box2D frees a world's joints together with the world, so the joint is not destroyed
    // separately; the pointer is cleared so that nothing can follow it afterwards.
    mouse_joint = nullptr;
    held_cookie = nullptr;
    world.reset();
}

std::vector<std::string> Coffie_view::picturesShown() {
    // The three animated effects (brewing, milk, stirring) are listed by their first frame, the
    // picture their sprites are created with. Which_char must be set before this is called, since
    // the customer's pictures are chosen by it.
    std::vector<std::string> pictures = {
        "coffee_view_trolly_1.png",
        "coffee_view_trolly_objects_1.png",
        "coffee_view_trolly_objects_2.png",
        "coffee_view_trolly_objects_3.png",
        "coffee_view_trolly_objects_4.png",
        "coffee_view_trolly_objects_5.png",
        "coffee_view_trolly_2.png",
        "coffee_view_dish_cokkie.png",
        "coffee_view_table.png",
        "coffee_view_milk.png",
        "coffee_view_milk_ani_1.png",
        "coffee_view_towal.png",
        "coffee_view_dish_main.png",
        "coffee_view_jar_full.png",
        "coffee_view_machine_1.png",
        "coffee_view_glass_inner.png",
        "coffee_view_glass_coffie_2.png",
        "coffee_view_glass_ani_1.png",
        "coffee_view_glass_outter.png",
        "coffee_view_glass_ani_main_1.png",
        "coffee_view_machine_part_2.png",
        "coffee_view_machine_handle.png",
        "coffee_view_hand.png",
        "coffee_view_jar_sugar.png",
    };
    // The customer the hub sent, built by the corner itself from the frame's three.
    for (const std::string& picture : customerPictures(Which_char)) pictures.push_back(picture);
    return pictures;
}

std::unique_ptr<engine::Scene> Coffie_view::createScene() { return createSceneWith<Coffie_view>(); }

// The name is what the sprite can be looked up by later. The layer owns the sprite; the returned
// pointer is for reaching it, not for deleting it.
Sprite* Coffie_view::addPicture(const std::string& picture, Vec2 position, int z, const std::string& name) {
    Sprite* sprite = createSprite(this, picture, position, z);
    if (sprite) sprite->setName(name);
    return sprite;
}

// --- building --------------------------------------------------------------------------------------

void Coffie_view::Create_PlayArea() {
    // The order matters: deliverCup starts actions on the cup, the hand and the carried cup, which
    // buildMachineAndCup has to create first.
    buildCounter();
    buildMachineAndCup();
    deliverCup();

    hint_a = addHintLayer(101);
    hint_a->setName("hint_a");
    hint_b = addHintLayer(101);
    hint_b->setName("hint_b");
    hint_c = addHintLayer(101);
    hint_c->setName("hint_c");
    // Blinks beside the handle, the first thing to touch. tapHandle parks this hint once a tap is
    // accepted.
    hint_b->BlinkHint({kWideShift + 770, 320});

    createSettingsButton();
    requestPrompt(2, 7.0f);
    scheduleUpdate();
    // The first idle move comes after 5 seconds, then one every kIdleEvery: at about 5, 9.5 and 14
    // seconds.
    scheduleIdle(5.0f);
}

void Coffie_view::buildCounter() {
    // The back panel, the goods and the front panel share z 0, so the order of adding is all that
    // puts the goods between the panels. The customer, created before the table, relies on the
    // same order.
    addPicture("coffee_view_trolly_1.png", {158, 313}, 0, "trolley_back");
    const Vec2 goods[5] = {{113, 304}, {183, 364}, {186, 303}, {165, 380}, {112, 366}};
    for (int i = 0; i < 5; ++i)
        addPicture("coffee_view_trolly_objects_" + std::to_string(i + 1) + ".png", goods[i], 0,
                   "trolley_goods[" + std::to_string(i) + "]");
    addPicture("coffee_view_trolly_2.png", {158, 313}, 0, "trolley_front");
    buildCustomer();
    buildWorld();

    table = addPicture("coffee_view_table.png", {508, 78}, 0, "table");
    table->setScaleX(1.3f);
    // Starts the coffee state; tapHandle brews just while the table still has this exact value.
    table->setOpacity(kTableWaiting);
    milk_jug = addPicture("coffee_view_milk.png", {519, 120}, 57, "milk_jug");
    // The anchor near the bottom edge makes the jug tip about its base when pourMilk rotates it.
    milk_jug->setAnchorPoint({0.5f, 0.05f});
    milk_stream = addPicture("coffee_view_milk_ani_1.png", {140, 150}, 59, "milk_stream");
    milk_stream->setVisible(false);
    addPicture("coffee_view_towal.png", {44 - kWideShift, 144}, 0, "towel");
    addPicture("coffee_view_dish_main.png", {259, 162}, 0, "dish");
    sugar_jar = addPicture("coffee_view_jar_full.png", kSugarJar, 0, "sugar_jar");
}

// Built here rather than by the frame: this customer has a timed idle cycle, not the per-frame one.
engine::SkeletonAnimation* Coffie_view::buildCustomer() {
    std::string json;
    std::string atlas;
    // An unknown Which_char leaves customer null. The scene still runs without one, because the
    // code that animates the customer checks the pointer and animationLength then gives 0.
    if (!customerSkeleton(Which_char, json, atlas)) {
        engine::logWarning("Coffie_view: no customer for Which_char %d", Which_char);
        return nullptr;
    }
    customer = createSkeletonAnimation(this, json, atlas, 1.0f, {360, 3}, 0);
    if (!customer) return nullptr;
    WindowRatios r = windowRatios();
    customer->setScale(r.rX, r.rY);
    customer->setName("customer");
    customer->setAnimation(kCustomerTrack, "Idle_Happy", true);
    HideSlot(customer, "bill (2)");
    return customer;
}

void Coffie_view::buildMachineAndCup() {
    addPicture("coffee_view_machine_1.png", {kWideShift + 804, 382}, 0, "machine")->setScale(0.78f);
    cup_inside = addPicture("coffee_view_glass_inner.png", kCupPlace, 58, "cup_inside");
    cup_inside->setVisible(false);
    coffee = addPicture("coffee_view_glass_coffie_2.png", kCoffeePlace, 58, "coffee");
    // Anchored near its bottom and scaled to nothing, so that growing to full size in brew looks
    // like coffee filling the cup upwards.
    coffee->setAnchorPoint({0.5f, 0.05f});
    coffee->setScale(0.0f);
    brew_stream = addPicture("coffee_view_glass_ani_1.png", {kWideShift + 804, 291}, 58, "brew_stream");
    brew_stream->setScale(0.75f);
    // Must follow setScale, which sets both axes: the stream ends up 0.7 wide and 0.75 high.
    brew_stream->setScaleX(0.7f);
    brew_stream->setVisible(false);
    cup = addPicture("coffee_view_glass_outter.png", kCupPlace, 60, "cup");
    cup->setOpacity(kCupEmpty);
    cup->setVisible(false);
    // A child of the cup, so it travels with it; z -1 draws it behind the outer glass, which makes
    // the stirring appear inside.
    cup_stir = createSprite(cup, "coffee_view_glass_ani_main_1.png", Vec2{56, 158}, -1);
    cup_stir->setName("cup_stir");
    cup_stir->setVisible(false);
    machine_front =
        addPicture("coffee_view_machine_part_2.png", {kWideShift + 801, 367}, 58, "machine_front");
    machine_front->setScale(0.78f);
    handle = addPicture("coffee_view_machine_handle.png", kHandleRest, 58, "handle");
    handle->setScale(0.78f);
    serving_hand = addPicture("coffee_view_hand.png", {kWideShift + 1300, 271}, 52, "serving_hand");
    serving_hand->setScale(0.7f);
    carried_cup = createSprite(serving_hand, "coffee_view_glass_inner.png", Vec2{109, 78}, 0);
    carried_cup->setName("carried_cup");
    // Makes up for the hand's own scale, which the child inherits: 0.7 * 1.42 is about 0.99, so
    // the carried cup matches the full-size one that replaces it.
    carried_cup->setScale(1.42f);
}

// The hand brings the cup in and leaves it under the machine.
void Coffie_view::deliverCup() {
    // The hand arrives at 1.0 s (0.5 waiting, 0.5 moving) and leaves at 1.5 s. Both cup parts
    // appear at 1.1 s, the moment carried_cup hides, so the swap happens while the hand stands
    // still.
    for (Sprite* part : {cup, cup_inside})
        part->runAction(engine::Sequence::create(engine::DelayTime::create(1.1f), engine::Show::create()));
    serving_hand->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::MoveTo::create(0.5f, {kWideShift + 906, 242}),
        engine::DelayTime::create(0.5f), engine::MoveTo::create(0.5f, {kWideShift + 1300, 271}),
        engine::Hide::create()));
    carried_cup->runAction(engine::Sequence::create(engine::DelayTime::create(1.1f), engine::Hide::create()));
}

// --- voice -------------------------------------------------------------------------------------------

void Coffie_view::Start_Vocal() {
    playEffect("it's snacks time let's serve her some coffee and coockies.mp3");
    stopAllActions();
    runAction(engine::Sequence::create(engine::DelayTime::create(4.0f),
                                       SoundAction::create("let's prepare the coffee.mp3", 2.5f, 0)));
}

// One prompt can be pending at a time: a new request cancels the older one. The step is stored and
// read when the timer fires, so vocal_method plays the latest one asked for.
void Coffie_view::requestPrompt(int step, float delay) {
    prompt_step = step;
    unschedule("vocal_method");
    scheduleOnce(
        "vocal_method", [this](float) { vocal_method(); }, delay);
}

void Coffie_view::vocal_method() {
    // Cuts off the previous prompt so that two lines don't overlap. An id of 0 means no prompt has
    // been played yet.
    if (last_prompt_id != 0) engine::AudioEngine::instance().stopEffect(last_prompt_id);
    if (prompt_step < 1 || prompt_step > kLastPrompt) return;
    last_prompt_id = playEffect(kPromptFiles[prompt_step]);
}

void Coffie_view::scheduleIdle(float firstAfter) {
    // The scheduler keeps a pending timer's due time: replacing it means cancelling it first.
    unschedule("idel_aniamtion");
    schedule(
        "idel_aniamtion", [this](float) { idel_aniamtion(); }, kIdleEvery, engine::kRepeatForever,
        firstAfter);
}

void Coffie_view::idel_aniamtion() {
    if (!customer) return;
    static const char* const kIdles[6] = {"Down", "Left", "Right", "Hungry", "Idle_EB", "Lookaround"};
    customer->stopAllActions();
    customer->clearTrack(0);
    const uint32_t r = engine::Director::instance().random().next() % 6;
    customer->setAnimation(kCustomerTrack, kIdles[r], false);
    // Five of the six idles pass through "Idle" before settling in "Idle_EB"; the last goes there
    // directly. For example, r = 3 queues Hungry, Idle, Idle_EB, while r = 5 queues Lookaround,
    // Idle_EB.
    if (r != 5) customer->addAnimation(kCustomerTrack, "Idle", false);
    customer->addAnimation(kCustomerTrack, "Idle_EB", false);
}

// Without a customer the length is 0, so whatever waits for the animation goes ahead at once
// instead of stalling.
float Coffie_view::animationLength(const std::string& name) const {
    return customer ? GetAnimationDuration(customer, name) : 0.0f;
}

Vec2 Coffie_view::drinkingSpot() const {
    switch (Which_char) {
        case 3:
            return {366, 451};
        case 2:
            return {356, 391};
        default:
            return {356, 396};
    }
}

// --- touch down ------------------------------------------------------------------------------------

bool Coffie_view::onTouchesBegan(engine::Touch* touch) {
    Vec2 point = touchPoint(touch);
    // A touch refused by the gate is still claimed by returning true, but held_touch is left
    // alone, so its moves and lift have no effect.
    if (!touchGate(point)) return true;
    if (holdsSomething()) {
        // One thing at a time: a second finger takes nothing while the first holds something.
        if (touch->id != held_touch) return true;
        // The holding finger is down again: its lift was lost while input was off (the
        // completion switches it off for 3.4 s). Let go of what it held, as a lift would.
        releaseHold(point);
        return true;
    }
    // Cookies are tried first, so where one overlaps the handle, jug, cup or sugar jar, the cookie
    // wins.
    if (takeCookie(point)) {
        held_touch = touch->id;
        return true;
    }
    // A touch on the handle ends there, whether or not it brews; it holds nothing.
    if (tapHandle(point)) return true;
    if (takeJugCupOrSugar(point)) held_touch = touch->id;
    return true;
}

std::optional<ActivityFrame::NextMove> Coffie_view::nextMove() const {
    // No move to suggest once the cup is served, during a drag, or in the first 1.1 seconds before
    // the cup appears.
    if (cup_served || holdsSomething() || !cup->isVisible()) return std::nullopt;
    auto middle = [](const Sprite* sprite) {
        const Rect box = sprite->boundingBox();
        return Vec2{box.midX(), box.midY()};
    };
    // The table runs its delay while the coffee is brewing: nothing to do until it is made.
    if (table->numberOfRunningActions() > 0) return std::nullopt;
    if (table->opacity() != kTableBrewed) return tapOn(1, middle(handle));
    if (cup->opacity() != kCupWithMilk) {
        // The jug is still pouring or sliding back, so its position isn't a place to drag from
        // yet.
        if (milk_jug->numberOfRunningActions() > 0) return std::nullopt;
        // The milk pours once the square right of and above the finger reaches the cup.
        return dragFrom(2, middle(milk_jug), {cup->positionX() - 50, cup->positionY() - 50});
    }
    // The cup rides 50 points above the finger.
    const Rect mouth = mouthRect();
    return dragFrom(3, cup->position(), {mouth.midX(), mouth.midY() - 50});
}

bool Coffie_view::tapHandle(Vec2 point) {
    if (!handle->boundingBox().containsPoint(point)) return false;
    // While the table's timer runs, the coffee is brewing and a tap on the handle is swallowed
    // without a sound.
    if (table->numberOfRunningActions() == 0 && table->opacity() >= kTableBrewing) {
        // Silences a prompt still being spoken before the click. brew starts its own pouring sound
        // later, so that one isn't cut off.
        engine::AudioEngine::instance().stopAllEffects();
        playEffect("machine on off.mp3");
        hint_b->setPosition(kParked);
        if (table->opacity() == kTableWaiting) brew();
    }
    return true;
}

void Coffie_view::brew() {
    playEffect("coffee Pour.mp3");
    // Drops the pending "switch it on" prompt, which would be out of date now.
    unschedule("vocal_method");

    brew_stream->setVisible(true);
    // Six frames of 0.3 s make 1.8 s, the time the coffee takes to rise and the handle to flip
    // back. Change these together.
    brew_stream->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.0f),
        engine::makeFrameAnimation(frameNames("coffee_view_glass_ani_", 6), 0.3f, false),
        engine::Hide::create()));
    handle->setFlippedX(true);
    // Flipped to the mirror position: the handle rests 65 points left of the machine's centre at
    // 804 and goes 66 points to its right.
    handle->setPosition(kWideShift + 870, 347);
    table->setOpacity(kTableBrewing);
    coffee->stopAllActions();
    coffee->runAction(engine::ScaleTo::create(1.8f, 1.0f, 1.0f));  // the coffee rises from the bottom
    table->stopAllActions();
    // A bare delay used as a clock: while it runs, tapHandle and nextMove treat the coffee as
    // unfinished. Its 2.0 s outlast the 1.8 s of the pour.
    table->runAction(engine::DelayTime::create(2.0f));
    hint_a->OneWayHintAnimation(2, 554, 328, 807, 225, -1, 1.2f);
    // Once the pour is over, the machine's front and the handle drop from z 58 to 50, behind the
    // cup parts (58 to 60) and the jug.
    machine_front->runAction(
        engine::Sequence::create(engine::DelayTime::create(1.8f), ZorderLocal::create(50)));
    handle->runAction(engine::Sequence::create(engine::DelayTime::create(1.8f), engine::FlipX::create(false),
                                               engine::MoveTo::create(0.0f, kHandleRest),
                                               ZorderLocal::create(50)));
    requestPrompt(4, 2.0f);
    // Set in the same call that starts the brew, so the opacity alone doesn't mean the coffee is
    // ready; the clock on the table has to be checked as well.
    table->setOpacity(kTableBrewed);
}

bool Coffie_view::takeJugCupOrSugar(Vec2 point) {
    if (table->opacity() != kTableBrewed) return false;
    // Tested in the order jug, cup, sugar jar, so the jug wins where boxes overlap. The cup can be
    // taken only after the milk has gone in.
    if (milk_jug->boundingBox().containsPoint(point)) {
        TapSound();
        drag_mode = 1;
        return true;
    }
    // The served cup stays with the customer.
    if (!cup_served && cup->boundingBox().containsPoint(point) && cup->opacity() == kCupWithMilk) {
        TapSound();
        cup_inside->setGlobalZOrder(1);
        cup->setGlobalZOrder(1);
        drag_mode = 2;
        return true;
    }
    if (sugar_jar->boundingBox().containsPoint(point)) {
        TapSound();
        drag_mode = 3;
        // Each take makes a new cube at the jar, so the jar never runs out; releaseSugar removes
        // the cube again.
        sugar_cube = createSprite(this, "coffee_view_jar_sugar.png", kSugarJar, 59);
        sugar_cube->setTag(next_sugar_tag);
        sugar_cube->setName("sugar_cube");
        // Cube tags stay below the cookies' 1000.
        next_sugar_tag = next_sugar_tag >= kLastSugarTag ? kFirstSugarTag : next_sugar_tag + 1;
        return true;
    }
    return false;
}

// --- moving ------------------------------------------------------------------------------------------

void Coffie_view::onTouchesMoved(engine::Touch* touch) {
    if (touch->id != held_touch) return;  // only the finger that holds something moves it
    Vec2 point = touchPoint(touch);
    if (dragging) {
        moveCookie(point);
        return;
    }
    // 1 is the jug, 2 the cup, 3 a sugar cube and 0 nothing. Cookies are tracked by dragging and
    // handled before this.
    switch (drag_mode) {
        case 3:
            if (sugar_cube) sugar_cube->setPosition(point.x, point.y + 70);
            HideUi();
            hint_a->setVisible(false);
            break;
        case 2:
            moveCup(point);
            break;
        case 1:
            moveJug(point);
            break;
        default:
            break;
    }
}

void Coffie_view::moveCup(Vec2 point) {
    hint_a->setVisible(false);
    HideUi();
    for (Sprite* part : {cup, cup_inside}) {
        part->setPosition(point.x, point.y + 50);
        part->setLocalZOrder(60);
    }
    coffee->setPosition(point.x, point.y + 105);
    coffee->setLocalZOrder(60);
    // Tested after the cup has been moved, so the box is the current one. Any overlap with the
    // mouth ends the drag at once, without waiting for the finger to lift.
    if (cup->boundingBox().intersectsRect(mouthRect())) drinkCoffee(point);
}

void Coffie_view::drinkCoffee(Vec2 point) {
    cup_served = true;
    stopEveryHint();
    // Letting go here makes the finger's later moves and lift count for nothing; otherwise the
    // lift would reach releaseCup and put the served cup back under the machine. It also means
    // ShowUi has to be called here.
    drag_mode = 0;
    held_touch = -1;
    ShowUi();
    for (Sprite* part : {cup, cup_inside}) part->setPosition(drinkingSpot());
    coffee->setPosition(kParked);
    const float drink = animationLength("Drink");
    if (customer) {
        customer->stopAllActions();
        customer->clearTrack(0);
        customer->setAnimation(kCustomerTrack, "Drink", false);
        customer->addAnimation(kCustomerTrack, "Happy4", false);
        customer->addAnimation(kCustomerTrack, "Idle_EB", true);
    }
    playEffect("drink.mp3");
    // An idle move firing now would clear the track and cut the drinking short.
    unschedule("idel_aniamtion");
    if (customer) customer->runAction(engine::DelayTime::create(drink));
    scheduleOnce(
        "navigate_main", [this](float) { navigate_main(); }, drink);
    // Both glass parts stay at the mouth for the length of the drink, then slide down together to
    // y 100 at the x where the finger was.
    for (Sprite* part : {cup_inside, cup}) {
        part->stopAllActions();
        part->runAction(engine::Sequence::create(engine::DelayTime::create(drink),
                                                 engine::MoveTo::create(0.25f, {point.x, 100})));
    }
}

void Coffie_view::stopEveryHint() {
    for (HintAnimation* hint : {hint_a, hint_b, hint_c}) {
        if (!hint) continue;
        hint->HideHint();
        hint->HideArrowHint();
        hint->setVisible(false);
    }
}

void Coffie_view::moveJug(Vec2 point) {
    milk_jug->setPosition(point);
    hint_a->setVisible(false);
    HideUi();
    // The square's lower left corner is at the finger, so the pour begins when the cup is above
    // and to the right of it, where the spout points.
    if (Rect{point.x, point.y, 100, 100}.intersectsRect(cup->boundingBox())) pourMilk();
}

void Coffie_view::pourMilk() {
    ShowUi();
    const Vec2 at = cup->position();
    // The delayed sound waits on touch_lock, so stopping the actions of the jug or the stream
    // leaves it pending.
    touch_lock->stopAllActions();
    touch_lock->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f),
                                                   SoundAction::create("coffee Pour.mp3", 2.0f, 0)));
    milk_jug->stopAllActions();
    milk_jug->runAction(engine::Spawn::create(engine::MoveTo::create(0.3f, {at.x - 350, at.y + 220}),
                                              engine::RotateTo::create(0.3f, 90)));
    // Runs beside the first action rather than after it: the jug tips during the first 0.3 s,
    // holds until 1.9 s, then turns upright and is back beside the cup at 2.2 s.
    milk_jug->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.9f),
        engine::Spawn::create(engine::RotateTo::create(0.3f, 0),
                              engine::MoveTo::create(0.3f, {at.x - 150, at.y - 50}))));

    const std::vector<std::string> milk = frameNames("coffee_view_milk_ani_", 4);
    milk_stream->stopAllActions();
    milk_stream->setPosition(at.x - 50, at.y + 90);
    // Four runs of four 0.1 s frames after a 0.3 s wait end at 1.9 s, just as the jug tips back.
    // The cup counts as milky only from then.
    milk_stream->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.3f), engine::Show::create(),
        engine::makeFrameAnimation(milk, 0.1f, false), engine::makeFrameAnimation(milk, 0.1f, false, true),
        engine::makeFrameAnimation(milk, 0.1f, false), engine::makeFrameAnimation(milk, 0.1f, false, true),
        engine::Hide::create(), engine::CallFunc::create([this] {
            cup->setOpacity(kCupWithMilk);
            // Point from the cup to the customer, unless the cup has been served (it cannot be again).
            if (!cup_served) hint_c->OneWayHintAnimation(0.2f, 929, 252, 344, 456, -1, 2.0f);
        })));
    cup_stir->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.4f), engine::Show::create(),
        engine::Repeat::create(
            engine::makeFrameAnimation(frameNames("coffee_view_glass_ani_main_", 4), 0.2f, false), 2),
        engine::Hide::create()));
    // Ends the hold in mid-drag. If the finger still held the jug, its next move would pull it out
    // of the pour or start the pour again.
    drag_mode = 0;
    held_touch = -1;
    // Covers the whole pour, whose last movement ends at 2.2 s.
    lockTouchFor(2.5f);
}

// --- release -----------------------------------------------------------------------------------------

void Coffie_view::onTouchesEnded(engine::Touch* touch) {
    if (touch->id != held_touch) return;
    releaseHold(touchPoint(touch));
}

void Coffie_view::releaseHold(Vec2 point) {
    // Cleared before anything else, so the finger is free whichever branch runs. Both a normal
    // lift and a repeated touch by the holding finger come through here.
    held_touch = -1;
    if (dragging) {
        releaseCookie();
        return;
    }
    switch (drag_mode) {
        case 3:
            releaseSugar(point);
            break;
        case 2:
            releaseCup();
            break;
        case 1:
            releaseJug(point);
            break;
        default:
            break;
    }
}

void Coffie_view::releaseSugar(Vec2 point) {
    ShowUi();
    drag_mode = 0;
    // The member is cleared so that a new cube can be taken while this one is still moving. The
    // callbacks capture the local pointer and so remove this cube, not the newer one.
    Sprite* cube = sugar_cube;
    sugar_cube = nullptr;
    if (!cube) return;
    cube->stopAllActions();
    // Tested against the cup where it stands now, whether or not it has milk yet.
    if (cube->boundingBox().intersectsRect(cup_inside->boundingBox())) {
        // The cube sinks into the coffee and the spoon stirs once.
        cup_stir->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.0f), engine::Show::create(),
            engine::makeFrameAnimation(frameNames("coffee_view_glass_ani_main_", 4), 0.2f, false),
            engine::Hide::create()));
        cube->runAction(engine::Sequence::create(
            engine::MoveTo::create(0.25f, {coffee->positionX(), coffee->positionY() - 50}),
            engine::MoveTo::create(0.0f, kParked),
            engine::CallFunc::create([cube] { cube->removeFromParent(); })));
        return;
    }
    // Missed the cup: it drops off the bottom of the picture.
    cube->runAction(engine::Sequence::create(engine::MoveTo::create(0.25f, {point.x, -250}),
                                             engine::CallFunc::create([cube] { cube->removeFromParent(); })));
}

void Coffie_view::releaseCup() {
    ShowUi();
    // Undoes the z 60 that moveCup gave the parts, putting the coffee and the inner glass behind
    // the outer one again.
    cup_inside->setLocalZOrder(58);
    coffee->setLocalZOrder(58);
    cup->setLocalZOrder(60);
    for (Sprite* part : {cup_inside, coffee, cup}) part->stopAllActions();
    cup_inside->setPosition(kCupPlace);
    coffee->setPosition(kCoffeePlace);
    cup->setPosition(kCupPlace);
    lockTouchFor(0.25f);
    drag_mode = 0;
}

void Coffie_view::releaseJug(Vec2 point) {
    ShowUi();
    drag_mode = 0;
    milk_jug->setLocalZOrder(56);
    milk_jug->stopAllActions();
    // The jug doesn't return to its starting place: it drops to its original height of 120 below
    // the finger and stays at that x. The touch lock lasts as long as the slide.
    milk_jug->runAction(engine::MoveTo::create(0.25f, {point.x, 120}));
    lockTouchFor(0.25f);
}

// --- the end -----------------------------------------------------------------------------

void Coffie_view::navigate_main() {
    if (completions_ > 0) return;  // served once, completed once
    completions_ += 1;
    // Touches come back at 3.4 s, just before the settings button starts to pulse at 3.5 s.
    lockTouchFor(3.4f);
    requestPrompt(5, 0.1f);
    IsLevelCompleted = true;
    if (auto snow = engine::ParticleSystem::create("New_Snow_Falling.plist")) {
        snow->setScale(1.0f);
        snow->setName("snow");
        addChild(std::move(snow), 0);
    }
    scheduleOnce(
        "pop_scean_main", [this](float) { pop_scean_main(); }, 3.5f);
}

// Despite the name, no scene is popped here: the pulsing button invites the child to leave, and
// the scene stays until then.
void Coffie_view::pop_scean_main() {
    if (settings_button) ScaleInOutEffect(settings_button);
}
