// A skeleton on screen: its regions land where the bones put them, the right way up, tinted by the
// slot colour, through the same OpenGL path as the window.

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/media_test_support.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_data.h"

using namespace engine;

namespace {

class SkeletonRenderTest : public media_test::MediaTest {
protected:
    void TearDown() override {
        SkeletonData::clearCache();
        MediaTest::TearDown();
    }
};

TEST_F(SkeletonRenderTest, RegionsShowUprightWhereTheirBonesAre) {
    const std::string fixtures = std::string(LUMI_FIXTURES_DIR) + "/skeleton/";
    folder.copyFrom(fixtures + "hero.json", "hero.json");
    folder.copyFrom(fixtures + "hero.atlas", "hero.atlas");
    // The body region (40 x 20 at the top left): red over green. The arm region: white.
    folder.writePicture("hero.png", 64, 64, [](int x, int y) {
        if (x < 40 && y < 20) return y < 10 ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255};
        if (x >= 40 && x < 50 && y < 10) return Color4B{255, 255, 255, 255};
        return Color4B{0, 0, 0, 0};
    });
    startHeadless();
    auto scene = Scene::create();
    SkeletonAnimation* hero =
        scene->addChild(SkeletonAnimation::createWithJsonFile("hero.json", "hero.atlas", 1.0f), 0);
    ASSERT_FALSE(hero->isEmpty());
    hero->setPosition(500.0f, 300.0f);
    hero->setScale(2.0f);
    Director::instance().runWithScene(std::move(scene));
    Director::instance().stepFrame(1.0 / 60.0);

    int w = 0, h = 0;
    std::vector<uint8_t> frame = capture(w, h);
    ASSERT_EQ(w, 1024);
    // Skeleton space to window pixels: position + 2 * point, rows from the top.
    auto at = [&](float x, float y) {
        return media_test::pixelAt(frame, w, static_cast<int>(500.0f + 2.0f * x),
                                   static_cast<int>(768.0f - (300.0f + 2.0f * y)));
    };
    struct Case {
        float x, y;
        int r, g, b;
        const char* what;
    };
    const Case cases[] = {
        {10, 25, 255, 0, 0, "the body's upper half is the picture's top: red"},
        {10, 15, 0, 255, 0, "its lower half green"},
        {-5, 12, 0, 255, 0, "the body's left end"},
        {40, 20, 255, 0, 0, "the arm: a white region in a red slot"},
        {10, 35, 0, 0, 0, "nothing above the body (the hat slot is empty)"},
        {50, 20, 0, 0, 0, "nothing right of the arm"},
    };
    for (const Case& c : cases) {
        media_test::Rgba got = at(c.x, c.y);
        EXPECT_TRUE(media_test::near(got, c.r, c.g, c.b, 4)) << c.what << ": " << media_test::describe(got);
    }
}

}  // namespace
