// Timed actions: when time starts, what the end values are, how composites and repeats count, and
// what call-backs may do to the action that runs them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/engine_test.h"

namespace engine_test {
namespace {

using namespace engine;

// An action that records its progress and every stop() it gets.
class Probe : public ActionInterval {
public:
    // The counter belongs to the test and is only pointed to, so it must still exist whenever
    // stop() can run. Several probes may add to the same one.
    Probe(float duration, int* stops) : ActionInterval(duration), stops_(stops) {}
    // Only the latest progress is kept, as a fraction of the duration: 15 frames into a 1 s probe
    // leave 0.25, the end leaves 1.0.
    void update(double t) override { last = t; }
    void stop() override {
        ++*stops_;
        ActionInterval::stop();
    }
    // The copy shares the counter but not the progress: its `last` is back at -1.
    FiniteActionPtr clone() const override {
        return std::make_unique<Probe>(static_cast<float>(duration_), stops_);
    }
    // -1 lies outside the progress range 0 to 1, so a probe that was never updated differs from
    // one updated at its start.
    double last = -1.0;

private:
    int* stops_;
};

// Adds nothing to NodeTest, which supplies `node`, `scene` and frames(). The frame counts below
// rest on 60 frames to the second.
class ActionsTest : public NodeTest {};

TEST_F(ActionsTest, ActionStartedBetweenFramesTakesItsWholeDurationInFrames) {
    node->runAction(MoveBy::create(1.0f, {60.0f, 0.0f}));
    frames(1);
    EXPECT_FLOAT_EQ(node->positionX(), 1.0f);  // the first frame counts a whole dt
    // 1 + 58 = 59 frames, one short of the 60 that make up 1 s, so the action must still be
    // listed.
    frames(58);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    frames(1);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(node->positionX(), 60.0f);
}

TEST_F(ActionsTest, ActionStartedDuringAFrameFirstStepsInTheNextFrame) {
    // Started from a call-back in the action phase and from a timer after it: both count from the
    // frame after.
    Node* other = scene->addChild(Node::create(), 0);
    // The move is added while this node's actions are being stepped, so it must neither be lost
    // nor stepped in that same pass.
    node->runAction(CallFunc::create([&] { node->runAction(MoveBy::create(1.0f, {60.0f, 0.0f})); }));
    // A delay of 0 makes the timer fire in the first frame, once the actions have had their turn.
    other->scheduleOnce(
        "start",
        [&](float) {
            other->runAction(MoveBy::create(1.0f, {60.0f, 0.0f}));
        },
        0.0f);
    frames(1);  // both started in this frame
    EXPECT_FLOAT_EQ(node->positionX(), 0.0f);
    EXPECT_FLOAT_EQ(other->positionX(), 0.0f);
    frames(1);
    EXPECT_FLOAT_EQ(node->positionX(), 1.0f);
    EXPECT_FLOAT_EQ(other->positionX(), 1.0f);
    // With the one step already seen this makes 60 steps for each move, so the frame in which they
    // were started is not counted.
    frames(59);
    EXPECT_FLOAT_EQ(node->positionX(), 60.0f);
    EXPECT_FLOAT_EQ(other->positionX(), 60.0f);
    EXPECT_EQ(node->numberOfRunningActions() + other->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, FloatDurationsEndOnTheirFrame) {
    // 0.4f is a hair above 0.4: it must still end after 24 frames, not 25.
    node->runAction(DelayTime::create(0.4f));
    // 23 frames are about 0.383 s, so the delay is still running; the next frame brings the sum to
    // 0.4 s.
    frames(23);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    frames(1);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
}

// One row of the table below: `prepare` sets the node's starting state, `make` builds a fresh
// action for it, and `check` reads what the action left behind once it has ended.
struct EndCase {
    const char* name;
    std::function<std::unique_ptr<Action>()> make;
    std::function<void(Node*)> prepare;
    std::function<void(Node*)> check;
};

// The checks compare with EXPECT_EQ, not with a tolerance: start plus change times progress can
// miss the target by a rounding error, and such a miss must fail here.
TEST_F(ActionsTest, EveryActionEndsOnItsExactEndValue) {
    const std::vector<EndCase> cases = {
        {"MoveTo",
         [] {
             return MoveTo::create(0.3f, {0.3f, -7.1f});
         },
         [](Node* n) { n->setPosition(0.1f, 5.0f); },
         [](Node* n) { EXPECT_EQ(n->position(), Vec2(0.3f, -7.1f)); }},
        {"MoveBy",
         [] {
             return MoveBy::create(0.5f, {10.0f, -20.0f});
         },
         [](Node* n) { n->setPosition(5, 5); },
         [](Node* n) { EXPECT_EQ(n->position(), Vec2(15.0f, -15.0f)); }},
        {"JumpBy",
         [] {
             // Each of the three hops comes back down, so the height of 80 leaves nothing in y and
             // only the offset of 100 in x remains.
             return JumpBy::create(0.5f, {100.0f, 0.0f}, 80.0f, 3);
         },
         [](Node* n) { n->setPosition(0, 0); },
         [](Node* n) { EXPECT_EQ(n->position(), Vec2(100.0f, 0.0f)); }},
        {"ScaleTo", [] { return ScaleTo::create(0.2f, 1.1f); }, [](Node* n) { n->setScale(0.7f); },
         [](Node* n) {
             EXPECT_EQ(n->scaleX(), 1.1f);
             EXPECT_EQ(n->scaleY(), 1.1f);
         }},
        {"ScaleBy", [] { return ScaleBy::create(0.2f, 2.0f, 3.0f); }, [](Node* n) { n->setScale(0.5f); },
         [](Node* n) {
             // The factors multiply the scale the node had at the start, each axis by its own: 0.5
             // * 2 = 1.0 and 0.5 * 3 = 1.5.
             EXPECT_EQ(n->scaleX(), 1.0f);
             EXPECT_EQ(n->scaleY(), 1.5f);
         }},
        {"RotateTo", [] { return RotateTo::create(0.2f, 10.0f); }, [](Node* n) { n->setRotation(350.0f); },
         [](Node* n) { EXPECT_EQ(n->rotation(), 10.0f); }},
        {"RotateBy", [] { return RotateBy::create(0.2f, -720.0f); }, [](Node* n) { n->setRotation(30.0f); },
         [](Node* n) { EXPECT_EQ(n->rotation(), -690.0f); }},
        {"FadeTo", [] { return FadeTo::create(0.3f, 254); }, [](Node* n) { n->setOpacity(0); },
         [](Node* n) { EXPECT_EQ(n->opacity(), 254); }},
        {"FadeIn", [] { return FadeIn::create(0.3f); }, [](Node* n) { n->setOpacity(10); },
         [](Node* n) { EXPECT_EQ(n->opacity(), 255); }},
        {"FadeOut", [] { return FadeOut::create(0.3f); }, [](Node* n) { n->setOpacity(200); },
         [](Node* n) { EXPECT_EQ(n->opacity(), 0); }},
        {"Hide", [] { return Hide::create(); }, [](Node* n) { n->setVisible(true); },
         [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"Show", [] { return Show::create(); }, [](Node* n) { n->setVisible(false); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"Place",
         [] {
             return Place::create({100000.0f, 100000.0f});
         },
         [](Node* n) {}, [](Node* n) { EXPECT_EQ(n->position(), Vec2(100000.0f, 100000.0f)); }},
        {"EaseBackOut(MoveTo)",
         [] {
             // This easing runs past the target before it settles, so the position has to come
             // back to it exactly, not merely stop near it.
             return EaseBackOut::create(MoveTo::create(0.5f, {512.0f, 384.0f}));
         },
         [](Node* n) { n->setPosition(-300.0f, 0.0f); },
         [](Node* n) { EXPECT_EQ(n->position(), Vec2(512.0f, 384.0f)); }},
        {"EaseBackInOut(ScaleTo)", [] { return EaseBackInOut::create(ScaleTo::create(0.5f, 1.0f)); },
         [](Node* n) { n->setScale(0.0f); }, [](Node* n) { EXPECT_EQ(n->scaleX(), 1.0f); }},
        {"ActionTween",
         [] { return ActionTween::create(0.25f, [](Node* n, double t) { n->setPositionX(float(t)); }); },
         [](Node* n) {}, [](Node* n) { EXPECT_EQ(n->positionX(), 1.0f); }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case keeps the position, scale or opacity left by one case out of
        // the next.
        Node* n = scene->addChild(Node::create(), 0);
        c.prepare(n);
        n->runAction(c.make());
        frames(31);  // every case lasts at most 0.5 s
        // The action must be gone before the value is read; otherwise the check could pass on a
        // value that is still changing.
        EXPECT_EQ(n->numberOfRunningActions(), 0);
        c.check(n);
    }
}

TEST_F(ActionsTest, RotateToTurnsTheShortWayRound) {
    struct Case {
        float from, to, halfway;
    };
    // The turn is the difference brought into half a circle either way. 350 to 10 is -340, which
    // becomes +20, so halfway is 360; 10 to 350 becomes -20, halfway 0. 720 counts as 0, so the
    // way to 90 is +90 and halfway is 765.
    for (Case c : {Case{350.0f, 10.0f, 360.0f}, Case{10.0f, 350.0f, 0.0f}, Case{-170.0f, 170.0f, -180.0f},
                   Case{720.0f, 90.0f, 765.0f}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        node->setRotation(c.from);
        node->runAction(RotateTo::create(1.0f, c.to));
        frames(30);
        EXPECT_NEAR(node->rotation(), c.halfway, 1e-3);
        frames(30);
        // The end is the target as given, not start plus turn: from 350 the rotation climbs
        // towards 370 and then reads 10.
        EXPECT_EQ(node->rotation(), c.to);
    }
}

TEST_F(ActionsTest, SequencesRunInstantActionsAtTheirMomentInOrder) {
    std::vector<std::string> log;
    // The call-back holds `log` by reference and the text as a bare pointer, so the log must
    // outlive the actions and the texts should be string literals.
    auto note = [&](const char* what) { return CallFunc::create([&log, what] { log.push_back(what); }); };
    node->runAction(Sequence::create(note("a"), Place::create({5.0f, 5.0f}), DelayTime::create(0.5f),
                                     note("b"), note("c"), Hide::create(), DelayTime::create(0.5f),
                                     note("d")));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_EQ(node->position(), Vec2(5.0f, 5.0f));
    // 29 frames in all, one short of the first delay's 0.5 s, so nothing new may have been logged.
    frames(28);
    EXPECT_EQ(log.size(), 1u);
    frames(1);  // 0.5 s: everything at that moment, in order
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(node->isVisible());
    frames(30);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0);

    // A sequence of instant actions only runs whole in its first frame.
    log.clear();
    // The whole sequence lasts 0 s, so there is no later frame in which a left-over step could
    // run. Show also undoes the Hide of the first sequence.
    node->runAction(Sequence::create(note("x"), note("y"), Show::create()));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionsTest, StackedMovesAddUp) {
    node->setPosition(100.0f, 100.0f);
    node->runAction(MoveBy::create(1.0f, {100.0f, 0.0f}));
    node->runAction(MoveBy::create(0.5f, {0.0f, 50.0f}));
    node->runAction(Sequence::create(DelayTime::create(0.25f), MoveBy::create(0.5f, {-30.0f, 10.0f})));
    // At 0.5 s the first move is half done, the second has just ended, and the third, which began
    // at 0.25 s, is halfway.
    frames(30);
    // A position set from outside is carried along, not fought.
    node->setPosition(node->position() + Vec2{0.0f, 1000.0f});
    frames(30);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    // Every move adds its own share to the current position: x is 100 + 100 - 30 = 170, y is 100 +
    // 50 + 10 + 1000 = 1160.
    EXPECT_NEAR(node->positionX(), 170.0f, 1e-3);
    EXPECT_NEAR(node->positionY(), 1160.0f, 1e-3);
}

TEST_F(ActionsTest, MoveToAndJumpStackWithAMoveBy) {
    node->runAction(MoveTo::create(1.0f, {300.0f, 0.0f}));
    node->runAction(MoveBy::create(1.0f, {0.0f, 40.0f}));
    node->runAction(JumpBy::create(1.0f, {10.0f, 0.0f}, 50.0f, 2));
    frames(60);
    // The MoveTo acts as a displacement too, so it does not pin the node to its target: x is 300 +
    // 10. In y the jump's hops cancel out and the 40 of the MoveBy stays.
    EXPECT_NEAR(node->positionX(), 310.0f, 1e-3);
    EXPECT_NEAR(node->positionY(), 40.0f, 1e-3);
}

TEST_F(ActionsTest, SpawnRunsChildrenTogetherAndStopsEachWhenItEnds) {
    int stops = 0;
    auto shortProbe = std::make_unique<Probe>(0.25f, &stops);
    auto longProbe = std::make_unique<Probe>(1.0f, &stops);
    // The spawn takes ownership below, so these pointers are taken first and read only while it is
    // still running.
    Probe* s = shortProbe.get();
    Probe* l = longProbe.get();
    node->runAction(
        Spawn::create(std::move(shortProbe), std::move(longProbe), MoveBy::create(0.5f, {10.0f, 0.0f})));
    frames(15);
    EXPECT_EQ(s->last, 1.0);
    EXPECT_EQ(stops, 1);  // the short child finished on its own while the spawn runs on
    EXPECT_NEAR(l->last, 0.25, 1e-9);
    frames(45);
    // Two, not three: when the spawn itself ends it must not stop the short child a second time.
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(node->positionX(), 10.0f);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, FinishedActionsRunStopDiscardedOnesDoNot) {
    int stops = 0;
    node->runAction(std::make_unique<Probe>(0.1f, &stops));
    frames(6);
    EXPECT_EQ(stops, 1);

    node->runAction(std::make_unique<Probe>(0.1f, &stops));
    // Two of the probe's six frames: it is thrown away half-way, so the count must stay at 1. The
    // ten frames afterwards would show a stop that came late.
    frames(2);
    node->stopAllActions();
    frames(10);
    EXPECT_EQ(stops, 1);

    Action* probe = node->runAction(std::make_unique<Probe>(0.1f, &stops));
    frames(1);
    node->stopAction(probe);
    Node* doomed = scene->addChild(Node::create(), 0);
    doomed->runAction(std::make_unique<Probe>(0.1f, &stops));
    frames(1);
    // Taking a node out of its parent discards its actions just as stopping them does, without
    // running stop().
    doomed->removeFromParent();
    frames(10);
    EXPECT_EQ(stops, 1);

    // A composite stops a child that finished on its own, at the moment it finishes.
    node->runAction(Sequence::create(std::make_unique<Probe>(0.1f, &stops), DelayTime::create(1.0f)));
    // The probe's 0.1 s are over after 6 frames while the delay still has 1 s to go, so its stop
    // cannot come from the end of the sequence.
    frames(6);
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
}

TEST_F(ActionsTest, RepeatRunsTheInnerActionTheGivenNumberOfTimes) {
    int stops = 0;
    // The probe of 0 s marks the end of each run: its stop count equals the number of finished
    // runs.
    node->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.1f, {10.0f, 0.0f}), std::make_unique<Probe>(0.0f, &stops)), 3));
    // A run takes 6 frames, so runs end at frames 6, 12 and 18; after 17 frames two are finished
    // and the third lacks one frame.
    frames(17);
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    frames(1);
    EXPECT_EQ(stops, 3);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(node->positionX(), 30.0f);
}

TEST_F(ActionsTest, RepeatCountNearTwoToTheThirtyTwoNeitherOverflowsNorEndsEarly) {
    // Runs of 1/1024 s are exact in binary, so the expected counts are exact too.
    const uint32_t times = 0xFFFFFFFFu;
    const double run = 1.0 / 1024.0;
    auto repeat = Repeat::create(DelayTime::create(static_cast<float>(run)), times);
    // A double holds this count and product exactly, while a float would round 4294967295 up to
    // 4294967296.
    EXPECT_DOUBLE_EQ(repeat->duration(), run * 4294967295.0);
    // Started by hand, without the manager, so that step() can be given exact times instead of
    // frame times.
    repeat->startWithTarget(node);

    repeat->step(run * (4294967295.0 - 3.0));  // one giant jump to three runs before the end
    EXPECT_EQ(repeat->completedRuns(), uint64_t{times} - 3);
    EXPECT_FALSE(repeat->isDone());
    repeat->step(run);
    repeat->step(run);
    EXPECT_EQ(repeat->completedRuns(), uint64_t{times} - 1);
    EXPECT_FALSE(repeat->isDone());
    // Half a run must not count as one: the last run is complete only after the second half.
    repeat->step(run * 0.5);
    EXPECT_FALSE(repeat->isDone());
    repeat->step(run * 0.5);
    EXPECT_EQ(repeat->completedRuns(), uint64_t{times});
    EXPECT_TRUE(repeat->isDone());
    repeat->step(run * 100.0);  // nothing past the end
    EXPECT_EQ(repeat->completedRuns(), uint64_t{times});
}

TEST_F(ActionsTest, HugeRepeatCountsRunThroughTheManagerWithoutEndingOrHanging) {
    // A near-endless repeat keeps running (a float loop count would have rounded or wrapped).
    auto endless = Repeat::create(DelayTime::create(0.5f), 0xFFFFFFFFu);
    Repeat* repeat = endless.get();
    node->runAction(std::move(endless));
    // 600 frames are 10 s, which gives 20 runs of 0.5 s. The pointer stays usable because the
    // repeat is far from its end.
    frames(600);
    EXPECT_EQ(repeat->completedRuns(), 20u);
    EXPECT_EQ(node->numberOfRunningActions(), 1);

    // An instant action repeated that often would be billions of calls in one frame: the runs are
    // counted, a bounded number of them replayed, and the frame ends.
    Node* other = scene->addChild(Node::create(), 0);
    int calls = 0;
    other->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 0xFFFFFFFFu));
    // The repeat has no duration, so all its runs fall due in this one frame and it is finished
    // afterwards.
    frames(1);
    EXPECT_EQ(other->numberOfRunningActions(), 0);
    EXPECT_GT(calls, 0);
    EXPECT_LT(calls, 100000);
}

