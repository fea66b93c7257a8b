// The SDL drawing backend. Every SDL render call of the engine lives in this file.
//
// Checklist of what it supports:
//   [x] SDL_Renderer on the OpenGL driver (hint "opengl"), OpenGL ES 2 as the only other choice;
//       SDL's software renderer only as a window's last resort (createSoftware, with a warning):
//       it cannot do every custom blend mode (premultiplied and erasing pictures may draw with
//       plain blending) and is slow on big windows, but the whole game draws with it.
//   [x] Headless: the same renderer on SDL's "offscreen" video driver (EGL + Mesa, no display).
//   [x] Every DrawList command as one SDL_RenderGeometryRaw call (textured or solid colour), with
//       SDL's command batching on.
//   [x] Vsync in the window (the application also paces itself where there is none).
//   [x] Design points -> pixels by exact fit: x * w / viewW, (viewH - y) * h / viewH.
//   [x] Blend modes: normal (straight alpha), premultiplied, additive, multiply, and the erasing
//       blend ZERO / ONE_MINUS_SRC_ALPHA on colour and alpha (SDL_ComposeCustomBlendMode).
//   [x] Texture upload on first use, re-upload when a Texture's pixels change, linear filtering.
//   [x] Render targets (render textures): create, clear, draw into, read back. Their contents are
//       premultiplied by construction (drawing straight alpha over transparent); whoever shows
//       one uses the premultiplied blend.
//   [x] Read-back of the window's frame for screenshots.
//   [x] Geometry is cut to the view before it reaches SDL: triangles outside are dropped, those
//       across an edge clipped (the rasteriser fills only pixels that can be seen).
//   [x] The still first part of a frame (a frozen screen under a popup) drawn once into a
//       view-sized picture and copied from there while it stays the same (still_frame.h); what
//       paused nodes draw first is taken from its first frame; a one-colour layer over the whole
//       view after it (a popup's dimming layer) drawn with the copy in one pass.
//   [ ] Scissor rectangles, shaders, mipmaps: nothing in the game needs them.
//
// Sections: creation · texture bookkeeping · blend modes · drawing · targets · read-back

#include "engine/render/sdl_renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/picture_header.h"
#include "engine/render/still_frame.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

SdlRenderer*& currentRenderer() {
    static SdlRenderer* renderer = nullptr;
    return renderer;
}

SDL_Renderer* tryCreate(SDL_Window* window, const char* driver, bool vsync) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
    // Naming a driver switches SDL's command batching off unless asked for; nothing here calls
    // OpenGL behind SDL's back, so batching is safe.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const bool software = std::strcmp(driver, "software") == 0;
    Uint32 flags = (software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) | SDL_RENDERER_TARGETTEXTURE;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) return nullptr;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, driver) != 0) {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return renderer;
}

SDL_BlendMode sdlBlend(BlendMode mode) {
    static const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    static const SDL_BlendMode erase = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    switch (mode) {
        case BlendMode::Normal:
            return SDL_BLENDMODE_BLEND;
        case BlendMode::Premultiplied:
            return premultiplied;
        case BlendMode::Additive:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Erase:
            return erase;
        case BlendMode::Multiply:
            return SDL_BLENDMODE_MUL;
    }
    return SDL_BLENDMODE_BLEND;
}

}  // namespace

// --- creation --------------------------------------------------------------------------------------

std::unique_ptr<SdlRenderer> SdlRenderer::create(SDL_Window* window, bool vsync) {
    if (!window) {
        logError("renderer: no window to draw into");
        return nullptr;
    }
    if (currentRenderer()) {
        logError("renderer: one already exists; a second one would split the textures");
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // A page has WebGL only. Nothing else is tried first: a renderer made and dropped on the
    // canvas takes the page's mouse and touch handlers with its GL context.
    SDL_Renderer* renderer = tryCreate(window, "opengles2", vsync);
#else
    SDL_Renderer* renderer = tryCreate(window, "opengl", vsync);
    if (!renderer) renderer = tryCreate(window, "opengles2", vsync);
#endif
    if (!renderer) {
        logError("renderer: SDL gave no OpenGL renderer (%s)", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(window, renderer));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createSoftware(SDL_Window* window) {
    if (!window || currentRenderer()) return create(window);  // logs the reason
    SDL_Renderer* renderer = tryCreate(window, "software", false);
    if (!renderer) {
        logError("renderer: not even SDL's software renderer could be made (%s)", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(window, renderer));
}

SdlRenderer::SdlRenderer(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer_, &info);
    driverName_ = info.name;
    // Pictures larger than one texture of this renderer are refused before they are decoded.
    setMaxPictureSide(std::min(info.max_texture_width, info.max_texture_height));
    currentRenderer() = this;
}

SdlRenderer* SdlRenderer::current() { return currentRenderer(); }

SdlRenderer::~SdlRenderer() {
    still_.reset();
    releaseAll();
    if (currentRenderer() == this) currentRenderer() = nullptr;
    SDL_DestroyRenderer(renderer_);
}

// --- texture bookkeeping ---------------------------------------------------------------------------

void SdlRenderer::releaseAll() {
    for (Texture* texture : uploaded_) {
        if (texture->backendHandle) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture->backendHandle));
        texture->backendHandle = nullptr;
        texture->pixels_dirty_ = true;
    }
    uploaded_.clear();
    flat_.clear();
}

void SdlRenderer::forgetTexture(Texture* texture) {
    SdlRenderer* renderer = currentRenderer();
    if (!renderer || !texture) return;
    auto found = renderer->uploaded_.find(texture);
    if (found == renderer->uploaded_.end()) return;
    if (texture->backendHandle) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture->backendHandle));
    texture->backendHandle = nullptr;
    renderer->uploaded_.erase(found);
}

