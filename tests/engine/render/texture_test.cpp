// Pictures the cache refuses before decoding (their header claims more than the renderer holds),
// sizes read from headers, a broken override in the first search folder falling through to the
// next folder's file of that name, pictures released when no screen uses them any more, and the
// decoders holding no more than their budget ahead of the frames.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "engine/engine_test.h"
#include "engine/render/picture_header.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"

namespace engine_test {
namespace {

using namespace engine;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A real PNG of the given size, one colour.
std::string png(const TempDir& dir, int width, int height) {
    const std::string path = dir.file("made.png");
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
    EXPECT_TRUE(savePixelsAsPNG(path, width, height, rgba));
    return slurp(path);
}

// The first bytes of a PNG whose header (with its checksum) says width x height, and nothing after.
std::string pngHeader(uint32_t width, uint32_t height) {
    std::string chunk("IHDR", 4);
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>((v >> shift) & 0xFF);
    chunk += std::string("\x08\x06\0\0\0", 5);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
    std::string h("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
    h += chunk;
    for (int shift = 24; shift >= 0; shift -= 8) h += static_cast<char>((crc >> shift) & 0xFF);
    return h;
}

class TextureTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        TextureCache::instance().clear();
        FileUtils::instance().clearAssetReports();
        FileUtils::instance().setSearchPaths({dir.file("override"), dir.file("pack")});
    }
    void TearDown() override {
        TextureCache::instance().clear();
        FileUtils::instance().clearAssetReports();
        FileUtils::instance().setSearchPaths({});
        setMaxPictureSide(0);
        EngineTest::TearDown();
    }
    TempDir dir;
};

TEST_F(TextureTest, HeadersGiveTheSizeOfEveryFormatTheGameReads) {
    struct Case {
        const char* what;
        std::string bytes;
        bool readable;
        int width, height;
    };
    const std::string jpeg("\xff\xd8\xff\xe0\x00\x04\x00\x00\xff\xc0\x00\x11\x08\x02\x58\x03\x20", 17);
    const std::string gif("GIF89a\x40\x01\xf0\x00", 10);
    std::string bmp("BM", 2);
    bmp += std::string(16, '\0');
    bmp += std::string("\x10\x00\x00\x00\xf8\xff\xff\xff", 8);  // 16 wide, 8 high top row first
    const std::vector<Case> cases = {
        {"png", pngHeader(23000, 23000), true, 23000, 23000},
        {"png too wide for an int", pngHeader(0x80000000u, 1), false, 0, 0},
        {"png of no width", pngHeader(0, 5), false, 0, 0},
        {"jpeg", jpeg, true, 800, 600},
        {"jpeg cut before its frame", jpeg.substr(0, 8), false, 0, 0},
        {"gif", gif, true, 320, 240},
        {"bmp", bmp, true, 16, 8},
        {"text", "hello, this is not a picture at all", false, 0, 0},
        {"nothing", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        EXPECT_EQ(readPictureSize(c.bytes, w, h), c.readable);
        if (c.readable) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        }
    }
}

// A tiny file claiming 23000 x 23000 used to be decoded (gigabytes, seconds) and kept although no
// renderer could hold it; one claiming 1,000,000 x 1,000,000 aborted inside SDL. Both are now
// refused from the header and reported as broken; a picture at the limit still loads.
TEST_F(TextureTest, PicturesLargerThanTheRendererHoldsAreRefusedBeforeDecoding) {
    setMaxPictureSide(64);
    spit(dir.file("pack/wide.png"), png(dir, 65, 1));
    spit(dir.file("pack/fits.png"), png(dir, 64, 2));
    spit(dir.file("pack/huge.png"), pngHeader(1000000, 1000000));
    EXPECT_EQ(TextureCache::instance().get("wide.png"), nullptr);
    EXPECT_EQ(TextureCache::instance().get("huge.png"), nullptr);
    Texture* fits = TextureCache::instance().get("fits.png");
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->width(), 64);
    EXPECT_EQ(FileUtils::instance().brokenAssets(), (std::vector<std::string>{"huge.png", "wide.png"}));

    std::string why;
    EXPECT_EQ(decodePicture(pngHeader(23000, 23000), "direct", &why), nullptr);
    EXPECT_NE(why.find("23000 x 23000"), std::string::npos) << why;
    setMaxPictureSide(0);  // back to the default limit
    EXPECT_EQ(maxPictureSide(), 8192);
}

// A truncated play button in the --assets folder used to leave an empty node (and the title
// could not be left). The pack's picture of that name is now used, and the broken file is
// reported by its path.
TEST_F(TextureTest, ABrokenOverrideFallsThroughToTheNextFolder) {
    const std::string good = png(dir, 8, 4);
    spit(dir.file("override/play.png"), good.substr(0, 40));
    spit(dir.file("pack/play.png"), good);
    spit(dir.file("override/both.png"), "broken");
    spit(dir.file("pack/both.png"), good.substr(0, 30));

    Texture* play = TextureCache::instance().get("play.png");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->width(), 8);
    EXPECT_EQ(TextureCache::instance().get("both.png"), nullptr);
    EXPECT_EQ(
        FileUtils::instance().brokenAssets(),
        (std::vector<std::string>{dir.file("override/both.png"), dir.file("override/play.png"), "both.png"}));
}

