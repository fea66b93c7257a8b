// Particle systems from particle plists: emission over time, lifespans, durations, position types,
// radial mode, embedded pictures, blend functions and broken files.

#include <cmath>
#include <filesystem>
#include <fstream>

#include <zlib.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/engine_test.h"
#include "engine/particles/particle_system.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"
#include "engine/storage/plist.h"

using namespace engine;

namespace {

// zlib-packed zeros, base64 encoded: a small text that unpacks to `bytes` bytes.
std::string packedZeros(size_t bytes) {
    std::string zeros(bytes, '\0');
    // compressBound gives the worst case, so the buffer is large enough for any input. compress2
    // then puts the length really used into size, and the resize cuts the rest off.
    uLongf size = compressBound(static_cast<uLong>(bytes));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(zeros.data()),
              static_cast<uLong>(bytes), 9);
    packed.resize(size);
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes make 24 bits, written as four digits of 6 bits each. With one byte left over,
    // the first two digits carry it and two = signs fill up; with two bytes left, three digits and
    // one = sign. The casts to uint8_t keep a byte above 127 from being widened as a negative
    // number, which would set the higher bits of n.
    for (size_t i = 0; i < packed.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(packed[i]) << 16;
        if (i + 1 < packed.size()) n |= static_cast<uint8_t>(packed[i + 1]) << 8;
        if (i + 2 < packed.size()) n |= static_cast<uint8_t>(packed[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < packed.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < packed.size() ? digits[n & 63] : '=';
    }
    return out;
}

std::string fixtures() { return std::string(LUMI_FIXTURES_DIR) + "/particles"; }

// The file lookup and the texture cache are single shared objects that outlive a test, so both are
// cleaned before and after each one. Otherwise a picture loaded by one test could serve the next.
class ParticleTest : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Tests can then name a fixture file without its folder. Those that need other folders
        // replace the whole list.
        FileUtils::instance().setSearchPaths({fixtures()});
        FileUtils::instance().clearAssetReports();
        TextureCache::instance().clear();
        scene = runScene();
    }
    void TearDown() override {
        TextureCache::instance().clear();
        FileUtils::instance().clearAssetReports();
        EngineTest::TearDown();
    }
    // The scene takes ownership; the returned pointer is good only until the system is removed and
    // a frame has passed.
    ParticleSystem* add(std::unique_ptr<ParticleSystem> system) {
        return scene->addChild(std::move(system), 0);
    }

    // A still, steady emitter made in code: `count` particles a second for `life` seconds each.
    static ValueMap still(int maxParticles, double life, double duration) {
        // Births per second are maxParticles divided by life: 60 particles of 0.5 s give 120 a
        // second. No speed is set, so particles stay where they are born, within 20 points
        // sideways and 10 points up or down of the emitter. A duration of -1 emits until stopped.
        // No picture is named, so a test that draws has to set one.
        ValueMap d;
        d["maxParticles"] = maxParticles;
        d["particleLifespan"] = life;
        d["duration"] = duration;
        d["startParticleSize"] = 4.0;
        d["startColorAlpha"] = 1.0;
        d["sourcePositionVariancex"] = 20.0;
        d["sourcePositionVariancey"] = 10.0;
        return d;
    }

    Scene* scene = nullptr;
};