SDL_Texture* SdlRenderer::textureFor(Texture* texture) {
    if (!texture) return nullptr;
    if (texture->isRenderTarget) {
        if (!texture->backendHandle && !prepareTarget(texture)) return nullptr;
        return static_cast<SDL_Texture*>(texture->backendHandle);
    }
    auto* sdlTexture = static_cast<SDL_Texture*>(texture->backendHandle);
    if (!sdlTexture) {
        // The stored size: a picture may be stored smaller than the size it is laid out at.
        if (texture->pixelWidth() <= 0 || texture->pixelHeight() <= 0) return nullptr;
        sdlTexture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       texture->pixelWidth(), texture->pixelHeight());
        if (!sdlTexture) {
            logError("renderer: cannot upload picture %s (%s)", texture->name().c_str(), SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureScaleMode(sdlTexture, SDL_ScaleModeLinear);
        texture->backendHandle = sdlTexture;
        texture->pixels_dirty_ = true;
        uploaded_.insert(texture);
    }
    if (texture->pixels_dirty_) {
        // A file picture whose CPU copy went after an earlier upload (this renderer replaced
        // another, or the picture was released) is decoded again.
        if (!texture->hasPixels()) TextureCache::instance().restore(texture);
        const auto& pixels = texture->pixels();
        if (pixels.size() >= static_cast<size_t>(texture->pixelWidth()) * texture->pixelHeight() * 4) {
            SDL_UpdateTexture(sdlTexture, nullptr, pixels.data(), texture->pixelWidth() * 4);
            noteFlatness(texture, pixels);
        }
        texture->pixels_dirty_ = false;
        texture->releaseUploadedPixels();
    }
    return sdlTexture;
}

size_t SdlRenderer::upload(Texture* texture) {
    if (!texture || texture->isRenderTarget || (texture->backendHandle && !texture->pixels_dirty_)) return 0;
    if (!textureFor(texture)) return 0;
    return static_cast<size_t>(texture->pixelWidth()) * texture->pixelHeight() * 4;
}

void SdlRenderer::noteFlatness(const Texture* texture, const std::vector<uint8_t>& rgba) {
    flat_.erase(texture);
    const size_t size = static_cast<size_t>(texture->pixelWidth()) * texture->pixelHeight() * 4;
    if (size == 0 || rgba.size() < size) return;
    // Stops at the first texel that differs: only a picture of one colour is read through.
    for (size_t i = 4; i < size; i += 4)
        if (std::memcmp(rgba.data() + i, rgba.data(), 4) != 0) return;
    flat_[texture] = Color4B{rgba[0], rgba[1], rgba[2], rgba[3]};
}

bool SdlRenderer::flatCoverAt(DrawList& list, DrawStart at, Size viewSize, Color4B& color) const {
    const std::vector<DrawCommand>& commands = list.sortedCommands();
    if (at.command >= commands.size()) return false;
    const DrawCommand& command = commands[at.command];
    if (command.blend != BlendMode::Normal || at.vertex % 3 != 0 || at.vertex + 6 > command.vertexCount)
        return false;
    const Vertex* v = list.vertices().data() + command.firstVertex + at.vertex;
    for (int i = 1; i < 6; ++i)
        if (std::memcmp(&v[i].color, &v[0].color, sizeof(Color4B)) != 0) return false;
    if (!quadCoversView(v, viewSize)) return false;
    color = v[0].color;
    if (!command.texture) return true;
    if (command.texture->isRenderTarget || !onGpu(command.texture)) return false;
    auto found = flat_.find(command.texture);
    if (found == flat_.end()) return false;
    for (int i = 0; i < 6; ++i)
        if (v[i].uv.x < 0.0f || v[i].uv.x > 1.0f || v[i].uv.y < 0.0f || v[i].uv.y > 1.0f) return false;
    auto times = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    const Color4B t = found->second;
    color = Color4B{times(t.r, color.r), times(t.g, color.g), times(t.b, color.b), times(t.a, color.a)};
    return true;
}

// --- drawing ---------------------------------------------------------------------------------------

void SdlRenderer::outputSize(int& width, int& height) const {
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
        width = 0;
        height = 0;
    }
}

