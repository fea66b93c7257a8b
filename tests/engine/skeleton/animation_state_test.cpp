// Tracks and queues: when queued entries start, what setting and clearing do, listeners, time scale.

#include <cmath>

#include "engine/core/log.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_test_support.h"

using namespace engine;

namespace {

// Plays the hero's animations on numbered tracks and checks which entry is current, what is queued
// behind it, what the listeners hear and how the bones end up. Each test gets its own skeleton and
// state, both built from one shared data object. Time moves only through step(), where the state
// first advances its entries and then writes their pose to the skeleton. Frame counts turn into
// seconds at 60 per second, so the expected angles follow from walk turning the body 90 degrees in
// 1 s.
class AnimationStateTest : public skeleton_test::SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        data = hero();
        // A fatal check, so that neither object below is built from null data.
        ASSERT_NE(data, nullptr);
        skeleton = std::make_unique<Skeleton>(data);
        state = std::make_unique<AnimationState>(data);
    }
    // Fixed 1/60 s steps, posing after each as the node does.
    void step(int count) {
        for (int i = 0; i < count; ++i) {
            state->update(1.0f / 60.0f);
            state->apply(*skeleton);
        }
    }
    std::string current(int track = 0) const {
        TrackEntry* e = state->getCurrent(track);
        // The placeholder matches no animation name, so an empty track simply compares unequal.
        return e ? e->animationName() : "(none)";
    }
    // Frames until the current entry of track 0 becomes `name` (at most `limit`).
    int framesUntil(const std::string& name, int limit = 600) {
        // Steps before looking, so a result of 1 means the first update made the switch. The -1
        // for a timeout fails even the smallest expectation, 1 with a tolerance of 1.
        for (int i = 1; i <= limit; ++i) {
            step(1);
            if (current() == name) return i;
        }
        return -1;
    }
    float bodyRotation() { return skeleton->findBone("body")->rotation; }

    std::shared_ptr<const SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationState> state;
};

