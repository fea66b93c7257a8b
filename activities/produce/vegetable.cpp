/*
 * Runs a shopping game on a row of shelves three pages wide: goods, customer and trolley sit on
 * shelf_row, while arrows, list and ticks stay on the activity's own layer. Create_PlayArea must
 * finish before touches arrive, since the handlers use the arrows, walk_timer and goods unchecked.
 * A touch passes from onTouchesBegan through pickUp and onTouchesMoved to releaseHeldGood, which
 * ends in dropInTrolley or rejectGood. The arrays about goods share one index, and held_good
 * carries it between the handlers. A drop ticks the list through right_sign, and the last tick
 * leads to finishList and the completion overlay.
 */
#include "activities/produce/vegetable.h"

#include <cmath>
#include <set>

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "toolkit/custom_actions.h"
#include "toolkit/node_factories.h"
#include "toolkit/sound_cues.h"

using engine::Vec2;

namespace {

const char* const kMusic = "level screen.mp3";
const char* const kFirstLine = "she wants to buy some stuffs fromt the super market let's help her.mp3";
const char* const kSecondLine = "put the things into the trolly.mp3";
const char* const kPutSound = "Put Sound.mp3";
const char* const kToolComplete = "Tool Complete 1.mp3";
const char* const kWrongPut = "wrong put.mp3";
const char* const kBanana = "banana.png";
constexpr float kSecondLineDelay = 4.21f;
constexpr float kPageWidth = 1024.0f;
constexpr float kListY = 80.0f;
constexpr float kListX[Vegetable::kListSize] = {212, 362, 512, 662, 812};
constexpr int kFirstCupcake = 2;  // goods 2 to 4 are the cup-cakes; shadow k belongs to good 2 + k
constexpr int kTrolleyZ = 12;     // between the trolley's back (11) and front (13)
constexpr int kHeldZ = 1000;

struct PageBoards {
    const char* left;
    const char* right;
};
const PageBoards kBoards[3] = {
    {"veg_bord_1.png", "veg_bord_2.png"},
    {"veg2_Board_1.png", "veg2_Board_2.png"},
    {"veg3_Board1.png", "veg3_Board2.png"},
};

// Scale and trolley place are written for a 1024 by 768 window; buildCustomerAndTrolley converts
// both to the real one.
struct SideCustomer {
    const char* json;
    const char* atlas;
    float scale;
    Vec2 trolley;
};
const SideCustomer kSideCustomers[3] = {
    {"Boy_Side.json", "Boy_Side.atlas", 0.85f, {502, 117}},
    {"Boy_2_Side.json", "Boy_2_Side.atlas", 0.85f, {502, 162}},
    {"Girl_Side.json", "Girl_Side.atlas", 0.75f, {494, 130}},
};

// Gives the middle in the node's own coordinates, which is what a child's position needs: a node
// of 200 by 100 gives (100, 50).
Vec2 centreOf(const engine::Node* node) {
    engine::Size size = node->contentSize();
    return {size.width / 2, size.height / 2};
}

float bananaScale() {
    WindowRatios r = windowRatios();
    return 0.8f * (r.rX + r.rY) / 2;
}

std::string indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

}  // namespace

const activity::Entry& Vegetable::tableEntry() {
    // A function-local static is built on the first call and then stays, so the reference handed
    // to ActivityFrame remains valid.
    static const activity::Entry kEntry = {
        .which_level = 8,
        .className = "Vegetable",
        .createScene = &Vegetable::createScene,
        .pictures = &Vegetable::picturesShown,
        .keyListenerDelay = 2.0f,
        .gate = activity::TouchGate::Dispatcher,
        .startLock = activity::StartLock::Gate,
        .startLockSeconds = 6.2f,
        // Two lines, the second 4.21 s after the first (Vegetable::Start_Vocal). The backdrops
        // and the side-view customer belong to the scrolling shelf row, which builds them.
        .settingsButton = {.picture = "Menu.png", .position = {58.0f, 721.0f - 15.0f, -1.0f}, .z = 0},
        .wide = {.layerScaleX = 0.8f},
        .completion = {.overlay = activity::Overlay::Customer, .z = 102},
    };
    return kEntry;
}