double SdlRenderer::drawList(DrawList& list, Size viewSize, int pixelWidth, int pixelHeight) {
    if (viewSize.width <= 0 || viewSize.height <= 0 || pixelWidth <= 0 || pixelHeight <= 0) return 0.0;
    // Whatever comes before the last opaque quad over the whole view is hidden by it.
    DrawStart start;
    if (clipToView_) start = firstVisible(list, viewSize);
    const double area = drawBetween(list, start, endOf(list), viewSize, pixelWidth, pixelHeight);
    return area / (static_cast<double>(viewSize.width) * viewSize.height);
}

double SdlRenderer::drawBetween(DrawList& list, DrawStart from, DrawStart to, Size viewSize, int pixelWidth,
                                int pixelHeight) {
    const float sx = static_cast<float>(pixelWidth) / viewSize.width;
    const float sy = static_cast<float>(pixelHeight) / viewSize.height;
    const float viewH = viewSize.height;
    double area = 0.0;
    forEachBetween(list, from, to, [&](const DrawCommand& command, const Vertex* given, uint32_t givenCount) {
        // Only what lies inside the view goes to SDL (see clipTrianglesToView).
        scratchVertices_.clear();
        const double kept = clipTrianglesToView(given, givenCount, viewSize, scratchVertices_);
        if (!clipToView_) scratchVertices_.assign(given, given + givenCount);
        if (scratchVertices_.empty()) return;
        SDL_Texture* texture = nullptr;
        if (command.texture) {
            texture = textureFor(command.texture);
            if (!texture) return;  // an unusable picture draws nothing
            SDL_SetTextureBlendMode(texture, sdlBlend(command.blend));
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(command.blend));
        }
        area += kept;
        const Vertex* first = scratchVertices_.data();
        const auto count = static_cast<uint32_t>(scratchVertices_.size());
        scratchXY_.resize(static_cast<size_t>(count) * 2);
        for (uint32_t i = 0; i < count; ++i) {
            scratchXY_[2 * i] = first[i].position.x * sx;
            scratchXY_[2 * i + 1] = (viewH - first[i].position.y) * sy;
        }
        // Colours and texture coordinates go to SDL straight from our vertices.
        static_assert(sizeof(Color4B) == 4, "Color4B must match SDL_Color");
        SDL_RenderGeometryRaw(renderer_, texture, scratchXY_.data(), 2 * sizeof(float),
                              reinterpret_cast<const SDL_Color*>(&first->color), sizeof(Vertex), &first->uv.x,
                              sizeof(Vertex), static_cast<int>(count), nullptr, 0, 0);
        ++geometryCalls_;
    });
    return area;
}

// --- the still first part of the frame -----------------------------------------------------------

void SdlRenderer::setStillFrame(bool on) {
    stillOn_ = on;
    if (!on) still_.reset();
}

int64_t SdlRenderer::stillFrameBytes() const {
    if (!still_ || !still_->picture) return 0;
    return static_cast<int64_t>(still_->picture->width()) * still_->picture->height() * 4;
}

int64_t SdlRenderer::pictureBytesOnGpu() const {
    int64_t bytes = 0;
    for (const Texture* texture : uploaded_)
        if (!texture->isRenderTarget)
            bytes += static_cast<int64_t>(texture->pixelWidth()) * texture->pixelHeight() * 4;
    return bytes;
}

int64_t SdlRenderer::targetBytesOnGpu() const {
    int64_t bytes = 0;
    for (const Texture* texture : uploaded_)
        if (texture->isRenderTarget) bytes += static_cast<int64_t>(texture->width()) * texture->height() * 4;
    return bytes;
}

