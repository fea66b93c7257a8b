// Floor cleaning played as a child would: from the hub's puddle, the mop dragged in chained
// strokes until the floor is clean, the overlay, and back to a hub without its puddle. Then the
// edge cases on the activity opened directly: what the mop wipes in a real frame, the counting
// brush, the cloth, the finish that comes once, and the cheer for each customer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "activities/floor_cleaning/cleaning_view.h"
#include "app/globals.h"
#include "engine/particles/particle_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/activities/activity_play.h"
#include "support/activity_trip.h"
#include "support/game_driver.h"
#include "toolkit/hint_animation.h"

using engine::Vec2;
using lumi::testing::GameDriver;

namespace {

constexpr double kFrame = 1.0 / 60.0;
const char* const kThanksLine = "the floor looks so clean thank you so much for your help.mp3";

// Drives the mop of one CleaningView through the driver.
class Mop {
public:
    Mop(GameDriver& game, CleaningView* view) : game_(game), view_(view) {}

    Vec2 onScreen(Vec2 inView) const { return view_->convertToWorldSpace(inView); }
    Vec2 mopOnScreen() const { return onScreen(view_->mopNode()->position()); }

    // One stroke: the finger goes down where the mop is, then through `points` (the view's own
    // space) in steps of at most 12 points a frame, and lifts at the last one. After every move
    // the cloth must show exactly how many probes were cleaned.
    void stroke(const std::vector<Vec2>& points) {
        Vec2 at = mopOnScreen();
        game_.down(at.x, at.y);
        game_.frames(1);
        for (Vec2 target : points) {
            if (view_->isFinished()) break;  // the mop is taken away: the finger just lifts
            Vec2 to = onScreen(target);
            const int steps = std::max(1, static_cast<int>(std::ceil(at.distance(to) / 12.0f)));
            for (int i = 1; i <= steps; ++i) {
                Vec2 p = at + (to - at) * (static_cast<float>(i) / steps);
                game_.move(p.x, p.y);
                game_.frames(1);
                EXPECT_EQ(cloth()->opacity(), std::min(250, 10 * view_->cleanedCount()));
            }
            at = to;
        }
        game_.up(at.x, at.y);
        game_.frames(1);
    }

    // Chained strokes through the probes, 8 at a time, each starting where the last one left
    // the mop, until the floor counts as clean.
    int cleanFloor() {
        int strokes = 0;
        for (int first = 0; first < CleaningView::kProbeCount && !view_->isFinished(); first += 8) {
            std::vector<Vec2> points;
            for (int i = first; i < std::min(first + 8, CleaningView::kProbeCount); ++i)
                points.push_back(view_->probe(i)->position());
            stroke(points);
            ++strokes;
        }
        return strokes;
    }

    engine::Sprite* cloth() const {
        return dynamic_cast<engine::Sprite*>(view_->mopNode()->getChildByName("mop_cloth"));
    }

private:
    GameDriver& game_;
    CleaningView* view_;
};

size_t played(const GameDriver& game, const char* file) {
    return game.soundEvents("play_effect", file).size();
}

// Floor cleaning opened directly for customer `whichChar`, its mop brought in.
CleaningView* openWithMop(GameDriver& game, int whichChar) {
    auto* view = dynamic_cast<CleaningView*>(game.openActivity(10, whichChar));
    if (view) game.wait(3.0);
    return view;
}

}  // namespace

