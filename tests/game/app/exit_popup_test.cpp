// The pause and exit popup: what it freezes, what No gives back, and when Yes leaves the activity.

#include "app/exit_popup.h"
#include "engine/actions/actions.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "game/app/app_fixture.h"

namespace app_test {
namespace {

using engine::Vec2;

// Where the buttons are on screen: their panel positions moved by the panel's (0, -20).
constexpr Vec2 kYes{745.0f, 500.0f};
// The panel position (1027, 520) plus (0, -20). BuildsTheQuestionAboveEverything checks both
// inputs, so moving a button or the panel means changing these points too, or the taps can miss.
constexpr Vec2 kNo{1027.0f, 500.0f};

// Opens ExitPopup over a running activity and checks, frame by frame, what stops, what goes on and
// what each answer does. SetUp puts a hub scene under the activity, so leaving shows as a stack of
// one scene with the hub running. The activity carries one of each thing a popup can freeze: a
// move, an endless turn, a schedule, touch and key listeners, and a looping effect beside the
// music. Tests compare snapshots taken some frames apart and answer with touches sent to the event
// dispatcher.
class ExitPopupTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        auto hubScene = engine::Scene::create();
        // The raw pointer is taken before the scene is moved into the director, which owns it from
        // then on.
        hub = hubScene.get();
        hubScene->addChild(engine::Layer::create(), 0);
        director().runWithScene(std::move(hubScene));

        auto scene = engine::Scene::create();
        activity = scene->addChild(engine::Layer::create(), 0);
        activity->setName("activity");
        director().pushScene(std::move(scene));

        mover = addMover(activity, "mover");
        idle = activity->addChild(engine::Sprite::create("Exit_PopupBtn.png"), 1);
        idle->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360.0f)));
        heldStill = addMover(activity, "held_still");
        heldStill->pause();  // the activity's own doing, before any popup
        activity->schedule(
            "tick", [this](float) { ++ticks; }, 0.0f);

        auto touches = engine::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](engine::Touch*) {
            ++activityTouches;
            // Claims the touch, as a real button of the activity would. The counter stays at zero
            // only if the popup keeps the touch from getting here.
            return true;
        };
        director().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(touches), activity);
        auto keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](engine::KeyCode) { ++activityKeys; };
        director().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(keys), activity);

        engine::AudioEngine::instance().playBackgroundMusic("level screen.mp3", true);
        engine::AudioEngine::instance().setBackgroundMusicVolume(0.5f);
        // Looped so that an effect is still sounding when a popup opens. It is the same file the
        // popup's buttons play, so the tests that count play_effect events expect this one as
        // well.
        engine::AudioEngine::instance().playEffect("Other button.mp3", true);
        // Lets the actions and the schedule get going before any popup opens.
        frames(2);
    }

    engine::Sprite* addMover(engine::Node* parent, const char* name) {
        engine::Sprite* s = parent->addChild(engine::Sprite::create("Exit_PopupBtn.png"), 1);
        s->setName(name);
        s->setPosition(100.0f, 100.0f);
        s->runAction(engine::MoveBy::create(20.0f, {400.0f, 0.0f}));
        return s;
    }

    // Holds the touch for one frame, so every tap adds 1/60 s to the timings the tests count.
    void tap(Vec2 p) {
        director().eventDispatcher().touchBegan(0, p);
        frames(1);
        director().eventDispatcher().touchEnded(0, p);
    }

    // Frames until the activity's scene has gone (at most `limit`).
    int framesUntilPopped(int limit = 120) {
        // Counts from 1, so the result is the number of frames run. A stack of one means only the
        // hub is left; -1 means the activity outlasted the limit, which callers catch with
        // ASSERT_GT(n, 0).
        for (int n = 1; n <= limit; ++n) {
            frames(1);
            if (director().sceneStack().size() == 1) return n;
        }
        return -1;
    }

    // One value for each way the activity advances: a timed move, a repeated turn and a scheduled
    // callback.
    struct Snapshot {
        Vec2 mover;
        float idleRotation;
        int ticks;
    };
    Snapshot snapshot() const { return {mover->position(), idle->rotation(), ticks}; }

    // None of these pointers own their nodes. Once Yes has popped the activity's scene, the tests
    // use only hub and leave the others alone.
    engine::Scene* hub = nullptr;
    engine::Layer* activity = nullptr;
    engine::Sprite* mover = nullptr;
    engine::Sprite* idle = nullptr;
    engine::Sprite* heldStill = nullptr;
    int ticks = 0;
    int activityTouches = 0;
    int activityKeys = 0;
};