double SdlRenderer::drawFrame(DrawList& list, Size viewSize, int pixelWidth, int pixelHeight,
                              Color4B clearColor) {
    lastFrameUsedStill_ = false;
    lastStillDrawnArea_ = 0.0;
    if (!stillOn_ || !clipToView_ || viewSize.width <= 0 || viewSize.height <= 0 || pixelWidth <= 0 ||
        pixelHeight <= 0)
        return drawList(list, viewSize, pixelWidth, pixelHeight);
    if (!still_) still_ = std::make_unique<StillFrame>();
    StillFrame& still = *still_;
    const double viewArea = static_cast<double>(viewSize.width) * viewSize.height;
    const DrawStart start = firstVisible(list, viewSize);

    // How much of the frame has stood still: the same as on each of the last frames.
    const size_t common = still.last.commonWith(list, start);
    size_t stood = common;
    for (size_t length : still.stillFor) stood = std::min(stood, length);
    still.stillFor.erase(still.stillFor.begin());
    still.stillFor.push_back(common);
    still.last.assign(list, start);

    // The picture there is, if it still stands for the frame's first part.
    size_t held = still.holds(list, start, viewSize, pixelWidth, pixelHeight, clearColor, targetWrites_,
                              [this](const Texture* t) { return onGpu(t); })
                      ? still.shown.size()
                      : 0;
    // Only some of its triangles changed: the part of the picture under them is drawn again when
    // that is cheap and fits the frame.
    Rect changed;
    if (held == 0 && still.rowsDone >= pixelHeight &&
        still.holdsApartFrom(
            list, start, viewSize, pixelWidth, pixelHeight, clearColor, targetWrites_,
            [this](const Texture* t) { return onGpu(t); }, changed)) {
        const float sx = static_cast<float>(pixelWidth) / viewSize.width;
        const float sy = static_cast<float>(pixelHeight) / viewSize.height;
        // In pixels (top row 0), a pixel more all round.
        const int left = std::max(0, static_cast<int>(std::floor(changed.origin.x * sx)) - 1);
        const int right = std::min(
            pixelWidth, static_cast<int>(std::ceil((changed.origin.x + changed.size.width) * sx)) + 1);
        const int top = std::max(
            0, static_cast<int>(std::floor((viewSize.height - changed.origin.y - changed.size.height) * sy)) -
                   1);
        const int bottom =
            std::min(pixelHeight, static_cast<int>(std::ceil((viewSize.height - changed.origin.y) * sy)) + 1);
        const size_t count = still.shown.size();
        const DrawStart shownEnd = advance(list, start, count);
        double cost = 0.0;
        if (right > left && bottom > top)
            cost = areaInRows(list, start, shownEnd, viewSize, pixelHeight, top, bottom, pixelWidth, left,
                              right) +
                   (still.clearing ? static_cast<double>(right - left) * (bottom - top) /
                                         (static_cast<double>(pixelWidth) * pixelHeight)
                                   : 0.0);
        const double earlier = viewPixels_ > 0 ? pendingTargetPixels_ / viewPixels_ : 0.0;
        const double after = areaBetween(list, shownEnd, endOf(list), viewSize) / viewArea;
        if (cost < 0.5 * still.shownArea && earlier + cost + 1.0 + after <= StillFrame::kFrameBudget) {
            if (cost == 0.0 || drawIntoStill(list, start, 0, count, viewSize, pixelWidth, pixelHeight,
                                             clearColor, still.clearing, top, bottom, left, right)) {
                still.rowsDone = pixelHeight;
                lastStillDrawnArea_ = cost;
                held = count;
            }
        }
    }
    if (held == 0 && still.takenOnFrozen && still.shown.size() > 0) still.frozenSpoiled = true;
    still.takenOnFrozen = false;
    if (held == 0) still.shown.clear();

    // What paused nodes draw first (a screen frozen under a popup) is taken as still at once,
    // unless a picture taken on that word alone did not hold on the next frame: then, until
    // nothing paused is drawn first, that part has to stand still like anything else.
    size_t frozen = 0;
    const std::vector<DrawCommand>& commands = list.sortedCommands();
    for (size_t i = start.command; i < commands.size() && commands[i].frozen; ++i)
        frozen += commands[i].vertexCount - (i == start.command ? start.vertex : 0);
    if (frozen == 0) still.frozenSpoiled = false;
    bool onFrozen = false;
    if (frozen > stood && !still.frozenSpoiled) {
        stood = frozen;
        onFrozen = true;
    }

    // Only textures already on the GPU go into the picture (one that cannot be uploaded never
    // does; one whose triangles all lie outside the view is never drawn, so never uploaded, and
    // does not matter), and no render target while targets are being drawn into (a render texture
    // painted on every frame is not still, though its quad is).
    const bool targetsWritten = targetWrites_ != still.targetWritesBefore;
    still.targetWritesBefore = targetWrites_;
    size_t ready = 0;
    bool waiting = false;
    std::vector<Vertex> shows;
    forEachBetween(list, start, advance(list, start, stood),
                   [&](const DrawCommand& command, const Vertex* first, uint32_t count) {
                       if (!waiting && command.texture) {
                           if (targetsWritten && command.texture->isRenderTarget) waiting = true;
                           if (!onGpu(command.texture)) {
                               shows.clear();
                               clipTrianglesToView(first, count, viewSize, shows);
                               waiting = waiting || !shows.empty();
                           }
                       }
                       if (!waiting) ready += count;
                   });
    stood = std::min(stood, ready);
    // A layer of one colour over the whole view (a popup's dimming layer) goes with the copy (see
    // below), not into the picture: the picture stops under it, and what lies above it (a popup's
    // buttons, which bounce when tapped) never has the frozen screen drawn again.
    {
        size_t at = 0;
        Color4B layer;
        for (size_t i = start.command; i < commands.size() && at < stood; ++i) {
            const DrawStart here{i, i == start.command ? start.vertex : 0u};
            const size_t length = commands[i].vertexCount - here.vertex;
            if (at >= held && flatCoverAt(list, here, viewSize, layer)) {
                stood = at;
                break;
            }
            at += length;
        }
        if (held > 0 && held < stood && flatCoverAt(list, advance(list, start, held), viewSize, layer))
            stood = held;
    }
    // What the frame has drawn into render targets already (drawing caches, render textures)
    // counts against its budget.
    const double budget =
        StillFrame::kFrameBudget - (viewPixels_ > 0 ? pendingTargetPixels_ / viewPixels_ : 0.0);
    // A popup opening over a picture still being drawn: the frozen screen goes into it at once,
    // the rows already there only taking what the screen drew since.
    if (held > 0 && still.rowsDone < pixelHeight && onFrozen && stood > held) {
        const int done = still.rowsDone;
        const DrawStart heldEnd = advance(list, start, held), stoodEnd = advance(list, start, stood);
        if (done > 0 &&
            drawIntoStill(list, start, held, stood, viewSize, pixelWidth, pixelHeight, clearColor, false, 0,
                          done) &&
            drawIntoStill(list, start, 0, stood, viewSize, pixelWidth, pixelHeight, clearColor,
                          still.clearing, done, pixelHeight)) {
            lastStillDrawnArea_ =
                areaInRows(list, heldEnd, stoodEnd, viewSize, pixelHeight, 0, done) +
                areaInRows(list, start, stoodEnd, viewSize, pixelHeight, done, pixelHeight) +
                (still.clearing ? static_cast<double>(pixelHeight - done) / pixelHeight : 0.0);
            still.shownArea += areaBetween(list, heldEnd, stoodEnd, viewSize) / viewArea;
            still.takenOnFrozen = true;
            held = stood;
        } else {
            held = 0;
        }
    }
    if (held > 0 && still.rowsDone < pixelHeight) {
        // A picture being drawn a band a frame; meanwhile the rows it has are copied from it and
        // the rest drawn as usual.
        drawStillBands(list, start, held, viewSize, pixelWidth, pixelHeight, clearColor,
                       budget - partlyCopiedArea(list, start, held, viewSize, pixelHeight));
    } else if (stood > held) {
        // Worth a new picture, or worth drawing on into the one there is?
        const DrawStart heldEnd = advance(list, start, held), stoodEnd = advance(list, start, stood);
        const double more = areaBetween(list, heldEnd, stoodEnd, viewSize) / viewArea;
        // Growing the picture up to a layer that goes with the copy is worth it however little it
        // adds: the layer is then not drawn over the picture.
        Color4B layer;
        const bool upToLayer = held > 0 && flatCoverAt(list, stoodEnd, viewSize, layer);
        // SDL's software renderer (a last resort) keeps to pictures worth more than a backdrop:
        // with one of a backdrop alone it has crashed on the title.
        const double worth =
            driverName_ == "software" ? StillFrame::kWorthAreaSoftware : StillFrame::kWorthArea;
        if (more >= (held == 0 ? worth : StillFrame::kGrowArea) || upToLayer) {
            // A new picture starts on the frame's clear, unless its first quad covers the view.
            const bool clearing = held == 0 && !coversViewAt(list, start, viewSize);
            const double after = areaBetween(list, stoodEnd, endOf(list), viewSize) / viewArea;
            // This frame drawn as usual, and with the stretch drawn into the picture first.
            const double usual = (held > 0 ? 1.0 : 0.0) + more + after;
            const double atOnce = (clearing ? 1.0 : 0.0) + more + 1.0 + after;
            // A screen frozen under a popup is drawn at once: the popup grows over it from its first
            // frames, and only the copy leaves room for it.
            if (atOnce <= budget || usual >= budget || onFrozen) {
                if (drawIntoStill(list, start, held, stood, viewSize, pixelWidth, pixelHeight, clearColor,
                                  clearing, 0, pixelHeight)) {
                    lastStillDrawnArea_ = more + (clearing ? 1.0 : 0.0);
                    still.shownArea = (held > 0 ? still.shownArea : 0.0) + more;
                    still.takenOnFrozen = onFrozen;
                    held = stood;
                }
            } else if (held == 0) {
                still.clearing = clearing;
                still.shownArea = more;
                still.rowsDone = 0;
                if (drawStillBands(list, start, stood, viewSize, pixelWidth, pixelHeight, clearColor,
                                   budget - usual)) {
                    still.takenOnFrozen = onFrozen;
                    held = stood;
                }
            }
            // A whole picture that cannot grow within the budget is copied as it is.
        }
    }

    double area = 0.0;
    DrawStart rest = start;
    // A picture still being drawn: the rows it has are copied, the still part drawn below them.
    if (held > 0 && still.rowsDone < pixelHeight) {
        still.unused = 0;
        const int done = still.rowsDone;
        const DrawStart heldEnd = advance(list, start, held);
        if (done > 0) {
            auto* picture = static_cast<SDL_Texture*>(still.picture->backendHandle);
            SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
            const float w = static_cast<float>(pixelWidth), h = static_cast<float>(done);
            const float v = static_cast<float>(done) / pixelHeight;
            const float xy[8] = {0, 0, w, 0, 0, h, w, h};
            const float uv[8] = {0, 0, 1, 0, 0, v, 1, v};
            const SDL_Color white{255, 255, 255, 255};
            const int indices[6] = {0, 1, 2, 2, 1, 3};
            SDL_RenderGeometryRaw(renderer_, picture, xy, 2 * sizeof(float), &white, 0, uv, 2 * sizeof(float),
                                  4, indices, 6, sizeof(int));
            ++geometryCalls_;
            area += viewArea * done / pixelHeight;
            const SDL_Rect below{0, done, pixelWidth, pixelHeight - done};
            SDL_RenderSetClipRect(renderer_, &below);
            drawBetween(list, start, heldEnd, viewSize, pixelWidth, pixelHeight);
            SDL_RenderSetClipRect(renderer_, nullptr);
            area += areaInRows(list, start, heldEnd, viewSize, pixelHeight, done, pixelHeight) * viewArea;
            rest = heldEnd;
        }
        held = 0;
    }
    if (held > 0) {
        // The picture, pixel for pixel: no blending, no filtering.
        auto* picture = static_cast<SDL_Texture*>(still.picture->backendHandle);
        SDL_Color tint{255, 255, 255, 255};
        rest = advance(list, start, held);
        // A layer of one colour over the whole view straight after it (a popup's dimming layer)
        // goes with the copy: the view is filled with what the layer adds (its colour times its
        // opacity) and the picture added at one minus its opacity, the layer's blend in one pass.
        // (Not on SDL's software renderer, which has no adding blend: the layer is drawn there.)
        Color4B layer;
        if (driverName_ != "software" && flatCoverAt(list, rest, viewSize, layer)) {
            auto times = [](uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); };
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, times(layer.r, layer.a), times(layer.g, layer.a),
                                   times(layer.b, layer.a), 255);
            // The window's own clear costs nothing more; inside a border the view is filled.
            if (bordered_) {
                SDL_RenderFillRect(renderer_, nullptr);
                area += viewArea;
            } else {
                SDL_RenderClear(renderer_);
            }
            static const SDL_BlendMode add =
                SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                           SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
            SDL_SetTextureBlendMode(picture, add);
            const auto kept = static_cast<uint8_t>(255 - layer.a);
            tint = SDL_Color{kept, kept, kept, 255};
            rest = advance(list, rest, 6);
        } else {
            SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
        }
        const float w = static_cast<float>(pixelWidth), h = static_cast<float>(pixelHeight);
        const float xy[8] = {0, 0, w, 0, 0, h, w, h};
        const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        const int indices[6] = {0, 1, 2, 2, 1, 3};
        SDL_RenderGeometryRaw(renderer_, picture, xy, 2 * sizeof(float), &tint, 0, uv, 2 * sizeof(float), 4,
                              indices, 6, sizeof(int));
        ++geometryCalls_;
        area += viewArea;
        still.unused = 0;
        lastFrameUsedStill_ = true;
    } else if (still.picture && ++still.unused > StillFrame::kReleaseAfter) {
        still.picture.reset();
    }
    area += drawBetween(list, rest, endOf(list), viewSize, pixelWidth, pixelHeight);
    return area / viewArea;
}

