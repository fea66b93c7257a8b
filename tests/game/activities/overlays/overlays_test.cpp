// The completion overlays as an activity shows them: the settings button's locks, its pulse, Lumi's
// cheer, and the exit popup it opens.

#include "activities/overlays/complated_screen.h"
#include "activities/overlays/complated_screen_2.h"
#include "app/exit_popup.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/screens/screens_fixture.h"
#include "toolkit/effects.h"

namespace screens_test {
namespace {

using engine::Vec2;

// An activity layer that has just finished: the overlay goes on top of it at z 100, tag 6470.
class OverlaysTest : public ScreensTest {
protected:
    // Builds a two-scene stack, hub below and activity on top, so that leaving has somewhere to
    // go, and hands back the overlay as a raw pointer. The activity owns the overlay: the pointer
    // is good only until the scene goes, for instance by `director().reset()`.
    template <class Overlay>
    Overlay* finishActivity() {
        // The hub underneath, the activity pushed on top of it.
        director().runWithScene(engine::Scene::create());
        hub = director().runningScene();
        auto scene = engine::Scene::create();
        activity = scene->addChild(engine::Layer::create(), 0);
        // The overlay inherits this squeeze from its parent, so its buttons are not on screen
        // where their own positions say.
        activity->setScaleX(0.85f);
        director().pushScene(std::move(scene));
        frames(1);
        auto overlay = Overlay::create();
        // EXPECT, not ASSERT: gtest's fatal checks return without a value and do not compile in a
        // function that returns one.
        EXPECT_NE(overlay, nullptr);
        Overlay* raw = activity->addChild(std::move(overlay), 100, CompletionOverlay::kOverlayTag);
        // The zero point of the later `waitUntil` times, set anew for each overlay, so a test that
        // loops can wait for the same second again.
        markStart();
        frames(1);
        return raw;
    }
    // Goes through `onScreen` because taps are given in screen points, while the button's position
    // is in its parent's squeezed space.
    Vec2 settingsButton(CompletionOverlay* overlay) const { return onScreen(overlay->settingsButton()); }

