// The skeleton node: time from its own per-frame update, drawing, slot alpha, bounding box, the dump,
// broken files, and every skeleton of the built asset pack.

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/draw_list.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_test_support.h"

using namespace engine;

namespace {

// Runs the skeleton node inside a scene and checks what it shows: its pose over time, the vertices
// it emits, its bounding box, its JSON description and how it behaves when its files cannot be
// loaded. Most tests start a scene, add the hero with addHero() and let frames() drive the node's
// update. Drawing is checked apart from that, by visiting the node into a fresh list and reading
// the vertices. The last test loads the skeletons of the built asset pack and skips when there are
// none.
class SkeletonNodeTest : public skeleton_test::SkeletonTest {
protected:
    SkeletonAnimation* addHero(Node* parent, float scale = 1.0f) {
        auto node = SkeletonAnimation::createWithJsonFile("hero.json", "hero.atlas", scale);
        EXPECT_FALSE(node->isEmpty());
        // The parent takes ownership; the pointer returned is good only while the node stays in
        // the tree.
        return parent->addChild(std::move(node), 0);
    }
    static DrawList drawn(Node* node) {
        DrawList list;
        // A default draw state brings no parent transform or opacity, so the vertices reflect the
        // node's own position, scale and opacity.
        node->visit(list, DrawState{});
        return list;
    }
};

TEST_F(SkeletonNodeTest, AdvancesInItsOwnUpdateAndStopsWhenPaused) {
    Scene* scene = runScene();
    SkeletonAnimation* hero = addHero(scene);
    ASSERT_NE(hero->setAnimation(0, "walk", false), nullptr);
    frames(30);
    // Walk turns 90 degrees in 1 s, so one frame is 1.5 degrees and a tolerance of 1.6 lets the
    // count be off by one.
    EXPECT_NEAR(hero->findBone("body")->rotation, 45.0f, 1.6f);  // one frame of slack
    hero->pause();
    frames(30);
    // Had time run on during the pause, walk would be at its end by now, at 90.
    EXPECT_NEAR(hero->findBone("body")->rotation, 45.0f, 1.6f);
    hero->resume();
    frames(30);
    // Walk does not loop and holds 90 at its end, so an extra frame does no harm and the tolerance
    // can be tight.
    EXPECT_NEAR(hero->findBone("body")->rotation, 90.0f, 1e-3);

    // Outside the running scene nothing moves either.
    auto loose = SkeletonAnimation::createWithJsonFile("hero.json", "hero.atlas", 1.0f);
    loose->setAnimation(0, "walk", false);
    frames(30);
    // Setting an animation poses nothing by itself; without updates the body keeps its setup
    // angle.
    EXPECT_NEAR(loose->findBone("body")->rotation, 0.0f, 1e-4);
}

TEST_F(SkeletonNodeTest, AnAnimationStartedByAnActionCountsFromTheNextFrame) {
    Scene* scene = runScene();
    SkeletonAnimation* hero = addHero(scene);
    frames(1);
    hero->runAction(CallFunc::create([hero] { hero->setAnimation(0, "walk", false); }));
    frames(1);  // the action runs before the skeleton's update in the same frame
    // The skeleton's update in this frame adds no time to the new entry, so the body is still at
    // 0.
    EXPECT_NEAR(hero->findBone("body")->rotation, 0.0f, 1e-4);
    frames(30);
    // Exactly 0.5 s of walk; the tolerance is far below the 1.5 degrees of one frame, so a frame
    // counted too early would fail.
    EXPECT_NEAR(hero->findBone("body")->rotation, 45.0f, 1e-3);
}

TEST_F(SkeletonNodeTest, ListsSlotsAndAnimationsWithDurations) {
    Scene* scene = runScene();
    SkeletonAnimation* hero = addHero(scene);
    ASSERT_NE(hero->data(), nullptr);
    std::vector<std::string> names;
    for (const std::string& slot : hero->data()->slots()) names.push_back(slot);
    EXPECT_EQ(names, (std::vector<std::string>{"body_slot", "arm_slot", "hat"}));
    // Starts at a value no duration has, so a missing walk fails the check below.
    float walk = -1;
    for (const auto& animation : hero->data()->animations())
        if (animation.name == "walk") walk = animation.duration;
    EXPECT_FLOAT_EQ(walk, 1.0f);
    EXPECT_FLOAT_EQ(hero->animationDuration("hat_on"), 1.5f);
    // An unknown name gives 0 and is no error.
    EXPECT_FLOAT_EQ(hero->animationDuration("nothing"), 0.0f);
    EXPECT_TRUE(hero->hasAnimation("idle"));
}

TEST_F(SkeletonNodeTest, DrawsRegionsInSlotOrderWithSlotColourAndOpacity) {
    Scene* scene = runScene();
    SkeletonAnimation* hero = addHero(scene);
    hero->setPosition(100.0f, 200.0f);
    hero->setOpacity(128);
    DrawList list = drawn(hero);
    // body then arm; the hat slot is empty.
    ASSERT_EQ(list.vertices().size(), 12u);  // two quads as triangles
    // Both regions lie on the same atlas page, so a single command covers them.
    ASSERT_EQ(list.commandCount(), 1u);
    const Texture* page = TextureCache::instance().get("hero.png");
    ASSERT_NE(page, nullptr);
    // Compares pointers: the node draws with the very texture the cache hands out for the page.
    EXPECT_EQ(list.sortedCommands()[0].texture, page);
    float minX = 1e9, maxX = -1e9;
    // Slot order puts the body first, so its two triangles are vertices 0 to 5 and the arm starts
    // at 6.
    for (size_t i = 0; i < 6; ++i) {
        const Vertex& v = list.vertices()[i];
        minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
        EXPECT_EQ(v.color.r, 255);
        EXPECT_EQ(v.color.g, 255);
        EXPECT_NEAR(v.color.a, 128, 1);
    }
    EXPECT_NEAR(minX, 100.0f - 10.0f, 1e-3);  // the body: 40 wide about x = 10
    EXPECT_NEAR(maxX, 100.0f + 30.0f, 1e-3);
    const Vertex& arm = list.vertices()[6];
    EXPECT_EQ(arm.color.r, 255);  // the arm slot is red
    EXPECT_EQ(arm.color.g, 0);
    EXPECT_NEAR(arm.color.a, 128, 1);

    // Slot alpha: a hidden arm draws nothing; a half one draws at half.
    ASSERT_TRUE(hero->setSlotAlpha("arm_slot", 0.0f));
    // False reports that the hero has no slot of that name.
    EXPECT_FALSE(hero->setSlotAlpha("tail", 0.0f));
    hero->setOpacity(255);
    // Only the body's six vertices are left: a slot with alpha 0 adds none, not even transparent
    // ones.
    EXPECT_EQ(drawn(hero).vertices().size(), 6u);
    hero->findSlot("arm_slot")->setAlpha(0.5f);
    EXPECT_FLOAT_EQ(hero->findSlot("arm_slot")->color().a, 0.5f);
    DrawList half = drawn(hero);
    ASSERT_EQ(half.vertices().size(), 12u);
    // With the node opaque again, the slot's alpha alone counts: 0.5 x 255 = 127.5.
    EXPECT_NEAR(half.vertices()[6].color.a, 128, 1);
}

TEST_F(SkeletonNodeTest, BoundingBoxComesFromCurrentAttachments) {
    Scene* scene = runScene();
    SkeletonAnimation* hero = addHero(scene);
    // Setup pose: the body spans x -10..30, y 10..30; the arm a 10 x 10 square about (40, 20).
    Rect box = hero->boundingBox();
    // No frame has run since the hero was added, so the box does not depend on an update. The arm
    // covers x 35..45 and y 15..25: it sets the right edge, while the body sets the other three.
    EXPECT_NEAR(box.minX(), -10.0f, 1e-3);
    EXPECT_NEAR(box.maxX(), 45.0f, 1e-3);
    EXPECT_NEAR(box.minY(), 10.0f, 1e-3);
    EXPECT_NEAR(box.maxY(), 30.0f, 1e-3);

    // In the parent's space, with the node's position and scale.
    hero->setPosition(100.0f, 200.0f);
    hero->setScale(2.0f);
    box = hero->boundingBox();
    // Scale first, then position: 100 - 2 x 10 = 80 and 100 + 2 x 45 = 190 across, 200 + 2 x 10 =
    // 220 and 200 + 2 x 30 = 260 up.
    EXPECT_NEAR(box.minX(), 80.0f, 1e-3);
    EXPECT_NEAR(box.maxX(), 190.0f, 1e-3);
    EXPECT_NEAR(box.minY(), 220.0f, 1e-3);
    EXPECT_NEAR(box.maxY(), 260.0f, 1e-3);

    // The hat shows from 0.5 s, 15 above the body: the box grows to y = 40.
    hero->setScale(1.0f);
    hero->setPosition(0.0f, 0.0f);
    hero->setAnimation(0, "hat_on", false);
    // 0.6 s, just past the moment the hat appears.
    frames(36);
    EXPECT_NEAR(hero->boundingBox().maxY(), 40.0f, 1e-3);
}

TEST_F(SkeletonNodeTest, DescribesTracksAndHiddenSlots) {
    Scene* scene = runScene();
    SkeletonAnimation* hero = addHero(scene);
    hero->setAnimation(0, "idle", true);
    hero->addAnimation(0, "walk", false, 0.0f);
    hero->addAnimation(0, "grow", false, 0.0f);
    hero->setAnimation(2, "hat_on", false);
    hero->setSlotAlpha("arm_slot", 0.0f);
    nlohmann::json out;
    hero->describe(out);
    EXPECT_EQ(std::string(hero->typeName()), "Skeleton");
    EXPECT_EQ(out["skeleton"], "hero.json");
    EXPECT_EQ(out["tracks"]["0"]["animation"], "idle");
    EXPECT_EQ(out["tracks"]["0"]["loop"], true);
    // Names what is still to come, in playing order, without the current idle.
    EXPECT_EQ(out["tracks"]["0"]["queued"], nlohmann::json::array({"walk", "grow"}));
    EXPECT_EQ(out["tracks"]["2"]["animation"], "hat_on");
    // Track numbers are keys, so the unused track between 0 and 2 is left out and not listed as
    // empty.
    EXPECT_FALSE(out["tracks"].contains("1"));
    // Two ways to be hidden, listed in slot order: the arm by its alpha of 0, the hat by having no
    // attachment yet. No frame has run, so hat_on has not shown it.
    EXPECT_EQ(out["hidden_slots"], nlohmann::json::array({"arm_slot", "hat"}));
}

TEST_F(SkeletonNodeTest, BrokenFilesGiveAnEmptyNodeAndOneLogLine) {
    engine_test::TempDir dir;
    // The fixtures supply hero and the ready-made broken files; the files written below are found
    // in the second folder.
    FileUtils::instance().setSearchPaths({skeleton_test::fixtures(), dir.path});
    {
        // The streams live in this inner block so that they are flushed and closed before anything
        // loads the files.
        std::ofstream deep(dir.file("deep.json"));
        deep << "{\"bones\": [{\"name\": \"root\"}], \"x\": ";
        // The brackets balance, so the text is well-formed JSON and only its 100,000 levels are
        // unusual.
        for (int i = 0; i < 100000; ++i) deep << '[';
        for (int i = 0; i < 100000; ++i) deep << ']';
        deep << "}";
        std::ofstream huge(dir.file("huge.json"));
        // Well-formed too; here the 17 MiB string makes the file the problem, not its syntax.
        huge << "{\"bones\": [{\"name\": \"root\"}], \"pad\": \"" << std::string(17u * 1024u * 1024u, 'x')
             << "\"}";
        std::ofstream wrong(dir.file("wrong_types.json"));
        // Parses as JSON, but has an object and a number where the other files have lists.
        wrong << R"({"bones": {"name": "root"}, "slots": 7})";
        std::ofstream orphan(dir.file("orphan.json"));
        // The slot names a bone that the list of bones does not contain.
        orphan << R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "nobody"}]})";
        std::ofstream atlas(dir.file("garbage.atlas"));
        atlas << "size: 3,3\n";
    }
    struct Case {
        const char* json;
        const char* atlas;
        const char* named;  // the file the log line names
    };
    const Case cases[] = {
        {"bad.json", "hero.atlas", "bad.json"},
        {"hero.json", "nowhere.atlas", "nowhere.atlas"},
        {"nowhere.json", "hero.atlas", "nowhere.json"},
        {"missing_region.json", "hero.atlas", "missing_region.json"},
        {"deep.json", "hero.atlas", "deep.json"},
        {"huge.json", "hero.atlas", "huge.json"},
        {"wrong_types.json", "hero.atlas", "wrong_types.json"},
        {"orphan.json", "hero.atlas", "orphan.json"},
        {"hero.json", "garbage.atlas", "garbage.atlas"},
    };
    Scene* scene = runScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json + std::string(" + ") + c.atlas);
        // Made anew for each case, so the counts below belong to one pair of files.
        LogCapture capture;
        auto node = SkeletonAnimation::createWithJsonFile(c.json, c.atlas, 1.0f);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->isEmpty());
        EXPECT_EQ(node->data(), nullptr);
        // One line in total and one naming the file at fault, so a single failure is not reported
        // again by later loading steps.
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.count(c.named), 1);
        // Everything is a harmless no-op on it.
        SkeletonAnimation* empty = scene->addChild(std::move(node), 0);
        EXPECT_EQ(empty->setAnimation(0, "walk", true), nullptr);
        EXPECT_EQ(empty->addAnimation(0, "walk", true, 0.0f), nullptr);
        EXPECT_EQ(empty->getCurrent(0), nullptr);
        EXPECT_EQ(empty->findSlot("arm_slot"), nullptr);
        EXPECT_FALSE(empty->setSlotAlpha("arm_slot", 0.0f));
        empty->clearTracks();
        // Runs the empty node's update inside the scene, along with those left there by earlier
        // cases.
        frames(2);
        EXPECT_EQ(drawn(empty).vertices().size(), 0u);
        EXPECT_EQ(empty->boundingBox().size, Size());
        nlohmann::json out;
        empty->describe(out);
        // The name asked for survives the failed load, so a dump still tells which skeleton is
        // absent.
        EXPECT_EQ(out["skeleton"], c.json);
    }
}