Vegetable::Vegetable() : ActivityFrame(tableEntry()) {}

std::vector<std::string> Vegetable::picturesShown() {
    std::vector<std::string> pictures = {
        "vagetable_view_bg.png",
        "shop.png",
        "vagetable_view_next.png.png",
        "vege_pre.png",
        "middle-part.png",
        "part.png",
        "front.png",
        "back.png",
        "vagetable_view_panel.png",
        "vagetable_view_circle.png",
        "vagetable_view_sine.png",
    };
    for (const PageBoards& boards : kBoards) pictures.insert(pictures.end(), {boards.left, boards.right});
    // Every good on the shelves, on the shopping list and under a shadow, each once.
    std::set<std::string> goods(Self_Items.begin(), Self_Items.end());
    // Going through a set also makes the result independent of how far earlier visits have
    // shuffled `pannel`.
    goods.insert(pannel.begin(), pannel.end());
    goods.insert(object_shadow.begin(), object_shadow.end());
    goods.erase("");
    pictures.insert(pictures.end(), goods.begin(), goods.end());
    return pictures;
}

std::unique_ptr<engine::Scene> Vegetable::createScene() { return createSceneWith<Vegetable>(); }

engine::Sprite* Vegetable::addScaled(engine::Node* parent, const std::string& picture, float x, float y,
                                     int z) {
    // Takes design coordinates and converts them to the window. Goods and cup-cake shadows do not
    // come through here: their table places are used as they are.
    return createSprite(parent, picture, windowPoint(x, y), z);
}

// --- creation ------------------------------------------------------------------------------------

void Vegetable::Create_PlayArea() {
    engine::AudioEngine::instance().playBackgroundMusic(kMusic, true);

    shelf_row = addChild(engine::Layer::create(), 0);
    shelf_row->setName("shelf_row");
    buildPage(0);
    buildArrows();
    createSettingsButton();
    buildPage(1);
    buildPage(2);
    // Goods share z 0 with the page backdrops in shelf_row, so they have to be added after all
    // three pages to stand in front of them.
    buildGoods();
    buildShelfEdges();
    buildCustomerAndTrolley();
    buildList();

    // The arrows pop twice and settle once the list has come in.
    for (engine::Sprite* arrow : {next_button, prev_button}) {
        // The fifth list entry reaches full size at 5 * 0.2 + 0.3 = 1.3 s, so a wait of 1.6 s
        // starts the arrows just after it. They grow from the scale of 0 set in buildArrows and
        // are done at 2.1 s.
        arrow->runAction(engine::Sequence::create(
            engine::DelayTime::create(1.6f), engine::ScaleTo::create(0.1f, 1.0f),
            engine::ScaleTo::create(0.1f, 0.5f), engine::ScaleTo::create(0.1f, 1.0f),
            engine::ScaleTo::create(0.1f, 0.5f), engine::ScaleTo::create(0.1f, 1.0f)));
    }
    for (int k = 0; k < kListSize; ++k) {
        list_ticks[k] = createSprite(this, "vagetable_view_sine.png", windowPoint(kListX[k], kListY));
        list_ticks[k]->setVisible(false);
        list_ticks[k]->setName(indexed("list_ticks", k));
    }
}

void Vegetable::buildPage(int page) {
    // Pages lie side by side in design units, so the backdrop of page 2 is centred at 512 + 2048 =
    // 2560 before windowPoint converts it.
    const float dx = kPageWidth * page;
    engine::Sprite* backdrop = addScaled(shelf_row, "vagetable_view_bg.png", 512 + dx, 384);
    addScaled(shelf_row, "shop.png", 508 + dx, 443);
    addScaled(shelf_row, kBoards[page].left, 338 + dx, 746);
    addScaled(shelf_row, kBoards[page].right, 690 + dx, 746);
    if (page == 0) {
        // The first page's backdrop is the touch lock, and the one the wide layout stretches.
        backdrop->setName("touch_lock");
        // No animation is needed on this sprite: dropInTrolley and rejectGood run plain delays on
        // it that last as long as the good is travelling.
        touch_lock = backdrop;
        background = backdrop;
    } else if (page == 1) {
        // The second page's backdrop times the customer's walk cycle.
        backdrop->setName("walk_timer");
        // A running action on this sprite means that a walk is in progress; onTouchesBegan then
        // starts no second one and nextMove offers nothing.
        walk_timer = backdrop;
    }
}

