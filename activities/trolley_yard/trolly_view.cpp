#include "activities/trolley_yard/trolly_view.h"

#include <string>

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "toolkit/custom_actions.h"
#include "toolkit/hint_animation.h"
#include "toolkit/node_factories.h"
#include "toolkit/particle_setup.h"
#include "toolkit/sound_cues.h"

using engine::Vec2;

namespace {
const char* const kTrollyPicture = "Trolly_view_main_trolly_4.png";
const char* const kRoadPicture = "Trolly_view_bg_road.png";
const char* const kDoorSound = "door open.mp3";
const char* const kThanksLine = "this are looks so clean thank you so much for your help.mp3";
constexpr int kLastSlot = 9;            // next_slot after the seventh placement
// Opacity doubles as a state mark: 255 is a full place not yet through the gate, while 254 and 253
// look the same to the eye but let update tell the stages apart.
constexpr uint8_t kRolledIn = 254;      // a place that has passed the gate
constexpr uint8_t kDoorsClosing = 253;  // place 0 once the doors were told to close

// Loose trolleys (entry k has tag k + 1); entry 2 alone carries the wide shift.
struct TrollyStart {
    float x, y;
    bool shifted;
};
// Entry 0 is parked again by buildTrollies, because the first place of the stack starts filled.
const TrollyStart kLooseTrollies[8] = {{140, 238, false}, {311, 435, false}, {759, 393, true},
                                       {851, 92, false},  {117, 218, false}, {490, 405, false},
                                       {130, 452, false}, {295, 88, false}};
// Places of the stack, stepping down about 35 points each (all shifted).
const Vec2 kStackPlaces[8] = {{618, 355}, {617, 325}, {617, 290}, {617, 255},
                              {616, 220}, {617, 185}, {616, 150}, {616, 115}};
}  // namespace

const activity::Entry& Trolly_view::tableEntry() {
    static const activity::Entry kEntry = {
        .which_level = 9,
        .className = "Trolly_view",
        .createScene = &Trolly_view::createScene,
        .pictures = &Trolly_view::picturesShown,
        .keyListener = activity::KeyListener::RegisteredLater,
        .gate = activity::TouchGate::Dispatcher,
        .startLock = activity::StartLock::TouchLockDelay,
        .startLockSeconds = 2.5f,
        .instruction = "arrage the trollies properlly.mp3",
        .background = "Trolly_view_bg_road.png",
        .particleZ = 101,
        // The yard's button sits 130 points left of the wide layout's shift and 13 lower.
        .settingsButton = {.position = {51.0f - kWideShift, 713.0f - 13.0f}, .z = 20},
        // No customer: Lumi stands alone by the gate. The yard is narrowed to 0.8, not 0.85.
        .wide = {.layerScaleX = 0.8f},
        .completion = {.z = 102, .flag = activity::CompletionFlag::None},
    };
    return kEntry;
}

Trolly_view::Trolly_view() : ActivityFrame(tableEntry()) {}

std::vector<std::string> Trolly_view::picturesShown() {
    return {
        "Trolly_view_bg_road.png",
        "Trolly_view_bg_yellow.png",
        "Trolly_view_building.png",
        "Trolly_view_tree.png",
        "Trolly_view_streat_light.png",
        "Trolly_view_tree_1_shadow.png",
        "Trolly_view_tree_2_shadow.png",
        "Trolly_view_door_gate_behind.png",
        "Trolly_view_mall_gate.png",
        "Trolly_view_door_left_door.png",
        "Trolly_view_door_right_door.png",
        "Trolly_view_door_left_handle.png",
        "Trolly_view_door_right_handle.png",
        "Trolly_view_board.png",
        "Trolly_view_gate_part.png",
        "Trolly_view_gate_board.png",
        "Trolly_view_dustbin.png",
        "Trolly_view_step_1.png",
        "Trolly_view_step_2.png",
        "Trolly_view_main_trolly_4.png",
    };
}

std::unique_ptr<engine::Scene> Trolly_view::createScene() { return createSceneWith<Trolly_view>(); }

engine::Sprite* Trolly_view::addPicture(const std::string& picture, Vec2 position, int z) {
    return createSprite(this, picture, position, z);
}

