// Walking the shelf row: the arrows scroll `shelf_row` 3 points a frame while the customer, the
// trolley and what is in it keep their place on the screen.

#include "activities/produce/vegetable.h"

#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "toolkit/skeleton_utils.h"
#include "toolkit/sound_cues.h"

namespace {

const char* const kWalkSound = "walk.mp3";
const char* const kForwardStep = "continueActionNext";
const char* const kBackStep = "continueActionPrivious";
const char* const kForwardStop = "check_bg_running";
const char* const kBackStop = "check_bg_running_pre";
// A short tap walks one "Walk" cycle and this much longer.
constexpr float kShortTapExtra = 0.75f;
constexpr float kShortTapLock = 1.8f;

}  // namespace

bool Vegetable::isWalkingForward() const { return isScheduled(kForwardStep); }

bool Vegetable::isWalkingBack() const { return isScheduled(kBackStep); }

void Vegetable::charcter_Move() {
    if (!customer) return;
    static const char* const kWalks[4] = {"Walk", "Walk_EB", "Walk_Happy", "Walk_Happy_EB"};
    customer->clearTracks();
    customer->stopAllActions();
    const char* walk = kWalks[engine::Director::instance().random().next() % 4];
    customer->addAnimation(kCustomerTrack, walk, true, 0.0f);
    walk_timer->runAction(engine::DelayTime::create(GetAnimationDuration(customer, walk)));
}

// One walk at a time: a walk the other way and any stop still pending from an earlier tap end
// here, so two steps never pull the row against each other.
void Vegetable::startWalk(bool forward) {
    unschedule(kForwardStep);
    unschedule(kBackStep);
    unschedule(kForwardStop);
    unschedule(kBackStop);
    charcter_Move();
    TapSound();
    (forward ? prev_button : next_button)->setOpacity(kArrowActive);
    if (forward)
        schedule(
            kForwardStep, [this](float) { continueActionNext(); }, 0.0f);
    else
        schedule(
            kBackStep, [this](float) { continueActionPrivious(); }, 0.0f);
    stopWalkSound();
    walk_sound = engine::AudioEngine::instance().playEffect(kWalkSound, true, 1.0f, 0.0f, 1.0f);
}

// A release on an arrow ends that arrow's walk: a short tap (shorter than one walk cycle) walks on
// for a cycle and a bit with touch locked, a long press stops at once. An arrow whose walk is not
// going has nothing to end.
void Vegetable::releaseOnArrow(bool forward) {
    if (!isScheduled(forward ? kForwardStep : kBackStep)) return;
    if (walk_timer->numberOfRunningActions() > 0) {
        stepRow(forward ? -kStepPoints : kStepPoints);
        lockTouchFor(kShortTapLock);
        const char* stop = forward ? kForwardStop : kBackStop;
        unschedule(stop);
        float delay = (customer ? GetAnimationDuration(customer, "Walk") : 0.0f) + kShortTapExtra;
        if (forward)
            scheduleOnce(
                stop, [this](float) { check_bg_running(); }, delay);
        else
            scheduleOnce(
                stop, [this](float) { check_bg_running_pre(); }, delay);
        return;
    }
    unschedule(forward ? kForwardStep : kBackStep);
    setCustomerIdle("Idle_EB");
}

void Vegetable::check_bg_running() {
    unschedule(kForwardStep);
    setCustomerIdle("Idle_EB");
}

void Vegetable::check_bg_running_pre() {
    unschedule(kBackStep);
    setCustomerIdle("Idle_EB");
}

void Vegetable::stepRow(float rowDelta) {
    shelf_row->setPositionX(shelf_row->positionX() + rowDelta);
    auto ride = [rowDelta](engine::Node* node) {
        if (node) node->setPositionX(node->positionX() - rowDelta);
    };
    ride(customer);
    ride(trolley_front);
    ride(trolley_back);
    for (int i : trolley_contents) ride(goods[i]);
}

void Vegetable::continueActionNext() {
    stepRow(-kStepPoints);
    if (shelf_row->positionX() < kRowEnd) {
        shelf_row->setPositionX(kRowEnd);
        // The row has stopped; the customer walks on to the end of it on the screen.
        if (next_button->opacity() == kArrowActive) {
            next_button->setOpacity(kArrowInactive);
            stopWalkSound();
            setCustomerIdle("Idle");
        }
        if (!customer) unschedule(kForwardStep);
    }
    if (customer && customer->positionX() >= kCustomerEnd) {
        stopWalkSound();
        setCustomerIdle("Idle");
        customer->setPositionX(kCustomerEnd);
        trolley_front->setPositionX(kTrolleyEnd);
        trolley_back->setPositionX(kTrolleyEnd);
        placeTrolleyGoods();
        unschedule(kForwardStep);
    }
}

void Vegetable::continueActionPrivious() {
    stepRow(kStepPoints);
    if (shelf_row->positionX() > 0) {
        prev_button->setOpacity(kArrowInactive);
        stopWalkSound();
        shelf_row->setPositionX(0);
        setCustomerIdle("Idle_EB");
        if (customer) customer->setPosition(customer_start);
        trolley_front->setPosition(trolleyStart_);
        trolley_back->setPosition(trolleyStart_);
        placeTrolleyGoods();
        unschedule(kBackStep);
        return;
    }
    if (customer && customer->position() == customer_start) {
        stopWalkSound();
        setCustomerIdle("Idle_EB");
        customer->setPosition(customer_start);
    }
}

void Vegetable::setCustomerIdle(const char* animation) {
    if (!customer) return;
    customer->clearTrack(0);
    customer->stopAllActions();
    customer->setAnimation(kCustomerTrack, animation, true);
}

void Vegetable::placeTrolleyGoods() {
    for (int i : trolley_contents)
        goods[i]->setPosition(trolley_front->positionX(), trolley_front->positionY() + 30);
}

void Vegetable::stopWalkSound() {
    if (walk_sound != 0) engine::AudioEngine::instance().stopEffect(walk_sound);
    walk_sound = 0;
}

void Vegetable::stopWalking() {
    unschedule(kForwardStep);
    unschedule(kBackStep);
    unschedule(kForwardStop);
    unschedule(kBackStop);
    stopWalkSound();
}

void Vegetable::onExit() {
    stopWalking();
    ActivityFrame::onExit();
}
