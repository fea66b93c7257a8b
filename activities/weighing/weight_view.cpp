/*
 * Runs four weighing turns, one fruit each, as chains of timed actions that wait for the child
 * twice: for a tap on the blinking key and for a drag from the pan to the basket. startTurn brings
 * a fruit and counts up its weight, printSticker makes it ready to drag, and placeInBasket starts
 * the next turn or, after the fourth, the completion. No single variable holds the progress:
 * key_ready and print_ready together open a key, and the opacity value kReady marks a fruit that
 * can be dragged. Per-turn data and state sit in arrays indexed by the fruit, 0 to 3.
 */
#include "activities/weighing/weight_view.h"

#include <cstdio>

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/particles/particle_system.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "toolkit/node_factories.h"
#include "toolkit/skeleton_utils.h"

using engine::Vec2;

namespace {

const char* const kMusic = "level screen.mp3";
const char* const kFont = "Arial Rounded MT Bold";
const char* const kEntrySound = "object entry.mp3";
const char* const kDigitSound = "digit increase in billing machine.mp3";
const char* const kBlinkSound = "Item Blink.mp3";
const char* const kBillSound = "bill come out from machine.mp3";
const char* const kScanSound = "object scan.mp3";
const char* const kToolComplete = "Tool Complete 1.mp3";
const char* const kPutSound = "Put Sound.mp3";
const char* const kStepParticle = "ToolCompleteParticle.plist";
// The display's resting text. It returns as soon as the fruit is dragged off the pan or laid in
// the basket.
const char* const kEmptyDisplay = "00.00";
constexpr float kCounterLift = 40.0f;  // the counter stands this much higher in the wide layout
// The steps have to fit between a turn's count and keyCue times. The 58 steps of the first fruit
// take 2.9 s of the 3.5 s there; the 45 of the second take 2.25 s of just 2.3 s, so a higher
// finalCount in a later turn would still be counting when the keys blink.
constexpr float kCountInterval = 0.05f;
// Just after the tag's own movement ends: 1.0 s of growing and 0.5 s of flight make 1.5 s.
constexpr float kStickerLands = 1.6f;  // after the key press
// Higher than the basket's front at 4 and the drag hint at 100, so the held fruit is drawn over
// both.
constexpr int kHeldZ = 1000;
constexpr int kInBasketZ = 3;  // between the basket's back (2) and front (4)

// One row per turn. key counts from 1, as the button pictures do, so the key arrays are read at
// key - 1. finalCount is both the number of count steps and the last figure on the display.
// basketOffset is added to the place of the basket's front, so the fruits come to lie in different
// spots.
struct FruitTurn {
    const char* picture;
    int key;  // 1 to 8
    const char* stickered;
    const char* product;
    int finalCount;
    Vec2 basketOffset;
};
const FruitTurn kTurns[Weight_View::kFruits] = {
    {"grapes.png", 1, "Grape_1.png", "0007_bag.png", 58, {0, 30}},
    {"water_mallon.png", 3, "water-milon_1.png", "0012_water-milon.png", 45, {0, 0}},
    // The tomato shows the apple's product picture, as the fourth fruit does.
    {"tomato.png", 5, "tometo_1.png", "0009_apple.png", 25, {20, 30}},
    {"apple1.png", 8, "apple_1.png", "0009_apple.png", 35, {30, 10}},
};

// When each step of a turn happens, from the call of the turn's method.
struct TurnTimes {
    // These are seconds from the start of the turn, not from the step before, so changing one does
    // not push the later ones along.
    float arrive;   // t0: the hand brings the fruit onto the pan
    float product;  // the product picture appears
    float count;    // the display starts counting
    float keyCue;   // t1: the keys blink; the fruit's key may be pressed from here
    // lastBlinks also sets print_ready, which a press needs besides key_ready. In the first turn
    // the key therefore answers from 10.37 s on, although it blinks from 8.5 s.
    float blink1, blink2, lastBlinks;
};
// The values follow the order of the fields. The arrival at 3.9 s equals startLockSeconds in the
// entry, so the two should be changed together.
constexpr TurnTimes kFirstTurn{3.9f, 4.4f, 5.0f, 8.5f, 9.1f, 9.74f, 10.37f};
constexpr TurnTimes kLaterTurn{1.5f, 2.0f, 2.7f, 5.0f, 5.1f, 5.64f, 6.3f};

// The scheduled count step of each fruit.
const char* const kCountSteps[Weight_View::kFruits] = {"timeDown", "timeDown1", "timeDown2", "timeDown3"};

// Two rows of four in design coordinates, which counterPoint converts. Key n stands at index n -
// 1, so key 5 is {99, 63}.
const Vec2 kKeyPlaces[Weight_View::kKeys] = {{99, 136}, {192, 136}, {285, 136}, {378, 136},
                                             {99, 63},  {192, 63},  {285, 63},  {378, 63}};

// Measured in the node's own unscaled space, which is what a child added to that node is placed
// in; the node's position on the screen plays no part.
Vec2 centreOf(const engine::Node* node) {
    engine::Size size = node->contentSize();
    return {size.width / 2, size.height / 2};
}

// indexed("keys", 2) gives "keys[2]".
std::string indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

// One blink lasts a second and ends hidden, so a light that has done its four blinks stays off.
// Each caller gets a new sequence, because the repeat action takes ownership of it.
std::unique_ptr<engine::Sequence> blinkOnce() {
    return engine::Sequence::create(engine::Show::create(), engine::DelayTime::create(0.5f),
                                    engine::Hide::create(), engine::DelayTime::create(0.5f));
}

}  // namespace

