/*
 * Stacks a fading backdrop, a turning glow, snow and a skeleton figure, and leaves touch, timers
 * and the exit popup to the CompletionOverlay base. In init the settings button and overlay_lock_
 * must both be set before finishInit, because the touch handler registered there uses them without
 * a null check. When a tap opens the popup, the base calls adjustPopup, which fits its width to
 * the finished activity.
 */
#include "activities/overlays/complated_screen.h"

#include "activities/activity_table.h"

#include "app/exit_popup.h"
#include "app/globals.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "toolkit/custom_actions.h"
#include "toolkit/node_factories.h"
#include "toolkit/skeleton_utils.h"

using namespace engine;

std::vector<std::string> complated_screen::picturesShown() {
    std::vector<std::string> pictures = CompletionOverlay::picturesShown();
    for (const char* picture : {"Transrant_Image_2.png"}) pictures.emplace_back(picture);
    return pictures;
}

std::unique_ptr<complated_screen> complated_screen::create() { return createAndInit<complated_screen>(); }

bool complated_screen::init() {
    setClassName("complated_screen");
    beginInit();

    const Size win = Director::instance().winSize();
    const Vec2 centre{win.width / 2.0f, win.height / 2.0f};
    addSettingsButton();
    Sprite* backdrop = addFadingBackdrop();
    backdrop->setName("overlay_lock");
    overlay_lock_ = backdrop;

    Sprite* glow = createSprite(this, "Transrant_Image_2.png", centre, 0);
    glow->setName("glow");
    glow->setOpacity(0);
    glow->runAction(Sequence::create(DelayTime::create(0.5f), FadeIn::create(4.5f)));
    // This endless turn runs on the glow, not on the lock node: onTouchBegan wants the lock to
    // have no running actions, so there it would keep the button dead.
    glow->runAction(RepeatForever::create(RotateBy::create(10.0f, -360.0f)));

    auto snow = ParticleSystem::create("New_Snow_Falling.plist");
    snow->setScale(1.0f);
    addChild(std::move(snow), 0);

    heroine_ =
        createSkeletonAnimation(this, "LumiSM.json", "LumiSM.atlas", windowRatios().s, {501.0f, -800.0f}, 3);
    heroine_->setName("heroine");
    heroine_->runAction(Sequence::create(DelayTime::create(1.0f),
                                         EaseBackInOut::create(MoveTo::create(2.0f, {501.0f, 0.0f}))));

    // The cheer follows one run of "Idle_Happy", with its sound.
    heroine_->setAnimation(1, "Idle_Happy", false);
    const bool thumbsUp = Director::instance().random().below(2) == 1;
    const char* cheer = thumbsUp ? "Popup_ThumbsUp" : "Popup_Happy";
    const char* cheerSound = thumbsUp ? "Popup_ThumbsUp.mp3" : "Popup_Happy.mp3";
    heroine_->addAnimation(1, cheer, false, 0.0f);
    // The looping entry comes last in the track's queue, so she idles on after the single cheer.
    heroine_->addAnimation(1, "Idle_Happy", true, 0.0f);
    stopAllActions();
    runAction(Sequence::create(DelayTime::create(GetAnimationDuration(heroine_, "Idle_Happy")),
                               SoundAction::create(cheerSound, 2.0f, 0)));

    finishInit();
    return true;
}

void complated_screen::adjustPopup(ExitPopup* popup) {
    // The activity that finished says how wide its popups are.
    const activity::Entry* finished = activity::findByLevel(which_level);
    // With no entry for the level, or a factor of exactly 1, the popup keeps its own width.
    if (finished && finished->completion.popupScaleX != 1.0f)
        popup->setScaleX(finished->completion.popupScaleX);
}
