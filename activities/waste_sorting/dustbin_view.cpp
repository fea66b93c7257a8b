/*
 * Runs a drag-and-sort round in which Box2D bodies carry the garbage sprites, and the overlap of a
 * held sprite with a bin's mouth, tested while the finger moves, decides a drop. Create_PlayArea
 * builds the world, then the pieces, then the bins; after that update steps the world and watches
 * the count. A touch takes hold of a piece through a mouse joint, and dragging, held_body,
 * held_touch and mouse_joint describe that hold together until rightDrop, Touch_Enable_2 or
 * releaseHeldPiece ends it. Follow-ups such as voices and the return of a swallowed piece run as
 * named schedules, so a later event can cancel one that is still pending.
 */
#include "activities/waste_sorting/dustbin_view.h"

#include <algorithm>
#include <string>

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "physics/body_builders.h"
#include "toolkit/custom_actions.h"
#include "toolkit/node_factories.h"
#include "toolkit/skeleton_utils.h"
#include "toolkit/sound_cues.h"

using engine::Vec2;

namespace {

// The bins' animations are set and queued on this one track, so setAnimation replaces what a bin
// is playing and addAnimation waits behind it.
constexpr int kBinTrack = 1;
// The touch point in metres is taken 44 points to the left (the wide layout's offset).
constexpr float kTouchShift = 44.0f;
// A held piece hangs this far above the finger.
constexpr float kHangAbove = 100.0f;
// A spat-out piece comes back this much higher than where it was swallowed.
constexpr float kSpitLift = 20.0f;
// Seconds between two body_rotation calls while a piece is held, and also the delay before the
// first one.
constexpr float kRotationEvery = 0.1f;
// Radians per second, as Box2D takes it: 8 / 6.28 is about 1.27 turns a second.
constexpr float kSpinSpeed = 8.0f;
// In points. It has to agree with the floor made in buildWorld, because keepPiecesInPlay measures
// against this value and not against the wall itself.
constexpr float kFloorTop = 50.0f;

// One row of kBins. The mouth is typed in separately from the skeleton's position, so moving a bin
// means changing both.
struct BinSettings {
    const char* json;
    const char* atlas;
    Vec2 position;
    engine::Rect mouth;
    const char* rightSound;
};
// Indexed by bin number - 1: blue, yellow, green.
const BinSettings kBins[3] = {
    {"Bule.json", "Bule.atlas", {183, 318}, {107, 670, 150, 50}, "Metal fall 02.mp3"},
    {"Yellow.json", "Yellow.atlas", {508, 318}, {426, 669, 150, 50}, "Glass fall 02.mp3"},
    {"Green.json", "Green.atlas", {832, 318}, {752, 669, 150, 50}, "Tin fall 01.mp3"},
};

// Indexed by prompt_step. vocal_method turns 0 away, so the first entry is not played; 2 to 4 are
// the choices after a wrong drop and 5 closes the round.
const char* const kPrompts[6] = {
    "",
    "Beautiful.mp3",
    "oh no not this one.mp3",
    "that's wrong.mp3",
    "try again.mp3",
    "wooohooo you did a perfect job thank you so much for your help.mp3",
};

// Two of the names end with a space before ".mp3": they are the files' own names.
const char* const kCheers[10] = {"Beautiful.mp3",   "Excellent.mp3",    "Genius.mp3",  "Good Job.mp3",
                                 "Intelligent.mp3", "Mind blowing.mp3", "Perfect.mp3", "SO CLEVER .mp3",
                                 "SUPER COOL.mp3",  "SUPERB .mp3"};

}  // namespace