void Trolly_view::Create_PlayArea() {
    // The next place to fill, counted from 1; place 1 is filled from the start, hence 2.
    next_slot = 2;
    Trolly_party = particle_layer;
    buildYard();
    buildTrollies();

    // An arrow glides down at the stack until the first trolley is picked up.
    start_hint->OneWayArrowHintAnimation(1, windowPoint(80, 600).x, windowPoint(80, 600).y,
                                         windowPoint(80, 560).x, windowPoint(80, 560).y, -1, 1);
    // Comes last because update reads all eight stack places without a null test, and
    // buildTrollies has just filled them.
    scheduleUpdate();
}

void Trolly_view::buildYard() {
    // The frame's background is the road; `touch_lock` is a second, invisible copy of it.
    road = background;
    road->setName("road");
    engine::Sprite* lock = addWindowFill(kRoadPicture);
    lock->setVisible(false);
    lock->setName("touch_lock");
    touch_lock = lock;

    addPicture("Trolly_view_tree_1_shadow.png", windowPoint(41, 121));
    addPicture("Trolly_view_tree_2_shadow.png", windowPoint(1016, 103));
    addPicture("Trolly_view_bg_yellow.png", shifted(615, 294));
    addPicture("Trolly_view_door_gate_behind.png", shifted(647, 598));

    // Siblings of equal z draw in the order they were added, so she goes in after the picture
    // behind the gate and before the doors.
    heroine = createSkeletonAnimation(this, "LumiSM.json", "LumiSM.atlas", 1.0f, shifted(541, 526), 0);
    if (heroine) {
        heroine->setScale(0.25f * windowWidth() / 1024.0f, 0.25f * windowHeight() / 768.0f);
        heroine->setAnimation(1, "Idle_Happy", false);
        heroine->setName("heroine");
    }

    addPicture("Trolly_view_mall_gate.png", shifted(667, 726));
    left_door = addPicture("Trolly_view_door_left_door.png", shifted(616, 589));
    left_door->setName("left_door");
    // The handles are children of the doors, placed in door coordinates, so a sliding door carries
    // its handle along.
    createSprite(left_door, "Trolly_view_door_right_handle.png", Vec2{105, 77}, 0);
    right_door = addPicture("Trolly_view_door_right_door.png", shifted(719, 589));
    right_door->setName("right_door");
    createSprite(right_door, "Trolly_view_door_left_handle.png", Vec2{1, 80}, 0);
    addPicture("Trolly_view_board.png", shifted(662, 719));
    addPicture("Trolly_view_building.png", windowPoint(15, 730))->setAnchorPoint({0.8f, 0.5f});
    addPicture("Trolly_view_gate_part.png", shifted(512, 524));
    addPicture("Trolly_view_gate_part.png", shifted(829, 518));
    addPicture("Trolly_view_gate_board.png", shifted(453, 539));
    addPicture("Trolly_view_dustbin.png", shifted(327, 557));
    addPicture("Trolly_view_streat_light.png", shifted(942, 548));
    addPicture("Trolly_view_step_1.png", shifted(670, 487));
    addPicture("Trolly_view_step_2.png", shifted(695, 503));
    addPicture("Trolly_view_tree.png", shifted(978, 753))->setAnchorPoint({0.2f, 0.5f});
}

void Trolly_view::buildTrollies() {
    // The stack goes in first so that the loose trolleys draw above it.
    stack_layer = addChild(engine::Layer::create(), 1);
    stack_layer->setName("stack_layer");

    for (int k = 0; k < 8; ++k) {
        const TrollyStart& start = kLooseTrollies[k];
        Vec2 at = start.shifted ? shifted(start.x, start.y) : windowPoint(start.x, start.y);
        engine::Sprite* loose = addPicture(kTrollyPicture, at, 1);
        loose->setTag(k + 1);
        loose->setName("trollies[" + std::to_string(k) + "]");
        trollies[k] = loose;

        // Place k and loose trolley k share an index but are not paired in play: whichever trolley
        // is dragged in fills the next free place.
        engine::Sprite* place =
            createSprite(stack_layer, kTrollyPicture, shifted(kStackPlaces[k].x, kStackPlaces[k].y), 1);
        place->setVisible(false);
        place->setName("stack_trollies[" + std::to_string(k) + "]");
        stack_trollies[k] = place;
    }
    // One trolley already stands in the stack; its loose twin is parked out of play.
    trollies[0]->setPosition(kParked);
    stack_trollies[0]->setVisible(true);

    start_hint = addChild(HintAnimation::create(), 1001);
    start_hint->setName("start_hint");
    drag_hint = addChild(HintAnimation::create(), 1001);
    drag_hint->setName("drag_hint");

    createSettingsButton();
}

