// The storeroom in play: driving the van, the pick-up and the drop, and the three ways a box goes
// into its place (drag, tap-lift, hand carry).

#include <algorithm>
#include <string>

#include "activities/storeroom/storeroom_view.h"
#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "physics/body_builders.h"
#include "physics/physics_bodies.h"
#include "toolkit/hint_animation.h"
#include "toolkit/node_factories.h"
#include "toolkit/particle_setup.h"
#include "toolkit/skeleton_utils.h"
#include "toolkit/sound_cues.h"

using engine::Vec2;

namespace {

// Timer key shared by AddBox, which sets it, and removeDroppedBox, which cancels it, so a box
// taken out of play within its first second is not revealed later.
const char* const kShowDroppedBox = "showDroppedBox";
constexpr float kDriveStep = 30.0f;  // points of world per step, x W / 1024
constexpr float kDriveStepSeconds = 0.1f;
// Longer than kDriveStepSeconds, so while the finger keeps driving the next step replaces a move
// that is still running and the road glides without stopping between steps.
constexpr float kScrollMoveSeconds = 0.3f;
// Lets scrollTo replace just the scrolling move, and lets nextMove tell that the road is still
// moving.
constexpr int kScrollMoveTag = 71;
constexpr float kLiftLock = 3.0f;
constexpr float kForever = 10000.0f;

}  // namespace

// Takes the scroll offset out of a touch: with the layer at x -300, a touch at x 500 gives world x
// 800. A finger at rest on the screen therefore has a new world point once the road has moved.
Vec2 StoreroomView::toWorld(Vec2 layerPoint) const {
    return {layerPoint.x - scroll_layer->positionX(), layerPoint.y - scroll_layer->positionY()};
}

// --- touches -------------------------------------------------------------------------------------

bool StoreroomView::onTouchesBegan(engine::Touch* touch) {
    Vec2 point = touchPoint(touch);
    current_point = toWorld(point);
    if (!touchGate(point)) return true;
    if (!startHandCarry(point)) {
        // The van: convert into its space and test its touch area.
        Vec2 inVan = van ? van->convertToNodeSpace(convertToWorldSpace(point)) : Vec2{};
        if (van && van_hit_area->boundingBox().containsPoint(inVan) && can_drive) startDriving();
    }
    // Both run whatever happened above and rely on their own conditions. After a hand carry has
    // begun, startLift finds fork_taken set and does nothing; if the van was just touched, a lift
    // switches driving off again.
    grabBox(point);
    startLift(point);
    return true;
}

bool StoreroomView::startHandCarry(Vec2 point) {
    // Only the box still on the fork can be taken off it: once it has dropped, the fork is empty.
    if (!isObjectIntersect(point, fork_box, this) || scrollX() >= kDropScroll) return false;
    // The opacity of fork_box doubles as the loaded flag: pickUpAtTruck sets kForkCarries and
    // countPlacement sets kForkEmpty. A drop leaves it alone, so box_dropped has to be tested as
    // well.
    if (fork_box->opacity() != kForkCarries || box_dropped) return false;
    carrying = true;
    // While this is set, startLift refuses and update does not drop the box, so the box in the
    // hand cannot be used a second time. A release or a placement clears it.
    fork_taken = true;
    TapSound();
    HideSlot(van, vanSlot());
    // The box leaves the fork for the finger and is drawn under it for the whole carry.
    carry_proxy->setTexture(boxPicture());
    carry_proxy->setPosition(point);
    carry_proxy->setVisible(true);
    HideUi();
    return true;
}

void StoreroomView::startDriving() {
    TapSound();
    hint_arrow->HideArrowHint();
    if (truck_box->isVisible()) hint_arrow->ShowArrowHint({314, 209}, 0, 5.0f, 1);
    driving = 1;
    // Starts the comparison in onTouchesMoved from this touch, so the place where an earlier touch
    // ended does not decide the direction.
    previous_point = current_point;
}

// Looks through the physics bodies for a box under the finger and ties the first match to it with
// a mouse joint. It works just on the racks' side of kDropScroll, where smaller scroll values lie
// further along the road.
void StoreroomView::grabBox(Vec2 point) {
    if (scrollX() >= kDropScroll || !world) return;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        engine::Node* node = BodyNode(body);
        // A box still hidden on its way off the van cannot be taken yet.
        if (!node || node->tag() <= 999 || !node->isVisible()) continue;
        if (!node->boundingBox().containsPoint(point)) continue;
        dragging = true;
        held_box_tag = node->tag();
        // Letting go of the box does not bring driving back; countPlacement and truckBox_set do.
        can_drive = false;
        mouse_joint = CreateMouseJoint(world.get(), ground, body, body->GetWorldCenter(), 50000.0f, 100.0f,
                                       0.0f, false);
        return;
    }
}