// The entry is a function-local static, built on the first call and shared afterwards, so the
// reference the constructor hands to ActivityFrame stays valid while the view lives.
const activity::Entry& Dustbin_view::tableEntry() {
    static const activity::Entry kEntry = {
        .which_level = 2,
        .className = "Dustbin_view",
        .createScene = &Dustbin_view::createScene,
        .pictures = &Dustbin_view::picturesShown,
        .keyListener = activity::KeyListener::RegisteredLater,
        .gate = activity::TouchGate::Dispatcher,
        .startLock = activity::StartLock::TouchLockDelay,
        .startLockSeconds = 4.0f,
        .instruction = "oh the area is in total mess let's put the garbage into the apropriate dustbin.mp3",
        .background = "Dustbin_view_bg.png",
        // No customer, no celebration or hint layer: the bins cheer themselves.
        .particleZ = -1,
        .settingsButton = {.position = {51.0f - kWideShift, 700.0f}, .z = 20},
        .wide = {.layerScaleX = 0.8f},
        .completion = {.z = 1001, .flag = activity::CompletionFlag::None},
    };
    return kEntry;
}

Dustbin_view::Dustbin_view() : ActivityFrame(tableEntry()) {}

// The world goes before the nodes its bodies point at; nothing reads them on the way out.
Dustbin_view::~Dustbin_view() = default;

// Takes the names from piecePicture, as AddBox does, so the list decoded ahead and the sprites
// created later cannot drift apart.
std::vector<std::string> Dustbin_view::picturesShown() {
    std::vector<std::string> pictures;
    for (int index = 1; index <= kPieceCount; ++index) pictures.push_back(piecePicture(index));
    pictures.insert(pictures.end(), {"Bule.png", "Green.png"});
    return pictures;
}

std::string Dustbin_view::piecePicture(int index) {
    return "Dustbin_view_Dust_main_" + std::to_string(index) + ".png";
}

std::unique_ptr<engine::Scene> Dustbin_view::createScene() { return createSceneWith<Dustbin_view>(); }

// The tag alone decides the bin, through the picture number: 1 to 5 are yellow, 6 to 11 blue and
// 12 to 14 green. Tag 1006, for example, is piece 7 and belongs in the blue bin.
int Dustbin_view::binFor(int tag) {
    if (tag < kFirstPieceTag || tag > kLastPieceTag) return 0;
    const int index = tag - kFirstPieceTag + 1;  // piece 1 to 14
    if (index <= 5) return kYellowBin;
    if (index <= 11) return kBlueBin;
    return kGreenBin;
}

// Bins count from 1 and the table from 0. Numbers outside 1 to 3, including the 0 that binFor
// gives for a tag that is no piece, get a default rectangle instead of reading past the table.
engine::Rect Dustbin_view::mouthOf(int number) {
    if (number < 1 || number > 3) return {};
    return kBins[number - 1].mouth;
}

// The result is nullptr for an unknown number and also for a bin whose skeleton could not be
// created, so test it before dereferencing.
engine::SkeletonAnimation* Dustbin_view::bin(int number) const {
    switch (number) {
        case kBlueBin:
            return blue_bin;
        case kYellowBin:
            return yellow_bin;
        case kGreenBin:
            return green_bin;
        default:
            return nullptr;
    }
}

// Tag 1000 is pieces[0] and tag 1013 is pieces[13]. A sorted piece keeps its sprite here, so a
// non-null result does not mean that the piece is still in play; bodyOf answers that.
engine::Sprite* Dustbin_view::piece(int tag) const {
    if (tag < kFirstPieceTag || tag > kLastPieceTag) return nullptr;
    return pieces[tag - kFirstPieceTag];
}

// Searches the world's body list for a body whose node has this tag. rightDrop destroys the body
// of a sorted piece, which is why the search then finds nothing.
b2Body* Dustbin_view::bodyOf(int tag) const {
    if (!world) return nullptr;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        engine::Node* node = BodyNode(body);
        if (node && node->tag() == tag) return body;
    }
    return nullptr;
}

// --- building ------------------------------------------------------------------------------------

void Dustbin_view::Create_PlayArea() {
    // `touch_lock` is a second, hidden copy of the background; the frame's start lock runs on it.
    engine::Sprite* lock = addWindowFill(entry().background);
    lock->setVisible(false);
    lock->setName("touch_lock");
    touch_lock = lock;

    // The world comes first because AddBox puts a body into it for each sprite.
    buildWorld();
    engine::Random& random = engine::Director::instance().random();
    for (int i = 1; i <= kPieceCount; ++i) {
        // Places are spread over x 100 to 900 and y 150 to 700, above the floor at 50. Draws of
        // 0.5 and 0.5 give (500, 425).
        const float x = 100.0f + 800.0f * static_cast<float>(random.unit());
        const float y = 150.0f + 550.0f * static_cast<float>(random.unit());
        AddBox(i, x, y);
    }
    buildBins();
    createSettingsButton();
    scheduleUpdate();
}

