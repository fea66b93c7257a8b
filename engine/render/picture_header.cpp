/*
 * Recognises a picture format by its leading bytes and takes width and height from the header
 * alone. PNG, GIF and BMP keep them at fixed offsets, while a JPEG's segments have to be walked.
 * Every size found passes through one range check, so success means both sides are positive and
 * fit an int. The refusal text combines that result with an atomic side limit shared by the whole
 * process.
 */
#include "engine/render/picture_header.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

constexpr int kDefaultMaxSide = 8192;
std::atomic<int> maxSide{kDefaultMaxSide};

uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t be16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
int32_t le32(const unsigned char* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// Takes 64-bit values so that an unsigned PNG side above INT32_MAX arrives unwrapped and is
// rejected. On failure width and height keep what they held.
bool clampToInt(int64_t w, int64_t h, int& width, int& height) {
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// JPEG: walk the markers to the first start-of-frame.
bool jpegSize(const unsigned char* p, size_t n, int& width, int& height) {
    size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return false;
        unsigned char marker = p[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers stand alone with no length field, so only their two bytes are skipped.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        size_t length = be16(p + i + 2);
        // The length counts its own two bytes, so anything smaller is malformed.
        if (length < 2) return false;
        bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (i + 9 > n) return false;
            // Height comes before width in the segment, after marker, length and one precision
            // byte.
            return clampToInt(be16(p + i + 7), be16(p + i + 5), width, height);
        }
        i += 2 + length;
    }
    return false;
}

}  // namespace

bool readPictureSize(const std::string& bytes, int& width, int& height) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 24 && std::memcmp(p, kPng, 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0)
        return clampToInt(be32(p + 16), be32(p + 20), width, height);
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return jpegSize(p, n, width, height);
    if (n >= 10 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
        return clampToInt(le16(p + 6), le16(p + 8), width, height);
    if (n >= 26 && p[0] == 'B' && p[1] == 'M') {
        // Widened before the sign change, since negating INT32_MIN would overflow 32 bits.
        int64_t h = le32(p + 22);
        return clampToInt(le32(p + 18), h < 0 ? -h : h, width, height);  // negative: top row first
    }
    return false;
}

int maxPictureSide() { return maxSide.load(); }

void setMaxPictureSide(int side) {
    // The limit can only be lowered from the default: 4096 is kept, while 16384, 0 or -1 give
    // 8192.
    maxSide.store(side > 0 && side < kDefaultMaxSide ? side : kDefaultMaxSide);
}

std::string pictureRefusal(const std::string& bytes) {
    int width = 0;
    int height = 0;
    if (!readPictureSize(bytes, width, height)) return "not a PNG, JPEG, GIF or BMP picture with a size";
    const int limit = maxPictureSide();
    if (width > limit || height > limit) {
        return std::to_string(width) + " x " + std::to_string(height) +
               " is larger than the renderer holds (" + std::to_string(limit) + " x " +
               std::to_string(limit) + ")";
    }
    return {};
}

}  // namespace engine