// Turns the held number, 1 to 8, into its sprite. 0 means no trolley is held and gives null, on
// which the move and end handlers return.
engine::Sprite* Trolly_view::heldSprite() const {
    if (held_trolly < 1 || held_trolly > 8) return nullptr;
    return trollies[held_trolly - 1];
}

void Trolly_view::showDragHint() {
    if (drag_hint_off != 0) return;
    // A successful drop parks the hint layer; bring it back so a child who misses later is
    // shown the way again.
    drag_hint->setPosition(0, 0);
    drag_hint->setVisible(true);
    Vec2 from = shifted(575, 500);
    Vec2 to = shifted(575, 460);
    drag_hint->OneWayArrowHintAnimation(0.1f, from.x, from.y, to.x, to.y, -1, 1);
}

std::optional<ActivityFrame::NextMove> Trolly_view::nextMove() const {
    if (held_trolly != 0 || next_slot >= kLastSlot) return std::nullopt;
    for (int k = 1; k <= 7; ++k) {
        engine::Sprite* trolly = trollies[k];
        if (trolly->position() == kParked || trolly->numberOfRunningActions() > 0) continue;
        // The finger goes where the trolley, riding 100 points above it, meets its place.
        const Vec2 place = stack_trollies[next_slot - 1]->position();
        return dragFrom(next_slot, trolly->position(), {place.x, place.y - 100});
    }
    return std::nullopt;
}

bool Trolly_view::onTouchesBegan(engine::Touch* touch) {
    // The popup opens after the button's pulse; the trolley test still runs for this touch.
    if (!touchGate(touchPoint(touch))) return true;
    Vec2 point = touchPoint(touch);

    // No early exit: of overlapping trolleys the highest number wins, and each one hit clicks.
    for (int k = 1; k <= 7; ++k) {
        if (!trollies[k]->boundingBox().containsPoint(point)) continue;
        TapSound();
        held_trolly = k + 1;
        // The spot a miss glides back to, taken before the first move changes the position.
        held_start = trollies[k]->position();
        showDragHint();
    }
    return true;
}

void Trolly_view::onTouchesMoved(engine::Touch* touch) {
    Vec2 point = touchPoint(touch);
    if (isInputBlocked()) return;
    engine::Sprite* trolly = heldSprite();
    if (!trolly) return;

    // The trolley rides 100 points above the finger so the child can see it.
    trolly->setPosition(point.x, point.y + 100);
    // Above the other loose trolleys (z 1) while it is held.
    trolly->setLocalZOrder(10);
    start_hint->setVisible(false);
    HideUi();

    // Still invisible, but its box already marks the target. The two boxes are compared as they
    // stand, which needs stack_layer to stay unmoved under the view.
    engine::Sprite* place = stack_trollies[next_slot - 1];
    // Any overlap counts as a hit. In a 1024 x 768 window a finger at (747, 225) holds the trolley
    // at (747, 325), right on place 2.
    if (!trolly->boundingBox().intersectsRect(place->boundingBox())) return;

    ShowUi();
    drag_hint->setPosition(kParked);
    // Stays 1 until a miss: after a drop held_trolly is 0, so the coming onTouchesEnded returns
    // before it would clear the flag, and the next grab goes without the hint.
    drag_hint_off = 1;
    Trolly_party->ResetParticle(false, place->position(), 0.25f);
    trolly->stopAllActions();
    // The zero-length second move parks the loose trolley once it has arrived, while the place
    // fades in and takes over its look.
    trolly->runAction(engine::Sequence::create(engine::MoveTo::create(0.25f, place->position()),
                                               engine::MoveTo::create(0.0f, kParked)));
    place->setVisible(true);
    place->setOpacity(0);
    place->runAction(engine::FadeIn::create(0.5f));
    // Ends the hold while the finger is still down. Without this the next move would test the same
    // trolley against the following place, and the release would glide it back to its start.
    held_trolly = 0;
    next_slot += 1;
    lockTouchFor(0.5f);
    // From 2, seven placements bring next_slot to 9. The delay gives the last place the 0.5 s its
    // fade-in takes.
    if (next_slot == kLastSlot)
        scheduleOnce(
            "move_all_trolly", [this](float) { move_all_trolly(); }, 0.5f);
}

