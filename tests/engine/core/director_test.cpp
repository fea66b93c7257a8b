// The director: scene changes at the end of the frame, pausing the loop, the main-thread queue.

#include <atomic>
#include <thread>

#include "engine/actions/actions.h"
#include "engine/engine_test.h"

namespace engine_test {
namespace {

using namespace engine;

// A scene that tells when it is destroyed.
class WatchedScene : public Scene {
public:
    // The flag is written from the destructor, so it has to outlive the scene.
    explicit WatchedScene(bool* destroyed) : destroyed_(destroyed) {}
    ~WatchedScene() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

class DirectorTest : public EngineTest {
protected:
    // Fixture members: the scenes still on the stack are destroyed by TearDown's reset.
    bool destroyed = false, hubDestroyed = false, activityDestroyed = false;
};

TEST_F(DirectorTest, ReplacedSceneLivesUntilTheEndOfTheFrame) {
    director().runWithScene(std::make_unique<WatchedScene>(&destroyed));
    Scene* first = director().runningScene();
    Node* child = first->addChild(Node::create(), 0);
    bool sawAlive = false;
    // The check has to happen inside the callback, in the middle of the frame; after frames(1) the
    // old scene is gone and child and first dangle.
    child->runAction(CallFunc::create([&] {
        director().replaceScene(Scene::create());
        // Still here while the frame runs: the caller may go on using its pointers.
        sawAlive = !destroyed && child->parent() == first;
    }));
    frames(1);
    EXPECT_TRUE(sawAlive);
    EXPECT_TRUE(destroyed);
    // Only the address of first is compared, never what it points to. The new scene was created
    // while the old one was alive, so the two addresses cannot be equal.
    EXPECT_NE(director().runningScene(), first);
    EXPECT_EQ(director().sceneStack().size(), 1u);
}

TEST_F(DirectorTest, PushCoversAndPopDestroys) {
    director().runWithScene(std::make_unique<WatchedScene>(&hubDestroyed));
    Scene* hub = director().runningScene();
    director().pushScene(std::make_unique<WatchedScene>(&activityDestroyed));
    // Pushing stops the hub at once, without a frame, but keeps it on the stack; the popped
    // scene's destruction is checked only after a frame has run.
    EXPECT_FALSE(hub->isRunning());
    EXPECT_EQ(director().sceneStack().size(), 2u);
    director().popScene();
    frames(1);
    EXPECT_TRUE(activityDestroyed);
    EXPECT_FALSE(hubDestroyed);
    EXPECT_TRUE(hub->isRunning());
    EXPECT_EQ(director().runningScene(), hub);
}

// The move covers 60 units in 1 s, so 30 frames give 30. The 300 paused frames would be enough to
// finish it if they counted; the last 30 bring it to 60.
TEST_F(DirectorTest, PausedLoopLetsNoTimePass) {
    Scene* scene = runScene();
    Node* node = scene->addChild(Node::create(), 0);
    node->runAction(MoveBy::create(1.0f, {60.0f, 0.0f}));
    frames(30);
    director().pause();
    frames(300);
    EXPECT_FLOAT_EQ(node->positionX(), 30.0f);
    EXPECT_NEAR(director().totalTime(), 0.5, 1e-9);
    director().resume();
    frames(30);
    EXPECT_FLOAT_EQ(node->positionX(), 60.0f);
}

TEST_F(DirectorTest, TasksPostedFromAnotherThreadRunOnTheNextFrame) {
    runScene();
    std::atomic<int> ran{0};
    std::thread host([&] {
        for (int i = 0; i < 100; ++i) director().post([&] { ++ran; });
    });
    // After the join all 100 tasks are posted, so a count of 0 shows that post only queues them
    // and runs nothing on the calling thread.
    host.join();
    EXPECT_EQ(ran.load(), 0);
    director().pause();  // a paused loop still runs them: the host's resume arrives as one
    frames(1);
    EXPECT_EQ(ran.load(), 100);
}

TEST_F(DirectorTest, TransitionHoldsBothScenesWithInputOffThenHandsOver) {
    for (float duration : {0.5f, 0.75f, 1.0f}) {
        SCOPED_TRACE(duration);
        director().reset();
        // The previous round left this true, which would fail the check made before the handover.
        destroyed = false;
        director().runWithScene(std::make_unique<WatchedScene>(&destroyed));
        auto incoming = Scene::create();
        // Taken before the move, which leaves incoming empty; the transition owns the scene from
        // then on.
        Scene* next = incoming.get();
        director().replaceScene(std::make_unique<TransitionScene>(duration, std::move(incoming)));
        auto* transition = dynamic_cast<TransitionScene*>(director().runningScene());
        ASSERT_NE(transition, nullptr);
        EXPECT_FALSE(director().eventDispatcher().isEnabled());
        EXPECT_NE(transition->outScene(), nullptr);
        EXPECT_TRUE(next->isRunning());
        // Adding 0.5 rounds to the nearest frame instead of cutting down: 0.5 s gives 30, 0.75 s
        // gives 45 and 1 s gives 60. One frame short of that the transition must still be running,
        // and the very next frame hands over.
        const int total = static_cast<int>(duration * 60.0f + 0.5f);
        frames(total - 1);
        EXPECT_EQ(director().runningScene(), transition);
        EXPECT_FALSE(destroyed);
        frames(1);
        EXPECT_EQ(director().runningScene(), next);
        EXPECT_EQ(director().sceneStack().size(), 1u);
        EXPECT_TRUE(destroyed);
        EXPECT_TRUE(director().eventDispatcher().isEnabled());
        EXPECT_TRUE(next->isRunning());
    }
}

}  // namespace
}  // namespace engine_test