// A tap on an empty target place sends the van there and lifts the box in. box_dropped is not
// tested, so a box already on the floor can be lifted this way too.
bool StoreroomView::startLift(Vec2 point) {
    for (int t : target_slots) {
        if (!isObjectIntersect(point, place(t), this)) continue;
        // The right rack is out of the fork's reach; a filled place takes nothing more.
        if (t > 6 || fork_taken || fork_box->opacity() != kForkCarries || lifting || place(t)->isVisible())
            continue;
        // A box that was dropped has had its van slot hidden by showDroppedBox, so the slot is
        // shown again before the lift.
        ShowSlot(van, vanSlot());
        Touch_Method(kLiftLock);
        lift_slot = t;
        lifting = true;
        // The lift drives the van itself.
        driving = 0;
        drive_dir = 0;
        spinWheels(-360, 1.0f, 1);
        // Even places stop the road at -1900 and odd ones at -1830, so place 4 gives -1900 and
        // place 3 gives -1830. The move takes one second, the same as the delay before UpAction,
        // so the fork rises when the van has arrived.
        scrollTo(t % 2 == 0 ? -1900.0f : -1830.0f, 1.0f);
        scheduleOnce(
            "UpAction", [this](float) { UpAction(); }, 1.0f);
        // Takes the floor copy away, as the box is now back on the van. It also cancels a pending
        // reveal, which would otherwise hide the van slot during the lift.
        removeDroppedBox();
        return true;  // one tap, one place
    }
    return false;
}

std::optional<ActivityFrame::NextMove> StoreroomView::nextMove() const {
    if (!van || driving != 0 || carrying || dragging || lifting || placed_count >= 3) return std::nullopt;
    // Still driving in, or a step of the road still under way.
    if (van->numberOfRunningActions() > 0 || scroll_layer->numberOfRunningActionsByTag(kScrollMoveTag) > 0)
        return std::nullopt;
    // Each box has three step numbers: back to the truck, out to the racks, into the place. With
    // one box placed they are 3, 4 and 5.
    const int step = 3 * placed_count;
    const Vec2 vanAt = van->convertToWorldSpace(van_hit_area->position());
    const Vec2 vanPoint = convertToNodeSpace(vanAt);
    const bool onTheFork = fork_box->opacity() == kForkCarries && !fork_taken && !box_dropped;
    // For the second between the drop and the reveal this is false and so is onTheFork, so at the
    // racks no move is offered until the box can be grabbed.
    const bool boxOnTheFloor = dropped_body && dropped_box && dropped_box->isVisible();
    // A finger on the van and a slide drives it: back to the truck for a new box, on to the racks.
    if (truck_box->isVisible() && !onTheFork && !boxOnTheFloor)
        return dragFrom(step, vanPoint, vanPoint - Vec2{120, 0});
    if (scrollX() >= kDropScroll) {
        if (onTheFork) return dragFrom(step + 1, vanPoint, vanPoint + Vec2{120, 0});
        return std::nullopt;
    }
    // At the racks: the box, dropped or still on the fork, into the first empty place.
    const engine::Sprite* target = nullptr;
    for (int t : target_slots)
        if (!place(t)->isVisible()) {
            target = place(t);
            break;
        }
    if (!target) return std::nullopt;
    const Vec2 to = convertToNodeSpace(scroll_layer->convertToWorldSpace(target->position()));
    // The dropped box is a child of this layer, so its position needs no conversion, unlike the
    // fork box, which is converted from the van's space.
    if (boxOnTheFloor) return dragFrom(step + 2, dropped_box->position(), to);
    if (onTheFork)
        return dragFrom(step + 2, convertToNodeSpace(van->convertToWorldSpace(fork_box->position())), to);
    return std::nullopt;
}