const activity::Entry& Weight_View::tableEntry() {
    static const activity::Entry kEntry = {
        .which_level = 7,
        .className = "Weight_View",
        .createScene = &Weight_View::createScene,
        .pictures = &Weight_View::picturesShown,
        .gate = activity::TouchGate::Dispatcher,
        .startLock = activity::StartLock::Gate,
        .startLockSeconds = 3.9f,
        .instruction = "checkout the weight of the things and put the barcord sticker.mp3",
        // The blurred shop behind the counter is also the touch lock.
        .background = "bg-blur.png",
        .touchLockIsBackground = true,
        // 45 x W / 1024 - 130 and 728 x H / 768 - 20, drawn in the order of the counter's pieces.
        .settingsButton = {.picture = "Menu.png", .position = {45.0f - kWideShift, 728.0f - 20.0f}, .z = 0},
        // Placed, scaled and set going by the counter itself; no idle cycle.
        .customer = {.kind = activity::Customer::ByWhichChar, .z = 0, .startAnimation = "Idle_EB"},
        .wide = {.layerScaleX = 0.8f},
        .completion = {.overlay = activity::Overlay::Customer, .z = 102},
    };
    return kEntry;
}

Weight_View::Weight_View() : ActivityFrame(tableEntry()) {}

// Kept by hand beside the tables: a picture added to kTurns or to buildCounter has to be added
// here as well if it is to be decoded ahead.
std::vector<std::string> Weight_View::picturesShown() {
    return {
        "table.png",        "machine_wire.png", "machine_subpart.png",  "machine.png",
        "button_1.png",     "button_2.png",     "button_3.png",         "button_4.png",
        "button_5.png",     "button_6.png",     "button_7.png",         "button_8.png",
        "sButton_1.png",    "sButton_2.png",    "sButton_3.png",        "sButton_4.png",
        "sButton_5.png",    "sButton_6.png",    "sButton_7.png",        "sButton_8.png",
        "basket_back.png",  "backet_front.png", "cleanview_hand.png",   "grapes.png",
        "water_mallon.png", "tomato.png",       "apple1.png",           "priceTag.png",
        "0007_bag.png",     "0009_apple.png",   "0012_water-milon.png", "Grape_1.png",
        "apple_1.png",      "tometo_1.png",     "water-milon_1.png",
    };
}

std::unique_ptr<engine::Scene> Weight_View::createScene() { return createSceneWith<Weight_View>(); }

