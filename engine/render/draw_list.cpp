/*
 * Builds a frame's draw list and does the geometry on its triangles. Quads and rectangles are
 * turned into triangles and end up in one shared vertex array, over which each command describes a
 * range; neighbouring additions with the same state share a command. Sorting reorders the commands
 * and leaves the vertices where they are, so a command's range, not its position, says what it
 * draws. Clipping cuts triangles to a convex polygon or to the view and reports the area left. The
 * last functions search the sorted commands from the back for an opaque quad over the whole view,
 * before which nothing needs drawing.
 */
#include "engine/render/draw_list.h"

#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {
// One observer serves every DrawList in the process; nullptr means none.
DrawList::Observer observer = nullptr;
}  // namespace

void DrawList::setObserver(Observer newObserver) { observer = newObserver; }

void DrawList::addTriangles(Texture* texture, BlendMode blend, float globalZ, const Vertex* vertices,
                            uint32_t count) {
    if (count == 0) return;
    count -= count % 3;  // a partial triangle would shift every later one
    if (count == 0) return;
    // Told of each addition before merging, with the count already cut to whole triangles.
    if (observer) observer(texture, vertices, count);
    if (!commands_.empty()) {
        DrawCommand& last = commands_.back();
        // Merging needs equal state and a range that ends exactly at the end of the vertex array.
        // The last command can fail that second test after a sort, when it may no longer own the
        // newest vertices. Two quads that pass become one command of 12 vertices.
        if (last.texture == texture && last.blend == blend && last.globalZ == globalZ &&
            last.frozen == frozen_ && last.firstVertex + last.vertexCount == vertices_.size()) {
            vertices_.insert(vertices_.end(), vertices, vertices + count);
            last.vertexCount += count;
            return;
        }
    }
    DrawCommand command;
    command.texture = texture;
    command.blend = blend;
    command.globalZ = globalZ;
    command.firstVertex = static_cast<uint32_t>(vertices_.size());
    command.vertexCount = count;
    // The sequence number records the order of adding, which decides between commands of equal
    // globalZ when sorting.
    command.sequence = sequence_++;
    command.frozen = frozen_;
    // While every globalZ is zero, the order of adding is already the drawing order and no sort is
    // needed.
    if (globalZ != 0.0f) needsSort_ = true;
    commands_.push_back(command);
    vertices_.insert(vertices_.end(), vertices, vertices + count);
}

void DrawList::addQuad(Texture* texture, BlendMode blend, float globalZ, const Vertex quad[4]) {
    // Corners come as bottom-left, bottom-right, top-left, top-right. The second triangle starts
    // with the shared edge reversed, so both turn the same way; quadCoversView recognises a quad
    // by these repeated corners, so the order must match there.
    const Vertex triangles[6] = {quad[0], quad[1], quad[2], quad[2], quad[1], quad[3]};
    addTriangles(texture, blend, globalZ, triangles, 6);
}

void DrawList::addRect(Texture* texture, BlendMode blend, float globalZ, const AffineTransform& world,
                       Size size, Color4B color, float u0, float u1, float vBottom, float vTop) {
    // The corners are transformed one by one, so a rotated or skewed rectangle comes out right.
    // vBottom belongs to local y = 0 and vTop to y = height.
    const Vertex quad[4] = {
        {world.apply({0.0f, 0.0f}), {u0, vBottom}, color},
        {world.apply({size.width, 0.0f}), {u1, vBottom}, color},
        {world.apply({0.0f, size.height}), {u0, vTop}, color},
        {world.apply({size.width, size.height}), {u1, vTop}, color},
    };
    addQuad(texture, blend, globalZ, quad);
}

// Also ends the frozen state and restarts the sequence, so nothing of the previous frame reaches
// the next.
void DrawList::clear() {
    commands_.clear();
    vertices_.clear();
    sequence_ = 0;
    needsSort_ = false;
    frozen_ = false;
}

