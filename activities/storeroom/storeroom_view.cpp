/*
 * Builds the three-screen storeroom and plays the arrival of the truck and the van.
 * Create_PlayArea runs the build steps in a fixed order: the scrolling layer first, then the nodes
 * placed on it, then the random choice of empty places, and last the Box2D world. Three seconds
 * after the van is built, Start_Animation drives it in, drops the first box and starts the engine
 * sound, which onExit stops. The steps share scroll_layer, box_kind, rack_slots and the van's
 * child sprites, so a step that is moved earlier can meet null pointers.
 */
#include "activities/storeroom/storeroom_view.h"

#include <algorithm>
#include <string>

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "physics/body_builders.h"
#include "physics/physics_bodies.h"
#include "toolkit/custom_actions.h"
#include "toolkit/hint_animation.h"
#include "toolkit/node_factories.h"
#include "toolkit/particle_setup.h"
#include "toolkit/skeleton_utils.h"

using engine::Vec2;

namespace {

// Played as a loop; its handle is kept in truck_idle_sound so that onExit can stop it.
const char* const kTruckIdle = "truck idle.mp3";
// The smallest wall half-extent: a wall of zero width is no box at all and lets a fast box through.
constexpr float kMinWallHalfExtent = 1.0f;

// The 12 places: the rack offsets with 2048 added to x. 1 to 6 form the left rack (1 and 2 the
// top shelf), 7 to 12 the right one.
const Vec2 kPlaceOffsets[StoreroomView::kPlaces] = {{210, 497}, {308, 497}, {210, 381}, {308, 381},
                                                    {210, 260}, {308, 260}, {571, 493}, {666, 493},
                                                    {570, 376}, {662, 376}, {570, 260}, {662, 260}};
// Two screens of 1024 points, which puts the racks on the third one: place 1 at offset 210 stands
// at world x 2258.
constexpr float kRackX = 2048.0f;

// One fixed picture of the scenery, in scroll_layer coordinates, so x may run past the first
// screen.
struct Decoration {
    const char* picture;
    float x, y;
    int z;
    float scale;  // 0: as made
};
// The order matters, because buildDecoration finds drive_timer by its index in this table.
const Decoration kDecoration[] = {
    {"Storeroom_bular2.png", 443, 528, 1, 0},     {"Storeroom_bular1.png", 615, 407, 1, 0},
    {"Storeroom_stand3.png", 366, 554, 1, 0.85f}, {"Storeroom_stand3.png", 310, 526, 1, 0},
    {"Storeroom_stand3.png", 224, 484, 1, 1.3f},  {"Storeroom_box1.png", 747, 498, 1, 0},  // drive_timer
    {"Storeroom_stand1.png", 906, 395, 1, 0},     {"Storeroom_Right-side-bg-wall.png", 2921, 384, 1, 0},
    {"Storeroom_LeftBg.png", 132, 384, 1, 0},     {"Storeroom_sidebg.png", 132, 384, 3, 0},
    {"Storeroom_bular2.png", 1206, 496, 1, 0},    {"Storeroom_bular1.png", 2017, 408, 1, 0},
    {"Storeroom_box1.png", 1872, 502, 1, 0},      {"Storeroom_box1.png", 2033, 251, 1, 0},
    {"Storeroom_bular3.png", 1153, 302, 1, 0},    {"Storeroom_stand2.png", 1525, 506, 1, 0},
    {"Storeroom_stand1.png", 1366, 396, 1, 0},    {"Storeroom_stand1.png", 1714, 395, 1, 0},
    {"Storeroom_stand2.png", 2438, 508, 1, 0},    {"Storeroom_stand5.png", 2281, 396, 1, 0},
    {"Storeroom_stand5.png", 2629, 396, 1, 0},
};
// Index of the Storeroom_box1.png entry at (747, 498). An entry inserted before it moves it, and
// this number must move too.
constexpr int kDriveTimerIndex = 5;

}  // namespace

