// Cost per frame of the skeleton and particle runtimes: 10 skeletons of 20 bones, each playing a
// looping animation that turns every bone, and 5 emitters kept at 200 live particles, all advanced
// by one 1/60 s frame and drawn into a DrawList (no GPU: this is the runtimes' own cost).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/particles/particle_system.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/storage/value.h"

using namespace engine;

namespace {

// The bones form one chain b0 to b19, so turning b0 moves all the others, and each bone also
// carries one slot and one region.
constexpr int kBones = 20;
constexpr int kSkeletons = 10;
constexpr int kEmitters = 5;
constexpr int kParticles = 200;

// A chain of bones, one region per bone, and a one-second wave through every bone.
std::string skeletonJson() {
    // b0 is written by hand because it has no parent. The loop can then start at 1, name the
    // previous bone as parent and begin with a comma: i = 1 appends b1 with parent b0.
    std::string bones = "{\"name\":\"b0\"}", slots, skin, timelines;
    for (int i = 1; i < kBones; ++i)
        bones += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string(i - 1) +
                 "\",\"x\":12,\"rotation\":5}";
    // One pass fills three lists that must agree by index: slot s3 hangs on bone b3, and the skin
    // needs an entry under s3 with the same attachment name, "part". The comma goes before each
    // entry except the first.
    for (int i = 0; i < kBones; ++i) {
        std::string b = "b" + std::to_string(i);
        slots += std::string(i ? "," : "") + "{\"name\":\"s" + std::to_string(i) + "\",\"bone\":\"" + b +
                 "\",\"attachment\":\"part\"}";
        skin += std::string(i ? "," : "") + "\"s" + std::to_string(i) +
                "\":{\"part\":{\"width\":16,\"height\":8}}";
        // Rotation goes 0, 20, 0 over the second, so the loop closes without a jump; x runs from 0
        // to 3 and starts again at 0.
        timelines += std::string(i ? "," : "") + "\"" + b +
                     "\":{\"rotate\":[{\"angle\":0,\"curve\":0.25,\"c3\":0.75},{\"time\":0.5,\"angle\":20},"
                     "{\"time\":1,\"angle\":0}],\"translate\":[{\"x\":0},{\"time\":1,\"x\":3}]}";
    }
    // The name "wave" is the one build() passes to setAnimation, so the two must change together.
    return "{\"skeleton\":{\"spine\":\"3.8.99\"},\"bones\":[" + bones + "],\"slots\":[" + slots +
           "],\"skins\":[{\"name\":\"default\",\"attachments\":{" + skin +
           "}}],\"animations\":{\"wave\":{\"bones\":{" + timelines + "}}}}";
}

ValueMap emitterDefinition() {
    ValueMap d;
    d["maxParticles"] = kParticles;
    // Particles live one second. build() runs 90 frames of 1/60 s, which is 1.5 seconds, so the
    // first ones have already died and been replaced before timing starts.
    d["particleLifespan"] = 1.0;
    d["duration"] = -1.0;
    d["angle"] = 90.0;
    d["angleVariance"] = 30.0;
    d["speed"] = 80.0;
    d["speedVariance"] = 20.0;
    d["gravityy"] = -50.0;
    d["radialAcceleration"] = 5.0;
    d["tangentialAcceleration"] = 5.0;
    d["startParticleSize"] = 12.0;
    d["finishParticleSize"] = 2.0;
    d["rotationEnd"] = 180.0;
    d["startColorRed"] = 1.0;
    d["startColorAlpha"] = 1.0;
    d["finishColorBlue"] = 1.0;
    // Must equal the name build() puts into the texture cache; no image file comes with the
    // benchmark.
    d["textureFileName"] = "bench_particle.png";
    return d;
}

// Plain pointers that own nothing. The scene belongs to the Director, so they must not be used
// after Director::reset().
struct World {
    Scene* scene = nullptr;
    std::vector<SkeletonAnimation*> skeletons;
    std::vector<ParticleSystem*> emitters;
};

// The benchmark library may call a benchmark function several times to settle its iteration count,
// so each call begins by resetting the shared Director and texture cache.
World build() {
    setLogToStderr(false);
    Director::instance().reset();
    TextureCache::instance().clear();
    // Both textures are registered before the atlas and emitters that refer to them by name. Each
    // is filled with 255, four bytes per pixel: 64 * 64 * 4 = 16384 bytes.
    TextureCache::instance().add(
        "bench.png", std::make_unique<Texture>(64, 64, std::vector<uint8_t>(64 * 64 * 4, 255), "bench.png"));
    TextureCache::instance().add(
        "bench_particle.png",
        std::make_unique<Texture>(8, 8, std::vector<uint8_t>(8 * 8 * 4, 255), "bench_particle.png"));
    std::string error;
    // The region "part" is 16 by 8, the size the skin gives its attachments, and the page size
    // matches the 64 by 64 texture.
    auto atlas = Atlas::parse("bench.png\nsize: 64,64\npart\n  xy: 0,0\n  size: 16,8\n", "", error);
    std::shared_ptr<const SkeletonData> data = SkeletonData::parse(skeletonJson(), atlas, 1.0f, error);
    if (!data) {
        std::fprintf(stderr, "bench skeleton: %s\n", error.c_str());
        std::exit(1);
    }
    World world;
    auto scene = Scene::create();
    // Taken before the move below, which leaves the local pointer empty.
    world.scene = scene.get();
    Director::instance().runWithScene(std::move(scene));
    for (int i = 0; i < kSkeletons; ++i) {
        // All skeletons share one parsed SkeletonData, so parsing happens once and outside the
        // timing.
        SkeletonAnimation* s = world.scene->addChild(SkeletonAnimation::createWithData(data), 0);
        s->setPosition(80.0f + 90.0f * i, 300.0f);
        s->setAnimation(0, "wave", true);
        world.skeletons.push_back(s);
    }
    for (int i = 0; i < kEmitters; ++i) {
        ParticleSystem* p = world.scene->addChild(
            ParticleSystem::createWithDictionary(emitterDefinition(), "bench.plist"), 0);
        p->setPosition(150.0f + 180.0f * i, 500.0f);
        world.emitters.push_back(p);
    }
    // Fill the emitters to their steady state.
    for (int i = 0; i < 90; ++i) Director::instance().stepFrame(1.0 / 60.0);
    return world;
}

void BM_RuntimesFrame(benchmark::State& state) {
    World world = build();
    DrawList list;
    size_t vertices = 0;
    for (auto _ : state) {
        Director::instance().stepFrame(1.0 / 60.0);
        // The list is reused from frame to frame; without the clear, vertices would pile up and
        // each iteration would cost more than the last.
        list.clear();
        world.scene->visit(list, DrawState{});
        vertices = list.vertices().size();
        benchmark::DoNotOptimize(list.vertices().data());
    }
    // Counted before the reset below, while the emitters still exist. Both counters describe the
    // last frame and are not sums over iterations.
    int live = 0;
    for (ParticleSystem* p : world.emitters) live += p->particleCount();
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["particles"] = live;
    Director::instance().reset();
}
BENCHMARK(BM_RuntimesFrame)->Unit(benchmark::kMicrosecond);

// Updates and draws whatever is left in `world` once per iteration.
void runFrames(benchmark::State& state, World& world) {
    // One frame outside the timed loop, after the caller has taken nodes out, so whatever that
    // first frame does differently is not measured.
    Director::instance().stepFrame(1.0 / 60.0);
    DrawList list;
    for (auto _ : state) {
        Director::instance().stepFrame(1.0 / 60.0);
        list.clear();
        world.scene->visit(list, DrawState{});
        benchmark::DoNotOptimize(list.vertices().data());
    }
    Director::instance().reset();
}

void BM_SkeletonsOnly(benchmark::State& state) {
    World world = build();
    // The loop walks the vector and not the scene's children, so removing nodes does not disturb
    // it. The pointers in the vector are not used again.
    for (ParticleSystem* p : world.emitters) p->removeFromParent();
    runFrames(state, world);
}
BENCHMARK(BM_SkeletonsOnly)->Unit(benchmark::kMicrosecond);

void BM_EmittersOnly(benchmark::State& state) {
    World world = build();
    for (SkeletonAnimation* s : world.skeletons) s->removeFromParent();
    runFrames(state, world);
}
BENCHMARK(BM_EmittersOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
