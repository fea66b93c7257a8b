#include "engine/render/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/sdl_thread_exit.h"
#include "engine/render/picture_header.h"
#include "engine/render/sdl_renderer.h"
#include "engine/storage/file_utils.h"

namespace engine {

namespace {

std::atomic<int64_t> texturesAlive{0};
std::atomic<int64_t> textureBytesAlive{0};
std::atomic<int64_t> pixelBytesHeld{0};
std::atomic<int64_t> decodedWaiting{0};

int64_t sizeOf(const std::vector<uint8_t>& pixels) { return static_cast<int64_t>(pixels.size()); }

int64_t byteSize(int width, int height) {
    return width > 0 && height > 0 ? static_cast<int64_t>(width) * height * 4 : 0;
}

// SDL keeps one shared description per pixel format, made by whichever thread first needs it and
// read by every surface of that format without a lock we can see. The decoders compare a
// surface's description with this one, made before they start, instead of reading a shared one.
const SDL_PixelFormat* rgbaFormat() {
    static const SDL_PixelFormat* const format = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
    return format;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width_(width),
      height_(height),
      pixelWidth_(width),
      pixelHeight_(height),
      pixels_(std::move(rgba)),
      name_(std::move(name)),
      coverage_{0, 0, width, height, false} {
    ++texturesAlive;
    textureBytesAlive += byteSize(pixelWidth_, pixelHeight_);
    pixelBytesHeld += sizeOf(pixels_);
}

Texture::~Texture() {
    SdlRenderer::forgetTexture(this);
    --texturesAlive;
    if (!released_) textureBytesAlive -= byteSize(pixelWidth_, pixelHeight_);
    pixelBytesHeld -= sizeOf(pixels_);
}

void Texture::setDesignSize(int width, int height) {
    width_ = width;
    height_ = height;
}

int64_t Texture::aliveCount() { return texturesAlive.load(); }
int64_t Texture::aliveBytes() { return textureBytesAlive.load(); }
int64_t Texture::pixelBytes() { return pixelBytesHeld.load(); }
int64_t TextureCache::waitingBytes() { return decodedWaiting.load(); }

bool decodePixels(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                  std::string* error) {
    // The header's size first: a few hundred bytes may claim a picture of gigabytes.
    std::string refusal = pictureRefusal(bytes);
    if (!refusal.empty()) {
        if (error) *error = refusal;
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return false;
    }
    // ABGR8888 is R, G, B, A in memory on little- and big-endian machines alike. A PNG with alpha
    // already comes out that way; only other layouts pay for a conversion.
    SDL_Surface* converted = loaded;
    if (loaded->format != rgbaFormat()) {
        converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    if (!converted || converted->w <= 0 || converted->h <= 0) {
        if (error) *error = converted ? "empty picture" : SDL_GetError();
        if (converted) SDL_FreeSurface(converted);
        return false;
    }
    width = converted->w;
    height = converted->h;
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * height);
    const auto* source = static_cast<const uint8_t*>(converted->pixels);
    if (static_cast<size_t>(converted->pitch) == row) {
        std::memcpy(rgba.data(), source, row * height);
    } else {
        for (int y = 0; y < height; ++y)
            std::memcpy(rgba.data() + row * y, source + static_cast<size_t>(y) * converted->pitch, row);
    }
    SDL_FreeSurface(converted);
    return true;
}

std::unique_ptr<Texture> decodePicture(const std::string& bytes, const std::string& name,
                                       std::string* error) {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    if (!decodePixels(bytes, width, height, pixels, error)) return nullptr;
    return std::make_unique<Texture>(width, height, std::move(pixels), name);
}

Texture::Coverage Texture::measureCoverage(int width, int height, const std::vector<uint8_t>& rgba) {
    Coverage out{width, height, 0, 0, true};
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4)
        return {0, 0, width, height, false};
    constexpr int kCell = Coverage::kCell;
    const int columns = (width + kCell - 1) / kCell, rows = (height + kCell - 1) / kCell;
    std::vector<bool> shows(static_cast<size_t>(columns) * rows, false);
    float nearest2 = std::numeric_limits<float>::infinity(), farthest2 = 0.0f;
    const float centreX = static_cast<float>(width) / 2.0f, centreY = static_cast<float>(height) / 2.0f;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba.data() + static_cast<size_t>(y) * width * 4;
        // The cell rows this texel row reaches: its own, and a neighbour when it is that cell's
        // first or last row (the filter reads one texel across).
        const int cy = y / kCell;
        const int cyFirst = (y % kCell == 0 && cy > 0) ? cy - 1 : cy;
        const int cyLast = (y % kCell == kCell - 1 && cy + 1 < rows) ? cy + 1 : cy;
        int first = -1, last = -1;
        const float dy = static_cast<float>(y) + 0.5f - centreY;
        for (int x = 0; x < width; ++x) {
            const uint8_t alpha = row[x * 4 + 3];
            const float dx = static_cast<float>(x) + 0.5f - centreX;
            const float d2 = dx * dx + dy * dy;
            if (alpha != 255) {
                out.opaque = false;
                farthest2 = std::max(farthest2, d2);
            }
            if (alpha == 0) continue;
            nearest2 = std::min(nearest2, d2);
            if (first < 0) first = x;
            last = x;
            const int cx = x / kCell;
            const int cxFirst = (x % kCell == 0 && cx > 0) ? cx - 1 : cx;
            const int cxLast = (x % kCell == kCell - 1 && cx + 1 < columns) ? cx + 1 : cx;
            for (int r = cyFirst; r <= cyLast; ++r)
                for (int c = cxFirst; c <= cxLast; ++c) shows[static_cast<size_t>(r) * columns + c] = true;
        }
        if (first < 0) continue;
        out.left = std::min(out.left, first);
        out.right = std::max(out.right, last + 1);
        out.top = std::min(out.top, y);
        out.bottom = y + 1;
    }
    out.farthestSeeThrough = std::sqrt(farthest2);
    if (out.right <= out.left) {  // nothing in it shows
        Coverage none{0, 0, 0, 0, false};
        none.farthestSeeThrough = out.farthestSeeThrough;
        return none;
    }
    out.nearestShown = std::sqrt(nearest2);
    // Cells pay for themselves only where they leave out a good part of the box (each run of
    // cells is a quad of its own).
    const int boxCells =
        ((out.right - 1) / kCell - out.left / kCell + 1) * ((out.bottom - 1) / kCell - out.top / kCell + 1);
    const auto shown = static_cast<int>(std::count(shows.begin(), shows.end(), true));
    if (shown * 4 < boxCells * 3) {
        out.cellColumns = columns;
        out.cellRows = rows;
        out.cellShows = std::move(shows);
    }
    return out;
}

Texture::Coverage Texture::coverageInDesignUnits(const Coverage& measured, int pixelWidth, int pixelHeight,
                                                 int width, int height) {
    if ((pixelWidth == width && pixelHeight == height) || pixelWidth <= 0 || pixelHeight <= 0 || width <= 0 ||
        height <= 0)
        return measured;
    const double sx = static_cast<double>(width) / pixelWidth, sy = static_cast<double>(height) / pixelHeight;
    Coverage out;
    out.opaque = measured.opaque;
    if (measured.right > measured.left && measured.bottom > measured.top) {
        // One stored texel more on each side: the sprite adds one design unit for the filter, but
        // a stored texel may span several.
        out.left = std::max(0, static_cast<int>(std::floor((measured.left - 1) * sx)));
        out.top = std::max(0, static_cast<int>(std::floor((measured.top - 1) * sy)));
        out.right = std::min(width, static_cast<int>(std::ceil((measured.right + 1) * sx)));
        out.bottom = std::min(height, static_cast<int>(std::ceil((measured.bottom + 1) * sy)));
        if (measured.left == 0) out.left = 0;
        if (measured.top == 0) out.top = 0;
        if (measured.right == pixelWidth) out.right = width;
        if (measured.bottom == pixelHeight) out.bottom = height;
    }
    const auto shrink = static_cast<float>(std::min(sx, sy)), grow = static_cast<float>(std::max(sx, sy));
    out.nearestShown =
        measured.nearestShown < 0.0f ? -1.0f : std::max(0.0f, (measured.nearestShown - 1.0f) * shrink);
    out.farthestSeeThrough =
        measured.farthestSeeThrough < 0.0f ? -1.0f : (measured.farthestSeeThrough + 1.0f) * grow;
    return out;
}

void Texture::releaseUploadedPixels() {
    if (!fromFile) return;
    pixelBytesHeld -= sizeOf(pixels_);
    std::vector<uint8_t>().swap(pixels_);
}

bool Texture::restorePixels() {
    if (hasPixels() || !fromFile) return hasPixels();
    std::string bytes, why;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // The first file of that name that still decodes to this size (a broken override is skipped,
    // as it was when the picture was first loaded).
    bool decoded = false;
    for (const std::string& path : FileUtils::instance().findAllPaths(name_)) {
        decoded = FileUtils::readPath(path, bytes) && decodePixels(bytes, width, height, pixels, &why) &&
                  width == pixelWidth_ && height == pixelHeight_;
        if (decoded) break;
    }
    if (!decoded) {
        logError("picture %s cannot be decoded again (%s)", name_.c_str(),
                 why.empty() ? "it changed" : why.c_str());
        return false;
    }
    takePixels(std::move(pixels));
    return true;
}

void Texture::takePixels(std::vector<uint8_t> rgba) {
    pixelBytesHeld += sizeOf(rgba) - sizeOf(pixels_);
    pixels_ = std::move(rgba);
    pixels_dirty_ = true;
    if (released_) {
        released_ = false;
        textureBytesAlive += byteSize(pixelWidth_, pixelHeight_);
    }
}

bool Texture::release() {
    if (!fromFile || isRenderTarget) return false;
    if (released_) return true;
    SdlRenderer::forgetTexture(this);
    pixelBytesHeld -= sizeOf(pixels_);
    std::vector<uint8_t>().swap(pixels_);
    pixels_dirty_ = true;
    released_ = true;
    textureBytesAlive -= byteSize(pixelWidth_, pixelHeight_);
    return true;
}

bool Texture::restoreDecoded(int width, int height, std::vector<uint8_t> rgba) {
    if (!released_) return true;
    if (width != pixelWidth_ || height != pixelHeight_ ||
        rgba.size() < static_cast<size_t>(byteSize(width, height))) {
        logError("picture %s cannot be decoded again (it changed)", name_.c_str());
        return false;
    }
    takePixels(std::move(rgba));
    return true;
}

bool savePixelsAsPNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        logError("cannot save picture %s: no pixels", path.c_str());
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width,
                                                              height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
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

std::string parseDesignSizes(const std::string& text, std::map<std::string, std::pair<int, int>>& sizes) {
    sizes.clear();
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return "not a JSON object";
    // As large as a picture's header may claim (picture_header.h): a design size is never more.
    constexpr int kLargest = 16384;
    int bad = 0;
    for (const auto& [name, size] : doc.items()) {
        const bool sound = size.is_array() && size.size() == 2 && size[0].is_number_integer() &&
                           size[1].is_number_integer() && size[0].get<int64_t>() > 0 &&
                           size[1].get<int64_t>() > 0 && size[0].get<int64_t>() <= kLargest &&
                           size[1].get<int64_t>() <= kLargest && !name.empty();
        if (!sound) {
            ++bad;
            continue;
        }
        sizes[name] = {size[0].get<int>(), size[1].get<int>()};
    }
    if (bad == 0) return "";
    return std::to_string(bad) + (bad == 1 ? " entry is" : " entries are") +
           " not [width, height] in whole points from 1 to " + std::to_string(kLargest);
}

std::pair<int, int> TextureCache::designSizeOf(const std::string& fileName) {
    if (!designSizesRead_) {
        designSizesRead_ = true;
        designSizes_.clear();
        const std::string path = FileUtils::instance().findFullPath(kDesignSizesFile);
        std::string text;
        if (path.empty()) {
            logInfo("pictures: no %s found; every picture is drawn at the size it is stored",
                    kDesignSizesFile);
        } else if (!FileUtils::readPath(path, text)) {
            logError("pictures: %s cannot be read; every picture is drawn at the size it is stored",
                     path.c_str());
        } else if (std::string why = parseDesignSizes(text, designSizes_); !why.empty()) {
            logError("pictures: %s is broken (%s); %s", path.c_str(), why.c_str(),
                     designSizes_.empty() ? "every picture is drawn at the size it is stored"
                                          : "those pictures are drawn at the size they are stored");
        }
    }
    auto found = designSizes_.find(fileName);
    return found == designSizes_.end() ? std::pair<int, int>{0, 0} : found->second;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::~TextureCache() { stopWorkers(); }

void TextureCache::stopWorkers() {
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        stopping_ = true;
        jobs_.clear();
    }
    jobsReady_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    std::lock_guard<std::mutex> lock(jobsMutex_);
    stopping_ = false;
}

bool TextureCache::readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

TextureCache::Decoded TextureCache::decodeBytes(bool read, const std::string& bytes) {
    Decoded decoded;
    decoded.ok = read && decodePixels(bytes, decoded.width, decoded.height, decoded.pixels, nullptr);
    if (decoded.ok)
        decoded.coverage = Texture::measureCoverage(decoded.width, decoded.height, decoded.pixels);
    return decoded;
}

void TextureCache::startWorkers() {
    if (!workers_.empty()) return;
    // SDL_image sets its decoders up on first use without a lock: done here, before any thread
    // can race to it.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    rgbaFormat();
    // A few threads: enough to decode a screen during the second before it shows, without taking
    // every core from the frame that is being drawn meanwhile.
    const unsigned count = std::clamp(std::thread::hardware_concurrency() / 4, 1u, 3u);
    for (unsigned i = 0; i < count; ++i) {
        workers_.emplace_back([this] {
            SdlThreadExit releaseSdlStorage;  // a failed decode leaves SDL's error text here
            for (;;) {
                Job job;
                {
                    std::unique_lock<std::mutex> lock(jobsMutex_);
                    jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                    if (stopping_) return;
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
                }
                std::string bytes;
                const bool read = readFile(job.path, bytes);
                // Room for the picture first (a header that says nothing reserves nothing: the
                // decoder refuses such bytes). A picture the main thread waits for goes ahead.
                int width = 0, height = 0;
                const int64_t reserved =
                    read && readPictureSize(bytes, width, height) ? 2 * byteSize(width, height) : 0;
                {
                    std::unique_lock<std::mutex> lock(jobsMutex_);
                    jobsReady_.wait(lock, [&] {
                        return stopping_ || wanted_.count(job.name) || bytesAhead_ == 0 ||
                               bytesAhead_ + reserved <= kDecodeAheadBytes;
                    });
                    if (stopping_) return;
                    bytesAhead_ += reserved;
                }
                Decoded decoded = decodeBytes(read, bytes);
                {
                    std::lock_guard<std::mutex> lock(jobsMutex_);
                    bytesAhead_ += sizeOf(decoded.pixels) - reserved;
                }
                decodedWaiting += sizeOf(decoded.pixels);
                job.result.set_value(std::move(decoded));
                jobsReady_.notify_all();
            }
        });
    }
}

void TextureCache::preload(const std::vector<std::string>& fileNames) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A page without threads decodes each picture when it is first asked for.
    (void)fileNames;
    return;
#endif
    for (const std::string& name : fileNames) {
        if (name.empty() || failed_.count(name) || pending_.count(name)) continue;
        if (auto found = textures_.find(name); found != textures_.end() && !found->second->isReleased())
            continue;
        // A name that is not there is left for get(), which reports it.
        const std::string path = FileUtils::instance().findFullPath(name);
        if (path.empty()) continue;
        startWorkers();
        Job job;
        job.name = name;
        job.path = path;
        pending_[name] = job.result.get_future();
        {
            std::lock_guard<std::mutex> lock(jobsMutex_);
            jobs_.push_back(std::move(job));
        }
        jobsReady_.notify_one();
    }
}