// Gives the number on the key, 1 to 8, and not an array index. k is not checked and has to be 0 to
// 3.
int Weight_View::keyIndexOf(int k) { return kTurns[k].key; }

// The converted point (1, 1) serves as a pair of scale factors, one for each axis.
Vec2 Weight_View::scaled() const { return windowPoint(1, 1); }

// Converts a design point to the window and then shifts it left by kWideShift and up by 40. With a
// ratio of 1, (867, 32) becomes (867 - kWideShift, 72). The shift is added after scaling, so it
// does not grow with the window.
Vec2 Weight_View::counterPoint(float x, float y) const {
    Vec2 p = windowPoint(x, y);
    return {p.x - kWideShift, p.y + kCounterLift};
}

// --- creation ------------------------------------------------------------------------------------

void Weight_View::Create_PlayArea() {
    engine::AudioEngine::instance().playBackgroundMusic(kMusic, true);
    buildCounter();
    buildFruits();
    // Comes last because the turn starts actions on the hand, the fruits, the key lights and the
    // label, which have to exist by then.
    first_Fruit();
}

void Weight_View::buildCounter() {
    // The game also runs without a customer, so later code tests the pointer before using it.
    if (createCustomer()) {
        // The customer waits behind the counter without an idle cycle.
        unschedule("randomAnimation");
        customer->setPosition(counterPoint(591, 2));
        customer->setScale(scaled().x, scaled().y);
        HideSlot(customer, "bill (2)");
        customer->setAnimation(kCustomerTrack, "Idle_EB", true);
    }
    // Pieces with the same z are drawn in the order they are added, so the order of these calls
    // decides what covers what.
    auto add = [this](const std::string& picture, float x, float y, int z = 0) {
        return createSprite(this, picture, counterPoint(x, y), z);
    };
    add("table.png", 380, 66);
    add("machine_wire.png", 513, 154);
    add("machine_subpart.png", 513, 155);
    add("machine.png", 237, 330);
    char picture[32];
    for (int j = 0; j < kKeys; ++j) {
        std::snprintf(picture, sizeof picture, "button_%d.png", j + 1);
        keys[j] = add(picture, kKeyPlaces[j].x, kKeyPlaces[j].y);
        keys[j]->setName(indexed("keys", j));
    }
    // The lights are added after the plain keys and at the same places, so they cover them. A key
    // blinks by showing and hiding its light alone; the sprite in keys does not change.
    for (int j = 0; j < kKeys; ++j) {
        std::snprintf(picture, sizeof picture, "sButton_%d.png", j + 1);
        key_lights[j] = add(picture, kKeyPlaces[j].x, kKeyPlaces[j].y);
        key_lights[j]->setName(indexed("key_lights", j));
    }
    basket_back = add("basket_back.png", 867, 32, 2);
    basket_back->setName("basket_back");
    basket_front = add("backet_front.png", 867, 32, 4);
    basket_front->setName("basket_front");
    unit_label = addLabel("KG", 369, 555);
    unit_label->setName("unit_label");
    weight_label = addLabel(kEmptyDisplay, 221, 555);
    weight_label->setName("weight_label");
}

engine::Label* Weight_View::addLabel(const std::string& text, float x, float y) {
    auto label = engine::Label::createWithSystemFont(text, kFont, 70);
    label->setTextColor({0, 0, 0, 255});
    label->setPosition(counterPoint(x, y));
    label->setScale(scaled().x, scaled().y);
    // The view's node tree takes ownership of the label, and the pointer returned is just for
    // reaching it later.
    return addChild(std::move(label), 0);
}