TEST_F(ActionsTest, RepeatForeverCyclesUntilStopped) {
    int calls = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; }))));
    // The 20th call falls on the very last of these frames, so a time error building up over the
    // cycles would show as 19.
    frames(60 * 10);
    EXPECT_EQ(calls, 20);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    node->stopAllActions();
    frames(60);
    EXPECT_EQ(calls, 20);
}

TEST_F(ActionsTest, EasingEndPointsAreExact) {
    for (auto ease : {&EaseBackOut::ease, &EaseBackInOut::ease}) {
        EXPECT_EQ(ease(0.0), 0.0);
        EXPECT_EQ(ease(1.0), 1.0);
        // Progress outside 0 to 1 is clamped before easing, so a step beyond the end cannot push
        // the value off its target.
        EXPECT_EQ(ease(-0.5), 0.0);
        EXPECT_EQ(ease(1.5), 1.0);
    }
    // The back easings overshoot in between (1.70158): out goes past the end, in-out before the start.
    EXPECT_GT(EaseBackOut::ease(0.6), 1.05);
    // The in-out curve is checked on both sides of its middle: below 0 at 0.15, above 1 at 0.85,
    // and 0.5 halfway.
    EXPECT_LT(EaseBackInOut::ease(0.15), -0.05);
    EXPECT_GT(EaseBackInOut::ease(0.85), 1.05);
    EXPECT_NEAR(EaseBackInOut::ease(0.5), 0.5, 1e-12);
}

