// The living side of the hub: customers entering through the sliding doors and walking to a free
// spot, the return of a served customer, the puddle after floor cleaning, and the idle animations
// of Lumi and the yellow character.

#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "screens/hub/level_screen.h"
#include "toolkit/custom_actions.h"
#include "toolkit/hint_animation.h"
#include "toolkit/node_factories.h"
#include "toolkit/sound_cues.h"

using namespace engine;

namespace {

// Spoken once per hub object, at its first door tap; `welcome_spoken_` keeps later taps from
// repeating it.
constexpr const char* kWelcomeLine = "they want to buy some stuff from the super market let's help them.mp3";
// The left door's opacity doubles as the open or closed state. One step of 255 can't be seen, yet
// it tells door_open_close which way to slide. At other values the doors stay where they are, so
// don't fade that door.
constexpr uint8_t kDoorClosed = 255;
constexpr uint8_t kDoorOpen = 254;
const Vec2 kLeftDoorOpening{-90.0f, -75.0f};
const Vec2 kRightDoorOpening{90.0f, 75.0f};

// Skeleton files of one customer; customer `number` uses entry `number - 1`.
struct CustomerFiles {
    const char* json;
    const char* atlas;
};
constexpr CustomerFiles kCustomerFiles[3] = {
    {"Boy_Side.json", "Boy_Side.atlas"},
    {"Boy_2_Side.json", "Boy_2_Side.atlas"},
    {"Girl_Side.json", "Girl_Side.atlas"},
};

}  // namespace

// --- customers and doors --------------------------------------------------------------------------

void Level_Screen::create_couster() {
    // All three start at `kOffstageSpot` and slide in one second to `kOutsideSpot`, from x = -450
    // to -350, marked as outside so that a door tap can pick them.
    const float scale = 0.48f * windowRatios().s;
    for (int number = 1; number <= kCustomerCount; ++number) {
        const CustomerFiles& files = kCustomerFiles[number - 1];
        SkeletonAnimation* customer =
            createSkeletonAnimation(content_layer_, files.json, files.atlas, scale, kOffstageSpot, 1);
        customer->setName("customers[" + std::to_string(number) + "]");
        customer->setAnimation(1, number == 1 ? "Walk_EB" : "Idle", false);
        customer->runAction(MoveTo::create(1.0f, kOutsideSpot));
        customers_[number - 1] = customer;
        customer_outside_[number - 1] = true;
    }
}

// `current_customer_` may be one past the last customer: after customer 3 arrives it is 4,
// customerOutside(4) is false, and the search from 1 decides.
int Level_Screen::pickEnteringCustomer() const {
    // The customer whose turn it is, if they are standing outside; otherwise whoever waits outside
    // with the lowest number (a served customer may have come back out of turn). 0: nobody.
    if (customerOutside(current_customer_)) return current_customer_;
    for (int number = 1; number <= kCustomerCount; ++number)
        if (customerOutside(number)) return number;
    return 0;
}

// Lets one customer in. From the tap: the doors slide at once, the customer walks from 0.5 s to
// 2.5 s, rand_pos picks a spot at 2.5 s, and the customer stands there at about 3.5 s.
// `current_customer_` has to name the same customer all that time, because the later steps look it
// up again.
void Level_Screen::onDoorTap() {
    if (door_lock_->numberOfRunningActions() > 0) return;
    TapSound();
    if (!welcome_spoken_) {
        welcome_spoken_ = true;
        AudioEngine::instance().playEffect(kWelcomeLine);
    }

    const int entering = customers_inside_ > 2 ? 0 : pickEnteringCustomer();
    if (entering == 0) {
        // The shop is full (or nobody is left outside): the doors only open and close.
        door_open_close();
        // Dropping a pending call with the same key first leaves one closing call, 1.5 s after the
        // latest opening. Input stays off for 3 s, longer than the opening and closing together.
        unschedule("door_open_close");
        scheduleOnce(
            "door_open_close", [this](float) { door_open_close(); }, 1.5f);
        switchInputOffFor(3.0f);
        return;
    }

    current_customer_ = entering;
    customers_inside_ += 1;
    customer_outside_[entering - 1] = false;

    heroine_->clearTracks();
    heroine_->runAction(
        Sequence::create(DelayTime::create(1.0f), SetAnimation::create(heroine_, "Welcome", false)));
    if (hint_layer_) hint_layer_->HideArrowHint();
    door_open_close();
    // Hub touches are ignored for 4.2 s, a little beyond the 3.5 s entry, so no station tap or
    // scroll cuts into the walk.
    touch_lock_->runAction(DelayTime::create(4.2f));

    SkeletonAnimation* customer = customers_[entering - 1];
    customer->clearTracks();
    customer->stopAllActions();
    // These three sequences run side by side on the same customer: draw order, movement and
    // animation. The walk animation starts with the move at 0.5 s and is cleared after the same 2
    // s, so change their times together.
    customer->runAction(Sequence::create(DelayTime::create(1.0f), ZorderLocal::create(3)));
    customer->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(2.0f, kInsideDoor),
                                         CallFunc::create([this] { door_open_close(); })));
    customer->runAction(
        Sequence::create(DelayTime::create(0.5f), SetAnimation::create(customer, "Walk_EB", true),
                         DelayTime::create(2.0f), CallFunc::create([this] {
                             if (SkeletonAnimation* walking = this->customer(current_customer_))
                                 walking->clearTracks();
                         })));

    door_lock_->stopAllActions();
    // 3.5 s is the 2.5 s until rand_pos plus its 1 s walk. A second entry before that would change
    // `current_customer_` under the first one.
    door_lock_->runAction(DelayTime::create(3.5f));
    unschedule("rand_pos");
    scheduleOnce(
        "rand_pos", [this](float dt) { rand_pos(dt); }, 2.5f);
}

