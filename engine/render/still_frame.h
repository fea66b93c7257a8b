#pragma once
// The first part of a frame's drawing that stays the same from frame to frame, kept as one picture.
//
// A screen frozen under a pause popup, or a backdrop drawn first and never moved, gives the same
// triangles frame after frame. Once the first part of the frame's sorted draw list (from where
// drawing starts, see firstVisible) has stood still for two frames and covers at least the view
// (kWorthArea: a backdrop alone is worth it, since copying it blends nothing and a popup opening
// over the screen then only adds to the picture), the renderer draws that part once into a picture of the
// view's pixel size and from then on copies the picture (one quad, no blending, no filtering) instead of
// drawing its triangles. That part begins on the cleared frame or on an opaque quad over the whole view, so
// the picture starts opaque and every blend gives there what it gives in the window: the pixels are the same.
// While the part grows (a popup's backdrop settles over the frozen screen), the picture is drawn further in
// place; when any of it changes, the picture is dropped, and the part before the change (which has stood
// still all along) goes into a new picture on that same frame if it is worth one.
//
// What paused nodes draw first (DrawList::setFrozen: the screen under a popup that has just opened)
// counts as still from its first frame, so the popup's first frames copy the frozen screen instead
// of drawing it whole. Being paused is only a hint (code may still move a paused node, a resumed
// parent may fade it): the picture is compared with each frame as always, and a picture taken on
// the hint alone that does not hold on the next frame turns the hint off until nothing paused is
// drawn first any more.
//
// A layer of one colour over the whole view straight after the still part (a popup's dimming
// layer, a picture of one colour or a fill) is not drawn into the picture but goes with its copy:
// the view is filled with what the layer adds and the picture added at one minus its opacity.
//
// A picture whose texture may have changed under the same triangles is not used: a texture
// re-uploaded, replaced at the same address, or any render target written to since (a drawing
// cache's picture, a render texture). One picture at most exists, view-sized (4 bytes a pixel), and
// it is let go after kReleaseAfter frames unused or with the renderer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/render/draw_list.h"

namespace engine {

class Texture;

// A copy of the triangles a list draws from a position on (in its sorted order), with each run's
// texture and blend: what a frame drew, to compare the next one with.
class DrawStream {
public:
    // Copies at most `maxVertices` vertices of `list` from `from` on.
    void assign(DrawList& list, DrawStart from, size_t maxVertices = SIZE_MAX);
    void clear();
    // How many vertices at the start of `list` from `from` on are the same as this stream's first
    // ones (whole triangles: same texture, blend, positions, texture coordinates and colours).
    size_t commonWith(DrawList& list, DrawStart from) const;
    // Whether `list` from `from` on begins with this stream's runs (the same textures, blends and
    // counts), and then the box (in design points) of the triangles that differ, as they were and
    // as they are: empty (zero size) when none does.
    bool changedBox(DrawList& list, DrawStart from, Rect& box) const;
    size_t size() const { return vertices_.size(); }
    // Each texture drawn, once.
    std::vector<Texture*> textures() const;

private:
    struct Run {
        Texture* texture;
        BlendMode blend;
        uint32_t count;
    };
    std::vector<Run> runs_;
    std::vector<Vertex> vertices_;
};

// The position `count` vertices after `from` in `list`'s sorted order (its end when fewer remain).
DrawStart advance(DrawList& list, DrawStart from, size_t count);
// The list's end, as a position.
DrawStart endOf(DrawList& list);
// Calls `visit` with each command's vertices between the positions `from` and `to` (`to` excluded).
template <typename Visit>
void forEachBetween(DrawList& list, DrawStart from, DrawStart to, Visit&& visit) {
    const std::vector<DrawCommand>& commands = list.sortedCommands();
    for (size_t i = from.command; i < commands.size() && i <= to.command; ++i) {
        const DrawCommand& command = commands[i];
        const uint32_t first = i == from.command ? from.vertex : 0;
        const uint32_t last =
            i == to.command ? std::min(to.vertex, command.vertexCount) : command.vertexCount;
        if (last > first) visit(command, list.vertices().data() + command.firstVertex + first, last - first);
    }
}

// The area of the view (in square points) that the triangles between `from` and `to` cover, each
// cut to the view, overlaps counted as often as they are drawn.
double areaBetween(DrawList& list, DrawStart from, DrawStart to, Size view);

// What the renderer keeps between frames for the still part (see the top of this file).
struct StillFrame {
    static constexpr int kStillFrames = 2;
    static constexpr double kWorthArea = 0.999;        // views: the least a new picture must replace
    static constexpr double kWorthAreaSoftware = 1.1;  // the same on SDL's software renderer
    static constexpr double kGrowArea = 0.1;           // views: the least worth drawing on into it
    static constexpr int kReleaseAfter = 120;          // frames
    // Views a frame may fill, what it draws into the picture included. A picture that would take
    // a frame past it is drawn over the next frames instead, a band of rows a frame within what is
    // left, while the frame is drawn as usual; it is copied once it is whole. A frame already past
    // it drawn as usual, or a screen frozen under a popup (which grows over it from its first
    // frames), draws its picture at once.
    static constexpr double kFrameBudget = 2.5;

    struct Held {
        Texture* texture;
        void* handle;
        std::string name;
        int width, height;
    };

    std::unique_ptr<Texture> picture;  // a render target of the view's pixel size
    DrawStream shown;                  // what the picture holds
    double shownArea = 0.0;            // its area in views
    int rowsDone = 0;                  // rows drawn, from the top (all of them once it is whole)
    bool clearing = false;             // drawn on the frame's clear (not on an opaque first quad)
    std::vector<Held> textures;        // the textures it was drawn from, as they were
    bool fromTargets = false;          // some of them are render targets
    uint64_t targetWrites = 0;         // render-target writes when it was last drawn
    Size view;
    int width = 0, height = 0;
    Color4B clear;

    bool takenOnFrozen = false;  // drawn into on the frame before on the paused nodes' word alone
    bool frozenSpoiled = false;  // such a picture did not hold: paused nodes must stand still too

    DrawStream last;                  // the frame before, from where its drawing started
    uint64_t targetWritesBefore = 0;  // render-target writes up to the frame before
    std::vector<size_t> stillFor = std::vector<size_t>(kStillFrames - 1, 0);  // the frames before's
    int unused = 0;

    ~StillFrame();
    // Everything holds looks at but the triangles themselves.
    bool sameSetting(Size view, int width, int height, Color4B clear, uint64_t targetWrites,
                     const std::function<bool(const Texture*)>& uploaded) const;
    // Whether the picture may stand for the frame's first shown.size() vertices from `start`.
    // `uploaded` says whether a texture is alive with a GPU copy (the ones it was drawn from may
    // have gone since: only those are looked at).
    bool holds(DrawList& list, DrawStart start, Size view, int width, int height, Color4B clear,
               uint64_t targetWrites, const std::function<bool(const Texture*)>& uploaded) const;
    // Whether it would, but for the triangles in `box` (see DrawStream::changedBox): drawing that
    // part again makes it hold.
    bool holdsApartFrom(DrawList& list, DrawStart start, Size view, int width, int height, Color4B clear,
                        uint64_t targetWrites, const std::function<bool(const Texture*)>& uploaded,
                        Rect& box) const;
    // Notes the textures shown draws (after drawing it into the picture): those `uploaded`, the
    // others drew nothing.
    void noteTextures(uint64_t targetWrites, const std::function<bool(const Texture*)>& uploaded);
};

}  // namespace engine
