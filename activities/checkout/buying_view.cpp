#include "activities/checkout/buying_view.h"

#include <string>

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "toolkit/custom_actions.h"
#include "toolkit/hint_animation.h"
#include "toolkit/node_factories.h"
#include "toolkit/particle_setup.h"
#include "toolkit/skeleton_utils.h"
#include "toolkit/sound_cues.h"

using engine::Vec2;

namespace {
const char* const kCashDrawer = "payment_collection";
const char* const kBillSlot = "bill (2)";
const char* const kTillFont = "Arial Rounded MT Bold";
constexpr float kTillFontSize = 120.0f;

const Vec2 kBeltHintAt{157, 320};
const Vec2 kCustomerHintAt{832, 720};
const Vec2 kScanBurstAt{163, 275};
const Vec2 kBagChute{772, 174};        // where a scanned product passes on its way to the bag
const Vec2 kBillOut{419, 230};         // the printed bill, standing out of the printer
constexpr float kProductLift = 50.0f;  // a held product is drawn above the finger
constexpr float kOffBelt = 400.0f;     // waiting products lie this far left of the belt spot

// Scanned product k rests at (2w + dx, y), w = I5_Width.
struct BagSpot {
    float dx, y;
};
const BagSpot kBagSpots[BuyingView::kMaxItems] = {{1001, 157}, {983, 157}, {942, 167}, {958, 170},
                                                  {885, 155},  {940, 160}, {940, 155}};

// The till display "00.00": tens, units, the point, tenths, hundredths.
struct TillDigit {
    const char* text;
    float x;
};
const TillDigit kTillDigits[5] = {{"0", 414}, {"0", 476}, {".", 518}, {"0", 559}, {"0", 621}};
constexpr float kTillY = 443.0f;

uint32_t randomNumber() { return engine::Director::instance().random().next(); }

std::unique_ptr<engine::FiniteTimeAction> pulse(float to) {
    return engine::Sequence::create(engine::ScaleTo::create(0.2f, to), engine::ScaleTo::create(0.2f, 1.0f));
}
}  // namespace

const activity::Entry& BuyingView::tableEntry() {
    static const activity::Entry kEntry = {
        .which_level = 1,
        .className = "BuyingView",
        .createScene = &BuyingView::createScene,
        .pictures = &BuyingView::picturesShown,
        .startLock = activity::StartLock::Gate,
        .startLockSeconds = 3.0f,
        .instruction = "let's scan the things.mp3",
        .background = "Buyingview_BG.png",
        .touchLockIsBackground = true,
        .hintZ = 100,
        .customer = {.kind = activity::Customer::ByWhichChar,
                     .position = {830, 29},
                     .idleList = {"Down", "Idle", "Idle_EB", "Idle", "Happy6", "Idle_EB", "Laugh", "Idle_EB",
                                  "Idle_EB"},
                     .followUps = {"Idle", "Idle_EB"},
                     .voice = activity::VoicePattern::PrefixName},
        .popupScaleX = 0.95f,
    };
    return kEntry;
}

std::vector<std::string> BuyingView::picturesShown() {
    std::vector<std::string> pictures = {
        "Buyingview_strip3.png",
        "Buyingview_belt1.png",
        "Buyingview_belt2.png",
        "Buyingview_belt3.png",
        "Buyingview_bill-count-machine.png",
        "Buyingview_Machine.png",
        "Buyingview_light.png",
        "Buyingview_Billmachine_up.png",
        "Buyingview_Bill2.png",
    };
    // The belt's products are drawn at random: every one, on the belt and in the hand.
    for (int id = 1; id <= kProductKinds; ++id) pictures.push_back(beltPicture(id));
    for (int id = 1; id <= kProductKinds; ++id) pictures.push_back(heldPicture(id));
    // The checkout opens the cash drawer on top of itself (found by name, as it opens it).
    if (const activity::Entry* drawer = activity::findByClass("payment_collection");
        drawer && drawer->pictures) {
        const std::vector<std::string> more = drawer->pictures();
        pictures.insert(pictures.end(), more.begin(), more.end());
    }
    return pictures;
}

std::unique_ptr<engine::Scene> BuyingView::createScene() { return createSceneWith<BuyingView>(); }

