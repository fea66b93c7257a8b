#pragma once
// Waste sorting by the yellow character's bins. Fourteen pieces of garbage fall as circle bodies
// and settle in front of three animated bins (blue, yellow, green). The child drags a piece on a
// mouse joint to a bin's mouth: the right bin cheers and swallows it; a wrong bin looks sad,
// swallows it for a moment and spits it out again. Fourteen right drops bring the overlay.
// Dispatcher-gated frame, no customer.

#include <box2d/box2d.h>
#include <string>
#include <vector>

#include <array>
#include <memory>

#include "activities/frame/activity_frame.h"
#include "app/globals.h"
#include "physics/debug_draw.h"
#include "physics/physics_bodies.h"

namespace engine {
class Scene;
class Sprite;
class SkeletonAnimation;
}  // namespace engine

class Dustbin_view : public ActivityFrame {
public:
    static constexpr int kPieceCount = 14;
    static constexpr int kFirstPieceTag = 1000;
    static constexpr int kLastPieceTag = kFirstPieceTag + kPieceCount - 1;
    // The three bins, numbered as the game numbers them.
    static constexpr int kBlueBin = 1;
    static constexpr int kYellowBin = 2;
    static constexpr int kGreenBin = 3;
    // The walls the pieces stay between (design points in the layer's space).
    static constexpr float kLeftWallX = -kWideShift;
    static constexpr float kRightWallX = kWideShift + 1024.0f;

    static std::unique_ptr<engine::Scene> createScene();
    // Its entry in the activity table: what it changes about the shared frame.
    static const activity::Entry& tableEntry();
    // The pictures its own code shows over its life, decoded during the hub's second before it
    // is pushed.
    static std::vector<std::string> picturesShown();
    // The picture of piece `index` (1 to kPieceCount).
    static std::string piecePicture(int index);
    ~Dustbin_view() override;

    void Create_PlayArea() override;
    bool onTouchesBegan(engine::Touch* touch) override;
    void onTouchesMoved(engine::Touch* touch) override;
    void onTouchesEnded(engine::Touch* touch) override;
    // A piece in sight, to the mouth of its own bin.
    std::optional<NextMove> nextMove() const override;
    void update(float dt) override;
    void draw(engine::DrawList& list, const engine::DrawState& state) override;
    // The popup pauses the layer: a piece held then is let go, since its finger's lift would
    // never reach the paused layer.
    void pause() override;

    void AddBox(int index, float x, float y);
    void dust_bin_effts(int bin);
    void dust_bin_effts_wrong(int bin);
    void appri_main();
    void vocal_method();
    void body_rotation();
    void Touch_Enable_2();
    void navigate_main();

    // The bin a piece belongs in (0 for a tag that is no piece).
    static int binFor(int tag);

    // State a test may read.
    int sortedCount() const { return sorted_count; }
    bool isDragging() const { return dragging; }
    b2World* physicsWorld() const { return world.get(); }
    b2MouseJoint* mouseJoint() const { return mouse_joint; }
    b2Body* heldBody() const { return held_body; }
    int heldTag() const { return held_tag; }
    engine::SkeletonAnimation* bin(int number) const;
    engine::Sprite* piece(int tag) const;
    // The body carrying the piece tagged `tag`; nullptr once it is in its bin.
    b2Body* bodyOf(int tag) const;
    // The mouth of bin `number`, in the layer's space.
    static engine::Rect mouthOf(int number);

private:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    Dustbin_view();

    void buildWorld();
    void buildBins();
    void rightDrop(int bin);
    void wrongDrop(int bin);
    void releaseHeldPiece();
    // Bins stop and clear their tracks; the ones given then play "Idle" looping.
    void stillBins();
    void idleBins();
    // The joint's target for a finger at `point`, kept between the walls.
    b2Vec2 targetFor(engine::Vec2 point) const;
    // A piece that has slipped past a wall or under the floor is put back into play.
    void keepPiecesInPlay();

    std::unique_ptr<b2World> world;
    b2Body* ground = nullptr;
    GLESDebugDraw debug_draw{kPtmRatio};
    engine::SkeletonAnimation* blue_bin = nullptr;
    engine::SkeletonAnimation* yellow_bin = nullptr;
    engine::SkeletonAnimation* green_bin = nullptr;
    std::array<engine::Sprite*, kPieceCount> pieces{};
    int next_tag = kFirstPieceTag;
    int sorted_count = 0;
    bool dragging = false;
    b2MouseJoint* mouse_joint = nullptr;
    b2Body* held_body = nullptr;
    int held_tag = 0;
    // The finger that holds the piece: other fingers neither move nor release it.
    int held_touch = -1;
    engine::Vec2 grab_point;  // metres
    int prompt_step = 0;
    unsigned last_prompt_id = 0;
    unsigned last_cheer_id = 0;
};