// The entry is a function-local static, built on the first call and alive until the program ends,
// so the reference handed to the frame's constructor stays valid.
const activity::Entry& StoreroomView::tableEntry() {
    static const activity::Entry kEntry = {
        .which_level = 3,
        .className = "StoreroomView",
        .createScene = &StoreroomView::createScene,
        .pictures = &StoreroomView::picturesShown,
        .instruction = "unload the truck and put the boxes into their proper places.mp3",
        // The storeroom builds its own start lock (6.5 s on its middle floor tile).
        .settingsButton = {.position = {60.0f, 700.0f}, .xScaleByBtnScaleY = true},
        // The storeroom shows its van whoever the customer is.
        .customer = {.kind = activity::Customer::Fixed,
                     .skeletonJson = "Car_Character.json",
                     .skeletonAtlas = "Car_Character.atlas",
                     .xScaleByBtnScaleY = true,
                     .position = {1740, -10},
                     .z = 3,
                     .idleList = {"Idle_Happy", "Idle_EB", "Idle_EB", "Idle", "Idle_Happy", "Idle_Happy_EB"},
                     .followUps = {"Idle", "Idle_EB"},
                     .voice = activity::VoicePattern::NameOnly},
        .wide = {.applies = false},
        .completion = {.scaleX = 0.8f, .flag = activity::CompletionFlag::None},
        .popupScaleX = 0.8f,
    };
    return kEntry;
}

StoreroomView::StoreroomView() : ActivityFrame(tableEntry()) {}

// Clears the raw joint pointer first, since the joint belongs to the world and dies with it.
StoreroomView::~StoreroomView() {
    // The world goes before the nodes its bodies point at (members before the base).
    mouse_joint = nullptr;
    // Frees the bodies and joints too, so they need no delete of their own. debug_draw is declared
    // after world and would be destroyed before it, while the world still holds its pointer;
    // resetting here avoids that.
    world.reset();
}

// Lists all six fruit boxes because the kinds are drawn at random, so any of them may be needed. A
// name here must match the string used when the sprite is made, odd spellings included.
std::vector<std::string> StoreroomView::picturesShown() {
    return {
        "Storeroom_Bg.png",          "storeroom_truck_part1.png",
        "storeroom_truck_part2.png", "storeroom_truck_part3.png",
        "storeroom_truck_part4.png", "Storeroom_bular1.png",
        "Storeroom_bular2.png",      "Storeroom_bular3.png",
        "Storeroom_stand1.png",      "Storeroom_stand2.png",
        "Storeroom_stand3.png",      "Storeroom_stand5.png",
        "Storeroom_box1.png",        "Storeroom_Right-side-bg-wall.png",
        "Storeroom_LeftBg.png",      "Storeroom_sidebg.png",
        "Storeroom_FruitBox1.png",   "Storeroom_FruitBox2.png",
        "Storeroom_FruitBox3.png",   "Storeroom_FruitBox4.png",
        "Storeroom_FruitBox5.png",   "Storeroom_FruitBox6.png",
        "Car_Character.png",         "storeroo,_wheel.png",
    };
}

std::unique_ptr<engine::Scene> StoreroomView::createScene() { return createSceneWith<StoreroomView>(); }

// Positions are in world space and the sprite scrolls with the layer, so buildWorld must have run
// before this is called.
engine::Sprite* StoreroomView::addToWorld(const std::string& picture, Vec2 position, int z) {
    return createSprite(scroll_layer, picture, position, z);
}

// Needs box_kind in 1 to 6, the range of the listed pictures; kind 4 gives
// "Storeroom_FruitBox4.png".
std::string StoreroomView::boxPicture() const {
    return "Storeroom_FruitBox" + std::to_string(box_kind) + ".png";
}

// Uses the same number as boxPicture, so the van's slot and the box picture stay in step. The
// prefix is the one buildVan hides at the start.
std::string StoreroomView::vanSlot() const { return "New folder/" + std::to_string(box_kind); }

// Zero at the truck and falling as the world moves left, down to about kRacksScroll at the racks;
// also zero before the layer exists.
float StoreroomView::scrollX() const { return scroll_layer ? scroll_layer->positionX() : 0.0f; }

// --- creation ------------------------------------------------------------------------------------

void StoreroomView::Create_PlayArea() {
    can_drive = true;
    next_box_tag = kFirstBoxTag;
    // The frame's own celebration layer stays unused: the bursts belong to the scrolling world.
    if (particle_layer) particle_layer->setName("frame_particle_layer");

    createSettingsButton();
    buildWorld();
    buildTruck();
    buildDecoration();
    buildPlaces();
    buildVan();
    // Must follow buildPlaces, since it hides three of the sprites made there.
    chooseTargets();
    buildPhysics();
    // Updates start only once all nodes and the physics world exist.
    scheduleUpdate();
}

