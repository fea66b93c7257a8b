#include "activities/floor_cleaning/cleaning_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/particles/particle_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "toolkit/custom_actions.h"
#include "toolkit/node_factories.h"
#include "toolkit/particle_setup.h"
#include "toolkit/sound_cues.h"

using engine::Vec2;

namespace {

const char* const kEraserPicture = "White_Dot.png";
const char* const kSweepSound = "Mop sweep.mp3";
const char* const kThanksLine = "the floor looks so clean thank you so much for your help.mp3";
const Vec2 kHandAway{1520, 557};
const Vec2 kMopAway{1373, 511};
const Vec2 kMopGone{1200, 462};
// The mop head sits this far below the finger (design points).
constexpr float kMopHeadDrop = 180.0f;
// The sweep sound is heard at most this often while the mop moves.
constexpr float kSweepEvery = 0.63f;
// Opacity gained per cleaned probe: 25 probes take the cloth from 0 to 250, where
// countCleanedProbes stops adding.
constexpr uint8_t kClothStep = 10;
// Touch comes back 0.5 s before the overlay appears; in that gap the finished flag keeps the mop
// from being picked up.
constexpr float kFinishLock = 1.0f;
constexpr float kOverlayAfter = 1.5f;

// Where the probes sit, window-scaled, in order 1 to 60. A few points repeat; each probe counts
// by itself.
const Vec2 kProbePoints[CleaningView::kProbeCount] = {
    {562, 436}, {522, 449}, {485, 408}, {537, 401}, {546, 398}, {291, 291}, {283, 287}, {299, 237},
    {349, 209}, {383, 157}, {431, 130}, {489, 134}, {538, 156}, {538, 156}, {593, 129}, {636, 120},
    {644, 110}, {701, 121}, {708, 180}, {675, 233}, {655, 285}, {623, 336}, {564, 356}, {504, 353},
    {443, 343}, {390, 320}, {386, 319}, {386, 319}, {353, 281}, {436, 280}, {397, 236}, {426, 211},
    {441, 197}, {483, 242}, {505, 290}, {567, 296}, {612, 245}, {636, 193}, {574, 188}, {541, 238},
    {548, 238}, {511, 197}, {649, 153}, {229, 133}, {178, 118}, {176, 106}, {189, 171}, {242, 181},
    {286, 150}, {277, 110}, {806, 101}, {813, 101}, {858, 77},  {855, 124}, {694, 320}, {334, 157},
    {333, 164}, {333, 167}, {333, 167}, {562, 436}};

const Vec2 kDustPlaces[5] = {{336, 229}, {445, 141}, {554, 370}, {628, 112}, {585, 320}};
const Vec2 kWaterPlaces[3] = {{826, 95}, {243, 143}, {492, 235}};

}  // namespace

const activity::Entry& CleaningView::tableEntry() {
    static const activity::Entry kEntry = {
        .which_level = 10,
        .className = "CleaningView",
        .createScene = &CleaningView::createScene,
        .pictures = &CleaningView::picturesShown,
        .instruction = "oh no the floor is dirty let's clean it.mp3",
        .background = "Cleaningview_bg.png",
        .touchLockIsBackground = true,
        .customer = {.kind = activity::Customer::ByWhichChar,
                     .position = {824, 317, 2.0f},
                     .scale = 0.65f,
                     .startAnimation = "Water_Clean_EB",
                     .idleList = {"Water_Clean_EB", "Water_Clean", "Water_Clean"},
                     .followUps = {"Water_Clean", "Water_Clean_EB"},
                     .voice = activity::VoicePattern::StoryGirl},
        .completion = {.flag = activity::CompletionFlag::WaterClean, .popupScaleX = 0.95f},
        .popupScaleX = 0.95f,
    };
    return kEntry;
}

CleaningView::CleaningView() : ActivityFrame(tableEntry()) {}

// Must be kept in step with the build methods. The dust and water names are put together from a
// number in buildDirt, so a search for the full name finds them only here.
std::vector<std::string> CleaningView::picturesShown() {
    return {
        "Cleaningview_leftshop_shadow.png",
        "Cleaningview_Leftshop.png",
        "Cleaningview_rightshop.png",
        "Cleaningview_dust1.png",
        "Cleaningview_dust2.png",
        "Cleaningview_dust3.png",
        "Cleaningview_dust4.png",
        "Cleaningview_dust5.png",
        "Cleaningview_water1.png",
        "Cleaningview_water2.png",
        "Cleaningview_water3.png",
        "cleanview_hand.png",
        "Cleaningview_cleaner.png",
        "CleaningDustTool.png",
        "White_Dot.png",
        "particle_dot.png",
    };
}

std::unique_ptr<engine::Scene> CleaningView::createScene() { return createSceneWith<CleaningView>(); }

