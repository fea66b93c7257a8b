#include "activities/chocolate/chocolateview.h"

#include <algorithm>
#include <string>

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "physics/body_builders.h"
#include "physics/physics_bodies.h"
#include "toolkit/custom_actions.h"
#include "toolkit/hint_animation.h"
#include "toolkit/node_factories.h"
#include "toolkit/particle_setup.h"
#include "toolkit/skeleton_utils.h"
#include "toolkit/sound_cues.h"

using engine::Rect;
using engine::Sprite;
using engine::Vec2;

namespace {

const char* const kScoopSound = "Cookies_Scoop.mp3";
const char* const kDropSound = "Chocolates_Put In jar.mp3";
const char* const kThanksLine = "thank you so much for your help.mp3";
const char* const kClosedBag = "chocolateview_closebag.png";
// The scoop slides in to this x as well: it starts at 1467 and moves by -500, which gives 967.
// Change the two together.
const Vec2 kScoopRest{967, 521};
const Vec2 kScoopAtMouth{296, 621};
const Vec2 kBagMouth{176, 382};  // in the bag's own space
const Vec2 kDeliveredBag{639, 308};
constexpr int kCandyVelocityIterations = 10;
constexpr int kCandyPositionIterations = 10;
constexpr float kFallingScale = 0.7f;
constexpr float kRestingScale = 0.8f;
// Opacity doubles as a flag: 254 looks like 255, yet fails the == 255 test in onTouchesBegan, so a
// delivered bag cannot be picked up again.
constexpr uint8_t kBagDelivered = 254;
constexpr uint8_t kScoopTouched = 254;  // the table's opacity once the scoop has been picked up

// Pile places, window-scaled, in slot order; kinds 1 to 6.
const std::vector<Vec2> kPilePoints[Chocolateview::kKinds] = {
    {{358, 253},
     {357, 220},
     {345, 186},
     {309, 237},
     {297, 211},
     {293, 183},
     {264, 241},
     {261, 218},
     {267, 182},
     {232, 238},
     {198, 217},
     {218, 201},
     {186, 184}},
    {{595, 204}, {592, 250}, {544, 213}, {536, 255}, {491, 211}, {483, 247}, {430, 211}, {439, 255}},
    {{840, 185}, {819, 235}, {765, 244}, {768, 211}, {732, 189}, {736, 247}, {672, 252}, {685, 201}},
    {{232, 60}, {313, 73}, {304, 111}, {156, 66}, {260, 114}, {182, 116}},
    {{602, 124}, {605, 90}, {609, 46}, {515, 121}, {517, 86}, {517, 52}, {450, 120}, {445, 86}, {439, 47}},
    {{872, 118}, {883, 88}, {892, 60}, {800, 123}, {806, 92}, {816, 53}, {729, 130}, {740, 90}, {753, 56}},
};

// The picture of chocolate `slot` of pile `kind`: most show the pile's first picture.
std::string pilePicture(int kind, int slot) {
    // Slots count from 0. Pile 3 shows its second picture in slots 1, 3, 5 and 7; slot 4 of pile 4
    // gives "chocolateview_candy4_3.png". A new variant here also needs its name in picturesShown.
    int variant = 1;
    if (kind == 2 && (slot == 1 || slot == 2 || slot == 4)) variant = 2;
    if (kind == 3 && slot % 2 == 1) variant = 2;
    if (kind == 4 && (slot == 2 || slot == 3)) variant = 2;
    if (kind == 4 && (slot == 4 || slot == 5)) variant = 3;
    return "chocolateview_candy" + std::to_string(kind) + "_" + std::to_string(variant) + ".png";
}

// Whole degrees from 0 to 180, both ends included.
float randomDegrees() { return static_cast<float>(engine::Director::instance().random().next() % 181); }

// Ends at scale 1.0, so it can loop without a jump. Each call builds a new sequence, because every
// sprite that pulses needs one of its own.
std::unique_ptr<engine::Sequence> pulse() {
    return engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.2f, 1.0f));
}

}  // namespace