void Trolly_view::onTouchesEnded(engine::Touch*) {
    if (isInputBlocked()) return;
    letGoOfTrolly();
}

// A finger the game let go of (its lift was lost under the popup) drops the trolley even while
// the settings button's short lock runs: nothing else would bring the button back.
void Trolly_view::onTouchesCancelled(engine::Touch*) { letGoOfTrolly(); }

void Trolly_view::letGoOfTrolly() {
    engine::Sprite* trolly = heldSprite();
    if (!trolly) return;

    ShowUi();
    drag_hint->setVisible(false);
    drag_hint_off = 0;
    trolly->stopAllActions();
    trolly->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.25f, held_start), ZorderLocal::create(1)));
    if (next_slot == 2) {
        start_hint->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.25f), engine::Show::create()));
    }
    lockTouchFor(0.25f);
    held_trolly = 0;
}

// Starts doors, heroine and stack together. Nothing here waits for the roll to end; update notices
// the places crossing the gate line.
void Trolly_view::move_all_trolly() {
    playEffect(kDoorSound);

    if (heroine) {
        heroine->stopAllActions();
        heroine->clearTracks();
        heroine->runAction(engine::MoveTo::create(0.5f, shifted(596, 519)));
        // Runs alongside the move above, not after it; the equal 0.5 s makes the gesture start as
        // she arrives.
        heroine->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                                    SetAnimation::create(heroine, "Popup_ThumbsUp", false)));
    }

    left_door->stopAllActions();
    left_door->runAction(engine::MoveTo::create(1.0f, {left_door->positionX() - 85, left_door->positionY()}));
    right_door->stopAllActions();
    right_door->runAction(
        engine::MoveTo::create(1.0f, {right_door->positionX() + 85, right_door->positionY()}));

    // The stack rolls up through the gate; the lower places travel further.
    for (int k = 0; k < 8; ++k) {
        engine::Sprite* place = stack_trollies[k];
        place->stopAllActions();
        // Place k climbs 250 + 25k points. In a window 768 high place 0 goes from 355 to 605 and
        // place 7 from 115 to 540, so even the lowest ends above the line at 530 that update
        // tests.
        place->runAction(
            engine::MoveTo::create(2.0f, {place->positionX() + 80, place->positionY() + 250 + 25.0f * k}));
    }
}

// Polled from the start of the activity. Until the roll the highest place stands at 355, well
// below the gate line, so no place gets marked and the second loop returns at once.
void Trolly_view::update(float) {
    const float gateLine = 530 * windowHeight() / 768;
    for (engine::Sprite* place : stack_trollies) {
        // Asking for 255 leaves out a place still fading in and one already marked, so the shrink
        // is started once per place.
        if (place->positionY() > gateLine && place->opacity() == 255) {
            place->stopAllActions();
            place->runAction(engine::ScaleTo::create(0.2f, 0.0f, 0.0f));
            place->setOpacity(kRolledIn);
        }
    }

    // Place 7 is left out on purpose: its fade-in may still be running when the stack rolls.
    for (int k = 0; k < 7; ++k)
        if (stack_trollies[k]->opacity() != kRolledIn) return;

    playEffect(kDoorSound);
    // The move is relative and so relies on the doors having finished opening. In a window 768
    // high place 6 needs about 1.9 s to climb 380 of its 400 points, against 1 s for the doors.
    left_door->runAction(engine::MoveTo::create(1.0f, {left_door->positionX() + 85, left_door->positionY()}));
    right_door->runAction(
        engine::MoveTo::create(1.0f, {right_door->positionX() - 85, right_door->positionY()}));
    // Half a second longer than the doors take to close.
    scheduleOnce(
        "navigate_main", [this](float) { navigate_main(); }, 1.5f);
    // Place 0 no longer matches kRolledIn, so the loop above returns on later frames and the doors
    // are closed once.
    stack_trollies[0]->setOpacity(kDoorsClosing);
}

void Trolly_view::navigate_main() {
    playEffect(kThanksLine);
    showCompletion();
}