void StoreroomView::onTouchesMoved(engine::Touch* touch) {
    Vec2 point = touchPoint(touch);
    current_point = toWorld(point);
    if (dragging && mouse_joint) {
        // The joint target is in physics units, hence the division by kPtmRatio. It lies above the
        // finger by 35 points at a window height of 768, or 70 at 1536.
        const float h = windowHeight() / 768.0f;
        mouse_joint->SetTarget(
            b2Vec2((point.x - static_cast<float>(I5_Width)) / kPtmRatio, (point.y + 35 * h) / kPtmRatio));
    }
    if (!carrying && !dragging) {
        // World points are compared, so scrolling between two touch events counts as well as the
        // finger. Moving left gives 1, back to the truck; anything else, an unchanged x included,
        // gives 2, on to the racks.
        drive_dir = previous_point.x > current_point.x ? 1 : 2;
        previous_point = current_point;
        return;
    }
    // The proxy follows the finger in a physics drag too, where it serves as the probe for the
    // places below.
    carry_proxy->setPosition(point);
    // Tries every place, not just target_slots, and fills the first empty one touched. The box
    // goes in during the move, without waiting for the release.
    for (int number = 1; number <= kPlaces; ++number) {
        engine::Sprite* slot = place(number);
        if (slot->isVisible() || !isObjectIntersect(carry_proxy->position(), slot, this)) continue;
        placeByFinger(number);
        return;
    }
}

void StoreroomView::placeByFinger(int number) {
    engine::Sprite* slot = place(number);
    playEffect("Put Sound.mp3");
    slot->setVisible(true);
    if (engine::Node* held = getChildByTag(held_box_tag)) held->setPosition(kParked);
    fork_taken = false;
    ShowUi();
    removeDroppedBox();
    if (mouse_joint) {
        // A joint on some other box: that box goes out of play too.
        b2Body* held = mouse_joint->GetBodyB();
        // The body is read from the joint first, because Box2D destroys a body's joints along with
        // it. Clearing the pointer keeps onTouchesEnded from destroying the joint again.
        mouse_joint = nullptr;
        world->DestroyBody(held);
    }
    // Clears carrying and dragging, so the release that follows does not put the box back on the
    // fork.
    countPlacement(slot);
    if (van) van->setAnimation(kCustomerTrack, "Happy_End", false);
    playEffect("happy_end.mp3");
    particle_layer->ResetParticle(false, slot->position(), 0.1f);
    drive_arrow->HideArrowHint();
    drive_arrow->ShowArrowHint({windowWidth() - 70, windowHeight() - 70}, 90, 0.5f, 3);
}

void StoreroomView::onTouchesEnded(engine::Touch* touch) {
    current_point = toWorld(touchPoint(touch));
    if (driving > 0) {
        drive_dir = 0;
        wheel_gate->stopAllActions();
        // If the van is still in a move of its own, the wheels are left to finish turning with it.
        if (van && van->numberOfRunningActions() == 0)
            for (engine::Sprite* wheel : wheels) wheel->stopAllActions();
        ShowUi();
        driving = 0;
    }
    if (carrying) {
        // Let go over no empty place: the box goes back onto the fork, as it was before the carry.
        carrying = false;
        fork_taken = false;
        carry_proxy->setVisible(false);
        carry_proxy->setPosition(kParked);
        ShowSlot(van, vanSlot());
        ShowUi();
    }
    if (mouse_joint && dragging) {
        dragging = false;
        DestroyMouseJoint(world.get(), mouse_joint);
        ShowUi();
    }
}

// --- the box -------------------------------------------------------------------------------------

void StoreroomView::removeDroppedBox() {
    // Cancelled before the early return, so no reveal stays pending whether or not there is a
    // body.
    unschedule(kShowDroppedBox);
    if (!dropped_body) return;
    // The sprite is parked out of play, not removed, so dropped_box stays set. A null dropped_body
    // is what says that no box is on the floor.
    if (dropped_box) dropped_box->setPosition(kParked);
    // The joint goes with its body.
    if (mouse_joint && mouse_joint->GetBodyB() == dropped_body) mouse_joint = nullptr;
    world->DestroyBody(dropped_body);
    dropped_body = nullptr;
    dragging = false;
}

// Shared ending of a finger placement and a lift: resets the hand and fork state, counts the box
// and orders the next one.
void StoreroomView::countPlacement(engine::Sprite* slot) {
    dragging = false;
    can_drive = true;
    hint_arrow->HideArrowHint();
    carrying = false;
    placed_count += 1;
    // Marks the fork empty, which blocks another carry, lift or drop until pickUpAtTruck loads it
    // again.
    fork_box->setOpacity(kForkEmpty);
    // Done now because truckBox_set picks a new box_kind a second later.
    slot->setTexture(boxPicture());
    carry_proxy->setVisible(false);
    carry_proxy->setPosition(kParked);
    scheduleOnce(
        "truckBox_set", [this](float) { truckBox_set(); }, 1.0f);
    if (placed_count == 3) {
        // Input stays off for good; the overlay follows.
        touch_lock->runAction(engine::DelayTime::create(kForever));
        scheduleOnce(
            "ViewComplete", [this](float) { ViewComplete(); }, 1.0f);
    }
}