std::string BuyingView::beltPicture(int id) { return "Buyingview_object" + std::to_string(id) + "_1.png"; }

std::string BuyingView::heldPicture(int id) { return "Buyingview_object" + std::to_string(id) + ".png"; }

// --- creation ------------------------------------------------------------------------------------

void BuyingView::Create_PlayArea() {
    // The hub switches all input off around its push; the counter wants it back at once and
    // locks itself through its own listener.
    engine::Director::instance().eventDispatcher().setEnabled(true);

    createSettingsButton();
    if (createCustomer()) HideSlot(customer, kBillSlot);  // the bill in the hand shows on delivery

    buildCounter();
    if (hint_layer) hint_layer->ShowArrowHint(kBeltHintAt, 0.0f, 3.0f, 1);
    buildTill();
    drawProducts();
    scheduleOnce(
        "BeltAction", [this](float) { BeltAction(); }, 2.0f);
    fillBagSpots();
}

void BuyingView::buildCounter() {
    beltStrip_ = createSprite(this, "Buyingview_strip3.png", Vec2{557, 97}, 1);
    beltStrip_->setName("belt_strip");
    belt = createSprite(this, "Buyingview_belt1.png", Vec2{362, 140}, 1);
    belt->setName("belt");
    createSprite(this, "Buyingview_bill-count-machine.png", Vec2{339, 306}, 1)->setName("till");
    createSprite(this, "Buyingview_Machine.png", Vec2{469, 224}, 1)->setName("scanner");
    scanner_light = createSprite(this, "Buyingview_light.png", Vec2{300, 330}, 1);
    scanner_light->setName("scanner_light");
    scanner_light->setAnchorPoint({0.9f, 0.8f});
    scanner_light->setVisible(false);
    createSprite(this, "Buyingview_Billmachine_up.png", Vec2{417, 178}, 2)->setName("bill_printer");
    // The bill waits flat inside the printer until it is printed.
    bill = createSprite(this, "Buyingview_Bill2.png", Vec2{419, 123}, 1);
    bill->setName("bill");
    bill->setAnchorPoint({0.5f, 0.0f});
    bill->setScale(1.0f, 0.0f);

    // The belt runs the width of the wide counter.
    if (isIphone5) {
        beltStrip_->setScaleX(beltStrip_->scaleX() * 1.25f);
        belt->setScaleX(belt->scaleX() * 1.25f);
    }
}

void BuyingView::buildTill() {
    for (int k = 0; k < 5; ++k) {
        auto label = engine::Label::createWithSystemFont(kTillDigits[k].text, kTillFont, kTillFontSize, {},
                                                         engine::TextAlignment::Left);
        label->setTextColor({0, 0, 0, 255});
        label->setPosition(windowPoint(kTillDigits[k].x, kTillY));
        label->setName("till_digits[" + std::to_string(k) + "]");
        till_digits[k] = addChild(std::move(label), 2);
    }
}

void BuyingView::drawProducts() {
    item_count = 4 + static_cast<int>(randomNumber() % 4);
    item_ids.fill(-1);
    // Redraw until item_count different products are in (13 kinds, at most 7 wanted).
    int written = 0;
    while (written < item_count) {
        int id = static_cast<int>(randomNumber() % kProductKinds) + 1;
        bool taken = false;
        for (int k = 0; k < written; ++k) taken = taken || item_ids[k] == id;
        if (!taken) item_ids[written++] = id;
    }

    current_item = 0;
    belt_spot = {150, 195};
    for (int k = 1; k <= item_count; ++k) {
        items[k] =
            createSprite(this, beltPicture(item_ids[k - 1]), Vec2{belt_spot.x - kOffBelt, belt_spot.y}, 1);
        items[k]->setName("items[" + std::to_string(k) + "]");
    }
}

void BuyingView::fillBagSpots() {
    const float w = static_cast<float>(I5_Width);
    for (int k = 1; k <= kMaxItems; ++k) bag_spots[k] = {2 * w + kBagSpots[k - 1].dx, kBagSpots[k - 1].y};
}

// --- the belt and the till -----------------------------------------------------------------------

