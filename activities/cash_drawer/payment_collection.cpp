#include "activities/cash_drawer/payment_collection.h"

#include <algorithm>
#include <string>

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "toolkit/custom_actions.h"
#include "toolkit/node_factories.h"
#include "toolkit/particle_setup.h"
#include "toolkit/sound_cues.h"

using engine::Vec2;

namespace {

// The pieces the customer hands over, numbered 1 to 6: three notes, then three coins. Positions
// and compartments are window-scaled.
struct Piece {
    const char* picture;
    Vec2 start;
    float rotation;
    int z;
    engine::Rect compartment;  // origin, width, height
    Vec2 flyTo;
};
const Piece kMoney[payment_collection::kPieces] = {
    {"payment_collection_money_4.png", {435, 656}, 90, 1, {120, 132, 100, 350}, {183, 223}},
    {"payment_collection_money_5.png", {497, 626}, 90, 1, {274, 116, 100, 350}, {346, 223}},
    {"payment_collection_money_6.png", {594, 655}, 90, 1, {440, 146, 100, 350}, {485, 223}},
    {"payment_collection_money_1.png", {594, 655}, 0, 2, {609, 85, 300, 90}, {745, 126}},
    {"payment_collection_money_2.png", {386, 625}, 0, 2, {602, 222, 300, 90}, {732, 262}},
    {"payment_collection_money_3.png", {501, 587}, 0, 2, {596, 359, 300, 90}, {725, 406}},
};
bool isCoin(int number) { return number >= 4; }

// Which pieces each payment case hands over (index = piece number).
constexpr bool kShown[4][payment_collection::kPieces + 1] = {
    {false, true, true, true, true, true, true},     // case 1: all six
    {false, true, true, false, false, true, true},   // case 2: notes 1, 2 and coins 5, 6
    {false, false, false, true, false, true, true},  // case 3: note 3 and coins 5, 6
    {false, true, true, true, false, false, false},  // case 4: the three notes
};

// The money already in the drawer, in the drawer's own space; it never changes.
struct Stack {
    const char* picture;
    std::initializer_list<Vec2> at;
};
const Stack kDrawerMoney[] = {
    {"payment_collection_money_4.png", {{166, 418}, {160, 372}, {153, 325}, {149, 276}, {140, 227}}},
    {"payment_collection_money_5.png", {{303, 418}, {300, 372}, {297, 325}, {294, 276}, {291, 227}}},
    {"payment_collection_money_6.png", {{440, 418}, {437, 372}, {434, 325}, {431, 276}, {428, 227}}},
    {"payment_collection_money_3.png",
     {{571, 443}, {608, 455}, {631, 429}, {663, 456}, {693, 429}, {726, 456}, {750, 429}, {775, 457}}},
    {"payment_collection_money_2.png",
     {{579, 309}, {608, 288}, {638, 316}, {673, 289}, {701, 318}, {736, 291}, {768, 320}, {797, 290}}},
    {"payment_collection_money_1.png",
     {{587, 180}, {623, 152}, {650, 180}, {686, 156}, {726, 180}, {762, 156}, {794, 182}, {822, 161}}},
};
}  // namespace

const activity::Entry& payment_collection::tableEntry() {
    static const activity::Entry kEntry = {
        // Pushed by the checkout on top of itself; it pops itself when the cash is in.
        .which_level = 0,
        .className = "payment_collection",
        .createScene = &payment_collection::createScene,
        .pictures = &payment_collection::picturesShown,
        .keyListener = activity::KeyListener::RegisteredLater,
        .gate = activity::TouchGate::Dispatcher,
        .instruction = "it's billing time collect the cash.mp3",
        .background = "payment_collection_bg.png",
        .touchLockIsBackground = true,
        .particleZ = 101,
        // Placed by the drawer itself: 130 points left of the wide shift, 13 lower.
        .settingsButton = {.z = 20},
        // No customer, no hint layer; the drawer is narrowed to 0.8.
        .wide = {.layerScaleX = 0.8f},
        .completion = {.overlay = activity::Overlay::None, .flag = activity::CompletionFlag::None},
    };
    return kEntry;
}