// Points particle_layer at a new layer inside the scrolling world, so later bursts use world
// coordinates and move with the scenery.
void StoreroomView::buildWorld() {
    scroll_layer = addChild(engine::Layer::create(), 1);
    scroll_layer->setName("scroll_layer");
    scroll_layer->setPosition(0, 0);
    particle_layer = scroll_layer->addChild(ParticleSetup::create(), 100);
    particle_layer->setName("particle_layer");
    hint_arrow = scroll_layer->addChild(HintAnimation::create(), 100);
    hint_arrow->setName("hint_arrow");
    drive_arrow = addChild(HintAnimation::create(), 100);
    drive_arrow->setName("drive_arrow");
    hint_arrow->ShowArrowHint({740, 445}, 0, 7.0f, 1);

    const float w = windowWidth();
    const float h = windowHeight();
    // Three copies of the background stand side by side, with centres at w/2, 3w/2 and 5w/2: 512,
    // 1536 and 2560 for a window 1024 wide. Each also serves as a timer by running delay actions,
    // so stopping a tile's actions would cancel its cue or lock.
    start_cue = createSprite(scroll_layer, "Storeroom_Bg.png", w / 2, h / 2);
    start_cue->setName("start_cue");
    engine::Sprite* middle = createSprite(scroll_layer, "Storeroom_Bg.png", w / 2 + w, h / 2);
    middle->setName("touch_lock");
    touch_lock = middle;
    wheel_gate = createSprite(scroll_layer, "Storeroom_Bg.png", w / 2 + 2 * w, h / 2);
    wheel_gate->setName("wheel_gate");
    start_cue->runAction(engine::DelayTime::create(1.0f));
    // Touches are ignored while the truck and the van arrive.
    touch_lock->runAction(engine::DelayTime::create(6.5f));
}

// All four parts start parked and the first three are then placed; the fourth stays parked here.
// Part 3 begins at scale zero and grows when the rear opens.
void StoreroomView::buildTruck() {
    truck_layer = scroll_layer->addChild(engine::Layer::create(), 2);
    truck_layer->setName("truck_layer");
    for (int k = 0; k < 4; ++k) {
        truck_parts[k] =
            createSprite(truck_layer, "storeroom_truck_part" + std::to_string(k + 1) + ".png", kParked, 2);
        truck_parts[k]->setName("truck_parts[" + std::to_string(k) + "]");
    }
    truck_parts[0]->setPosition(130, 420);
    truck_parts[1]->setPosition(22, 197);
    truck_parts[2]->setPosition(222, 342);
    truck_parts[2]->setScale(0.0f);

    // The truck pulls in, then its rear opens.
    engine::Sprite* rear = truck_parts[2];
    // Starts 40 points to the left and rolls to zero between seconds 2 and 3. The rear then waits
    // 1 s and opens in 0.5 s, so it is fully open at 4.5 s.
    truck_layer->setPosition(-40, 0);
    truck_layer->runAction(
        engine::Sequence::create(engine::DelayTime::create(2.0f), engine::MoveTo::create(1.0f, {0, 0}),
                                 engine::CallFunc::create([rear] {
                                     // The opening runs on the rear sprite itself, a child of the
                                     // truck layer, so the captured pointer is valid whenever this
                                     // callback fires.
                                     rear->runAction(engine::Sequence::create(
                                         engine::DelayTime::create(1.0f),
                                         engine::Spawn::create(engine::ScaleTo::create(0.5f, 1.0f),
                                                               engine::MoveTo::create(0.5f, {270, 155}))));
                                 })));
}

void StoreroomView::buildDecoration() {
    for (size_t k = 0; k < std::size(kDecoration); ++k) {
        const Decoration& piece = kDecoration[k];
        engine::Sprite* sprite = addToWorld(piece.picture, {piece.x, piece.y}, piece.z);
        // Zero means no scale of its own, so the sprite keeps what createSprite gave it.
        if (piece.scale > 0) sprite->setScale(piece.scale);
        if (static_cast<int>(k) == kDriveTimerIndex) {
            drive_timer = sprite;
            drive_timer->setName("drive_timer");
        }
    }
}

// Fills all 12 places with random boxes; chooseTargets empties three afterwards. Place number n is
// rack_slots[n - 1].
void StoreroomView::buildPlaces() {
    engine::Random& random = engine::Director::instance().random();
    for (int k = 0; k < kPlaces; ++k) {
        // The remainder is 0 to 5, so adding 1 gives a kind from 1 to 6: a draw of 11 leaves 5 and
        // becomes kind 6.
        int kind = static_cast<int>(random.next() % 6) + 1;
        Vec2 at{kPlaceOffsets[k].x + kRackX, kPlaceOffsets[k].y};
        rack_slots[k] = addToWorld("Storeroom_FruitBox" + std::to_string(kind) + ".png", at, 1);
        rack_slots[k]->setName("rack_slots[" + std::to_string(k) + "]");
    }
}

