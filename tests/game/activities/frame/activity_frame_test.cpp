// The rules every activity inherits from the frame, tested once on a small activity of our own:
// the idle cycler and its voice lines, the settings button that also reaches the activity, the
// touch locks of both gates, the start lock, completion, and the back key that does nothing.
//
// The probe is what a new activity is: one layer class that fills Create_PlayArea and its touch
// handlers, and one table entry (here made by each test).

#include <gtest/gtest.h>

#include <filesystem>

#include "activities/frame/activity_frame.h"
#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "support/game_driver.h"
#include "support/temp_folder.h"

using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;

activity::Entry makeEntry(std::vector<std::string> idle, std::vector<std::string> followUps,
                          const char* start) {
    return {
        .className = "FrameProbe",
        .background = "Buyingview_BG.png",
        .touchLockIsBackground = true,
        .hintZ = 101,
        .customer = {.kind = activity::Customer::ByWhichChar,
                     .position = {500, 100},
                     .startAnimation = start,
                     .idleList = std::move(idle),
                     .followUps = std::move(followUps),
                     .voice = activity::VoicePattern::NameOnly},
    };
}

// An activity with a customer and one piece lying under the settings button.
class FrameProbe : public ActivityFrame {
public:
    explicit FrameProbe(const activity::Entry& entry) : ActivityFrame(entry) {}
    void Create_PlayArea() override {
        createSettingsButton();
        createCustomer();
        piece = addChild(engine::Sprite::create("Setting_Menu.png"), 5);
        piece->setPosition(settings_button->position());
    }
    bool onTouchesBegan(engine::Touch* touch) override {
        engine::Vec2 p = touchPoint(touch);
        if (!touchGate(p)) return true;
        if (piece->boundingBox().containsPoint(p)) ++pieceTouches;
        return true;
    }
    void onTouchesEnded(engine::Touch*) override { ++ends; }
    void complete() { showCompletion(); }
    void lock(float seconds) { lockTouchFor(seconds); }

    engine::Sprite* piece = nullptr;
    int pieceTouches = 0;
    int ends = 0;
};

class ActivityFrameTest : public ::testing::Test {
protected:
    void start(activity::Entry settings, std::vector<std::string> assetDirs = {}) {
        entry = std::move(settings);
        GameDriver::Options options;
        options.assetDirs = std::move(assetDirs);
        options.handlers.launch = [this] {
            isIphone5 = true;
            I5_Width = 44;
            auto scene = engine::Scene::create();
            auto layer = std::make_unique<FrameProbe>(entry);
            ASSERT_TRUE(layer->init());
            probe = scene->addChild(std::move(layer));
            engine::Director::instance().runWithScene(std::move(scene));
        };
        game = std::make_unique<GameDriver>(options);
        game->launch();
        game->frames(1);
    }

    // A folder holding only "Happy6.mp3": the one animation here that has a voice line.
    std::string voiceFolder() {
        std::filesystem::copy_file(std::string(LUMI_ASSETS_DIR) + "/door open.mp3",
                                   voices.file("Happy6.mp3"));
        return voices.path;
    }
    engine::Vec2 buttonOnScreen() const {
        return probe->convertToWorldSpace(probe->settingsButton()->position());
    }

    lumi::testing::TempFolder voices;
    activity::Entry entry;
    std::unique_ptr<GameDriver> game;
    FrameProbe* probe = nullptr;
};

TEST_F(ActivityFrameTest, BuildsTheFrameInItsOrderFromTheEntry) {
    start(makeEntry({}, {}, "Idle"));
    // Background at z 0 (also the touch lock), celebration layer at 100, hint layer at 101, the
    // settings button where the entry puts it, the wide layout.
    ASSERT_NE(probe->findDescendantByName("background"), nullptr);
    EXPECT_EQ(probe->touchLock(), probe->findDescendantByName("background"));
    EXPECT_EQ(probe->findDescendantByName("particle_layer")->localZOrder(), 100);
    EXPECT_EQ(probe->findDescendantByName("hint_layer")->localZOrder(), 101);
    EXPECT_EQ(probe->settingsButton()->position(), (engine::Vec2{60 - 2 * 44, 702}));
    EXPECT_EQ(probe->settingsButton()->localZOrder(), 10);
    EXPECT_FLOAT_EQ(probe->scaleX(), 0.85f);
    EXPECT_FLOAT_EQ(probe->touchLock()->scaleX(), 1.3f);
    EXPECT_EQ(probe->customerNode()->getCurrent(1)->animationName(), "Idle");
    // The key listener is made at once, disabled, and on from 1 s; the instruction would play then.
    ASSERT_NE(probe->keyListener(), nullptr);
    EXPECT_FALSE(probe->keyListener()->isEnabled());
    game->wait(1.0 + kFrame);
    EXPECT_TRUE(probe->keyListener()->isEnabled());
}

