#include "engine/render/drawing_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/director.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

constexpr int kMaxSide = 4096;
bool cachesOn = true;

// Sequence and frozen are left out: both lists are compared in sorted order, and neither field
// alters what a command paints.
bool sameCommand(const DrawCommand& a, const DrawCommand& b) {
    return a.texture == b.texture && a.blend == b.blend && a.globalZ == b.globalZ &&
           a.firstVertex == b.firstVertex && a.vertexCount == b.vertexCount;
}

}  // namespace

void DrawingCache::setEnabled(bool on) { cachesOn = on; }

void DrawingCache::enable(Node* node) {
    if (node) node->setDrawingCache(std::make_unique<DrawingCache>());
}

// Defined where Texture is a complete type, which the unique_ptr member needs to delete it.
DrawingCache::~DrawingCache() = default;

bool DrawingCache::sameAsLast() const {
    const std::vector<DrawCommand>& commands = const_cast<DrawList&>(local_).sortedCommands();
    if (commands.size() != lastCommands_.size() || local_.vertices().size() != lastVertices_.size())
        return false;
    for (size_t i = 0; i < commands.size(); ++i)
        if (!sameCommand(commands[i], lastCommands_[i])) return false;
    // Bitwise, so 0.0 against -0.0 counts as a change, which costs no more than a redraw. The
    // empty test keeps possibly null data pointers out of memcmp.
    return local_.vertices().empty() || std::memcmp(local_.vertices().data(), lastVertices_.data(),
                                                    lastVertices_.size() * sizeof(Vertex)) == 0;
}

bool DrawingCache::visit(Node& node, DrawList& list, const DrawState& parent) {
    showedPicture_ = false;
    SdlRenderer* renderer = SdlRenderer::current();
    const DrawState self = node.childState(parent);
    // Skipped visits leave the count alone: the next one compares with the last list it saw.
    if (!cachesOn || !renderer || self.opacity < 1.0f) return false;
    local_.clear();
    node.visitAs(local_, DrawState{});
    for (const DrawCommand& command : local_.sortedCommands()) {
        if (command.globalZ != 0.0f) {
            stillFor_ = 0;
            return false;
        }
    }
    if (sameAsLast()) {
        ++stillFor_;
    } else {
        stillFor_ = 0;
        pictureCurrent_ = false;
        rowsDone_ = -1;
        lastCommands_ = local_.sortedCommands();
        lastVertices_ = local_.vertices();
    }
    if (stillFor_ < kStillFrames || local_.vertices().empty()) return false;

    // Texels per point: enough for the window's pixels at the node's scale on screen, in steps of
    // an eighth (no more texels to fill than the window shows) so that a scale animation does
    // not redraw it every frame.
    const Size window = Director::instance().windowSizeInPixels();
    const Size design = Director::instance().designResolution();
    const float windowScale = design.width > 0 && design.height > 0
                                  ? std::max(window.width / design.width, window.height / design.height)
                                  : 1.0f;
    const AffineTransform& m = self.world;
    const float worldScale = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    const float resolution = std::max(1.0f, std::ceil(windowScale * worldScale * 8.0f - 1e-3f) / 8.0f);
    if (!pictureCurrent_ || resolution > resolution_) {
        // A picture larger than what is left of this frame's share is drawn a band of rows a
        // frame, the layers shown as usual meanwhile.
        if ((rowsDone_ < 0 || resolution > drawingResolution_) && !startPicture(resolution)) return false;
        if (!drawBands()) return false;
    }

    // The picture's contents are premultiplied; the node is fully opaque, so white carries it.
    const AffineTransform at = self.world * AffineTransform::translation(box_.origin.x, box_.origin.y);
    list.addRect(picture_.get(), BlendMode::Premultiplied, 0.0f, at, box_.size, Color4B{255, 255, 255, 255});
    showedPicture_ = true;
    return true;
}