// A child who waits is shown the way at every step: 8 s after the mop came in, a hand on the mop
// slides to the dirt; after a stroke that cleaned some of it, 8 s later the hand is on the mop
// where it was left, sliding to a spot still dirty. The floor itself is untouched by it.
TEST(FloorCleaning, FromTheHubAWaitingChildIsShownTheMopAndTheDirtAtEveryStep) {
    GameDriver game;
    auto* view = lumi::testing::openFromTheHub<CleaningView>(game, 10);
    ASSERT_NE(view, nullptr);
    Mop mop(game, view);
    auto expectHandFromTheMopToDirt = [&] {
        ASSERT_TRUE(view->isIdleHintShowing());
        engine::Sprite* hand = view->idleHint()->hand();
        const Vec2 marked = hand->position() - Vec2{50, 0};
        EXPECT_LT(marked.distance(view->mopNode()->position()), 10.0f) << "the hand is not on the mop";
        std::optional<ActivityFrame::NextMove> move = view->availableMove();
        ASSERT_TRUE(move);
        const engine::Sprite* dirty = nullptr;
        for (int i = 0; i < CleaningView::kProbeCount && !dirty; ++i)
            if (view->probe(i)->tag() == CleaningView::kDirty) dirty = view->probe(i);
        ASSERT_NE(dirty, nullptr);
        EXPECT_EQ(move->to, dirty->position());
    };

    // The hand has brought the mop in at 2.5 s (the scene is two frames old here).
    game.wait(2.5 + ActivityFrame::kIdleHintAfter - 4 * kFrame);
    EXPECT_FALSE(view->isIdleHintShowing());
    game.frames(4);
    expectHandFromTheMopToDirt();

    std::vector<Vec2> firstStroke;
    for (int i = 0; i < 8; ++i) firstStroke.push_back(view->probe(i)->position());
    mop.stroke(firstStroke);
    const int cleaned = view->cleanedCount();
    ASSERT_GT(cleaned, 0);
    game.wait(ActivityFrame::kIdleHintAfter - 2 * kFrame);
    EXPECT_FALSE(view->isIdleHintShowing());
    game.frames(3);
    expectHandFromTheMopToDirt();
    EXPECT_EQ(view->cleanedCount(), cleaned);
    EXPECT_FALSE(view->isMopping());
}

TEST(FloorCleaning, FromThePuddleToTheOverlayOnceAndBackToAHubWithoutIt) {
    GameDriver game;
    Level_Screen* hub = game.enterHub();
    ASSERT_NE(hub, nullptr);
    game.tapStation(10);
    auto* view = lumi::testing::activityPushedByTheHub<CleaningView>(game);
    ASSERT_NE(view, nullptr);
    Mop mop(game, view);

    // The instruction at 1 s; the hand brings the mop in at 2 s with its sound.
    game.wait(1.0);
    EXPECT_EQ(played(game, "oh no the floor is dirty let's clean it.mp3"), 1u);
    game.wait(1.6);
    EXPECT_EQ(played(game, "object entry.mp3"), 1u);
    EXPECT_FLOAT_EQ(view->mopNode()->positionX(), 873.0f);
    EXPECT_FLOAT_EQ(view->mopNode()->positionY(), 511.0f);
    EXPECT_EQ(view->dirtLayer()->tag(), CleaningView::kCleaned);  // painted once, pictures hidden

    // A stroke that does not start on the mop does nothing at all.
    Vec2 from = mop.onScreen({400, 500}), to = mop.onScreen({300, 250});
    game.drag(from.x, from.y, to.x, to.y, 0.5);
    EXPECT_FALSE(view->isMopping());
    EXPECT_EQ(view->cleanedCount(), 0);
    EXPECT_EQ(view->stampsDrawn(), 0);
    EXPECT_EQ(played(game, "Mop sweep.mp3"), 0u);
    EXPECT_FLOAT_EQ(view->mopNode()->positionX(), 873.0f);

    // Taking the mop: the hand leaves, the settings button hides while mopping.
    const size_t taps = played(game, "Tap Button.mp3");
    Vec2 at = mop.mopOnScreen();
    game.down(at.x, at.y);
    game.frames(1);
    EXPECT_TRUE(view->isMopping());
    EXPECT_FALSE(view->settingsButton()->isVisible());
    EXPECT_EQ(played(game, "Tap Button.mp3"), taps + 1);
    game.up(at.x, at.y);
    game.frames(1);
    EXPECT_TRUE(view->settingsButton()->isVisible());
    game.wait(0.7);
    EXPECT_FLOAT_EQ(game.findByName("mop_hand")->positionX(), 1520.0f);

    EXPECT_GE(mop.cleanFloor(), 2);
    ASSERT_TRUE(view->isFinished());
    EXPECT_GE(view->cleanedCount(), CleaningView::kCleanEnough);
    EXPECT_EQ(mop.cloth()->opacity(), CleaningView::kClothDirtiest);
    EXPECT_GE(played(game, "Mop sweep.mp3"), 2u);
    EXPECT_EQ(played(game, kThanksLine), 1u);
    EXPECT_EQ(played(game, "Boy_happy.mp3"), 1u);
    EXPECT_EQ(view->customerNode()->getCurrent(1)->animationName(), "Water_Clean_Happy");
    EXPECT_FALSE(view->isMopping());

    // The overlay 1.5 s after the finish, once, and the hub is told.
    EXPECT_EQ(view->getChildByTag(6470), nullptr);
    game.wait(1.5 + 2 * kFrame);
    ASSERT_NE(view->getChildByTag(6470), nullptr);
    EXPECT_TRUE(IsWaterClean);
    game.wait(3.0);
    int overlays = 0;
    for (engine::Node* child : view->sortedChildren()) overlays += child->tag() == 6470;
    EXPECT_EQ(overlays, 1);
    EXPECT_EQ(played(game, kThanksLine), 1u);

    // The overlay's settings button, Yes, and the hub without its puddle.
    ASSERT_NO_FATAL_FAILURE(
        lumi::testing::openPausePopup(game, view->getChildByTag(6470)->getChildByName("settings_button")));
    EXPECT_FLOAT_EQ(game.findByTag(555)->scaleX(), 0.95f);
    lumi::testing::answerYes(game, "CleaningView");
    ASSERT_EQ(game.hub(), hub);
    EXPECT_FALSE(IsWaterClean);
    EXPECT_FLOAT_EQ(hub->puddle()->scaleX(), 0.0f);
    EXPECT_FLOAT_EQ(hub->puddle()->scaleY(), 0.0f);
}

