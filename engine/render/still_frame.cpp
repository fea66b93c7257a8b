/*
 * Keeps a copy of the triangles a frame drew and decides whether a later frame still draws the
 * same ones, so that one stored picture can stand for them. A stream holds runs (texture, blend,
 * vertex count) beside one flat vertex array; the counts add up to the array's size, and
 * comparisons walk both in step with the draw list. StillFrame first checks everything around the
 * triangles, then asks its stream about the triangles themselves. noteTextures records the texture
 * state those checks rely on, so it has to follow each drawing into the picture.
 */
#include "engine/render/still_frame.h"

#include <algorithm>
#include <cstring>

#include "engine/render/texture.h"

namespace engine {

// Clearing leaves both vectors' capacity in place, so refilling with a similar amount needs no new
// memory.
void DrawStream::clear() {
    runs_.clear();
    vertices_.clear();
}

void DrawStream::assign(DrawList& list, DrawStart from, size_t maxVertices) {
    clear();
    forEachBetween(list, from, endOf(list),
                   [&](const DrawCommand& command, const Vertex* first, uint32_t count) {
                       // Once the limit is reached room is 0 and the remaining commands are passed
                       // over. With a limit of 9, commands of 6 and 6 vertices are stored as 6 and
                       // 3.
                       const size_t room = maxVertices - vertices_.size();
                       if (room == 0) return;
                       count = static_cast<uint32_t>(std::min<size_t>(count, room));
                       // Neighbouring commands with equal texture and blend join into one run, so
                       // the comparison does not depend on how the list was split: commands of 6
                       // and 12 vertices become a run of 18.
                       if (!runs_.empty() && runs_.back().texture == command.texture &&
                           runs_.back().blend == command.blend)
                           runs_.back().count += count;
                       else
                           runs_.push_back({command.texture, command.blend, count});
                       vertices_.insert(vertices_.end(), first, first + count);
                   });
}

size_t DrawStream::commonWith(DrawList& list, DrawStart from) const {
    size_t common = 0, run = 0;
    uint32_t inRun = 0;
    bool differs = false;
    forEachBetween(list, from, endOf(list),
                   [&](const DrawCommand& command, const Vertex* first, uint32_t count) {
                       uint32_t offset = 0;
                       while (!differs && offset < count && run < runs_.size()) {
                           const Run& r = runs_[run];
                           if (r.texture != command.texture || r.blend != command.blend) {
                               differs = true;
                               return;
                           }
                           // Commands and runs may end at different places, so each step compares
                           // only up to the nearer end. A command of 18 against a run of 6 takes 6
                           // and goes on with the next run.
                           const uint32_t n = std::min(count - offset, r.count - inRun);
                           const Vertex* mine = vertices_.data() + common;
                           if (std::memcmp(first + offset, mine, n * sizeof(Vertex)) != 0) {
                               uint32_t same = 0;
                               // Needs no bound: the block comparison has just found a difference
                               // among these n vertices, so the loop stops before passing them.
                               while (std::memcmp(first + offset + same, mine + same, sizeof(Vertex)) == 0)
                                   ++same;
                               common += same;
                               differs = true;
                               return;
                           }
                           common += n;
                           offset += n;
                           inRun += n;
                           if (inRun == r.count) {
                               ++run;
                               inRun = 0;
                           }
                       }
                       if (run >= runs_.size()) differs = true;  // nothing more to compare with
                   });
    // A triangle that differs only in its second or third vertex does not count: 100 equal
    // vertices give 99.
    return common - common % 3;
}

std::vector<Texture*> DrawStream::textures() const {
    std::vector<Texture*> out;
    for (const Run& run : runs_)
        if (run.texture && std::find(out.begin(), out.end(), run.texture) == out.end())
            out.push_back(run.texture);
    return out;
}

// A count that ends exactly on a command's end gives the start of the next command. With two
// commands of 6 vertices, 6 from the start gives {1, 0} and 8 gives {1, 2}.
DrawStart advance(DrawList& list, DrawStart from, size_t count) {
    const std::vector<DrawCommand>& commands = list.sortedCommands();
    DrawStart at = from;
    while (at.command < commands.size()) {
        const uint32_t left =
            commands[at.command].vertexCount - std::min(at.vertex, commands[at.command].vertexCount);
        if (count < left) return {at.command, static_cast<uint32_t>(at.vertex + count)};
        count -= left;
        at = {at.command + 1, 0};
    }
    return at;
}

DrawStart endOf(DrawList& list) { return {list.sortedCommands().size(), 0}; }

double areaBetween(DrawList& list, DrawStart from, DrawStart to, Size view) {
    double area = 0.0;
    std::vector<Vertex> kept;
    forEachBetween(list, from, to, [&](const DrawCommand&, const Vertex* first, uint32_t count) {
        // The clipped triangles are scratch output; only the returned area is summed, and one
        // buffer serves all the commands.
        kept.clear();
        area += clipTrianglesToView(first, count, view, kept);
    });
    return area;
}

// Defined here, where Texture is a complete type, because destroying the unique_ptr to it needs
// that; the header only declares the class.
StillFrame::~StillFrame() = default;

// Walks like commonWith but carries on past triangles that differ, as long as textures, blends and
// counts still match.
bool DrawStream::changedBox(DrawList& list, DrawStart from, Rect& box) const {
    size_t run = 0, done = 0;
    uint32_t inRun = 0;
    bool same = true;
    TriangleBounds bounds;
    auto reach = [&](const Vertex* v) { bounds.add(v, 3); };
    forEachBetween(list, from, endOf(list),
                   [&](const DrawCommand& command, const Vertex* first, uint32_t count) {
                       uint32_t offset = 0;
                       while (same && offset < count && run < runs_.size()) {
                           const Run& r = runs_[run];
                           if (r.texture != command.texture || r.blend != command.blend) {
                               same = false;
                               return;
                           }
                           const uint32_t n = std::min(count - offset, r.count - inRun);
                           // Runs hold whole triangles, and so does every command.
                           if (n % 3 != 0) {
                               same = false;
                               return;
                           }
                           const Vertex* mine = vertices_.data() + done;
                           for (uint32_t t = 0; t < n; t += 3) {
                               if (std::memcmp(first + offset + t, mine + t, 3 * sizeof(Vertex)) == 0)
                                   continue;
                               // Both versions go into the box: the old place has to be redrawn as
                               // well as the new one when a triangle moves.
                               reach(first + offset + t);
                               reach(mine + t);
                           }
                           done += n;
                           offset += n;
                           inRun += n;
                           if (inRun == r.count) {
                               ++run;
                               inRun = 0;
                           }
                       }
                   });
    // A list that ends before the stream does fails here, while extra triangles after it are fine.
    // The box is written only on success.
    if (!same || done != vertices_.size()) return false;
    box = bounds.rect();
    return true;
}

bool StillFrame::sameSetting(Size viewSize, int pixelWidth, int pixelHeight, Color4B clearColor,
                             uint64_t writes, const std::function<bool(const Texture*)>& uploaded) const {
    if (!picture || shown.size() == 0 || width != pixelWidth || height != pixelHeight ||
        !(view == viewSize) || !(clear == clearColor))
        return false;
    // The write count covers render targets as a whole, so a write to any of them rejects a
    // picture drawn from even one.
    if (fromTargets && writes != targetWrites) return false;
    for (const Held& held : textures) {
        const Texture* t = held.texture;
        // Has to come before anything reads through t: the texture may have been destroyed, and
        // until this passes the pointer is only a key.
        if (!uploaded(t)) return false;
        if (t->backendHandle != held.handle || (held.handle && t->pixels_dirty_) ||
            t->width() != held.width || t->height() != held.height || t->name() != held.name)
            return false;
    }
    return true;
}

// On a mismatch of setting the triangles are not compared and the box stays as it was. True with
// an empty box means nothing differs.
bool StillFrame::holdsApartFrom(DrawList& list, DrawStart start, Size viewSize, int pixelWidth,
                                int pixelHeight, Color4B clearColor, uint64_t writes,
                                const std::function<bool(const Texture*)>& uploaded, Rect& box) const {
    return sameSetting(viewSize, pixelWidth, pixelHeight, clearColor, writes, uploaded) &&
           shown.changedBox(list, start, box);
}

// The stream must hold whole triangles: commonWith rounds down to a multiple of 3, so a stream of
// 10 vertices could never match its own size.
bool StillFrame::holds(DrawList& list, DrawStart start, Size viewSize, int pixelWidth, int pixelHeight,
                       Color4B clearColor, uint64_t writes,
                       const std::function<bool(const Texture*)>& uploaded) const {
    // The same address may hold another picture now, or the same one changed: it would have to
    // be uploaded again, which drawing it from the picture never does (see sameSetting).
    return sameSetting(viewSize, pixelWidth, pixelHeight, clearColor, writes, uploaded) &&
           shown.commonWith(list, start) == shown.size();
}

void StillFrame::noteTextures(uint64_t writes, const std::function<bool(const Texture*)>& uploaded) {
    textures.clear();
    fromTargets = false;
    for (Texture* t : shown.textures()) {
        if (!uploaded(t)) continue;  // never drawn: its triangles all lie outside the view
        // The name is copied, so it can still be compared after another texture has taken this
        // address.
        textures.push_back({t, t->backendHandle, t->name(), t->width(), t->height()});
        fromTargets = fromTargets || t->isRenderTarget;
    }
    // Stored in either case, but sameSetting looks at it only when fromTargets is set.
    targetWrites = writes;
}

}  // namespace engine