bool SdlRenderer::drawIntoStill(DrawList& list, DrawStart start, size_t from, size_t count, Size viewSize,
                                int pixelWidth, int pixelHeight, Color4B clearColor, bool clearFirst,
                                int rowFrom, int rowTo, int columnFrom, int columnTo) {
    StillFrame& still = *still_;
    if (columnTo < 0) columnTo = pixelWidth;
    const bool allColumns = columnFrom <= 0 && columnTo >= pixelWidth;
    if (from == 0 && rowFrom == 0 && allColumns) {
        if (!still.picture || still.picture->width() != pixelWidth ||
            still.picture->height() != pixelHeight) {
            still.picture.reset();
            auto picture =
                std::make_unique<Texture>(pixelWidth, pixelHeight, std::vector<uint8_t>{}, "still frame");
            picture->isRenderTarget = true;
            if (!prepareTarget(picture.get(), false)) return false;  // cleared or covered below
            SDL_SetTextureScaleMode(static_cast<SDL_Texture*>(picture->backendHandle), SDL_ScaleModeNearest);
            still.picture = std::move(picture);
        }
        still.view = viewSize;
        still.width = pixelWidth;
        still.height = pixelHeight;
        still.clear = clearColor;
    }
    if (!still.picture) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, static_cast<SDL_Texture*>(still.picture->backendHandle));
    // Drawing the triangles cut to a band of rows gives those rows the pixels drawing them whole does.
    const SDL_Rect band{columnFrom, rowFrom, columnTo - columnFrom, rowTo - rowFrom};
    const bool whole = rowFrom == 0 && rowTo >= pixelHeight && allColumns;
    if (!whole) SDL_RenderSetClipRect(renderer_, &band);
    if (from == 0 && clearFirst) {
        // The frame's own clear: the part drawn first lands on the same opaque colour.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, 255);
        if (whole)
            SDL_RenderClear(renderer_);
        else
            SDL_RenderFillRect(renderer_, &band);
    }
    drawBetween(list, advance(list, start, from), advance(list, start, count), viewSize, pixelWidth,
                pixelHeight);
    if (!whole) SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderTarget(renderer_, previous);
    still.shown.assign(list, start, count);
    still.noteTextures(targetWrites_, [this](const Texture* t) { return onGpu(t); });
    if (allColumns) still.rowsDone = std::min(rowTo, pixelHeight);
    return true;
}