// Where chocolates sit in the scoop (its own space) and come to rest in the bag (the bag's own
// space), by scoop number 1 to 3. The third scoop carries two, in the last two places.
const Vec2 Chocolateview::scoop_slots[3] = {{50, 50}, {70, 60}, {90, 80}};
// The last row names two places; its third entry is zero-filled and stays unread, since scoopSlots
// returns at most two slots for a third scoop.
const Vec2 Chocolateview::bag_slots[3][3] = {
    {{150, 100}, {209, 93}, {243, 92}}, {{150, 133}, {197, 128}, {243, 121}}, {{159, 174}, {219, 166}}};
// Where the scoop's tip fills from each pile, kinds 1 to 6.
const Rect Chocolateview::pile_rects[kKinds] = {
    {131, 172, 230, 130}, {399, 172, 230, 130}, {675, 172, 230, 130},
    {92, 35, 230, 130},   {381, 35, 230, 130},  {701, 35, 230, 130},
};

const activity::Entry& Chocolateview::tableEntry() {
    static const activity::Entry kEntry = {
        .which_level = 6,
        .className = "Chocolateview",
        .createScene = &Chocolateview::createScene,
        .pictures = &Chocolateview::picturesShown,
        .instruction = "put the chocolates into the bag.mp3",
        .background = "chocolateview_bg.png",
        .touchLockIsBackground = true,
        .hintZ = 4,
        .customer = {.kind = activity::Customer::ByWhichChar,
                     .position = {502, 96},
                     .scale = 0.95f,
                     .idleList = {"Down", "Idle", "Idle_EB", "Idle", "Happy6", "Happy2", "Laugh", "Left",
                                  "Right"},
                     .followUps = {"Idle", "Idle_EB"},
                     .voice = activity::VoicePattern::PrefixName1},
        .completion = {.popupScaleX = 0.95f},
        .popupScaleX = 0.95f,
    };
    return kEntry;
}

Chocolateview::Chocolateview() : ActivityFrame(tableEntry()) {}

// The bodies carry raw pointers to sprites the layer owns; the world goes first.
Chocolateview::~Chocolateview() {
    // The world owns these bodies and frees them with itself; the list only points at them, so it
    // is emptied before its pointers go stale.
    candy_bodies.clear();
    world.reset();
}

std::vector<std::string> Chocolateview::picturesShown() {
    return {
        "chocolateview_table.png",      "chocolateview_candy1_1.png",
        "chocolateview_candy2_1.png",   "chocolateview_candy2_2.png",
        "chocolateview_candy3_1.png",   "chocolateview_candy3_2.png",
        "chocolateview_candy4_1.png",   "chocolateview_candy4_2.png",
        "chocolateview_candy4_3.png",   "chocolateview_candy5_1.png",
        "chocolateview_candy6_1.png",   "cleanview_hand.png",
        "chocolateview_plasticbag.png", "chocolateview_plasticbagup.png",
        "chocolateview_shovel.png",     "White_Dot.png",
        "chocolateview_closebag.png",
    };
}

std::unique_ptr<engine::Scene> Chocolateview::createScene() { return createSceneWith<Chocolateview>(); }

// Kinds count from 1 while the array counts from 0. A kind outside 1 to 6 gives an empty rectangle
// instead of reading past the array.
Rect Chocolateview::pileRect(int kind) { return kind >= 1 && kind <= kKinds ? pile_rects[kind - 1] : Rect{}; }
Rect Chocolateview::bagMouthRect() { return {82, 478, 200, 100}; }
Rect Chocolateview::customerRect() { return {385, 363, 250, 125}; }

// The pointer follows the chocolate: CandyCheck and candydrop replace the entry as it goes from
// the pile to the scoop and then to the bag, so the parent of the returned sprite tells where it
// is now.
Sprite* Chocolateview::candy(int kind, int slot) const {
    if (kind < 1 || kind > kKinds) return nullptr;
    const std::vector<Sprite*>& pile = candies[kind - 1];
    return slot >= 0 && slot < static_cast<int>(pile.size()) ? pile[slot] : nullptr;
}