void Vegetable::buildArrows() {
    const Vec2 next = windowPoint(874, 720);
    next_button = createSprite(this, "vagetable_view_next.png.png", {next.x + I5_Width, next.y});
    next_button->setTag(1);
    next_button->setName("next_button");
    next_button->setScale(0.0f);
    // Opacity doubles as the arrow's state: onTouchesBegan and nextMove compare it with
    // kArrowActive exactly, so fading an arrow to any other value also switches it off. The row
    // starts at its first page, hence only this arrow begins active.
    next_button->setOpacity(kArrowActive);

    const Vec2 prev = windowPoint(175, 720);
    prev_button = createSprite(this, "vege_pre.png", {prev.x - I5_Width, prev.y});
    prev_button->setTag(2);
    prev_button->setName("prev_button");
    prev_button->setOpacity(kArrowInactive);
    prev_button->setScale(0.0f);
}

void Vegetable::buildGoods() {
    for (int i = 0; i < kShelfGoodsCount; ++i) {
        // The picture and the place are copied per good, so later checks and returns read these
        // members and not the global tables.
        goodsPicture_[i] = Self_Items[i];
        goods_home[i] = fruit_Pos[i];
        engine::Sprite* item = createSprite(shelf_row, goodsPicture_[i], goods_home[i], 0);
        // Goods stand at their plain places, at their own size.
        item->setScale(goodsPicture_[i] == kBanana ? bananaScale() : 1.0f);
        item->setName(indexed("goods", i));
        goods[i] = item;
    }
    // Only the first three entries of the shadow tables get a sprite, matching the three cup-cakes
    // that setShadowVisible recognises.
    for (int k = 0; k < 3; ++k) {
        engine::Sprite* shadow = createSprite(shelf_row, object_shadow[k], shadow_Pos[k], 0);
        shadow->setScale(1.0f);
        shadow->setName(indexed("cupcake_shadows", k));
        cupcake_shadows[k] = shadow;
    }
}

void Vegetable::buildShelfEdges() {
    for (int page = 0; page < 3; ++page) {
        const float dx = kPageWidth * page;
        // At z 2 the edges cover goods standing at z 0, or at z 1 after a return, but stay behind
        // the customer, the trolley and a held good.
        addScaled(shelf_row, "middle-part.png", 503 + dx, 540, 2);
        addScaled(shelf_row, "middle-part.png", 503 + dx, 415, 2);
        addScaled(shelf_row, "part.png", 497 + dx, 273, 2);
    }
}

void Vegetable::buildCustomerAndTrolley() {
    const SideCustomer* side = nullptr;
    // The range check protects the index into the table of three: 1 picks entry 0 and 3 picks
    // entry 2. Otherwise side stays null, no customer is made, and the trolley below takes the
    // first entry's place.
    if (Which_char >= 1 && Which_char <= 3) {
        side = &kSideCustomers[Which_char - 1];
    } else {
        // The hub sends 1 to 3 only; the trolley still comes so the list can be played.
        engine::logWarning("Vegetable: no customer for Which_char %d", Which_char);
    }
    if (side) {
        customer =
            createSkeletonAnimation(shelf_row, side->json, side->atlas, 1.0f, windowPoint(213, 12), 10);
        if (customer) {
            customer->setName("customer");
            // Replaces the neutral scale of 1 given at creation with one per axis, so the figure
            // stretches with the window: 0.85 becomes 1.7 across on a window 2048 wide.
            customer->setScale(side->scale * windowWidth() / 1024, side->scale * windowHeight() / 768);
            customer->setAnimation(kCustomerTrack, "Idle_EB", true);
            customer_start = customer->position();
        }
    }
    const SideCustomer& trolley = side ? *side : kSideCustomers[0];
    trolleyStart_ = windowPoint(trolley.trolley.x, trolley.trolley.y);
    trolley_front = createSprite(shelf_row, "front.png", trolleyStart_, 13);
    trolley_front->setScale(1.15f);
    trolley_front->setName("trolley_front");
    trolley_back = createSprite(shelf_row, "back.png", trolleyStart_, 11);
    trolley_back->setScale(1.15f);
    trolley_back->setName("trolley_back");
}