bool SdlRenderer::drawStillBands(DrawList& list, DrawStart start, size_t count, Size viewSize, int pixelWidth,
                                 int pixelHeight, Color4B clearColor, double allowance) {
    StillFrame& still = *still_;
    const int rowFrom = still.rowsDone;
    if (allowance <= 0.0 || rowFrom >= pixelHeight) return false;
    // What a band of rows costs: the stretch's triangles cut to it, its share of the clear, and
    // copying it to the window (it is copied from then on; drawing it there as usual cost more).
    const DrawStart end = advance(list, start, count);
    auto cost = [&](int rows) {
        return areaInRows(list, start, end, viewSize, pixelHeight, rowFrom, rowFrom + rows) +
               (still.clearing ? 2.0 : 1.0) * rows / pixelHeight;
    };
    const double perRow = (still.shownArea + (still.clearing ? 2.0 : 1.0)) / pixelHeight;
    int rows = std::min(pixelHeight - rowFrom, static_cast<int>(allowance / std::max(perRow, 1e-9)));
    double spent = rows > 0 ? cost(rows) : 0.0;
    for (int tries = 0; rows > 0 && spent > allowance && tries < 4; ++tries) {
        rows = static_cast<int>(rows * allowance / spent * 0.9);
        spent = rows > 0 ? cost(rows) : 0.0;
    }
    if (rows <= 0 || spent > allowance) return false;
    if (!drawIntoStill(list, start, 0, count, viewSize, pixelWidth, pixelHeight, clearColor, still.clearing,
                       rowFrom, rowFrom + rows))
        return false;
    lastStillDrawnArea_ = spent;
    return true;
}