TEST_F(ParticleTest, EmitsAtMaxOverLifeUntilItsDurationThenDiesOut) {
    // burst.plist: 100 particles living 1 s each, emitting for 2 s: 100 a second.
    ParticleSystem* burst = add(ParticleSystem::create("burst.plist"));
    ASSERT_FALSE(burst->isEmpty());
    EXPECT_TRUE(burst->isActive());
    EXPECT_FLOAT_EQ(burst->emissionRate(), 100.0f);
    EXPECT_EQ(burst->totalParticles(), 100);
    EXPECT_FLOAT_EQ(burst->duration(), 2.0f);
    ASSERT_NE(burst->texture(), nullptr);
    EXPECT_EQ(burst->texture()->width(), 8);

    struct Sample {
        int frame;
        int low, high;
        bool active;
    };
    // Two seconds are 120 frames, so the samples at 119 and 122 stand just before and just after
    // the end of emission. At frame 150, 2.5 s, only particles born between 1.5 and 2.0 s are
    // left, about 50. The last birth is at 2.0 s at the latest, so by frame 180 all are dead; 182
    // leaves room for rounding.
    const Sample samples[] = {
        {30, 48, 51, true},                           // half a second: about 50
        {90, 97, 100, true},                          // the cap, births matching deaths
        {119, 97, 100, true}, {122, 97, 100, false},  // the duration is over: no more births
        {150, 48, 53, false},                         // the last ones die a lifespan after the last birth
        {182, 0, 0, false},
    };
    int frame = 0;
    for (const Sample& s : samples) {
        // Sample frames count from the start, so only the difference to the previous sample is
        // stepped.
        frames(s.frame - frame);
        frame = s.frame;
        EXPECT_GE(burst->particleCount(), s.low) << "frame " << frame;
        EXPECT_LE(burst->particleCount(), s.high) << "frame " << frame;
        EXPECT_EQ(burst->isActive(), s.active) << "frame " << frame;
    }
    EXPECT_EQ(burst->parent(), scene);  // not removed unless asked
}

TEST_F(ParticleTest, DrawsEachParticleAsAQuadWithItsSizeSpinAndColour) {
    // burst.plist: size 16 -> 4, spin 0 -> 90 degrees, alpha 1 -> 0 over a 1 s life.
    ParticleSystem* burst = add(ParticleSystem::create("burst.plist"));
    burst->setPosition(200.0f, 100.0f);
    burst->setOpacity(255);
    // At 100 a second one frame is worth 1.67 births, so exactly one particle exists. Stopping now
    // keeps it the only one, while it goes on ageing.
    frames(1);
    burst->stopSystem();
    ASSERT_EQ(burst->particleCount(), 1);
    // After 20 frames in all, a third of the 1 s life is over: the size is 16 - 12 / 3 = 12, the
    // spin 90 / 3 = 30 degrees, and the alpha 255 * 2 / 3 = 170.
    frames(19);  // a third of its life
    DrawList list;
    scene->visit(list, DrawState{});
    // One quad is two triangles of three vertices. They share two corners, so the loop below drops
    // repeats and must end with four.
    ASSERT_EQ(list.vertices().size(), 6u);
    EXPECT_EQ(list.sortedCommands()[0].texture, burst->texture());
    std::vector<Vec2> corners;
    for (const Vertex& v : list.vertices()) {
        EXPECT_NEAR(v.color.a, 170, 2);
        EXPECT_EQ(v.color.r, 255);
        bool known = false;
        for (Vec2 c : corners) known = known || c.distance(v.position) < 1e-3f;
        if (!known) corners.push_back(v.position);
    }
    ASSERT_EQ(corners.size(), 4u);
    // A square of side 12 turned 30 degrees clockwise: its edges run at -30 and 60 degrees.
    int edges = 0;
    // Four corners give six pairs: four sides of length 12 and two diagonals of about 17, which
    // the length check skips.
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j) {
            Vec2 d = corners[j] - corners[i];
            if (std::fabs(d.length() - 12.0f) > 0.05f) continue;
            ++edges;
            float angle = radiansToDegrees(std::atan2(d.y, d.x));
            // An edge may be met from either end, so its angle is only known up to half a turn.
            // Adding 360 makes it positive and the remainder by 180 joins both senses: -30 and 150
            // both become 150, -120 and 60 both become 60.
            angle = std::fmod(angle + 360.0f, 180.0f);  // direction without sense
            EXPECT_TRUE(std::fabs(angle - 150.0f) < 0.5f || std::fabs(angle - 60.0f) < 0.5f) << angle;
        }
    EXPECT_EQ(edges, 4);
}

