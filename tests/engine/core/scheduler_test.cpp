// Timers and per-frame updates: due times, repeat counts, rescheduling, pausing, and what a
// call-back may do to its own node.

#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/engine_test.h"

namespace engine_test {
namespace {

using namespace engine;

class SchedulerTest : public NodeTest {
protected:
    // Frame indices (1-based, counted from the start of the test) at which `key` fired.
    std::vector<uint64_t> fired;
    std::function<void(float)> record() {
        return [this](float) { fired.push_back(director().frameCount()); };
    }
};

TEST_F(SchedulerTest, OneShotFiresAfterItsDelay) {
    node->scheduleOnce("k", record(), 1.0f);
    frames(120);
    EXPECT_EQ(fired, (std::vector<uint64_t>{60}));
}

TEST_F(SchedulerTest, FloatDelaysFireOnTheirFrame) {
    node->scheduleOnce("a", record(), 0.4f);  // really 0.40000000596
    node->scheduleOnce("b", record(), 0.1f);
    frames(30);
    EXPECT_EQ(fired, (std::vector<uint64_t>{6, 24}));
}

TEST_F(SchedulerTest, ReschedulingAPendingKeyKeepsItsDueTime) {
    node->scheduleOnce("k", record(), 1.0f);
    frames(30);
    node->scheduleOnce("k", record(), 1.0f);  // still due at 1.0 s, not 1.5 s
    frames(90);
    EXPECT_EQ(fired, (std::vector<uint64_t>{60}));

    // Unscheduling first is how the game replaces one.
    fired.clear();
    node->scheduleOnce("k", record(), 1.0f);
    frames(30);
    node->unschedule("k");
    node->scheduleOnce("k", record(), 1.0f);
    frames(120);
    EXPECT_EQ(fired, (std::vector<uint64_t>{120 + 90}));
}

TEST_F(SchedulerTest, RepeatsCountExtraRuns) {
    node->schedule("k", record(), 0.5f, 2, 1.0f);  // at 1.0, 1.5, 2.0
    frames(300);
    EXPECT_EQ(fired, (std::vector<uint64_t>{60, 90, 120}));
    EXPECT_FALSE(node->isScheduled("k"));
}

TEST_F(SchedulerTest, CallBacksAreToldTheTimeSinceTheirLastRun) {
    struct Case {
        float interval;
        int runsIn60Frames;
        double firstDt;
        double laterDt;
    };
    // Every frame for an interval of 0 or shorter than a frame, each time one frame long; every
    // 30 frames for half a second, each time half a second long.
    const Case cases[] = {{0.0f, 60, kFrame, kFrame}, {0.01f, 60, kFrame, kFrame}, {0.5f, 2, 0.5, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        std::vector<float> told;
        node->schedule(
            "k", [&](float dt) { told.push_back(dt); }, c.interval);
        frames(60);
        node->unschedule("k");
        ASSERT_EQ(static_cast<int>(told.size()), c.runsIn60Frames);
        EXPECT_NEAR(told.front(), c.firstDt, 1e-5);
        EXPECT_NEAR(told.back(), c.laterDt, 1e-5);
    }
}

TEST_F(SchedulerTest, TimerScheduledDuringTheActionPhaseCountsFromTheNextFrame) {
    node->runAction(CallFunc::create([&] { node->scheduleOnce("k", record(), 0.5f); }));
    frames(60);
    // Started in frame 1: 30 frames from frame 2 on.
    EXPECT_EQ(fired, (std::vector<uint64_t>{31}));
}

TEST_F(SchedulerTest, PauseAndResumeDoNotCountAndKeepTheRemainingTime) {
    node->scheduleOnce("k", record(), 1.0f);
    node->scheduleUpdate();
    frames(30);
    node->pause();
    node->pause();
    frames(100);
    EXPECT_TRUE(fired.empty());
    node->resume();
    frames(30);
    EXPECT_EQ(fired, (std::vector<uint64_t>{160}));
}

class Updating : public Node {
public:
    std::function<void(Updating*)> onUpdate;
    int updates = 0;
    void update(float dt) override {
        ++updates;
        if (onUpdate) onUpdate(this);
    }
};

TEST_F(SchedulerTest, NodeRemovedFromItsOwnUpdateOrTimer) {
    Updating* a = scene->addChild(std::make_unique<Updating>(), 0);
    a->onUpdate = [](Updating* self) { self->removeFromParent(); };
    a->scheduleUpdate();
    a->schedule(
        "after", [&](float) { ADD_FAILURE() << "timer of a removed node ran"; }, 0.0f);

    Node* b = scene->addChild(Node::create(), 0);
    int runs = 0;
    b->schedule(
        "tick",
        [&](float) {
            ++runs;
            b->removeFromParent();
        },
        0.0f);
    frames(5);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(scene->childCount(), 1u);  // only the fixture's node is left
}

TEST_F(SchedulerTest, CancelledTimerNeverRunsAgainNotEvenLaterInTheSameFrame) {
    int second = 0;
    node->schedule(
        "first", [&](float) { node->unschedule("second"); }, 0.0f);
    node->schedule(
        "second", [&](float) { ++second; }, 0.0f);
    frames(3);
    EXPECT_EQ(second, 0);
}

TEST_F(SchedulerTest, CoveredSceneResumesWithItsRemainingTimes) {
    node->scheduleOnce("k", record(), 1.0f);
    frames(30);
    director().pushScene(Scene::create());
    frames(100);
    EXPECT_TRUE(fired.empty());
    director().popScene();
    frames(29);
    EXPECT_TRUE(fired.empty());
    frames(1);
    EXPECT_EQ(fired, (std::vector<uint64_t>{160}));
}

}  // namespace
}  // namespace engine_test