    engine::Layer* activity = nullptr;
    engine::Scene* hub = nullptr;
};

TEST_F(OverlaysTest, LumiOverlayIgnoresTheButtonWhileTheBackdropFadesIn) {
    complated_screen* overlay = finishActivity<complated_screen>();
    EXPECT_EQ(overlay->className(), "complated_screen");
    EXPECT_FLOAT_EQ(overlay->settingsButton()->positionX(), -28.0f);
    const Vec2 button = settingsButton(overlay);

    // The two taps bracket the end of the opening lock: at 2.9 s the click sound stays at 0, at
    // 3.05 s it counts 1.
    waitUntil(2.9);
    tap(button);
    EXPECT_EQ(effectCount("Other button.mp3"), 0);

    waitUntil(3.05);
    tap(button);
    EXPECT_EQ(effectCount("Other button.mp3"), 1);
    wait(0.45);
    ExitPopup* popup = overlay->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->localZOrder(), ExitPopup::kZOrder);
    EXPECT_EQ(popup->tag(), ExitPopup::kTag);
    // The popup freezes the overlay and the activity under it.
    EXPECT_TRUE(overlay->isPaused());
    EXPECT_TRUE(activity->isPaused());
    EXPECT_FLOAT_EQ(popup->scaleX(), 1.0f);
}

TEST_F(OverlaysTest, ProduceOverlayAnswersAtOnceThenLocksForOneSecond) {
    complated_screen_2* overlay = finishActivity<complated_screen_2>();
    EXPECT_EQ(overlay->className(), "complated_screen_2");
    const Vec2 button = settingsButton(overlay);
    // Tapped one frame after the overlay appears, with no wait: this overlay has no opening lock,
    // unlike the Lumi one.
    tap(button);
    EXPECT_EQ(effectCount("Other button.mp3"), 1);

    // Taps during the next second are ignored (the popup is not open before 0.4 s either).
    tap(button);
    EXPECT_EQ(effectCount("Other button.mp3"), 1);
    wait(0.45);
    ASSERT_NE(overlay->popup(), nullptr);
    EXPECT_EQ(overlay->customer()->getCurrent(1)->animationName(), "Happy_Bag");
}

TEST_F(OverlaysTest, NoClosesThePopupAndTheButtonWakesUpWhenItsSecondIsOver) {
    complated_screen_2* overlay = finishActivity<complated_screen_2>();
    const Vec2 button = settingsButton(overlay);
    tap(button);
    wait(0.45);
    ExitPopup* popup = overlay->popup();
    ASSERT_NE(popup, nullptr);
    tap(onScreen(popup->noButton()));
    wait(0.45);
    EXPECT_EQ(overlay->popup(), nullptr);
    EXPECT_FALSE(overlay->isPaused());
    // Still hub and activity: No only takes the popup away and pops no scene.
    EXPECT_EQ(director().sceneStack().size(), 2u);

    // The lock's second stood still while the popup froze the overlay: it is not over yet.
    const int clicks = effectCount("Other button.mp3");  // the settings button's and No's
    // The lock's second is an action running on this node, so a count above 0 means the button is
    // still locked. About 0.4 s of it had run when the popup froze it, leaving about 0.6 s to run
    // afterwards.
    EXPECT_GT(overlay->overlayLock()->numberOfRunningActions(), 0);
    tap(button);
    EXPECT_EQ(effectCount("Other button.mp3"), clicks);
    while (overlay->overlayLock()->numberOfRunningActions() > 0) frames(1);
    tap(button);
    EXPECT_EQ(effectCount("Other button.mp3"), clicks + 1);
}

TEST_F(OverlaysTest, YesLeavesTheActivityForTheHub) {
    complated_screen* overlay = finishActivity<complated_screen>();
    waitUntil(3.05);
    tap(settingsButton(overlay));
    wait(0.45);
    ASSERT_NE(overlay->popup(), nullptr);
    tap(onScreen(overlay->popup()->yesButton()));
    wait(0.6);
    EXPECT_EQ(director().sceneStack().size(), 1u);
    // Compared by pointer: the hub that waited under the activity comes back, not a new one.
    EXPECT_EQ(director().runningScene(), hub);
}

TEST_F(OverlaysTest, SettingsButtonPulsesFromSixSeconds) {
    for (bool lumi : {true, false}) {
        // The casts give both branches one type, which the conditional needs, since the two
        // overlays are different classes.
        CompletionOverlay* overlay =
            lumi ? static_cast<CompletionOverlay*>(finishActivity<complated_screen>())
                 : static_cast<CompletionOverlay*>(finishActivity<complated_screen_2>());
        waitUntil(5.9);
        // Counted by tag, so other actions on the button cannot pass for the pulse.
        EXPECT_EQ(overlay->settingsButton()->numberOfRunningActionsByTag(kPulseEffectTag), 0);
        waitUntil(6.05);
        EXPECT_EQ(overlay->settingsButton()->numberOfRunningActionsByTag(kPulseEffectTag), 1);
        // Empties the director for the next round's `runWithScene`; `overlay` must not be used
        // after this.
        director().reset();
    }
}

TEST_F(OverlaysTest, LumiRisesAndCheersAfterOneRunOfIdleHappy) {
    complated_screen* overlay = finishActivity<complated_screen>();
    engine::SkeletonAnimation* lumi = overlay->heroine();
    EXPECT_EQ(lumi->positionY(), -800.0f);
    EXPECT_EQ(lumi->getCurrent(1)->animationName(), "Idle_Happy");
    ASSERT_NE(lumi->getCurrent(1)->next(), nullptr);
    // Either cheer may be queued, so the name is read from the track and the expected sound file
    // derived from it: "Popup_Happy" gives "Popup_Happy.mp3".
    const std::string cheer = lumi->getCurrent(1)->next()->animationName();
    ASSERT_TRUE(cheer == "Popup_Happy" || cheer == "Popup_ThumbsUp") << cheer;
    const std::string cheerSound = cheer + ".mp3";

    // The length comes from the skeleton's own data, so the check follows the animation if it is
    // retimed. The sound must start within 0.05 s either side of its end.
    float idleHappy = 0.0f;
    for (const auto& animation : lumi->data()->animations())
        if (animation.name == "Idle_Happy") idleHappy = animation.duration;
    ASSERT_GT(idleHappy, 0.0f);
    waitUntil(idleHappy - 0.05);
    EXPECT_EQ(effectCount(cheerSound), 0);
    waitUntil(idleHappy + 0.05);
    EXPECT_EQ(effectCount(cheerSound), 1);
    waitUntil(3.05);
    EXPECT_FLOAT_EQ(lumi->positionY(), 0.0f);
}

TEST_F(OverlaysTest, ChocolateAndCleaningSqueezeThePopup) {
    for (int level : {6, 10}) {
        // Set before the overlay and its popup are made, as the popup's width depends on it: 0.95
        // for these two levels, against the 1.0 checked in the first test.
        which_level = level;
        complated_screen* overlay = finishActivity<complated_screen>();
        waitUntil(3.05);
        tap(settingsButton(overlay));
        wait(0.45);
        ASSERT_NE(overlay->popup(), nullptr);
        EXPECT_FLOAT_EQ(overlay->popup()->scaleX(), 0.95f) << "which_level " << level;
        director().reset();
    }
}

}  // namespace
}  // namespace screens_test