// Toggles the doors: each call slides them the opposite way from the last. From closed (255) the
// left door moves by (-90, -75) and becomes 254; the next call moves it by (90, 75) and back to
// 255. The moves are relative, so calls need to be at least the 0.5 s slide apart for the doors to
// end where they began.
void Level_Screen::door_open_close() {
    AudioEngine::instance().playEffect("door open.mp3");
    const uint8_t state = left_door_->opacity();
    if (state != kDoorClosed && state != kDoorOpen) return;
    const float sign = state == kDoorClosed ? 1.0f : -1.0f;
    left_door_->stopAllActions();
    right_door_->stopAllActions();
    left_door_->runAction(MoveBy::create(0.5f, kLeftDoorOpening * sign));
    right_door_->runAction(MoveBy::create(0.5f, kRightDoorOpening * sign));
    left_door_->setOpacity(state == kDoorClosed ? kDoorOpen : kDoorClosed);
}

// Second half of a door entry: reserves a random free spot for `current_customer_`, walks them
// there and scrolls the floor to show it.
void Level_Screen::rand_pos(float) {
    SkeletonAnimation* customer = this->customer(current_customer_);
    if (!customer) {
        logWarning("Level_Screen: no customer %d to send to a spot", current_customer_);
        return;
    }
    // At most three spots can be busy, so a free one always comes up; the bound only guards
    // against a broken random source.
    int spot = 0;
    for (int tries = 0; tries < 1000 && spot == 0; ++tries) {
        const int s = static_cast<int>(Director::instance().random().below(kSpotCount)) + 1;
        if (!station_busy_[s - 1]) spot = s;
    }
    // Reached with `spot` still 0 only if the random tries found nothing; it takes the lowest free
    // spot.
    for (int s = 1; s <= kSpotCount && spot == 0; ++s)
        if (!station_busy_[s - 1]) spot = s;
    if (spot == 0) {
        logWarning("Level_Screen: every customer spot is taken");
        return;
    }

    // Reserved before the walk begins, so the spot already counts as taken while the customer is
    // on the way.
    station_busy_[spot - 1] = true;
    station_customer_[spot - 1] = current_customer_;

    customer->setLocalZOrder(3);
    customer->stopAllActions();
    customer->clearTracks();
    customer->runAction(MoveTo::create(1.0f, spotWalkTarget(spot)));
    // The delay matches the one-second move above, so onCustomerArrived switches to the waiting
    // pose as the customer reaches the spot.
    customer->runAction(Sequence::create(SetAnimation::create(customer, "Walk_EB", true),
                                         DelayTime::create(1.0f),
                                         CallFunc::create([this] { onCustomerArrived(); })));

    content_layer_->stopAllActions();
    content_layer_->runAction(MoveTo::create(1.0f, {spotContentX(spot), 0.0f}));
}

void Level_Screen::seatCustomer(int number, int spot) {
    SkeletonAnimation* seated = customer(number);
    int waitingAt = 0;  // the spot a customer already inside waits at
    // Both tests are needed: handleReturn clears the busy flag but leaves the old number in
    // `station_customer_`, so a number counts only at a busy spot.
    for (int s = 1; seated && s <= kSpotCount; ++s)
        if (station_busy_[s - 1] && station_customer_[s - 1] == number) waitingAt = s;
    // The order of the tests protects the arrays: a null `seated` rejects a bad number and
    // validSpot a bad spot before either is used as an index.
    if (!seated || !validSpot(spot) || (station_busy_[spot - 1] && waitingAt != spot) ||
        (!customer_outside_[number - 1] && waitingAt == 0)) {
        logWarning("Level_Screen: customer %d cannot be seated at spot %d", number, spot);
        return;
    }
    if (waitingAt != 0 && waitingAt == spot) return;  // there already
    if (waitingAt != 0) {
        // Moved from one spot to another: the shop holds as many as before.
        station_busy_[waitingAt - 1] = false;
        station_customer_[waitingAt - 1] = 0;
        // Forgetting the choice keeps handleReturn from later freeing a spot this customer no
        // longer holds.
        if (chosen_spot_ == waitingAt) chosen_spot_ = 0;
        seated->stopAllActions();
        seated->setPosition(spotWalkTarget(spot));
        station_busy_[spot - 1] = true;
        station_customer_[spot - 1] = number;
        return;
    }
    customer_outside_[number - 1] = false;
    customers_inside_ += 1;
    station_busy_[spot - 1] = true;
    station_customer_[spot - 1] = number;
    seated->stopAllActions();
    seated->clearTracks();
    seated->setLocalZOrder(3);
    seated->setPosition(spotWalkTarget(spot));
    seated->setAnimation(1, "Idle_EB", true);
    // Leaves the turn as onCustomerArrived does, with the next number; after customer 3 it is 4,
    // which pickEnteringCustomer copes with.
    current_customer_ = number + 1;
}

