// Drawing cost of our scene graph against hand-written SDL calls.
//
// N rotated and scaled sprites (N = 50, 200, 1000, 2000), every one turning a little each frame,
// drawn in the same process, on the same offscreen OpenGL renderer and in the same frame loop:
//   scene graph: Scene -> Layer -> N Sprites, visited into a DrawList and drawn by SdlRenderer;
//   direct SDL:  the same quads computed by hand into SDL_Vertex arrays, one SDL_RenderGeometry.
// Each frame is cleared, drawn and finished (a one-pixel read-back waits for the GPU), so both
// sides pay for the pixels. The table at the end gives both times and the ratio (target <= 1.10).

#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/application.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

constexpr int kPicture = 48;

struct Placement {
    float x, y, rotation, scale;
};

std::vector<Placement> placements(int n) {
    std::vector<Placement> out;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < n; ++i)
        out.push_back({next() * 1024.0f, next() * 768.0f, next() * 360.0f, 0.5f + next()});
    return out;
}

Application& app() {
    static std::unique_ptr<Application> instance = [] {
        auto a = std::make_unique<Application>();
        ApplicationConfig config;
        config.headless = true;
        if (!a->init(config)) {
            std::fprintf(stderr, "no OpenGL renderer on the offscreen driver\n");
            std::exit(1);
        }
        return a;
    }();
    return *instance;
}

Texture* picture() {
    static Texture* texture = [] {
        std::vector<uint8_t> rgba(static_cast<size_t>(kPicture) * kPicture * 4);
        for (int i = 0; i < kPicture * kPicture; ++i) {
            rgba[i * 4] = static_cast<uint8_t>(i * 7);
            rgba[i * 4 + 1] = static_cast<uint8_t>(i * 3);
            rgba[i * 4 + 2] = 200;
            rgba[i * 4 + 3] = (i % 5) ? 255 : 128;
        }
        return TextureCache::instance().add(
            "bench.png", std::make_unique<Texture>(kPicture, kPicture, std::move(rgba), "bench.png"));
    }();
    return texture;
}

void finishFrame(SDL_Renderer* renderer) {
    Uint32 pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
}

// The scene-graph side: Scene -> Layer -> N sprites, drawn by the application's renderFrame.
class SceneGraphSide {
public:
    explicit SceneGraphSide(int n) {
        Director::instance().reset();
        picture();
        auto scene = Scene::create();
        Layer* layer = scene->addChild(Layer::create(), 0);
        for (const Placement& p : placements(n)) {
            Sprite* s = layer->addChild(Sprite::create("bench.png"), 0);
            s->setPosition(p.x, p.y);
            s->setRotation(p.rotation);
            s->setScale(p.scale, p.scale * 0.8f);
            sprites_.push_back(s);
        }
        Director::instance().runWithScene(std::move(scene));
        Director::instance().stepFrame(1.0 / 60.0);
    }
    ~SceneGraphSide() { Director::instance().reset(); }
    void frame() {
        for (Sprite* s : sprites_) s->setRotation(s->rotation() + 1.0f);
        app().renderFrame();
        finishFrame(app().renderer()->sdl());
    }

private:
    std::vector<Sprite*> sprites_;
};