void Dustbin_view::buildWorld() {
    // Y grows upwards, hence the minus. AddBox gives the pieces a gravity scale of 40, so a loose
    // one falls with 10 * 40 = 400 metres per second squared, slowed by its damping.
    world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
    // The world keeps just a pointer to debug_draw, which stays a member of this view.
    world->SetDebugDraw(&debug_draw);

    const float W = windowWidth();
    const GroundEdge edges[] = {
        {.from = {0, 50},
         .to = {W + static_cast<float>(I5_Width), 50},
         .friction = 0.1f,
         .restitution = 0.4f,
         .density = 0.3f},
        {.from = {0, 1068}, .to = {W, 768}, .friction = 0.1f, .restitution = 0.4f, .density = 0.3f},
    };
    // Kept in a member because the mouse joint needs a second body to be tied to besides the
    // piece.
    ground = AddEdgeGround(world.get(), edges);

    AddWall(world.get(), 1024, 50, 512, 0);  // the floor, its top at y 50
    // The side walls have no width: they are lines the pieces cannot cross.
    AddWall(world.get(), 0, 768, kLeftWallX, 0);
    // targetFor and keepPiecesInPlay use the same two wall positions. Change the constants rather
    // than a number here, or the pieces would be held to limits that no longer match the walls.
    AddWall(world.get(), 0, 768, kRightWallX, 0);
}

void Dustbin_view::AddBox(int index, float x, float y) {
    engine::Sprite* sprite = createSprite(this, piecePicture(index), Vec2{x, y}, 55);
    // Tags count up in the order of the calls and do not follow index. Create_PlayArea therefore
    // adds pieces 1 to 14 in order; in another order binFor would sort them by the wrong picture.
    sprite->setTag(next_tag++);
    sprite->setName("pieces[" + std::to_string(index - 1) + "]");
    // An index outside 1 to 14 would still get a sprite and a body, but no slot in pieces.
    if (index >= 1 && index <= kPieceCount) pieces[index - 1] = sprite;

    // The circle is smaller than the picture: with a ratio of 1, a sprite 100 points wide gets a
    // radius of 0.7 * 50 = 35 points. From here on the body leads and the sprite follows it at
    // each sync, so a piece in play has to be moved through its body.
    AddCircleBody(world.get(), sprite,
                  {.position = sprite->position(),
                   .radius = windowRatios().s * 0.7f * (sprite->boundingBox().size.width / 2.0f),
                   .density = 10.0f,
                   .friction = 0.0f,
                   .linearDamping = 1.0f,
                   .angularDamping = 20.0f,
                   .fixedRotation = true,
                   .gravityScale = 40.0f});
}

// slots, names and kBins share one order, blue, yellow, green, which is the bin number minus 1.
void Dustbin_view::buildBins() {
    const WindowRatios r = windowRatios();
    engine::SkeletonAnimation** slots[3] = {&blue_bin, &yellow_bin, &green_bin};
    const char* names[3] = {"blue_bin", "yellow_bin", "green_bin"};
    for (int k = 0; k < 3; ++k) {
        const BinSettings& settings = kBins[k];
        engine::SkeletonAnimation* skeleton =
            createSkeletonAnimation(this, settings.json, settings.atlas, 1.0f, settings.position, 0);
        // The member stays null and the round goes on without this skeleton. The bin's mouth still
        // counts, as mouthOf reads it from the table.
        if (!skeleton) continue;
        skeleton->setScale(r.rX, r.rY);
        skeleton->setAnimation(kBinTrack, "Idle", true);
        skeleton->setName(names[k]);
        *slots[k] = skeleton;
    }
}

// --- input ---------------------------------------------------------------------------------------

