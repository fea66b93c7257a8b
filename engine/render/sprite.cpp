#include "engine/render/sprite.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/render/texture.h"

namespace engine {

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

std::unique_ptr<Sprite> Sprite::create(const std::string& fileName) {
    auto sprite = std::make_unique<Sprite>();
    sprite->setTexture(fileName);
    return sprite;
}

std::unique_ptr<Sprite> Sprite::createWithTexture(Texture* texture) {
    auto sprite = std::make_unique<Sprite>();
    sprite->setTexture(texture);
    return sprite;
}

std::unique_ptr<Sprite> Sprite::create() { return std::make_unique<Sprite>(); }

void Sprite::setTexture(const std::string& fileName) {
    // The name is kept even when the picture is missing: inspection shows what the game asked for.
    Texture* texture = TextureCache::instance().get(fileName);
    texture_ = texture;
    fileName_ = fileName;
    setContentSize(texture ? Size(static_cast<float>(texture->width()), static_cast<float>(texture->height()))
                           : Size());
}

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    fileName_ = texture ? texture->name() : std::string();
    setContentSize(texture ? Size(static_cast<float>(texture->width()), static_cast<float>(texture->height()))
                           : Size());
}

namespace {
bool trimMargins = true;
}  // namespace

void Sprite::setTrimTransparentMargins(bool on) { trimMargins = on; }

void Sprite::collectTextures(std::vector<const Texture*>& out) const {
    if (texture_) out.push_back(texture_);
    Node::collectTextures(out);
}

void Sprite::draw(DrawList& list, const DrawState& state) {
    if (!texture_) return;
    const Size size = contentSize();
    if (size.width <= 0.0f || size.height <= 0.0f) return;
    const float alpha = std::clamp(state.opacity, 0.0f, 1.0f) * 255.0f;
    if (alpha < 0.5f) return;
    const Color3B tint = color();
    const Color4B c{tint.r, tint.g, tint.b, static_cast<uint8_t>(alpha + 0.5f)};

    // Texture rows run top to bottom; quad corners bottom-left, bottom-right, top-left, top-right.
    const int w = texture_->width(), h = texture_->height();
    const Texture::Coverage& shown = texture_->coverage();
    // Fully transparent margins change no pixel under these blends, so the quad shrinks to what
    // shows plus one texel (linear filtering reads one texel beyond a sample point, no further).
    const bool trim =
        trimMargins &&
        (blend_ == BlendMode::Normal || blend_ == BlendMode::Additive || blend_ == BlendMode::Erase) &&
        w > 0 && h > 0 && (shown.left > 0 || shown.top > 0 || shown.right < w || shown.bottom < h);
    if (!trim) {
        float u0 = 0.0f, u1 = 1.0f, vBottom = 1.0f, vTop = 0.0f;
        if (flipX_) std::swap(u0, u1);
        if (flipY_) std::swap(vBottom, vTop);
        list.addRect(texture_, blend_, globalZOrder(), state.world, size, c, u0, u1, vBottom, vTop);
        return;
    }
    if (shown.right <= shown.left || shown.bottom <= shown.top) return;  // nothing in it shows
    const int left = std::max(shown.left - 1, 0), right = std::min(shown.right + 1, w);
    const int top = std::max(shown.top - 1, 0), bottom = std::min(shown.bottom + 1, h);
    const float sx = size.width / static_cast<float>(w), sy = size.height / static_cast<float>(h);
    if (!shown.cellShows.empty()) {
        drawCells(list, state, c, left, top, right, bottom, sx, sy);
        return;
    }
    float u0 = static_cast<float>(left) / w, u1 = static_cast<float>(right) / w;
    float vBottom = static_cast<float>(bottom) / h, vTop = static_cast<float>(top) / h;
    // Node space of the kept box: x along the texels (mirrored when flipped), y up from the bottom row.
    float x0 = left * sx, x1 = right * sx;
    float y0 = (h - bottom) * sy, y1 = (h - top) * sy;
    if (flipX_) {
        std::swap(u0, u1);
        x0 = (w - right) * sx;
        x1 = (w - left) * sx;
    }
    if (flipY_) {
        std::swap(vBottom, vTop);
        y0 = top * sy;
        y1 = bottom * sy;
    }
    const AffineTransform& m = state.world;
    const Vertex quad[4] = {
        {m.apply({x0, y0}), {u0, vBottom}, c},
        {m.apply({x1, y0}), {u1, vBottom}, c},
        {m.apply({x0, y1}), {u0, vTop}, c},
        {m.apply({x1, y1}), {u1, vTop}, c},
    };
    list.addQuad(texture_, blend_, globalZOrder(), quad);
}