std::vector<std::string> payment_collection::picturesShown() {
    return {
        "payment_collection_drover.png",  "payment_collection_money_1.png", "payment_collection_money_2.png",
        "payment_collection_money_3.png", "payment_collection_money_4.png", "payment_collection_money_5.png",
        "payment_collection_money_6.png", "payment_collection_up-part.png",
    };
}

std::unique_ptr<engine::Scene> payment_collection::createScene() {
    return createSceneWith<payment_collection>();
}

int payment_collection::neededFor(int paymentCase) {
    int needed = 0;
    for (int k = 1; k <= kPieces; ++k) needed += shownIn(paymentCase, k) ? 1 : 0;
    return needed;
}

bool payment_collection::shownIn(int paymentCase, int number) {
    if (paymentCase < 1 || paymentCase > 4 || number < 1 || number > kPieces) return false;
    return kShown[paymentCase - 1][number];
}

engine::Rect payment_collection::windowRect(float x, float y, float width, float height) const {
    Vec2 origin = windowPoint(x, y);
    Vec2 size = windowPoint(width, height);
    return {origin.x, origin.y, size.x, size.y};
}

engine::Rect payment_collection::compartment(int number) const {
    const engine::Rect& r = kMoney[number - 1].compartment;
    return windowRect(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

Vec2 payment_collection::flyTo(int number) const {
    return windowPoint(kMoney[number - 1].flyTo.x, kMoney[number - 1].flyTo.y);
}

Vec2 payment_collection::startPosition(int number) const {
    return windowPoint(kMoney[number - 1].start.x, kMoney[number - 1].start.y);
}

// --- creation ------------------------------------------------------------------------------------

void payment_collection::Create_PlayArea() {
    wide_offset = isIphone5 ? kWideShift : 0.0f;
    payment_parti = particle_layer;
    buildDrawer();
    buildMoney();

    if (createSettingsButton()) {
        Vec2 corner = windowPoint(51, 713);
        settings_button->setPosition(corner.x - wide_offset, corner.y - 13);
    }
    scheduleUpdate();
}

void payment_collection::buildDrawer() {
    drawer_ = createSprite(this, "payment_collection_drover.png", windowPoint(512, 241), 0);
    drawer_->setName("drawer");
    for (const Stack& stack : kDrawerMoney)
        for (Vec2 at : stack.at) createSprite(drawer_, stack.picture, at);
    // Added after the drawer so that it covers the drawer as it slides shut.
    registerTop_ = createSprite(this, "payment_collection_up-part.png", windowPoint(516, 628), 0);
    registerTop_->setName("register_top");
}

void payment_collection::buildMoney() {
    payment_case = static_cast<int>(engine::Director::instance().random().next() % 4) + 1;
    for (int k = 1; k <= kPieces; ++k) {
        const Piece& piece = kMoney[k - 1];
        engine::Sprite* money = createSprite(this, piece.picture, startPosition(k), piece.z);
        money->setRotation(piece.rotation);
        money->setName("customer_money[" + std::to_string(k) + "]");
        money->setVisible(shownIn(payment_case, k));
        customer_money[k] = money;
    }
}

// --- input ---------------------------------------------------------------------------------------

engine::Sprite* payment_collection::heldSprite() const {
    return (held_piece >= 1 && held_piece <= kPieces) ? customer_money[held_piece] : nullptr;
}

bool payment_collection::onTouchesBegan(engine::Touch* touch) {
    if (!touchGate(touchPoint(touch))) return true;
    Vec2 point = touchPoint(touch);
    // Notes before coins: where note 3 and coin 4 lie on one spot, the note is taken.
    for (int k = 1; k <= kPieces; ++k) {
        engine::Sprite* money = customer_money[k];
        // A piece dropped into its compartment is the drawer's, also while it is still flying in.
        if (placed_[k] || !money->isVisible() || !money->boundingBox().containsPoint(point)) continue;
        TapSound();
        held_piece = k;
        money->setLocalZOrder(10);
        break;
    }
    return true;
}

void payment_collection::onTouchesMoved(engine::Touch* touch) {
    engine::Sprite* money = heldSprite();
    if (!money) return;
    Vec2 point = touchPoint(touch);
    money->setPosition(point.x, point.y + kPieceLift);
    HideUi();
    // Only the piece's own compartment takes it.
    if (money->boundingBox().intersectsRect(compartment(held_piece))) placePiece(held_piece);
}

void payment_collection::placePiece(int number) {
    engine::Sprite* money = customer_money[number];
    held_piece = 0;
    ShowUi();
    money->stopAllActions();
    money->runAction(engine::Sequence::create(engine::MoveTo::create(0.25f, flyTo(number)),
                                              engine::ScaleTo::create(0.1f, 0.0f, 0.0f),
                                              engine::MoveTo::create(0.0f, kParked)));
    placed_[number] = true;
    placed_count += 1;
    if (isCoin(number)) {
        stopAllActions();
        runAction(engine::Sequence::create(engine::DelayTime::create(0.25f),
                                           SoundAction::create("Coin Put in Drawer.mp3", 0.5f, 0)));
    }
    if (particle_layer) particle_layer->ResetParticle(false, flyTo(number), 0.25f);
}

void payment_collection::onTouchesEnded(engine::Touch* touch) {
    engine::Sprite* money = heldSprite();
    if (!money) return;
    // Not dropped in its compartment: back to where it lay, and input rests for a moment.
    ShowUi();
    money->stopAllActions();
    money->runAction(engine::Sequence::create(engine::MoveTo::create(0.25f, startPosition(held_piece)),
                                              ZorderLocal::create(1)));
    lockTouchFor(0.25f);
    held_piece = 0;
}

std::optional<ActivityFrame::NextMove> payment_collection::nextMove() const {
    if (held_piece != 0 || closing_) return std::nullopt;
    for (int k = 1; k <= kPieces; ++k) {
        engine::Sprite* money = customer_money[k];
        if (placed_[k] || !money->isVisible() || money->numberOfRunningActions() > 0) continue;
        // The finger goes where the piece, drawn above it, lies in its compartment.
        const engine::Rect box = compartment(k);
        return dragFrom(placed_count, money->position(), {box.midX(), box.midY() - kPieceLift});
    }
    return std::nullopt;
}

// --- the end -------------------------------------------------------------------------------------

void payment_collection::update(float) {
    followYesToTheHub();
    if (closing_ || placed_count < neededFor(payment_case)) return;
    closing_ = true;
    playEffect("thanks for the shopping.mp3");
    scheduleOnce(
        "navigate_main", [this](float) { navigate_main(); }, 1.3f);
    closeDrawer();
}

void payment_collection::closeDrawer() {
    drawer_->stopAllActions();
    drawer_->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f),
        engine::EaseBackInOut::create(engine::MoveTo::create(0.5f, windowPoint(512, 667)))));
}