bool Dustbin_view::onTouchesBegan(engine::Touch* touch) {
    const Vec2 point = touchPoint(touch);
    // The result is true on each path, whether or not a piece was taken, so the later handlers
    // have to check dragging for themselves.
    if (!touchGate(point)) return true;
    // One piece, one joint, one finger at a time: a second finger is left alone.
    if (dragging) return true;
    // In metres, with the shift to the left but without the hang above the finger. wrongDrop uses
    // it to pull the piece back.
    grab_point = {(point.x - kTouchShift) / kPtmRatio, point.y / kPtmRatio};

    // The first match in list order wins when pieces overlap. Box2D puts new bodies at the head of
    // its list, so that is the piece added later. Tags above 999 mark the pieces.
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        engine::Node* node = BodyNode(body);
        if (!node || node->tag() <= 999 || !node->boundingBox().containsPoint(point)) continue;
        TapSound();
        held_body = body;
        held_tag = node->tag();
        held_touch = touch->id;
        dragging = true;
        // The joint takes the body at its centre of mass wherever the finger touched the picture,
        // so its pull gives the piece no turning force.
        mouse_joint = CreateMouseJoint(world.get(), ground, body, body->GetWorldCenter(), 50000.0f, 100.0f,
                                       0.0f, false);
        schedule(
            "body_rotation", [this](float) { body_rotation(); }, kRotationEvery, engine::kRepeatForever,
            kRotationEvery);

        // The piece's own bin looks up; the others stand still until the release.
        stillBins();
        // stillBins has just emptied the track, so this queued animation starts at once instead of
        // waiting for another to finish.
        if (engine::SkeletonAnimation* own = bin(binFor(held_tag)))
            own->addAnimation(kBinTrack, "Idle2", true, 0.0f);
        break;
    }
    return true;
}

void Dustbin_view::onTouchesMoved(engine::Touch* touch) {
    if (!dragging || !mouse_joint || touch->id != held_touch || isInputBlocked()) return;
    const Vec2 point = touchPoint(touch);
    HideUi();
    // This moves just the joint's target. The piece follows when the world is stepped, so the box
    // read below is where it was at the last sync and may trail behind the finger.
    mouse_joint->SetTarget(targetFor(point));

    engine::Sprite* held = piece(held_tag);
    if (!held) return;
    const engine::Rect box = held->boundingBox();
    const int own = binFor(held_tag);
    // The mouths span x 107 to 257, 426 to 576 and 752 to 902. The narrower gap is 169 points, so
    // a box no wider than that cannot touch two of them.
    for (int number = kBlueBin; number <= kGreenBin; ++number) {
        if (!box.intersectsRect(mouthOf(number))) continue;
        if (number == own)
            rightDrop(number);
        else
            wrongDrop(number);
        // The loop must stop here: after rightDrop the held body is gone, and after wrongDrop the
        // piece is already being swallowed.
        return;
    }
}

void Dustbin_view::onTouchesEnded(engine::Touch* touch) {
    // A lift does not score. Drops are decided in onTouchesMoved, so a piece still held at this
    // point has not been taken by a bin.
    if (!dragging || !mouse_joint || touch->id != held_touch || isInputBlocked()) return;
    releaseHeldPiece();
}

// Both a piece under a finger and a swallowed one have dragging and mouse_joint set; the pending
// Touch_Enable_2 tells them apart.
void Dustbin_view::pause() {
    // A swallowed piece comes back by itself (Touch_Enable_2); only a piece in a finger is let go.
    if (dragging && mouse_joint && !isScheduled("Touch_Enable_2")) releaseHeldPiece();
    ActivityFrame::pause();
}

