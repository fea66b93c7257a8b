// Drawing cost of our scene graph against hand-written SDL calls.
//
// N rotated and scaled sprites (N = 50, 200, 1000, 2000), every one turning a little each frame,
// drawn in the same process, on the same offscreen OpenGL renderer and with the same frame loop:
//   SceneGraph/N: Scene -> Layer -> N Sprites, visited into a DrawList and drawn by SdlRenderer.
//   DirectSDL/N:  the same quads computed by hand into SDL_Vertex arrays, one SDL_RenderGeometry.
// Each frame is cleared, drawn and finished (a one-pixel read-back waits for the GPU), so both
// sides pay for the pixels. The table at the end gives both times and the ratio (target <= 1.10).

#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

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
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return (seed >> 8) / 16777216.0f; };
    for (int i = 0; i < n; ++i) out.push_back({next() * 1024.0f, next() * 768.0f, next() * 360.0f, 0.5f + next()});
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
        return TextureCache::instance().add("bench.png",
                                            std::make_unique<Texture>(kPicture, kPicture, std::move(rgba), "bench.png"));
    }();
    return texture;
}

void finishFrame(SDL_Renderer* renderer) {
    Uint32 pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
}

void SceneGraph(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Application& application = app();
    Director::instance().reset();
    picture();
    auto scene = Scene::create();
    Layer* layer = scene->addChild(Layer::create(), 0);
    std::vector<Sprite*> sprites;
    for (const Placement& p : placements(n)) {
        Sprite* s = layer->addChild(Sprite::create("bench.png"), 0);
        s->setPosition(p.x, p.y);
        s->setRotation(p.rotation);
        s->setScale(p.scale, p.scale * 0.8f);
        sprites.push_back(s);
    }
    Director::instance().runWithScene(std::move(scene));
    Director::instance().stepFrame(1.0 / 60.0);
    SDL_Renderer* renderer = application.renderer()->sdl();
    for (auto _ : state) {
        for (Sprite* s : sprites) s->setRotation(s->rotation() + 1.0f);
        application.renderFrame();
        finishFrame(renderer);
    }
    state.SetItemsProcessed(state.iterations() * n);
    Director::instance().reset();
}

void DirectSDL(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Application& application = app();
    SdlRenderer* ours = application.renderer();
    SDL_Renderer* renderer = ours->sdl();
    // The picture uploaded once, as the scene graph's side does on its first frame.
    std::vector<uint8_t> rgba = picture()->pixels();
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kPicture, kPicture);
    SDL_UpdateTexture(texture, nullptr, rgba.data(), kPicture * 4);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    std::vector<Placement> quads = placements(n);
    std::vector<SDL_Vertex> vertices(static_cast<size_t>(n) * 6);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const float sx = w / 1024.0f, sy = h / 768.0f;
    for (auto _ : state) {
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < n; ++i) {
            Placement& p = quads[static_cast<size_t>(i)];
            p.rotation += 1.0f;
            const float r = -p.rotation * 3.14159265f / 180.0f;
            const float c = std::cos(r), s = std::sin(r);
            const float hw = kPicture * 0.5f * p.scale, hh = kPicture * 0.5f * p.scale * 0.8f;
            const float cx[4] = {-hw, hw, -hw, hw}, cy[4] = {-hh, -hh, hh, hh};
            const float u[4] = {0, 1, 0, 1}, v[4] = {1, 1, 0, 0};
            SDL_Vertex corner[4];
            for (int k = 0; k < 4; ++k) {
                float x = p.x + cx[k] * c - cy[k] * s, y = p.y + cx[k] * s + cy[k] * c;
                corner[k] = {{x * sx, (768.0f - y) * sy}, {255, 255, 255, 255}, {u[k], v[k]}};
            }
            SDL_Vertex* out = &vertices[static_cast<size_t>(i) * 6];
            out[0] = corner[0]; out[1] = corner[1]; out[2] = corner[2];
            out[3] = corner[2]; out[4] = corner[1]; out[5] = corner[3];
        }
        SDL_RenderGeometry(renderer, texture, vertices.data(), n * 6, nullptr, 0);
        finishFrame(renderer);
    }
    state.SetItemsProcessed(state.iterations() * n);
    SDL_DestroyTexture(texture);
}

// Collects per-N times of both sides and prints them side by side after the usual output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The median of the repetitions when there are several, else the single run.
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single) continue;
            std::string name = run.run_name.function_name;
            int n = std::stoi(run.run_name.args);
            times_[n][name] = run.GetAdjustedRealTime();
            cpu_[n][name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nper frame (medians)   real time: scene graph / direct SDL / ratio"
                    "     main-thread CPU: scene graph / direct SDL / ratio\n");
        for (auto& [n, sides] : times_) {
            double ours = sides["SceneGraph"], direct = sides["DirectSDL"];
            double oursCpu = cpu_[n]["SceneGraph"], directCpu = cpu_[n]["DirectSDL"];
            double ratio = direct > 0 ? ours / direct : 0.0;
            double cpuRatio = directCpu > 0 ? oursCpu / directCpu : 0.0;
            std::printf("%5d sprites  %9.1f us %9.1f us %6.3f%s   %9.1f us %9.1f us %6.3f\n", n, ours, direct, ratio,
                        ratio > 1.10 ? " (over)" : "       ", oursCpu, directCpu, cpuRatio);
        }
    }

private:
    std::map<int, std::map<std::string, double>> times_;
    std::map<int, std::map<std::string, double>> cpu_;
};

}  // namespace

// Repeated, and the medians compared: the software rasteriser's own threads make single runs noisy.
BENCHMARK(SceneGraph)->Arg(50)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(DirectSDL)->Arg(50)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
