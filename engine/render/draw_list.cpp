#include "engine/render/draw_list.h"

#include <algorithm>

namespace engine {

void DrawList::addTriangles(Texture* texture, BlendMode blend, float globalZ, const Vertex* vertices,
                            uint32_t count) {
    if (count == 0) return;
    count -= count % 3;  // a partial triangle would shift every later one
    if (count == 0) return;
    if (!commands_.empty()) {
        DrawCommand& last = commands_.back();
        if (last.texture == texture && last.blend == blend && last.globalZ == globalZ &&
            last.firstVertex + last.vertexCount == vertices_.size()) {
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
    command.sequence = sequence_++;
    if (globalZ != 0.0f) needsSort_ = true;
    commands_.push_back(command);
    vertices_.insert(vertices_.end(), vertices, vertices + count);
}

void DrawList::addQuad(Texture* texture, BlendMode blend, float globalZ, const Vertex quad[4]) {
    const Vertex triangles[6] = {quad[0], quad[1], quad[2], quad[2], quad[1], quad[3]};
    addTriangles(texture, blend, globalZ, triangles, 6);
}

void DrawList::addRect(Texture* texture, BlendMode blend, float globalZ, const AffineTransform& world, Size size,
                       Color4B color, float u0, float u1, float vBottom, float vTop) {
    const Vertex quad[4] = {
        {world.apply({0.0f, 0.0f}), {u0, vBottom}, color},
        {world.apply({size.width, 0.0f}), {u1, vBottom}, color},
        {world.apply({0.0f, size.height}), {u0, vTop}, color},
        {world.apply({size.width, size.height}), {u1, vTop}, color},
    };
    addQuad(texture, blend, globalZ, quad);
}

void DrawList::clear() {
    commands_.clear();
    vertices_.clear();
    sequence_ = 0;
    needsSort_ = false;
}

const std::vector<DrawCommand>& DrawList::sortedCommands() {
    if (needsSort_) {
        std::stable_sort(commands_.begin(), commands_.end(),
                         [](const DrawCommand& a, const DrawCommand& b) {
                             if (a.globalZ != b.globalZ) return a.globalZ < b.globalZ;
                             return a.sequence < b.sequence;
                         });
        needsSort_ = false;
    }
    return commands_;
}

}  // namespace engine