// The layer runs again while a pause popup is still on it only after Yes (No takes the popup away
// at once). The popup pops this scene in the frame its last action ends; the checkout is asked to
// go in that same frame, after it, so the two leave together and the hub shows at once.
void payment_collection::followYesToTheHub() {
    engine::Node* popup = getChildByTag(kPausePopupTag);
    if (!popup || checkoutPopped_) return;
    if (!yesAnswered_) {
        yesAnswered_ = true;
        openedByAnActivity_ = sceneUnderIsAnActivity();
    }
    if (popup->numberOfRunningActions() > 0) return;
    popTheCheckout();
}

bool payment_collection::sceneUnderIsAnActivity() const {
    const std::vector<engine::Scene*> stack = engine::Director::instance().sceneStack();
    auto own = std::find(stack.begin(), stack.end(), parent());
    if (own == stack.end() || own == stack.begin()) return false;
    for (const auto& child : (*(own - 1))->children())
        if (dynamic_cast<const ActivityFrame*>(child.get())) return true;
    return false;
}

void payment_collection::popTheCheckout() {
    checkoutPopped_ = true;
    // Only the activity that opened the drawer goes with it; anything else under it stays.
    if (openedByAnActivity_) engine::Director::instance().popScene();
}

void payment_collection::onExit() {
    // Should this scene go after Yes some other way, the checkout follows one frame later.
    if (yesAnswered_ && !checkoutPopped_) popTheCheckout();
    ActivityFrame::onExit();
}

void payment_collection::navigate_main() {
    if (popped_) return;
    popped_ = true;
    // A pause popup still on the layer has been answered Yes: the layer runs again only after an
    // answer, and No takes the popup away. Its own pop is due within 0.1 s and takes this scene;
    // a second pop here would take the checkout with it.
    if (getChildByTag(kPausePopupTag)) return;
    engine::Director::instance().popScene();
}