const std::vector<DrawCommand>& DrawList::sortedCommands() {
    if (needsSort_) {
        std::stable_sort(commands_.begin(), commands_.end(), [](const DrawCommand& a, const DrawCommand& b) {
            // Exact comparison of globalZ keeps this a strict ordering; the sequence settles ties,
            // so equal depths draw in the order they were added.
            if (a.globalZ != b.globalZ) return a.globalZ < b.globalZ;
            return a.sequence < b.sequence;
        });
        needsSort_ = false;
    }
    return commands_;
}

}  // namespace engine

namespace engine {
namespace {

// The point a fraction t of the way from a to b, texture coordinates and colours included.
Vertex between(const Vertex& a, const Vertex& b, float t) {
    auto mix = [t](float u, float v) { return u + (v - u) * t; };
    auto mixByte = [t](uint8_t u, uint8_t v) {
        // The difference is taken in float so that falling channels work: 200 to 100 at t = 0.25
        // gives 175.
        return static_cast<uint8_t>(std::lround(u + (static_cast<float>(v) - u) * t));
    };
    Vertex out;
    out.position = {mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)};
    out.uv = {mix(a.uv.x, b.uv.x), mix(a.uv.y, b.uv.y)};
    out.color = {mixByte(a.color.r, b.color.r), mixByte(a.color.g, b.color.g), mixByte(a.color.b, b.color.b),
                 mixByte(a.color.a, b.color.a)};
    return out;
}

// The ends of an edge in a fixed order, so that the two triangles sharing it get bit-identical
// cut points and no seam opens.
void orderEnds(Vertex& a, Vertex& b) {
    auto key = [](const Vertex& v) { return std::make_pair(v.position.x, v.position.y); };
    if (key(b) < key(a)) std::swap(a, b);
}

// Where the segment a-b crosses the line `value` on axis `axis` (0: x, 1: y).
Vertex crossing(Vertex a, Vertex b, int axis, float value) {
    orderEnds(a, b);
    const float pa = axis == 0 ? a.position.x : a.position.y;
    const float pb = axis == 0 ? b.position.x : b.position.y;
    // From x = -10 to x = 30 with the line at 0, t is 10 / 40 = 0.25. The equal case avoids a
    // division by zero.
    Vertex out = between(a, b, pb == pa ? 0.0f : (value - pa) / (pb - pa));
    // Set to the exact line value, so that rounding cannot leave the cut point slightly outside
    // the edge it was cut to.
    if (axis == 0)
        out.position.x = value;
    else
        out.position.y = value;
    return out;
}

// One Sutherland-Hodgman step: keeps the part of `polygon` on the inside of one edge.
int clipAgainst(const Vertex* polygon, int n, int axis, float value, bool keepBelow, Vertex* out) {
    // Points on the line count as inside, so a polygon that only touches it is not cut there.
    auto inside = [&](const Vertex& v) {
        const float p = axis == 0 ? v.position.x : v.position.y;
        return keepBelow ? p <= value : p >= value;
    };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const Vertex& current = polygon[i];
        const Vertex& next = polygon[(i + 1) % n];
        const bool currentIn = inside(current);
        const bool nextIn = inside(next);
        // Each corner inside is kept, and a crossing is added wherever an edge changes sides. A
        // convex polygon gains at most one corner per step, so `out` needs room for n + 1 and must
        // not be `polygon` itself. An empty polygon gives 0.
        if (currentIn) out[m++] = current;
        if (currentIn != nextIn) out[m++] = crossing(current, next, axis, value);
    }
    return m;
}