void BuyingView::BeltAction() {
    scanner_light->setVisible(false);
    belt->runAction(engine::Animate::create(
        {"Buyingview_belt2.png", "Buyingview_belt3.png", "Buyingview_belt1.png"}, 0.3f, false));
    if (current_item < item_count) {
        current_item += 1;
        items[current_item]->runAction(engine::MoveTo::create(1.0f, belt_spot));
        return;
    }

    // Everything is scanned: the cash drawer goes on top. This scene's timers wait while it is
    // shown, so the bill comes out 1.5 s after the child is back and touch opens at 2.0 s.
    if (auto drawer = activity::createScene(kCashDrawer)) {
        engine::Director::instance().pushScene(std::move(drawer));
    } else {
        engine::logError("BuyingView: no cash drawer scene; the bill is printed straight away");
    }
    scheduleOnce(
        "Billgenerate", [this](float) { Billgenerate(); }, 1.5f);
    Touch_Method(2.0f);
}

void BuyingView::updateTill() {
    till_digits[0]->setString(std::to_string(randomNumber() % 3));
    till_digits[1]->setString(std::to_string(randomNumber() % 10));
    playEffect("currency count.mp3");
    till_digits[3]->setString(std::to_string(randomNumber() % 10));
    till_digits[4]->setString(std::to_string(randomNumber() % 10));
}

void BuyingView::Billgenerate() {
    billPrinted_ = true;
    playEffect("bill come out from machine.mp3");
    bill->runAction(engine::ScaleTo::create(0.0f, 1.0f, 1.0f));
    bill->runAction(engine::MoveTo::create(1.0f, kBillOut));
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                       engine::CallFunc::create([this] { startBillPulse(); })));
}

void BuyingView::startBillPulse() {
    // Touch is back before the pulse is due: a bill already in the child's fingers (or in the
    // customer's hand) must not start throbbing.
    if (drag_mode == 2 || billTaken_ || billDelivered_) return;
    bill->runAction(engine::RepeatForever::create(pulse(1.1f)));
}

void BuyingView::pulseScannerLight() {
    scanner_light->stopAllActions();  // one pulse, however often a product is picked up
    scanner_light->setScale(1.0f);
    scanner_light->setVisible(true);
    scanner_light->runAction(engine::RepeatForever::create(pulse(0.9f)));
}

std::optional<ActivityFrame::NextMove> BuyingView::nextMove() const {
    if (drag_mode != 0) return std::nullopt;
    if (engine::Sprite* product = currentProduct()) {
        if (product->opacity() == 255 && product->numberOfRunningActions() == 0)
            return dragFrom(current_item, product->position(),
                            {kScannerWindow.midX(), kScannerWindow.midY()});
        return std::nullopt;
    }
    // The bill stands on its bottom edge; it can be taken once it has risen out of the printer.
    if (!billPrinted_ || billDelivered_ || bill->position().distance(kBillOut) > 0.5f) return std::nullopt;
    return dragFrom(kMaxItems + 1, bill->position() + Vec2{0, bill->contentSize().height / 2},
                    {kCustomerHand.midX(), kCustomerHand.midY()});
}

// --- input ---------------------------------------------------------------------------------------

engine::Sprite* BuyingView::currentProduct() const {
    if (current_item < 1 || current_item > item_count) return nullptr;
    return items[current_item];
}

bool BuyingView::onTouchesBegan(engine::Touch* touch) {
    if (!touchGate(touchPoint(touch))) return true;
    Vec2 point = touchPoint(touch);
    if (!takeProduct(point)) takeBill(point);
    return true;
}

bool BuyingView::takeProduct(Vec2 point) {
    engine::Sprite* product = currentProduct();
    if (!product || !product->boundingBox().containsPoint(point) || product->opacity() != 255) return false;
    TapSound();
    if (hint_layer) hint_layer->HideArrowHint();
    // Picking it up ends its ride in and any return still under way.
    product->stopAllActions();
    product->setPosition(point.x, point.y + kProductLift);
    product->setLocalZOrder(5);
    product->setTexture(heldPicture(item_ids[current_item - 1]));
    drag_mode = 1;
    pulseScannerLight();
    HideUi();
    return true;
}