void StoreroomView::buildVan() {
    van = createCustomer();
    // Without a van the wheels, the truck's box, the fork box and the carry proxy stay null, and
    // Start_Animation is not scheduled.
    if (!van) return;
    van->setName("van");
    HideSlotSubStr(van, "New folder");
    HideSlot(van, "1");
    HideSlot(van, "2");
    scheduleOnce(
        "Start_Animation", [this](float) { Start_Animation(); }, 3.0f);

    // Offsets in the van's own space; as its children the wheels travel with it and only need to
    // be spun.
    const Vec2 wheelAt[2] = {{-145, 88}, {138, 84}};
    for (int k = 0; k < 2; ++k) {
        wheels[k] = createSprite(van, "storeroo,_wheel.png", wheelAt[k], 1);
        wheels[k]->setName("wheels[" + std::to_string(k) + "]");
    }
    engine::Size size = van->contentSize();
    // An unseen box picture stretched to 5 by 3.5 and centred 170 points above the middle of the
    // van's content. As a child of the van it follows every move.
    van_hit_area =
        createSprite(van, "Storeroom_FruitBox1.png", Vec2{size.width / 2, size.height / 2 + 170}, 3);
    van_hit_area->setScale(5.0f, 3.5f);
    van_hit_area->setVisible(false);
    van_hit_area->setName("van_hit_area");

    // Chosen before boxPicture is called below, so the box at the truck shows the kind just drawn.
    box_kind = static_cast<int>(engine::Director::instance().random().next() % 6) + 1;
    truck_box = addToWorld(boxPicture(), {183, 276}, 3);
    // Kept at scale zero inside the truck until Start_Animation brings it out.
    truck_box->setScale(0.0f);
    truck_box->setName("truck_box");

    // Invisible from the start, so its picture is not seen and its opacity can serve as a state
    // flag: 255 for carrying, 254 for empty.
    fork_box = createSprite(van, "Storeroom_FruitBox1.png", Vec2{-300, 108}, 1);
    fork_box->setVisible(false);
    // Nothing is on the fork until the van has picked up at the truck.
    fork_box->setOpacity(kForkEmpty);
    fork_box->setName("fork_box");

    // A child of the activity layer, not of scroll_layer, so its position does not shift when the
    // world scrolls.
    carry_proxy = createSprite(this, "Storeroom_FruitBox1.png", kParked, 5);
    carry_proxy->setVisible(false);
    carry_proxy->setName("carry_proxy");
}

// Draws three different place numbers from 1 to 12 and hides their boxes, which makes those places
// the empty ones.
void StoreroomView::chooseTargets() {
    engine::Random& random = engine::Director::instance().random();
    // Zero is no valid place number, so unfilled entries can't match a draw in the duplicate test.
    target_slots = {0, 0, 0};
    int chosen = 0;
    while (chosen < 3) {
        int r = static_cast<int>(random.next() % kPlaces) + 1;
        // A repeated number is thrown away and drawn again: 5, 5, 9, 2 ends as {5, 9, 2}. Three of
        // twelve places always leave a free number, so a new one can still turn up.
        if (std::find(target_slots.begin(), target_slots.end(), r) != target_slots.end()) continue;
        target_slots[chosen++] = r;
    }
    // Place numbers start at 1 and the array at 0, so target 9 hides rack_slots[8].
    for (int t : target_slots) rack_slots[t - 1]->setVisible(false);
}

