#pragma once
// A picture on screen: content size = picture size, anchor (0.5, 0.5).
// A sprite made from a missing picture has size 0, draws nothing, and still works as a node.

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/node.h"
#include "engine/render/draw_list.h"

namespace engine {

class Texture;

class Sprite : public Node {
public:
    Sprite();
    static std::unique_ptr<Sprite> create(const std::string& fileName);
    static std::unique_ptr<Sprite> createWithTexture(Texture* texture);
    static std::unique_ptr<Sprite> create();  // empty

    // Replaces the picture by file name (a missing one leaves the sprite empty, size 0).
    void setTexture(const std::string& fileName);
    void setTexture(Texture* texture);
    Texture* texture() const { return texture_; }
    // The file the sprite's picture came from ("" for none).
    const std::string& fileName() const { return fileName_; }

    void setFlippedX(bool flipped) override { flipX_ = flipped; }
    void setFlippedY(bool flipped) override { flipY_ = flipped; }
    bool isFlippedX() const override { return flipX_; }
    bool isFlippedY() const override { return flipY_; }

    void setBlendMode(BlendMode blend) { blend_ = blend; }
    // On (the default): a picture's fully transparent margins are left out of its quad, which
    // changes no pixel (see draw). Off draws every quad whole (tests compare the two).
    static void setTrimTransparentMargins(bool on);
    BlendMode blendMode() const { return blend_; }

    void draw(DrawList& list, const DrawState& state) override;
    void collectTextures(std::vector<const Texture*>& out) const override;
    const char* typeName() const override { return "Sprite"; }
    void describe(nlohmann::json& out) const override;

private:
    // Draws the kept box [left, right) x [top, bottom) (texels) cell by cell (Texture::Coverage).
    void drawCells(DrawList& list, const DrawState& state, Color4B c, int left, int top, int right,
                   int bottom, float sx, float sy);

    Texture* texture_ = nullptr;
    std::string fileName_;
    bool flipX_ = false;
    bool flipY_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

// Frame animation: shows each picture for `delayPerFrame` seconds, frame i during
// [i * delay, (i + 1) * delay). Restores the picture the sprite had when the animation started at
// the end when `restoreOriginal` is set. Runs only on sprites (other targets just wait it out).
// A frame whose picture is missing logs once (when the animation is made) and shows an empty
// sprite for its time.
class Animate : public ActionInterval {
public:
    static std::unique_ptr<Animate> create(std::vector<std::string> frames, float delayPerFrame,
                                           bool restoreOriginal);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    FiniteActionPtr clone() const override;
    // The same frames in the opposite order.
    std::unique_ptr<Animate> reverse() const;
    const std::vector<std::string>& frames() const { return frames_; }

private:
    Animate(std::vector<std::string> frames, float delayPerFrame, bool restoreOriginal);
    std::vector<std::string> frames_;
    float delay_;
    bool restore_;
    Sprite* sprite_ = nullptr;
    std::string original_;
    int shown_ = -1;
};

std::unique_ptr<FiniteTimeAction> makeFrameAnimation(const std::vector<std::string>& frames,
                                                     float delayPerFrame, bool restoreOriginal,
                                                     bool reversed = false);

}  // namespace engine