// Shoelace formula, in double to limit rounding; the absolute value makes the turning direction
// irrelevant. The triangle (0,0), (4,0), (0,3) sums to 12, so its area is 6.
double polygonArea(const Vertex* polygon, int n) {
    double twice = 0.0;
    for (int i = 0; i < n; ++i) {
        const Vec2 a = polygon[i].position;
        const Vec2 b = polygon[(i + 1) % n].position;
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::abs(twice) / 2.0;
}

// A polygon edge from `from` to `to`; the inside is on its left (the polygon turns left).
struct Edge {
    Vec2 from, to;
    // Positive to the left of the edge, negative to the right, zero on its line. The value grows
    // with the edge's length, so it serves for its sign and for ratios along one edge, not as a
    // distance.
    float side(const Vec2& p) const {
        return (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x);
    }
};

// One Sutherland-Hodgman step against a slanted edge.
void clipAgainstEdge(const std::vector<Vertex>& polygon, const Edge& edge, std::vector<Vertex>& out) {
    out.clear();
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Vertex& current = polygon[i];
        const Vertex& next = polygon[(i + 1) % n];
        const bool currentIn = edge.side(current.position) >= 0.0f;
        const bool nextIn = edge.side(next.position) >= 0.0f;
        if (currentIn) out.push_back(current);
        if (currentIn != nextIn) {
            Vertex a = current, b = next;
            orderEnds(a, b);
            const float sa = edge.side(a.position), sb = edge.side(b.position);
            // The side values change linearly along the segment: 6 and -2 put the cut at 6 / 8 =
            // 0.75 of the way. One is negative and the other is not, so the divisor is never zero.
            out.push_back(between(a, b, sa / (sa - sb)));
        }
    }
}

}  // namespace

// Appends the parts of the triangles inside the polygon to `out` and returns their area. The
// polygon must be convex, because a point counts as inside only when it is on the inner side of
// every edge. Fewer than three corners enclose nothing, so no triangle is kept.
double clipTrianglesToConvex(const Vertex* in, uint32_t count, const std::vector<Vec2>& polygon,
                             std::vector<Vertex>& out) {
    const size_t n = polygon.size();
    if (n < 3) return 0.0;
    double twice = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = polygon[i], b = polygon[(i + 1) % n];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    std::vector<Edge> edges;
    edges.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // A negative signed area means the polygon turns right; its edges are then reversed so
        // that the inside lies on the left, as Edge expects.
        if (twice >= 0.0)
            edges.push_back({polygon[i], polygon[(i + 1) % n]});
        else
            edges.push_back({polygon[(i + 1) % n], polygon[i]});
    }
    double area = 0.0;
    std::vector<Vertex> a, b;
    for (uint32_t t = 0; t + 3 <= count; t += 3) {
        const Vertex* tri = in + t;
        bool inside = true, outside = false;
        for (const Edge& edge : edges) {
            const float s0 = edge.side(tri[0].position), s1 = edge.side(tri[1].position),
                        s2 = edge.side(tri[2].position);
            // All three corners beyond one edge prove a miss. A triangle that passes diagonally by
            // a corner is not caught here, but the cuts below leave nothing of it.
            if (s0 < 0.0f && s1 < 0.0f && s2 < 0.0f) {
                outside = true;
                break;
            }
            if (s0 < 0.0f || s1 < 0.0f || s2 < 0.0f) inside = false;
        }
        if (outside) continue;
        // Wholly inside: the vertices are copied unchanged, without the rounding of a cut.
        if (inside) {
            out.insert(out.end(), tri, tri + 3);
            area += polygonArea(tri, 3);
            continue;
        }
        a.assign(tri, tri + 3);
        // Each cut takes the result of the one before; the swap reuses both buffers from triangle
        // to triangle.
        for (const Edge& edge : edges) {
            clipAgainstEdge(a, edge, b);
            a.swap(b);
            if (a.size() < 3) break;
        }
        if (a.size() < 3) continue;
        // Cutting a triangle by straight edges leaves it convex, so a fan from the first corner
        // fills it: five corners make three triangles.
        for (size_t k = 1; k + 1 < a.size(); ++k) {
            out.push_back(a[0]);
            out.push_back(a[k]);
            out.push_back(a[k + 1]);
        }
        area += polygonArea(a.data(), static_cast<int>(a.size()));
    }
    return area;
}

