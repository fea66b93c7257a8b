// Touch and key delivery: who is asked first, who gets the rest of a touch, what hides a touch,
// and what handlers may do to listeners and nodes while they are being called.

#include <functional>
#include <string>
#include <vector>

#include "engine/engine_test.h"
#include "engine/input/event_dispatcher.h"

namespace engine_test {
namespace {

using namespace engine;

// The listeners made by the helpers write to one shared log, so a test compares the exact order of
// deliveries across listeners and proves silence by what is absent. Events go straight into the
// dispatcher, and frames are stepped only where a test needs the engine to do work between events.
class DispatcherTest : public EngineTest {
protected:
    void SetUp() override {
        // The base resets the engine, so the scene has to be started after it.
        EngineTest::SetUp();
        scene = runScene();
    }
    EventDispatcher& dispatcher() { return director().eventDispatcher(); }

    // A single-touch listener on `node` that logs "<name>:<phase>" and claims when told to.
    EventListenerTouchOneByOne* single(Node* node, const std::string& name, bool claims, bool swallows) {
        // The handlers outlive this call, so they capture the name and the claim flag by copy.
        // What began returns is the claim. Ownership moves to the dispatcher, and the raw pointer
        // it hands back lets a test switch the listener off or remove it later.
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [=, this](Touch*) {
            log.push_back(name + ":began");
            return claims;
        };
        l->onTouchMoved = [=, this](Touch*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [=, this](Touch*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [=, this](Touch*) { log.push_back(name + ":cancelled"); };
        l->setSwallowTouches(swallows);
        return dispatcher().addEventListenerWithSceneGraphPriority(std::move(l), node);
    }
    // This kind has no claim to return. The vector of touches is not looked at, so one log entry
    // stands for one call, however many fingers it carried.
    EventListenerTouchAllAtOnce* all(Node* node, const std::string& name) {
        auto l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [=, this](const std::vector<Touch*>&) { log.push_back(name + ":began"); };
        l->onTouchesMoved = [=, this](const std::vector<Touch*>&) { log.push_back(name + ":moved"); };
        l->onTouchesEnded = [=, this](const std::vector<Touch*>&) { log.push_back(name + ":ended"); };
        l->onTouchesCancelled = [=, this](const std::vector<Touch*>&) { log.push_back(name + ":cancelled"); };
        return dispatcher().addEventListenerWithSceneGraphPriority(std::move(l), node);
    }
    // One finger goes down, moves 2 points right and lifts at the same spot. No frame runs in
    // between, so whatever the log shows was delivered inside these three calls.
    void tap() {
        dispatcher().touchBegan(0, {10, 10});
        dispatcher().touchMoved(0, {12, 10});
        dispatcher().touchEnded(0, {12, 10});
    }

    // Not owned. A director reset ends this scene, so a test that resets must store a new one here
    // before adding nodes.
    Scene* scene = nullptr;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Covers the four combinations of claiming and swallowing for the front layer, with a back layer
// that claims whenever it is asked. The first two cases expect the same log: swallowing has no
// effect unless the listener also claims.
TEST_F(DispatcherTest, ClaimAndSwallowAcrossTwoLayers) {
    struct Case {
        const char* name;
        bool frontClaims, frontSwallows;
        Log expected;
    };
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
        // Each case starts from an empty engine; otherwise the layers and listeners of the case
        // before would log as well.
        director().reset();
        scene = runScene();
        log.clear();
        // The bottom layer gets its listener first; it is still asked last, being drawn first.
        Layer* back = scene->addChild(Layer::create(), 0);
        Layer* front = scene->addChild(Layer::create(), 1);
        // Lies behind both layers and carries the all-at-once listener. It hears each phase even
        // when a layer has claimed the touch, and goes silent only when the front layer swallows
        // it.
        Node* bottom = scene->addChild(Node::create(), -1);
        single(back, "back", true, false);
        single(front, "front", c.frontClaims, c.frontSwallows);
        all(bottom, "all");
        tap();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(DispatcherTest, FrontMostFirstFollowsLocalZArrivalAndGlobalZ) {
    Layer* layer = scene->addChild(Layer::create(), 0);
    Node* under = layer->addChild(Node::create(), -1);
    Node* first = layer->addChild(Node::create(), 2);
    Node* second = layer->addChild(Node::create(), 2);
    // By local z alone this node would be asked last of the six; only its global z brings it to
    // the front.
    Node* popup = scene->addChild(Node::create(), -5);
    Node* deep = first->addChild(Node::create(), 0);
    popup->setGlobalZOrder(500.0f);  // in front of everything, wherever it sits in the tree
    for (auto [node, name] : std::vector<std::pair<Node*, std::string>>{{under, "under"},
                                                                        {layer, "layer"},
                                                                        {first, "first"},
                                                                        {second, "second"},
                                                                        {popup, "popup"},
                                                                        {deep, "deep"}})
        single(node, name, false, false);
    // Nobody claims, so the one began walks through all six. The second node precedes the first
    // because it came later at the same z, and the child of the first is drawn over its parent and
    // so is asked before it.
    dispatcher().touchBegan(0, {1, 1});
    EXPECT_EQ(
        log, (Log{"popup:began", "second:began", "deep:began", "first:began", "layer:began", "under:began"}));
}

// Negative priorities run before the scene graph and positive ones after it, lowest number first:
// -10, -5, graph, 5. They are added as 5, -5, -10, so the order of addition cannot produce the
// expected log.
TEST_F(DispatcherTest, FixedPrioritiesGoAroundTheSceneGraph) {
    Node* node = scene->addChild(Node::create(), 0);
    single(node, "graph", false, false);
    auto make = [&](const std::string& name) {
        auto l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [=, this](Touch*) {
            log.push_back(name);
            return false;
        };
        // Returned by value so that each registration gets a listener of its own.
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
    // Nobody was asked about finger 1 when it went down, so it has no holder and its lift reaches
    // no one.
    dispatcher().touchEnded(1, {1, 1});
    EXPECT_TRUE(log.empty());

    tap();
    dispatcher().keyReleased(KeyCode::Back);
    EXPECT_EQ(log, (Log{"t:began", "t:moved", "t:ended", "back"}));
}

TEST_F(DispatcherTest, DisabledPausedAndOffSceneListenersGetNothing) {
    Node* disabled = scene->addChild(Node::create(), 0);
    Node* paused = scene->addChild(Node::create(), 0);
    // Here the listener is off while its node runs; the next one is the reverse, an enabled
    // listener on a paused node. Either is enough to silence it.
    single(disabled, "disabled", true, false)->setEnabled(false);
    single(paused, "paused", true, false);
    paused->pause();
    auto loose = Node::create();  // never added to a scene
    single(loose.get(), "loose", true, false);
    tap();
    EXPECT_TRUE(log.empty());

    // Covered by a pushed scene: nothing until it is shown again.
    Node* hub = scene->addChild(Node::create(), 0);
    single(hub, "hub", true, false);
    // Takes effect at once, as no frame is being stepped: the tap right after it already finds the
    // hub covered.
    director().pushScene(Scene::create());
    tap();
    EXPECT_TRUE(log.empty());
    director().popScene();
    paused->resume();
    tap();
    // The hub node was added last at the same z, so it is asked first and claims. It does not
    // swallow, so the resumed node still sees the began, but its own claim comes too late for the
    // moved and the ended. The disabled and the loose listeners stay silent.
    EXPECT_EQ(log, (Log{"hub:began", "paused:began", "hub:moved", "hub:ended"}));
}

TEST_F(DispatcherTest, NodeRemovedFromItsOwnTouchHandler) {
    Node* back = scene->addChild(Node::create(), 0);
    Node* front = scene->addChild(Node::create(), 1);
    single(back, "back", false, false);
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*) {
        log.push_back("front:began");
        front->removeFromParent();  // the handler's own node, listener and all
        // Claims the touch although the node has just left the scene. The claim leads to nothing:
        // no ended follows, and the back node is still asked about the same began.
        return true;
    };
    l->onTouchEnded = [&](Touch*) { log.push_back("front:ended"); };
    dispatcher().addEventListenerWithSceneGraphPriority(std::move(l), front);
    tap();
    // Lets the frame end, which is when the removed node is destroyed, so the second tap runs
    // without it.
    frames(1);
    tap();
    // The first tap gives the first two entries and the second tap the last. The back node never
    // claims, so it logs nothing but began.
    EXPECT_EQ(log, (Log{"front:began", "back:began", "back:began"}));
    EXPECT_EQ(scene->childCount(), 1u);
}

TEST_F(DispatcherTest, ListenersAddedInAHandlerJoinFromTheNextEvent) {
    Node* node = scene->addChild(Node::create(), 0);
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*) {
        log.push_back("outer:began");
        // Runs on every began, so the second touch adds yet another inner listener.
        single(node, "inner", false, false);
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(std::move(l), node);
    dispatcher().touchBegan(0, {1, 1});
    EXPECT_EQ(log, (Log{"outer:began"}));
    dispatcher().touchEnded(0, {1, 1});
    log.clear();
    dispatcher().touchBegan(1, {1, 1});
    // Only the second entry is checked. The outer listener was added first on this node and so is
    // asked first, and the inner one from the first touch comes next.
    EXPECT_EQ(log[1], "inner:began");
}

TEST_F(DispatcherTest, TouchCarriesItsLocations) {
    Node* node = scene->addChild(Node::create(), 0);
    // A copy taken at each move, so after the events it holds the state of the last one.
    Touch seen;
    auto l = EventListenerTouchOneByOne::create();
    // Without this claim the moves would not be delivered.
    l->onTouchBegan = [](Touch*) { return true; };
    l->onTouchMoved = [&](Touch* t) { seen = *t; };
    dispatcher().addEventListenerWithSceneGraphPriority(std::move(l), node);
    dispatcher().touchBegan(3, {10, 20});
    dispatcher().touchMoved(3, {15, 22});
    dispatcher().touchMoved(3, {18, 30});
    EXPECT_EQ(seen.id, 3);
    EXPECT_EQ(seen.startLocation, Vec2(10, 20));
    // The previous location is that of the first move, not the start, so the delta is (18 - 15, 30
    // - 22) = (3, 8), while the start stays at (10, 20).
    EXPECT_EQ(seen.previousLocation, Vec2(15, 22));
    EXPECT_EQ(seen.location, Vec2(18, 30));
    EXPECT_EQ(seen.delta(), Vec2(3, 8));
}

// A finger lifted while its holder cannot hear is not forgotten: the holder hears a cancel as soon
// as it can, and nothing of that finger reaches anyone after. A finger still down when the holder
// can hear again goes on as before.
TEST_F(DispatcherTest, ALiftTheHolderCouldNotHearBecomesACancelOnceItCan) {
    // Each case pairs a way to make the holder deaf with the one that undoes it. Both take the
    // node and the listener, though each uses at most one of them, so that one loop can drive them
    // all.
    struct Case {
        const char* name;
        bool allAtOnce;
        std::function<void(Node*, EventListener*)> deafen, restore;
    };
    auto pause = [](Node* n, EventListener*) { n->pause(); };
    auto resume = [](Node* n, EventListener*) { n->resume(); };
    auto disable = [](Node*, EventListener* l) { l->setEnabled(false); };
    auto enable = [](Node*, EventListener* l) { l->setEnabled(true); };
    auto inputOff = [this](Node*, EventListener*) { dispatcher().setEnabled(false); };
    auto inputOn = [this](Node*, EventListener*) { dispatcher().setEnabled(true); };
    auto cover = [this](Node*, EventListener*) {
        director().pushScene(Scene::create());
        frames(1);
    };
    auto uncover = [this](Node*, EventListener*) { director().popScene(); };
    const std::vector<Case> cases = {
        {"paused", false, pause, resume},
        {"paused, all at once", true, pause, resume},
        {"disabled", false, disable, enable},
        {"input off", false, inputOff, inputOn},
        {"input off, all at once", true, inputOff, inputOn},
        {"covered by a scene", false, cover, uncover},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Node* node = scene->addChild(Node::create(), 0);
        // The cast gives both branches a common type, since the two helpers return different
        // listener classes.
        EventListener* l =
            c.allAtOnce ? static_cast<EventListener*>(all(node, "h")) : single(node, "h", true, true);

        // Finger 1 lifts while deaf; finger 2 is still down when the holder hears again.
        dispatcher().touchBegan(1, {5, 5});
        dispatcher().touchBegan(2, {6, 6});
        c.deafen(node, l);
        frames(1);
        // Dropped rather than kept for later: after the restore the log shows a cancel for finger
        // 1 but no moved.
        dispatcher().touchMoved(1, {7, 7});
        dispatcher().touchEnded(1, {7, 7});
        frames(1);
        // The cancel must wait as well; a frame spent deaf does not deliver it.
        EXPECT_EQ(log, (Log{"h:began", "h:began"}));
        c.restore(node, l);
        // The cancel is due by the end of this frame at the latest.
        frames(1);
        EXPECT_EQ(log, (Log{"h:began", "h:began", "h:cancelled"}));
        dispatcher().touchEnded(1, {7, 7});  // a late duplicate goes nowhere
        dispatcher().touchMoved(2, {8, 8});
        dispatcher().touchEnded(2, {8, 8});
        EXPECT_EQ(log, (Log{"h:began", "h:began", "h:cancelled", "h:moved", "h:ended"}));
        EXPECT_TRUE(dispatcher().fingersDown().empty());
        // The cases share one scene, so the holder has to go before the next one adds its own.
        node->removeFromParent();
        frames(1);
    }
}

// Other ways a finger goes: its end was missed (it begins again), the system takes every finger
// away, or the holder is removed (it hears nothing more, and nothing waits for it).
TEST_F(DispatcherTest, MissedEndsTakenFingersAndRemovedHolders) {
    Node* node = scene->addChild(Node::create(), 0);
    EventListener* l = single(node, "h", true, false);
    dispatcher().touchBegan(3, {1, 1});
    // Finger 3 goes down again without a lift. The first touch is cancelled before the second
    // began is sent, so the holder sees complete touches.
    dispatcher().touchBegan(3, {2, 2});
    EXPECT_EQ(log, (Log{"h:began", "h:cancelled", "h:began"}));

    log.clear();
    dispatcher().touchBegan(4, {1, 1});
    // Finger 3 is still down from the step above, which is why two cancels follow.
    ASSERT_EQ(dispatcher().fingersDown().size(), 2u);
    dispatcher().cancelAllTouches();
    EXPECT_EQ(log, (Log{"h:began", "h:cancelled", "h:cancelled"}));
    // Both fingers are already forgotten, so these lifts add nothing and the log stays at three
    // entries.
    dispatcher().touchEnded(3, {2, 2});
    dispatcher().touchEnded(4, {1, 1});
    EXPECT_EQ(log.size(), 3u);
    EXPECT_TRUE(dispatcher().fingersDown().empty());

    log.clear();
    dispatcher().touchBegan(5, {1, 1});
    node->pause();
    dispatcher().touchEnded(5, {1, 1});
    // The lift under pause left a cancel waiting. Removing the listener discards it, so resuming
    // and running a frame brings nothing.
    dispatcher().removeEventListener(l);
    node->resume();
    frames(1);
    EXPECT_EQ(log, (Log{"h:began"}));
    EXPECT_TRUE(dispatcher().fingersDown().empty());
}

// A holder that switches input off in its own cancel does not stop the other lost fingers from
// being let go once input is back, and each finger is let go once.
TEST_F(DispatcherTest, ACancelThatSwitchesInputOffLetsTheOthersGoLater) {
    Node* node = scene->addChild(Node::create(), 0);
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*) { return true; };
    l->onTouchCancelled = [&](Touch* t) {
        log.push_back("cancelled " + std::to_string(t->id));
        // Stops delivery in the middle of handing out the cancels, while finger 2 still waits for
        // its own.
        dispatcher().setEnabled(false);
    };
    dispatcher().addEventListenerWithSceneGraphPriority(std::move(l), node);
    dispatcher().touchBegan(1, {1, 1});
    dispatcher().touchBegan(2, {1, 1});
    node->pause();
    dispatcher().touchEnded(1, {1, 1});
    dispatcher().touchEnded(2, {1, 1});
    node->resume();
    frames(1);
    EXPECT_EQ(log, (Log{"cancelled 1"}));
    // The second cancel switches input off again, so it has to be turned on once more below to
    // show that neither finger is cancelled twice.
    dispatcher().setEnabled(true);
    frames(1);
    EXPECT_EQ(log, (Log{"cancelled 1", "cancelled 2"}));
    dispatcher().setEnabled(true);
    frames(3);
    EXPECT_EQ(log.size(), 2u);
}

}  // namespace
}  // namespace engine_test
