// Labels: the rendered size, the outline, boxes with alignment and wrapping, system font names,
// and broken fonts.

#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/label.h"
#include "engine/render/media_test_support.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

// Renders labels and judges them by what can be measured: their size against SDL_ttf's own
// figures, and the extent and colour of the pixels they leave. The fixture copies this installed
// font into the test folder under the file name the labels ask for, and skips its tests when the
// font is absent. Helpers find the inked area of a label's texture, so outline, wrapping and
// alignment can be checked without stored reference pictures.
const char* kSystemFont = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";

// Ink = pixels with any alpha; columns/rows span of the ink.
struct Ink {
    // The ranges start inside out, so the first inked pixel sets all four limits. A texture
    // without ink keeps maxX at -1, below minX.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    int outlinePixels = 0;  // opaque black
    int fillPixels = 0;     // opaque white
};

// The texture must not be null, so a label whose font failed cannot be passed here.
Ink inkOf(const Texture* t) {
    Ink ink;
    const auto& px = t->pixels();
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x) {
            media_test::Rgba p = media_test::pixelAt(px, t->width(), x, y);
            if (p.a == 0) continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            // Full opacity is required, so the half-transparent pixels of smoothed edges count
            // neither as outline nor as fill.
            if (p.a == 255 && p.r < 10 && p.g < 10 && p.b < 10) ++ink.outlinePixels;
            if (p.a == 255 && p.r > 245 && p.g > 245 && p.b > 245) ++ink.fillPixels;
        }
    return ink;
}

class LabelTest : public media_test::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        // A skip in SetUp keeps the test body from running, so no test goes on without its font.
        if (!std::filesystem::exists(kSystemFont)) GTEST_SKIP() << "fonts-liberation is not installed";
        folder.copyFrom(kSystemFont, "arialbd_0.ttf");
    }
    // The size SDL_ttf itself gives for the text, independent of the label code.
    static void ttfSize(const std::string& text, int pt, int& w, int& h) {
        // The tests may come here before a label has started SDL_ttf, and opening a font needs it
        // running.
        if (!TTF_WasInit()) TTF_Init();
        TTF_Font* font = TTF_OpenFont(kSystemFont, pt);
        ASSERT_NE(font, nullptr);
        TTF_SizeUTF8(font, text.c_str(), &w, nullptr);
        // The height is that of a line in this font, not of the letters in the text, so it is the
        // same for any one-line string.
        h = TTF_FontHeight(font);
        TTF_CloseFont(font);
    }
};

TEST_F(LabelTest, SizeIsTheRenderedTextAndTheOutlineAddsItsWidth) {
    int w = 0, h = 0;
    ttfSize("Yes", 40, w, h);
    auto plain = Label::createWithTTF("Yes", "arialbd_0.ttf", 40);
    ASSERT_TRUE(plain->hasFont());
    EXPECT_EQ(plain->contentSize(), Size(w, h));
    Ink plainInk = inkOf(plain->renderedTexture());
    EXPECT_GT(plainInk.fillPixels, 100);
    EXPECT_EQ(plainInk.outlinePixels, 0);

    auto outlined = Label::createWithTTF("Yes", "arialbd_0.ttf", 40);
    outlined->enableOutline(Color4B{0, 0, 0, 255}, 2);
    // An outline of 2 adds 2 pixels on each side, hence 4 in both directions.
    EXPECT_EQ(outlined->contentSize(), Size(w + 4, h + 4));
    Ink ink = inkOf(outlined->renderedTexture());
    EXPECT_GT(ink.outlinePixels, 100) << "a black rim around the glyphs";
    EXPECT_GT(ink.fillPixels, plainInk.fillPixels / 2) << "white glyphs inside it";
    // The glyphs move 2 pixels right in the larger texture, and the rim must start to the left of
    // that place.
    EXPECT_LT(ink.minX, plainInk.minX + 2) << "the rim starts left of where the glyphs did";

    // A new text must be measured again and keep the outline set earlier.
    outlined->setString("Yes Yes");
    int w2 = 0, h2 = 0;
    ttfSize("Yes Yes", 40, w2, h2);
    EXPECT_EQ(outlined->contentSize(), Size(w2 + 4, h2 + 4));
    nlohmann::json out;
    outlined->describe(out);
    EXPECT_EQ(out["text"], "Yes Yes");
}