// --- building --------------------------------------------------------------------------------------

void Chocolateview::Create_PlayArea() {
    createSettingsButton();
    if (createCustomer()) HideSlot(customer, "bill (2)");
    // The second hint layer points at the bag while the first points at piles and customer.
    if (hint_layer) hint_layer->setName("hint_layer_1");
    hint_layer_2 = addHintLayer(4);
    if (hint_layer_2) hint_layer_2->setName("hint_layer_2");

    buildWorld();
    // The shapes have to be loaded before the first candydrop, which looks them up by name when it
    // builds bodies.
    AddGB2ShapeFile("candy.plist");
    table = createSprite(this, "chocolateview_table.png", Vec2{521, 70}, 2);
    table->setName("table");
    buildPiles();
    buildBagAndScoop();
    scheduleUpdate();
}

void Chocolateview::buildWorld() {
    world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
    // Box2D keeps only the pointers to the listener and the debug drawer, so both members must
    // live as long as the world does.
    world->SetContactListener(&contact_listener);
    world->SetDebugDraw(&debug_draw);
    // The bag's inside: two steep sides and a floor, angles in radians as the bag was tuned.
    walls[0] = addWall(2, 150, 0, 440, -0.5625f);
    // -0.5625 radians is about 32 degrees, close to the 37 degrees by which the open bag is
    // turned.
    walls[1] = addWall(2, 150, 144, 304, -0.5625f);
    // The angle includes 27 full turns: -171.875 + 169.646 leaves about -2.23 radians, or -128
    // degrees. It is not a value in degrees.
    walls[2] = addWall(2, 150, 30, 270, -171.875f);
}

// Sizes are half extents, as usual in Box2D: 2 by 150 makes a strip 4 wide and 300 long before it
// is turned.
b2Body* Chocolateview::addWall(float halfWidth, float halfHeight, float x, float y, float angle) {
    return AddAngledWall(world.get(), {.halfWidth = halfWidth,
                                       .halfHeight = halfHeight,
                                       .x = x,
                                       .y = y,
                                       .radians = angle,
                                       .friction = 10.0f,
                                       .restitution = 0.5f,
                                       .density = 0.0f});
}

// A sprite's index in its pile equals the index of its point in kPilePoints, and scoopSlots picks
// chocolates by that index. Reordering the points therefore changes which chocolates leave first.
void Chocolateview::buildPiles() {
    for (int kind = 1; kind <= kKinds; ++kind) {
        const std::vector<Vec2>& points = kPilePoints[kind - 1];
        std::vector<Sprite*>& pile = candies[kind - 1];
        pile.clear();
        for (size_t slot = 0; slot < points.size(); ++slot) {
            // The position given here is a placeholder; the next line puts the sprite at its own
            // window-scaled point.
            Sprite* sprite = createSprite(this, pilePicture(kind, static_cast<int>(slot)), Vec2{521, 70}, 3);
            sprite->setPosition(windowPoint(points[slot].x, points[slot].y));
            if (kind == 1) sprite->setRotation(randomDegrees());
            sprite->setName("candies[" + std::to_string(kind) + "][" + std::to_string(slot) + "]");
            pile.push_back(sprite);
        }
    }
}

void Chocolateview::buildBagAndScoop() {
    bag_hand = createSprite(this, "cleanview_hand.png", Vec2{-10, 457}, 3);
    bag_hand->setFlippedX(true);
    bag_hand->setName("bag_hand");
    bag = createSprite(this, "chocolateview_plasticbag.png", Vec2{80, 384}, 3);
    bag->setRotation(37);
    bag->setName("bag");
    // The bag is drawn in two layers. The falling chocolates get order 3 and bag_top has 4, so
    // they drop behind this upper part.
    bag_top = createSprite(this, "chocolateview_plasticbagup.png", Vec2{80, 384}, 4);
    bag_top->setRotation(37);
    bag_top->setName("bag_top");

    scoop = createSprite(this, "chocolateview_shovel.png", Vec2{1467, 521}, 5);
    scoop->setTag(kScoopEmptyTag);
    scoop->setAnchorPoint({0.8f, 0.8f});
    scoop->setName("scoop");
    // The slide and the endless pulse below run side by side. The first pick-up stops both, even
    // if the scoop is still on its way in.
    scoop->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f),
                                              engine::MoveBy::create(0.5f, Vec2{-500, 0})));
    scoop->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.2f, 1.0f))));

    // An invisible probe: only its bounding box is used, to test for piles and for the bag's
    // mouth. The scale of 2.5 widens its reach.
    scoop_tip = createSprite(this, "White_Dot.png", Vec2{918, 355}, 5);
    scoop_tip->setVisible(false);
    scoop_tip->setScale(2.5f);
    scoop_tip->setName("scoop_tip");
}

