// The rules every activity inherits from the frame, tested once on a small activity of our own:
// the idle cycler and its voice lines, the settings button that also reaches the activity, and
// the back key that does nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "activities/frame/activity_frame.h"
#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "support/game_driver.h"

using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;

ActivitySettings makeSettings(std::vector<std::string> idle, std::vector<std::string> followUps,
                              std::string start) {
    ActivitySettings s;
    s.className = "FrameProbe";
    s.gate = TouchGate::Listener;
    s.customer.present = true;
    s.customer.position = {500, 100};
    s.customer.scale = 1.0f;
    s.customer.z = 1;
    s.customer.startAnimation = std::move(start);
    s.customer.idleList = std::move(idle);
    s.customer.followUps = std::move(followUps);
    s.customer.voice = VoicePattern::NameOnly;
    return s;
}

// A listener-gated activity with a customer and one piece lying under the settings button.
class FrameProbe : public ActivityFrame {
public:
    explicit FrameProbe(const ActivitySettings& settings) : ActivityFrame(settings) {}
    bool init() {
        announceScreen();
        createKeyListenerDisabled();
        createTouchListener();
        addParticleLayer(100);
        addHintLayer(101);
        background = addWindowFill("Buyingview_BG.png");
        touch_lock = background;
        scheduleStartVocal();
        createSettingsButton({60 - 2 * 44, 702}, 10);
        createCustomer();
        piece = addChild(engine::Sprite::create("Setting_Menu.png"), 5);
        piece->setPosition(settings_button->position());
        return true;
    }
    bool onTouchesBegan(engine::Touch* touch) override {
        if (isTouchLocked()) return true;
        engine::Vec2 p = touchPoint(touch);
        handleSettingsButton(p, this);
        if (piece->boundingBox().containsPoint(p)) ++pieceTouches;
        return true;
    }
    void complete(int z) { showCompletion(z); }
    engine::Sprite* settingsButton() const { return settings_button; }

    engine::Sprite* piece = nullptr;
    int pieceTouches = 0;
};

class ActivityFrameTest : public ::testing::Test {
protected:
    void start(const ActivitySettings& settings, std::vector<std::string> assetDirs = {}) {
        GameDriver::Options options;
        options.assetDirs = std::move(assetDirs);
        options.handlers.launch = [this, &settings] {
            auto scene = engine::Scene::create();
            auto layer = std::make_unique<FrameProbe>(settings);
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
        auto dir = std::filesystem::temp_directory_path() / ("lumi_frame_voice_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(std::string(LUMI_ASSETS_DIR) + "/door open.mp3", dir / "Happy6.mp3",
                                   std::filesystem::copy_options::overwrite_existing);
        return dir.string();
    }

    std::unique_ptr<GameDriver> game;
    FrameProbe* probe = nullptr;
};

TEST_F(ActivityFrameTest, IdleCyclerQueuesWhenNothingIsQueuedAndSpeaksEachNewAnimationOnce) {
    ActivitySettings settings = makeSettings({"Happy6", "Down"}, {"Idle", "Idle_EB"}, "Idle");
    start(settings, {voiceFolder()});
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
    ActivitySettings settings = makeSettings({}, {"Idle"}, "Happy6");
    start(settings, {voiceFolder()});
    game->wait(8.0);
    engine::TrackEntry* current = probe->customerNode()->getCurrent(1);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->animationName(), "Happy6");
    EXPECT_EQ(current->next(), nullptr);
    EXPECT_TRUE(game->soundEvents("play_effect", "Happy6.mp3").empty());
}

TEST_F(ActivityFrameTest, TheSameAnimationTwiceInARowSpeaksOnce) {
    ActivitySettings settings = makeSettings({"Happy6"}, {}, "Happy6");
    start(settings, {voiceFolder()});
    game->wait(10.0);
    EXPECT_EQ(game->soundEvents("play_effect", "Happy6.mp3").size(), 1u);
}

TEST_F(ActivityFrameTest, SettingsButtonOpensThePopupAndTheActivityStillSeesTheTouch) {
    ActivitySettings settings = makeSettings({}, {}, "Idle");
    start(settings);
    engine::Vec2 button = probe->convertToWorldSpace(probe->findDescendantByName("settings_button")->position());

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
    ActivitySettings settings = makeSettings({}, {}, "Idle");
    start(settings);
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

TEST_F(ActivityFrameTest, CompletionParksTheButtonAddsTheOverlayAndMarksTheLevel) {
    ActivitySettings settings = makeSettings({}, {}, "Idle");
    start(settings);
    IsLevelCompleted = false;
    probe->complete(100);
    EXPECT_EQ(probe->settingsButton()->position(), (engine::Vec2{100000, 100000}));
    engine::Node* overlay = probe->getChildByTag(6470);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->className(), "complated_screen");
    EXPECT_EQ(overlay->localZOrder(), 100);
    EXPECT_TRUE(IsLevelCompleted);
}

TEST_F(ActivityFrameTest, BackKeyIsIgnored) {
    ActivitySettings settings = makeSettings({}, {}, "Idle");
    start(settings);
    game->wait(1.1);  // the key listener is on from 1 s
    EXPECT_TRUE(probe->keyListener()->isEnabled());
    size_t sounds = game->soundEvents("play_effect").size();
    game->keyBack();
    game->frames(2);
    EXPECT_EQ(game->runningScene(), probe->parent());
    EXPECT_EQ(game->soundEvents("play_effect").size(), sounds);
}

}  // namespace