// Cuts what was added from `fromVertex` on, a vertex count taken earlier between two additions and
// so on a triangle boundary. Commands above maxGlobalZ stay whole. Cutting changes vertex counts,
// so the whole array is rebuilt and each command gets its new range; sequence numbers stay, which
// keeps the drawing order.
void DrawList::clipToConvex(size_t fromVertex, const std::vector<Vec2>& polygon, float maxGlobalZ) {
    if (fromVertex >= vertices_.size()) return;
    std::vector<Vertex> rebuilt;
    rebuilt.reserve(vertices_.size());
    std::vector<DrawCommand> kept;
    kept.reserve(commands_.size());
    for (DrawCommand command : commands_) {
        const Vertex* first = vertices_.data() + command.firstVertex;
        // Merging can leave one command on both sides of the mark: starting at vertex 6 with 12
        // vertices and a mark of 12, its first 6 are copied as they are and the other 6 are cut.
        const uint32_t before = command.firstVertex >= fromVertex
                                    ? 0
                                    : static_cast<uint32_t>(std::min<size_t>(
                                          command.vertexCount, fromVertex - command.firstVertex));
        const size_t start = rebuilt.size();
        rebuilt.insert(rebuilt.end(), first, first + before);
        if (command.globalZ <= maxGlobalZ) {
            clipTrianglesToConvex(first + before, command.vertexCount - before, polygon, rebuilt);
            // Cut to a shape that changes from frame to frame: no longer drawn as the node stands.
            if (before < command.vertexCount) command.frozen = false;
        } else {
            rebuilt.insert(rebuilt.end(), first + before, first + command.vertexCount);
        }
        command.firstVertex = static_cast<uint32_t>(start);
        command.vertexCount = static_cast<uint32_t>(rebuilt.size() - start);
        // Commands with nothing left are dropped.
        if (command.vertexCount > 0) kept.push_back(command);
    }
    commands_ = std::move(kept);
    vertices_ = std::move(rebuilt);
}

// Same contract as clipTrianglesToConvex, for the upright rectangle from (0, 0) to the view's
// size. In a 100 x 100 view, the triangle (50,50), (150,50), (50,90) is cut at x = 100 to four
// corners, giving two triangles with an area of 1500 out of 2000.
double clipTrianglesToView(const Vertex* in, uint32_t count, Size view, std::vector<Vertex>& out) {
    const float w = view.width;
    const float h = view.height;
    double area = 0.0;
    for (uint32_t t = 0; t + 3 <= count; t += 3) {
        const Vertex* tri = in + t;
        float minX = tri[0].position.x, maxX = minX, minY = tri[0].position.y, maxY = minY;
        for (int k = 1; k < 3; ++k) {
            minX = std::min(minX, tri[k].position.x);
            maxX = std::max(maxX, tri[k].position.x);
            minY = std::min(minY, tri[k].position.y);
            maxY = std::max(maxY, tri[k].position.y);
        }
        // A bounding box that only touches the view has no area inside, hence the inclusive
        // comparisons.
        if (maxX <= 0.0f || maxY <= 0.0f || minX >= w || minY >= h) continue;
        if (minX >= 0.0f && minY >= 0.0f && maxX <= w && maxY <= h) {
            out.insert(out.end(), tri, tri + 3);
            area += polygonArea(tri, 3);
            continue;
        }
        // A triangle has at most 3 + 4 corners after four cuts.
        Vertex a[8], b[8];
        int n = 3;
        std::copy(tri, tri + 3, a);
        // Left, right, bottom, top, passing the polygon between the two buffers; after the even
        // number of cuts the result is back in `a`.
        n = clipAgainst(a, n, 0, 0.0f, false, b);
        n = clipAgainst(b, n, 0, w, true, a);
        n = clipAgainst(a, n, 1, 0.0f, false, b);
        n = clipAgainst(b, n, 1, h, true, a);
        if (n < 3) continue;
        for (int k = 1; k + 1 < n; ++k) {
            out.push_back(a[0]);
            out.push_back(a[k]);
            out.push_back(a[k + 1]);
        }
        area += polygonArea(a, n);
    }
    return area;
}

// Widens the bounds already held, so several calls build the box of all their vertices; a count of
// 0 leaves it as it was.
void TriangleBounds::add(const Vertex* v, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        left = std::min(left, v[i].position.x);
        right = std::max(right, v[i].position.x);
        bottom = std::min(bottom, v[i].position.y);
        top = std::max(top, v[i].position.y);
    }
}