// --- building ------------------------------------------------------------------------------------

void CleaningView::Create_PlayArea() {
    // The order matters in two places: buildDirtLayer paints the sprites that buildDirt made, and
    // the splash below becomes a child of the mop from buildMop.
    createSettingsButton();
    createCustomer();
    buildShelves();
    buildDirt();
    buildMop();
    buildBrush();
    buildDirtLayer();
    buildProbes();

    // The splash rides on the mop; it only sprays when a probe is cleaned.
    auto particles = engine::ParticleSystem::create("waterparticle.plist");
    if (particles) {
        particles->setPosition(71, 52);
        // Grouped particles move with the emitter, so the drops stay with the mop while it is
        // dragged.
        particles->setPositionType(engine::ParticleSystem::PositionType::Grouped);
        particles->setScale(1.0f);
        particles->stopSystem();
        particles->setName("splash");
        splash = mop->addChild(std::move(particles), 16);
    }
    cleaned_count = 0;
}

void CleaningView::buildShelves() {
    // Both shelves move outwards by twice I5_Width, the left one and its shadow to the left and
    // the right one to the right.
    const float wide = 2.0f * static_cast<float>(I5_Width);
    createSprite(this, "Cleaningview_leftshop_shadow.png", Vec2{222 - wide, 373}, 1);
    // The left shelf also times the sweep sound: a delay on it means the sound was just heard.
    left_shelf = createSprite(this, "Cleaningview_Leftshop.png", Vec2{-wide - 87, 381}, 1);
    left_shelf->setName("left_shelf");
    createSprite(this, "Cleaningview_rightshop.png", Vec2{wide + 1123, 379}, 1);
}

// These sprites serve as paint for the dirt layer: Shower_RenderTexture draws them into it and
// then hides them.
void CleaningView::buildDirt() {
    for (int i = 0; i < 5; ++i) {
        dust[i] = createSprite(this, "Cleaningview_dust" + std::to_string(i + 1) + ".png", kParked, 1);
        dust[i]->setPosition(kDustPlaces[i]);
        dust[i]->setName("dust[" + std::to_string(i) + "]");
    }
    for (int i = 0; i < 3; ++i) {
        water[i] = createSprite(this, "Cleaningview_water" + std::to_string(i + 1) + ".png", kParked, 1);
        water[i]->setPosition(kWaterPlaces[i]);
        water[i]->setName("water[" + std::to_string(i) + "]");
    }
}

// Hand and mop start off to the right and move by the same -500, so they keep their distance: the
// hand goes from x 1520 to 1020, the mop from 1373 to 873.
void CleaningView::buildMop() {
    mop_hand = createSprite(this, "cleanview_hand.png", kHandAway, 16);
    mop_hand->setName("mop_hand");
    mop = createSprite(this, "Cleaningview_cleaner.png", kMopAway, 16);
    mop->setName("mop");
    // The cloth is a child of the mop and follows it without code of its own. It starts fully
    // transparent and shows more with every probe cleaned.
    mop_cloth = createSprite(mop, "CleaningDustTool.png", Vec2{87, 50}, 16);
    mop_cloth->setName("mop_cloth");
    mop_cloth->setOpacity(0);

    // The hand brings the mop in after 2 s; the background's delay keeps touch off meanwhile.
    for (engine::Sprite* node : {mop_hand, mop})
        node->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f),
                                                 engine::MoveBy::create(0.5f, Vec2{-500, 0})));
    background->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f),
                                                   SoundAction::create("object entry.mp3", 0.31f, 0)));
    // The pulse runs alongside the entry move and has no end of its own; onTouchesBegan stops it
    // at the first pick-up and sets the scale back to 1.
    mop->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.2f, 1.0f))));
}

void CleaningView::buildBrush() {
    // The brush is the mop's hit area and the probe counter; it sits behind everything.
    auto eraser = engine::Sprite::create(kEraserPicture);
    eraser->setPosition(kParked);
    eraser->setBlendMode(engine::BlendMode::Erase);
    // Scale and rotation set how far the brush reaches, because countCleanedProbes compares its
    // bounding box with those of the probes. Changing either changes how fast the floor counts as
    // clean.
    eraser->setScale(4.0f * windowWidth() / 1024.0f, windowHeight() / 768.0f);
    eraser->setRotation(20.0f);
    eraser->setName("brush");
    brush = addChild(std::move(eraser), -200);

    // The stamp wipes the path: the brush's picture at scale 1, no rotation, erasing.
    stamp = engine::Sprite::create(kEraserPicture);
    stamp->setBlendMode(engine::BlendMode::Erase);
}