void Level_Screen::onCustomerArrived() {
    if (SkeletonAnimation* customer = this->customer(current_customer_)) {
        customer->clearTracks();
        customer->stopAllActions();
        customer->setAnimation(1, "Idle_EB", true);
    }
    // Moves the turn on last, since the lookup above still needs the number of the customer who
    // has just arrived.
    current_customer_ += 1;
}

// --- return from an activity ----------------------------------------------------------------------

void Level_Screen::update(float) {
    handleReturn();
    checkRest();
    randomAnimation();
}

// Polled every frame; each global flag is cleared as it is handled, so one finished activity
// counts once.
void Level_Screen::handleReturn() {
    if (IsLevelCompleted) {
        if (hint_layer_) hint_layer_->ShowArrowHint({174.0f - 2.0f * I5_Width, 437.0f}, 0.0f, 0.5f, 1);
        IsLevelCompleted = false;
        if (validSpot(chosen_spot_)) station_busy_[chosen_spot_ - 1] = false;
        chosen_spot_ = 0;  // the spot is free; nothing refers to it any more
        if (SkeletonAnimation* served = customer(Which_char)) {
            served->setPosition(kOffstageSpot);
            // Has to come before the new move, which it would otherwise stop as well.
            served->stopAllActions();
            served->setLocalZOrder(1);
            served->runAction(MoveTo::create(1.0f, kOutsideSpot));
            customer_outside_[Which_char - 1] = true;
            // The served customer gets the next turn. With 1 and 2 inside and 1 served, the next
            // door tap brings 1 back before 3 comes in.
            current_customer_ = Which_char;
        } else {
            logWarning("Level_Screen: a finished activity names customer %d, who does not exist", Which_char);
        }
        if (customers_inside_ > 0) customers_inside_ -= 1;
    }
    if (IsWaterClean) {
        IsWaterClean = false;
        puddle_->setScale(0.0f);
    }
}

// --- idle animations ------------------------------------------------------------------------------

void Level_Screen::lumiIdleAnimation(float) {
    struct Idle {
        const char* sound;
        const char* set;
        const char* then1;
        const char* then2;
    };
    static const Idle kIdles[7] = {
        {nullptr, "Lipsing_EB", "Idle", "Idle_EB"},
        {nullptr, "Random_1", "Idle", "Idle_EB"},
        {"Random_2_1.mp3", "Random_2_1", "Random_2_2", "Random_2_3"},
        {nullptr, "Up", "Idle", "Idle_EB"},
        {"Random_3.mp3", "Random_3", "Idle", "Idle_EB"},
        {nullptr, "Right", "Idle", "Idle_EB"},
        {nullptr, "Left", "Idle", "Idle_EB"},
    };
    heroine_->stopAllActions();
    heroine_->clearTracks();
    // The bound has to equal the number of rows in `kIdles`.
    const Idle& idle = kIdles[Director::instance().random().below(7)];
    if (idle.sound) AudioEngine::instance().playEffect(idle.sound);
    heroine_->setAnimation(1, idle.set, false);
    heroine_->addAnimation(1, idle.then1, false, 0.0f);
    heroine_->addAnimation(1, idle.then2, false, 0.0f);
}

// Called every frame, so it adds to the queue only when nothing follows the current animation;
// without that test the track would grow by two entries a frame. Draws 1 and 2 both give "Idle2",
// making it twice as likely as "Happy".
void Level_Screen::randomAnimation() {
    if (!yellow_character_ || yellow_moods_.empty()) return;
    TrackEntry* current = yellow_character_->getCurrent(1);
    if (current && current->next()) return;
    const auto pick = Director::instance().random().below(static_cast<uint32_t>(yellow_moods_.size()));
    yellow_character_->addAnimation(1, yellow_moods_[pick], false, 0.0f);
    yellow_character_->addAnimation(1, "Idle", false, 0.0f);
}
