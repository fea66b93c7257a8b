#pragma once
// An off-screen picture that nodes are drawn into, shown like a sprite (anchor 0.5, 0.5; content
// size = its size in points, one pixel per point).
//
// Drawing into it:
//   rt->begin();  (or rt->beginWithClear(r, g, b, a))
//   rt->visitNode(sprite);   any node or layer, drawn with its own transform as if its parent sat
//                            at the render texture's origin (so a window-sized render texture
//                            shows a node at the window position it would have on screen)
//   rt->end();               the drawing happens here, at once
// A sprite with BlendMode::Erase drawn into it cuts transparent holes (the mop's eraser).
//
// Contents live on the GPU (premultiplied alpha) and need the renderer (SdlRenderer): without one
// drawing is skipped with one log line and the picture stays transparent.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/render/draw_list.h"

namespace engine {

class Texture;

class RenderTexture : public Node {
public:
    RenderTexture();
    ~RenderTexture() override;
    // A transparent render texture of width x height points. nullptr for a non-positive size.
    static std::unique_ptr<RenderTexture> create(int width, int height);

    void begin();
    void beginWithClear(float r, float g, float b, float a);  // 0..1, straight alpha
    void visitNode(Node* node);
    void end();
    bool isDrawing() const { return drawing_; }

    // Fills the whole picture now (outside or inside begin/end).
    void clear(float r, float g, float b, float a);

    // The picture's pixels as straight-alpha RGBA, top row first (width * height * 4 bytes).
    // Empty when there is no renderer.
    std::vector<uint8_t> readPixels();
    // Writes the picture as PNG into FileUtils' writable folder; false (and a log line) on failure.
    // `fileName` must be a plain file name: folders and ".." are refused.
    bool saveToPNG(const std::string& fileName);
    // Full path the last successful saveToPNG wrote.
    const std::string& lastSavedPath() const { return lastSaved_; }

    // Only `part` (in points, from the bottom-left corner) is drawn on screen: whoever draws into
    // the picture knows nothing shows outside it (it is transparent there), and the rest costs no
    // fill. A part that leaves nothing out (the default) draws the whole picture.
    void setDrawnPart(const Rect& part);
    const Rect& drawnPart() const { return drawnPart_; }

    Texture* texture() const { return texture_.get(); }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }

    void draw(DrawList& list, const DrawState& state) override;
    const char* typeName() const override { return "RenderTexture"; }

private:
    bool ensureTarget();
    void flush();
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<Texture> texture_;
    DrawList pending_;
    bool drawing_ = false;
    bool hasClear_ = false;
    Color4B clearColor_;
    bool warnedNoRenderer_ = false;
    Rect drawnPart_;  // empty: the whole picture
    std::string lastSaved_;
};

}  // namespace engine