bool BuyingView::takeBill(Vec2 point) {
    // Until it is printed the bill lies flat in the printer; once delivered it is in the hand.
    if (!billPrinted_ || billDelivered_ || !bill->boundingBox().containsPoint(point)) return false;
    TapSound();
    bill->stopAllActions();
    bill->setScale(1.0f);
    billTaken_ = true;
    if (hint_layer) hint_layer->ShowArrowHint(kCustomerHintAt, 0.0f, 0.1f, 1);
    drag_mode = 2;
    bill->setLocalZOrder(10);
    bill->setPosition(point);
    HideUi();
    return true;
}

void BuyingView::onTouchesMoved(engine::Touch* touch) {
    Vec2 point = touchPoint(touch);
    if (drag_mode == 1)
        moveProduct(point);
    else if (drag_mode == 2)
        moveBill(point);
}

void BuyingView::moveProduct(Vec2 point) {
    engine::Sprite* product = currentProduct();
    if (!product) {
        drag_mode = 0;
        return;
    }
    product->setPosition(point.x, point.y + kProductLift);
    // The finger, not the picture, has to pass the scanner window.
    if (kScannerWindow.containsPoint(point)) scan(product);
}

void BuyingView::scan(engine::Sprite* product) {
    scanner_light->stopAllActions();
    product->setOpacity(kScanned);
    scanner_light->setScale(1.0f);
    scanner_light->runAction(
        engine::Sequence::create(engine::Repeat::create(pulse(0.9f), 4), engine::Hide::create()));
    playEffect("Barcode scanner.mp3");
    drag_mode = 0;
    Touch_Method(3.0f);
    if (particle_layer) particle_layer->ResetParticle(false, kScanBurstAt, 1.0f);
    ShowUi();

    const Vec2 bagSpot = bag_spots[current_item];
    product->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.0f), engine::CallFunc::create([this] { updateTill(); }),
        engine::MoveTo::create(0.5f, kBagChute),
        engine::Spawn::create(SoundAction::create("object exit.mp3", 0.42f, 0),
                              engine::MoveTo::create(0.5f, bagSpot))));
    scheduleOnce(
        "BeltAction", [this](float) { BeltAction(); }, 2.5f);
}

void BuyingView::moveBill(Vec2 point) {
    bill->setPosition(point);
    if (!kCustomerHand.containsPoint(point)) return;
    // Without a customer (a Which_char the hub never sends) the hand alone decides, so the
    // child is not left holding a bill nobody can take.
    if (customer && !bill->boundingBox().intersectsRect(customer->boundingBox())) return;
    deliverBill();
}

void BuyingView::deliverBill() {
    billDelivered_ = true;
    bill->stopAllActions();
    bill->setScale(0.0f);
    playEffect("currency put in hand.mp3");
    drag_mode = 0;
    if (hint_layer) hint_layer->HideArrowHint();
    if (customer) {
        ShowSlot(customer, kBillSlot);
        customer->clearTracks();
        customer->setAnimation(kCustomerTrack, "Happy6", false);
        customer->addAnimation(kCustomerTrack, "Happy2", false, 0.0f);
    }
    ShowUi();
    runAction(engine::Sequence::create(engine::DelayTime::create(2.0f),
                                       engine::CallFunc::create([this] { showCompletion(); })));
    // The customer is served from this moment: leaving through the popup now still sends them home.
    IsLevelCompleted = true;
}

void BuyingView::onTouchesEnded(engine::Touch* touch) {
    if (drag_mode == 2) {
        Touch_Method(0.5f);
        bill->runAction(engine::Sequence::create(
            engine::EaseBackOut::create(engine::MoveTo::create(0.45f, kBillOut)), ZorderLocal::create(1)));
        drag_mode = 0;
        ShowUi();
        return;
    }
    if (drag_mode == 1) {
        Touch_Method(0.5f);
        if (engine::Sprite* product = currentProduct()) {
            product->runAction(engine::Sequence::create(
                engine::EaseBackOut::create(engine::MoveTo::create(0.45f, belt_spot)),
                ZorderLocal::create(1)));
            product->runAction(
                engine::Sequence::create(engine::DelayTime::create(0.5f),
                                         ImageChange::create(beltPicture(item_ids[current_item - 1]), 0.0f)));
        }
        scanner_light->setVisible(false);
        drag_mode = 0;
        ShowUi();
    }
}
