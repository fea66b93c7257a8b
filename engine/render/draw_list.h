#pragma once
// What one frame draws: textured triangles in design points, collected by visiting the scene graph
// and then handed to the backend. Commands keep the scene-graph order; a non-zero global z moves a
// command against the whole frame (stable: equal global z keeps the visiting order).

#include <cstdint>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

class Texture;

enum class BlendMode {
    Normal,         // source alpha over (straight alpha)
    Premultiplied,  // ONE, ONE_MINUS_SRC_ALPHA
    Additive,       // SRC_ALPHA, ONE
    Erase,          // ZERO, ONE_MINUS_SRC_ALPHA on colour and alpha (render-texture eraser)
    Multiply,
};

struct Vertex {
    Vec2 position;  // design points, world space
    Vec2 uv;        // 0..1 in the texture
    Color4B color;  // straight alpha
};

struct DrawCommand {
    Texture* texture = nullptr;  // nullptr: untextured (solid colour)
    BlendMode blend = BlendMode::Normal;
    float globalZ = 0.0f;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;  // a multiple of 3
    uint64_t sequence = 0;
    bool frozen = false;  // drawn by a paused node (DrawList::setFrozen)
};

// Appends to `out` what of the `count` triangles (a multiple of 3) lies inside the rectangle
// (0, 0, view): a triangle wholly outside is dropped, one wholly inside is copied as it is, and one
// across an edge is cut to the rectangle (texture coordinates and colours follow the cut) and
// appended as a fan. The pixels inside are the same either way; the rasteriser just never sees the
// rest (a transition's ring scaled to 17 times the window would otherwise cover it 450 times).
// Returns the area kept, in square design points.
double clipTrianglesToView(const Vertex* in, uint32_t count, Size view, std::vector<Vertex>& out);

// The same for a convex polygon (corners in either turning order, at least three): what lies
// outside it is dropped, what crosses its edges is cut. Returns the area kept.
double clipTrianglesToConvex(const Vertex* in, uint32_t count, const std::vector<Vec2>& polygon,
                             std::vector<Vertex>& out);

// Whether the six vertices (a quad as DrawList::addQuad lays it out) lie over every point of the
// view (0, 0, view), whatever they paint there.
bool quadCoversView(const Vertex* v, Size view);

// The box round the positions of some vertices (design points).
struct TriangleBounds {
    float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
    void add(const Vertex* v, uint32_t count);
    bool empty() const { return right < left; }
    // Zero size when empty.
    Rect rect() const { return empty() ? Rect() : Rect(left, bottom, right - left, top - bottom); }
};

class DrawList;

// Where drawing may start in `list` (in its sorted order): at the last quad that paints the whole
// view (0, 0, view) fully opaquely, since nothing before it can show. {0, 0} when there is none.
struct DrawStart {
    size_t command = 0;
    uint32_t vertex = 0;  // within that command
};
DrawStart firstVisible(DrawList& list, Size view);
// Whether the six vertices at `at` are such a quad (what is drawn under it never shows).
bool coversViewAt(DrawList& list, DrawStart at, Size view);

class DrawList {
public:
    // Appends triangles (count a multiple of 3). Consecutive calls with the same texture, blend and
    // global z merge into one command.
    void addTriangles(Texture* texture, BlendMode blend, float globalZ, const Vertex* vertices,
                      uint32_t count);
    // Appends a quad given in the order bottom-left, bottom-right, top-left, top-right.
    void addQuad(Texture* texture, BlendMode blend, float globalZ, const Vertex quad[4]);
    // Appends the node-space rectangle (0, 0, size) under `world`, in one colour, with the texture
    // spanning u0..u1 left to right and vBottom..vTop bottom to top (swap them to flip).
    void addRect(Texture* texture, BlendMode blend, float globalZ, const AffineTransform& world, Size size,
                 Color4B color, float u0 = 0.0f, float u1 = 1.0f, float vBottom = 1.0f, float vTop = 0.0f);
    // Whether what is added from here on is drawn by a paused node (its actions, timers and
    // listeners stand still: a screen frozen under a popup). Only a hint that it will look the same
    // next frame: code may still move or change it. Commands of either kind never merge.
    void setFrozen(bool frozen) { frozen_ = frozen; }
    bool frozen() const { return frozen_; }

    // Cuts what was added since `fromVertex` (a vertexCount() taken earlier) to the convex
    // `polygon`, in commands whose global z is at most `maxGlobalZ`: for what is drawn under
    // something that hides everything outside the polygon (the round transition's ring).
    void clipToConvex(size_t fromVertex, const std::vector<Vec2>& polygon, float maxGlobalZ);
    size_t vertexCount() const { return vertices_.size(); }

    void clear();
    // Sees every batch of triangles any list is given (texture, vertices, count), for tools that
    // measure how large each picture is drawn; nullptr (the default) for none.
    using Observer = void (*)(const Texture* texture, const Vertex* vertices, uint32_t count);
    static void setObserver(Observer observer);
    // Commands in drawing order (sorted by global z, stable).
    const std::vector<DrawCommand>& sortedCommands();
    const std::vector<Vertex>& vertices() const { return vertices_; }
    size_t commandCount() const { return commands_.size(); }

private:
    std::vector<DrawCommand> commands_;
    std::vector<Vertex> vertices_;
    uint64_t sequence_ = 0;
    bool needsSort_ = false;
    bool frozen_ = false;
};

}  // namespace engine