// Every skeleton the asset pack ships loads, and each of its animations plays.
TEST_F(SkeletonNodeTest, EverySkeletonOfThePackLoadsAndPlays) {
    namespace fs = std::filesystem;
    const std::string pack = LUMI_ASSETS_DIR;
    // A missing pack skips the test, so the other tests can run before the assets are built.
    if (!fs::is_directory(pack)) GTEST_SKIP() << "the asset pack is not built: " << pack;
    FileUtils::instance().setSearchPaths({pack});
    Scene* scene = runScene();
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(pack)) {
        if (entry.path().extension() != ".json") continue;
        fs::path atlas = entry.path();
        // A skeleton is recognised by an atlas of the same name beside its JSON file: a.json needs
        // a.atlas.
        atlas.replace_extension(".atlas");
        if (!fs::exists(atlas)) continue;  // other JSON: layouts, shapes
        // Names are made relative to the pack because it is the search path they are looked up in.
        const std::string json = fs::relative(entry.path(), pack).string();
        const std::string atlasName = fs::relative(atlas, pack).string();
        SCOPED_TRACE(json);
        LogCapture capture;
        SkeletonAnimation* node =
            scene->addChild(SkeletonAnimation::createWithJsonFile(json, atlasName, 0.5f), 0);
        ASSERT_FALSE(node->isEmpty());
        // The message is built only when the check fails, and then there is a first line to print.
        EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
        EXPECT_FALSE(node->data()->slots().empty());
        // Checked before any animation is set, so the setup pose itself has to draw something.
        EXPECT_GT(drawn(node).vertices().size(), 0u);
        for (const Animation& animation : node->data()->animations()) {
            EXPECT_GE(animation.duration, 0.0f) << animation.name;
            ASSERT_NE(node->setAnimation(0, animation.name, true), nullptr);
            // A duration of 0 passes the check above, so looping such an animation has to work
            // here as well.
            frames(3);
        }
        // Keeps the frames run for the next skeleton from updating this one; the pointer is not
        // used afterwards.
        node->removeFromParent();
        ++checked;
    }
    // Reports a skip, since a pass would suggest that skeletons had been checked.
    if (checked == 0) GTEST_SKIP() << "no skeletons in the pack yet";
}

}  // namespace