TextureCache::Decoded TextureCache::take(std::future<Decoded>& result) {
    Decoded decoded = result.get();
    decodedWaiting -= sizeOf(decoded.pixels);
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        bytesAhead_ -= sizeOf(decoded.pixels);
    }
    jobsReady_.notify_all();
    return decoded;
}

TextureCache::Decoded TextureCache::await(const std::string& name, std::future<Decoded>& result) {
    if (result.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
        std::unique_lock<std::mutex> lock(jobsMutex_);
        auto queued =
            std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& job) { return job.name == name; });
        if (queued != jobs_.end()) {
            // Not started: decoded here and now, rather than after everything queued before it.
            const std::string path = queued->path;
            jobs_.erase(queued);
            lock.unlock();
            std::string bytes;
            const bool read = readFile(path, bytes);
            return decodeBytes(read, bytes);
        }
        // Started: its decoder may be waiting for room, which it need not now.
        wanted_.insert(name);
        lock.unlock();
        jobsReady_.notify_all();
        result.wait();
        lock.lock();
        wanted_.erase(name);
    }
    return take(result);
}

Texture* TextureCache::adopt(const std::string& fileName, Decoded decoded) {
    // A released picture comes back in place: sprites and actions still point at it.
    if (auto found = textures_.find(fileName); found != textures_.end()) {
        Texture* existing = found->second.get();
        existing->restoreDecoded(decoded.width, decoded.height, std::move(decoded.pixels));
        return existing;
    }
    auto texture =
        std::make_unique<Texture>(decoded.width, decoded.height, std::move(decoded.pixels), fileName);
    texture->fromFile = true;
    const auto [designWidth, designHeight] = designSizeOf(fileName);
    if (designWidth > 0 && (designWidth != decoded.width || designHeight != decoded.height)) {
        texture->setDesignSize(designWidth, designHeight);
        texture->setCoverage(Texture::coverageInDesignUnits(decoded.coverage, decoded.width, decoded.height,
                                                            designWidth, designHeight));
    } else {
        texture->setCoverage(decoded.coverage);
    }
    Texture* raw = texture.get();
    textures_[fileName] = std::move(texture);
    return raw;
}