std::optional<ActivityFrame::NextMove> Dustbin_view::nextMove() const {
    // Offers the lowest tag that is still in play, so the hint stays with one piece until it is
    // sorted or unreachable. A sorted piece drops out for lack of a body and a swallowed one
    // because it is hidden.
    if (dragging || !world) return std::nullopt;
    for (int tag = kFirstPieceTag; tag <= kLastPieceTag; ++tag) {
        engine::Sprite* sprite = piece(tag);
        if (!sprite || !bodyOf(tag) || !sprite->isVisible()) continue;
        // A piece that lies at the very edge is no place to point at.
        const float onScreen = convertToWorldSpace(sprite->position()).x;
        // The margin of 40 points is measured on the screen, since the layer itself can be scaled
        // in the wide layout.
        if (onScreen < 40.0f || onScreen > windowWidth() - 40.0f) continue;
        // The finger goes where the piece, held to its left and above it, meets the bin's mouth.
        const engine::Rect mouth = mouthOf(binFor(tag));
        // This is the reverse of targetFor. The yellow mouth has its centre at (501, 694), so the
        // finger is sent to (501 + 44, 694 - 100) = (545, 594).
        return dragFrom(sorted_count, sprite->position(),
                        {mouth.midX() + kTouchShift, mouth.midY() - kHangAbove});
    }
    return std::nullopt;
}

// Turns a finger position into metres for the joint, shifted left and up. Just x is limited; the
// height follows the finger freely.
b2Vec2 Dustbin_view::targetFor(Vec2 point) const {
    b2Vec2 target((point.x - kTouchShift) / kPtmRatio, (point.y + kHangAbove) / kPtmRatio);
    // Past a wall the piece would fall where no finger can reach it: keep it between them.
    float radius = 0.0f;
    // For a circle shape m_radius is the circle's radius in metres. Drawing both limits in by it
    // keeps the rim inside the walls and not merely the centre. Without a held body it stays 0.
    if (held_body && held_body->GetFixtureList()) radius = held_body->GetFixtureList()->GetShape()->m_radius;
    const float left = kLeftWallX / kPtmRatio + radius;
    const float right = kRightWallX / kPtmRatio - radius;
    target.x = std::clamp(target.x, left, right);
    return target;
}

// Ends a hold without a drop: the body stays in the world and falls from where it was let go.
void Dustbin_view::releaseHeldPiece() {
    ShowUi();
    unschedule("body_rotation");
    // Takes away the spin body_rotation gave, which would otherwise run on until the damping used
    // it up.
    if (held_body && held_body->GetType() != b2_staticBody) held_body->SetAngularVelocity(0.0f);
    dragging = false;
    DestroyMouseJoint(world.get(), mouse_joint);
    held_body = nullptr;
    held_touch = -1;
    idleBins();
}

// --- drops ---------------------------------------------------------------------------------------

void Dustbin_view::rightDrop(int number) {
    // onTouchesMoved has already returned if the sprite or the joint is missing, so neither is
    // tested again here.
    engine::Sprite* held = piece(held_tag);
    // The sprite is moved away but not removed, so the pointer in pieces stays valid. With its
    // body destroyed below, no sync brings it back.
    held->setPosition(kParked);
    // Destroying the body takes the joint with it.
    world->DestroyBody(held_body);
    // Box2D has already freed the joint, so the pointer is simply cleared; passing it to
    // DestroyMouseJoint would free it a second time.
    mouse_joint = nullptr;
    held_body = nullptr;
    dragging = false;
    held_touch = -1;

    dust_bin_effts(number);
    ShowUi();
    // update compares this with kPieceCount on a later frame. The piece cannot be counted twice,
    // because its body is gone and a touch finds pieces through their bodies.
    sorted_count += 1;
    lockTouchFor(1.0f);
}

void Dustbin_view::wrongDrop(int number) {
    dust_bin_effts_wrong(number);
    engine::Sprite* held = piece(held_tag);
    // Swallowed for a moment: hidden, still in the world, pulled back towards where it was taken.
    held->setVisible(false);
    ShowUi();
    // The joint is still alive and pulls the hidden body to 60 points below the grab point. The
    // target is set directly, so neither the hang nor the wall limits of targetFor apply.
    mouse_joint->SetTarget(b2Vec2(grab_point.x, grab_point.y - 60.0f / kPtmRatio));

    Touch_Disable();
    unschedule("Touch_Enable");  // no earlier lock may end this one
    unschedule("Touch_Enable_2");
    // The piece returns shortly before the sad animation ends: one of 1.5 s brings it back after
    // 1.25 s. For 0.25 s or less the delay is held at 0 and cannot turn negative.
    const float sad = GetAnimationDuration(bin(number), "Sad");
    scheduleOnce(
        "Touch_Enable_2", [this](float) { Touch_Enable_2(); }, std::max(0.0f, sad - 0.25f));
}