// --- touches ---------------------------------------------------------------------------------------

bool Chocolateview::onTouchesBegan(engine::Touch* touch) {
    if (!touchGate(touchPoint(touch))) return true;
    Vec2 point = touchPoint(touch);

    // After the third drop the scoop slides away: it is out of play for good.
    if (scoopInPlay() && scoop->boundingBox().containsPoint(point)) {
        TapSound();
        drag_mode = 1;
        // Runs on the first pick-up only: lowering the table's opacity to 254 makes this test fail
        // from then on, so the hint towards the piles is shown once.
        if (table->opacity() == 255) {
            table->setOpacity(kScoopTouched);
            hint_layer->ShowArrowHint({527, 344}, 0, 0.1f, 1);
        }
        scoop->stopAllActions();
        HideUi();
        // Stopping the pulse can leave the scoop at a size between 1.0 and 1.1, so the scale is
        // put back.
        scoop->setScale(1.0f);
        scoop->setPosition(point);
        return true;
    }
    // Only the closed bag can be carried: before that it is still being filled and closed.
    if (bag_closed && bag->boundingBox().containsPoint(point) && bag->opacity() == 255) {
        TapSound();
        drag_mode = 2;
        bag->stopAllActions();
        bag_top->stopAllActions();
        bag->setScale(1.0f);
        bag_top->setScale(1.0f);
        HideUi();
        hint_layer->ShowArrowHint({521, 498}, 0, 0.1f, 1);
        bag->setPosition(point);
        bag_top->setPosition(point);
    }
    return true;
}

std::optional<ActivityFrame::NextMove> Chocolateview::nextMove() const {
    if (drag_mode != 0) return std::nullopt;
    if (scoopInPlay()) {
        // Still sliding in (it has not been touched yet), or tipping over the bag.
        const bool arriving = table->opacity() == 255 && scoop->position().distance(kScoopRest) > 0.5f;
        if (arriving || scoop->rotation() != 0.0f) return std::nullopt;
        // The scoop's tip hangs 90 points left of and 50 below the finger.
        const Vec2 tipShift{90, 50};
        const int step = 2 * drop_count;
        if (scoop->tag() == kScoopFullTag) {
            const Rect mouth = bagMouthRect();
            return dragFrom(step + 1, scoop->position(), Vec2{mouth.midX(), mouth.midY()} + tipShift);
        }
        for (int kind = 1; kind <= kKinds; ++kind) {
            if (scoopSlots(kind, kind_scoops[kind - 1] + 1).empty()) continue;
            const Rect pile = pileRect(kind);
            return dragFrom(step, scoop->position(), Vec2{pile.midX(), pile.midY()} + tipShift);
        }
        return std::nullopt;
    }
    if (!bag_closed || bag->opacity() != 255) return std::nullopt;
    const Rect to = customerRect();
    return dragFrom(2 * kDropsToClose, bag->position(), {to.midX(), to.midY()});
}

