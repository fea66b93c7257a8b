#pragma once
// A picture of a subtree that does not change, drawn as one quad instead of layer after layer.
//
//   engine::DrawingCache::enable(titleBoard);   // the board and its letters
//
// Each frame the subtree is still visited (in its own space, cheaply, into a private list); while
// that list comes out the same as on the frames before, the subtree's picture, drawn once into a
// render target, stands in for it (drawn over a few frames, a band of rows a frame, when it is
// larger than what a frame may spend on such pictures). Whatever changes under the node (a letter scaling in,
// a picture swapped, a child added) shows at once: the subtree is drawn as usual until it has stood still for
// two frames, then the picture is drawn again. The node's own position, scale and rotation move the picture
// and never invalidate it.
//
// The picture is used only where it gives the same pixels: the node fully opaque (flattening
// layers and then fading them is not the same as fading each layer), nothing under it ordered by
// global z, a renderer to draw with, and a subtree no larger than 4096 pixels a side. Elsewhere the
// node is drawn as usual.

#include <memory>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/node.h"
#include "engine/render/draw_list.h"

namespace engine {

class Texture;

class DrawingCache : public NodeDrawingCache {
public:
    static constexpr int kStillFrames = 2;
    // Views of the window that every cache together may fill in one frame drawing pictures; a
    // picture past it is drawn over the next frames, a band of rows (at least kLeastRows) a frame.
    static constexpr double kFrameShare = 0.12;
    static constexpr int kLeastRows = 8;

    // Gives `node` a drawing cache (nothing for nullptr).
    static void enable(Node* node);
    // Off: every cached node draws as usual (tests compare the two). On by default.
    static void setEnabled(bool on);
    ~DrawingCache() override;

    bool visit(Node& node, DrawList& list, const DrawState& parent) override;
    // Whether the last visit drew the picture (tests).
    bool showedPicture() const { return showedPicture_; }
    // The picture's render target (tests), nullptr before the first.
    Texture* picture() const { return picture_.get(); }
    // How many times the picture has been drawn (tests, statistics).
    int redraws() const { return redraws_; }

private:
    bool sameAsLast() const;
    // Lays out a new picture of the subtree at `resolution` (texels per point); false when it
    // cannot have one.
    bool startPicture(float resolution);
    // Draws the next rows of the picture being laid out; true once it is whole.
    bool drawBands();
    // A part of the picture in texels: columns left to right, rows top to bottom (ends excluded).
    struct Part {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    // Where the subtree now differs from the one the picture holds, laid out at `origin` and
    // `resolution` in a picture of width x height; false when it differs in more than places
    // (other pictures, blends or triangle counts).
    bool changedPart(Vec2 origin, float resolution, int width, int height, Part& part) const;

    DrawList local_;
    std::vector<Vertex> lastVertices_;
    std::vector<DrawCommand> lastCommands_;
    int stillFor_ = 0;
    std::unique_ptr<Texture> picture_;
    bool pictureCurrent_ = false;
    Rect box_;              // the subtree's extent in the node's space, with a one-texel border
    float resolution_ = 0;  // texels per point of the picture
    // The picture being drawn: its subtree moved to the target's origin, its box and resolution,
    // and the rows done (-1: none being drawn).
    DrawList shifted_;
    Rect drawingBox_;
    float drawingResolution_ = 0;
    int rowsDone_ = -1;
    // What the picture's texels hold (whole: all of it): the subtree as it was drawn into them,
    // and the part being drawn again.
    bool pictureWhole_ = false;
    std::vector<DrawCommand> pictureCommands_;
    std::vector<Vertex> pictureVertices_;
    Part dirty_;
    bool showedPicture_ = false;
    int redraws_ = 0;
};

}  // namespace engine