// Creates the world with gravity pointing down, the ground edges and four walls. The layout is
// written for 1024 by 768 and stretched to the window by sx and sy.
void StoreroomView::buildPhysics() {
    world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
    // The world stores this pointer, so debug_draw must outlive it; the destructor sees to that.
    world->SetDebugDraw(&debug_draw);
    debug_draw.SetFlags(b2Draw::e_shapeBit | b2Draw::e_jointBit | b2Draw::e_aabbBit | b2Draw::e_pairBit |
                        b2Draw::e_centerOfMassBit);

    const float sx = windowWidth() / 1024.0f;
    const float sy = windowHeight() / 768.0f;
    const GroundEdge edges[] = {
        {.from = {0, 50 * sy},
         .to = {static_cast<float>(I5_Width), 50 * sy},
         .friction = 0.1f,
         .restitution = 0.4f,
         .density = 0.3f},
        {.from = {0, 1068 * sy}, .to = {0, 768 * sy}, .friction = 0.1f, .restitution = 0.4f, .density = 0.3f},
    };
    ground = AddEdgeGround(world.get(), edges);

    // Takes half-extents and a centre in layout points. The minimum applies after scaling, so the
    // side walls, given a half-width of 0, become 2 points thick.
    auto wall = [&](float halfWidth, float halfHeight, float x, float y) {
        AddWall(world.get(), std::max(halfWidth * sx, kMinWallHalfExtent),
                std::max(halfHeight * sy, kMinWallHalfExtent), x * sx, y * sy);
    };
    wall(1024, 76, 512, 0);                      // the floor, top at y 76
    wall(0, 768, 0, 0);                          // left
    // Divided by sx because the lambda multiplies by it again: in a window 1280 wide, 1220 / 1.25
    // is 976, and 976 * 1.25 is back at 1220.
    wall(0, 768, (windowWidth() - 60) / sx, 0);  // right, 60 points in from the window's edge
    // Centred at 768 with a half-height of 76, so its underside is at 692 in layout points.
    wall(1024, 76, 512, 768);                    // ceiling
}

// The frame draws first, so the physics shapes go on the list after the nodes.
void StoreroomView::draw(engine::DrawList& list, const engine::DrawState& state) {
    ActivityFrame::draw(list, state);
    if (world) DebugDrawWorld(world.get(), debug_draw, list, state);
}

void StoreroomView::onExit() {
    // The truck's engine idles for as long as the storeroom is open, and not a moment longer.
    if (truck_idle_sound) engine::AudioEngine::instance().stopEffect(truck_idle_sound);
    // Zero means no sound is held, so a second exit doesn't stop an old handle again.
    truck_idle_sound = 0;
    ActivityFrame::onExit();
}

// --- the arrival ---------------------------------------------------------------------------------

void StoreroomView::Start_Animation() {
    // Also keeps spinWheels and truck_box, both set up after the van, from being used while null.
    if (!van) return;
    van->setAnimation(kCustomerTrack, "Idle_Front", false);
    van->addAnimation(kCustomerTrack, "Idle_EB_Front", false, 0.0f);
    van->addAnimation(kCustomerTrack, "Idle_EB_Front", false, 0.0f);
    // Sums the three queued clips so that the spoken start comes as "Start" takes over: clips of 2
    // s and 1.5 s give 2 + 2 * 1.5 = 5 s.
    float greeting = GetAnimationDuration(van, "Idle_Front") + 2 * GetAnimationDuration(van, "Idle_EB_Front");
    start_cue->runAction(engine::Sequence::create(engine::DelayTime::create(greeting),
                                                  SoundAction::create("start.mp3", 2.4f, 0)));
    van->addAnimation(kCustomerTrack, "Start", false, 0.0f);
    // Takes 4 s, the same as the wheels' four one-second turns below and the waits before the box
    // appears and its fall is heard. Change one and the others must follow.
    van->runAction(engine::MoveBy::create(4.0f, {-1000, 0}));

    // Once the van has stopped, the box jumps to full size in no time and slides from the truck at
    // (183, 276) down to (309, 108).
    truck_box->runAction(engine::Sequence::create(engine::DelayTime::create(4.0f),
                                                  engine::ScaleTo::create(0.0f, 1.0f),
                                                  engine::MoveTo::create(0.8f, {309, 108})));
    truck_idle_sound = engine::AudioEngine::instance().playEffect(kTruckIdle, true, 1.0f, 0.0f, 1.0f);
    wheel_gate->runAction(engine::Sequence::create(
        engine::DelayTime::create(4.0f), SoundAction::create("Box Fall Out of Truck.mp3", 1.75f, 0)));
    playEffect("Truck Entry.mp3");
    spinWheels(-360, 1.0f, 4);
}

// Total spin time is seconds times times, and the sign of degrees sets the direction. Both wheels
// must exist.
void StoreroomView::spinWheels(float degrees, float seconds, int times) {
    for (engine::Sprite* wheel : wheels) {
        // Ends any spin still running, so turns don't add up when a new one starts.
        wheel->stopAllActions();
        wheel->runAction(engine::Repeat::create(engine::RotateBy::create(seconds, degrees), times));
    }
}
