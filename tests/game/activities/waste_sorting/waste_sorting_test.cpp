// Waste sorting played as a child would: from the yellow character on the hub, one piece into a
// wrong bin first (it comes back and nothing is counted), then all fourteen into their own bins,
// the overlay once, and back to the hub. Then the edge cases on the activity opened directly:
// pieces kept within reach of the window, one joint for one finger, a piece let go when the
// popup opens. Physics decides where pieces rest, so the tests look at what the game decided.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "activities/waste_sorting/dustbin_view.h"
#include "app/globals.h"
#include "engine/core/director.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "support/activity_trip.h"
#include "support/game_driver.h"
#include "toolkit/skeleton_utils.h"

using engine::Vec2;
using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;
const char* const kBinSounds[4] = {"", "Metal fall 02.mp3", "Glass fall 02.mp3", "Tin fall 01.mp3"};
const std::set<std::string> kWrongPrompts = {"oh no not this one.mp3", "that's wrong.mp3", "try again.mp3"};
const std::set<std::string> kCheers = {"Beautiful.mp3",   "Excellent.mp3",    "Genius.mp3",  "Good Job.mp3",
                                       "Intelligent.mp3", "Mind blowing.mp3", "Perfect.mp3", "SO CLEVER .mp3",
                                       "SUPER COOL.mp3",  "SUPERB .mp3"};

engine::EventDispatcher& input() { return engine::Director::instance().eventDispatcher(); }

// A child's hand on one Dustbin_view.
class Hand {
public:
    Hand(GameDriver& game, Dustbin_view* view) : game_(game), view_(view) {}

    Vec2 onScreen(Vec2 inView) const { return view_->convertToWorldSpace(inView); }
    Vec2 pieceOnScreen(int tag) const { return onScreen(view_->piece(tag)->position()); }

    // A piece still in play (its body exists), newest first; 0 when none is left.
    int anyPieceLeft() const {
        for (int tag = Dustbin_view::kLastPieceTag; tag >= Dustbin_view::kFirstPieceTag; --tag)
            if (view_->bodyOf(tag)) return tag;
        return 0;
    }

    // The finger goes down on the piece; the tag of whatever piece it took (0 for none).
    int pickUp(int tag) {
        finger_ = pieceOnScreen(tag);
        game_.down(finger_.x, finger_.y);
        game_.frames(1);
        return view_->isDragging() ? view_->heldTag() : 0;
    }

    // Carries the held piece to bin `number`: up to below the mouths first, then into the mouth
    // of that bin (the piece hangs 100 points above the finger and 44 to its left), wiggling there
    // until the bin takes it. The finger stays down.
    void carryTo(int number) {
        const engine::Rect mouth = Dustbin_view::mouthOf(number);
        const Vec2 below = onScreen({mouth.midX() + 44, 350});
        const Vec2 into = onScreen({mouth.midX() + 44, mouth.midY() - 100});
        moveTo(below, 20, true);
        moveTo(into, 20, true);
        for (int i = 0; i < 60 && stillHeld(); ++i) {
            game_.move(into.x + (i % 2), into.y);
            game_.frames(1);
        }
    }

    // The finger glides to `to` over `frames` frames (stopping once a bin has taken the piece,
    // when `untilTaken`, so that no time passes after the drop).
    void moveTo(Vec2 to, int frames, bool untilTaken = false) {
        const Vec2 from = finger_;
        for (int i = 1; i <= frames && (!untilTaken || stillHeld()); ++i) {
            finger_ = from + (to - from) * (static_cast<float>(i) / frames);
            game_.move(finger_.x, finger_.y);
            game_.frames(1);
        }
    }
    bool stillHeld() const { return view_->isDragging() && view_->piece(view_->heldTag())->isVisible(); }
    void lift() {
        game_.up(finger_.x, finger_.y);
        game_.frames(1);
    }
    Vec2 finger() const { return finger_; }

private:
    GameDriver& game_;
    Dustbin_view* view_;
    Vec2 finger_;
};

std::string currentAnimation(engine::SkeletonAnimation* skeleton) {
    engine::TrackEntry* entry = skeleton->getCurrent(1);
    return entry ? entry->animationName() : "";
}