void Vegetable::buildList() {
    list_panel = addScaled(this, "vagetable_view_panel.png", 512, kListY);
    list_panel->setName("list_panel");
    for (int k = 0; k < kListSize; ++k) {
        list_circles[k] = createSprite(this, "vagetable_view_circle.png", windowPoint(kListX[k], kListY));
        list_circles[k]->setScale(0.0f);
        list_circles[k]->setName(indexed("list_circles", k));
    }
    // The shuffle has to come before the loop below, which takes entries 1 to 5 of `pannel` as
    // this visit's list. Entry 0 is skipped.
    drawList();
    for (int k = 0; k < kListSize; ++k) {
        listKinds_[k] = pannel[k + 1];
        list_goods[k] = createSprite(this, listKinds_[k], windowPoint(kListX[k], kListY));
        list_goods[k]->setScale(0.0f);
        list_goods[k]->setName(indexed("list_goods", k));
    }
    // The list pops in entry by entry.
    for (int k = 0; k < kListSize; ++k) {
        for (engine::Sprite* piece : {list_circles[k], list_goods[k]}) {
            piece->runAction(engine::Sequence::create(engine::DelayTime::create((k + 1) * 0.2f),
                                                      engine::ScaleTo::create(0.3f, 1.0f)));
        }
    }
}

// The list order lives in `pannel` and is shuffled further on every visit. Entry 0 and the empty
// entry 32 never move; the number of passes is itself drawn (up to 31).
void Vegetable::drawList() {
    engine::Random& random = engine::Director::instance().random();
    // This first draw only decides whether to shuffle at all: 0 leaves the order of the last
    // visit, while any other value gives one pass, whatever its size.
    uint32_t n = random.next() % 32;
    if (n == 0) return;
    shuffleListOnce();
    uint32_t passes = 1;
    while (true) {
        n = random.next() % 32;
        // The limit is drawn anew before each further pass. After one pass, a draw of 5 allows a
        // second; a draw of 2 then stops, since 2 >= 2. As n is at most 31, the loop must end by
        // the 31st pass.
        if (passes >= n) break;
        shuffleListOnce();
        ++passes;
    }
}

void Vegetable::shuffleListOnce() {
    engine::Random& random = engine::Director::instance().random();
    for (int p = 1; p <= 30; ++p) {
        // The offset runs from 0 to 31 - p, so p + k never goes beyond 31: at p = 30 it is 0 or 1,
        // which reaches entry 31 at most. An offset of 0 leaves the entry where it is.
        uint32_t k = random.next() % static_cast<uint32_t>(32 - p);
        if (k != 0) std::swap(pannel[p], pannel[p + k]);
    }
}

void Vegetable::DisableKeyBack() {
    if (key_listener) key_listener->setEnabled(false);
}

void Vegetable::Start_Vocal() {
    playEffect(kFirstLine);
    // The second line is timed from the start of the first, not chained to its end, so a recording
    // of another length needs a new kSecondLineDelay.
    after(kSecondLineDelay, [] { playEffect(kSecondLine); });
}

// --- touches -------------------------------------------------------------------------------------

