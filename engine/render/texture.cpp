#include "engine/render/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/sdl_renderer.h"
#include "engine/storage/file_utils.h"

namespace engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width_(width), height_(height), pixels_(std::move(rgba)), name_(std::move(name)) {}

Texture::~Texture() { SdlRenderer::forgetTexture(this); }

std::unique_ptr<Texture> decodePicture(const std::string& bytes, const std::string& name,
                                       std::string* error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return nullptr;
    }
    // ABGR8888 is R, G, B, A in memory on little- and big-endian machines alike.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba || rgba->w <= 0 || rgba->h <= 0) {
        if (error) *error = rgba ? "empty picture" : SDL_GetError();
        if (rgba) SDL_FreeSurface(rgba);
        return nullptr;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(pixels.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    auto texture = std::make_unique<Texture>(rgba->w, rgba->h, std::move(pixels), name);
    SDL_FreeSurface(rgba);
    return texture;
}

bool savePixelsAsPNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        logError("cannot save picture %s: no pixels", path.c_str());
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        logError("cannot save picture %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    // Written beside the target and renamed over it, so a failed save never leaves half a picture.
    const std::string temporary = path + ".part";
    int result = IMG_SavePNG(surface, temporary.c_str());
    SDL_FreeSurface(surface);
    if (result != 0) {
        logError("cannot save picture %s: %s", path.c_str(), IMG_GetError());
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        logError("cannot save picture %s: %s", path.c_str(), std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::get(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    auto found = textures_.find(fileName);
    if (found != textures_.end()) return found->second.get();
    // A picture that failed once fails quietly afterwards: one log line per file.
    if (failed_.count(fileName)) return nullptr;

    std::string bytes;
    if (!FileUtils::instance().readFile(fileName, bytes)) {
        failed_[fileName] = true;  // FileUtils has logged and recorded the miss
        return nullptr;
    }
    std::string why;
    std::unique_ptr<Texture> texture = decodePicture(bytes, fileName, &why);
    if (!texture) {
        failed_[fileName] = true;
        FileUtils::instance().reportBrokenAsset(fileName, "not a usable picture: " + why);
        return nullptr;
    }
    Texture* raw = texture.get();
    textures_[fileName] = std::move(texture);
    return raw;
}

Texture* TextureCache::add(const std::string& key, std::unique_ptr<Texture> texture) {
    Texture* raw = texture.get();
    failed_.erase(key);
    if (texture) textures_[key] = std::move(texture);
    else textures_.erase(key);
    return raw;
}

void TextureCache::clear() {
    textures_.clear();
    failed_.clear();
}

}  // namespace engine
