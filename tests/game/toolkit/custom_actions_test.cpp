// Custom actions inside sequences: when a sound is cut and when it is left alone, when a picture
// changes, and where the drawing order changes.

#include "toolkit/custom_actions.h"

#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/toolkit/toolkit_fixture.h"
#include "toolkit/node_factories.h"

using namespace engine;

namespace toolkit_test {
namespace {

// Runs the toolkit's own actions on real nodes and checks the frame at which each takes effect, by
// sampling shortly before and shortly after the expected time. The two-and-a-half-frame slack
// covers the steps by which an action may start or end late. Sound actions are judged by matching
// play and stop events through their ids, picture and drawing-order actions by the state of the
// node. Several tests set an action that ends normally against one that is stopped or thrown away,
// because the two leave different things behind.
constexpr double kStepSlack = 2.5 * kFrame;

// A sound action lasts as long as it is told, not as long as its file: here the 5 s line is cut
// after 2 s, when the sequence goes on to the call-back.
TEST_F(ToolkitTest, SoundActionStopsItsSoundWhenTheSequenceMovesOn) {
    Node* host = layer->addChild(Node::create(), 0);
    double calledAt = -1;
    host->runAction(Sequence::create(SoundAction::create("long_line.mp3", 2.0f, 0),
                                     CallFunc::create([&] { calledAt = now(); })));
    // Gives the sequence time to start, so that the play event and its id exist.
    frames(2);
    auto plays = soundEvents("play_effect", "long_line.mp3");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_FALSE(plays[0].loop);

    wait(1.9);
    EXPECT_TRUE(soundEvents("stop_effect").empty());
    EXPECT_TRUE(sound->isEffectPlaying(plays[0].id));
    wait(0.2);
    auto stops = soundEvents("stop_effect");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, plays[0].id);
    EXPECT_NEAR(stops[0].t - plays[0].t, 2.0, kStepSlack);
    EXPECT_FALSE(sound->isEffectPlaying(plays[0].id));  // cut off long before its 5 s
    ASSERT_GE(calledAt, 0.0);
    // Stop and call-back may fall one frame apart; the tiny extra absorbs rounding in the times.
    EXPECT_NEAR(calledAt, stops[0].t, kFrame + 1e-9);  // just as the call-back runs
}

TEST_F(ToolkitTest, SoundActionAtTheEndOfASequenceStopsWhenTheSequenceEnds) {
    Node* host = layer->addChild(Node::create(), 0);
    host->runAction(Sequence::create(DelayTime::create(0.5f), SoundAction::create("chime.mp3", 1.0f, 1)));
    wait(1.0);
    auto plays = soundEvents("play_effect", "chime.mp3");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].loop);  // a looped sound lasts exactly as long as the action
    EXPECT_TRUE(soundEvents("stop_effect").empty());
    wait(0.6);
    auto stops = soundEvents("stop_effect");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, plays[0].id);
    EXPECT_EQ(host->numberOfRunningActions(), 0);
}

// The stop belongs to the action finishing, not to its being destroyed. Code that stops a node's
// actions or removes the node must therefore silence a long line itself if it wants silence.
TEST_F(ToolkitTest, DiscardedSoundActionLeavesItsSoundPlaying) {
    struct Case {
        const char* what;
        void (*discard)(Node*);
    } cases[] = {
        {"stop all actions", [](Node* n) { n->stopAllActions(); }},
        {"remove the node", [](Node* n) { n->removeFromParent(); }},
    };
    for (const Case& c : cases) {
        // Both cases share one log, so it is emptied first and index 0 is this case's own sound.
        sound->clearEvents();
        Node* host = layer->addChild(Node::create(), 0);
        host->runAction(
            Sequence::create(SoundAction::create("long_line.mp3", 2.0f, 0), CallFunc::create([] {})));
        wait(1.0);
        ASSERT_EQ(soundEvents("play_effect").size(), 1u) << c.what;
        unsigned id = soundEvents("play_effect")[0].id;
        c.discard(host);
        wait(2.0);  // past the action's 2 s: the 5 s line still sounds
        EXPECT_TRUE(sound->isEffectPlaying(id)) << c.what;
        wait(3.0);  // and ends on its own
        EXPECT_FALSE(sound->isEffectPlaying(id)) << c.what;
        // The sound is over after 6 s in all, yet no stop was ever sent: it ran to its natural
        // end.
        EXPECT_TRUE(soundEvents("stop_effect").empty()) << c.what;
        EXPECT_TRUE(soundEvents("stop_all_effects").empty()) << c.what;
    }
}