bool Vegetable::onTouchesBegan(engine::Touch* touch) {
    // Forgets any earlier good first, so a touch that is refused or hits nothing cannot drag or
    // release it.
    held_good = kNoGood;
    Vec2 point = touchPoint(touch);
    if (!touchGate(point)) return true;

    // An active arrow takes the touch even while a walk is running, so the tap does not fall
    // through to a good behind it. A faded arrow lets it through.
    if (next_button->opacity() == kArrowActive && next_button->boundingBox().containsPoint(point)) {
        if (walk_timer->numberOfRunningActions() == 0) startWalk(true);
        return true;
    }
    if (prev_button->opacity() == kArrowActive && prev_button->boundingBox().containsPoint(point)) {
        if (walk_timer->numberOfRunningActions() == 0) startWalk(false);
        return true;
    }
    // Once all five are ticked the goods stay where they are until the overlay comes.
    if (listComplete_) return true;
    // The row scrolls, so the touch is converted to its coordinates; the arrows above are tested
    // in the layer's own. Opacity 255 is required here, on moving and on release alike.
    int i = goodAt(shelf_row->convertToNodeSpace(touch->location));
    if (i != kNoGood && goods[i]->opacity() == 255) pickUp(i);
    return true;
}

void Vegetable::onTouchesMoved(engine::Touch* touch) {
    if (!holding || held_good == kNoGood || isCompleted()) return;
    engine::Sprite* item = goods[held_good];
    if (item->opacity() != 255) return;
    setShadowVisible(held_good, false);
    item->setLocalZOrder(kHeldZ);
    // The position is set in the row's space, the same one goods_home uses, so a good can be sent
    // home from here without conversion.
    item->setPosition(shelf_row->convertToNodeSpace(touch->location));
}

void Vegetable::onTouchesEnded(engine::Touch* touch) {
    holding = false;
    // Comes before the completion check so that lifting the finger silences the walk even when the
    // activity is already complete.
    stopWalkSound();
    if (isCompleted()) {
        held_good = kNoGood;
        return;
    }
    Vec2 point = touchPoint(touch);
    // The arrows are told of the release wherever the touch began, so dragging a good onto one
    // reaches releaseOnArrow too; the good itself is judged afterwards.
    if (next_button->boundingBox().containsPoint(point)) releaseOnArrow(true);
    if (prev_button->boundingBox().containsPoint(point)) releaseOnArrow(false);
    releaseHeldGood();
}

std::optional<ActivityFrame::NextMove> Vegetable::nextMove() const {
    // Offers nothing while a good is held, the list is done or the row is moving, since places
    // worked out now would soon be out of date.
    if (holding || listComplete_ || walk_timer->numberOfRunningActions() > 0) return std::nullopt;
    auto inLayer = [this](Vec2 inRow) { return convertToNodeSpace(shelf_row->convertToWorldSpace(inRow)); };
    auto wanted = [this](int i) {
        for (int k = 0; k < kListSize; ++k)
            if (!list_ticks[k]->isVisible() && listKinds_[k] == goodsPicture_[i]) return true;
        return false;
    };
    const Vec2 trolley = inLayer(trolley_front->position());
    // Of the goods still on the list, the one nearest the trolley.
    int nearest = kNoGood;
    float gap = 0.0f;
    for (int i = 0; i < kShelfGoodsCount; ++i) {
        const engine::Sprite* item = goods[i];
        if (inTrolley_[i] || item->opacity() != 255 || item->numberOfRunningActions() > 0 || !wanted(i))
            continue;
        const float d = std::abs(inLayer(item->position()).x - trolley.x);
        // Distance counts along x only, the direction in which the row scrolls. Goods at 300 and
        // then 180 from the trolley leave gap at 180; on a tie the lower index stays.
        if (nearest == kNoGood || d < gap) nearest = i, gap = d;
    }
    if (nearest == kNoGood) return std::nullopt;
    int ticks = 0;
    for (const engine::Sprite* tick : list_ticks) ticks += tick->isVisible() ? 1 : 0;
    const Vec2 at = inLayer(goods[nearest]->position());
    const float onScreen = convertToWorldSpace(at).x;
    // The wide layout can scale the layer, so x is taken to world space before it is compared with
    // the window. Drags get even numbers and arrow taps odd ones: with three ticks, 6 or 7.
    if (onScreen >= 0.0f && onScreen <= windowWidth()) return dragFrom(2 * ticks, at, trolley);
    // On another page: the arrow that walks towards it.
    const engine::Sprite* arrow = at.x > trolley.x ? next_button : prev_button;
    if (arrow->opacity() != kArrowActive) return std::nullopt;
    const engine::Rect box = arrow->boundingBox();
    return tapOn(2 * ticks + 1, {box.midX(), box.midY()});
}