TEST_F(ExitPopupTest, BuildsTheQuestionAboveEverything) {
    ExitPopup* popup = ExitPopup::open(activity);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->localZOrder(), 10000);
    EXPECT_EQ(popup->tag(), 555);
    // The other tests look up tag 555 to tell whether the popup is still open.
    EXPECT_EQ(activity->getChildByTag(555), popup);

    EXPECT_EQ(popup->popupBackdrop()->fileName(), "Complete_PopupBg.png");
    EXPECT_EQ(popup->popupBackdrop()->position(), (Vec2{512.0f, 384.0f}));
    EXPECT_EQ(popup->popupPanel()->position(), (Vec2{0.0f, -20.0f}));
    EXPECT_EQ(popup->yesButton()->position(), (Vec2{745.0f, 520.0f}));
    EXPECT_EQ(popup->noButton()->position(), (Vec2{1027.0f, 520.0f}));
    auto* board = dynamic_cast<engine::Sprite*>(popup->popupPanel()->getChildByName("board"));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->fileName(), "Exit_Popup.png");
    EXPECT_EQ(board->position(), (Vec2{884.0f, 576.0f}));

    auto* question = dynamic_cast<engine::Label*>(popup->popupPanel()->getChildByName("question"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->string(), "Are You Sure You Want To Exit?");
    EXPECT_EQ(question->position(), (Vec2{881.0f, 600.0f}));
    EXPECT_FLOAT_EQ(question->fontSize(), 30.0f);

    for (engine::Sprite* button : {popup->yesButton(), popup->noButton()}) {
        const bool yes = button == popup->yesButton();
        // One mark and one label. The label has no name to look up, so it is found by its type
        // below, and this count makes that search unambiguous.
        ASSERT_EQ(button->childCount(), 2u);
        // A tick before Yes and a cross before No, left of the word, for a child who cannot read.
        auto* mark = dynamic_cast<engine::Sprite*>(button->getChildByName("mark"));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->fileName(), yes ? "Exit_Tick.png" : "Exit_Cross.png");
        // The global order is checked piece by piece, on the backdrop, board, question, buttons,
        // marks and words, so that one left at another value is noticed.
        EXPECT_FLOAT_EQ(mark->globalZOrder(), 500.0f);
        engine::Label* label = nullptr;
        for (const auto& child : button->children())
            if (auto* l = dynamic_cast<engine::Label*>(child.get())) label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->string(), yes ? "Yes" : "No");
        EXPECT_FLOAT_EQ(label->fontSize(), 40.0f);
        EXPECT_EQ(label->outlineWidth(), 2);
        engine::Size size = button->contentSize();
        // The word sits 20 right of the button's centre and 10 above it: on a 200 by 100 button it
        // would be at (120, 60). The shift leaves room for the mark, and the next check makes sure
        // the two do not overlap.
        EXPECT_EQ(label->position(), (Vec2{size.width / 2.0f + 20.0f, size.height / 2.0f + 10.0f}));
        EXPECT_LT(mark->boundingBox().maxX(), label->boundingBox().minX());
        EXPECT_FLOAT_EQ(label->globalZOrder(), 500.0f);
        EXPECT_FLOAT_EQ(button->globalZOrder(), 500.0f);
    }
    EXPECT_FLOAT_EQ(popup->popupBackdrop()->globalZOrder(), 500.0f);
    EXPECT_FLOAT_EQ(board->globalZOrder(), 500.0f);
    EXPECT_FLOAT_EQ(question->globalZOrder(), 500.0f);

    // Both calls go out while the popup opens; no frame has run yet.
    EXPECT_EQ(hostCalls("mainScreenFalse").size(), 1u);
    EXPECT_EQ(hostCalls("hideMore").size(), 1u);
}

