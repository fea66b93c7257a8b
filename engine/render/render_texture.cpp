/*
 * Lets nodes be drawn into an off-screen texture that is itself shown as a node, read back as
 * pixels or saved as a PNG. Between begin and end, visited nodes only add triangles to a pending
 * list; flush is what clears the target and draws that list into it. Reading back or clearing in
 * the middle of a pass flushes first, so results follow the order of the calls. The texture holds
 * premultiplied colour, which decides both how it is blended on screen and how pixels are
 * converted on the way out.
 */
#include "engine/render/render_texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"

namespace engine {
namespace {

// Clamping comes first because a value outside 0..1 would wrap in the cast; 0.5 gives 127.5, which
// rounds to 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

RenderTexture::RenderTexture() { setAnchorPoint({0.5f, 0.5f}); }

RenderTexture::~RenderTexture() = default;

std::unique_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        logError("render texture: refusing a %d x %d picture", width, height);
        return nullptr;
    }
    auto rt = std::make_unique<RenderTexture>();
    rt->width_ = width;
    rt->height_ = height;
    rt->texture_ = std::make_unique<Texture>(width, height, std::vector<uint8_t>{}, "render texture");
    rt->texture_->isRenderTarget = true;
    rt->setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    // The result is ignored on purpose: without a renderer the object is still returned, and each
    // later use tries again.
    rt->ensureTarget();
    return rt;
}

bool RenderTexture::ensureTarget() {
    SdlRenderer* renderer = SdlRenderer::current();
    if (!renderer) {
        // Warns once per object, since this runs on every flush, clear and read.
        if (!warnedNoRenderer_) {
            logWarning("render texture: no renderer yet, drawing into it is skipped");
            warnedNoRenderer_ = true;
        }
        return false;
    }
    return renderer->prepareTarget(texture_.get());
}

void RenderTexture::begin() {
    // A begin inside an open pass draws what was collected so far rather than dropping it.
    if (drawing_) flush();
    drawing_ = true;
    hasClear_ = false;
    pending_.clear();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    hasClear_ = true;
    clearColor_ = {toByte(r), toByte(g), toByte(b), toByte(a)};
}

void RenderTexture::visitNode(Node* node) {
    if (!node) return;
    if (!drawing_) {
        // Drawing outside begin/end would be lost silently; draw it at once instead.
        begin();
        // Recurses only once, as begin has set drawing_. No clear is requested, so the node lands
        // on top of the existing contents.
        visitNode(node);
        end();
        return;
    }
    // Starts from a fresh state, so the transforms and opacity of the node's parents do not enter.
    node->visit(pending_, DrawState{});
}

void RenderTexture::end() {
    if (!drawing_) return;
    flush();
    drawing_ = false;
}

void RenderTexture::flush() {
    if (ensureTarget()) {
        SdlRenderer* renderer = SdlRenderer::current();
        if (hasClear_) renderer->clearTarget(texture_.get(), clearColor_);
        renderer->drawIntoTarget(texture_.get(), pending_,
                                 Size(static_cast<float>(width_), static_cast<float>(height_)));
    }
    // Reset even when there was no target: that drawing is lost, not kept for later. Dropping the
    // clear request also keeps a second flush in the same pass from wiping the first.
    hasClear_ = false;
    pending_.clear();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    Color4B color{toByte(r), toByte(g), toByte(b), toByte(a)};
    if (drawing_) {
        // Keep the order: what was drawn so far goes first, then the clear covers it.
        flush();
    }
    if (ensureTarget()) SdlRenderer::current()->clearTarget(texture_.get(), color);
}

std::vector<uint8_t> RenderTexture::readPixels() {
    std::vector<uint8_t> rgba;
    if (drawing_) flush();
    if (!ensureTarget() || !SdlRenderer::current()->readTargetPixels(texture_.get(), rgba)) return {};
    // Stored premultiplied; callers get straight alpha like every other picture.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        uint8_t a = rgba[i + 3];
        if (a == 0) {
            rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
        } else if (a < 255) {
            // Divides by alpha with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The
            // cap matters when a channel exceeds its alpha, where the quotient passes 255.
            for (int k = 0; k < 3; ++k)
                rgba[i + k] = static_cast<uint8_t>(std::min(255, (rgba[i + k] * 255 + a / 2) / a));
        }
    }
    return rgba;
}