// --- goods ---------------------------------------------------------------------------------------

int Vegetable::goodAt(Vec2 inRow) const {
    // Where boxes overlap the lowest index wins, whatever is drawn in front. Goods already in the
    // trolley are found as well, so they can be picked up again.
    for (int i = 0; i < kShelfGoodsCount; ++i)
        if (goods[i]->boundingBox().containsPoint(inRow)) return i;
    return kNoGood;
}

void Vegetable::pickUp(int i) {
    setShadowVisible(i, false);
    // The customer may be null when Which_char was out of range, so the callback checks before
    // queueing the idle.
    after(1.33f, [this] {
        if (customer) customer->addAnimation(kCustomerTrack, "Idle_EB", false, 0.0f);
    });
    TapSound();
    goods[i]->setLocalZOrder(kHeldZ);
    held_good = i;
    holding = true;
}

// Every release of a held good is a drop or a return, wherever the finger is: a good that the row
// scrolled away from under a still finger is judged where it stands.
void Vegetable::releaseHeldGood() {
    const int i = held_good;
    // Cleared before judging, so a second release finds nothing to drop; the local copy carries
    // the index on.
    held_good = kNoGood;
    if (i == kNoGood || goods[i]->opacity() != 255) return;
    bool onTrolley = goods[i]->boundingBox().intersectsRect(trolley_front->boundingBox());
    // Both conditions are needed: a good that is not on the list goes to rejectGood even when it
    // lies on the trolley, and bounces off there.
    if (onTrolley && isListed(goodsPicture_[i]))
        dropInTrolley(i);
    else
        rejectGood(i);
}

bool Vegetable::isListed(const std::string& picture) const {
    // Compares pictures, not indices, so any shelf good with a listed picture counts. Ticks are
    // not looked at: a second good of a kind already ticked is accepted too.
    for (const std::string& kind : listKinds_)
        if (kind == picture) return true;
    return false;
}

void Vegetable::dropInTrolley(int i) {
    engine::Sprite* item = goods[i];
    trolley_contents.insert(i);
    inTrolley_[i] = true;
    // The release has already cleared held_good, but right_sign reads the good from it, so it is
    // set again just for that call.
    held_good = i;
    right_sign();
    held_good = kNoGood;
    after(0.5f, [] { playEffect(kPutSound); });
    auto burst = engine::ParticleSystem::create("ToolCompleteParticle.plist");
    burst->setPosition(centreOf(trolley_front));
    trolley_front->addChild(std::move(burst), 0);
    after(0.82f, [this] {
        playEffect(kToolComplete);
        for (engine::Sprite* arrow : {next_button, prev_button}) {
            arrow->runAction(
                engine::Repeat::create(engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.1f),
                                                                engine::ScaleTo::create(0.3f, 1.0f)),
                                       3));
        }
    });
    item->stopAllActions();
    // Moves to 30 above the trolley's place, then hops 20 further up, so the good rests 50 above
    // it.
    Vec2 into{trolley_front->positionX(), trolley_front->positionY() + 30};
    item->runAction(engine::Sequence::create(engine::MoveTo::create(0.6f, into),
                                             engine::JumpBy::create(0.6f, {0, 20}, 80, 1)));
    // The move and the hop take 0.6 + 0.6 = 1.2 s, so the lock outlasts them by 0.1 s. Change them
    // together.
    lockTouchFor(1.3f);
    touch_lock->runAction(engine::DelayTime::create(1.3f));
    item->setLocalZOrder(kTrolleyZ);
}

