#pragma once
// Pictures in memory. A Texture keeps its pixels (RGBA, straight alpha, top row first) so that
// pixel tests and render-texture reads work the same in the window and headless; the backend
// uploads it to the GPU on first use.
//
// TextureCache loads pictures by file name through FileUtils. A missing or corrupt picture logs one
// line naming the file and yields nullptr (callers show an empty node of size 0).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    Texture(int width, int height, std::vector<uint8_t> rgba, std::string name);
    ~Texture();
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& mutablePixels() { pixels_dirty_ = true; return pixels_; }

    // Backend bookkeeping (an SDL_Texture*, created on first draw).
    void* backendHandle = nullptr;
    bool pixels_dirty_ = true;
    // Render targets are drawn into by the backend; their pixels live on the GPU until read back.
    bool isRenderTarget = false;

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    std::string name_;
};

// Decodes a picture file's bytes (PNG, JPEG, BMP ...) into a straight-alpha RGBA texture.
// nullptr when the bytes are not a picture; `error` then says why.
std::unique_ptr<Texture> decodePicture(const std::string& bytes, const std::string& name,
                                       std::string* error = nullptr);
// Writes RGBA pixels (straight alpha, top row first) as a PNG file, all or nothing (a temporary
// file renamed into place). Logs and returns false on failure.
bool savePixelsAsPNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

class TextureCache {
public:
    static TextureCache& instance();
    // The picture named `fileName`, loaded once. nullptr (and one log line) when unusable.
    Texture* get(const std::string& fileName);
    // Adds a texture made in code under `key` (replacing one with that key).
    Texture* add(const std::string& key, std::unique_ptr<Texture> texture);
    // Forgets every picture (and every remembered failure). Pointers handed out become invalid.
    void clear();
    // Forgets which names failed to load, so that they are looked up again (the search paths
    // changed). Loaded textures stay: sprites point at them.
    void forgetFailures() { failed_.clear(); }

private:
    std::map<std::string, std::unique_ptr<Texture>> textures_;
    std::map<std::string, bool> failed_;
};

}  // namespace engine