// The hand-written side: the same quads computed into SDL_Vertex arrays, one SDL_RenderGeometry.
class DirectSide {
public:
    explicit DirectSide(int n) : quads_(placements(n)), vertices_(static_cast<size_t>(n) * 6) {
        renderer_ = app().renderer()->sdl();
        const std::vector<uint8_t>& rgba = picture()->pixels();
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kPicture,
                                     kPicture);
        SDL_UpdateTexture(texture_, nullptr, rgba.data(), kPicture * 4);
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        sx_ = w / 1024.0f;
        sy_ = h / 768.0f;
    }
    ~DirectSide() { SDL_DestroyTexture(texture_); }
    void frame() {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const int n = static_cast<int>(quads_.size());
        for (int i = 0; i < n; ++i) {
            Placement& p = quads_[static_cast<size_t>(i)];
            p.rotation += 1.0f;
            const float r = -p.rotation * 3.14159265f / 180.0f;
            const float c = std::cos(r), s = std::sin(r);
            const float hw = kPicture * 0.5f * p.scale, hh = kPicture * 0.5f * p.scale * 0.8f;
            const float cx[4] = {-hw, hw, -hw, hw}, cy[4] = {-hh, -hh, hh, hh};
            const float u[4] = {0, 1, 0, 1}, v[4] = {1, 1, 0, 0};
            SDL_Vertex corner[4];
            for (int k = 0; k < 4; ++k) {
                float x = p.x + cx[k] * c - cy[k] * s, y = p.y + cx[k] * s + cy[k] * c;
                corner[k] = {{x * sx_, (768.0f - y) * sy_}, {255, 255, 255, 255}, {u[k], v[k]}};
            }
            SDL_Vertex* out = &vertices_[static_cast<size_t>(i) * 6];
            out[0] = corner[0];
            out[1] = corner[1];
            out[2] = corner[2];
            out[3] = corner[2];
            out[4] = corner[1];
            out[5] = corner[3];
        }
        SDL_RenderGeometry(renderer_, texture_, vertices_.data(), n * 6, nullptr, 0);
        finishFrame(renderer_);
    }

private:
    std::vector<Placement> quads_;
    std::vector<SDL_Vertex> vertices_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    float sx_ = 1.0f, sy_ = 1.0f;
};

// Both sides in one loop, alternating which goes first, each timed on its own: a change in the
// machine's load hits both alike, so the ratio stays meaningful on a busy machine.
void Compare(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SceneGraphSide ours(n);
    DirectSide direct(n);
    ours.frame();  // first frames upload the picture on both sides
    direct.frame();
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0.0, directSeconds = 0.0;
    bool oursFirst = true;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (oursFirst)
            ours.frame();
        else
            direct.frame();
        auto t1 = Clock::now();
        if (oursFirst)
            direct.frame();
        else
            ours.frame();
        auto t2 = Clock::now();
        const double first = std::chrono::duration<double>(t1 - t0).count();
        const double second = std::chrono::duration<double>(t2 - t1).count();
        (oursFirst ? oursSeconds : directSeconds) += first;
        (oursFirst ? directSeconds : oursSeconds) += second;
        oursFirst = !oursFirst;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["scene_graph_us"] = oursSeconds / frames * 1e6;
    state.counters["direct_us"] = directSeconds / frames * 1e6;
    state.counters["ratio"] = directSeconds > 0.0 ? oursSeconds / directSeconds : 0.0;
    state.SetItemsProcessed(state.iterations() * n);
}

// Prints the medians of the repetitions side by side after the usual output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single) continue;
            const int n = std::stoi(run.run_name.args);
            Row& row = rows_[n];
            auto get = [&](const char* key) {
                auto found = run.counters.find(key);
                return found == run.counters.end() ? 0.0 : static_cast<double>(found->second);
            };
            row.ours = get("scene_graph_us");
            row.direct = get("direct_us");
            row.ratio = get("ratio");
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Each column is its own median, so the ratio (the median of the runs' own ratios) need not
        // equal the quotient of the two times beside it.
        std::printf("\nper frame, medians of the repetitions\n%8s %14s %14s %8s\n", "sprites", "scene graph",
                    "direct SDL", "ratio");
        for (const auto& [n, row] : rows_) {
            std::printf("%8d %11.1f us %11.1f us %8.3f%s\n", n, row.ours, row.direct, row.ratio,
                        row.ratio > 1.10 ? "  over the 1.10 target" : "");
        }
    }

private:
    struct Row {
        double ours = 0, direct = 0, ratio = 0;
    };
    std::map<int, Row> rows_;
};

}  // namespace

// Repeated, and the medians compared: the software rasteriser's own threads make single runs noisy.
BENCHMARK(Compare)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
