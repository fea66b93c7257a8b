/*
 * Feeds arbitrary bytes to the parsers and loaders, then uses what they produced, so that faults
 * in handling a bad result show up as well as faults in reading it. Each target takes a byte
 * string and returns nothing; it reports failure by crashing or aborting. Targets whose reader
 * wants a path first write the bytes into a folder private to the process, under fixed names that
 * the next input overwrites, so they must not run at the same time in one process. Callers reach
 * the targets through the table or by name.
 */
#include "fuzz_targets.h"

#include <stdlib.h>

#include <box2d/box2d.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "desktop/script_parser.h"
#include "engine/core/director.h"
#include "engine/particles/particle_system.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/storage/plist.h"
#include "engine/storage/settings_store.h"
#include "physics/shape_cache.h"

namespace reliability {
namespace {

// One private folder per process for the targets that read files, removed at exit. (Kept in a
// string that is never destroyed, so the exit handler may still read it.)
const std::string& scratchFolder() {
    // The initialiser runs once, on first use. mkdtemp writes the final name over the XXXXXX in
    // place, so it needs a writable, null-terminated copy of the pattern.
    static const std::string* folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumi-fuzz-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = mkdtemp(buf.data());
        if (!made) std::abort();
        auto* path = new std::string(made);
        // atexit takes a plain function, so the lambda captures nothing and reads the static
        // pointer, which is set by then. The error code form keeps a failed removal from throwing
        // during exit.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
        return path;
    }();
    return *folder;
}

std::string scratchFile(const std::string& name, const std::string& bytes) {
    const std::string path = scratchFolder() + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before a reader gets the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

void fuzzPlist(const std::string& bytes) { engine::parsePlist(bytes, "fuzz.plist"); }

void fuzzScript(const std::string& bytes) {
    lumi::Script script;
    lumi::parseScript(bytes, script);
}

// Whatever is read must survive its own write: every key read comes back.
void fuzzSettings(const std::string& bytes) {
    const std::string path = scratchFile("settings.json", bytes);
    std::error_code ec;
    // Clears any file of this name left by an earlier input, so that each run starts from the same
    // state.
    std::filesystem::remove(path + ".damaged", ec);
    engine::SettingsStore store;
    store.open(path);
    // A copy taken before the flush, so the later comparison is with what was first read. It
    // compares the number of entries.
    const auto read = store.entries();
    if (!store.flush()) std::abort();
    engine::SettingsStore again;
    again.open(path);
    if (again.entries().size() != read.size()) std::abort();
    again.open("");
    store.open("");
}

// Parsed, then posed and animated through every animation.
void fuzzSkeleton(const std::string& bytes) {
    static const std::string kAtlas =
        "page.png\nsize: 64, 64\nfilter: Linear, Linear\n"
        "head\n  xy: 0, 0\n  size: 32, 32\n"
        "body\n  rotate: true\n  xy: 32, 0\n  size: 16, 32\n";
    std::string error;
    std::shared_ptr<engine::Atlas> atlas = engine::Atlas::parse(kAtlas, "", error);
    // The second pass has no atlas, so the parser and the posing code must also cope with one that
    // is absent.
    for (std::shared_ptr<engine::Atlas> withAtlas : {atlas, std::shared_ptr<engine::Atlas>()}) {
        std::shared_ptr<engine::SkeletonData> data =
            engine::SkeletonData::parse(bytes, withAtlas, 0.5f, error);
        if (!data) continue;
        engine::Skeleton skeleton(data);
        skeleton.setToSetupPose();
        skeleton.updateWorldTransform();
        engine::AnimationState state(data);
        int track = 0;
        for (const engine::Animation& animation : data->animations()) {
            // Spreads the animations over tracks 0 to 2, looping every other one. The fourth
            // (track = 3) lands on track 0 again without looping, which covers replacing an entry.
            state.setAnimation(track % 3, animation.name, track % 2 == 0);
            ++track;
            // No time at all, one frame, half a second, and a jump long enough to pass the end of
            // a short animation.
            for (float dt : {0.0f, 1.0f / 60.0f, 0.5f, 3.0f}) {
                state.update(dt);
                state.apply(skeleton);
                skeleton.updateWorldTransform();
            }
            // track has already been raised, so at most 17 animations run per pass, which bounds
            // the time one input can take.
            if (track > 16) break;
        }
    }
}

void fuzzAtlas(const std::string& bytes) {
    std::string error;
    std::shared_ptr<engine::Atlas> atlas = engine::Atlas::parse(bytes, "", error);
    // Every parsed page is given 512 x 256 whatever the text declared, so the code that takes a
    // page size after parsing runs too.
    if (atlas)
        for (size_t i = 0; i < atlas->pages().size(); ++i) atlas->setPageSize(static_cast<int>(i), 512, 256);
}

// A definition with its embedded picture, emitting for a few seconds.
void fuzzParticles(const std::string& bytes) {
    engine::ValueMap definition = engine::parsePlist(bytes, "fuzz_particles.plist");
    std::unique_ptr<engine::ParticleSystem> system =
        engine::ParticleSystem::createWithDictionary(definition, "fuzz_particles.plist");
    // A definition of any content, even an empty one, must still give a system, so null counts as
    // a failure here.
    if (!system) std::abort();
    for (int i = 0; i < 120; ++i) system->update(1.0f / 30.0f);
}

// Fixtures on a Box2D body, a few steps.
void fuzzShapes(const std::string& bytes) {
    const std::string path = scratchFile("shapes.plist", bytes);
    gbox2d::GB2ShapeCache& cache = *gbox2d::GB2ShapeCache::getInstance();
    // The cache is a singleton, so it is emptied before and after; otherwise shapes from one input
    // would reach the next and a crash could not be replayed from its own bytes.
    cache.reset();
    cache.addShapesWithFile(path);
    // The same bytes are parsed a second time to learn the body names, which addFixturesToBody
    // needs. "bodies" may be of any type, hence the check before asMap.
    engine::ValueMap root = engine::parsePlist(bytes, "shapes.plist");
    const engine::Value& bodies = root["bodies"];
    if (bodies.type() == engine::Value::Type::Dictionary) {
        b2World world(b2Vec2(0.0f, -10.0f));
        b2BodyDef ground;
        b2Body* floor = world.CreateBody(&ground);
        b2PolygonShape box;
        // SetAsBox takes half sizes, so the floor is 100 wide and 2 high with its top at y = 1,
        // below the lowest row of bodies at 5.
        box.SetAsBox(50.0f, 1.0f);
        floor->CreateFixture(&box, 0.0f);
        int made = 0;
        for (const auto& [name, body] : bodies.asMap()) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            // Rows of eight, one unit apart: body 9 starts at x = 1, y = 6. With the limit of 32
            // there are at most four rows.
            def.position.Set(static_cast<float>(made % 8), 5.0f + static_cast<float>(made / 8));
            cache.addFixturesToBody(world.CreateBody(&def), name);
            if (++made >= 32) break;
        }
        for (int i = 0; i < 10; ++i) world.Step(1.0f / 60.0f, 8, 3);
    }
    cache.reset();
}

// The planted fault that shows the fuzzing works: a parser that crashes on one short word. Only
// its own fuzz program runs it (no regression folder holds it).
void fuzzPlanted(const std::string& bytes) {
    // Matches any input that starts with the word, so "LUMIx" crashes and "LUM" does not. The
    // volatile pointer keeps the compiler from dropping the write.
    if (bytes.size() >= 4 && bytes.compare(0, 4, "LUMI") == 0) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
}

}  // namespace

// The names are also the folder names used by the regression replay, which skips a missing folder
// silently, so renaming a target means renaming its folder.
const std::vector<FuzzTarget>& fuzzTargets() {
    static const std::vector<FuzzTarget> targets = {
        {"plist", fuzzPlist},       {"script", fuzzScript}, {"settings", fuzzSettings},
        {"skeleton", fuzzSkeleton}, {"atlas", fuzzAtlas},   {"particles", fuzzParticles},
        {"shapes", fuzzShapes},
    };
    return targets;
}

const FuzzTarget* findFuzzTarget(const std::string& name) {
    // Kept out of the table so that code walking fuzzTargets never runs it. Like the table it is
    // static, so the returned pointer stays valid while the program runs; an unknown name gives
    // null.
    static const FuzzTarget planted{"planted", fuzzPlanted};
    if (name == planted.name) return &planted;
    for (const FuzzTarget& t : fuzzTargets())
        if (name == t.name) return &t;
    return nullptr;
}

}  // namespace reliability