size_t played(const GameDriver& game, const std::string& file) {
    return game.soundEvents("play_effect", file).size();
}

size_t playedAnyOf(const GameDriver& game, const std::set<std::string>& files) {
    size_t n = 0;
    for (const engine::SoundEvent& e : game.soundEvents("play_effect")) n += files.count(e.file);
    return n;
}

int overlaysOn(Dustbin_view* view) {
    int n = 0;
    for (engine::Node* child : view->sortedChildren()) n += child->tag() == 6470;
    return n;
}

}  // namespace

TEST(WasteSorting, FromTheYellowCharacterOneWrongThenAllFourteenToTheOverlayAndBack) {
    GameDriver game;
    Level_Screen* hub = game.enterHub();
    ASSERT_NE(hub, nullptr);
    game.tapStation(2);
    auto* view = lumi::testing::activityPushedByTheHub<Dustbin_view>(game);
    ASSERT_NE(view, nullptr);
    Hand hand(game, view);

    // Fourteen pieces fall in front of three idling bins; the instruction comes at 1 s.
    game.wait(2.0);
    EXPECT_EQ(
        played(game, "oh the area is in total mess let's put the garbage into the apropriate dustbin.mp3"),
        1u);
    for (int number = Dustbin_view::kBlueBin; number <= Dustbin_view::kGreenBin; ++number)
        EXPECT_EQ(currentAnimation(view->bin(number)), "Idle");
    for (int tag = Dustbin_view::kFirstPieceTag; tag <= Dustbin_view::kLastPieceTag; ++tag)
        ASSERT_NE(view->bodyOf(tag), nullptr);

    // Touches in the first 4 s are ignored.
    const size_t taps = played(game, "Tap Button.mp3");
    EXPECT_EQ(hand.pickUp(hand.anyPieceLeft()), 0);
    hand.lift();
    EXPECT_EQ(played(game, "Tap Button.mp3"), taps);
    game.wait(2.0);

    // A wrong bin first: it looks sad, swallows the piece for a moment and spits it out.
    const int wrongTag = hand.pickUp(hand.anyPieceLeft());
    ASSERT_NE(wrongTag, 0);
    EXPECT_EQ(played(game, "Tap Button.mp3"), taps + 1);
    const int own = Dustbin_view::binFor(wrongTag);
    EXPECT_EQ(currentAnimation(view->bin(own)), "Idle2");  // its own bin looks up
    const int wrong = own % 3 + 1;
    hand.carryTo(wrong);
    ASSERT_FALSE(view->piece(wrongTag)->isVisible());
    EXPECT_EQ(view->sortedCount(), 0);
    EXPECT_EQ(currentAnimation(view->bin(wrong)), "Sad");
    EXPECT_FALSE(input().isEnabled());
    const double sad = GetAnimationDuration(view->bin(wrong), "Sad");
    const double droppedAt = game.now();
    game.wait(0.25 + 2 * kFrame);
    EXPECT_EQ(playedAnyOf(game, kWrongPrompts), 1u);
    EXPECT_EQ(played(game, "Wroung Object in.mp3"), 1u);

    // Spat out 20 points higher: the body itself is lifted (its node follows at every sync).
    game.wait(sad - 0.25 - (game.now() - droppedAt) - 3 * kFrame);
    ASSERT_FALSE(view->piece(wrongTag)->isVisible());
    float hiddenAt = view->piece(wrongTag)->positionY();
    for (int i = 0; i < 5 && !view->piece(wrongTag)->isVisible(); ++i) {
        hiddenAt = view->piece(wrongTag)->positionY();
        game.frames(1);
    }
    ASSERT_TRUE(view->piece(wrongTag)->isVisible());
    game.frames(1);
    EXPECT_GT(view->piece(wrongTag)->positionY(), hiddenAt + 10.0f);
    EXPECT_EQ(played(game, "Wroung Object out.mp3"), 1u);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(view->physicsWorld()->GetJointCount(), 0);
    EXPECT_NE(view->bodyOf(wrongTag), nullptr);
    EXPECT_TRUE(input().isEnabled());
    EXPECT_EQ(view->sortedCount(), 0);
    hand.lift();
    game.wait(1.0);

    // Now every piece into its own bin, in whatever order the hand finds them.
    size_t cheersBefore = playedAnyOf(game, kCheers);
    for (int round = 0; round < 40 && view->sortedCount() < Dustbin_view::kPieceCount; ++round) {
        const int tag = hand.pickUp(hand.anyPieceLeft());
        if (tag == 0) {  // the piece was still rolling: try again
            hand.lift();
            continue;
        }
        const int number = Dustbin_view::binFor(tag);
        const int sorted = view->sortedCount();
        const size_t binSound = played(game, kBinSounds[number]);
        hand.carryTo(number);
        // The fourteenth is counted and at once marked as done (15) by the next frame.
        ASSERT_EQ(std::min(view->sortedCount(), Dustbin_view::kPieceCount), sorted + 1) << "piece " << tag;
        EXPECT_EQ(view->bodyOf(tag), nullptr);
        EXPECT_EQ(view->heldBody(), nullptr);
        EXPECT_FALSE(view->isDragging());
        EXPECT_EQ(currentAnimation(view->bin(number)), "Happy");
        EXPECT_EQ(played(game, kBinSounds[number]), binSound + 1);
        game.wait(0.1 + kFrame);
        EXPECT_EQ(playedAnyOf(game, kCheers), ++cheersBefore) << "piece " << tag;
        hand.lift();
        game.wait(1.0);  // touch is off for 1 s after a right drop
    }
    ASSERT_EQ(view->sortedCount(), Dustbin_view::kPieceCount + 1);  // counted, and marked as done
    EXPECT_EQ(hand.anyPieceLeft(), 0);

    // The overlay 1 s after the fourteenth drop, once, with the thank-you prompt.
    game.wait(0.2);
    ASSERT_EQ(overlaysOn(view), 1);
    game.wait(3.0);
    EXPECT_EQ(overlaysOn(view), 1);
    EXPECT_EQ(played(game, "wooohooo you did a perfect job thank you so much for your help.mp3"), 1u);
    EXPECT_FALSE(IsLevelCompleted);  // no customer was served

    lumi::testing::leaveThroughYes(game, view, view->getChildByTag(6470)->getChildByName("settings_button"));
    EXPECT_EQ(game.hub(), hub);
    EXPECT_TRUE(input().isEnabled());
}