void Vegetable::rejectGood(int i) {
    engine::Sprite* item = goods[i];
    after(0.5f, [] { playEffect(kWrongPut); });
    // Ends whatever still moves the good, such as the hop into the trolley, so that it cannot pull
    // against the way home.
    item->stopAllActions();
    item->setLocalZOrder(1);
    const Vec2 home = goods_home[i];
    const Vec2 below{item->positionX(), -100};
    if (goodsPicture_[i] == kBanana) {
        // A banana always drops below the screen and regrows on its shelf.
        item->runAction(engine::Spawn::create(
            ZorderLocal::create(2),
            engine::Sequence::create(engine::MoveTo::create(0.9f, below), engine::MoveTo::create(0.0f, home),
                                     engine::ScaleTo::create(0.0f, 0.0f),
                                     engine::ScaleTo::create(0.9f, bananaScale()))));
        item->runAction(engine::Sequence::create(engine::DelayTime::create(1.8f), ZorderLocal::create(1)));
    } else {
        // Reached on the trolley only by a good that is not listed. It is home after 0.3 + 0.3 =
        // 0.6 s without changing size; the other branch falls, jumps home unseen at scale 0 and
        // regrows, 1.8 s in all.
        if (item->boundingBox().intersectsRect(trolley_front->boundingBox())) {
            // Bounces off the trolley and goes back to its shelf.
            item->runAction(engine::Spawn::create(
                ZorderLocal::create(kTrolleyZ),
                engine::Sequence::create(engine::MoveTo::create(0.3f, trolley_front->position()),
                                         engine::MoveTo::create(0.3f, home))));
        } else {
            item->runAction(engine::Spawn::create(
                ZorderLocal::create(2), engine::Sequence::create(engine::MoveTo::create(0.9f, below),
                                                                 engine::MoveTo::create(0.0f, home),
                                                                 engine::ScaleTo::create(0.0f, 0.0f),
                                                                 engine::ScaleTo::create(0.9f, 1.0f))));
        }
        item->runAction(
            engine::Sequence::create(engine::DelayTime::create(1.7f), engine::CallFunc::create([this, i] {
                                         goods[i]->setLocalZOrder(1);
                                         setShadowVisible(i, true);
                                     })));
    }
    // Covers the longest return, 0.9 s falling plus 0.9 s regrowing, with 0.1 s to spare.
    lockTouchFor(1.9f);
    touch_lock->runAction(engine::DelayTime::create(1.9f));
    item->setOpacity(255);
    // A good taken back out of the trolley no longer rides with it.
    trolley_contents.erase(i);
    inTrolley_[i] = false;
}

void Vegetable::setShadowVisible(int i, bool visible) {
    // Maps goods 2, 3 and 4 to shadows 0, 1 and 2. For any other good, k falls outside that range
    // and the call does nothing, so callers need not check.
    int k = i - kFirstCupcake;
    if (k >= 0 && k < 3 && cupcake_shadows[k]) cupcake_shadows[k]->setVisible(visible);
}

void Vegetable::right_sign() {
    if (held_good == kNoGood) return;
    // The loop does not stop at the first match, so every list entry with this picture gets its
    // tick.
    for (int k = 0; k < kListSize; ++k)
        if (goodsPicture_[held_good] == listKinds_[k]) list_ticks[k]->setVisible(true);
    for (engine::Sprite* tick : list_ticks)
        if (!tick->isVisible()) return;
    finishList();
}

void Vegetable::finishList() {
    // Set first, because hiding the ticks below makes the entries look open again to nextMove;
    // this flag keeps it, and any new pick-up, from acting on that.
    listComplete_ = true;
    for (int k = 0; k < kListSize; ++k) {
        list_goods[k]->setVisible(false);
        list_circles[k]->setVisible(false);
        list_ticks[k]->setVisible(false);
    }
    list_panel->setPosition(kParked);
    // Waits until the last good has settled in the trolley, which takes 1.2 s from the drop.
    after(1.5f, [this] {
        auto burst = engine::ParticleSystem::create("PhaseCompleteParticle.plist");
        WindowRatios r = windowRatios();
        burst->setScale(0.2f * (r.rX + r.rY) / 2);
        burst->setPosition(centreOf(trolley_front));
        trolley_front->addChild(std::move(burst), 0);
    });
    after(3.0f, [this] {
        // A walk still going under the overlay would loop its sound on into the hub.
        stopWalking();
        showCompletion();
    });
}

// The timer runs on the activity itself, so stopping a good's actions does not cancel it, and
// several can run side by side.
void Vegetable::after(float seconds, std::function<void()> fn) {
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                       engine::CallFunc::create(std::move(fn))));
}