TEST_F(ExitPopupTest, FreezesTheActivityWhileTheMusicPlaysOn) {
    ExitPopup::open(activity);
    // One frame passes before the first snapshot, so the comparison covers only time in which the
    // popup is already up.
    frames(1);
    Snapshot frozen = snapshot();
    // 90 frames are 1.5 s. A mover that had not been frozen would have gone 30 units, at 400 in 20
    // s.
    frames(90);
    Snapshot later = snapshot();
    EXPECT_EQ(later.mover, frozen.mover);
    EXPECT_FLOAT_EQ(later.idleRotation, frozen.idleRotation);
    EXPECT_EQ(later.ticks, frozen.ticks);

    EXPECT_TRUE(sound->effectsPaused());
    EXPECT_TRUE(sound->isMusicPlaying());
    EXPECT_FLOAT_EQ(sound->musicVolume(), 0.5f);
    EXPECT_TRUE(soundEvents("stop_music").empty());

    // Neither taps beside the buttons nor the back key reach the activity (the key listener of
    // the popup is on after a second and does nothing).
    tap({200.0f, 200.0f});
    // 92 frames have passed since opening, about 1.5 s, so the popup's own key listener is on by
    // now.
    director().eventDispatcher().keyPressed(engine::KeyCode::Back);
    director().eventDispatcher().keyReleased(engine::KeyCode::Back);
    frames(2);
    EXPECT_EQ(activityTouches, 0);
    EXPECT_EQ(activityKeys, 0);
    EXPECT_EQ(director().sceneStack().size(), 2u);
    EXPECT_NE(activity->getChildByTag(555), nullptr);
}

TEST_F(ExitPopupTest, NoGivesBackExactlyWhatThePopupFroze) {
    ExitPopup* popup = ExitPopup::open(activity);
    frames(10);
    Snapshot frozen = snapshot();
    tap(kNo);
    EXPECT_EQ(soundEvents("play_effect", "Other button.mp3").size(), 2u);  // the test's own loop + the tap
    EXPECT_GT(popup->noButton()->numberOfRunningActions(), 0);             // the tap bounce

    // The tap's own frame counts: 22 more frames are 0.4 s less one frame after the tap.
    frames(22);
    EXPECT_NE(activity->getChildByTag(555), nullptr);
    // 0.4 s is 24 frames. With the tap's own frame the popup is still there after 23 and gone
    // after 25, so the removal is pinned between the two.
    frames(2);
    EXPECT_EQ(activity->getChildByTag(555), nullptr);

    frames(10);
    Snapshot after = snapshot();
    EXPECT_GT(after.mover.x, frozen.mover.x);
    EXPECT_NE(after.idleRotation, frozen.idleRotation);
    EXPECT_GT(after.ticks, frozen.ticks);
    EXPECT_FALSE(sound->effectsPaused());
    // Even what the activity had paused itself runs again: the popup resumes the whole scene.
    EXPECT_FALSE(heldStill->isPaused());
    EXPECT_NE(heldStill->position(), (Vec2{100.0f, 100.0f}));
    EXPECT_FALSE(activity->isPaused());

    // These two calls follow either answer; the full-screen ad belongs to Yes alone.
    EXPECT_EQ(hostCalls("hideRectAd").size(), 1u);
    EXPECT_EQ(hostCalls("adshow").size(), 1u);
    EXPECT_TRUE(hostCalls("showInterstitialAd").empty());
    EXPECT_EQ(director().sceneStack().size(), 2u);

    // The activity answers touches again.
    tap({200.0f, 200.0f});
    EXPECT_EQ(activityTouches, 1);
}

