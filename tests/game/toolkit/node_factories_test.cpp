// Node factories: window fit, z orders, missing assets, and the two ways of hit-testing.

#include "toolkit/node_factories.h"

#include "engine/core/log.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "game/toolkit/toolkit_fixture.h"

using engine::Vec2;

namespace toolkit_test {
namespace {

// A design size with the ratios expected for it: w and h go to the director, and rX, rY and s are
// compared with the WindowRatios members of the same names.
struct RatioCase {
    float w, h;
    float rX, rY, s;
};

TEST_F(ToolkitTest, WindowRatiosFollowTheWindowShape) {
    // In landscape the width is measured against 1024 and the height against 768. So 2048 x 768
    // gives 2048/1024 = 2 and 768/768 = 1, with s midway at 1.5. That is the one row where rX and
    // rY differ, so it alone would catch the two being swapped.
    const RatioCase cases[] = {
        {1024, 768, 1.0f, 1.0f, 1.0f},  // the fixed design window
        {2048, 768, 2.0f, 1.0f, 1.5f},  // wide landscape
        {512, 384, 0.5f, 0.5f, 0.5f},
        {768, 1024, 1.0f, 1.0f, 1.0f},   // portrait divides by the swapped sizes
        {1024, 1024, 1.0f, 1.0f, 1.0f},  // square: both by 1024
    };
    // windowRatios takes no argument and reads the size from the director, so the size must be set
    // before the call. The last row leaves 1024 x 1024 behind, which the fixture's TearDown puts
    // back.
    for (const RatioCase& c : cases) {
        engine::Director::instance().setDesignResolution({c.w, c.h});
        WindowRatios r = windowRatios();
        EXPECT_FLOAT_EQ(r.rX, c.rX) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.rY, c.rY) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.s, c.s) << c.w << "x" << c.h;
    }
}

// Covers both ways to give the position, each with and without a z; leaving z out means 0. The
// scales stay at 1 because SetUp chose the 1024 x 768 window, where both ratios are 1.
TEST_F(ToolkitTest, CreateSpriteFormsPlaceAndOrderTheSprite) {
    engine::Sprite* a = createSprite(layer, "box_closed.png", 10.0f, 20.0f);
    engine::Sprite* b = createSprite(layer, "box_closed.png", Vec2{30.0f, 40.0f});
    engine::Sprite* c = createSprite(layer, "box_closed.png", Vec2{50.0f, 60.0f}, 7);
    engine::Sprite* d = createSprite(layer, "box_closed.png", 70.0f, 80.0f, -3);
    struct Expect {
        engine::Sprite* sprite;
        Vec2 position;
        int z;
    } expected[] = {{a, {10, 20}, 0}, {b, {30, 40}, 0}, {c, {50, 60}, 7}, {d, {70, 80}, -3}};
    for (const Expect& e : expected) {
        ASSERT_NE(e.sprite, nullptr);
        EXPECT_EQ(e.sprite->parent(), layer);
        EXPECT_EQ(e.sprite->position(), e.position);
        EXPECT_EQ(e.sprite->localZOrder(), e.z);
        EXPECT_EQ(e.sprite->fileName(), "box_closed.png");
        EXPECT_FLOAT_EQ(e.sprite->scaleX(), 1.0f);
        EXPECT_FLOAT_EQ(e.sprite->scaleY(), 1.0f);
    }
}

TEST_F(ToolkitTest, CreateSpriteFitsToTheWindowOnlyUnderALayer) {
    // An uneven window separates a fit per axis from a uniform one: under the layer the sprite
    // becomes 2 by 1, not 1.5 both ways.
    engine::Director::instance().setDesignResolution({2048.0f, 768.0f});  // rX 2, rY 1
    engine::Sprite* onLayer = createSprite(layer, "box_closed.png", 0.0f, 0.0f);
    engine::Sprite* onSprite = createSprite(onLayer, "box_open.png", 0.0f, 0.0f);
    // A plain node that itself sits under the layer: the type of the direct parent decides the
    // fit, not that of an ancestor.
    engine::Node* plain = layer->addChild(engine::Node::create(), 0);
    engine::Sprite* onNode = createSprite(plain, "box_open.png", 0.0f, 0.0f);

    EXPECT_FLOAT_EQ(onLayer->scaleX(), 2.0f);
    EXPECT_FLOAT_EQ(onLayer->scaleY(), 1.0f);
    for (engine::Sprite* s : {onSprite, onNode}) {
        EXPECT_FLOAT_EQ(s->scaleX(), 1.0f);
        EXPECT_FLOAT_EQ(s->scaleY(), 1.0f);
    }
}