TEST_F(ParticleTest, ParticlesDieAtTheirLifespan) {
    ParticleSystem* system = add(ParticleSystem::createWithDictionary(still(60, 0.5, -1.0), "still"));
    frames(1);
    ASSERT_EQ(system->particleCount(), 2);  // 120 a second
    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    // This makes 29 frames, 0.483 s, just short of the 0.5 s life; the next two bring it to 0.517
    // s. Stopping ends the births but does not cut short the particles already there.
    frames(28);
    EXPECT_EQ(system->particleCount(), 2);
    frames(2);
    EXPECT_EQ(system->particleCount(), 0);
    // Forever until stopped; reset starts again from nothing.
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    // Ten seconds are twenty lifespans, so the system must have kept refilling itself. The cap is
    // 60, and the check leaves room for two that are dead and not yet replaced.
    frames(600);
    EXPECT_TRUE(system->isActive());
    EXPECT_GE(system->particleCount(), 58);
}

TEST_F(ParticleTest, PositionTypesDecideWhetherParticlesFollowTheEmitter) {
    struct Case {
        ParticleSystem::PositionType type;
        bool follows;
    };
    // The scene never moves here, so Free and Relative are expected to behave alike; only Grouped
    // particles go along with the emitter.
    const Case cases[] = {{ParticleSystem::PositionType::Free, false},
                          {ParticleSystem::PositionType::Relative, false},
                          {ParticleSystem::PositionType::Grouped, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ParticleSystem* system = add(ParticleSystem::createWithDictionary(still(50, 10.0, -1.0), "still"));
        system->setPositionType(c.type);
        system->setPosition(300.0f, 200.0f);
        frames(60);
        // With no more births, and a life of 10 s that nobody reaches, the same particles are
        // there before and after the move and can be compared by index.
        system->stopSystem();
        std::vector<Vec2> before;
        // Particle positions are given in the system's own space. They are compared in world
        // space, because moving the system changes what its own space means.
        for (Vec2 p : system->particlePositions()) before.push_back(system->convertToWorldSpace(p));
        ASSERT_FALSE(before.empty());
        for (Vec2 p : before) {  // born inside the spawn box about the emitter
            EXPECT_LE(std::fabs(p.x - 300.0f), 20.0f);
            EXPECT_LE(std::fabs(p.y - 200.0f), 10.0f);
        }
        system->setPosition(400.0f, 150.0f);
        frames(1);
        std::vector<Vec2> after;
        for (Vec2 p : system->particlePositions()) after.push_back(system->convertToWorldSpace(p));
        ASSERT_EQ(after.size(), before.size());
        const Vec2 shift = c.follows ? Vec2{100.0f, -50.0f} : Vec2{};
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_NEAR(after[i].x, before[i].x + shift.x, 1e-3);
            EXPECT_NEAR(after[i].y, before[i].y + shift.y, 1e-3);
        }
        // What is drawn matches.
        DrawList list;
        system->setTexture(TextureCache::instance().get("spark.png"));
        scene->visit(list, DrawState{});
        ASSERT_EQ(list.vertices().size(), after.size() * 6);
        const Vertex* v = list.vertices().data();
        // The first two vertices lie on opposite sides of the unturned square, so the mean of
        // their x is the particle's centre.
        EXPECT_NEAR((v[0].position.x + v[1].position.x) / 2.0f, after[0].x, 1e-2);
        // The frame after the removal lets the system go, so the next case's vertex count includes
        // only its own particles.
        system->removeFromParent();
        frames(1);
    }
}

TEST_F(ParticleTest, TheEmitterStartsWhereTheFilePutsIt) {
    // A file's source position places the emitter until the game moves it; (0, 0) without one.
    ValueMap placed = still(50, 10.0, -1.0);
    placed["sourcePositionx"] = 512.0;
    placed["sourcePositiony"] = 800.0;
    ParticleSystem* snow = add(ParticleSystem::createWithDictionary(placed, "placed"));
    ParticleSystem* burst = add(ParticleSystem::createWithDictionary(still(50, 10.0, -1.0), "still"));
    EXPECT_EQ(snow->position(), Vec2(512.0f, 800.0f));
    EXPECT_EQ(burst->position(), Vec2(0.0f, 0.0f));
    frames(30);
    // Without this check the loop would pass with no particles at all. The bounds also show that
    // the source position is applied once: counted both in the node and in the particles, x would
    // be near 1024.
    ASSERT_GT(snow->particleCount(), 0);
    for (Vec2 p : snow->particlePositions()) {
        Vec2 at = snow->convertToWorldSpace(p);
        EXPECT_LE(std::fabs(at.x - 512.0f), 20.0f);
        EXPECT_LE(std::fabs(at.y - 800.0f), 10.0f);
    }
}