TEST_F(ExitPopupTest, YesLeavesTheActivityHalfASecondAfterTheTap) {
    ExitPopup::open(activity);
    frames(5);
    // No touchEnded is sent: the button answers on the press. Using tap() here would add a frame
    // that framesUntilPopped does not count.
    director().eventDispatcher().touchBegan(0, kYes);
    int n = framesUntilPopped();
    ASSERT_GT(n, 0);
    EXPECT_NEAR(n, 30, 2);  // 0.4 s + 0.1 s, one frame of slack per step
    EXPECT_EQ(director().runningScene(), hub);
    EXPECT_EQ(hostCalls("hideRectAd").size(), 1u);
    EXPECT_EQ(hostCalls("adshow").size(), 1u);
    EXPECT_EQ(hostCalls("showInterstitialAd").size(), 1u);
    EXPECT_FALSE(sound->effectsPaused());
}

// From Yes's step to the pop the activity stays as it was frozen (nobody sees it in that tenth of
// a second), while the sounds and the host calls come at the step itself.
TEST_F(ExitPopupTest, YesKeepsTheActivityFrozenUntilItsSceneGoes) {
    ExitPopup::open(activity);
    frames(5);
    const Snapshot frozen = snapshot();
    director().eventDispatcher().touchBegan(0, kYes);
    frames(1);
    director().eventDispatcher().touchEnded(0, kYes);
    frames(24);  // the tap's frame and 24 more: 0.4 s and one frame past the tap, so Yes has stepped
    ASSERT_EQ(director().sceneStack().size(), 2u);
    EXPECT_FALSE(sound->effectsPaused());
    EXPECT_EQ(hostCalls("showInterstitialAd").size(), 1u);
    for (int frame = 0; director().sceneStack().size() == 2u && frame < 20; ++frame) {
        const Snapshot now = snapshot();
        EXPECT_EQ(now.mover, frozen.mover) << "frame " << frame;
        EXPECT_FLOAT_EQ(now.idleRotation, frozen.idleRotation) << "frame " << frame;
        EXPECT_EQ(now.ticks, frozen.ticks) << "frame " << frame;
        EXPECT_TRUE(mover->isPaused());
        frames(1);
    }
    EXPECT_EQ(director().runningScene(), hub);
}

TEST_F(ExitPopupTest, OnlyTheFirstAnswerCounts) {
    ExitPopup* popup = ExitPopup::open(activity);
    frames(2);
    tap(kYes);
    tap(kNo);
    // The three taps take three frames, well within the 0.4 s for which the buttons stay on
    // screen, so the later two really do hit a popup that has been answered.
    tap(kYes);
    EXPECT_EQ(popup->noButton()->numberOfRunningActions(), 0);
    EXPECT_EQ(soundEvents("play_effect", "Other button.mp3").size(), 2u);  // the loop + one tap
    ASSERT_GT(framesUntilPopped(), 0);
    EXPECT_EQ(hostCalls("showInterstitialAd").size(), 1u);
}

// The overlay is a child of the activity, so a popup opened on it has to freeze upwards as well as
// its own parent, and No has to undo both.
TEST_F(ExitPopupTest, FromAnOverlayFreezesTheOverlayAndTheActivity) {
    auto overlayLayer = engine::Layer::create();
    overlayLayer->setName("overlay");
    engine::Layer* overlay = activity->addChild(std::move(overlayLayer), 100, 6470);
    engine::Sprite* overlayMover = addMover(overlay, "overlay_mover");
    frames(2);

    ExitPopup::open(overlay);
    frames(1);
    Vec2 activityAt = mover->position();
    Vec2 overlayAt = overlayMover->position();
    frames(30);
    EXPECT_EQ(mover->position(), activityAt);
    EXPECT_EQ(overlayMover->position(), overlayAt);

    tap(kNo);
    // 30 frames, beyond the 24 after which the popup goes, which leaves a few for both movers to
    // advance.
    wait(0.5);
    EXPECT_EQ(overlay->getChildByTag(555), nullptr);
    EXPECT_GT(mover->position().x, activityAt.x);
    EXPECT_GT(overlayMover->position().x, overlayAt.x);
    EXPECT_FALSE(heldStill->isPaused());  // resumed with the whole activity
}

}  // namespace
}  // namespace app_test