// Scripts that wait on a spoken line must keep their pace with voices off. The sound is still
// started, at volume 0, and the action still takes its full second.
TEST_F(ToolkitTest, SoundActionKeepsItsTimingWithEffectsSilenced) {
    AudioEngine::instance().setEffectsVolume(0.0f);
    Node* host = layer->addChild(Node::create(), 0);
    bool done = false;
    host->runAction(Sequence::create(SoundAction::create("long_line.mp3", 1.0f, 0),
                                     CallFunc::create([&] { done = true; })));
    wait(0.9);
    EXPECT_FALSE(done);
    wait(0.2);
    EXPECT_TRUE(done);
    EXPECT_EQ(soundEvents("play_effect").size(), 1u);
}

// The same action object is run three times, so it has to take the new sound id on each start.
// Pairing the events by index shows that each stop ends the sound of its own round; three rounds
// of 0.5 s fit well within the 2 s wait.
TEST_F(ToolkitTest, RepeatedSoundActionStopsEachOfItsOwnSounds) {
    Node* host = layer->addChild(Node::create(), 0);
    host->runAction(Repeat::create(SoundAction::create("chime.mp3", 0.5f, 0), 3));
    wait(2.0);
    auto plays = soundEvents("play_effect", "chime.mp3");
    auto stops = soundEvents("stop_effect");
    ASSERT_EQ(plays.size(), 3u);
    ASSERT_EQ(stops.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(stops[i].id, plays[i].id);
}

// Playing a sound backwards has no meaning here, so reverse gives the same settings as clone.
// Neither copy carries a sound id, as neither has started a sound.
TEST_F(ToolkitTest, SoundActionCopiesKeepFileDurationAndLoop) {
    auto action = SoundAction::create("chime.mp3", 0.75f, 1);
    auto copy = action->clone();
    auto reversed = action->reverse();
    for (FiniteTimeAction* a : {copy.get(), static_cast<FiniteTimeAction*>(reversed.get())}) {
        auto* s = dynamic_cast<SoundAction*>(a);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getFileName(), "chime.mp3");
        EXPECT_DOUBLE_EQ(s->duration(), 0.75);
        EXPECT_EQ(s->getIDD(), 1);
        EXPECT_EQ(s->getID(), 0u);
    }
}

// The picture changes at the end of the action's duration, not at its start: 0.1 s of turning plus
// 0.1 s gives 0.2 s. The two samples lie one slack before and one slack after that.
TEST_F(ToolkitTest, ImageChangeShowsTheNewPictureWhenTheSequenceMovesPastIt) {
    Sprite* box = createSprite(layer, "box_closed.png", 200.0f, 200.0f);
    box->runAction(
        Sequence::create(RotateBy::create(0.1f, 30.0f), ImageChange::create("box_open.png", 0.1f)));
    wait(0.2 - kStepSlack);
    EXPECT_EQ(box->fileName(), "box_closed.png");
    wait(2 * kStepSlack);
    EXPECT_EQ(box->fileName(), "box_open.png");
    // The size follows the new picture, which is 60 high where the old one was 50.
    EXPECT_EQ(box->contentSize(), Size(100, 60));
    wait(1.0);
    EXPECT_EQ(box->fileName(), "box_open.png");  // the new picture stays
}

TEST_F(ToolkitTest, ImageChangeOfZeroDurationChangesAtOnce) {
    Sprite* box = createSprite(layer, "box_closed.png", 200.0f, 200.0f);
    // A call-back right after it in the same sequence already sees the new picture.
    std::string seen;
    box->runAction(Sequence::create(ImageChange::create("box_open.png", 0.0f),
                                    CallFunc::create([&] { seen = box->fileName(); })));
    frames(1);
    EXPECT_EQ(seen, "box_open.png");
    EXPECT_EQ(box->fileName(), "box_open.png");
}

// Once started, the change is no longer tied to its action. Stopping that one action leaves the
// change pending, while stopping all of the target's actions cancels it, so the choice between the
// two calls matters.
TEST_F(ToolkitTest, StoppingImageChangeEarlyStillChangesThePictureOnTime) {
    Sprite* box = createSprite(layer, "box_closed.png", 200.0f, 200.0f);
    Action* change = box->runAction(ImageChange::create("box_open.png", 0.5f));
    wait(0.2);
    box->stopAction(change);
    // At 0.4 s in all the change is not yet due; the next wait takes it to 0.6 s, past the 0.5 s
    // mark.
    wait(0.2);
    EXPECT_EQ(box->fileName(), "box_closed.png");
    wait(0.2);
    EXPECT_EQ(box->fileName(), "box_open.png");

    // Stopping all of the target's actions cancels the pending change.
    Sprite* other = createSprite(layer, "box_closed.png", 400.0f, 200.0f);
    other->runAction(ImageChange::create("box_open.png", 0.5f));
    wait(0.2);
    other->stopAllActions();
    wait(0.5);
    EXPECT_EQ(other->fileName(), "box_closed.png");
}