TEST_F(ParticleTest, RadialModeWithAnEmbeddedPicture) {
    // ring.plist: radial, radius 50 throughout, 90 degrees a second, picture only embedded.
    ParticleSystem* ring = add(ParticleSystem::create("ring.plist"));
    ASSERT_FALSE(ring->isEmpty());
    EXPECT_EQ(ring->emitterMode(), ParticleSystem::EmitterMode::Radial);
    EXPECT_FLOAT_EQ(ring->duration(), ParticleSystem::kDurationInfinity);
    ASSERT_NE(ring->texture(), nullptr);
    EXPECT_EQ(ring->texture()->width(), 4);
    EXPECT_EQ(ring->texture()->height(), 2);
    EXPECT_EQ(ring->texture()->pixels()[0], 255);  // yellow
    EXPECT_EQ(ring->texture()->pixels()[2], 0);
    EXPECT_EQ(ring->blendMode(), BlendMode::Additive);
    frames(60);
    ASSERT_GT(ring->particleCount(), 0);
    // Positions are relative to the emitter, so their length is the radius.
    for (Vec2 p : ring->particlePositions()) EXPECT_NEAR(p.length(), 50.0f, 1e-3);
    // Angle 90 at birth, turning 90 degrees a second; 10 births a second, the first after 0.1 s.
    float mostTurned = 0;
    for (Vec2 p : ring->particlePositions())
        mostTurned = std::max(mostTurned, radiansToDegrees(std::atan2(p.y, p.x)));
    // The oldest particle was born at 0.1 s and is 0.9 s old after 60 frames: 90 + 81 = 171
    // degrees. One frame turns it by 1.5 degrees, so the tolerance allows a birth one frame off.
    // The result stays below 180, where atan2 would jump to negative angles.
    EXPECT_NEAR(mostTurned, 90.0f + 90.0f * 0.9f, 1.6f);
    nlohmann::json out;
    ring->describe(out);
    EXPECT_EQ(out["file"], "ring.plist");
    EXPECT_EQ(out["active"], true);
    EXPECT_EQ(std::string(ring->typeName()), "Particles");
}

TEST_F(ParticleTest, RemovesItselfWhenFinishedIfAsked) {
    ParticleSystem* system = add(ParticleSystem::createWithDictionary(still(20, 0.2, 0.1), "short"));
    system->setAutoRemoveOnFinish(true);
    // Emission lasts 0.1 s, or 6 frames, so it is over after 10, but particles live for 0.2 s and
    // some are still there: the node must stay. The last can live until 0.3 s, frame 18, so by
    // frame 25 the node is gone and system must not be used any more.
    frames(10);
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(scene->childCount(), 1u);
    frames(15);
    EXPECT_EQ(scene->childCount(), 0u);
}

TEST_F(ParticleTest, BlendFunctionsMapToEngineBlends) {
    struct Case {
        int source, destination;
        BlendMode blend;
    };
    // The last pair matches none of the others and checks that unknown values fall back to Normal.
    const Case cases[] = {{770, 771, BlendMode::Normal}, {1, 771, BlendMode::Normal},
                          {770, 1, BlendMode::Additive}, {1, 1, BlendMode::Additive},
                          {774, 0, BlendMode::Multiply}, {0, 768, BlendMode::Multiply},
                          {12345, 6, BlendMode::Normal}};
    for (const Case& c : cases)
        EXPECT_EQ(blendModeFromGL(c.source, c.destination), c.blend) << c.source << "," << c.destination;
}