TEST_F(ActivityFrameTest, IdleCyclerQueuesWhenNothingIsQueuedAndSpeaksEachNewAnimationOnce) {
    start(makeEntry({"Happy6", "Down"}, {"Idle", "Idle_EB"}, "Idle"), {voiceFolder()});
    engine::SkeletonAnimation* customer = probe->customerNode();
    ASSERT_NE(customer, nullptr);

    // Right away: the starting animation plays and a pick with its two follow-ups is queued.
    engine::TrackEntry* current = customer->getCurrent(1);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->animationName(), "Idle");
    ASSERT_NE(current->next(), nullptr);
    std::string picked = current->next()->animationName();
    EXPECT_TRUE(picked == "Happy6" || picked == "Down");
    ASSERT_NE(current->next()->next(), nullptr);
    EXPECT_EQ(current->next()->next()->animationName(), "Idle");

    // Over a while, "Happy6.mp3" sounds exactly once for each time Happy6 became current; the
    // other animations have no voice file and are skipped without a miss being recorded.
    int happyStarts = 0;
    std::string last = customer->getCurrent(1)->animationName();
    for (int i = 0; i < 60 * 30; ++i) {
        game->frames(1);
        std::string now = customer->getCurrent(1)->animationName();
        if (now != last && now == "Happy6") ++happyStarts;
        last = now;
    }
    EXPECT_GT(happyStarts, 0);
    EXPECT_EQ(static_cast<int>(game->soundEvents("play_effect", "Happy6.mp3").size()), happyStarts);
    EXPECT_TRUE(game->soundEvents("play_effect", "Down.mp3").empty());
    EXPECT_TRUE(game->missingAssets().empty());
}

TEST_F(ActivityFrameTest, EmptyIdleListKeepsTheStartingAnimationAndNeverSpeaks) {
    start(makeEntry({}, {"Idle"}, "Happy6"), {voiceFolder()});
    game->wait(8.0);
    engine::TrackEntry* current = probe->customerNode()->getCurrent(1);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->animationName(), "Happy6");
    EXPECT_EQ(current->next(), nullptr);
    EXPECT_TRUE(game->soundEvents("play_effect", "Happy6.mp3").empty());
}

TEST_F(ActivityFrameTest, TheSameAnimationTwiceInARowSpeaksOnce) {
    start(makeEntry({"Happy6"}, {}, "Happy6"), {voiceFolder()});
    game->wait(10.0);
    EXPECT_EQ(game->soundEvents("play_effect", "Happy6.mp3").size(), 1u);
}

TEST_F(ActivityFrameTest, SettingsButtonOpensThePopupAndTheActivityStillSeesTheTouch) {
    start(makeEntry({}, {}, "Idle"));
    engine::Vec2 button = buttonOnScreen();

    game->tap(button);
    EXPECT_EQ(probe->pieceTouches, 1);
    EXPECT_EQ(game->soundEvents("play_effect", "Other button.mp3").size(), 1u);
    // Within the 0.5 s lock a second tap does nothing at all.
    game->wait(0.2);
    game->tap(button);
    EXPECT_EQ(probe->pieceTouches, 1);
    EXPECT_EQ(game->soundEvents("play_effect", "Other button.mp3").size(), 1u);

    game->wait(0.2 + 2 * kFrame);  // scale up 0.2 s, down 0.2 s, then the popup
    engine::Node* popup = probe->getChildByTag(555);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->localZOrder(), 10000);
}

TEST_F(ActivityFrameTest, TouchMethodLocksTheListenerForItsTimeWithOneReenablePending) {
    start(makeEntry({}, {}, "Idle"));
    probe->Touch_Method(1.0f);
    game->wait(0.5);
    probe->Touch_Method(0.3f);  // the pending re-enable is replaced, not added to
    EXPECT_FALSE(probe->touchListener()->isEnabled());
    game->wait(0.3 + 2 * kFrame);
    EXPECT_TRUE(probe->touchListener()->isEnabled());
    probe->DisableTouch();
    game->wait(0.5);  // the first lock's re-enable was cancelled
    EXPECT_FALSE(probe->touchListener()->isEnabled());
}