// Expects the six vertices in addQuad's order; anything else returns false, which only costs the
// saving of skipping what lies beneath.
bool quadCoversView(const Vertex* v, Size view) {
    if (!(v[2].position == v[3].position) || !(v[1].position == v[4].position)) return false;
    // Corners in order around the quad: bottom-left, bottom-right, top-right, top-left.
    const Vec2 corners[4] = {v[0].position, v[1].position, v[5].position, v[2].position};
    const Vec2 view4[4] = {{0, 0}, {view.width, 0}, {view.width, view.height}, {0, view.height}};
    // The view is covered when its four corners lie on the same side of all four edges, whichever
    // way the quad turns, so mirrored quads pass too. A quad from (0,0) to (200,100) over a 100 x
    // 100 view gives only zero or positive values and covers it.
    int sign = 0;
    for (int e = 0; e < 4; ++e) {
        const Vec2 a = corners[e], b = corners[(e + 1) % 4];
        for (const Vec2& p : view4) {
            const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            const int s = cross > 0.0f ? 1 : cross < 0.0f ? -1 : 0;
            if (s == 0) continue;  // on the edge still counts as covered
            if (sign == 0)
                sign = s;
            else if (s != sign)
                return false;
        }
    }
    // Still zero when every product was zero, as for a quad shrunk to a point, which covers
    // nothing.
    return sign != 0;
}

namespace {

// Whether the six vertices paint every pixel of the view with something fully opaque: then
// nothing drawn before them can show.
bool coversViewOpaquely(const Vertex* v, const Texture* texture, BlendMode blend, Size view) {
    if (blend != BlendMode::Normal) return false;
    // Without a texture the vertex colours alone decide. Render targets are refused whatever their
    // coverage says.
    if (texture && (!texture->coverage().opaque || texture->isRenderTarget)) return false;
    for (int i = 0; i < 6; ++i) {
        // Every corner needs full alpha, since a lower one would fade part of the quad; texture
        // coordinates outside 0 to 1 are refused because they reach past the picture.
        if (v[i].color.a != 255) return false;
        if (texture && (v[i].uv.x < 0.0f || v[i].uv.x > 1.0f || v[i].uv.y < 0.0f || v[i].uv.y > 1.0f))
            return false;
    }
    return quadCoversView(v, view);
}

}  // namespace

// Searches from the last thing drawn backwards, so the first hit is the topmost full cover. The
// result holds the command's index in sorted order and the vertex offset within that command; the
// default DrawStart is returned when nothing covers the view.
DrawStart firstVisible(DrawList& list, Size view) {
    const std::vector<DrawCommand>& commands = list.sortedCommands();
    const std::vector<Vertex>& vertices = list.vertices();
    for (size_t i = commands.size(); i-- > 0;) {
        const DrawCommand& command = commands[i];
        // Quads are read in groups of six from the command's start, so other counts are passed
        // over.
        if (command.vertexCount % 6 != 0) continue;
        const Vertex* first = vertices.data() + command.firstVertex;
        for (uint32_t q = command.vertexCount; q >= 6; q -= 6) {
            if (coversViewOpaquely(first + q - 6, command.texture, command.blend, view)) return {i, q - 6};
        }
    }
    return {};
}

// Tests a single known place instead of searching the list. A place beyond the commands, beyond
// the command's vertices or off a quad boundary gives false, so a position from an earlier list
// can be passed in.
bool coversViewAt(DrawList& list, DrawStart at, Size view) {
    const std::vector<DrawCommand>& commands = list.sortedCommands();
    if (at.command >= commands.size()) return false;
    const DrawCommand& command = commands[at.command];
    if (command.vertexCount % 6 != 0 || at.vertex % 6 != 0 || at.vertex + 6 > command.vertexCount)
        return false;
    return coversViewOpaquely(list.vertices().data() + command.firstVertex + at.vertex, command.texture,
                              command.blend, view);
}

}  // namespace engine