Texture* TextureCache::loaded(const std::string& fileName) const {
    auto found = textures_.find(fileName);
    return found == textures_.end() ? nullptr : found->second.get();
}

std::vector<std::string> TextureCache::collectPreloaded(int64_t maxBytes) {
    std::vector<std::string> arrived;
    int64_t taken = 0;
    for (auto it = pending_.begin(); it != pending_.end() && (taken < maxBytes || arrived.empty());) {
        if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        Decoded decoded = take(it->second);
        if (decoded.ok) {
            taken += sizeOf(decoded.pixels);
            adopt(it->first, std::move(decoded));
            arrived.push_back(it->first);
            it = pending_.erase(it);
        } else {
            // A failure is get()'s to report, in the order the game asks.
            it->second = std::async(std::launch::deferred, [] { return Decoded{}; });
            ++it;
        }
    }
    return arrived;
}

Texture* TextureCache::get(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    auto found = textures_.find(fileName);
    // A released picture is handed out as it is: its pixels come back when it is drawn.
    if (found != textures_.end()) return found->second.get();
    // A picture that failed once fails quietly afterwards: one log line per file.
    if (failed_.count(fileName)) return nullptr;

    auto pending = pending_.find(fileName);
    if (pending != pending_.end()) {
        Decoded decoded = await(pending->first, pending->second);
        pending_.erase(pending);
        if (decoded.ok) return adopt(fileName, std::move(decoded));
        // Decoded again below, so that the miss or the damage is reported exactly as without a preload.
    } else {
        onDemand_.push_back(fileName);
    }

    // Every search folder's file of that name, in order: one that cannot be used (a broken
    // override in the --assets folder) is reported and the next folder's file is tried.
    FileUtils& files = FileUtils::instance();
    std::vector<std::string> candidates = files.findAllPaths(fileName);
    if (candidates.empty()) {
        files.fullPathForLoading(fileName);  // logs and records the miss
        failed_[fileName] = true;
        return nullptr;
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        std::string bytes;
        std::string why;
        Decoded decoded;
        if (!files.readPath(candidates[i], bytes))
            why = "cannot be read";
        else
            decoded.ok = decodePixels(bytes, decoded.width, decoded.height, decoded.pixels, &why);
        if (decoded.ok) {
            decoded.coverage = Texture::measureCoverage(decoded.width, decoded.height, decoded.pixels);
            return adopt(fileName, std::move(decoded));
        }
        if (i + 1 == candidates.size()) {
            files.reportBrokenAsset(fileName, "not a usable picture: " + why);
        } else {
            files.reportBrokenAsset(candidates[i],
                                    "not a usable picture (" + why + "); using " + candidates[i + 1]);
        }
    }
    failed_[fileName] = true;
    return nullptr;
}