// What the screens hold or list stays; the rest lets its pixels go and comes back in the same
// Texture (sprites and actions point at it), from a preload or, drawn without one, on the spot.
TEST_F(TextureTest, PicturesNoScreenUsesAreReleasedAndComeBackInPlace) {
    constexpr int kW = 16, kH = 8, kBytes = kW * kH * 4;
    const std::vector<std::string> names = {"held.png", "listed.png", "spare.png", "drawn.png"};
    std::filesystem::create_directories(dir.file("pack"));
    for (size_t i = 0; i < names.size(); ++i) {
        std::vector<uint8_t> rgba(kBytes);
        for (size_t b = 0; b < rgba.size(); ++b) rgba[b] = static_cast<uint8_t>(b * (i + 3));
        ASSERT_TRUE(savePixelsAsPNG(dir.file("pack/" + names[i]), kW, kH, rgba));
    }
    TextureCache& cache = TextureCache::instance();
    Texture* held = cache.get("held.png");
    Texture* listed = cache.get("listed.png");
    Texture* spare = cache.get("spare.png");
    Texture* drawn = cache.get("drawn.png");
    ASSERT_TRUE(held && listed && spare && drawn);
    Texture* made = cache.add("made", std::make_unique<Texture>(4, 4, std::vector<uint8_t>(64, 1), "made"));
    const std::vector<uint8_t> spareBefore = spare->pixels();
    const int64_t bytesBefore = Texture::aliveBytes();

    EXPECT_EQ(cache.releaseUnused({held}, {"listed.png"}), 2 * kBytes);
    EXPECT_FALSE(held->isReleased() || listed->isReleased() || made->isReleased());
    EXPECT_TRUE(spare->isReleased() && drawn->isReleased());
    EXPECT_FALSE(spare->hasPixels());
    EXPECT_EQ(spare->width(), kW);  // sprites keep their size meanwhile
    EXPECT_EQ(Texture::aliveBytes(), bytesBefore - 2 * kBytes);
    EXPECT_EQ(cache.get("spare.png"), spare);

    cache.preload({"spare.png"});
    for (int i = 0; i < 500 && spare->isReleased(); ++i) {
        cache.collectPreloaded();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(spare->isReleased());
    EXPECT_EQ(spare->pixels(), spareBefore);

    // Drawn while its preload is still on the way: the preload's pixels, nothing decoded twice.
    ASSERT_EQ(cache.releaseUnused({}, {}), 3 * kBytes);  // drawn was released already
    cache.preload({"drawn.png"});
    EXPECT_TRUE(cache.restore(drawn));
    EXPECT_EQ(cache.restoredOnDemand(), std::vector<std::string>{});
    // Drawn with no preload asked for: decoded on the spot, and noted for the tests of the lists.
    EXPECT_TRUE(cache.restore(spare));
    EXPECT_EQ(spare->pixels(), spareBefore);
    EXPECT_EQ(cache.restoredOnDemand(), std::vector<std::string>{"spare.png"});
    EXPECT_EQ(Texture::aliveBytes(), bytesBefore - 2 * kBytes);  // held and listed still released
}

// A screen's worth of pictures preloaded at once: the decoders stop at their budget until frames
// take pictures in, a frame takes about what it can upload, and a picture the game asks for while
// the decoders wait (possibly behind the others) still comes, decoded once.
TEST_F(TextureTest, DecodersHoldNoMoreThanTheirBudgetAhead) {
    constexpr int kSide = 512;
    constexpr int64_t kBytes = int64_t{kSide} * kSide * 4;  // 1 MB each
    const int count = static_cast<int>(TextureCache::kDecodeAheadBytes / kBytes) + 8;
    std::vector<std::string> names;
    std::filesystem::create_directories(dir.file("pack"));
    for (int i = 0; i < count; ++i) {
        names.push_back("big" + std::to_string(100 + i) + ".png");
        ASSERT_TRUE(
            savePixelsAsPNG(dir.file("pack/" + names.back()), kSide, kSide,
                            std::vector<uint8_t>(static_cast<size_t>(kBytes), static_cast<uint8_t>(i))));
    }
    TextureCache& cache = TextureCache::instance();
    const int64_t pixelsBefore = Texture::pixelBytes();
    cache.preload(names);
    // Until the decoders stop: the budget's worth, and no more however long they are left.
    int64_t waiting = -1;
    for (int i = 0; i < 300 && waiting != TextureCache::waitingBytes(); ++i) {
        waiting = TextureCache::waitingBytes();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GE(TextureCache::waitingBytes(), TextureCache::kDecodeAheadBytes / 2);
    EXPECT_LE(TextureCache::waitingBytes(), TextureCache::kDecodeAheadBytes);

    // A frame takes in what it asked for (at least one picture), and those hold their pixels.
    const std::vector<std::string> first = cache.collectPreloaded(3 * kBytes);
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(cache.collectPreloaded(1).size(), 1u);
    EXPECT_EQ(Texture::pixelBytes(), pixelsBefore + 4 * kBytes);

    // The last picture is asked for while most are still waiting to be decoded.
    Texture* last = cache.get(names.back());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->pixels()[0], static_cast<uint8_t>(count - 1));
    // Frames take in the rest as the decoders go on.
    size_t arrived = first.size() + 2;
    for (int i = 0; i < 1000 && arrived < names.size(); ++i) {
        arrived += cache.collectPreloaded(2 * kBytes).size();
        EXPECT_LE(TextureCache::waitingBytes(), TextureCache::kDecodeAheadBytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(arrived, names.size());
    for (int i = 0; i < count; ++i) {
        Texture* texture = cache.get(names[i]);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->pixels()[0], static_cast<uint8_t>(i)) << names[i];
    }
    EXPECT_EQ(cache.decodedOnDemand(), std::vector<std::string>{});
    EXPECT_EQ(TextureCache::waitingBytes(), 0);
    // Once uploaded, a file's picture lets its CPU copy go.
    cache.get(names[0])->releaseUploadedPixels();
    EXPECT_EQ(Texture::pixelBytes(), pixelsBefore + (count - 1) * kBytes);
}

}  // namespace
}  // namespace engine_test