class WasteSortingEdges : public ::testing::Test {
protected:
    void SetUp() override {
        view = dynamic_cast<Dustbin_view*>(game.openActivity(2, 1));
        ASSERT_NE(view, nullptr);
        game.wait(4.0 + kFrame);  // the opening lock
        hand = std::make_unique<Hand>(game, view);
    }
    GameDriver game;
    Dustbin_view* view = nullptr;
    std::unique_ptr<Hand> hand;
};

// Lifted over the left wall, a piece would drop where no finger reaches: the target stays
// between the walls, and a piece that slips past a wall anyway is put back into play.
TEST_F(WasteSortingEdges, PiecesStayWithinReachOfTheWindow) {
    const int tag = hand->pickUp(hand->anyPieceLeft());
    ASSERT_NE(tag, 0);
    hand->moveTo({0, 650}, 30);
    b2MouseJoint* joint = view->mouseJoint();
    ASSERT_NE(joint, nullptr);
    const float radius = view->bodyOf(tag)->GetFixtureList()->GetShape()->m_radius * 32.0f;
    EXPECT_GE(joint->GetTarget().x * 32.0f, Dustbin_view::kLeftWallX + radius - 0.01f);
    hand->lift();
    game.wait(2.0);

    Vec2 at = hand->pieceOnScreen(tag);
    EXPECT_GE(at.x, 0.0f);
    EXPECT_LE(at.x, 1024.0f);
    EXPECT_EQ(hand->pickUp(tag), tag);  // still taken by a finger on the window
    hand->lift();

    // Pushed past either wall or under the floor by hand, a piece comes back by the next frame.
    for (float x : {-300.0f, 1400.0f, 500.0f}) {
        b2Body* body = view->bodyOf(tag);
        body->SetTransform(b2Vec2(x / 32.0f, x == 500.0f ? -100.0f / 32.0f : 300.0f / 32.0f), 0.0f);
        game.frames(2);
        const b2Vec2 p = view->bodyOf(tag)->GetPosition();
        EXPECT_GE(p.x * 32.0f, Dustbin_view::kLeftWallX) << x;
        EXPECT_LE(p.x * 32.0f, Dustbin_view::kRightWallX) << x;
        EXPECT_GE(p.y * 32.0f, 50.0f) << x;
    }
}