double SdlRenderer::areaInRows(DrawList& list, DrawStart from, DrawStart to, Size viewSize, int pixelHeight,
                               int rowFrom, int rowTo, int pixelWidth, int columnFrom, int columnTo) const {
    const float top = viewSize.height * (1.0f - static_cast<float>(rowFrom) / pixelHeight);
    const float bottom = viewSize.height * (1.0f - static_cast<float>(rowTo) / pixelHeight);
    float left = 0.0f, right = viewSize.width;
    if (pixelWidth > 0) {
        left = viewSize.width * static_cast<float>(columnFrom) / pixelWidth;
        right = viewSize.width * static_cast<float>(columnTo) / pixelWidth;
    }
    if (top <= bottom || right <= left) return 0.0;
    double area = 0.0;
    std::vector<Vertex> moved, kept;
    forEachBetween(list, from, to, [&](const DrawCommand&, const Vertex* first, uint32_t n) {
        moved.assign(first, first + n);
        for (Vertex& v : moved) v.position = {v.position.x - left, v.position.y - bottom};
        kept.clear();
        area += clipTrianglesToView(moved.data(), n, Size(right - left, top - bottom), kept);
    });
    return area / (static_cast<double>(viewSize.width) * viewSize.height);
}

double SdlRenderer::partlyCopiedArea(DrawList& list, DrawStart start, size_t held, Size viewSize,
                                     int pixelHeight) const {
    const int done = still_ ? still_->rowsDone : 0;
    const DrawStart heldEnd = advance(list, start, held);
    const double after = areaBetween(list, heldEnd, endOf(list), viewSize) /
                         (static_cast<double>(viewSize.width) * viewSize.height);
    return static_cast<double>(done) / pixelHeight +
           areaInRows(list, start, heldEnd, viewSize, pixelHeight, done, pixelHeight) + after;
}

void SdlRenderer::renderFrame(DrawList& list, Size designSize, FitMode fit, Color4B clearColor,
                              Color4B borderColor) {
    ++framesRendered_;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    int w = 0, h = 0;
    outputSize(w, h);
    const Rect area = designViewport(Size(static_cast<float>(w), static_cast<float>(h)), designSize, fit);
    const SDL_Rect view{static_cast<int>(area.origin.x), static_cast<int>(area.origin.y),
                        static_cast<int>(area.size.width), static_cast<int>(area.size.height)};
    const bool bordered = view.w != w || view.h != h;
    const Color4B& outside = bordered ? borderColor : clearColor;
    SDL_SetRenderDrawColor(renderer_, outside.r, outside.g, outside.b, outside.a);
    SDL_RenderClear(renderer_);
    viewPixels_ = static_cast<double>(view.w) * view.h;
    bordered_ = bordered;
    if (!bordered) {
        lastFrameArea_ = drawFrame(list, designSize, w, h, clearColor);
        targetPixels_ += lastStillDrawnArea_ * viewPixels_;
        pendingTargetPixels_ = 0.0;
        return;
    }
    // The viewport both moves the drawing and clips it: pictures wider than the design area
    // (the title's sky) stop at its edge instead of spilling into the border.
    SDL_RenderSetViewport(renderer_, &view);
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderFillRect(renderer_, nullptr);
    lastFrameArea_ = drawFrame(list, designSize, view.w, view.h, clearColor);
    targetPixels_ += lastStillDrawnArea_ * viewPixels_;
    pendingTargetPixels_ = 0.0;
    SDL_RenderSetViewport(renderer_, nullptr);
}

