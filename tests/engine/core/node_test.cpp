// Scene-graph geometry and order: the transform rules hit tests depend on.

#include "engine/engine_test.h"

namespace engine_test {
namespace {

using namespace engine;

using NodeTest = EngineTest;

TEST_F(NodeTest, LayerScaledAboutItsCentreMapsXTo512PlusOffsetTimesScale) {
    Scene* scene = runScene();
    Layer* layer = scene->addChild(Layer::create(), 0);
    layer->setScaleX(0.8f);
    for (float x : {0.0f, 100.0f, 512.0f, 1000.0f}) {
        Vec2 screen = layer->convertToWorldSpace({x, 300.0f});
        EXPECT_NEAR(screen.x, 512.0f + (x - 512.0f) * 0.8f, 1e-3) << x;
        EXPECT_NEAR(screen.y, 300.0f, 1e-3);
    }

    // A 100 x 100 box centred at layer (100, 300): its screen span is 512 + (50..150 - 512) * 0.8.
    Node* box = layer->addChild(Node::create(), 0);
    box->setContentSize({100.0f, 100.0f});
    box->setAnchorPoint({0.5f, 0.5f});
    box->setPosition(100.0f, 300.0f);
    struct Case {
        float screenX;
        bool inside;
    };
    for (Case c : {Case{512.0f + (50.0f - 512.0f) * 0.8f + 0.1f, true},
                   Case{512.0f + (150.0f - 512.0f) * 0.8f - 0.1f, true},
                   // Points a scale about the origin would get wrong both ways.
                   Case{130.0f, false}, Case{200.0f, true}, Case{225.0f, false}}) {
        // Hit tests convert the touch into the tested node's parent space.
        Vec2 inLayer = layer->convertToNodeSpace({c.screenX, 300.0f});
        EXPECT_EQ(box->boundingBox().containsPoint(inLayer), c.inside) << c.screenX;
    }
}

TEST_F(NodeTest, AnchorRotationAndScaleFollowTheTransformOrder) {
    auto node = Node::create();
    node->setContentSize({40.0f, 20.0f});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100.0f, 100.0f);
    node->setRotation(90.0f);  // clockwise
    node->setScale(2.0f);
    // The right edge's middle (40, 10) goes 40 points right of the centre, then turns clockwise: down.
    Vec2 p = node->nodeToParentTransform().apply({40.0f, 10.0f});
    EXPECT_NEAR(p.x, 100.0f, 1e-3);
    EXPECT_NEAR(p.y, 60.0f, 1e-3);
    Rect box = node->boundingBox();
    EXPECT_NEAR(box.size.width, 40.0f, 1e-3);
    EXPECT_NEAR(box.size.height, 80.0f, 1e-3);
}

TEST_F(NodeTest, ChildrenSortByLocalZThenOrderOfAddition) {
    auto parent = Node::create();
    Node* a = parent->addChild(Node::create(), 1);
    Node* b = parent->addChild(Node::create(), -1);
    Node* c = parent->addChild(Node::create(), 1);
    Node* d = parent->addChild(Node::create(), 0);
    EXPECT_EQ(parent->sortedChildren(), (std::vector<Node*>{b, d, a, c}));
    a->setLocalZOrder(1);  // reordering to the same z moves it behind its equals
    EXPECT_EQ(parent->sortedChildren(), (std::vector<Node*>{b, d, c, a}));
}

TEST_F(NodeTest, RemovalDuringAFrameDestroysAtItsEnd) {
    Scene* scene = runScene();
    Node* node = scene->addChild(Node::create(), 0);
    node->setName("doomed");
    node->removeFromParent();
    EXPECT_EQ(scene->getChildByName("doomed"), nullptr);
    EXPECT_FALSE(node->isRunning());  // detached now, memory released after the next frame
    frames(1);
}

}  // namespace
}  // namespace engine_test
