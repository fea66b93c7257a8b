/*
 * Lays out a shop scene in which a customer, a loaded trolley and a machine slide in from outside
 * their final places, with snow added last. It relies on CompletionOverlay for the button, the
 * timers and the touch handling, so overlay_lock_ must be set before finishInit registers the
 * touch listener. The nodes built here have z 0, so the order of creation in init is also their
 * stacking order.
 */
#include "activities/overlays/complated_screen_2.h"

#include <string>

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/particles/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "toolkit/node_factories.h"
#include "toolkit/skeleton_utils.h"

using namespace engine;

namespace {

// The fixed 0.5 s wait makes the pieces set off together; with the durations used below, the
// customer arrives after 1.0 s, the trolley and the machine after 1.5 s.
std::unique_ptr<FiniteTimeAction> slideIn(Vec2 to, float duration) {
    return Sequence::create(DelayTime::create(0.5f), EaseBackInOut::create(MoveTo::create(duration, to)));
}

}  // namespace

std::vector<std::string> complated_screen_2::picturesShown() {
    std::vector<std::string> pictures = CompletionOverlay::picturesShown();
    for (const char* picture :
         {"Buyingview_BG.png", "Boy_1_F.png", "coffee_view_trolly_1.png", "coffee_view_trolly_2.png",
          "coffee_view_trolly_objects_1.png", "coffee_view_trolly_objects_2.png",
          "coffee_view_trolly_objects_3.png", "coffee_view_trolly_objects_4.png",
          "coffee_view_trolly_objects_5.png", "LS_waite_machine.png"})
        pictures.emplace_back(picture);
    return pictures;
}

std::unique_ptr<complated_screen_2> complated_screen_2::create() {
    return createAndInit<complated_screen_2>();
}

bool complated_screen_2::init() {
    setClassName("complated_screen_2");
    beginInit();

    const Size win = Director::instance().winSize();
    const Vec2 centre{win.width / 2.0f, win.height / 2.0f};
    const WindowRatios fill = windowRatios();
    addSettingsButton();

    // Nothing ever runs on the background, so the settings button answers at once.
    Sprite* background = createSprite(this, "Buyingview_BG.png", centre, 0);
    background->setName("overlay_lock");
    background->setScaleX(1.4f * fill.rX);
    // The backdrop's fade runs on another node and so does not lock the button; only the 1 s delay
    // that a tap puts on this node does.
    overlay_lock_ = background;
    addFadingBackdrop()->setName("backdrop");

    customer_ = createSkeletonAnimation(this, "Boy_1_F.json", "Boy_1_F.atlas", 0.8f, {530.0f, -600.0f}, 0);
    customer_->setName("customer");
    customer_->setAnimation(1, "Happy_Bag", true);
    HideSlot(customer_, "bill (2)");
    customer_->runAction(slideIn({530.0f, 8.0f}, 0.5f));

    Sprite* trolleyBack = createSprite(this, "coffee_view_trolly_1.png", -250.0f, 147.0f, 0);
    trolleyBack->setName("trolley_back");
    trolleyBack->runAction(slideIn({236.0f, 147.0f}, 1.0f));
    const Vec2 goods[5] = {
        {262.0f, 140.0f}, {210.0f, 179.0f}, {177.0f, 146.0f}, {279.0f, 202.0f}, {202.0f, 179.0f}};
    // The goods are children of the trolley's back, so their places are relative to it and they
    // ride along without actions of their own.
    for (int i = 0; i < 5; ++i)
        createSprite(trolleyBack, "coffee_view_trolly_objects_" + std::to_string(i + 1) + ".png", goods[i],
                     0);
    Sprite* trolleyFront = createSprite(this, "coffee_view_trolly_2.png", -250.0f, 147.0f, 0);
    trolleyFront->setName("trolley_front");
    // Start, target and duration must match those of the back, or the two halves drift apart on
    // the way.
    trolleyFront->runAction(slideIn({236.0f, 147.0f}, 1.0f));

    Sprite* machine = createSprite(this, "LS_waite_machine.png", 1300.0f, 170.0f, 0);
    machine->setName("weighing_machine");
    machine->runAction(slideIn({850.0f, 170.0f}, 1.0f));

    auto snow = ParticleSystem::create("New_Snow_Falling.plist");
    snow->setScale(1.0f);
    addChild(std::move(snow), 0);

    finishInit();
    return true;
}