bool RenderTexture::saveToPNG(const std::string& fileName) {
    // The name must be a plain file name, so the path built below stays directly in the writable
    // folder.
    if (fileName.empty() || fileName.find('/') != std::string::npos ||
        fileName.find('\\') != std::string::npos || fileName == "." || fileName == "..") {
        logError("render texture: refusing to save under the name \"%s\"", fileName.c_str());
        return false;
    }
    std::string folder = FileUtils::instance().writablePath();
    if (folder.empty()) {
        logError("render texture: no writable folder to save %s into", fileName.c_str());
        return false;
    }
    if (folder.back() != '/') folder += '/';
    std::vector<uint8_t> rgba = readPixels();
    if (rgba.empty()) {
        logError("render texture: nothing to save as %s (no renderer)", fileName.c_str());
        return false;
    }
    std::string path = folder + fileName;
    if (!savePixelsAsPNG(path, width_, height_, rgba)) return false;
    lastSaved_ = path;
    return true;
}

void RenderTexture::draw(DrawList& list, const DrawState& state) {
    if (!texture_) return;
    const float alpha = std::clamp(state.opacity, 0.0f, 1.0f);
    // Below this the alpha byte would round to 0.
    if (alpha * 255.0f < 0.5f) return;
    // The contents are premultiplied, so the vertex colour carries the opacity on every channel.
    const Color3B tint = color();
    const Color4B c{static_cast<uint8_t>(tint.r * alpha + 0.5f), static_cast<uint8_t>(tint.g * alpha + 0.5f),
                    static_cast<uint8_t>(tint.b * alpha + 0.5f), static_cast<uint8_t>(alpha * 255.0f + 0.5f)};
    const Size size = contentSize();
    if (drawnPart_.size.width <= 0.0f || drawnPart_.size.height <= 0.0f || size.width <= 0.0f ||
        size.height <= 0.0f) {
        list.addRect(texture_.get(), BlendMode::Premultiplied, globalZOrder(), state.world, size, c);
        return;
    }
    // The same texels at the same places as the whole picture drawn, only fewer of them.
    const Rect& part = drawnPart_;
    // v runs downwards while y runs upwards, hence the 1 - y. For a 200 x 100 picture and the part
    // (50, 20, 100, 30), u is 0.25..0.75, vBottom 0.8 and vTop 0.5.
    const float u0 = part.origin.x / size.width, u1 = (part.origin.x + part.size.width) / size.width;
    const float vBottom = 1.0f - part.origin.y / size.height;
    const float vTop = 1.0f - (part.origin.y + part.size.height) / size.height;
    list.addRect(texture_.get(), BlendMode::Premultiplied, globalZOrder(),
                 state.world * AffineTransform::translation(part.origin.x, part.origin.y), part.size, c, u0,
                 u1, vBottom, vTop);
}

void RenderTexture::setDrawnPart(const Rect& part) {
    const Size size = contentSize();
    // Cut to the picture; a part covering all of it is the whole picture.
    const float left = std::max(0.0f, part.origin.x), bottom = std::max(0.0f, part.origin.y);
    const float right = std::min(size.width, part.origin.x + part.size.width);
    const float top = std::min(size.height, part.origin.y + part.size.height);
    if (right <= left || top <= bottom) {
        drawnPart_ = Rect(0, 0, 1, 1);  // nothing shows: one point, transparent
        return;
    }
    // An empty rectangle stands for the whole picture, which draw tests by its zero size. In a 200
    // x 100 picture, (-10, 20, 60, 200) is cut to (0, 20, 50, 80).
    if (left <= 0.0f && bottom <= 0.0f && right >= size.width && top >= size.height)
        drawnPart_ = Rect();
    else
        drawnPart_ = Rect(left, bottom, right - left, top - bottom);
}

}  // namespace engine