bool DrawingCache::startPicture(float resolution) {
    rowsDone_ = -1;
    SdlRenderer* renderer = SdlRenderer::current();
    const std::vector<Vertex>& vertices = local_.vertices();
    float minX = vertices[0].position.x, maxX = minX, minY = vertices[0].position.y, maxY = minY;
    for (const Vertex& v : vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    // Whole points, one texel of transparent border all round: the picture's edge then blends
    // exactly as the layers' own edges did.
    const float border = 1.0f / resolution;
    const Rect box(std::floor(minX) - border, std::floor(minY) - border,
                   std::ceil(maxX) - std::floor(minX) + 2 * border,
                   std::ceil(maxY) - std::floor(minY) + 2 * border);
    const int width = static_cast<int>(std::ceil(box.size.width * resolution));
    const int height = static_cast<int>(std::ceil(box.size.height * resolution));
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    // The picture there is holds the subtree as it was, laid out the same way: only the pixels
    // under what moved (where it was and where it is) are drawn again.
    const bool keep = picture_ && pictureWhole_ && picture_->width() == width &&
                      picture_->height() == height && resolution == resolution_ && box.origin == box_.origin;
    Part part;
    if (!keep || !changedPart(box.origin, resolution, width, height, part)) part = {0, 0, width, height};
    dirty_ = part;
    pictureWhole_ = false;
    pictureCommands_ = local_.sortedCommands();
    pictureVertices_ = vertices;
    if (!picture_ || picture_->width() != width || picture_->height() != height) {
        picture_ = std::make_unique<Texture>(width, height, std::vector<uint8_t>{}, "drawing cache");
        picture_->isRenderTarget = true;
        if (!renderer->prepareTarget(picture_.get(), false)) {  // each band is cleared as it is drawn
            picture_.reset();
            return false;
        }
    }
    // The subtree moved so that the box's corner is the target's origin.
    shifted_.clear();
    for (const DrawCommand& command : local_.sortedCommands()) {
        std::vector<Vertex> moved(vertices.begin() + command.firstVertex,
                                  vertices.begin() + command.firstVertex + command.vertexCount);
        for (Vertex& v : moved) v.position = {v.position.x - box.origin.x, v.position.y - box.origin.y};
        shifted_.addTriangles(command.texture, command.blend, 0.0f, moved.data(), command.vertexCount);
    }
    drawingBox_ = Rect(box.origin, Size(width / resolution, height / resolution));
    drawingResolution_ = resolution;
    rowsDone_ = dirty_.top;
    pictureCurrent_ = false;
    return true;
}

bool DrawingCache::changedPart(Vec2 origin, float resolution, int width, int height, Part& part) const {
    const std::vector<DrawCommand>& commands = const_cast<DrawList&>(local_).sortedCommands();
    if (commands.size() != pictureCommands_.size() || local_.vertices().size() != pictureVertices_.size())
        return false;
    TriangleBounds bounds;
    auto reach = [&](const Vertex* v) { bounds.add(v, 3); };
    for (size_t c = 0; c < commands.size(); ++c) {
        const DrawCommand& now = commands[c];
        const DrawCommand& then = pictureCommands_[c];
        if (!sameCommand(now, then)) return false;
        const Vertex* a = local_.vertices().data() + now.firstVertex;
        const Vertex* b = pictureVertices_.data() + then.firstVertex;
        for (uint32_t t = 0; t + 3 <= now.vertexCount; t += 3) {
            if (std::memcmp(a + t, b + t, 3 * sizeof(Vertex)) == 0) continue;
            reach(a + t);
            reach(b + t);
        }
    }
    if (bounds.empty()) {
        part = {0, 0, 0, 0};  // nothing moved
        return true;
    }
    const float left = bounds.left, right = bounds.right, bottom = bounds.bottom, top = bounds.top;
    // In the picture's texels (top row 0), a texel more all round for the filtering.
    part.left = std::max(0, static_cast<int>(std::floor((left - origin.x) * resolution)) - 1);
    part.right = std::min(width, static_cast<int>(std::ceil((right - origin.x) * resolution)) + 1);
    part.top = std::max(0, height - static_cast<int>(std::ceil((top - origin.y) * resolution)) - 1);
    part.bottom =
        std::min(height, height - static_cast<int>(std::floor((bottom - origin.y) * resolution)) + 1);
    if (part.right <= part.left || part.bottom <= part.top) part = {0, 0, 0, 0};
    return true;
}

bool DrawingCache::drawBands() {
    SdlRenderer* renderer = SdlRenderer::current();
    const int height = picture_->height();
    // What every cache may fill this frame, shared by all of them.
    static uint64_t frame = UINT64_MAX;
    static double spent = 0.0;
    if (renderer->framesRendered() != frame) {
        frame = renderer->framesRendered();
        spent = 0.0;
    }
    const Size view = drawingBox_.size;
    const int end = std::min(height, dirty_.bottom);
    const double whole =
        renderer->targetRowsArea(picture_.get(), shifted_, view, rowsDone_, end, dirty_.left, dirty_.right);
    int rows = end - rowsDone_;
    const double left = kFrameShare - spent;
    if (whole > left) {
        // Rows in proportion to what is left, fewer while they cost more (rows differ), and never
        // fewer than a few: the picture is always finished.
        double cost = whole;
        for (int tries = 0; tries < 5 && rows > kLeastRows && cost > left; ++tries) {
            rows = std::max(kLeastRows,
                            static_cast<int>(rows * std::max(0.0, left) / cost * (tries ? 0.9 : 1.0)));
            rows = std::min(rows, end - rowsDone_);
            cost = renderer->targetRowsArea(picture_.get(), shifted_, view, rowsDone_, rowsDone_ + rows,
                                            dirty_.left, dirty_.right);
        }
    }
    if (rows > 0)
        spent += renderer->drawIntoTargetRows(picture_.get(), shifted_, view, rowsDone_, rowsDone_ + rows,
                                              dirty_.left, dirty_.right);
    rowsDone_ += std::max(rows, 0);
    if (rowsDone_ < end) return false;
    pictureWhole_ = true;
    box_ = drawingBox_;
    resolution_ = drawingResolution_;
    pictureCurrent_ = true;
    rowsDone_ = -1;
    ++redraws_;
    return true;
}

}  // namespace engine