void Weight_View::buildFruits() {
    // The hand and the fruits wait off the left edge of the screen.
    guide_hand = createSprite(this, "cleanview_hand.png", {-432, 345});
    guide_hand->setFlippedX(true);
    guide_hand->setName("guide_hand");
    for (int k = 0; k < kFruits; ++k) {
        fruits[k] = createSprite(this, kTurns[k].picture, {-232, 379});
        fruits[k]->setFlippedX(true);
        // Opacity doubles as the fruit's state. The touch handlers compare it with kReady, so
        // fading a fruit for looks alone would also change whether it can be dragged.
        fruits[k]->setOpacity(kWaiting);
        fruits[k]->setName(indexed("fruits", k));
    }
    for (int k = 0; k < kFruits; ++k) {
        // Folded flat inside the machine until it is printed.
        price_tags[k] = createSprite(this, "priceTag.png", counterPoint(555, 225));
        price_tags[k]->setScale(scaled().x, 0.0f);
        // With the anchor on the bottom edge, the scaling in printSticker unfolds the tag upwards
        // from the slot instead of from its middle.
        price_tags[k]->setAnchorPoint({0.5f, 0.0f});
        price_tags[k]->setName(indexed("price_tags", k));
    }
    createSettingsButton();
    // kParked also means "not showing" here: isOwnHintShowing compares the hand's position with
    // it.
    drag_hint_hand = createSprite(this, "Indication_Hand.png", kParked);
    drag_hint_hand->setName("drag_hint_hand");
    // It glides right, from the pan to the basket: the finger leads.
    drag_hint_hand->setFlippedX(true);
}

// --- the turns -----------------------------------------------------------------------------------

void Weight_View::first_Fruit() { startTurn(0); }
void Weight_View::second_Fruit() { startTurn(1); }
void Weight_View::third_fruit() { startTurn(2); }
void Weight_View::forth_fruit() { startTurn(3); }

// Queues the whole turn in one go and returns. The steps run side by side, each with its own delay
// from this call. k selects the row of kTurns and the slot of each state array, and has to be 0 to
// 3.
void Weight_View::startTurn(int k) {
    const TurnTimes& t = k == 0 ? kFirstTurn : kLaterTurn;
    // The first turn finds "Idle_EB" already set by buildCounter. The later ones have to end the
    // happy loop that charcter_Move left running.
    if (k > 0 && customer) {
        customer->clearTrack(0);
        customer->stopAllActions();
        customer->setAnimation(kCustomerTrack, "Idle_EB", true);
    }
    // The hand and the fruit set off together and travel for 0.5 s; then the hand goes back alone.
    guide_hand->runAction(engine::Sequence::create(engine::DelayTime::create(t.arrive),
                                                   engine::MoveTo::create(0.5f, counterPoint(2, 305)),
                                                   engine::MoveTo::create(0.5f, counterPoint(-302, 305))));
    fruits[k]->runAction(engine::Sequence::create(engine::DelayTime::create(t.arrive),
                                                  engine::MoveTo::create(0.5f, panPoint())));
    after(t.arrive, [] { playEffect(kEntrySound); });
    after(t.product, [this, k] {
        // Until this moment the slot is null, which is why onTouchesMoved and returnToPan test it
        // first.
        product_pictures[k] = createSprite(this, kTurns[k].product, counterPoint(212, 245));
        product_pictures[k]->setName(indexed("product_pictures", k));
    });
    // The delay runs on the label, but the repeated step is scheduled on the view under the
    // fruit's own name, by which countStep later stops it.
    weight_label->runAction(
        engine::Sequence::create(engine::DelayTime::create(t.count), engine::CallFunc::create([this, k] {
                                     schedule(
                                         kCountSteps[k], [this, k](float) { countStep(k); }, kCountInterval);
                                 })));

    // Every key blinks four times; the fruit's own key keeps blinking until it is pressed.
    for (engine::Sprite* light : key_lights)
        light->runAction(engine::Sequence::create(engine::DelayTime::create(t.keyCue),
                                                  engine::Repeat::create(blinkOnce(), 4)));
    // An endless action cannot be a step of a Sequence, so a callback starts it as an action of
    // its own. It begins together with the four shared blinks, runs in step with them and simply
    // carries on when they end.
    engine::Sprite* own = key_lights[kTurns[k].key - 1];
    own->runAction(engine::Sequence::create(
        engine::DelayTime::create(t.keyCue),
        engine::CallFunc::create([own] { own->runAction(engine::RepeatForever::create(blinkOnce())); })));
    // key_ready opens at the cue. As in printSticker, an action running on touch_lock holds input
    // back, so the delay also keeps new touches waiting until then.
    touch_lock->runAction(engine::Sequence::create(
        engine::DelayTime::create(t.keyCue), engine::CallFunc::create([this, k] { key_ready[k] = true; })));

    after(t.blink1, [] { playEffect(kBlinkSound); });
    after(t.blink2, [] { playEffect(kBlinkSound); });
    after(t.lastBlinks, [this, k] {
        for (int n = 0; n < 4; ++n) {
            playEffect(kBlinkSound);
            print_ready[k] = true;
        }
    });
}

