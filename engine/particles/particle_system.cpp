/*
 * Builds particle effects from plist definitions, then emits, moves and draws them as textured
 * quads. The create functions hand the parsed values to init, which fills the settings and finds
 * the picture; a failure is reported and answered with an empty system that still carries its file
 * name, not with null. On each frame update emits what is due, then ages and moves the live
 * particles, and finally may take the node out of its parent. Positions are kept relative to the
 * emitter, and each particle remembers where the emitter stood at its birth, so draw and
 * particlePositions can shift it when the emitter has moved since.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <zlib.h>
#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"
#include "engine/storage/plist.h"

namespace engine {

namespace {

// More than this many live particles is a broken definition, not an effect.
constexpr int kMaxParticlesCap = 20000;
// Embedded pictures larger than this once unpacked are refused (a gzip bomb, not a sprite).
constexpr size_t kMaxEmbeddedPictureBytes = 16u * 1024u * 1024u;
// Definitions are a few kilobytes, a few hundred with an embedded picture.
constexpr uintmax_t kMaxDefinitionBytes = 16u * 1024u * 1024u;

// Missing, null and non-finite values all give the fallback, so no NaN or infinity from a
// definition reaches the simulation.
float numberOf(const ValueMap& map, const char* key, float fallback = 0.0f) {
    auto it = map.find(key);
    if (it == map.end() || it->second.isNull()) return fallback;
    const float v = static_cast<float>(it->second.asDouble(fallback));
    return std::isfinite(v) ? v : fallback;
}

// Float to int without undefined behaviour for values out of int's range.
int toIntSafe(float v) { return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f)); }

std::string stringOf(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second.asString();
}

// Accepts both the standard and the URL-safe alphabet; every other character, '=' included, gives
// -1.
int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

// Collects six bits per character and emits a byte as soon as eight are there. "TWFu" has the
// digits 19, 22, 5, 46: after two characters 12 bits are held, (19 << 6 | 22) >> 4 = 77 gives 'M',
// and 4 bits wait for the next character. The whole text becomes "Man".
std::string base64Decode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        // Padding ends the data; the fewer than eight bits still held are dropped.
        if (c == '=') break;
        int d = base64Digit(c);
        if (d < 0) continue;  // line breaks and spaces
        // Old bits fall off the top of the unsigned value. That does no harm, because only the
        // lowest `count` bits are still unread and count is below 8 again after each round.
        bits = (bits << 6) | static_cast<uint32_t>(d);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// Unpacks gzip (or zlib) data; bytes that are not compressed come back as they are.
bool inflateBytes(const std::string& in, std::string& out, std::string& error) {
    // Only the leading bytes decide: 1f 8b is the gzip signature, and 78 is the usual first byte
    // of a zlib stream.
    const bool gzip = in.size() >= 2 && static_cast<unsigned char>(in[0]) == 0x1f &&
                      static_cast<unsigned char>(in[1]) == 0x8b;
    const bool zlib = in.size() >= 2 && static_cast<unsigned char>(in[0]) == 0x78;
    if (!gzip && !zlib) {
        out = in;
        return true;
    }
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) {  // +32: detect gzip or zlib headers
        error = "cannot start unpacking";
        return false;
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    // The whole input is handed over at once, so avail_in reaching 0 later means there is nothing
    // more to feed.
    zs.avail_in = static_cast<uInt>(in.size());
    out.clear();
    char buffer[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Each way out after a successful inflateInit2 must call inflateEnd, or the decoder's
        // memory leaks.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            error = "the embedded picture is not valid gzip data";
            return false;
        }
        out.append(buffer, sizeof buffer - zs.avail_out);
        // Checked after every chunk, so the output passes the limit by at most one 16384-byte
        // buffer before it is refused, whatever size the data would unpack to.
        if (out.size() > kMaxEmbeddedPictureBytes) {
            inflateEnd(&zs);
            error = "the embedded picture is too large";
            return false;
        }
        // Input used up with room left in the buffer means the stream stopped before its end mark.
        // A full buffer is different: more output may be waiting, so the loop goes round again.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            inflateEnd(&zs);
            error = "the embedded picture is cut short";
            return false;
        }
    }
    inflateEnd(&zs);
    return true;
}

// Keeps the slash so that a file name can be appended directly: "fx/snow.plist" gives "fx/", and a
// name without a slash gives an empty string.
std::string folderOf(const std::string& file) {
    size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Adding 0.5 rounds to nearest instead of down: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 stays at
// 255.
uint8_t toByte(float v) { return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f); }

}  // namespace

// Maps a pair of OpenGL blend factors to the few modes the renderer has. The additive test comes
// first; pairs that match no test fall through to Normal.
BlendMode blendModeFromGL(int source, int destination) {
    constexpr int kZero = 0, kOne = 1, kSrcColor = 768, kOneMinusSrcAlpha = 771, kSrcAlpha = 770,
                  kDstColor = 774;
    // Our pictures are straight alpha while the editors assume premultiplied ones, where ONE as a
    // source factor means what SRC_ALPHA means for us.
    if (destination == kOne && (source == kSrcAlpha || source == kOne)) return BlendMode::Additive;
    // Both 774 with 0 and 0 with 768 multiply the picture with what is already drawn; 774 with 771
    // is treated the same way.
    if ((source == kDstColor && (destination == kZero || destination == kOneMinusSrcAlpha)) ||
        (source == kZero && destination == kSrcColor))
        return BlendMode::Multiply;
    // The common pairs 770/771 and 1/771 end here.
    return BlendMode::Normal;
}

// Never returns null. The size is checked before the file is read, so an oversized one is not
// parsed at all.
std::unique_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    FileUtils& files = FileUtils::instance();
    std::string path = files.findFullPath(plistFile);
    if (path.empty()) {
        files.fullPathForLoading(plistFile);  // logs and records the miss
        std::unique_ptr<ParticleSystem> empty(new ParticleSystem());
        empty->fileName_ = plistFile;
        return empty;
    }
    // With an error code file_size does not throw; if the size cannot be read, the limit is
    // skipped and reading goes ahead.
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxDefinitionBytes) {
        files.reportBrokenAsset(plistFile, "the file is too large for a particle definition");
        std::unique_ptr<ParticleSystem> empty(new ParticleSystem());
        empty->fileName_ = plistFile;
        return empty;
    }
    ValueMap definition = readPlistFile(plistFile);
    if (definition.empty()) {
        // readPlistFile has reported a broken file; an empty but valid one is reported here.
        std::vector<std::string> broken = files.brokenAssets();
        if (std::find(broken.begin(), broken.end(), plistFile) == broken.end())
            files.reportBrokenAsset(plistFile, "not a particle definition (empty)");
        std::unique_ptr<ParticleSystem> empty(new ParticleSystem());
        empty->fileName_ = plistFile;
        return empty;
    }
    return createWithDictionary(definition, plistFile);
}

std::unique_ptr<ParticleSystem> ParticleSystem::createWithDictionary(const ValueMap& definition,
                                                                     const std::string& fileName) {
    std::unique_ptr<ParticleSystem> system(new ParticleSystem());
    system->fileName_ = fileName;
    std::string error;
    // A system whose init failed may be half filled, so it is thrown away and a fresh empty one is
    // returned.
    if (!system->init(definition, error)) {
        FileUtils::instance().reportBrokenAsset(fileName, error);
        std::unique_ptr<ParticleSystem> empty(new ParticleSystem());
        empty->fileName_ = fileName;
        return empty;
    }
    return system;
}

// Returns false with `error` set when the definition cannot be used. empty_ is cleared only at the
// end, after everything that can fail.
bool ParticleSystem::init(const ValueMap& d, std::string& error) {
    // A missing entry becomes -1 and is refused together with zero and negative counts. Fractions
    // are cut: 0.5 is refused, 1.9 gives one particle.
    float max = numberOf(d, "maxParticles", -1.0f);
    if (max < 1.0f) {
        error = "maxParticles is missing or not positive";
        return false;
    }
    if (max > static_cast<float>(kMaxParticlesCap)) {
        error = "maxParticles is too large";
        return false;
    }
    maxParticles_ = static_cast<int>(max);
    duration_ = numberOf(d, "duration", kDurationInfinity);
    // All negative durations become the one constant, because update tests for an endless system
    // by equality.
    if (duration_ < 0.0f) duration_ = kDurationInfinity;
    int type = toIntSafe(numberOf(d, "emitterType", 0));
    if (type != 0 && type != 1) {
        error = "emitterType is neither 0 (gravity) nor 1 (radial)";
        return false;
    }
    mode_ = type == 1 ? EmitterMode::Radial : EmitterMode::Gravity;

    // A negative lifespan counts as 0. The emission rate below then falls back to maxParticles_
    // per second instead of dividing by zero.
    life_ = std::max(0.0f, numberOf(d, "particleLifespan"));
    lifeVar_ = numberOf(d, "particleLifespanVariance");
    angle_ = numberOf(d, "angle");
    angleVar_ = numberOf(d, "angleVariance");
    posVar_ = {numberOf(d, "sourcePositionVariancex"), numberOf(d, "sourcePositionVariancey")};
    // The emitter stands where the file puts it (snow above the top edge, sparkles over the sky)
    // until the game places it elsewhere; bursts are authored at (0, 0) and placed at the touch.
    setPosition({numberOf(d, "sourcePositionx"), numberOf(d, "sourcePositiony")});
    startSize_ = numberOf(d, "startParticleSize");
    startSizeVar_ = numberOf(d, "startParticleSizeVariance");
    // -1 means "keep the starting size"; emitOne compares with exactly this value, so the fallback
    // must stay in step with it.
    endSize_ = numberOf(d, "finishParticleSize", -1.0f);
    endSizeVar_ = numberOf(d, "finishParticleSizeVariance");
    startSpin_ = numberOf(d, "rotationStart");
    startSpinVar_ = numberOf(d, "rotationStartVariance");
    endSpin_ = numberOf(d, "rotationEnd");
    endSpinVar_ = numberOf(d, "rotationEndVariance");
    startColor_ = {numberOf(d, "startColorRed"), numberOf(d, "startColorGreen"),
                   numberOf(d, "startColorBlue"), numberOf(d, "startColorAlpha")};
    startColorVar_ = {numberOf(d, "startColorVarianceRed"), numberOf(d, "startColorVarianceGreen"),
                      numberOf(d, "startColorVarianceBlue"), numberOf(d, "startColorVarianceAlpha")};
    endColor_ = {numberOf(d, "finishColorRed"), numberOf(d, "finishColorGreen"),
                 numberOf(d, "finishColorBlue"), numberOf(d, "finishColorAlpha")};
    endColorVar_ = {numberOf(d, "finishColorVarianceRed"), numberOf(d, "finishColorVarianceGreen"),
                    numberOf(d, "finishColorVarianceBlue"), numberOf(d, "finishColorVarianceAlpha")};
    gravity_ = {numberOf(d, "gravityx"), numberOf(d, "gravityy")};
    speed_ = numberOf(d, "speed");
    speedVar_ = numberOf(d, "speedVariance");
    radialAccel_ = numberOf(d, "radialAcceleration");
    radialAccelVar_ = numberOf(d, "radialAccelVariance");
    tangentialAccel_ = numberOf(d, "tangentialAcceleration");
    tangentialAccelVar_ = numberOf(d, "tangentialAccelVariance");
    rotationIsDir_ = numberOf(d, "rotationIsDir") != 0.0f;
    maxRadius_ = numberOf(d, "maxRadius");
    maxRadiusVar_ = numberOf(d, "maxRadiusVariance");
    minRadius_ = numberOf(d, "minRadius");
    minRadiusVar_ = numberOf(d, "minRadiusVariance");
    rotatePerSecond_ = numberOf(d, "rotatePerSecond");
    rotatePerSecondVar_ = numberOf(d, "rotatePerSecondVariance");
    // Without blend entries the pair 770/771 gives Normal.
    blend_ = blendModeFromGL(toIntSafe(numberOf(d, "blendFuncSource", 770)),
                             toIntSafe(numberOf(d, "blendFuncDestination", 771)));

    // A whole life's worth of particles alive at once when emitting steadily.
    emissionRate_ =
        life_ > 0.0f ? static_cast<float>(maxParticles_) / life_ : static_cast<float>(maxParticles_);

    // The picture: the named file next to the plist, else the embedded copy.
    FileUtils& files = FileUtils::instance();
    const std::string textureName = stringOf(d, "textureFileName");
    std::string texturePath;
    if (!textureName.empty()) {
        // The plist's own folder is tried first, so a picture beside it wins over one found under
        // the bare name.
        const std::string beside = folderOf(fileName_) + textureName;
        if (files.exists(beside))
            texturePath = beside;
        else if (files.exists(textureName))
            texturePath = textureName;
    }
    if (!texturePath.empty()) {
        texture_ = TextureCache::instance().get(texturePath);
    } else if (auto data = d.find("textureImageData"); data != d.end() && !data->second.isNull()) {
        // The plist name is part of the key, so embedded pictures of the same name in different
        // definitions do not collide: "fx/a.plist#star.png" and "fx/b.plist#star.png".
        const std::string key = fileName_ + "#" + (textureName.empty() ? "texture" : textureName);
        TextureCache& cache = TextureCache::instance();
        texture_ = nullptr;
        // Data values already hold raw bytes; any other type is read as base64 text.
        std::string packed = data->second.type() == Value::Type::Data
                                 ? std::string(data->second.asData().begin(), data->second.asData().end())
                                 : base64Decode(data->second.asString());
        std::string bytes, why;
        if (!inflateBytes(packed, bytes, why)) {
            error = why;
            return false;
        }
        std::unique_ptr<Texture> picture = decodePicture(bytes, key, &why);
        if (!picture) {
            error = "the embedded picture cannot be decoded: " + why;
            return false;
        }
        // The cache takes over the decoded picture; the system keeps only what add returns.
        texture_ = cache.add(key, std::move(picture));
    } else if (!textureName.empty()) {
        // A picture that is named but not found does not fail init: the system still runs, and
        // draw skips it while texture_ is null.
        texture_ = TextureCache::instance().get(folderOf(fileName_) + textureName);  // logs the miss
    }
    // Room for the full count up front, so that emitting up to this limit never reallocates.
    particles_.reserve(static_cast<size_t>(maxParticles_));
    empty_ = false;
    active_ = true;
    return true;
}

// Lowering the limit drops surplus live particles at once from the end of the vector. The emission
// rate keeps the value init gave it, so a higher limit alone does not emit faster.
void ParticleSystem::setTotalParticles(int count) {
    maxParticles_ = std::clamp(count, 0, kMaxParticlesCap);
    if (particleCount() > maxParticles_) particles_.resize(static_cast<size_t>(maxParticles_));
}

// Ends emission only; particles already alive play on until their time is up.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0.0f;
}

// Drops the live particles and starts the duration afresh, so a finished burst can be played
// again. An empty system stays as it is.
void ParticleSystem::resetSystem() {
    if (empty_) return;
    active_ = true;
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
    particles_.clear();
}

// Asks for per-frame updates on entry, so users of the system need not schedule it themselves.
void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

Vec2 ParticleSystem::emitterWorldPosition() const { return nodeToWorldTransform().apply({0.0f, 0.0f}); }

// Fixes a particle's start values and its change per second; update then only adds these up. The
// generator is shared through the director, so adding, removing or reordering draws here changes
// the numbers its other users get.
void ParticleSystem::emitOne() {
    Random& rnd = Director::instance().random();
    auto vary = [&rnd](float base, float var) { return base + var * rnd.minusOneToOne(); };
    Particle p;
    // A large variance can push the life below zero. Such a particle gets 0 and is removed by the
    // same update that emitted it.
    p.timeToLive = std::max(0.0f, vary(life_, lifeVar_));
    // The per-second changes below divide by this; the tiny floor keeps a life of 0 from dividing
    // by zero.
    const float life = std::max(p.timeToLive, 1e-6f);
    p.pos = {posVar_.x * rnd.minusOneToOne(), posVar_.y * rnd.minusOneToOne()};
    // The birth place is stored in world coordinates for Free and in the parent's coordinates for
    // Relative. The other position type needs none, since its particles move with the emitter.
    if (positionType_ == PositionType::Free)
        p.start = emitterWorldPosition();
    else if (positionType_ == PositionType::Relative)
        p.start = position();

    // Both ends are clamped before the change is worked out, so the fade runs between valid
    // colours: alpha from 1 to 0 over 2 seconds gives -0.5 per second.
    Color4F start{
        clamp01(vary(startColor_.r, startColorVar_.r)), clamp01(vary(startColor_.g, startColorVar_.g)),
        clamp01(vary(startColor_.b, startColorVar_.b)), clamp01(vary(startColor_.a, startColorVar_.a))};
    Color4F end{clamp01(vary(endColor_.r, endColorVar_.r)), clamp01(vary(endColor_.g, endColorVar_.g)),
                clamp01(vary(endColor_.b, endColorVar_.b)), clamp01(vary(endColor_.a, endColorVar_.a))};
    p.color = start;
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};

    p.size = std::max(0.0f, vary(startSize_, startSizeVar_));
    if (endSize_ == -1.0f) {
        p.deltaSize = 0.0f;
    } else {
        float endSize = std::max(0.0f, vary(endSize_, endSizeVar_));
        p.deltaSize = (endSize - p.size) / life;
    }
    p.rotation = vary(startSpin_, startSpinVar_);
    p.deltaRotation = (vary(endSpin_, endSpinVar_) - p.rotation) / life;

    const float angle = degreesToRadians(vary(angle_, angleVar_));
    if (mode_ == EmitterMode::Gravity) {
        const float speed = vary(speed_, speedVar_);
        p.dir = Vec2{std::cos(angle), std::sin(angle)} * speed;
        p.radialAccel = vary(radialAccel_, radialAccelVar_);
        p.tangentialAccel = vary(tangentialAccel_, tangentialAccelVar_);
        // atan2 counts counter-clockwise while rotation is clockwise, hence the minus: a particle
        // flying straight up, dir (0, 1), gets -90. This replaces the start spin, but
        // deltaRotation from above still applies.
        if (rotationIsDir_) p.rotation = -radiansToDegrees(std::atan2(p.dir.y, p.dir.x));
    } else {
        // The radius runs from the varied maxRadius to the varied minRadius over the life: 100 to
        // 0 in 2 seconds gives -50 per second.
        p.radius = vary(maxRadius_, maxRadiusVar_);
        p.deltaRadius = (vary(minRadius_, minRadiusVar_) - p.radius) / life;
        p.angle = angle;
        // Holds radians per second in spite of its name, because update adds it to p.angle, which
        // is in radians.
        p.degreesPerSecond = degreesToRadians(vary(rotatePerSecond_, rotatePerSecondVar_));
        // In radial mode the place on the circle replaces the random source offset set above.
        p.pos = Vec2{std::cos(p.angle), std::sin(p.angle)} * p.radius;
    }
    particles_.push_back(p);
}

// Emission comes before movement, so a new particle is already aged and moved by a full dt in the
// frame of its birth.
void ParticleSystem::update(float dt) {
    if (empty_ || dt <= 0.0f) return;
    if (active_ && emissionRate_ > 0.0f) {
        // With 100 particles and a life of 2 seconds the rate is 50 and the interval 0.02. A frame
        // of 0.05 then emits two particles and carries 0.01 over, so the rate does not depend on
        // the frame rate.
        const float interval = 1.0f / emissionRate_;
        if (particleCount() < maxParticles_) emitCounter_ += dt;
        while (particleCount() < maxParticles_ && emitCounter_ >= interval) {
            emitOne();
            emitCounter_ -= interval;
        }
        // A full system does not save up particles for later.
        if (particleCount() >= maxParticles_) emitCounter_ = std::min(emitCounter_, interval);
        elapsed_ += dt;
        // Tested after emitting, so the frame in which the duration runs out still gives its
        // particles.
        if (duration_ != kDurationInfinity && elapsed_ >= duration_) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.0f) {
            // The last particle fills the gap and i stays put, so the moved one is handled next.
            // Removal is cheap this way, but the vector does not keep the order of birth.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (mode_ == EmitterMode::Gravity) {
            // pos is relative to the emitter, so this points away from it. The tangent is the same
            // vector turned a quarter counter-clockwise: (1, 0) gives (0, 1).
            Vec2 radial = p.pos.normalized();
            Vec2 tangential{-radial.y, radial.x};
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
            // Velocity changes first and the new velocity moves the particle; swapping the two
            // lines would alter every path.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2{std::cos(p.angle), std::sin(p.angle)} * p.radius;
        }
        // Rounding or a last long step can carry the colour slightly outside 0 to 1; draw clamps
        // it.
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Must stay the last statement: leaving the parent may destroy this object, so no member may
    // be touched afterwards.
    if (!active_ && particles_.empty() && autoRemove_ && parent()) removeFromParent();
}

// Gives the positions in the emitter's own space, as they appear now: each is taken to the world,
// shifted as in draw, and brought back. A change to the shift in one place must be made in both.
std::vector<Vec2> ParticleSystem::particlePositions() const {
    std::vector<Vec2> out;
    out.reserve(particles_.size());
    const AffineTransform world = nodeToWorldTransform();
    const AffineTransform toNode = world.inverted();
    const Vec2 origin = world.apply({0.0f, 0.0f});
    // Undoing the node's own transform leaves the parent's, which Relative needs because its birth
    // places are in parent coordinates.
    const AffineTransform parentWorld = world * nodeToParentTransform().inverted();
    for (const Particle& p : particles_) {
        Vec2 shift;
        if (positionType_ == PositionType::Free)
            shift = p.start - origin;
        else if (positionType_ == PositionType::Relative)
            shift = parentWorld.applyVector(p.start - position());
        out.push_back(toNode.apply(world.apply(p.pos) + shift));
    }
    return out;
}

void ParticleSystem::collectTextures(std::vector<const Texture*>& out) const {
    if (texture_) out.push_back(texture_);
    Node::collectTextures(out);
}

// Adds one quad per visible particle, all with the node's texture, blend mode and global z. The
// node's colour tints each particle and the inherited opacity scales its alpha.
void ParticleSystem::draw(DrawList& list, const DrawState& state) {
    if (!texture_ || particles_.empty()) return;
    const Color3B tint = color();
    const float tr = tint.r / 255.0f, tg = tint.g / 255.0f, tb = tint.b / 255.0f;
    const Vec2 origin = state.world.apply({0.0f, 0.0f});
    const AffineTransform parentWorld = state.world * nodeToParentTransform().inverted();
    // Sizes follow the emitter's own scale: the linear part of its world transform.
    for (const Particle& p : particles_) {
        Vec2 shift;
        // Cancels the emitter's movement since birth. A particle born with the emitter at x = 100
        // gets a shift of -30 once it stands at 130, and so stays where it was.
        if (positionType_ == PositionType::Free)
            shift = p.start - origin;
        else if (positionType_ == PositionType::Relative)
            shift = parentWorld.applyVector(p.start - position());
        const float a = clamp01(p.color.a) * state.opacity;
        if (a <= 0.0f || p.size <= 0.0f) continue;
        const Color4B c{toByte(p.color.r * tr), toByte(p.color.g * tg), toByte(p.color.b * tb), toByte(a)};
        const float half = p.size * 0.5f;
        const float rad = -degreesToRadians(p.rotation);  // spin is clockwise, as node rotation
        const float cs = std::cos(rad), sn = std::sin(rad);
        // Corners run bottom left, bottom right, top left, top right. uv uses the same index, with
        // v = 1 at the bottom because the picture's first row is its top; reorder both tables
        // together or not at all.
        const Vec2 local[4] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
        static const Vec2 uv[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
        Vertex quad[4];
        for (int i = 0; i < 4; ++i) {
            // The corner turns about the particle's own centre in emitter space. The shift is
            // already in world units, so it is added only after the world transform.
            Vec2 q{p.pos.x + local[i].x * cs - local[i].y * sn, p.pos.y + local[i].x * sn + local[i].y * cs};
            quad[i] = {state.world.apply(q) + shift, uv[i], c};
        }
        list.addQuad(texture_, blend_, globalZOrder(), quad);
    }
}

// The file name is there for empty systems too, because the create functions set it on their
// failure paths.
void ParticleSystem::describe(nlohmann::json& out) const {
    out["file"] = fileName_;
    out["active"] = active_;
}

}  // namespace engine
