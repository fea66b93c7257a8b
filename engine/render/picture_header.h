#pragma once
// A picture's size read from its file header, before anything is decoded, so that a small file
// claiming an enormous picture is refused instead of taking gigabytes and seconds (or aborting
// inside the image library).

#include <string>

namespace engine {

// Width and height written in the header of a PNG, JPEG, GIF or BMP file. false when the bytes
// are none of these or the header is cut short.
bool readPictureSize(const std::string& bytes, int& width, int& height);

// The largest side a picture may have: what the renderer can hold as one texture. 8192 until a
// renderer reports its own (smaller) limit.
int maxPictureSide();
void setMaxPictureSide(int side);

// Why these bytes must not be decoded (unknown format, no size, larger than the renderer holds),
// or "" when they may.
std::string pictureRefusal(const std::string& bytes);

}  // namespace engine