void Weight_View::timeDown() { countStep(0); }
void Weight_View::timeDown1() { countStep(1); }
void Weight_View::timeDown2() { countStep(2); }
void Weight_View::timeDown3() { countStep(3); }

// The display reads "00." and the count with no leading zero: 00.9, then 00.10.
void Weight_View::countStep(int k) {
    // The step is counted before it is shown, so the first text is 00.1. Each fruit has its own
    // counter, and so nothing is reset between turns.
    weight_count[k] += 1;
    char text[32];
    std::snprintf(text, sizeof text, "%d%d.%d", 0, 0, weight_count[k]);
    weight_label->setString(text);
    playEffect(kDigitSound);
    // The step ends its own schedule once the last figure is on the display: the grapes stop at
    // 00.58 and the fourth fruit at 00.35.
    if (weight_count[k] >= kTurns[k].finalCount) unschedule(kCountSteps[k]);
}

void Weight_View::charcter_Move() {
    if (!customer) return;
    static const char* const kHappy[4] = {"Idle_Happy", "Idle_Happy_EB", "Happy1", "Happy2"};
    // With the tracks empty, the animation added next starts at once. It loops until the next
    // startTurn replaces it, and after the fourth fruit it goes on behind the completion.
    customer->clearTracks();
    customer->addAnimation(kCustomerTrack, kHappy[engine::Director::instance().random().next() % 4], true,
                           0.0f);
}

void Weight_View::happyLine(int k) {
    // Values other than 1 to 3 play nothing. For 3 the two names differ just in one capital
    // letter, which matters where file names are case-sensitive.
    if (Which_char == 1 || Which_char == 2)
        playEffect("Boy_happy6.mp3");
    else if (Which_char == 3)
        playEffect(k == 0 ? "Girl_happy6.mp3" : "Girl_Happy6.mp3");
}

// --- touches -------------------------------------------------------------------------------------

std::optional<ActivityFrame::NextMove> Weight_View::nextMove() const {
    // Finds the first open step, looking at a fruit's key before its drag. Each step gets its own
    // number: for k = 2 the key is 4 and the drag is 5.
    for (int k = 0; k < kFruits; ++k) {
        if (key_ready[k] && print_ready[k]) {
            const engine::Rect key = key_lights[kTurns[k].key - 1]->boundingBox();
            return tapOn(2 * k, {key.midX(), key.midY()});
        }
        engine::Sprite* fruit = fruits[k];
        // A ready fruit that is still moving is passed over, so the hint does not point at a place
        // it is about to leave.
        if (fruit->opacity() == kReady && fruit->numberOfRunningActions() == 0) {
            const engine::Rect basket = basket_back->boundingBox();
            return dragFrom(2 * k + 1, fruit->position(), {basket.midX(), basket.midY()});
        }
    }
    return std::nullopt;
}

bool Weight_View::isOwnHintShowing() const {
    // The hand's position differs from kParked during its glide, and the last move of the glide
    // puts it back on exactly that point.
    return ActivityFrame::isOwnHintShowing() || drag_hint_hand->position() != kParked;
}