void Sprite::drawCells(DrawList& list, const DrawState& state, Color4B c, int left, int top, int right,
                       int bottom, float sx, float sy) {
    // A mostly empty picture (stars scattered over a sky) as one quad per run of cells that can
    // show, each row of cells in turn, within the box of what shows. Neighbouring quads share their
    // corners exactly, so the pixels are those of the whole quad.
    const Texture::Coverage& shown = texture_->coverage();
    constexpr int kCell = Texture::Coverage::kCell;
    const int w = texture_->width(), h = texture_->height();
    const AffineTransform& m = state.world;
    // Texel corner (tx, ty) as a vertex: its place in node space (mirrored when flipped; y up from
    // the bottom row) and its texture coordinate.
    auto corner = [&](int tx, int ty) {
        const float x = flipX_ ? static_cast<float>(w - tx) * sx : static_cast<float>(tx) * sx;
        const float y = flipY_ ? static_cast<float>(ty) * sy : static_cast<float>(h - ty) * sy;
        return Vertex{m.apply({x, y}), {static_cast<float>(tx) / w, static_cast<float>(ty) / h}, c};
    };
    for (int row = top / kCell; row * kCell < bottom && row < shown.cellRows; ++row) {
        const int ty0 = std::max(row * kCell, top), ty1 = std::min((row + 1) * kCell, bottom);
        int column = left / kCell;
        while (column * kCell < right && column < shown.cellColumns) {
            if (!shown.cellShows[static_cast<size_t>(row) * shown.cellColumns + column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column * kCell < right && column < shown.cellColumns &&
                   shown.cellShows[static_cast<size_t>(row) * shown.cellColumns + column])
                ++column;
            const int tx0 = std::max(first * kCell, left), tx1 = std::min(column * kCell, right);
            if (tx1 <= tx0 || ty1 <= ty0) continue;
            const Vertex quad[4] = {corner(tx0, ty1), corner(tx1, ty1), corner(tx0, ty0), corner(tx1, ty0)};
            list.addQuad(texture_, blend_, globalZOrder(), quad);
        }
    }
}

void Sprite::describe(nlohmann::json& out) const {
    out["picture"] = fileName_;
    out["flip_x"] = flipX_;
}

// --- frame animation -------------------------------------------------------------------------------

Animate::Animate(std::vector<std::string> frames, float delayPerFrame, bool restoreOriginal)
    : ActionInterval(std::max(0.0, static_cast<double>(delayPerFrame) * static_cast<double>(frames.size()))),
      frames_(std::move(frames)),
      delay_(delayPerFrame),
      restore_(restoreOriginal) {}

std::unique_ptr<Animate> Animate::create(std::vector<std::string> frames, float delayPerFrame,
                                         bool restoreOriginal) {
    // Load every frame now: a missing picture is reported once, when the animation is made.
    for (const std::string& frame : frames) TextureCache::instance().get(frame);
    return std::unique_ptr<Animate>(new Animate(std::move(frames), delayPerFrame, restoreOriginal));
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    original_ = sprite_ ? sprite_->fileName() : std::string();
    shown_ = -1;
}

void Animate::update(double t) {
    if (!sprite_ || frames_.empty()) return;
    const int count = static_cast<int>(frames_.size());
    if (t >= 1.0 && restore_) {
        if (shown_ != count) sprite_->setTexture(original_);
        shown_ = count;
        return;
    }
    int index = static_cast<int>(std::floor(t * count + 1e-9));
    index = std::clamp(index, 0, count - 1);
    if (index != shown_) {
        sprite_->setTexture(frames_[static_cast<size_t>(index)]);
        shown_ = index;
    }
}

FiniteActionPtr Animate::clone() const {
    return std::unique_ptr<Animate>(new Animate(frames_, delay_, restore_));
}

std::unique_ptr<Animate> Animate::reverse() const {
    std::vector<std::string> reversed(frames_.rbegin(), frames_.rend());
    return std::unique_ptr<Animate>(new Animate(std::move(reversed), delay_, restore_));
}

std::unique_ptr<FiniteTimeAction> makeFrameAnimation(const std::vector<std::string>& frames,
                                                     float delayPerFrame, bool restoreOriginal,
                                                     bool reversed) {
    std::unique_ptr<Animate> animation = Animate::create(frames, delayPerFrame, restoreOriginal);
    if (reversed) return animation->reverse();
    return animation;
}

}  // namespace engine