Texture* TextureCache::add(const std::string& key, std::unique_ptr<Texture> texture) {
    Texture* raw = texture.get();
    failed_.erase(key);
    if (texture)
        textures_[key] = std::move(texture);
    else
        textures_.erase(key);
    return raw;
}

bool TextureCache::restore(Texture* texture) {
    if (!texture) return false;
    if (texture->hasPixels() || !texture->fromFile) return texture->hasPixels();
    const bool wasReleased = texture->isReleased();
    auto pending = pending_.find(texture->name());
    if (pending != pending_.end()) {
        Decoded decoded = await(pending->first, pending->second);
        pending_.erase(pending);
        if (decoded.ok && texture->restoreDecoded(decoded.width, decoded.height, std::move(decoded.pixels)))
            return true;
    }
    if (wasReleased) restoredOnDemand_.push_back(texture->name());
    return texture->restorePixels();
}

int64_t TextureCache::releaseUnused(const std::vector<const Texture*>& shown,
                                    const std::vector<std::string>& keep) {
    std::unordered_set<const Texture*> inUse(shown.begin(), shown.end());
    std::unordered_set<std::string> wanted(keep.begin(), keep.end());
    int64_t released = 0;
    for (auto& [name, texture] : textures_) {
        if (texture->isReleased() || !texture->fromFile || inUse.count(texture.get()) || wanted.count(name) ||
            pending_.count(name))
            continue;
        if (texture->release()) released += byteSize(texture->pixelWidth(), texture->pixelHeight());
    }
    return released;
}

