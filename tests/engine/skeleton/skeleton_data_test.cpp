// Reading Spine skeletons and atlases, and posing a skeleton from an animation at a given time.

#include <cmath>

#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_test_support.h"

using namespace engine;

namespace {

class SkeletonDataTest : public skeleton_test::SkeletonTest {
protected:
    // The skeleton posed from `animation` at `time`, world transforms updated.
    std::unique_ptr<Skeleton> posed(std::shared_ptr<const SkeletonData> data, const std::string& animation,
                                    float time) {
        auto skeleton = std::make_unique<Skeleton>(data);
        const Animation* a = data->findAnimation(animation);
        EXPECT_NE(a, nullptr) << animation;
        if (a) applyAnimation(*a, *skeleton, time);
        skeleton->updateWorldTransform();
        return skeleton;
    }
};

// Where an ease-in-out Bezier (0.25, 0, 0.75, 1) is at fraction x of its time, by brute-force
// search along the curve (independent of the runtime's solver).
float easeInOutAt(float x) {
    auto bez = [](float p1, float p2, double s) {
        double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    double best = 0, bestErr = 1e9;
    for (int i = 0; i <= 200000; ++i) {
        double s = i / 200000.0;
        double err = std::fabs(bez(0.25f, 0.75f, s) - x);
        if (err < bestErr) bestErr = err, best = s;
    }
    return static_cast<float>(bez(0.0f, 1.0f, best));
}

TEST_F(SkeletonDataTest, ReadsBonesSlotsSkinsAndDurations) {
    auto data = hero();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->version(), "3.8.99");
    ASSERT_EQ(data->bones().size(), 3u);
    EXPECT_EQ(data->bones()[2].parent, 1);
    EXPECT_FLOAT_EQ(data->bones()[2].scaleY, 0.5f);
    EXPECT_EQ(data->slotNames(), (std::vector<std::string>{"body_slot", "arm_slot", "hat"}));
    EXPECT_FLOAT_EQ(data->slots()[1].color.r, 1.0f);
    EXPECT_FLOAT_EQ(data->slots()[1].color.g, 0.0f);
    EXPECT_EQ(data->slots()[2].attachment, "");
    // Only region attachments are kept: the bounding box beside the arm is skipped.
    const Skin* skin = data->defaultSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->attachments.size(), 3u);
    EXPECT_EQ(skin->find(1, "box"), nullptr);