// One piece, one joint, one finger: a second finger neither takes another piece nor moves or
// drops the held one; the held piece spins until it is let go.
TEST_F(WasteSortingEdges, ASecondFingerLeavesTheHeldPieceAlone) {
    const int tag = hand->pickUp(hand->anyPieceLeft());
    ASSERT_NE(tag, 0);
    game.wait(0.3);
    const float turned = view->piece(tag)->rotation();
    game.wait(0.2);
    EXPECT_GT(view->heldBody()->GetAngularVelocity(), 4.0f);  // 8 rad/s every 0.1 s, damped between
    EXPECT_NE(view->piece(tag)->rotation(), turned);

    int other = 0;
    for (int t = Dustbin_view::kFirstPieceTag; t <= Dustbin_view::kLastPieceTag && !other; ++t)
        if (t != tag && view->bodyOf(t)) other = t;
    ASSERT_NE(other, 0);
    const b2Vec2 target = view->mouseJoint()->GetTarget();
    input().touchBegan(1, hand->pieceOnScreen(other));
    game.frames(1);
    input().touchMoved(1, {900, 600});
    game.frames(1);
    EXPECT_EQ(view->physicsWorld()->GetJointCount(), 1);
    EXPECT_EQ(view->heldTag(), tag);
    EXPECT_EQ(view->mouseJoint()->GetTarget(), target);
    input().touchEnded(1, {900, 600});
    game.frames(1);
    EXPECT_TRUE(view->isDragging());

    hand->lift();
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(view->physicsWorld()->GetJointCount(), 0);
    EXPECT_FLOAT_EQ(view->bodyOf(tag)->GetAngularVelocity(), 0.0f);
    for (int number = Dustbin_view::kBlueBin; number <= Dustbin_view::kGreenBin; ++number)
        EXPECT_EQ(currentAnimation(view->bin(number)), "Idle");

    // Into its own bin: the body and its joint go, and nothing points at them any more.
    game.wait(0.5);
    const int again = hand->pickUp(hand->anyPieceLeft());
    ASSERT_NE(again, 0);
    const int bodies = view->physicsWorld()->GetBodyCount();
    hand->carryTo(Dustbin_view::binFor(again));
    EXPECT_EQ(view->sortedCount(), 1);
    EXPECT_EQ(view->physicsWorld()->GetBodyCount(), bodies - 1);
    EXPECT_EQ(view->physicsWorld()->GetJointCount(), 0);
    EXPECT_EQ(view->heldBody(), nullptr);
    game.wait(0.3);  // the rotation timer went with the drop
    hand->lift();
}

// The popup pauses the layer, so the lift of a finger holding a piece would never arrive: the
// piece is let go when the popup opens, and after No the next piece can be taken.
TEST_F(WasteSortingEdges, OpeningThePopupLetsTheHeldPieceGo) {
    const int tag = hand->pickUp(hand->anyPieceLeft());
    ASSERT_NE(tag, 0);
    input().touchBegan(1, GameDriver::screenCentre(view->settingsButton()));
    game.frames(1);
    input().touchEnded(1, GameDriver::screenCentre(view->settingsButton()));
    game.wait(0.5);
    ASSERT_NE(game.findByTag(555), nullptr);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(view->physicsWorld()->GetJointCount(), 0);
    hand->lift();  // the finger comes up under the popup: nothing hears it

    engine::Node* no = game.findByName("no_button");
    ASSERT_NE(no, nullptr);
    game.tap(GameDriver::screenCentre(no));
    game.wait(1.0);
    ASSERT_EQ(game.findByTag(555), nullptr);
    EXPECT_NE(hand->pickUp(hand->anyPieceLeft()), 0);
    EXPECT_EQ(view->physicsWorld()->GetJointCount(), 1);
    hand->lift();
}