void Chocolateview::onTouchesMoved(engine::Touch* touch) {
    if (isCompleted()) return;
    Vec2 point = touchPoint(touch);
    if (drag_mode == 1) {
        scoop->setPosition(point);
        // The finger holds the scoop near its handle, and the tip trails to the lower left. With
        // the finger at (350, 560) the tip is at (260, 510), inside the bag's mouth, which spans x
        // 82 to 282 and y 478 to 578.
        scoop_tip->setPosition(point.x - 90, point.y - 50);
        if (scoop->tag() != kScoopFullTag || !scoop_tip->boundingBox().intersectsRect(bagMouthRect())) return;
        // Tip the scoop over the bag's mouth; the chocolates fall when it has turned.
        scoop->setTag(kScoopEmptyTag);
        // The tag was cleared before the turn starts, so a further move during that half second
        // stops at the tag test above and cannot tip the scoop twice.
        scoop->setPosition(kScoopAtMouth);
        Touch_Method(1.0f);
        scoop->runAction(
            engine::Sequence::create(engine::RotateBy::create(0.5f, -20), engine::CallFunc::create([this] {
                                         drag_mode = 0;
                                         ShowUi();
                                         candydrop();
                                     })));
        return;
    }
    if (drag_mode == 2) {
        bag->setPosition(point);
        bag_top->setPosition(point);
        if (customerRect().containsPoint(point)) deliverBag();
    }
}

// Both parts run the same actions so that they stay together as they shrink to half size. Clearing
// drag_mode keeps later moves of the same touch from delivering the bag again.
void Chocolateview::deliverBag() {
    for (Sprite* part : {bag, bag_top}) {
        part->runAction(engine::Sequence::create(
            ZorderLocal::create(1), engine::Spawn::create(engine::MoveTo::create(0.5f, kDeliveredBag),
                                                          engine::ScaleTo::create(0.5f, 0.5f))));
    }
    drag_mode = 0;
    hint_layer->HideArrowHint();
    if (customer) customer->setAnimation(kCustomerTrack, "Happy6", false);
    bag->setOpacity(kBagDelivered);
    ShowUi();
    playEffect(kThanksLine);
    showCompletion();
}

void Chocolateview::onTouchesEnded(engine::Touch* touch) {
    if (isCompleted()) return;
    if (drag_mode == 1) {
        ShowUi();
        // Of overlapping piles the lower-numbered one fills the scoop (it is full afterwards).
        for (int kind = 1; kind <= kKinds; ++kind) {
            if (!scoop_tip->boundingBox().intersectsRect(pileRect(kind))) continue;
            // A spent pile also marks the scoop as full. CandyCheck then puts nothing in it, and
            // candydrop empties it again without counting a drop.
            if (scoop->tag() != kScoopEmptyTag || fills_since_drop > 1) continue;
            fills_since_drop += 1;
            scoop->setTag(kScoopFullTag);
            current_kind = kind;
            hint_layer->HideArrowHint();
            // The arrow to the bag is shown only until the first counted drop.
            if (drop_count == 0) hint_layer_2->ShowArrowHint({174, 549}, 0, 0.5f, 1);
            playEffect(kScoopSound);
            CandyCheck();
        }
        drag_mode = 0;
        // The tip moves only during a drag. Left over a pile, it would let a plain tap on the
        // scoop, with no movement, fill it from there.
        scoop_tip->setPosition(kParked);
        hint_layer->HideArrowHint();
        return;
    }
    if (drag_mode == 2) {
        // Let go away from the customer, the bag stays where it is, no longer pulsing, and can be
        // picked up again.
        Touch_Method(0.5f);
        drag_mode = 0;
        ShowUi();
    }
}

// --- filling and emptying the scoop ----------------------------------------------------------------

std::vector<int> Chocolateview::scoopSlots(int kind, int scoopNumber) {
    // Three scoops take 3 + 3 + 2 = 8 chocolates. That empties piles 2 and 3, leaves five of the
    // thirteen in pile 1 and one each in piles 5 and 6.
    switch (scoopNumber) {
        case 1:
            return {0, 1, 2};
        case 2:
            return {3, 4, 5};
        case 3:
            // Pile 4 has six chocolates: its third scoop comes up empty (and still counts).
            if (kind == 4) return {};
            return {6, 7};
        default:
            return {};  // a pile gives three scoops at most
    }
}