    // Durations are the last key over every timeline, deform included; no keys means 0.
    const std::vector<std::pair<std::string, float>> durations = {
        {"walk", 1.0f},   {"wave", 2.0f},         {"short_way", 1.0f}, {"grow", 1.0f},
        {"hat_on", 1.5f}, {"deform_only", 0.75f}, {"idle", 0.5f},      {"empty", 0.0f}};
    EXPECT_EQ(data->animations().size(), durations.size());
    for (const auto& [name, duration] : durations) {
        const Animation* a = data->findAnimation(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FLOAT_EQ(a->duration, duration) << name;
    }
}

TEST_F(SkeletonDataTest, IsCachedByFileAndScaledAtLoad) {
    auto once = hero();
    EXPECT_EQ(hero(), once);
    auto doubled = hero("hero.json", 2.0f);
    ASSERT_NE(doubled, nullptr);
    EXPECT_NE(doubled, once);
    EXPECT_FLOAT_EQ(doubled->bones()[1].x, 20.0f);
    EXPECT_FLOAT_EQ(doubled->bones()[1].length, 100.0f);
    EXPECT_FLOAT_EQ(doubled->bones()[2].scaleY, 0.5f);  // scales are not lengths
    EXPECT_FLOAT_EQ(doubled->defaultSkin()->find(2, "hat")->y, 30.0f);
    EXPECT_FLOAT_EQ(doubled->defaultSkin()->find(2, "hat")->width, 40.0f);
    // Translate keys are lengths too.
    auto skeleton = posed(doubled, "walk", 0.5f);
    EXPECT_FLOAT_EQ(skeleton->findBone("body")->x, 40.0f);
}

TEST_F(SkeletonDataTest, BonePosesFollowKeysCurvesAndParents) {
    auto data = hero();
    ASSERT_NE(data, nullptr);
    struct Case {
        const char* animation;
        float time;
        const char* bone;
        float rotation, x, y;
    };
    const Case cases[] = {
        {"walk", 0.0f, "body", 0.0f, 10.0f, 20.0f},
        {"walk", 0.5f, "body", 45.0f, 20.0f, 20.0f},   // linear rotate; the stepped move lands at 0.5
        {"walk", 0.25f, "body", 22.5f, 10.0f, 20.0f},  // stepped: holds the first value until the next key
        {"walk", 0.49f, "body", 44.1f, 10.0f, 20.0f},
        {"walk", 5.0f, "body", 90.0f, 20.0f, 20.0f},              // after the last key the last value holds
        {"short_way", 0.5f, "arm", 90.0f + 180.0f, 30.0f, 0.0f},  // 170 -> -170 through 180, not 0
        {"short_way", 0.25f, "arm", 90.0f + 175.0f, 30.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto skeleton = posed(data, c.animation, c.time);
        Bone* bone = skeleton->findBone(c.bone);
        ASSERT_NE(bone, nullptr);
        EXPECT_NEAR(bone->rotation, c.rotation, 1e-3) << c.animation << " at " << c.time;
        EXPECT_NEAR(bone->x, c.x, 1e-4) << c.animation << " at " << c.time;
        EXPECT_NEAR(bone->y, c.y, 1e-4) << c.animation << " at " << c.time;
    }

    // World transforms: the arm hangs 30 along the turned body.
    auto skeleton = posed(data, "walk", 0.5f);
    const Bone* arm = skeleton->findBone("arm");
    const float r = degreesToRadians(45.0f);
    EXPECT_NEAR(arm->worldX, 20.0f + 30.0f * std::cos(r), 1e-3);
    EXPECT_NEAR(arm->worldY, 20.0f + 30.0f * std::sin(r), 1e-3);
    EXPECT_NEAR(arm->worldRotationX(), 135.0f, 1e-3);
}

TEST_F(SkeletonDataTest, BezierCurvesMeanTheSameInAllThreeSpellings) {
    // 3.8 "curve"/c2..c4, 3.7 four normalised numbers, 4.x four absolute numbers.
    for (const char* file : {"hero.json", "hero37.json", "hero4.json"}) {
        auto data = hero(file);
        ASSERT_NE(data, nullptr) << file;
        for (float t : {0.25f, 0.5f, 1.0f, 1.6f}) {
            auto skeleton = posed(data, "wave", t);
            EXPECT_NEAR(skeleton->findBone("arm")->rotation, 90.0f + 100.0f * easeInOutAt(t / 2.0f), 0.05)
                << file << " at " << t;
        }
        // The same walk in each layout: stepped move, linear turn.
        auto walk = posed(data, "walk", 0.25f);
        EXPECT_NEAR(walk->findBone("body")->rotation, 22.5f, 1e-3) << file;
        EXPECT_NEAR(walk->findBone("body")->x, 10.0f, 1e-4) << file;
    }
    EXPECT_LT(easeInOutAt(0.25f), 0.25f);  // it really eases in
}

TEST_F(SkeletonDataTest, ScaleMultipliesAndShearAddsFromSetup) {
    auto data = hero();
    ASSERT_NE(data, nullptr);
    auto half = posed(data, "grow", 0.5f);
    EXPECT_NEAR(half->findBone("arm")->scaleX, 2.0f, 1e-5);
    EXPECT_NEAR(half->findBone("arm")->scaleY, 0.5f * 1.5f, 1e-5);
    EXPECT_NEAR(half->findBone("arm")->shearX, 0.0f, 1e-5);  // before its only key: setup
    auto end = posed(data, "grow", 1.0f);
    EXPECT_NEAR(end->findBone("arm")->scaleY, 1.0f, 1e-5);
    EXPECT_NEAR(end->findBone("arm")->shearX, 10.0f, 1e-5);
}

TEST_F(SkeletonDataTest, OneAxisTimelinesOf4xTouchOnlyTheirAxis) {
    auto data = hero("hero4.json");
    ASSERT_NE(data, nullptr);
    EXPECT_FLOAT_EQ(data->findAnimation("slide")->duration, 1.0f);
    auto skeleton = posed(data, "slide", 0.5f);
    const Bone* body = skeleton->findBone("body");
    EXPECT_NEAR(body->x, 10.0f + 15.0f, 1e-4);
    EXPECT_NEAR(body->y, 20.0f, 1e-4);
    EXPECT_NEAR(body->scaleX, 1.0f, 1e-5);
    EXPECT_NEAR(body->scaleY, 2.0f, 1e-5);
}

TEST_F(SkeletonDataTest, AttachmentAndColourKeys) {
    auto data = hero();
    ASSERT_NE(data, nullptr);
    struct Case {
        float time;
        bool hatShown;
        float red, alpha;
    };
    const Case cases[] = {{0.0f, false, 1.0f, 1.0f},
                          {0.5f, true, 0.75f, 0.5f},
                          {1.0f, true, 0.5f, 0.0f},
                          {1.5f, false, 0.5f, 0.0f}};
    for (const Case& c : cases) {
        auto skeleton = posed(data, "hat_on", c.time);
        const Slot* hat = skeleton->findSlot("hat");
        EXPECT_EQ(hat->attachment() != nullptr, c.hatShown) << c.time;
        if (c.hatShown) {
            EXPECT_EQ(hat->attachmentName(), "hat");
        }
        EXPECT_NEAR(hat->color().r, c.red, 0.01) << c.time;
        EXPECT_NEAR(hat->color().a, c.alpha, 0.01) << c.time;
        EXPECT_NEAR(hat->color().g, 1.0f, 0.01) << c.time;
    }
}

TEST_F(SkeletonDataTest, AtlasSpellingsOf3xAnd4xAgree) {
    std::string text3, text4, error;
    ASSERT_TRUE(FileUtils::instance().readFile("hero.atlas", text3));
    ASSERT_TRUE(FileUtils::instance().readFile("hero4.atlas", text4));
    auto a3 = Atlas::parse(text3, "art/", error);
    ASSERT_NE(a3, nullptr) << error;
    auto a4 = Atlas::parse(text4, "art/", error);
    ASSERT_NE(a4, nullptr) << error;
    ASSERT_EQ(a3->pages().size(), 1u);
    EXPECT_EQ(a3->pages()[0].file, "art/hero.png");
    EXPECT_EQ(a3->regionCount(), 3u);
    EXPECT_EQ(a4->regionCount(), 3u);
    for (const char* name : {"body", "arm", "hat"}) {
        const AtlasRegion* r3 = a3->findRegion(name);
        const AtlasRegion* r4 = a4->findRegion(name);
        ASSERT_TRUE(r3 && r4) << name;
        EXPECT_EQ(r3->x, r4->x);
        EXPECT_EQ(r3->y, r4->y);
        EXPECT_EQ(r3->width, r4->width);
        EXPECT_EQ(r3->originalHeight, r4->originalHeight);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r3->uv[i], r4->uv[i]) << name << " corner " << i;
    }
    // The arm sits at 40,0 (10 x 10) in a 64 x 64 page: bottom-left is (40, 10) in pixels, y down.
    const AtlasRegion* arm = a3->findRegion("arm");
    EXPECT_FLOAT_EQ(arm->uv[0].x, 40.0f / 64.0f);
    EXPECT_FLOAT_EQ(arm->uv[0].y, 10.0f / 64.0f);
    EXPECT_FLOAT_EQ(arm->uv[3].x, 50.0f / 64.0f);
    EXPECT_FLOAT_EQ(arm->uv[3].y, 0.0f);
}

// Absurd numbers used to be accepted and gave a character a bounding box that swallowed every tap.
// A region must lie on its page, a page must fit the renderer, and the original size must hold
// the packed picture; otherwise the atlas (and its skeleton) is broken.
TEST_F(SkeletonDataTest, RegionsOutsideTheirPageBreakTheAtlas) {
    const std::vector<std::pair<const char*, std::string>> broken = {
        {"huge page", "page.png\nsize: 99999999, 99999999\nr\n  xy: 0, 0\n  size: 10, 10\n"},
        {"far corner", "page.png\nsize: 64, 64\nr\n  xy: 2147483647, -2147483648\n  size: 10, 10\n"},
        {"too wide", "page.png\nsize: 64, 64\nr\n  xy: 60, 0\n  size: 10, 10\n"},
        {"turned too tall", "page.png\nsize: 64, 64\nr\n  rotate: true\n  xy: 0, 0\n  size: 70, 10\n"},
        {"huge original", "page.png\nsize: 64, 64\nr\n  xy: 0, 0\n  size: 10, 10\n  orig: 99999999, 10\n"},
        {"offset past the original",
         "page.png\nsize: 64, 64\nr\n  xy: 0, 0\n  size: 10, 10\n  orig: 12, 12\n  offset: 5, 0\n"},
    };
    for (const auto& [what, text] : broken) {
        SCOPED_TRACE(what);
        std::string error;
        EXPECT_EQ(Atlas::parse(text, "", error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_NE(
        Atlas::parse("page.png\nsize: 64, 64\nr\n  rotate: true\n  xy: 54, 0\n  size: 64, 10\n", "", error),
        nullptr)
        << error;  // exactly on the page's edges
}

TEST_F(SkeletonDataTest, TrimmedAndTurnedRegionsKeepTheirPlace) {
    const std::string atlasText =
        "page.png\nsize: 100,100\n"
        "trim\n  bounds: 10, 20, 20, 10\n  offsets: 5, 5, 30, 20\n"
        "turned\n  rotate: true\n  xy: 50, 0\n  size: 40, 20\n  orig: 40, 20\n  offset: 0, 0\n";
    std::string error;
    auto atlas = Atlas::parse(atlasText, "", error);
    ASSERT_NE(atlas, nullptr) << error;
    const AtlasRegion* turned = atlas->findRegion("turned");
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->degrees, 90);
    // Stored a quarter turn counter-clockwise: occupies 20 x 40 from (50, 0); the picture's
    // top-right corner is the stored top-left one.
    EXPECT_EQ(turned->uv[3], (Vec2{0.5f, 0.0f}));
    EXPECT_EQ(turned->uv[0], (Vec2{0.7f, 0.4f}));

    const std::string json =
        R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"trim"}],
        "skins":{"default":{"s":{"trim":{"width":30,"height":20}}}}})";
    auto data = SkeletonData::parse(json, atlas, 1.0f, error);
    ASSERT_NE(data, nullptr) << error;
    // 5 px trimmed from the left and from the bottom of a 30 x 20 picture packed as 20 x 10.
    const RegionAttachment* att = data->defaultSkin()->find(0, "trim");
    EXPECT_EQ(att->corners[0], (Vec2{-10.0f, -5.0f}));
    EXPECT_EQ(att->corners[3], (Vec2{10.0f, 5.0f}));
}