TEST_F(AnimationStateTest, QueuedEntriesStartWhenThePreviousEnds) {
    struct Case {
        const char* name;
        const char* first;  // walk lasts 1 s, idle 0.5 s
        bool firstLoops;
        int framesBeforeAdding;
        float delay;
        int expectedFrame;  // counted from the add
    };
    // At 60 frames per second: walk ends at frame 60, 48 after an add at 12. Idle added at 42 is
    // in its second loop, which ends at 60, so 18. A delay of 0.3 s is frame 18 from walk's start,
    // 6 after the add. A delay of -0.25 s gives 60 - 15 = 45.
    const Case cases[] = {
        {"delay 0 after a non-looping entry: at its end", "walk", false, 12, 0.0f, 48},
        {"delay 0 after a looping entry: at the end of the loop in progress", "idle", true, 42, 0.0f, 18},
        {"a positive delay counts from the previous start", "walk", false, 12, 0.3f, 6},
        {"a negative delay comes before the end", "walk", false, 0, -0.25f, 45},
        {"after a non-looping entry already over: at once", "idle", false, 90, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the track, so that the grow left by the previous case plays no part in this one.
        state->clearTracks();
        ASSERT_NE(state->setAnimation(0, c.first, c.firstLoops), nullptr);
        step(c.framesBeforeAdding);
        TrackEntry* queued = state->addAnimation(0, "grow", false, c.delay);
        ASSERT_NE(queued, nullptr);
        // Holds in the last case too: behind an entry that is already over, the new one still
        // waits for the next update.
        EXPECT_EQ(state->getCurrent(0)->next(), queued);
        EXPECT_EQ(queued->animationName(), "grow");
        int frame = framesUntil("grow");
        // Sums of 1/60 in floats can land just before or after a boundary, hence one frame of
        // tolerance.
        EXPECT_NEAR(frame, c.expectedFrame, 1);
        EXPECT_EQ(state->getCurrent(0)->next(), nullptr);
    }
}

TEST_F(AnimationStateTest, QueueChainsAndSettingDropsIt) {
    state->setAnimation(0, "walk", false);
    state->addAnimation(0, "idle", false, 0.0f);
    // Goes behind idle, the last in the queue, and not behind the current walk; its delay of 0
    // therefore counts from idle's end.
    state->addAnimation(0, "grow", true, 0.0f);
    TrackEntry* walk = state->getCurrent(0);
    ASSERT_NE(walk->next(), nullptr);
    EXPECT_EQ(walk->next()->animationName(), "idle");
    ASSERT_NE(walk->next()->next(), nullptr);
    EXPECT_EQ(walk->next()->next()->animationName(), "grow");
    EXPECT_TRUE(walk->next()->next()->loop());

    // walk (1 s) then idle (0.5 s), then grow loops for good.
    EXPECT_NEAR(framesUntil("idle"), 60, 1);
    EXPECT_NEAR(framesUntil("grow"), 30, 1);
    step(200);
    EXPECT_EQ(current(), "grow");

    state->addAnimation(0, "walk", false, 0.0f);
    // Replaces grow at once and drops the walk queued behind it.
    TrackEntry* set = state->setAnimation(0, "hat_on", false);
    EXPECT_EQ(state->getCurrent(0), set);
    EXPECT_EQ(set->next(), nullptr);
    // 5 s, well past the 1.5 s of hat_on, and nothing takes over from it.
    step(300);
    EXPECT_EQ(current(), "hat_on");
}

TEST_F(AnimationStateTest, FinishedEntryStaysCurrentHoldingItsLastFrame) {
    state->setAnimation(0, "walk", false);
    // 2 s, twice the length of walk; the angle stays at the 90 degrees of its last frame.
    step(120);
    TrackEntry* entry = state->getCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animationName(), "walk");
    EXPECT_EQ(entry->next(), nullptr);
    EXPECT_TRUE(entry->isComplete());
    EXPECT_NEAR(bodyRotation(), 90.0f, 1e-4);

    // A looping entry wraps instead.
    state->setAnimation(0, "idle", true);
    step(45);  // 0.75 s into a 0.5 s loop
    // 0.75 s wraps to 0.25 s, halfway through the loop, where idle holds the body at 5 degrees.
    EXPECT_NEAR(bodyRotation(), 5.0f, 0.01);
    // A looping entry does not count as complete, even with a whole loop behind it.
    EXPECT_FALSE(state->getCurrent(0)->isComplete());
}

TEST_F(AnimationStateTest, ClearingKeepsThePose) {
    state->setAnimation(0, "walk", false);
    state->addAnimation(0, "idle", false, 0.0f);
    step(30);
    EXPECT_NEAR(bodyRotation(), 45.0f, 0.01);
    // Unlike replacing an entry, clearing returns nothing to setup: the body stays at the 45
    // degrees walk reached after 0.5 s.
    state->clearTrack(0);
    EXPECT_EQ(state->getCurrent(0), nullptr);
    step(120);
    EXPECT_NEAR(bodyRotation(), 45.0f, 0.01);

    state->setAnimation(0, "walk", false);
    state->setAnimation(1, "grow", false);
    // The new walk starts from 0, so these 30 frames bring the body to 45 again, while grow on
    // track 1 scales the arm to 2.
    step(30);
    state->clearTracks();
    EXPECT_TRUE(state->activeTracks().empty());
    step(10);
    EXPECT_NEAR(bodyRotation(), 45.0f, 0.01);
    EXPECT_NEAR(skeleton->findBone("arm")->scaleX, 2.0f, 0.01);
}

TEST_F(AnimationStateTest, HigherTracksWinAndReplacedEntriesLetGo) {
    state->setAnimation(0, "walk", false);
    state->setAnimation(1, "idle", true);
    step(15);  // 0.25 s: walk says 22.5, idle says 5
    EXPECT_NEAR(bodyRotation(), 5.0f, 0.01);
    state->clearTrack(1);
    // Walk kept running while idle covered it: 15 + 15 frames are 0.5 s, hence 45 and not 22.5.
    step(15);  // walk alone again: 45
    EXPECT_NEAR(bodyRotation(), 45.0f, 0.01);
    // What a replaced entry posed goes back to setup unless the new one poses it too.
    state->setAnimation(0, "grow", false);
    step(30);
    // Grow poses the arm and not the body's rotation, so the angle walk left behind goes back to
    // 0.
    EXPECT_NEAR(bodyRotation(), 0.0f, 1e-4);
    EXPECT_NEAR(skeleton->findBone("body")->x, 10.0f, 1e-4);
    EXPECT_NEAR(skeleton->findBone("arm")->scaleX, 2.0f, 0.01);
}

