#include "activities/overlays/completion_overlay.h"

#include "app/exit_popup.h"
#include "app/globals.h"
#include "app/host_bridge.h"
#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/sprite.h"
#include "toolkit/effects.h"
#include "toolkit/layer_listeners.h"
#include "toolkit/node_factories.h"
#include "toolkit/sound_cues.h"

using namespace engine;

std::vector<std::string> CompletionOverlay::picturesShown() {
    // The settings button, the fading backdrop and the snow's flakes (New_Snow_Falling.plist).
    return {"Setting_Menu.png", "Story_view_back-bg.png", "particle_flake.png"};
}

void CompletionOverlay::beginInit() { hidePromotions(); }

void CompletionOverlay::addSettingsButton() {
    // At z 10 the button stays above the overlays' pictures, which sit at z 0 to 3, although it is
    // created first.
    settings_button_ = createSprite(this, "Setting_Menu.png", 60.0f - 2.0f * I5_Width, 702.0f, 10);
    settings_button_->setName("settings_button");
}

Sprite* CompletionOverlay::addFadingBackdrop() {
    const Size win = Director::instance().winSize();
    Sprite* backdrop = createSprite(this, "Story_view_back-bg.png", win.width / 2.0f, win.height / 2.0f, 0);
    backdrop->setScaleX(1.4f * windowRatios().rX);
    backdrop->setOpacity(0);
    backdrop->runAction(Sequence::create(DelayTime::create(0.5f), FadeIn::create(2.5f)));
    return backdrop;
}

void CompletionOverlay::finishInit() {
    scheduleVocalAndKeyBack(this);
    addTouchListener(this, &CompletionOverlay::onTouchBegan);
    scheduleOnce(
        "navigate", [this](float dt) { navigate(dt); }, kPulseAfter);
}

void CompletionOverlay::navigate(float) { ScaleInOutEffect(settings_button_); }

void CompletionOverlay::Start_Vocal(float) {
    // The overlays have no spoken line: the activity's own voice has just finished.
}

void CompletionOverlay::EnabledKeyBack(float) {
    // Registered so that the back key is taken here and goes nowhere while the overlay shows.
    addKeyListener(this);
}

bool CompletionOverlay::onTouchBegan(Touch* touch) {
    // The button is a child of this layer, so its bounding box is in the layer's space and the
    // touch must be converted to match.
    const Vec2 point = convertToNodeSpace(touch->location);
    if (overlay_lock_->numberOfRunningActions() == 0 &&
        settings_button_->boundingBox().containsPoint(point)) {
        TapButtonSound();
        // The 1 s delay makes the lock busy and outlasts the 0.4 s bounce, so a second tap cannot
        // queue a second popup.
        overlay_lock_->runAction(DelayTime::create(kButtonLock));
        settings_button_->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.2f, 1.0f),
                                                     CallFunc::create([this] { openPopup(); })));
    }
    return true;
}

void CompletionOverlay::openPopup() {
    // Added at z 10000 with tag 555; it freezes this overlay and the activity under it.
    if (ExitPopup* popup = ExitPopup::open(this)) adjustPopup(popup);
}

// Looked up on each call instead of stored, so no stale pointer remains once the popup has removed
// itself. The cast also gives nullptr when no child has the tag.
ExitPopup* CompletionOverlay::popup() const {
    return dynamic_cast<ExitPopup*>(getChildByTag(ExitPopup::kTag));
}