TEST_F(SkeletonDataTest, OutlandishNumbersGiveFinitePoses) {
    const std::string json = R"({"bones":[{"name":"root","x":1e300,"rotation":-1e300}],
        "slots":[{"name":"a","bone":"root"}],
        "events":{"e":{"int":1e40}},
        "animations":{"odd":{"bones":{"root":{"rotate":[{"angle":0,"curve":7,"c2":1e39,"c3":-3},{"time":1,"angle":1e200}],
            "translate":[{"curve":[9,9,9,9]},{"time":1e300,"x":1}]}},
            "drawOrder":[{"offsets":[{"slot":"a","offset":1e300}]}]}}})";
    // Numbers a float cannot hold read as their defaults; curve points out of range are pulled in.
    std::string error;
    auto data = SkeletonData::parse(json, nullptr, 1.0f, error);
    ASSERT_NE(data, nullptr) << error;
    EXPECT_EQ(data->events().at("e").intValue, 0);
    Skeleton skeleton(data);
    for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) {
        applyAnimation(*data->findAnimation("odd"), skeleton, t);
        skeleton.updateWorldTransform();
        EXPECT_TRUE(std::isfinite(skeleton.bones()[0].rotation)) << t;
        EXPECT_TRUE(std::isfinite(skeleton.bones()[0].a)) << t;
        EXPECT_TRUE(std::isfinite(skeleton.bones()[0].x)) << t;
        EXPECT_LE(std::fabs(skeleton.bones()[0].x), 1.0f) << t;  // 1e300 read as 0, then the key adds 1
        EXPECT_EQ(skeleton.drawOrder(), std::vector<int>{0});
    }
}

TEST_F(SkeletonDataTest, DrawOrderKeysMoveSlots) {
    const std::string json = R"({"bones":[{"name":"root"}],
        "slots":[{"name":"a","bone":"root"},{"name":"b","bone":"root"},{"name":"c","bone":"root"}],
        "animations":{"swap":{"drawOrder":[{"time":0.5,"offsets":[{"slot":"a","offset":2}]},{"time":1}]}}})";
    std::string error;
    auto data = SkeletonData::parse(json, nullptr, 1.0f, error);
    ASSERT_NE(data, nullptr) << error;
    Skeleton skeleton(data);
    const Animation& swap = *data->findAnimation("swap");
    EXPECT_FLOAT_EQ(swap.duration, 1.0f);
    applyAnimation(swap, skeleton, 0.7f);
    EXPECT_EQ(skeleton.drawOrder(), (std::vector<int>{1, 2, 0}));
    applyAnimation(swap, skeleton, 1.0f);
    EXPECT_EQ(skeleton.drawOrder(), (std::vector<int>{0, 1, 2}));
}

}  // namespace