TEST_F(AnimationStateTest, ListenersAndTimeScale) {
    std::vector<std::string> log;
    state->setCompleteListener([&](TrackEntry* e) { log.push_back("complete " + e->animationName()); });
    state->setEndListener([&](TrackEntry* e) { log.push_back("end " + e->animationName()); });
    state->setEventListener([&](TrackEntry*, const EventData& ev) {
        log.push_back("event " + ev.name + " " + std::to_string(ev.intValue));
    });
    state->setAnimation(0, "idle", true);
    step(66);  // 1.1 s: two loops of 0.5 s
    state->setAnimation(0, "hat_on", false);
    step(120);
    // Idle completes at 0.5 s and 1.0 s and ends when hat_on replaces it. Reaching its own end
    // gives hat_on a "complete" but no "end", because it stays current.
    EXPECT_EQ(log, (std::vector<std::string>{"complete idle", "complete idle", "end idle", "event step 3",
                                             "complete hat_on"}));

    // Twice as fast: walk ends after half a second.
    log.clear();
    state->setTimeScale(2.0f);
    state->setAnimation(0, "walk", false);
    // At double speed 29 frames cover about 0.97 s of walk and 31 about 1.03 s, one on each side
    // of its end.
    step(29);
    EXPECT_TRUE(log.empty() || log.back() != "complete walk");
    step(2);
    EXPECT_EQ(log.back(), "complete walk");

    // A listener may replace the entry it is told about.
    state->setTimeScale(1.0f);
    state->setCompleteListener([&](TrackEntry* e) {
        if (e->animationName() == "idle") state->setAnimation(0, "walk", false);
    });
    state->setAnimation(0, "idle", true);
    // Idle completes at frame 30, so the replacement happens inside an update that is still
    // running.
    step(31);
    EXPECT_EQ(current(), "walk");
}

TEST_F(AnimationStateTest, EntriesStayValidWhileListenersReplaceThem) {
    // Each end starts another entry from inside the listener, forty deep, without an update.
    int depth = 0;
    std::vector<std::string> seen;
    state->setEndListener([&](TrackEntry* ended) {
        if (depth < 40) {
            ++depth;
            // Setting an animation ends the current one before the call returns, so this line
            // calls the listener again. Odd depths set walk and even ones idle, which leaves idle
            // current at depth 40.
            state->setAnimation(0, depth % 2 ? "walk" : "idle", false);
        }
        // Runs after the nested call, so names are recorded from the innermost end outwards and
        // grow, the first to end, comes last.
        seen.push_back(ended->animationName());  // still readable after the nested replace
    });
    state->setAnimation(0, "grow", false);
    state->setAnimation(0, "idle", false);
    EXPECT_EQ(depth, 40);
    // Forty ends start another entry and the forty-first finds the limit reached.
    ASSERT_EQ(seen.size(), 41u);
    EXPECT_EQ(seen.back(), "grow");
    step(1);
    EXPECT_EQ(current(), "idle");
}

TEST_F(AnimationStateTest, UnknownNamesChangeNothing) {
    state->setAnimation(0, "walk", false);
    LogCapture capture;
    EXPECT_EQ(state->setAnimation(0, "flying", false), nullptr);
    EXPECT_EQ(state->addAnimation(0, "flying", false, 0.0f), nullptr);
    // One log line for each refused call.
    EXPECT_EQ(capture.count("flying"), 2);
    EXPECT_EQ(current(), "walk");
    EXPECT_EQ(state->getCurrent(0)->next(), nullptr);
    // Adding to an empty track starts at once.
    TrackEntry* added = state->addAnimation(3, "idle", true, 0.0f);
    // Current without any update in between, and on track 3 although tracks 1 and 2 were never
    // used.
    EXPECT_EQ(state->getCurrent(3), added);
}

}  // namespace
