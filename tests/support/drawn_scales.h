#pragma once
// How large each picture from a file is drawn, measured over whole test runs: with
// LUMI_DRAWN_SCALES=DIR in the environment, every test process notes for each picture and each
// screen the largest scale a frame of that screen drew it at (design points on screen per design
// texel, the largest stretch of any of its triangles; transitions left out, since no screen rests
// there) and writes DIR/<process id>.json ({"Name.png": {"Screen": scale, ...}, ...}) when its
// tests end. The screen is the class name of the running scene or of its first layer that has one
// (as the frame statistics name screens): "" for a test's own scene. tools/drawn_scales.py runs
// the tests so and gathers the files into tools/assetgen/drawn_scales.json.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace lumi::testing {

class DrawnScales {
public:
    // Starts measuring when LUMI_DRAWN_SCALES names a folder; does nothing otherwise.
    static void startFromEnvironment() {
        const char* dir = std::getenv("LUMI_DRAWN_SCALES");
        if (!dir || !*dir) return;
        folder() = dir;
        engine::DrawList::setObserver(&observe);
    }
    static bool measuring() { return !folder().empty(); }
    // Writes what was measured (when measuring).
    static void finish() {
        if (folder().empty()) return;
        engine::DrawList::setObserver(nullptr);
        std::ofstream out(folder() + "/" + std::to_string(getpid()) + ".json");
        out << nlohmann::json(largest()).dump(1) << "\n";
    }

    // The largest stretch of the map from a triangle's texels (of a w x h picture) to its corners.
    static double stretch(const engine::Vertex* t, int w, int h) {
        const double tx1 = (t[1].uv.x - t[0].uv.x) * w, ty1 = (t[1].uv.y - t[0].uv.y) * h;
        const double tx2 = (t[2].uv.x - t[0].uv.x) * w, ty2 = (t[2].uv.y - t[0].uv.y) * h;
        const double det = tx1 * ty2 - tx2 * ty1;
        if (std::abs(det) < 1e-9) return 0.0;
        const double px1 = t[1].position.x - t[0].position.x, py1 = t[1].position.y - t[0].position.y;
        const double px2 = t[2].position.x - t[0].position.x, py2 = t[2].position.y - t[0].position.y;
        // J = P T^-1, its largest singular value
        const double a = (px1 * ty2 - px2 * ty1) / det, b = (px2 * tx1 - px1 * tx2) / det;
        const double c = (py1 * ty2 - py2 * ty1) / det, d = (py2 * tx1 - py1 * tx2) / det;
        const double e = a * a + b * b + c * c + d * d, j = a * d - b * c;
        return std::sqrt((e + std::sqrt(std::max(0.0, e * e - 4.0 * j * j))) / 2.0);
    }

private:
    static std::string& folder() {
        static std::string value;
        return value;
    }
    static std::map<std::string, std::map<std::string, double>>& largest() {
        static std::map<std::string, std::map<std::string, double>> value;
        return value;
    }
    static const std::string& screenOf(const engine::Scene& scene) {
        if (!scene.className().empty()) return scene.className();
        for (const auto& layer : scene.children())
            if (!layer->className().empty()) return layer->className();
        return scene.className();
    }
    static void observe(const engine::Texture* texture, const engine::Vertex* vertices, uint32_t count) {
        if (!texture || !texture->fromFile || texture->width() <= 0 || texture->height() <= 0) return;
        engine::Scene* scene = engine::Director::instance().runningScene();
        if (!scene || dynamic_cast<engine::TransitionScene*>(scene)) return;
        double most = 0.0;
        for (uint32_t i = 0; i + 2 < count; i += 3)
            most = std::max(most, stretch(vertices + i, texture->width(), texture->height()));
        double& noted = largest()[texture->name()][screenOf(*scene)];
        noted = std::max(noted, most);
    }
};

}  // namespace lumi::testing