// A picture that cannot be loaded must not leave a blank or resized sprite, so both the name and
// the size are checked.
TEST_F(ToolkitTest, ImageChangeWithAMissingPictureKeepsTheOldOne) {
    Sprite* box = createSprite(layer, "box_closed.png", 200.0f, 200.0f);
    box->runAction(ImageChange::create("no_such_box.png", 0.1f));
    wait(0.5);
    EXPECT_EQ(box->fileName(), "box_closed.png");
    EXPECT_EQ(box->contentSize(), Size(100, 50));
}

// The mover starts behind both nodes and must end up between them, at 5 between 4 and 6. Both the
// stored value and the sorted child list are checked, since the list decides what is drawn over
// what.
TEST_F(ToolkitTest, ZorderLocalReordersAtItsPointOfTheSequence) {
    Node* back = layer->addChild(Node::create(), 4);
    Node* front = layer->addChild(Node::create(), 6);
    Node* mover = layer->addChild(Node::create(), 1);
    mover->runAction(Sequence::create(MoveBy::create(0.5f, Vec2{100, 0}), ZorderLocal::create(5),
                                      MoveBy::create(0.5f, Vec2{100, 0})));
    // Gives a node's place in the drawing order; a lower index is drawn earlier and so lies
    // further back.
    auto indexOf = [&](Node* n) {
        const auto& order = layer->sortedChildren();
        return std::find(order.begin(), order.end(), n) - order.begin();
    };
    wait(0.5 - kStepSlack);
    EXPECT_EQ(mover->localZOrder(), 1);
    EXPECT_LT(indexOf(mover), indexOf(back));
    wait(2 * kStepSlack);
    EXPECT_EQ(mover->localZOrder(), 5);
    EXPECT_GT(indexOf(mover), indexOf(back));
    EXPECT_LT(indexOf(mover), indexOf(front));
    // The first move ends at x = 100 and the second at 200, so a value just above 100 shows that
    // the reordering took no noticeable time and did not end the sequence.
    EXPECT_LT(mover->positionX(), 160.0f);  // mid-sequence: still moving
    EXPECT_GT(mover->positionX(), 90.0f);
    EXPECT_EQ(ZorderLocal::create(5)->getFileName(), 5u);
}

// The action carries its own skeleton, so a sequence on one node can switch the animation of
// another. The loop flag comes from the action as well: "idle" looped, "Welcome" does not.
TEST_F(ToolkitTest, SetAnimationSwitchesTheSkeletonAtItsPointOfTheSequence) {
    SkeletonAnimation* crate =
        createSkeletonAnimation(layer, "crate.json", "crate.atlas", 1.0f, {500, 300}, 0);
    crate->setAnimation(0, "idle", true);
    // The node that runs the sequence only gives the timing.
    Node* timer = layer->addChild(Node::create(), 0);
    timer->runAction(
        Sequence::create(DelayTime::create(1.0f), SetAnimation::create(crate, "Welcome", false)));
    wait(1.0 - kStepSlack);
    ASSERT_NE(crate->getCurrent(0), nullptr);
    EXPECT_EQ(crate->getCurrent(0)->animationName(), "idle");
    wait(2 * kStepSlack);
    ASSERT_NE(crate->getCurrent(0), nullptr);
    EXPECT_EQ(crate->getCurrent(0)->animationName(), "Welcome");
    EXPECT_FALSE(crate->getCurrent(0)->loop());
}

// Covers a misspelt name and a null skeleton. Both actions are accepted and run without effect,
// and the looping "idle" goes on as if nothing had been asked.
TEST_F(ToolkitTest, SetAnimationWithAnUnknownNameChangesNothing) {
    SkeletonAnimation* crate =
        createSkeletonAnimation(layer, "crate.json", "crate.atlas", 1.0f, {500, 300}, 0);
    crate->setAnimation(0, "idle", true);
    crate->runAction(SetAnimation::create(crate, "Welcom", false));
    layer->runAction(SetAnimation::create(nullptr, "Welcome", false));
    wait(0.5);
    ASSERT_NE(crate->getCurrent(0), nullptr);
    EXPECT_EQ(crate->getCurrent(0)->animationName(), "idle");
    EXPECT_TRUE(crate->getCurrent(0)->loop());
}

}  // namespace
}  // namespace toolkit_test