void Dustbin_view::dust_bin_effts(int number) {
    unschedule("body_rotation");
    // A cheer still waiting from the drop before is dropped, so two quick successes do not
    // schedule two cheers.
    unschedule("appri_main");
    scheduleOnce(
        "appri_main", [this](float) { appri_main(); }, 0.1f);
    stillBins();
    engine::SkeletonAnimation* happy = bin(number);
    if (!happy) return;
    playEffect(kBins[number - 1].rightSound);
    // Plays once and then hands over to "Idle". The other two bins stay stopped until a later call
    // gives them an animation.
    happy->setAnimation(kBinTrack, "Happy", false);
    happy->addAnimation(kBinTrack, "Idle", false, 0.0f);
}

void Dustbin_view::dust_bin_effts_wrong(int number) {
    unschedule("body_rotation");
    // The remainder is 0 to 2, so the step is 2 to 4. A draw of 7 leaves 1 and gives step 3,
    // "that's wrong.mp3".
    prompt_step = 2 + static_cast<int>(engine::Director::instance().random().next() % 3);
    unschedule("vocal_method");
    scheduleOnce(
        "vocal_method", [this](float) { vocal_method(); }, 0.1f);
    // Keeps the delayed sound of an earlier wrong drop from playing as well. It ends whatever
    // other actions run on this view too, so nothing lasting should be run on it.
    stopAllActions();
    runAction(engine::Sequence::create(engine::DelayTime::create(0.25f),
                                       SoundAction::create("Wroung Object in.mp3", 2.0f, 0)));
    // Each bin gets a new animation, including the piece's own, which has been looping "Idle2"
    // since the grab.
    for (int k = kBlueBin; k <= kGreenBin; ++k) {
        engine::SkeletonAnimation* skeleton = bin(k);
        if (!skeleton) continue;
        skeleton->stopAllActions();
        skeleton->clearTracks();
        if (k == number) {
            skeleton->setAnimation(kBinTrack, "Sad", false);
            skeleton->addAnimation(kBinTrack, "Idle", false, 0.0f);
        } else {
            skeleton->setAnimation(kBinTrack, "Idle", true);
        }
    }
}

// Ends what wrongDrop began: the piece reappears, loses its joint and can be picked up again.
void Dustbin_view::Touch_Enable_2() {
    ShowUi();
    playEffect("Wroung Object out.mp3");
    if (engine::Sprite* held = piece(held_tag)) held->setVisible(true);
    // Lift the body itself: the next sync would put a moved node straight back.
    if (held_body) {
        const b2Vec2 lifted = held_body->GetPosition() + b2Vec2(0.0f, kSpitLift / kPtmRatio);
        held_body->SetTransform(lifted, held_body->GetAngle());
        // A body that had fallen asleep would stay hanging at the lifted place.
        held_body->SetAwake(true);
        // Moves the sprite along at once, so it is not drawn at the old place until the next sync.
        if (engine::Node* node = BodyNode(held_body))
            node->setPosition(lifted.x * kPtmRatio, lifted.y * kPtmRatio);
    }
    DestroyMouseJoint(world.get(), mouse_joint);
    held_body = nullptr;
    dragging = false;
    held_touch = -1;
    // Comes last, when the hold has been cleared; a touch let in earlier would still be turned
    // away by dragging.
    Touch_Enable();
}

// Emptying the tracks matters as much as stopping: an animation added afterwards starts right away
// instead of queueing behind a looping one.
void Dustbin_view::stillBins() {
    for (int k = kBlueBin; k <= kGreenBin; ++k) {
        if (engine::SkeletonAnimation* skeleton = bin(k)) {
            skeleton->stopAllActions();
            skeleton->clearTracks();
        }
    }
}

void Dustbin_view::idleBins() {
    stillBins();
    for (int k = kBlueBin; k <= kGreenBin; ++k)
        if (engine::SkeletonAnimation* skeleton = bin(k))
            skeleton->addAnimation(kBinTrack, "Idle", true, 0.0f);
}