// The dirt lives in one window-sized picture that the mop erases.
void CleaningView::buildDirtLayer() {
    auto layer =
        engine::RenderTexture::create(static_cast<int>(windowWidth()), static_cast<int>(windowHeight()));
    // Without the picture the game still runs: the dirt sprites stay visible, eraseAlongPath does
    // nothing, and the probes are counted as usual until finishCleaning hides the sprites.
    if (!layer) return;
    layer->setPosition(windowWidth() / 2, windowHeight() / 2);
    layer->setName("dirt_layer");
    dirt_layer = addChild(std::move(layer), 15, kDirty);
    Shower_RenderTexture();
}

void CleaningView::buildProbes() {
    for (int i = 0; i < kProbeCount; ++i) {
        // The scaling to the window has to match the space of the brush's bounding box, or probes
        // and brush would drift apart in windows that are not 1024 by 768.
        Vec2 at = windowPoint(kProbePoints[i].x, kProbePoints[i].y);
        engine::Sprite* probe = createSprite(this, kEraserPicture, at, 1);
        probe->setScale(1.0f);
        // Hidden probes still work, since only their bounding box and tag are read.
        probe->setVisible(false);
        probe->setTag(kDirty);
        probe->setName("probes[" + std::to_string(i) + "]");
        probes[i] = probe;
    }
}

void CleaningView::Shower_RenderTexture() {
    if (!dirt_layer) return;
    dirt_layer->begin();
    for (engine::Sprite* puddle : water) dirt_layer->visitNode(puddle);
    for (engine::Sprite* spot : dust) dirt_layer->visitNode(spot);
    dirt_layer->end();
    // The mop only wipes dirt away, so nothing ever shows outside the puddles and spots: the rest
    // of the window-sized picture is not drawn (two points of margin for the filtering at edges).
    float left = windowWidth(), bottom = windowHeight(), right = 0.0f, top = 0.0f;
    auto reach = [&](const engine::Sprite* sprite) {
        const engine::Rect box = sprite->boundingBox();
        left = std::min(left, box.origin.x);
        bottom = std::min(bottom, box.origin.y);
        right = std::max(right, box.origin.x + box.size.width);
        top = std::max(top, box.origin.y + box.size.height);
    };
    for (const engine::Sprite* puddle : water) reach(puddle);
    for (const engine::Sprite* spot : dust) reach(spot);
    dirt_layer->setDrawnPart(engine::Rect(std::floor(left) - 2.0f, std::floor(bottom) - 2.0f,
                                          std::ceil(right) - std::floor(left) + 4.0f,
                                          std::ceil(top) - std::floor(bottom) + 4.0f));
    // From here on only the picture shows the dirt.
    for (engine::Sprite* puddle : water) puddle->setVisible(false);
    for (engine::Sprite* spot : dust) spot->setVisible(false);
    dirt_layer->setTag(kCleaned);
}

// --- input ---------------------------------------------------------------------------------------

std::optional<ActivityFrame::NextMove> CleaningView::nextMove() const {
    // The hand is still bringing the mop (or taking its leave) while it moves.
    if (finished || mopping != 0 || mop_hand->numberOfRunningActions() > 0 || mop->positionX() >= kMopAway.x)
        return std::nullopt;
    // Probes count under the finger, so the finger goes over the dirt.
    for (const engine::Sprite* probe : probes)
        if (probe->tag() == kDirty) return dragFrom(cleaned_count, mop->position(), probe->position());
    return std::nullopt;
}

bool CleaningView::onTouchesBegan(engine::Touch* touch) {
    // Returning true while input is blocked is harmless: mopping stays 0, so the moves and the end
    // of that touch are ignored.
    if (!touchGate(touchPoint(touch))) return true;
    Vec2 point = touchPoint(touch);
    // Once the floor is clean the mop is on its way out and is not picked up again.
    if (finished || !mop->boundingBox().containsPoint(point)) return true;

    TapSound();
    mop_hand->runAction(engine::MoveTo::create(0.7f, kHandAway));
    background->runAction(engine::Sequence::create(engine::DelayTime::create(0.0f),
                                                   SoundAction::create("object exit.mp3", 0.42f, 0)));
    mopping = 1;
    HideUi();
    // Ends the pulse and any move still running, which would otherwise pull the mop away from the
    // finger.
    mop->stopAllActions();
    mop->setScale(1.0f);
    mop->setPosition(point);
    brush->setPosition(point);
    // The first move of every stroke also wipes from the finger down to the mop head.
    last_mop_point = point;
    return true;
}

void CleaningView::onTouchesMoved(engine::Touch* touch) {
    if (mopping != 1) return;
    Vec2 point = touchPoint(touch);
    mop->setPosition(point);
    // The mop head is below the finger, and the erasing follows the head. In a 1024 by 768 window
    // a finger at (500, 400) erases at (500, 220).
    mop_point = {point.x * windowWidth() / 1024.0f, point.y - kMopHeadDrop * windowHeight() / 768.0f};
    brush_point = point;
    Draw_Render();
}