TEST_F(ActionsTest, TagsCountsAndStopping) {
    // Tags need not be unique, and they are set after the action has been started. No frame runs
    // in this test, so the counts change through the calls alone.
    for (int tag : {7, 7, 8}) node->runAction(DelayTime::create(1.0f))->setTag(tag);
    EXPECT_EQ(node->numberOfRunningActions(), 3);  // counted from the moment they are started
    EXPECT_EQ(node->numberOfRunningActionsByTag(7), 2);
    ASSERT_NE(node->getActionByTag(8), nullptr);
    EXPECT_EQ(node->getActionByTag(9), nullptr);
    node->stopActionByTag(7);  // one of them
    EXPECT_EQ(node->numberOfRunningActionsByTag(7), 1);
    // Brings tag 7 back to two actions, so the next call has to remove both; only tag 8 is left
    // afterwards.
    node->runAction(DelayTime::create(1.0f))->setTag(7);
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->numberOfRunningActionsByTag(7), 0);
    EXPECT_EQ(node->numberOfRunningActions(), 1);
}

TEST_F(ActionsTest, PausedOrOffSceneNodesWaitWithTheirRemainingTime) {
    node->runAction(MoveBy::create(1.0f, {60.0f, 0.0f}));
    frames(30);
    node->pause();
    node->pause();  // pausing does not count ...
    // More than enough frames to finish the move, so the standstill at 30 shows that paused time
    // is not made up later.
    frames(100);
    EXPECT_FLOAT_EQ(node->positionX(), 30.0f);
    node->resume();  // ... so one resume undoes both
    frames(30);
    EXPECT_FLOAT_EQ(node->positionX(), 60.0f);

    // Not in the running scene yet: waits until it is added.
    auto loose = Node::create();
    loose->runAction(MoveBy::create(0.5f, {30.0f, 0.0f}));
    // Twice the action's duration passes while the node is outside the scene; its 0.5 s begin only
    // when it is added.
    frames(60);
    EXPECT_EQ(loose->positionX(), 0.0f);
    Node* added = scene->addChild(std::move(loose), 0);
    frames(30);
    EXPECT_FLOAT_EQ(added->positionX(), 30.0f);
}