// --- timers --------------------------------------------------------------------------------------

void Dustbin_view::body_rotation() {
    if (!held_body || held_body->GetType() == b2_staticBody) return;
    // Waking resets the sleep time; the fixed rotation still lets the velocity turn it.
    held_body->SetAwake(true);
    // The piece's angular damping of 20 soon eats up the speed, so it is set anew at each call and
    // not just once at the grab.
    held_body->SetAngularVelocity(kSpinSpeed);
}

void Dustbin_view::appri_main() {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    // Cuts off the previous cheer so that two do not talk over each other; 0 means that none has
    // been played yet.
    if (last_cheer_id != 0) audio.stopEffect(last_cheer_id);
    const char* cheer = kCheers[engine::Director::instance().random().next() % 10];
    last_cheer_id = audio.playEffect(cheer, false, 1.0f, 0.0f, 1.0f);
}

void Dustbin_view::vocal_method() {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    // The previous prompt is stopped before the step is checked, so a step outside 1 to 5 silences
    // it and plays nothing new.
    if (last_prompt_id != 0) audio.stopEffect(last_prompt_id);
    if (prompt_step < 1 || prompt_step > 5) return;
    last_prompt_id = audio.playEffect(kPrompts[prompt_step], false, 1.0f, 0.0f, 1.0f);
}

void Dustbin_view::update(float dt) {
    // A true result ends this frame's work, and neither the pieces' places nor the count are
    // looked at.
    if (StepAndSyncWorld(world.get(), dt)) return;
    keepPiecesInPlay();
    if (sorted_count == kPieceCount) {
        scheduleOnce(
            "navigate_main", [this](float) { navigate_main(); }, 1.0f);
        // Going to 15 makes the test fail from the next frame on; otherwise navigate_main would be
        // scheduled again on each frame. sortedCount() then reads 15 as well.
        sorted_count = kPieceCount + 1;  // once
    }
}

void Dustbin_view::keepPiecesInPlay() {
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        // The held piece is left to the joint, whose target targetFor already keeps between the
        // walls.
        if ((dragging && body == held_body) || body->GetType() != b2_dynamicBody || !BodyNode(body)) continue;
        const b2Vec2 p = body->GetPosition();
        const float radius = body->GetFixtureList() ? body->GetFixtureList()->GetShape()->m_radius : 0.0f;
        const float left = kLeftWallX / kPtmRatio + radius;
        const float right = kRightWallX / kPtmRatio - radius;
        const float floor = kFloorTop / kPtmRatio;
        // The sides are tested with the rim but the floor with the centre. A resting piece has its
        // centre one radius above the floor, so just one that has sunk by more than its radius is
        // caught.
        if (p.x >= left && p.x <= right && p.y >= floor) continue;
        engine::logWarning("Dustbin_view: piece %d slipped out of play at (%.0f, %.0f), putting it back",
                           BodyNode(body)->tag(), p.x * kPtmRatio, p.y * kPtmRatio);
        // With a radius of 35 points, a centre found at y 30 is lifted to 50 + 35 = 85, where the
        // circle rests on the floor. A piece that slipped past a side higher up keeps its height.
        body->SetTransform(b2Vec2(std::clamp(p.x, left, right), std::max(p.y, floor + radius)),
                           body->GetAngle());
        // The speed that carried it out would carry it out again.
        body->SetLinearVelocity(b2Vec2_zero);
        body->SetAwake(true);
    }
}

// The frame's completion parks the settings button and adds the overlay (z 1001, tag 6470).
void Dustbin_view::navigate_main() {
    // Selects the closing line. A prompt still waiting from a wrong drop is unscheduled below, so
    // the line is not scheduled beside it.
    prompt_step = 5;
    unschedule("vocal_method");
    scheduleOnce(
        "vocal_method", [this](float) { vocal_method(); }, 0.1f);
    showCompletion();
}

void Dustbin_view::draw(engine::DrawList& list, const engine::DrawState& state) {
    DebugDrawWorld(world.get(), debug_draw, list, state);
}