void CleaningView::onTouchesEnded(engine::Touch*) {
    // Also returns early for a stroke that finishCleaning has ended while the finger was still
    // down; the UI has been handled there.
    if (mopping != 1) return;
    mopping = 0;
    ShowUi();
}

// --- mopping -------------------------------------------------------------------------------------

void CleaningView::Draw_Render() {
    // The brush has to move before countCleanedProbes reads its bounding box, and last_mop_point
    // may change only after the path from it has been erased.
    brush->setPosition(brush_point);
    eraseAlongPath();
    last_mop_point = mop_point;

    if (left_shelf->numberOfRunningActions() == 0) {
        playEffect(kSweepSound);
        left_shelf->runAction(engine::DelayTime::create(kSweepEvery));
    }

    countCleanedProbes();
    // One move can clean several probes, so the count may jump past the limit, say from 44 to 47;
    // hence >= and not ==. The finished flag keeps later calls from finishing again.
    if (cleaned_count >= kCleanEnough && !finished) finishCleaning();
}

void CleaningView::eraseAlongPath() {
    const Vec2 delta = mop_point - last_mop_point;
    const float d = delta.length();
    // This also keeps a zero length away from the division below.
    if (d <= 1.0f || !dirt_layer) return;
    dirt_layer->begin();
    // Stamps lie exactly one point apart, starting at the old position. A path of 3.5 points gets
    // 3 stamps, at 0, 1 and 2 points; the end itself is not stamped, but the next stretch starts
    // there.
    const int steps = static_cast<int>(std::floor(d));
    for (int i = 0; i < steps; ++i) {
        stamp->setPosition(last_mop_point + delta * (static_cast<float>(i) / d));
        dirt_layer->visitNode(stamp.get());
    }
    dirt_layer->end();
    stamps_drawn += steps;
}

void CleaningView::countCleanedProbes() {
    const engine::Rect reach = brush->boundingBox();
    for (engine::Sprite* probe : probes) {
        if (probe->tag() != kDirty || !probe->boundingBox().intersectsRect(reach)) continue;
        // The check comes before the addition because opacity is 8 bits wide: 240 still becomes
        // 250, and adding beyond 255 would wrap round to nearly transparent.
        if (mop_cloth->opacity() <= 249)
            mop_cloth->setOpacity(static_cast<uint8_t>(mop_cloth->opacity() + kClothStep));
        // The new tag takes the probe out of later passes, so rubbing the same spot again does not
        // count twice.
        probe->setTag(kCleaned);
        cleaned_count += 1;
        if (splash) splash->resetSystem();
    }
}

// Runs once: the mop cannot be picked up again afterwards, so no second cheer or overlay.
void CleaningView::finishCleaning() {
    // Set before anything else, so from here on neither a touch nor Draw_Render can start the mop
    // or the ending again.
    finished = true;
    mop->runAction(engine::MoveTo::create(0.5f, kMopGone));
    lockTouchFor(kFinishLock);

    ShowUi();
    for (engine::Sprite* puddle : water) puddle->setVisible(false);
    for (engine::Sprite* spot : dust) spot->setVisible(false);
    if (dirt_layer) dirt_layer->clear(0, 0, 0, 0);
    // The finger may still be down; clearing this makes its remaining moves and its lift do
    // nothing, so the mop can leave undisturbed.
    mopping = 0;

    if (particle_layer) particle_layer->ResetParticle(false, Vec2{512, 384}, 0.5f);
    playEffect(kThanksLine);
    if (settings_button) settings_button->setPosition(kParked);
    scheduleOnce(
        "viewcompleted", [this](float) { viewcompleted(); }, kOverlayAfter);
    cheerCustomer();
}

void CleaningView::cheerCustomer() {
    // The frame's randomAnimation adds idle animations whenever the queue runs out and would mix
    // them into the cheer.
    unschedule("randomAnimation");
    if (customer) {
        // setAnimation replaces what is playing, and the calls after it queue up: the cheer once,
        // three pairs of idles, then one idle that loops until the scene ends.
        customer->setAnimation(kCustomerTrack, "Water_Clean_Happy", false);
        for (int i = 0; i < 3; ++i) {
            customer->addAnimation(kCustomerTrack, "Water_Clean_Happy_Idle", false, 0.0f);
            customer->addAnimation(kCustomerTrack, "Water_Clean_Happy_Idle_EB", false, 0.0f);
        }
        customer->addAnimation(kCustomerTrack, "Water_Clean_Happy_Idle", true, 0.0f);
    }
    playEffect(Which_char == 3 ? "Girl_happy.mp3" : "Boy_happy.mp3");
}

void CleaningView::viewcompleted() {
    // The frame adds the overlay at z 100 and sets IsWaterClean for the hub.
    showCompletion();
}