bool Weight_View::onTouchesBegan(engine::Touch* touch) {
    Vec2 point = touchPoint(touch);
    if (!touchGate(point)) return true;
    // print_ready stays true after a turn, so the open key is the one whose key_ready is also set;
    // printSticker clears that again.
    for (int k = 0; k < kFruits; ++k) {
        if (key_ready[k] && print_ready[k] &&
            key_lights[kTurns[k].key - 1]->boundingBox().containsPoint(point))
            printSticker(k);
    }
    // The flag is not cleared when the finger lifts. After a miss the fruit therefore follows the
    // next drag once it is ready again, even one that begins beside it.
    for (int k = 0; k < kFruits; ++k)
        if (fruits[k]->opacity() == kReady && fruits[k]->boundingBox().containsPoint(point))
            fruit_touched[k] = true;
    return true;
}

void Weight_View::onTouchesMoved(engine::Touch* touch) {
    if (isCompleted()) return;
    Vec2 point = touchPoint(touch);
    for (int k = 0; k < kFruits; ++k) {
        // The opacity is kReady just from the landing of the sticker to the drop, so fruits that
        // wait or already lie in the basket do not react.
        if (fruits[k]->opacity() != kReady || !fruit_touched[k]) continue;
        // The ready fruit follows the finger wherever the drag started.
        weight_label->setString(kEmptyDisplay);
        // Lasts until the release, where placeInBasket or returnToPan gives the fruit a lower
        // place again.
        fruits[k]->setLocalZOrder(kHeldZ);
        fruits[k]->setPosition(point);
        if (product_pictures[k]) product_pictures[k]->setVisible(false);
        HideUi();
    }
}

// A lift judges a ready fruit even if it has not been moved. A plain tap therefore sends it
// through returnToPan, and it cannot be dragged until it has settled.
void Weight_View::onTouchesEnded(engine::Touch*) {
    ShowUi();
    if (isCompleted()) return;
    for (int k = 0; k < kFruits; ++k) {
        if (fruits[k]->opacity() != kReady) continue;
        // Overlap of the two boxes is enough; the fruit's centre need not be over the basket.
        if (fruits[k]->boundingBox().intersectsRect(basket_back->boundingBox()))
            placeInBasket(k);
        else
            returnToPan(k);
    }
}

void Weight_View::printSticker(int k) {
    const FruitTurn& turn = kTurns[k];
    char plainKey[32];
    std::snprintf(plainKey, sizeof plainKey, "button_%d.png", turn.key);
    engine::Sprite* light = key_lights[turn.key - 1];
    light->stopAllActions();
    // Stopping the blinks can leave the light shown or hidden. With the plain key's picture on it,
    // both look like a key at rest.
    light->setTexture(plainKey);

    // The sticker grows out of the machine, flies onto the fruit and lands there.
    engine::Sprite* tag = price_tags[k];
    // Two sequences run on the tag side by side: this one moves it for 1.5 s, and the next one
    // acts on the landing at 1.6 s.
    tag->runAction(engine::Sequence::create(engine::DelayTime::create(0.0f),
                                            engine::ScaleTo::create(1.0f, 1.0f),
                                            engine::MoveTo::create(0.5f, counterPoint(216, 246))));
    tag->runAction(engine::Sequence::create(engine::DelayTime::create(kStickerLands),
                                            engine::CallFunc::create([this, k] {
                                                // The tag can go because the fruit's new picture
                                                // already carries the sticker.
                                                price_tags[k]->setVisible(false);
                                                engine::Sprite* fruit = fruits[k];
                                                fruit->setTexture(kTurns[k].stickered);
                                                auto burst = engine::ParticleSystem::create(kStepParticle);
                                                burst->setPosition(centreOf(fruit));
                                                fruit->addChild(std::move(burst), 0);
                                                playEffect(kToolComplete);
                                                // Only a stickered fruit goes into the basket.
                                                fruit->setOpacity(kReady);
                                            })));
    if (k == 0) {
        // The hand sets out 1.0 + 0.7 = 1.7 s after the press, just after the fruit becomes ready
        // at 1.6 s. It reaches the pan at 2.7 s and the basket at 4.2 s, and is parked again at
        // 4.4 s.
        after(1.0f, [this] {
            drag_hint_hand->setLocalZOrder(100);
            drag_hint_hand->runAction(engine::Sequence::create(
                engine::DelayTime::create(0.7f), engine::MoveTo::create(1.0f, panPoint()),
                engine::MoveTo::create(1.5f, basket_front->position()), engine::DelayTime::create(0.2f),
                engine::MoveTo::create(0.0f, kParked)));
        });
    }
    playEffect(kBillSound);
    // Sounds after 1 s, when the tag is fully grown and begins its flight.
    touch_lock->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                                   engine::CallFunc::create([] { playEffect(kScanSound); })));
    // Input waits for the sticker.
    touch_lock->runAction(engine::DelayTime::create(kStickerLands));
    // A second tap on the same key would print again. Clearing this one flag is enough, as a press
    // needs both.
    key_ready[k] = false;
}