void Chocolateview::CandyCheck() {
    const int k = current_kind;
    if (k < 1 || k > kKinds) return;
    // Counts the scoops of this pile alone. From the fourth on, scoopSlots returns an empty list
    // and the loop below does nothing.
    const int s = kind_scoops[k - 1] + 1;
    kind_scoops[k - 1] = s;  // each pile gives each of its chocolates once
    scooped_slots = scoopSlots(k, s);
    // A third scoop holds two chocolates and starts at place 1, so j = 0 and 1 fill places 1 and
    // 2. The other scoops start at 0 and use all three.
    const int firstPlace = s == 3 ? 1 : 0;
    std::vector<Sprite*>& pile = candies[k - 1];
    for (size_t j = 0; j < scooped_slots.size(); ++j) {
        const int slot = scooped_slots[j];
        if (slot >= static_cast<int>(pile.size()) || !pile[slot]) continue;
        // The name is copied before the sprite leaves its parent, which owns it; after the removal
        // the old pointer must not be read.
        std::string picture = pile[slot]->fileName();
        pile[slot]->removeFromParent();
        Sprite* inScoop = createSprite(scoop, picture, scoop_slots[firstPlace + j], 0);
        inScoop->setRotation(randomDegrees());
        pile[slot] = inScoop;
    }
}

void Chocolateview::candydrop() {
    const int k = current_kind;
    if (k < 1 || k > kKinds) return;
    const int s = kind_scoops[k - 1];
    fills_since_drop = 0;
    // The scoop turns upright only on arrival. Touch is held back for the same half second,
    // because a pick-up stops all its actions and would leave it tilted by 20 degrees.
    scoop->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.5f, kScoopRest), engine::RotateTo::create(0, 0)));
    Touch_Method(0.5f);
    hint_layer_2->HideArrowHint();
    playEffect(kDropSound);
    if (s < 1 || s > 3) return;  // an empty scoop from a spent pile: no drop
    drop_count += 1;

    std::vector<Sprite*>& pile = candies[k - 1];
    // The bag is turned, so its mouth goes through world space into the layer's space, where the
    // falling sprites and their bodies live.
    const Vec2 mouth = convertToNodeSpace(bag->convertToWorldSpace(kBagMouth));
    // All variants of a kind share the body shape of its first picture, whichever picture the
    // sprite shows.
    const std::string shape = "chocolateview_candy" + std::to_string(k) + "_1";
    for (size_t j = 0; j < scooped_slots.size(); ++j) {
        const int slot = scooped_slots[j];
        if (slot >= static_cast<int>(pile.size()) || !pile[slot]) continue;
        std::string picture = pile[slot]->fileName();
        pile[slot]->removeFromParent();

        // The copy that shows in the bag once it is closed; it waits there invisible.
        Sprite* resting = createSprite(bag, picture, kBagMouth, 2);
        resting->setTag(next_candy_tag + kRestingTagOffset);
        resting->setScale(0.0f);
        resting->setRotation(randomDegrees());
        // The row follows the pile's own scoop count s, not the number of drops. The copies reach
        // their places after 0.2, 0.4 and 0.6 s, unseen at scale 0.
        resting->runAction(engine::MoveTo::create((j + 1) * 0.2f, bag_slots[s - 1][j]));
        pile[slot] = resting;

        Sprite* falling = createSprite(this, picture, mouth, 3);
        falling->setTag(next_candy_tag);
        falling->setScale(kFallingScale);
        falling->setName("falling_candy");
        // The body starts at the same point as its sprite; from then on update overwrites the
        // sprite's position and rotation on every step.
        b2Body* body = AddBodyUsingShapes(world.get(), falling, shape, mouth.x, mouth.y, true);
        if (body) {
            body->SetBullet(false);
            candy_bodies.push_back(body);
        }
        next_candy_tag += 1;
    }
    scooped_slots.clear();
    // Cancelling the pending call restarts the two seconds, so the bag closes only after the
    // latest chocolates have had time to fall.
    unschedule("BagPack");
    scheduleOnce(
        "BagPack", [this](float) { BagPack(); }, 2.0f);
}

