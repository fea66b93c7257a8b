// Frame statistics: what the clipping keeps and the area it reports, the per-screen figures of a
// headless run, opaque covers, and the pixels being the same whether the backend clips and trims
// or not.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/frame_stats.h"
#include "engine/render/draw_list.h"
#include "engine/render/media_test_support.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"

using namespace engine;

namespace {

// Checks the figures that a run reports about its own drawing. Hand-built triangles go directly
// through the clipping function first. The fixture then draws a scene whose covered area is known
// by arithmetic, steps headless frames with a FrameStats attached and reads the result as JSON.
// Areas there are in windows, so 1.0 means the whole window painted once. The last test compares
// the drawn pixels with clipping off and on.
constexpr Size kView{1024, 768};

// Gives two counter-clockwise triangles that share the diagonal from top left to bottom right. The
// texture's v is 1 at the bottom edge and 0 at the top, opposite to y.
std::vector<Vertex> rectTriangles(float x, float y, float w, float h) {
    const Color4B white{255, 255, 255, 255};
    const Vertex bl{{x, y}, {0, 1}, white}, br{{x + w, y}, {1, 1}, white}, tl{{x, y + h}, {0, 0}, white},
        tr{{x + w, y + h}, {1, 0}, white};
    return {bl, br, tl, tl, br, tr};
}

TEST(ClipTrianglesToView, KeepsWhatIsInsideAndReportsItsArea) {
    struct Case {
        const char* what;
        Rect rect;
        double area;         // square design points kept
        size_t minVertices;  // 0: dropped
    };
    // The rectangle at x -100 keeps 100 of its 200 points in width, so 100 * 100 = 10000. The last
    // one is 17 * 1024 by 17 * 768 and surrounds the view, so exactly the view remains. Sharing
    // just an edge with the view counts as outside.
    const Case cases[] = {
        {"inside, copied as is", {100, 100, 200, 100}, 20000.0, 6},
        {"wholly left of the view", {-300, 100, 200, 100}, 0.0, 0},
        {"wholly above the view", {100, 768, 200, 100}, 0.0, 0},
        {"touching the right edge from outside", {1024, 0, 50, 50}, 0.0, 0},
        {"half across the left edge", {-100, 0, 200, 100}, 10000.0, 6},
        {"a ring scaled 17 times over the window", {-8192, -6144, 17408, 13056}, 1024.0 * 768.0, 6},
    };
    for (const Case& c : cases) {
        std::vector<Vertex> in =
            rectTriangles(c.rect.origin.x, c.rect.origin.y, c.rect.size.width, c.rect.size.height);
        std::vector<Vertex> out;
        const double area = clipTrianglesToView(in.data(), static_cast<uint32_t>(in.size()), kView, out);
        EXPECT_NEAR(area, c.area, 0.5) << c.what;
        // The output is a plain triangle list, so a cut polygon must come back as whole triangles.
        // Cutting can add triangles, which is why the count below is a minimum.
        EXPECT_EQ(out.size() % 3, 0u) << c.what;
        if (c.minVertices == 0)
            EXPECT_TRUE(out.empty()) << c.what;
        else
            EXPECT_GE(out.size(), c.minVertices) << c.what;
        for (const Vertex& v : out) {
            EXPECT_GE(v.position.x, 0.0f) << c.what;
            EXPECT_LE(v.position.x, kView.width) << c.what;
            EXPECT_GE(v.position.y, 0.0f) << c.what;
            EXPECT_LE(v.position.y, kView.height) << c.what;
        }
    }
    // The cut follows the texture: the left edge of the half-outside rectangle samples its middle.
    std::vector<Vertex> in = rectTriangles(-100, 0, 200, 100);
    std::vector<Vertex> out;
    clipTrianglesToView(in.data(), static_cast<uint32_t>(in.size()), kView, out);
    for (const Vertex& v : out) {
        // Comparing exactly with 0 picks the vertices on the cut. The rectangle runs from x -100
        // to 100 while u runs from 0 to 1, so u at x = 0 is 100 / 200 = 0.5. Keeping the old u of
        // 0 would squeeze the whole picture into the visible half.
        if (v.position.x == 0.0f) {
            EXPECT_NEAR(v.uv.x, 0.5f, 1e-5f);
        }
    }
}

class FrameStatsTest : public media_test::MediaTest {
protected:
    // A quarter of the window inside, a sixteenth of it across the left edge (half outside), one picture
    // wholly outside, and one scaled to many times the window (clipped to it): 0.25 + 0.03125 + 0 + 1.
    void buildScene() {
        // The picture is 1/16 of the window in each direction, so a sprite of scale s covers (s /
        // 16)² windows: scale 8 gives 0.25, and scale 4 gives 0.0625, of which half is visible.
        folder.writePicture("white.png", 64, 48, [](int, int) { return Color4B{255, 255, 255, 255}; });
        auto scene = Scene::create();
        auto place = [&](Vec2 at, float scale) {
            Sprite* sprite = scene->addChild(Sprite::create("white.png"), 0);
            // With the anchor at the bottom left, the position is the sprite's corner, which makes
            // the covered part easy to work out. At scale 200 the sprite reaches from -3000 to
            // 9800 and 6600, past the view on every side.
            sprite->setAnchorPoint({0, 0});
            sprite->setPosition(at);
            sprite->setScale(scale);
        };
        place({-3000, -3000}, 200.0f);  // at the bottom: what is drawn over it still counts
        place({100, 100}, 8.0f);        // 512 x 384
        place({-128, 500}, 4.0f);       // 256 x 192, half outside
        place({2000, 100}, 1.0f);       // outside
        Director::instance().runWithScene(std::move(scene));
    }
};

TEST_F(FrameStatsTest, HeadlessRunReportsEveryFigurePerScreenAndTheDrawnArea) {
    FrameStats stats;
    app = std::make_unique<Application>();
    ApplicationConfig config;
    config.headless = true;
    config.drawEveryHeadlessFrame = true;
    ASSERT_TRUE(app->init(config));
    // Counted quad by quad: the still frame would soon copy this unchanging scene as one picture.
    app->renderer()->setStillFrame(false);
    buildScene();
    std::string screen = "first";
    app->setFrameStats(&stats, [&] { return screen; });
    for (int i = 0; i < 5; ++i) app->stepHeadless();
    screen = "second";
    for (int i = 0; i < 3; ++i) app->stepHeadless();
    app->setFrameStats(nullptr);
    app->stepHeadless();  // no longer measured

    const nlohmann::ordered_json json = stats.toJson();
    EXPECT_EQ(json["frames"], 8);
    ASSERT_EQ(json["screens"].size(), 2u);
    EXPECT_EQ(json["screens"][0]["screen"], "first");
    EXPECT_EQ(json["screens"][0]["frames"], 5);
    EXPECT_EQ(json["screens"][1]["screen"], "second");
    EXPECT_EQ(json["screens"][1]["frames"], 3);
    EXPECT_TRUE(json["first_frame_ms"].is_number());
    EXPECT_GT(json["peak_resident_mb"].get<double>(), 1.0);
    for (const auto& figures : {json["screens"][0], json["screens"][1], json["all"]}) {
        for (const char* timing : {"logic_ms", "draw_ms", "present_ms", "interval_ms"}) {
            ASSERT_TRUE(figures.contains(timing)) << timing;
            const double median = figures[timing]["median"], p99 = figures[timing]["p99"],
                         max = figures[timing]["max"];
            EXPECT_LE(median, p99) << timing;
            EXPECT_LE(p99, max) << timing;
            EXPECT_GE(median, 0.0) << timing;
        }
        EXPECT_TRUE(figures["frames_over_16_7_ms"].is_number_integer());
        EXPECT_TRUE(figures["frames_over_700_ms"].is_number_integer());
        EXPECT_NEAR(figures["drawn_area"]["median"].get<double>(), 1.28125, 2e-4);
        EXPECT_NEAR(figures["drawn_area"]["max"].get<double>(), 1.28125, 2e-4);
        EXPECT_GE(figures["textures"]["alive_max"].get<int>(), 1);
        EXPECT_GE(figures["textures"]["bytes_max"].get<int>(), 64 * 48 * 4);
        EXPECT_GT(figures["resident_mb_max"].get<double>(), 1.0);
        // The white picture went to the GPU and let its CPU copy go; nothing waits decoded.
        const auto& memory = figures["memory_mb_max"];
        EXPECT_GT(memory["pictures_gpu"].get<double>(), 0.0);
        EXPECT_EQ(memory["decoded_waiting"].get<double>(), 0.0);
        EXPECT_GE(memory["render_targets"].get<double>(), 0.0);
        EXPECT_GE(memory["sound"].get<double>(), 0.0);
#ifdef __GLIBC__
        // Known here (0 under the address sanitizer, whose allocator the C library does not see).
        EXPECT_GE(memory["heap_used"].get<double>(), 0.0);
#endif
    }
    // Where the memory was on the frame whose resident memory was highest.
    EXPECT_TRUE(json["at_peak"]["screen"] == "first" || json["at_peak"]["screen"] == "second");
    EXPECT_EQ(json["at_peak"]["resident_mb"], json["all"]["resident_mb_max"]);
    EXPECT_GT(json["at_peak"]["pictures_gpu"].get<double>(), 0.0);
    // The first frame of a screen has no interval to measure from only at the very start.
    EXPECT_EQ(json["all"]["frames"], 8);
}

TEST_F(FrameStatsTest, UndrawnHeadlessFramesStillCountTheirAreaButNoDrawingTime) {
    startHeadless();
    buildScene();
    FrameStats stats;
    app->setFrameStats(&stats);
    for (int i = 0; i < 4; ++i) app->stepHeadless();
    const nlohmann::ordered_json json = stats.toJson();
    ASSERT_EQ(json["screens"].size(), 1u);
    // No name callback was given, so the frames are filed under "Scene".
    EXPECT_EQ(json["screens"][0]["screen"], "Scene");
    EXPECT_NEAR(json["all"]["drawn_area"]["median"].get<double>(), 1.28125, 2e-4);
    EXPECT_EQ(json["all"]["draw_ms"]["max"], 0.0);
    // The area is worked out even without drawing, but with no drawn frame there is no first frame
    // time, hence null and not 0.
    EXPECT_TRUE(json["first_frame_ms"].is_null());
}

TEST_F(FrameStatsTest, AnOpaqueCoverOfTheWholeWindowHidesWhatIsUnderIt) {
    startHeadless();
    buildScene();
    Scene* scene = Director::instance().runningScene();
    // The same cover on top: only it is drawn. Half transparent, it hides nothing.
    Sprite* cover = scene->addChild(Sprite::create("white.png"), 5);
    // At scale 40 the cover is 2560 x 1920 around the window's centre, so even turned by 10
    // degrees it still reaches past all four corners.
    cover->setPosition(512, 384);
    cover->setRotation(10.0f);
    cover->setScale(40.0f);
    struct Case {
        uint8_t opacity;
        double area;
    };
    // Opaque, the cover alone counts: 1.0. At opacity 128 what lies below still shows, so its area
    // is added: 1.28125 + 1 = 2.28125.
    for (const Case& c : {Case{255, 1.0}, Case{128, 2.28125}}) {
        cover->setOpacity(c.opacity);
        // Fresh statistics for each opacity, so the maximum belongs to this one frame.
        FrameStats stats;
        app->setFrameStats(&stats);
        app->stepHeadless();
        app->setFrameStats(nullptr);
        EXPECT_NEAR(stats.toJson()["all"]["drawn_area"]["max"].get<double>(), c.area, 2e-4) << int(c.opacity);
    }
}

TEST_F(FrameStatsTest, ClippingLeavesThePixelsAsTheyWere) {
    folder.writePicture("stripes.png", 64, 48, [](int x, int y) {
        // The colour changes from pixel to pixel, so a shifted texture coordinate would show. The
        // largest values are 63 * 4 = 252, 47 * 5 = 235 and 110 * 2 = 220, so none wraps in 8
        // bits.
        return Color4B{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5),
                       static_cast<uint8_t>((x + y) * 2), 255};
    });
    startHeadless();
    auto scene = Scene::create();
    Sprite* big = scene->addChild(Sprite::create("stripes.png"), 0);
    big->setPosition(400, 300);
    big->setRotation(20.0f);
    big->setScale(30.0f);
    Sprite* edge = scene->addChild(Sprite::create("stripes.png"), 1);
    // 192 x 144 points around (10, 700) cross both the left and the top edge, while the big sprite
    // goes past the view all around.
    edge->setPosition(10, 700);
    edge->setScale(3.0f);
    Director::instance().runWithScene(std::move(scene));
    // One step, then two captures with no step between them, so clipping is the one thing that
    // differs.
    Director::instance().stepFrame(1.0 / 60.0);

    int w = 0, h = 0;
    app->renderer()->setClipToView(false);
    const std::vector<uint8_t> whole = capture(w, h);
    app->renderer()->setClipToView(true);
    const std::vector<uint8_t> clipped = capture(w, h);
    ASSERT_EQ(whole.size(), clipped.size());
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        const int d = std::abs(static_cast<int>(whole[i]) - static_cast<int>(clipped[i]));
        worst = std::max(worst, d);
        if (d > 0) ++differing;
    }
    // Cut triangles have new corners, so interpolation may round differently. A channel may be off
    // by 2 of 255, and fewer than one byte in 1000 may differ at all; a visible seam or shift
    // would break one of the limits.
    EXPECT_LE(worst, 2);
    EXPECT_LT(differing, whole.size() / 1000);
}

}  // namespace