double SdlRenderer::takeTargetArea() {
    double view = viewPixels_;
    if (view <= 0) {
        int w = 0, h = 0;
        outputSize(w, h);
        view = static_cast<double>(w) * h;
    }
    const double area = view > 0 ? targetPixels_ / view : 0.0;
    targetPixels_ = 0.0;
    return area;
}

void SdlRenderer::present() { SDL_RenderPresent(renderer_); }

void SdlRenderer::finish() {
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, nullptr);
    Uint32 pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    SDL_SetRenderTarget(renderer_, previous);
}

// --- targets ---------------------------------------------------------------------------------------

bool SdlRenderer::prepareTarget(Texture* target, bool startTransparent) {
    if (!target || !target->isRenderTarget) return false;
    if (target->backendHandle) return true;
    if (target->width() <= 0 || target->height() <= 0) return false;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                             target->width(), target->height());
    if (!texture) {
        logError("renderer: cannot create a %dx%d render target (%s)", target->width(), target->height(),
                 SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    target->backendHandle = texture;
    target->pixels_dirty_ = false;
    uploaded_.insert(target);
    ++targetWrites_;
    if (startTransparent) clearTarget(target, {0, 0, 0, 0});
    return true;
}

void SdlRenderer::clearTarget(Texture* target, Color4B color) {
    if (!prepareTarget(target)) return;
    ++targetWrites_;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, static_cast<SDL_Texture*>(target->backendHandle));
    auto pm = [&](uint8_t c) { return static_cast<uint8_t>((c * color.a + 127) / 255); };
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, pm(color.r), pm(color.g), pm(color.b), color.a);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, previous);
    noteTargetPixels(static_cast<double>(target->width()) * target->height());
}

void SdlRenderer::drawIntoTarget(Texture* target, DrawList& list, Size viewSize) {
    if (!prepareTarget(target)) return;
    ++targetWrites_;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, static_cast<SDL_Texture*>(target->backendHandle));
    const double drawn = drawList(list, viewSize, target->width(), target->height());
    SDL_SetRenderTarget(renderer_, previous);
    noteTargetPixels(drawn * target->width() * target->height());
}

double SdlRenderer::targetRowsArea(const Texture* target, DrawList& list, Size viewSize, int rowFrom,
                                   int rowTo, int columnFrom, int columnTo) {
    if (!target || viewPixelsOrOutput() <= 0.0) return 0.0;
    if (columnTo < 0) columnTo = target->width();
    const double texels = static_cast<double>(target->width()) * target->height();
    const double share = areaInRows(list, DrawStart{}, endOf(list), viewSize, target->height(), rowFrom,
                                    rowTo, target->width(), columnFrom, columnTo) +
                         static_cast<double>(rowTo - rowFrom) * (columnTo - columnFrom) / texels;
    return share * texels / viewPixelsOrOutput();
}

double SdlRenderer::drawIntoTargetRows(Texture* target, DrawList& list, Size viewSize, int rowFrom, int rowTo,
                                       int columnFrom, int columnTo) {
    if (!prepareTarget(target)) return 0.0;
    if (columnTo < 0) columnTo = target->width();
    rowFrom = std::max(rowFrom, 0);
    rowTo = std::min(rowTo, target->height());
    columnFrom = std::max(columnFrom, 0);
    columnTo = std::min(columnTo, target->width());
    if (rowTo <= rowFrom || columnTo <= columnFrom) return 0.0;
    const double area = targetRowsArea(target, list, viewSize, rowFrom, rowTo, columnFrom, columnTo);
    ++targetWrites_;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, static_cast<SDL_Texture*>(target->backendHandle));
    const SDL_Rect band{columnFrom, rowFrom, columnTo - columnFrom, rowTo - rowFrom};
    SDL_RenderSetClipRect(renderer_, &band);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer_, &band);
    drawList(list, viewSize, target->width(), target->height());
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderTarget(renderer_, previous);
    noteTargetPixels(area * viewPixelsOrOutput());
    return area;
}

void SdlRenderer::noteTargetPixels(double pixels) {
    targetPixels_ += pixels;
    pendingTargetPixels_ += pixels;
}

double SdlRenderer::viewPixelsOrOutput() const {
    if (viewPixels_ > 0) return viewPixels_;
    int w = 0, h = 0;
    outputSize(w, h);
    return static_cast<double>(w) * h;
}

// --- read-back -------------------------------------------------------------------------------------

bool SdlRenderer::readTargetPixels(Texture* target, std::vector<uint8_t>& rgba) {
    if (!prepareTarget(target)) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, static_cast<SDL_Texture*>(target->backendHandle));
    rgba.assign(static_cast<size_t>(target->width()) * target->height() * 4, 0);
    int result =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), target->width() * 4);
    SDL_SetRenderTarget(renderer_, previous);
    if (result != 0) {
        logError("renderer: cannot read back render target (%s)", SDL_GetError());
        return false;
    }
    return true;
}

bool SdlRenderer::readFramePixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    SDL_SetRenderTarget(renderer_, nullptr);
    outputSize(width, height);
    if (width <= 0 || height <= 0) return false;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
        logError("renderer: cannot read back the frame (%s)", SDL_GetError());
        return false;
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace engine