TEST_F(ParticleTest, BrokenDefinitionsGiveAnEmptySystemAndOneLogLine) {
    engine_test::TempDir dir;
    FileUtils::instance().setSearchPaths({fixtures(), dir.path});
    {
        // The inner block closes the streams at its end, so every file is completely written
        // before it is read. This one is well formed but nested 5000 levels deep.
        std::ofstream deep(dir.file("deep.plist"));
        deep << "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        for (int i = 0; i < 5000; ++i) deep << "<dict><key>maxParticles</key>";
        deep << "<integer>1</integer>";
        for (int i = 0; i < 5000; ++i) deep << "</dict>";
        deep << "</plist>";
        std::ofstream huge(dir.file("huge.plist"));
        // Also well formed, but with a single string of 17 MiB.
        huge << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>configName</key><string>"
             << std::string(17u * 1024u * 1024u, 'x') << "</string></dict></plist>";
        // Small on disk and with a modest particle count, so only the picture is at fault: its
        // data unpacks to 20 MiB.
        std::ofstream bomb(dir.file("bomb.plist"));
        bomb << "<?xml version=\"1.0\"?><plist "
                "version=\"1.0\"><dict><key>maxParticles</key><integer>5</integer>"
                "<key>textureImageData</key><string>"
             << packedZeros(20u * 1024u * 1024u) << "</string></dict></plist>";
        std::ofstream crowd(dir.file("crowd.plist"));
        crowd << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>maxParticles</key>"
                 "<integer>99999999</integer></dict></plist>";
    }
    const char* files[] = {"malformed.plist", "no_particles.plist", "cut_texture.plist", "nowhere.plist",
                           "deep.plist",      "crowd.plist",        "huge.plist",        "bomb.plist"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        // A new capture for each file keeps the counts apart. The two checks together ask for
        // exactly one line, and for that line to name the file.
        LogCapture capture;
        ParticleSystem* system = add(ParticleSystem::create(file));
        // A failed load still returns a system, so callers need no null check. The calls below
        // make sure that stepping, resetting, stopping and drawing an empty one do nothing.
        EXPECT_TRUE(system->isEmpty());
        EXPECT_FALSE(system->isActive());
        EXPECT_EQ(system->fileName(), file);
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.count(file), 1);
        frames(30);
        EXPECT_EQ(system->particleCount(), 0);
        system->resetSystem();
        system->stopSystem();
        DrawList list;
        // Only this system is visited, since those of the earlier files are still in the scene.
        system->visit(list, DrawState{});
        EXPECT_EQ(list.vertices().size(), 0u);
    }
}

TEST_F(ParticleTest, EveryDefinitionOfThePackLoads) {
    namespace fs = std::filesystem;
    const std::string pack = LUMI_ASSETS_DIR;
    if (!fs::is_directory(pack)) GTEST_SKIP() << "the asset pack is not built: " << pack;
    // The pack replaces the fixtures, so the relative names built below are looked up in it alone.
    FileUtils::instance().setSearchPaths({pack});
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(pack)) {
        if (entry.path().extension() != ".plist") continue;
        const std::string file = fs::relative(entry.path(), pack).string();
        ValueMap definition = readPlistFile(file);
        if (!definition.count("maxParticles")) continue;  // other property lists
        SCOPED_TRACE(file);
        LogCapture capture;
        ParticleSystem* system = add(ParticleSystem::create(file));
        // A failed assertion ends the whole test, so the definitions after a broken one are not
        // looked at; the trace names the file.
        ASSERT_FALSE(system->isEmpty());
        EXPECT_NE(system->texture(), nullptr);
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
        frames(30);
        EXPECT_GT(system->particleCount(), 0);
        // Without this, each later file would also step every system loaded before it.
        system->removeFromParent();
        ++checked;
    }
    // A pack without a single definition is reported as skipped, not as a pass that checked
    // nothing.
    if (checked == 0) GTEST_SKIP() << "no particle definitions in the pack yet";
}

}  // namespace
