// Touch and key delivery: who is asked first, who gets the rest of a touch, what hides a touch,
// and what handlers may do to listeners and nodes while they are being called.

#include <string>
#include <vector>

#include "engine/engine_test.h"
#include "engine/input/event_dispatcher.h"

namespace engine_test {
namespace {

using namespace engine;

// Checks touch and key delivery by having every handler write a short entry into one shared log
// and comparing that log with the expected one, so a missing, extra or misplaced call fails the
// test. SetUp starts an empty scene; single() and all() hang logging listeners on its nodes, and
// tap() sends one complete touch straight to the dispatcher. Most tests step no frame between
// sending an event and reading the log, so they also rely on handlers running before the
// dispatcher call returns.
class DispatcherTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
    }
    EventDispatcher& dispatcher() { return director().eventDispatcher(); }

    // A single-touch listener on `node` that logs "<name>:<phase>" and claims when told to.
    EventListenerTouchOneByOne* single(Node* node, const std::string& name, bool claims, bool swallows) {
        // The handlers run long after this call has returned, so they copy name and claims; log is
        // reached through this and is the fixture's own.
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [=, this](Touch*) {
            log.push_back(name + ":began");
            return claims;
        };
        l->onTouchMoved = [=, this](Touch*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [=, this](Touch*) { log.push_back(name + ":ended"); };
        l->setSwallowTouches(swallows);
        return dispatcher().addEventListenerWithSceneGraphPriority(std::move(l), node);
    }
    // These handlers return nothing, so such a listener cannot claim a touch. One entry is logged
    // per call, however many touches the vector holds.
    EventListenerTouchAllAtOnce* all(Node* node, const std::string& name) {
        auto l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [=, this](const std::vector<Touch*>&) { log.push_back(name + ":began"); };
        l->onTouchesMoved = [=, this](const std::vector<Touch*>&) { log.push_back(name + ":moved"); };
        l->onTouchesEnded = [=, this](const std::vector<Touch*>&) { log.push_back(name + ":ended"); };
        return dispatcher().addEventListenerWithSceneGraphPriority(std::move(l), node);
    }
    // The id 0 in all three calls makes them one touch. No frame is stepped in between.
    void tap() {
        dispatcher().touchBegan(0, {10, 10});
        dispatcher().touchMoved(0, {12, 10});
        dispatcher().touchEnded(0, {12, 10});
    }

    Scene* scene = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(DispatcherTest, ClaimAndSwallowAcrossTwoLayers) {
    struct Case {
        const char* name;
        bool frontClaims, frontSwallows;
        Log expected;
    };
    // The back layer always claims and never swallows, so only the front layer's two answers vary.
    // Swallowing counts only together with a claim: the first two cases expect the same log. In
    // the last case neither the back layer nor the all-at-once listener hears anything, not even
    // the began.
    const std::vector<Case> cases = {
        {"front ignores",
         false,
         false,
         {"front:began", "back:began", "all:began", "back:moved", "all:moved", "back:ended", "all:ended"}},
        {"front ignores but would swallow",
         false,
         true,
         {"front:began", "back:began", "all:began", "back:moved", "all:moved", "back:ended", "all:ended"}},
        // The first claimer alone gets the rest of the touch; the others still see its began.
        {"front claims",
         true,
         false,
         {"front:began", "back:began", "all:began", "front:moved", "all:moved", "front:ended", "all:ended"}},
        {"front claims and swallows", true, true, {"front:began", "front:moved", "front:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh engine, or listeners of the previous case would log as well. The
        // reset makes the old scene pointer useless, hence the new runScene().
        director().reset();
        scene = runScene();
        log.clear();
        // The bottom layer gets its listener first; it is still asked last, being drawn first.
        Layer* back = scene->addChild(Layer::create(), 0);
        Layer* front = scene->addChild(Layer::create(), 1);
        Node* bottom = scene->addChild(Node::create(), -1);
        single(back, "back", true, false);
        single(front, "front", c.frontClaims, c.frontSwallows);
        all(bottom, "all");
        tap();
        EXPECT_EQ(log, c.expected);
    }
}

// The expected order is the drawing order reversed. Under has a negative z and is drawn before its
// own parent, so it is asked after layer. Deep is drawn right after its parent first but before
// second, so it is asked between them.
TEST_F(DispatcherTest, FrontMostFirstFollowsLocalZArrivalAndGlobalZ) {
    Layer* layer = scene->addChild(Layer::create(), 0);
    Node* under = layer->addChild(Node::create(), -1);
    Node* first = layer->addChild(Node::create(), 2);
    Node* second = layer->addChild(Node::create(), 2);
    Node* popup = scene->addChild(Node::create(), -5);
    Node* deep = first->addChild(Node::create(), 0);
    popup->setGlobalZOrder(500.0f);  // in front of everything, wherever it sits in the tree
    // The listeners are added in an order that is neither the expected one nor its reverse, so the
    // log can only come out right through the sorting. None of them claims, so each one is asked.
    for (auto [node, name] : std::vector<std::pair<Node*, std::string>>{{under, "under"},
                                                                        {layer, "layer"},
                                                                        {first, "first"},
                                                                        {second, "second"},
                                                                        {popup, "popup"},
                                                                        {deep, "deep"}})
        single(node, name, false, false);
    dispatcher().touchBegan(0, {1, 1});
    EXPECT_EQ(
        log, (Log{"popup:began", "second:began", "deep:began", "first:began", "layer:began", "under:began"}));
}

// Negative priorities are asked before the scene-graph listeners and positive ones after them, the
// lowest number first. Late is added before the other two fixed ones, which shows that the number
// decides and not the order of addition.
TEST_F(DispatcherTest, FixedPrioritiesGoAroundTheSceneGraph) {
    Node* node = scene->addChild(Node::create(), 0);
    single(node, "graph", false, false);
    auto make = [&](const std::string& name) {
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [=, this](Touch*) {
            log.push_back(name);
            return false;
        };
        return l;
    };
    dispatcher().addEventListenerWithFixedPriority(make("late"), 5);
    dispatcher().addEventListenerWithFixedPriority(make("early"), -5);
    dispatcher().addEventListenerWithFixedPriority(make("earliest"), -10);
    dispatcher().touchBegan(0, {1, 1});
    EXPECT_EQ(log, (Log{"earliest", "early", "graph:began", "late"}));
}

TEST_F(DispatcherTest, GlobalSwitchStopsAllTouchAndKeyDelivery) {
    Node* node = scene->addChild(Node::create(), 0);
    single(node, "t", true, false);
    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode k) { log.push_back(k == KeyCode::Back ? "back" : "key"); };
    dispatcher().addEventListenerWithSceneGraphPriority(std::move(keys), node);

    dispatcher().setEnabled(false);
    tap();
    dispatcher().keyReleased(KeyCode::Back);
    EXPECT_TRUE(log.empty());

    // A touch that began while input was off stays unseen after it comes back on.
    dispatcher().touchBegan(1, {1, 1});
    dispatcher().setEnabled(true);
    dispatcher().touchEnded(1, {1, 1});
    EXPECT_TRUE(log.empty());

    // The tap sent while input was off used id 0 too; it must leave nothing behind that disturbs
    // this one.
    tap();
    dispatcher().keyReleased(KeyCode::Back);
    EXPECT_EQ(log, (Log{"t:began", "t:moved", "t:ended", "back"}));
}

TEST_F(DispatcherTest, DisabledPausedAndOffSceneListenersGetNothing) {
    Node* disabled = scene->addChild(Node::create(), 0);
    Node* paused = scene->addChild(Node::create(), 0);
    single(disabled, "disabled", true, false)->setEnabled(false);
    single(paused, "paused", true, false);
    paused->pause();
    // The local variable owns this node until the test ends, so its listener stays attached to a
    // living node that is simply in no scene.
    auto loose = Node::create();  // never added to a scene
    single(loose.get(), "loose", true, false);
    tap();
    EXPECT_TRUE(log.empty());

    // Covered by a pushed scene: nothing until it is shown again.
    Node* hub = scene->addChild(Node::create(), 0);
    single(hub, "hub", true, false);
    director().pushScene(Scene::create());
    tap();
    EXPECT_TRUE(log.empty());
    director().popScene();
    // Hub was added after paused at the same z, so it is in front and claims first. It does not
    // swallow, so paused still sees the began, but its own claim comes too late to get the moved
    // and ended. The disabled listener stays silent throughout.
    paused->resume();
    tap();
    EXPECT_EQ(log, (Log{"hub:began", "paused:began", "hub:moved", "hub:ended"}));
}

// The first tap logs front then back: the removal must not stop the round that is under way.
// Although front returned true, its ended never comes, since its listener left with the node. The
// second tap, after a frame has released the node, reaches only back.
TEST_F(DispatcherTest, NodeRemovedFromItsOwnTouchHandler) {
    Node* back = scene->addChild(Node::create(), 0);
    Node* front = scene->addChild(Node::create(), 1);
    single(back, "back", false, false);
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*) {
        log.push_back("front:began");
        front->removeFromParent();  // the handler's own node, listener and all
        return true;
    };
    l->onTouchEnded = [&](Touch*) { log.push_back("front:ended"); };
    dispatcher().addEventListenerWithSceneGraphPriority(std::move(l), front);
    tap();
    frames(1);
    tap();
    EXPECT_EQ(log, (Log{"front:began", "back:began", "back:began"}));
    EXPECT_EQ(scene->childCount(), 1u);
}

// Outer adds inner while touch 0 is being delivered, and inner must wait for the next began. Outer
// was added first on the same node, so inner's entry then stands at index 1.
TEST_F(DispatcherTest, ListenersAddedInAHandlerJoinFromTheNextEvent) {
    Node* node = scene->addChild(Node::create(), 0);
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*) {
        log.push_back("outer:began");
        single(node, "inner", false, false);
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(std::move(l), node);
    dispatcher().touchBegan(0, {1, 1});
    EXPECT_EQ(log, (Log{"outer:began"}));
    dispatcher().touchEnded(0, {1, 1});
    log.clear();
    dispatcher().touchBegan(1, {1, 1});
    EXPECT_EQ(log[1], "inner:began");
}

TEST_F(DispatcherTest, TouchCarriesItsLocations) {
    Node* node = scene->addChild(Node::create(), 0);
    Touch seen;
    auto l = EventListenerTouchOneByOne::create();
    // Without this claim the listener would get no moved calls and seen would keep its initial
    // values.
    l->onTouchBegan = [](Touch*) { return true; };
    // The touch is copied so that its values can be checked after the dispatcher call is over.
    l->onTouchMoved = [&](Touch* t) { seen = *t; };
    dispatcher().addEventListenerWithSceneGraphPriority(std::move(l), node);
    dispatcher().touchBegan(3, {10, 20});
    dispatcher().touchMoved(3, {15, 22});
    dispatcher().touchMoved(3, {18, 30});
    EXPECT_EQ(seen.id, 3);
    EXPECT_EQ(seen.startLocation, Vec2(10, 20));
    // The previous location is that of the move before, not the start, so the delta is (18 - 15,
    // 30 - 22) = (3, 8).
    EXPECT_EQ(seen.previousLocation, Vec2(15, 22));
    EXPECT_EQ(seen.location, Vec2(18, 30));
    EXPECT_EQ(seen.delta(), Vec2(3, 8));
}

}  // namespace
}  // namespace engine_test