TEST_F(LabelTest, BoxCentresAndWrapsTheText) {
    const std::string question = "Are You Sure You Want To Exit?";
    auto label = Label::createWithTTF(question, "arialbd_0.ttf", 30, Size(400, 200), TextAlignment::Center);
    EXPECT_EQ(label->contentSize(), Size(400, 200)) << "a box fixes the size";
    Ink ink = inkOf(label->renderedTexture());
    int w = 0, h = 0;
    ttfSize(question, 30, w, h);
    ASSERT_GT(w, 400) << "the fixture text must need two lines";
    EXPECT_GT(ink.maxY - ink.minY, h) << "wrapped onto more than one line";
    // Ink that starts within the first line's height shows the text at the top of the 200 high
    // box, not in its middle.
    EXPECT_LT(ink.minY, h) << "top alignment";
    EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 200.0, 12.0) << "centred horizontally";

    // Changing the alignment must render the text again. In the 400 wide box the ink then ends
    // beyond 390, or starts before 10 when aligned left.
    label->setAlignment(TextAlignment::Right);
    Ink right = inkOf(label->renderedTexture());
    EXPECT_GT(right.maxX, 390);
    label->setAlignment(TextAlignment::Left);
    Ink left = inkOf(label->renderedTexture());
    EXPECT_LT(left.minX, 10);
}

TEST_F(LabelTest, TintsTheGlyphsButNotTheOutlineAndDrawsOnScreen) {
    startHeadless();
    auto scene = Scene::create();
    Label* label = scene->addChild(Label::createWithTTF("00.00", "arialbd_0.ttf", 120), 1);
    label->setColor(Color3B{0, 0, 255});
    label->enableOutline(Color4B{255, 0, 0, 255}, 3);
    label->setPosition(512, 384);
    Director::instance().runWithScene(std::move(scene));
    int w = 0, h = 0;
    std::vector<uint8_t> frame = capture(w, h);
    int blue = 0, red = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        // The limits accept nearly pure colours, so smoothed edges, where blue and red mix, fall
        // into neither count.
        if (frame[i + 2] > 240 && frame[i] < 15 && frame[i + 1] < 15) ++blue;
        if (frame[i] > 240 && frame[i + 1] < 15 && frame[i + 2] < 15) ++red;
    }
    EXPECT_GT(blue, 500) << "tinted glyphs";
    EXPECT_GT(red, 200) << "outline keeps its own colour";
}

TEST_F(LabelTest, SystemFontNamesMapToThePackFonts) {
    // This has to run before the copy below: with no file of that name in the folder, the fallback
    // font is used. Once the file exists, the same call must prefer it.
    auto fallback = Label::createWithSystemFont("Privacy Policy", "Arial Rounded MT Bold", 35);
    EXPECT_EQ(fallback->fontFile(), "arialbd_0.ttf");
    EXPECT_TRUE(fallback->hasFont());
    EXPECT_TRUE(FileUtils::instance().missingAssets().empty()) << "the fallback is not a miss";

    folder.copyFrom("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                    "Arial Rounded MT Bold.ttf");
    auto own = Label::createWithSystemFont("Privacy Policy", "Arial Rounded MT Bold", 35);
    EXPECT_EQ(own->fontFile(), "Arial Rounded MT Bold.ttf");
    EXPECT_TRUE(own->hasFont());
}

TEST_F(LabelTest, BrokenOrMissingFontLogsOnceAndDrawsNothing) {
    // The file exists but holds no font, unlike absent.ttf, so the loop covers both ways of
    // failing.
    folder.writeBytes("broken.ttf", std::string(2048, 'x'));
    for (const char* font : {"broken.ttf", "absent.ttf"}) {
        SCOPED_TRACE(font);
        LogCapture log;
        auto a = Label::createWithTTF("Hello", font, 30);
        auto b = Label::createWithTTF("Hello again", font, 30);
        b->enableOutline(Color4B{0, 0, 0, 255}, 2);
        EXPECT_FALSE(a->hasFont());
        EXPECT_EQ(a->contentSize(), Size());
        EXPECT_EQ(b->renderedTexture(), nullptr);
        // Two labels ask for the same font, yet one message is expected; logging per label would
        // give 2.
        EXPECT_EQ(log.count(font), 1);
        DrawList list;
        a->visit(list, DrawState{});
        EXPECT_EQ(list.commandCount(), 0u);
    }
    // The file that was never there does not count as broken.
    EXPECT_EQ(FileUtils::instance().brokenAssets(), std::vector<std::string>{"broken.ttf"});
}

}  // namespace