void StoreroomView::AddBox(int, float x, float y, int) {
    auto sprite = engine::Sprite::create(boxPicture());
    sprite->setPosition(x, y);
    sprite->setVisible(false);
    dropped_box = addChild(std::move(sprite), 55, next_box_tag);
    dropped_box->setName("dropped_box");
    // A fresh tag for each box keeps held_box_tag pointing at one sprite, although earlier boxes
    // remain as parked children.
    next_box_tag += 1;
    scheduleOnce(
        kShowDroppedBox, [this](float) { showDroppedBox(); }, 1.0f);

    const float sx = windowWidth() / 1024.0f;
    const float sy = windowHeight() / 768.0f;
    // The radius is 0.8 of half the sprite's width, times the mean of the two window scales: a box
    // 100 wide in a 1024 x 768 window gets 40. The body exists at once, while the sprite stays
    // hidden for a second.
    dropped_body = AddCircleBody(world.get(), dropped_box,
                                 {.position = {x, y},
                                  .radius = (sx + sy) / 2 * 0.8f * dropped_box->boundingBox().size.width / 2,
                                  .density = 1.0f,
                                  .friction = 0.0f,
                                  .linearDamping = 1.0f,
                                  .angularDamping = 10.0f,
                                  .fixedRotation = true,
                                  .gravityScale = 20.0f});
}

void StoreroomView::showDroppedBox() {
    if (dropped_box) dropped_box->setVisible(true);
    HideSlot(van, vanSlot());  // the box has left the van
}

void StoreroomView::truckBox_set() {
    truck_box->setVisible(true);
    can_drive = true;
    // The remainder is 0 to 5, so the kind runs from 1 to 6: a draw of 13 gives 2.
    box_kind = static_cast<int>(engine::Director::instance().random().next() % 6) + 1;
    truck_box->setTexture(boxPicture());
    truck_box->setPosition(309, 108);
}

void StoreroomView::UpAction() {
    lifting = false;
    std::string up = "Up1";
    std::string down = "Down1";
    // Two places share each lift animation: 1 and 2 use Up3, 3 and 4 use Up2, 5 and 6 use Up1.
    if (lift_slot <= 2) {
        up = "Up3", down = "Down3";
    } else if (lift_slot <= 4) {
        up = "Up2", down = "Down2";
    }
    float d = 0.0f;
    if (van) {
        van->clearTracks();
        van->setAnimation(kCustomerTrack, up, false);
        van->addAnimation(kCustomerTrack, down, false, 0.0f);
        d = GetAnimationDuration(van, up);
    }
    fork_taken = false;
    engine::Sprite* slot = place(lift_slot);
    // The place fills when the upward animation ends, the moment HideBox is due as well, so the
    // box seems to pass from fork to rack. Without a van, d is 0 and there is no wait.
    slot->runAction(engine::Sequence::create(engine::DelayTime::create(d), engine::Show::create()));
    scheduleOnce(
        "HideBox", [this](float) { HideBox(); }, d);
    ShowUi();
    countPlacement(slot);
    particle_layer->ResetParticle(false, slot->position(), 1.5f);
}

void StoreroomView::HideBox() { HideSlotSubStr(van, "New folder"); }

void StoreroomView::ViewComplete() {
    showCompletion();
    playEffect("weldone every thing is properly arranged  .mp3");
}

// --- driving -------------------------------------------------------------------------------------

void StoreroomView::scrollTo(float x, float seconds) {
    // The goal is stored at once, while the layer is still on its way, so driveStep can add
    // further steps. A lift sets it too, and driving then goes on from there.
    scroll_goal = x;
    scroll_layer->stopActionByTag(kScrollMoveTag);
    auto move = engine::MoveTo::create(seconds, {x, scroll_layer->positionY()});
    move->setTag(kScrollMoveTag);
    scroll_layer->runAction(std::move(move));
}