void Weight_View::placeInBasket(int k) {
    engine::Sprite* fruit = fruits[k];
    weight_label->setString(kEmptyDisplay);
    Vec2 front = basket_front->position();
    Vec2 offset = kTurns[k].basketOffset;
    // The jump ends 20 points higher than it starts, so the resting place is the front's position
    // plus the offset plus 20: for the grapes 30 + 20 = 50 points above it. Both moves together
    // take 1.2 s.
    fruit->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.6f, {front.x + offset.x, front.y + offset.y}),
                                 engine::JumpBy::create(0.6f, {0, 20}, 40, 1)));
    playEffect(kPutSound);
    // By then the fruit has been lying still for about 0.4 s. The burst is a child of the basket's
    // front and so is placed in that sprite's own space.
    after(1.64f, [this] {
        auto burst = engine::ParticleSystem::create(kStepParticle);
        burst->setPosition(centreOf(basket_front));
        basket_front->addChild(std::move(burst), 0);
        playEffect(kToolComplete);
    });
    fruit->setLocalZOrder(kInBasketZ);
    // Takes the fruit out of the touch handlers for good, since just printSticker and returnToPan
    // make a fruit ready again.
    fruit->setOpacity(kWaiting);

    // Chosen now and run at the end of the sequence below. The last fruit, k = 3, leads to the
    // completion instead of another turn.
    std::function<void()> next;
    switch (k) {
        case 0:
            next = [this] { second_Fruit(); };
            break;
        case 1:
            next = [this] { third_fruit(); };
            break;
        case 2:
            next = [this] { forth_fruit(); };
            break;
        default:
            next = [this] { after(1.0f, [this] { showCompletion(); }); };
            break;
    }
    // The praise comes 2.11 s after the drop and the next step at 2.11 + 1.33 = 3.44 s. A
    // following turn brings its fruit 1.5 s after that, at 4.94 s; after the fourth fruit the
    // completion shows at 4.44 s.
    runAction(engine::Sequence::create(engine::DelayTime::create(2.11f), engine::CallFunc::create([this, k] {
                                           happyLine(k);
                                           charcter_Move();
                                       }),
                                       engine::DelayTime::create(1.33f),
                                       engine::CallFunc::create(std::move(next))));
}

// A miss goes back onto the scale as it was: drawn at its own place again, with its product
// picture, and draggable once it has settled.
void Weight_View::returnToPan(int k) {
    engine::Sprite* fruit = fruits[k];
    // Keeps the fruit from being caught again on its way back.
    fruit->setOpacity(kWaiting);
    fruit->setLocalZOrder(0);
    if (product_pictures[k]) product_pictures[k]->setVisible(true);
    // The fade has no length and just switches the state. Its delay of 1.2 s has to outlast the
    // movement below, 0.5 + 0.6 = 1.1 s, or the fruit could be grabbed in mid-air.
    fruit->runAction(
        engine::Sequence::create(engine::DelayTime::create(1.2f), engine::FadeTo::create(0.0f, kReady)));
    fruit->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, panPoint()),
                                              engine::JumpBy::create(0.6f, {0, 20}, 80, 1)));
}

// Runs fn once as an action on the view itself. Several calls can wait at the same time, and they
// have no names to cancel them by; a stopAllActions on the view would drop them all, the step to
// the next turn included.
void Weight_View::after(float seconds, std::function<void()> fn) {
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                       engine::CallFunc::create(std::move(fn))));
}