void TextureCache::collectShown(const std::vector<Scene*>& stack, size_t first, size_t last,
                                std::vector<const Texture*>& shown, std::vector<std::string>& listed) {
    auto note = [&](const Scene* scene) {
        if (!scene) return;
        listed.insert(listed.end(), scene->pictures().begin(), scene->pictures().end());
        listed.insert(listed.end(), scene->picturesLater().begin(), scene->picturesLater().end());
    };
    for (size_t i = first; i < last && i < stack.size(); ++i) {
        const Scene* scene = stack[i];
        scene->collectTextures(shown);
        note(scene);
        if (auto* transition = dynamic_cast<const TransitionScene*>(scene)) {
            note(transition->inScene());
            note(transition->outScene());
        }
    }
}

namespace {

// Where what is on show starts: the topmost scene that covers those beneath it (0: all show).
size_t firstShown(const std::vector<Scene*>& stack) {
    for (size_t i = stack.size(); i-- > 1;)
        if (stack[i]->coversBelow()) return i;
    return 0;
}

}  // namespace

int64_t TextureCache::followSceneStack() {
    const std::vector<Scene*> stack = Director::instance().sceneStack();
    if (std::equal(stack.begin(), stack.end(), lastStack_.begin(), lastStack_.end())) return 0;
    lastStack_.assign(stack.begin(), stack.end());
    std::vector<const Texture*> shown;
    std::vector<std::string> listed;
    collectShown(stack, firstShown(stack), stack.size(), shown, listed);
    const int64_t released = releaseUnused(shown, listed);
    if (!stack.empty()) preload(stack.back()->picturesLater());
    return released;
}