void StoreroomView::update(float dt) {
    if (driving == 1) {
        if (scrollX() < kDropScroll && !truck_box->isVisible()) {
            drive_arrow->HideArrowHint();
            // The drop: once per delivery, and only a box that is still on the fork.
            if (!box_dropped && fork_box->opacity() == kForkCarries && !fork_taken && !lifting) {
                // Stays set until the next pick-up, so holding the van beyond the drop point does
                // not add a box every frame.
                box_dropped = true;
                AddBox(0, 435, 200, 0);
            }
        } else if (drive_dir == 1 && scrollX() >= kTruckScroll - kDriveStep && scrollX() < kTruckScroll) {
            // The last step back to the truck: the way-back arrow has done its job.
            drive_arrow->HideArrowHint();
        }
        if (scrollX() > -1 && scrollX() < 1) {
            // The swing to the truck and back takes 1.2 seconds and is not restarted while it
            // runs. pickUpAtTruck is called on each frame of it, so the box is taken when the van
            // reaches it.
            if (van && van->numberOfRunningActions() == 0) {
                van->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, {640, -10}),
                                                        engine::DelayTime::create(0.2f),
                                                        engine::MoveTo::create(0.5f, {740, -10})));
                for (engine::Sprite* wheel : wheels) {
                    wheel->stopAllActions();
                    wheel->runAction(engine::Sequence::create(engine::RotateBy::create(0.5f, -360),
                                                              engine::DelayTime::create(0.2f),
                                                              engine::RotateBy::create(0.5f, 360)));
                }
            }
            pickUpAtTruck();
        }
        driveStep();
        previous_point = current_point;
    }
    // Physics runs on every frame, driving or not, since a dropped or dragged box moves while the
    // van stands still.
    StepAndSyncWorld(world.get(), dt);
}

void StoreroomView::pickUpAtTruck() {
    if (!van || !truck_box->isVisible()) return;
    if (!truck_box->boundingBox().intersectsRect(van->boundingBox())) return;
    box_dropped = false;
    // Hiding the truck's box makes this run once per box, and it is also what allows update to
    // drop the load further on.
    truck_box->setVisible(false);
    playEffect("Godaun Van Pick Box.mp3");
    ShowSlot(van, vanSlot());
    fork_box->setOpacity(kForkCarries);
    van->setAnimation(kCustomerTrack, "Idle", false);
    hint_arrow->HideArrowHint();
    drive_arrow->HideArrowHint();
    drive_arrow->ShowArrowHint({windowWidth() - 70, windowHeight() - 70}, -90, 0.5f, 3);
    if (placed_count == 0) {
        engine::Sprite* first = place(target_slots[0]);
        hint_arrow->ShowArrowHint({first->positionX(), first->positionY() + 50}, 0, 0.1f, 1);
    }
}

void StoreroomView::driveStep() {
    // Limits driving to one step per 0.1 seconds whatever the frame rate; at 60 frames a second
    // that is about every sixth frame.
    if (drive_timer->numberOfRunningActions() > 0) return;
    drive_timer->runAction(engine::DelayTime::create(kDriveStepSeconds));
    const float step = kDriveStep * windowWidth() / 1024.0f;
    if (drive_dir == 2) {
        if (last_drive_dir == 1) {
            // On a turn the timer just started is stopped, so the next frame may step again
            // without the wait, and the van's own swing is cut short.
            drive_timer->stopAllActions();
            if (van) van->stopAllActions();
        }
        last_drive_dir = 2;
        // Steps are counted on the goal, not on where overlapping moves have got to.
        if (scroll_goal > kRacksScroll) {
            // In a window 1024 wide a goal of -300 becomes -330; at 2048 wide the step is 60.
            scrollTo(scroll_goal - step, kScrollMoveSeconds);
            if (wheels_backward) {
                wheels_backward = false;
                // Opens the gate when the direction changes, so the wheels turn the new way at
                // once.
                wheel_gate->stopAllActions();
            }
            // Steps come far more often than spins are needed; the gate lets a new spin start at
            // most every 0.75 seconds, not with each step.
            if (wheel_gate->numberOfRunningActions() == 0) {
                wheel_gate->runAction(engine::DelayTime::create(0.75f));
                spinWheels(360, 1.0f, 1);
            }
        }
    } else if (drive_dir == 1) {
        if (last_drive_dir == 2) {
            drive_timer->stopAllActions();
            if (van) van->stopAllActions();
        }
        last_drive_dir = 1;
        if (scroll_goal < kTruckScroll) {
            // The last step back stops exactly at the truck, where the pick-up looks.
            scrollTo(std::min(scroll_goal + step, kTruckScroll), kScrollMoveSeconds);
            if (van) van->setAnimation(kCustomerTrack, "Idle_EB_Front", false);
            if (!wheels_backward) {
                wheels_backward = true;
                wheel_gate->stopAllActions();
            }
            if (wheel_gate->numberOfRunningActions() == 0) {
                wheel_gate->runAction(engine::DelayTime::create(0.75f));
                spinWheels(-360, 1.0f, 1);
            }
        }
    }
}
