// Skeleton queries on a small crate rig: slots "box1", "box2", "Box3", "lid"; animations
// "Welcome2" (4 s), "Welcome" (2.5 s) and "idle" (1 s).

#include "toolkit/skeleton_utils.h"

#include "engine/core/log.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/toolkit/toolkit_fixture.h"
#include "toolkit/node_factories.h"

using namespace engine;

namespace toolkit_test {
namespace {

class SkeletonTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        crate = createSkeletonAnimation(layer, "crate.json", "crate.atlas", 1.0f, {500, 300}, 3);
        ASSERT_NE(crate, nullptr);
        // A missing asset still gives a non-null skeleton, so the null check alone would let every
        // test run on an empty rig.
        ASSERT_FALSE(crate->isEmpty());
    }
    // The result of findSlot is used unchecked, so the name must be a slot of the crate rig, in
    // the exact case.
    float alpha(const char* slot) { return crate->findSlot(slot)->color().a; }
    SkeletonAnimation* crate = nullptr;
};

TEST_F(SkeletonTest, HideSlotSubStrHidesEveryMatchCaseSensitively) {
    // "Box3" contains "Box" but not "box", so it stays visible, as does "lid".
    HideSlotSubStr(crate, "box");
    EXPECT_FLOAT_EQ(alpha("box1"), 0.0f);
    EXPECT_FLOAT_EQ(alpha("box2"), 0.0f);
    EXPECT_FLOAT_EQ(alpha("Box3"), 1.0f);
    EXPECT_FLOAT_EQ(alpha("lid"), 1.0f);
    // Only alpha changes: the tint stays.
    Color4F c = crate->findSlot("box1")->color();
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 1.0f);
    EXPECT_FLOAT_EQ(c.b, 1.0f);
}

TEST_F(SkeletonTest, HideAndShowSlotUseTheExactName) {
    HideSlot(crate, "box");  // a fragment is not a name
    HideSlot(crate, "LID");
    for (const char* slot : {"box1", "box2", "Box3", "lid"}) EXPECT_FLOAT_EQ(alpha(slot), 1.0f) << slot;

    HideSlot(crate, "box2");
    EXPECT_FLOAT_EQ(alpha("box2"), 0.0f);
    EXPECT_FLOAT_EQ(alpha("box1"), 1.0f);
    ShowSlot(crate, "box2");
    EXPECT_FLOAT_EQ(alpha("box2"), 1.0f);

    // Hidden slots stay hidden while an animation that does not key their colour plays.
    HideSlot(crate, "lid");
    // The slot is hidden before the animation starts, so the frames that follow would undo the
    // hiding if playing reset the slot colours.
    crate->setAnimation(0, "Welcome", true);
    wait(1.0);
    EXPECT_FLOAT_EQ(alpha("lid"), 0.0f);
}

// "Welcome" is the start of "Welcome2", so a looser match could return 4 instead of 2.5. An
// unknown name gives 0, which callers can't tell from an animation without length.
TEST_F(SkeletonTest, AnimationDurationsByExactName) {
    struct Case {
        const char* name;
        float duration;
    } cases[] = {{"Welcome", 2.5f}, {"Welcome2", 4.0f}, {"idle", 1.0f},
                 {"Welcom", 0.0f},  {"welcome", 0.0f},  {"", 0.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(GetAnimationDuration(crate, c.name), c.duration) << c.name;
}

TEST_F(SkeletonTest, PrintAllAnimationLogsNameAndDurationPerAnimation) {
    LogCapture log;
    PrintAllAnimation(crate);
    // The comma closes the name, so this text can't also match the "Welcome2" line and the count
    // stays at one.
    EXPECT_EQ(log.count("Welcome,2.500000"), 1);
    EXPECT_EQ(log.count("Welcome2,4.000000"), 1);
    EXPECT_EQ(log.count("idle,1.000000"), 1);
    // One line per animation and nothing else, so a heading or a summary line would fail here.
    EXPECT_EQ(log.lines().size(), crate->data()->animations().size());
}

TEST_F(SkeletonTest, NullAndEmptySkeletonsAreHarmless) {
    SkeletonAnimation* empty =
        createSkeletonAnimation(layer, "no_such.json", "no_such.atlas", 1.0f, {0, 0}, 0);
    ASSERT_NE(empty, nullptr);
    // Both kinds of nothing go through the same calls: a node without skeleton data and no node at
    // all. The cast is needed because a braced list must have one element type, and a bare nullptr
    // has its own.
    for (SkeletonAnimation* s : {empty, static_cast<SkeletonAnimation*>(nullptr)}) {
        HideSlot(s, "box1");
        ShowSlot(s, "box1");
        HideSlotSubStr(s, "box");
        PrintAllAnimation(s);
        EXPECT_FLOAT_EQ(GetAnimationDuration(s, "Welcome"), 0.0f);
    }
}

TEST_F(SkeletonTest, CreateSkeletonAnimationScalesPlacesAndStartsNothing) {
    SkeletonAnimation* kid = createSkeletonAnimation(layer, "crate.json", "crate.atlas", 0.7f, {120, 80}, 9);
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->parent(), layer);
    EXPECT_FLOAT_EQ(kid->scaleX(), 0.7f);
    EXPECT_FLOAT_EQ(kid->scaleY(), 0.7f);
    EXPECT_EQ(kid->position(), Vec2(120, 80));
    EXPECT_EQ(kid->localZOrder(), 9);
    // Track 0 has no entry until the caller sets an animation, so a new skeleton stands in its
    // setup pose.
    EXPECT_EQ(kid->getCurrent(0), nullptr);
    for (const char* slot : {"box1", "box2", "Box3", "lid"})
        EXPECT_FLOAT_EQ(kid->findSlot(slot)->color().a, 1.0f);
}

}  // namespace
}  // namespace toolkit_test