int64_t TextureCache::prepareUncovering() {
    const std::vector<Scene*> stack = Director::instance().sceneStack();
    if (stack.size() < 2) return 0;
    // After the pop: the scene beneath and what it lets show in turn.
    std::vector<Scene*> after(stack.begin(), stack.end() - 1);
    const size_t from = firstShown(after);
    std::vector<const Texture*> shown;
    std::vector<std::string> listed;
    collectShown(after, from, after.size(), shown, listed);
    std::vector<std::string> again = listed;
    for (const Texture* texture : shown)
        if (texture->isReleased()) again.push_back(texture->name());
    // The leaving scene keeps only what it shows.
    stack.back()->collectTextures(shown);
    const int64_t released = releaseUnused(shown, listed);
    preload(again);
    return released;
}

void TextureCache::clear() {
    // Jobs not started are dropped and the decoders end: a cleared cache (a session that ends)
    // leaves no thread behind; the next preload starts them again.
    stopWorkers();
    // Decodes that finished still hold their pixels (the rest were dropped with the jobs).
    for (auto& [name, result] : pending_)
        if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            try {
                take(result);
            } catch (const std::future_error&) {
            }
        }
    pending_.clear();
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        bytesAhead_ = 0;
    }
    textures_.clear();
    failed_.clear();
    designSizesRead_ = false;
    designSizes_.clear();
    onDemand_.clear();
    restoredOnDemand_.clear();
    lastStack_.clear();
}

}  // namespace engine