// --- physics ---------------------------------------------------------------------------------------

void Chocolateview::update(float dt) {
    if (!world) return;
    world->Step(dt, kCandyVelocityIterations, kCandyPositionIterations);
    for (b2Body* body = world->GetBodyList(); body;) {
        b2Body* next = body->GetNext();  // read before the body may go
        engine::Node* node = BodyNode(body);
        if (node && body->GetType() == b2_dynamicBody) {
            b2Vec2 p = body->GetPosition();
            // Box2D works in its own length unit; kPtmRatio converts to layer units, and the angle
            // is converted from radians in the same way.
            node->setPosition(p.x * kPtmRatio, p.y * kPtmRatio);
            node->setRotation(body->GetAngle() * kRadiansToNodeDegrees);
            // A chocolate that missed the bag has fallen off the screen.
            if (node->positionY() < 0) removeFallingCandy(body);
        }
        body = next;
    }
}

// Destroys the body together with its sprite, then drops the pointer from candy_bodies so that
// nobody follows it later. Since this changes the list, BagPack loops over a copy of it.
bool Chocolateview::removeFallingCandy(b2Body* body) {
    if (!DestroyBodyWithNode(world.get(), body)) return false;
    candy_bodies.erase(std::remove(candy_bodies.begin(), candy_bodies.end(), body), candy_bodies.end());
    return true;
}

void Chocolateview::draw(engine::DrawList& list, const engine::DrawState& state) {
    DebugDrawWorld(world.get(), debug_draw, list, state);
}

// --- closing the bag -------------------------------------------------------------------------------

void Chocolateview::BagPack() {
    // The timer runs after every counted drop, but packing starts only at the exact count, and
    // bag_packing keeps it from starting twice.
    if (drop_count != kDropsToClose || bag_packing) return;
    bag_packing = true;
    Touch_Method(1.0f);
    // Ends a drag that began during the two-second wait, so the scoop no longer follows the finger
    // as it slides away.
    drag_mode = 0;
    scoop->stopAllActions();
    scoop->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                              engine::MoveBy::create(0.5f, Vec2{1000, 0})));
    // -37 undoes the tilt set in buildBagAndScoop, leaving the bag upright. bag_top runs the same
    // steps in parallel, and its sequence alone carries the callbacks that finish the packing.
    bag->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                            engine::RotateBy::create(0.1f, -37),
                                            ImageChange::create(kClosedBag, 0.1f)));
    bag_top->runAction(
        engine::Sequence::create(engine::DelayTime::create(1.0f), engine::RotateBy::create(0.1f, -37),
                                 ImageChange::create(kClosedBag, 0.1f), engine::CallFunc::create([this] {
                                     bag_hand->runAction(engine::Sequence::create(
                                         engine::DelayTime::create(0.2f),
                                         engine::MoveBy::create(0.5f, Vec2{-300.0f - 2.0f * I5_Width, 0})));
                                     if (particle_layer)
                                         particle_layer->ResetParticle(false, bag->position(), 0.2f);
                                     // The falling chocolates give way to their copies resting in the closed
                                     // bag.
                                     for (b2Body* body : std::vector<b2Body*>(candy_bodies))
                                         removeFallingCandy(body);
                                     // Every chocolate that went in shows, also one that bounced out and fell
                                     // away.
                                     for (const std::vector<Sprite*>& pile : candies)
                                         for (Sprite* sprite : pile)
                                             if (sprite && sprite->parent() == bag)
                                                 sprite->setScale(kRestingScale);
                                 }),
                                 engine::CallFunc::create([this] {
                                     for (Sprite* part : {bag, bag_top}) {
                                         // Each part pulses until onTouchesBegan stops both as the
                                         // bag is picked up.
                                         part->runAction(engine::RepeatForever::create(pulse()));
                                         part->setLocalZOrder(10);
                                     }
                                     // Set last: until this point a touch on the bag is ignored,
                                     // so it cannot be dragged off while it is turning and
                                     // changing its picture.
                                     bag_closed = true;
                                 })));
}