// The dirt is wiped in the picture itself and so in the frame on screen: under the mop head,
// 180 points below the finger, and nowhere else; the finger's own path keeps its dirt.
TEST(FloorCleaning, TheFrameShowsCleanFloorExactlyWhereTheMopHeadWent) {
    GameDriver::Options options;
    options.startRenderer = true;
    GameDriver game(options);
    CleaningView* view = openWithMop(game, 1);
    ASSERT_NE(view, nullptr);
    Mop mop(game, view);

    const Vec2 onPath{500, 235};       // in the third puddle, under the mop head's path
    const Vec2 besidePath{500, 190};   // the same puddle, 45 points off the path
    const Vec2 underFinger{540, 400};  // a dust spot the finger passes over
    engine::RenderTexture* dirt = view->dirtLayer();
    auto alphaAt = [&](const std::vector<uint8_t>& rgba, Vec2 p) {
        int row = dirt->pixelHeight() - 1 - static_cast<int>(p.y);
        return rgba[(static_cast<size_t>(row) * dirt->pixelWidth() + static_cast<int>(p.x)) * 4 + 3];
    };
    std::vector<uint8_t> before = dirt->readPixels();
    ASSERT_FALSE(before.empty());
    for (Vec2 p : {onPath, besidePath, underFinger}) ASSERT_GT(alphaAt(before, p), 100) << p.x << "," << p.y;

    std::vector<uint8_t> frameBefore, frameAfter, frameClean;
    int w = 0, h = 0;
    ASSERT_TRUE(game.captureFrame(frameBefore, w, h));

    // Straight down first (the wipe from finger to head crosses no dirt), then across the puddle.
    mop.stroke({{873, 415}, {380, 415}});
    EXPECT_FALSE(view->isFinished());
    EXPECT_GT(view->stampsDrawn(), 400);

    std::vector<uint8_t> after = dirt->readPixels();
    EXPECT_EQ(alphaAt(after, onPath), 0);
    EXPECT_EQ(alphaAt(after, besidePath), alphaAt(before, besidePath));
    EXPECT_EQ(alphaAt(after, underFinger), alphaAt(before, underFinger));

    ASSERT_TRUE(game.captureFrame(frameAfter, w, h));
    dirt->setVisible(false);
    ASSERT_TRUE(game.captureFrame(frameClean, w, h));
    dirt->setVisible(true);
    auto pixel = [&](const std::vector<uint8_t>& rgba, Vec2 inView) {
        Vec2 s = mop.onScreen(inView);
        int x = static_cast<int>(s.x * w / 1024.0f), y = h - 1 - static_cast<int>(s.y * h / 768.0f);
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // Where the head went the frame is the bare floor; beside it the dirt is as it was.
    EXPECT_EQ(pixel(frameAfter, onPath), pixel(frameClean, onPath));
    EXPECT_NE(pixel(frameBefore, onPath), pixel(frameClean, onPath));
    EXPECT_EQ(pixel(frameAfter, besidePath), pixel(frameBefore, besidePath));
    EXPECT_NE(pixel(frameAfter, besidePath), pixel(frameClean, besidePath));
    EXPECT_EQ(pixel(frameAfter, underFinger), pixel(frameBefore, underFinger));
}

// The brush under the finger counts even when the finger barely moves; such a move wipes nothing.
TEST(FloorCleaning, AMoveUnderOnePointCountsTheProbeItReachesButErasesNothing) {
    GameDriver game;
    CleaningView* view = openWithMop(game, 1);
    ASSERT_NE(view, nullptr);
    Mop mop(game, view);

    // Probe 55 stands alone; the finger stops a quarter point short of reaching it from the right.
    engine::Sprite* probe = view->probe(54);
    const float reach = view->brushNode()->boundingBox().size.width / 2 + probe->boundingBox().size.width / 2;
    const Vec2 shortOf{probe->positionX() + reach + 0.25f, probe->positionY()};
    Vec2 at = mop.mopOnScreen();
    game.down(at.x, at.y);
    game.frames(1);
    Vec2 p = mop.onScreen(shortOf);
    game.move(p.x, p.y);
    game.frames(1);
    ASSERT_EQ(view->cleanedCount(), 0);
    const int stamps = view->stampsDrawn();
    EXPECT_GT(stamps, 0);  // the first move wipes from the finger down to the head

    p = mop.onScreen({shortOf.x - 0.5f, shortOf.y});
    game.move(p.x, p.y);
    game.frames(1);
    EXPECT_EQ(view->stampsDrawn(), stamps);
    EXPECT_EQ(view->cleanedCount(), 1);
    EXPECT_EQ(probe->tag(), CleaningView::kCleaned);
    EXPECT_EQ(mop.cloth()->opacity(), 10);
    EXPECT_TRUE(view->getChildByName("mop")->getChildByName("splash"));
    EXPECT_TRUE(dynamic_cast<engine::ParticleSystem*>(view->mopNode()->getChildByName("splash"))->isActive());

    // Over the same spot again nothing more is counted.
    p = mop.onScreen(shortOf);
    game.move(p.x, p.y);
    game.frames(1);
    EXPECT_EQ(view->cleanedCount(), 1);
    game.up(p.x, p.y);
}

// The finish comes once: the mop on its way out is not taken again, and a further wipe over the
// clean floor neither cheers nor brings a second overlay.
TEST(FloorCleaning, TheFloorIsFinishedOnce) {
    GameDriver game;
    CleaningView* view = openWithMop(game, 2);
    ASSERT_NE(view, nullptr);
    Mop mop(game, view);
    mop.cleanFloor();
    ASSERT_TRUE(view->isFinished());
    const int cleaned = view->cleanedCount();

    // After the 1 s lock, before the overlay: the mop (reachable on a wider screen) is refused.
    game.wait(1.1);
    ASSERT_EQ(view->getChildByTag(6470), nullptr);
    const size_t taps = played(game, "Tap Button.mp3");
    Vec2 at = mop.mopOnScreen();
    game.down(at.x, at.y);
    game.frames(1);
    EXPECT_FALSE(view->isMopping());
    EXPECT_EQ(played(game, "Tap Button.mp3"), taps);
    for (int i = 0; i < 10; ++i) {
        Vec2 probe = mop.onScreen(view->probe(50 + i % 4)->position());
        game.move(probe.x, probe.y);
        game.frames(1);
    }
    game.up(at.x, at.y);
    view->Draw_Render();  // the wipe itself no longer finishes anything

    game.wait(1.0);
    int overlays = 0;
    for (engine::Node* child : view->sortedChildren()) overlays += child->tag() == 6470;
    EXPECT_EQ(overlays, 1);
    EXPECT_GE(view->cleanedCount(), cleaned);
    EXPECT_EQ(played(game, kThanksLine), 1u);
    EXPECT_EQ(played(game, "Boy_happy.mp3"), 1u);
}

TEST(FloorCleaning, TheCheerIsTheCustomersOwn) {
    const struct {
        int whichChar;
        const char* cheer;
        const char* other;
    } cases[] = {{1, "Boy_happy.mp3", "Girl_happy.mp3"},
                 {2, "Boy_happy.mp3", "Girl_happy.mp3"},
                 {3, "Girl_happy.mp3", "Boy_happy.mp3"}};
    for (const auto& c : cases) {
        GameDriver game;
        CleaningView* view = openWithMop(game, c.whichChar);
        ASSERT_NE(view, nullptr);
        Mop(game, view).cleanFloor();
        ASSERT_TRUE(view->isFinished()) << "Which_char " << c.whichChar;
        EXPECT_EQ(played(game, c.cheer), 1u) << "Which_char " << c.whichChar;
        EXPECT_EQ(played(game, c.other), 0u) << "Which_char " << c.whichChar;
    }
}