TEST_F(ActivityFrameTest, DispatcherGateLocksEveryListenerWithOneReenablePending) {
    activity::Entry settings = makeEntry({}, {}, "Idle");
    settings.gate = activity::TouchGate::Dispatcher;
    start(std::move(settings));
    engine::EventDispatcher& dispatcher = engine::Director::instance().eventDispatcher();
    probe->lock(1.0f);
    game->wait(0.5);
    probe->lock(0.3f);
    EXPECT_FALSE(dispatcher.isEnabled());
    EXPECT_TRUE(probe->touchListener()->isEnabled());  // the gate, not the listener
    game->wait(0.3 + 2 * kFrame);
    EXPECT_TRUE(dispatcher.isEnabled());
    probe->Touch_Disable();
    game->wait(0.5);
    EXPECT_FALSE(dispatcher.isEnabled());
}

TEST_F(ActivityFrameTest, StartLockHoldsTouchOffThroughTheGateOrTheLockNode) {
    struct Case {
        activity::TouchGate gate;
        activity::StartLock lock;
    };
    for (Case c : {Case{activity::TouchGate::Listener, activity::StartLock::Gate},
                   Case{activity::TouchGate::Dispatcher, activity::StartLock::Gate},
                   Case{activity::TouchGate::Listener, activity::StartLock::TouchLockDelay}}) {
        activity::Entry settings = makeEntry({}, {}, "Idle");
        settings.gate = c.gate;
        settings.startLock = c.lock;
        settings.startLockSeconds = 2.0f;
        start(std::move(settings));
        game->wait(1.9);
        game->tap(buttonOnScreen());
        EXPECT_EQ(probe->pieceTouches, 0);
        game->wait(0.1 + 2 * kFrame);
        game->tap(buttonOnScreen());
        EXPECT_EQ(probe->pieceTouches, 1);
        game.reset();
    }
}

TEST_F(ActivityFrameTest, AllAtOnceListenerHandsTheFirstTouchToTheHandlers) {
    activity::Entry settings = makeEntry({}, {}, "Idle");
    settings.touchListener = activity::TouchListener::AllAtOnce;
    start(std::move(settings));
    EXPECT_NE(dynamic_cast<engine::EventListenerTouchAllAtOnce*>(probe->touchListener()), nullptr);
    game->tap(buttonOnScreen());
    EXPECT_EQ(probe->pieceTouches, 1);
    EXPECT_EQ(probe->ends, 1);
}

TEST_F(ActivityFrameTest, CompletionParksTheButtonAddsTheEntrysOverlayAndFlagOnce) {
    struct Case {
        activity::Overlay overlay;
        activity::CompletionFlag flag;
        const char* overlayClass;
    };
    for (Case c :
         {Case{activity::Overlay::Plain, activity::CompletionFlag::LevelCompleted, "complated_screen"},
          Case{activity::Overlay::Customer, activity::CompletionFlag::LevelCompleted, "complated_screen_2"},
          Case{activity::Overlay::Plain, activity::CompletionFlag::WaterClean, "complated_screen"},
          Case{activity::Overlay::None, activity::CompletionFlag::None, ""}}) {
        activity::Entry settings = makeEntry({}, {}, "Idle");
        settings.completion = {.overlay = c.overlay, .z = 120, .scaleX = 0.8f, .flag = c.flag};
        start(std::move(settings));
        IsLevelCompleted = false;
        IsWaterClean = false;
        probe->complete();
        probe->complete();  // an activity finishes once
        EXPECT_EQ(probe->settingsButton()->position(), (engine::Vec2{100000, 100000}));
        std::vector<engine::Node*> overlays = game->findNodes(
            [](const engine::Node& n) { return n.tag() == ActivityFrame::kCompletionOverlayTag; });
        if (*c.overlayClass) {
            ASSERT_EQ(overlays.size(), 1u);
            EXPECT_EQ(overlays[0]->className(), c.overlayClass);
            EXPECT_EQ(overlays[0]->localZOrder(), 120);
            EXPECT_FLOAT_EQ(overlays[0]->scaleX(), 0.8f);
            EXPECT_TRUE(probe->isCompleted());
        } else {
            EXPECT_TRUE(overlays.empty());
        }
        EXPECT_EQ(IsLevelCompleted, c.flag == activity::CompletionFlag::LevelCompleted);
        EXPECT_EQ(IsWaterClean, c.flag == activity::CompletionFlag::WaterClean);
        game.reset();
    }
}

TEST_F(ActivityFrameTest, BackKeyIsIgnored) {
    start(makeEntry({}, {}, "Idle"));
    game->wait(1.1);  // the key listener is on from 1 s
    EXPECT_TRUE(probe->keyListener()->isEnabled());
    size_t sounds = game->soundEvents("play_effect").size();
    game->keyBack();
    game->frames(2);
    EXPECT_EQ(game->runningScene(), probe->parent());
    EXPECT_EQ(game->soundEvents("play_effect").size(), sounds);
}

}  // namespace