TEST_F(ActionsTest, CallBackMayRemoveItsOwnNode) {
    bool after = false;
    // Both call-backs are due in the same frame, so the sequence has to notice between them that
    // its node has been removed.
    node->runAction(Sequence::create(CallFunc::create([&] { node->removeFromParent(); }),
                                     CallFunc::create([&] { after = true; })));
    // A second action waiting on the same node: it must not be stepped after the first one has
    // removed the node.
    node->runAction(MoveBy::create(1.0f, {10.0f, 0.0f}));
    frames(3);
    EXPECT_FALSE(after);  // the removed node's actions are discarded at once
    EXPECT_EQ(scene->childCount(), 0u);
}

TEST_F(ActionsTest, CallBackMayStopAllActionsOfItsNodeAndStartNewOnes) {
    int stops = 0;
    bool after = false;
    node->runAction(std::make_unique<Probe>(1.0f, &stops));
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         node->stopAllActions();
                                         node->runAction(MoveBy::create(0.5f, {30.0f, 0.0f}));
                                     }),
                                     CallFunc::create([&] { after = true; })));
    frames(6);
    EXPECT_FALSE(after);
    // The probe was discarded, not finished, so its stop() did not run.
    EXPECT_EQ(stops, 0);
    // Only the new move is left; the sequence that was running the call-back has been stopped
    // along with the rest.
    EXPECT_EQ(node->numberOfRunningActions(), 1);
    EXPECT_EQ(node->positionX(), 0.0f);  // the new move starts next frame
    frames(30);
    EXPECT_FLOAT_EQ(node->positionX(), 30.0f);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, CallBackMayRemoveAnotherNodeWhoseActionsComeLater) {
    Node* victim = scene->addChild(Node::create(), 0);
    bool victimRan = false;
    // Both call-backs are due in the first frame and this one was started first, so the victim
    // disappears while its own action is still waiting for its turn.
    node->runAction(CallFunc::create([&] { victim->removeFromParent(); }));
    victim->runAction(CallFunc::create([&] { victimRan = true; }));
    frames(2);
    EXPECT_FALSE(victimRan);
}

TEST_F(ActionsTest, ClonesStartFresh) {
    auto move = MoveBy::create(0.5f, {10.0f, 0.0f});
    // `move` never runs and serves only as a pattern. The three parts add up to 10 - 10 + 10 = 10
    // over 1.5 s, which works only if each takes its start from where the node then stands.
    auto copy = Sequence::create(move->clone(), move->reverse(), move->clone());
    node->runAction(std::move(copy));
    frames(90);
    EXPECT_FLOAT_EQ(node->positionX(), 10.0f);
}

}  // namespace
}  // namespace engine_test