TEST_F(ToolkitTest, MissingPictureGivesAnEmptySpriteAndOneLogLine) {
    engine::LogCapture log;
    engine::Sprite* sprite = createSprite(layer, "no_such_picture.png", 5.0f, 6.0f, 2);
    ASSERT_NE(sprite, nullptr);  // callers keep going with an empty node
    EXPECT_EQ(sprite->parent(), layer);
    EXPECT_EQ(sprite->contentSize(), engine::Size(0, 0));
    EXPECT_GE(log.count("no_such_picture.png"), 1);
    // A missing parent gives null, unlike a missing picture, so callers have to check for null
    // only where the parent may be absent.
    EXPECT_EQ(createSprite(nullptr, "box_closed.png", 0.0f, 0.0f), nullptr);
}

TEST_F(ToolkitTest, CreateLabelIsAnchoredHighAndAlwaysAtZOne) {
    const std::string font = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    // The last argument is the tag, where createSprite takes a z in that place. A large tag such
    // as 6470 shows that it doesn't leak into the z order.
    for (int tag : {0, 5, 6470}) {
        engine::Label* label = createLabel(layer, "12", font, 100.0f, 200.0f, 30.0f, {200, 10, 20}, tag);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->parent(), layer);
        EXPECT_EQ(label->localZOrder(), 1);
        EXPECT_EQ(label->tag(), tag);
        EXPECT_EQ(label->string(), "12");
        // The anchor is a fraction of the label's own size, so 70% of its height lies below the
        // given position and 30% above.
        EXPECT_EQ(label->anchorPoint(), Vec2(0.5f, 0.7f));
        EXPECT_EQ(label->position(), Vec2(100.0f, 200.0f));
        EXPECT_FLOAT_EQ(label->fontSize(), 30.0f);
        engine::Color3B colour = label->color();
        EXPECT_EQ(colour.r, 200);
        EXPECT_EQ(colour.g, 10);
        EXPECT_EQ(colour.b, 20);
    }
}

TEST_F(ToolkitTest, IsObjectIntersectHonoursScaleOnlyForDirectChildren) {
    // A 100 x 50 box shown at half size at (500, 400).
    engine::Sprite* direct = createSprite(layer, "box_closed.png", 500.0f, 400.0f);
    direct->setScale(0.5f);
    // The same box one level deeper, inside a holder that sits at the origin.
    engine::Node* holder = layer->addChild(engine::Node::create(), 0);
    // With the holder at the origin both boxes share the same centre, so any difference in the
    // results comes from the depth alone.
    engine::Sprite* nested = createSprite(holder, "box_closed.png", 500.0f, 400.0f);
    nested->setScale(0.5f);

    const Vec2 centre{500, 400};
    const Vec2 insideVisible{520, 410};   // within the half-size box (+-25, +-12.5)
    const Vec2 outsideVisible{540, 420};  // within the full size (+-50, +-25) only
    const Vec2 outsideBoth{560, 400};

    EXPECT_TRUE(isObjectIntersect(centre, direct, layer));
    EXPECT_TRUE(isObjectIntersect(insideVisible, direct, layer));
    // The point is 40 and 20 away from the centre, past the 25 and 12.5 that the half-size box
    // reaches.
    EXPECT_FALSE(isObjectIntersect(outsideVisible, direct, layer));

    EXPECT_TRUE(isObjectIntersect(centre, nested, layer));
    EXPECT_TRUE(isObjectIntersect(outsideVisible, nested, layer));  // twice the visible size
    EXPECT_FALSE(isObjectIntersect(outsideBoth, nested, layer));

    // The deeper test carries the position through every parent into the container's space.
    holder->setPosition(100.0f, 0.0f);
    // Moving the holder by 100 takes the nested centre from 500 to 600. The old centre is then 100
    // away, beyond the half width of 50.
    EXPECT_TRUE(isObjectIntersect({600, 400}, nested, layer));
    EXPECT_FALSE(isObjectIntersect(centre, nested, layer));

    // Rotation counts for a direct child: turned a quarter, the box is tall instead of wide.
    direct->setScale(1.0f);
    // The turned box reaches 25 sideways and 50 up, so 40 to the side misses and 40 up hits. Full
    // scale has to be restored first: at half size it would reach only 25 up and the second point
    // would miss too.
    direct->setRotation(90.0f);
    EXPECT_FALSE(isObjectIntersect({540, 400}, direct, layer));
    EXPECT_TRUE(isObjectIntersect({500, 440}, direct, layer));

    EXPECT_FALSE(isObjectIntersect(centre, nullptr, layer));
    EXPECT_FALSE(isObjectIntersect(centre, direct, nullptr));
}

}  // namespace
}  // namespace toolkit_test
