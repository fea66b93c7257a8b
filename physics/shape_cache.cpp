/*
 * Turns the bodies of a shape file into lists of Box2D fixture definitions in metres, held by name
 * in one object for the whole program, and creates fixtures from them on request. Loading works in
 * a local map that is merged into the shared one at the end, so a load that gives up early changes
 * nothing. A polygon goes from text points to a convex hull, then to pieces of at most eight
 * vertices; pieces and circles pass the same usability test before they join a body's list. A file
 * has to be loaded before its names are asked for, since lookups never load anything.
 */
#include "physics/shape_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/file_utils.h"
#include "engine/storage/plist.h"

namespace gbox2d {

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// "{x,y}" (blanks allowed anywhere between the parts).
std::optional<b2Vec2> parsePoint(const std::string& text) {
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t') s += c;
    // Five characters is the shortest possible point, "{1,2}", so the substr below always has
    // something between the braces.
    if (s.size() < 5 || s.front() != '{' || s.back() != '}') return std::nullopt;
    std::string inner = s.substr(1, s.size() - 2);
    size_t comma = inner.find(',');
    // Exactly one comma: "{1}" and "{1,2,3}" are both refused rather than read in part.
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos) return std::nullopt;
    auto number = [](const std::string& part) -> std::optional<float> {
        if (part.empty()) return std::nullopt;
        char* end = nullptr;
        float v = std::strtof(part.c_str(), &end);
        // strtof stops at the first character it cannot use, so "1.5x" leaves end short of the
        // part's end and is refused. It also accepts "inf" and "nan", which the finite test turns
        // away.
        if (end != part.c_str() + part.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    };
    std::optional<float> x = number(inner.substr(0, comma));
    std::optional<float> y = number(inner.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return b2Vec2(*x, *y);
}

// Twice the signed area of the triangle o, a, b: positive for a left turn, negative for a right
// turn, zero when the three are in line. (0,0), (1,0), (0,1) gives 1.
float cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull, with points closer than Box2D's weld distance merged first (so
// Box2D finds the same polygon we checked).
std::vector<b2Vec2> convexHull(std::vector<b2Vec2> points) {
    // Squared, because it is compared with b2DistanceSquared below.
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    std::vector<b2Vec2> unique;
    for (const b2Vec2& p : points) {
        // A point is compared only with the points already kept, so the first of a close group
        // stays exactly as listed and the later ones go.
        bool near = std::any_of(unique.begin(), unique.end(),
                                [&](const b2Vec2& q) { return b2DistanceSquared(p, q) < weld; });
        if (!near) unique.push_back(p);
    }
    if (unique.size() < 3) return unique;
    // Sorting by x, then y, lets the two passes below build the lower edge from left to right and
    // the upper edge back again.
    std::sort(unique.begin(), unique.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Room for both passes before the repeated end point is cut off.
    std::vector<b2Vec2> hull(2 * unique.size());
    size_t k = 0;
    // Lower edge. A middle point that makes no left turn is popped; because zero counts too,
    // points lying along a straight side also disappear.
    for (const b2Vec2& p : unique) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
        hull[k++] = p;
    }
    // Upper edge, starting from the second point from the right, as the rightmost one already ends
    // the lower edge. The limit `lower` keeps this pass from popping points of the finished lower
    // edge.
    for (size_t i = unique.size() - 1, lower = k + 1; i-- > 0;) {
        const b2Vec2& p = unique[i];
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
        hull[k++] = p;
    }
    // The second pass ends on the starting point, so the last entry repeats the first. A unit
    // square gives k = 5 and keeps four points; points all in one line come down to two.
    hull.resize(k - 1);
    return hull;
}

// Shoelace sum, positive for counter-clockwise order, as convexHull delivers. The modulo joins the
// last vertex to the first. A unit square gives 1.
float area(const std::vector<b2Vec2>& polygon) {
    float sum = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const b2Vec2& a = polygon[i];
        const b2Vec2& b = polygon[(i + 1) % polygon.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return 0.5f * sum;
}

// Pieces of at most 8 vertices that Box2D accepts, from one listed polygon (metres).
std::vector<std::vector<b2Vec2>> convexPieces(const std::vector<b2Vec2>& vertices) {
    std::vector<std::vector<b2Vec2>> pieces;
    std::vector<b2Vec2> hull = convexHull(vertices);
    // Below this a piece has no area to speak of and Box2D would refuse it.
    constexpr float kMinArea = 16.0f * b2_epsilon;
    if (hull.size() < 3 || area(hull) <= kMinArea) return pieces;
    if (hull.size() <= static_cast<size_t>(b2_maxPolygonVertices)) {
        pieces.push_back(hull);
        return pieces;
    }
    // A fan round vertex 0: each piece is a convex part of the convex hull.
    for (size_t first = 1; first + 1 < hull.size();) {
        // Vertex 0 plus at most seven others makes eight. A hull of ten gives 0,1..7 and then
        // 0,7,8,9.
        size_t last = std::min(hull.size() - 1, first + b2_maxPolygonVertices - 2);
        std::vector<b2Vec2> piece{hull[0]};
        for (size_t i = first; i <= last; ++i) piece.push_back(hull[i]);
        if (area(piece) > kMinArea) pieces.push_back(piece);
        // The next piece starts on the vertex where this one ended, so neighbours share an edge
        // and leave no gap.
        first = last;
    }
    return pieces;
}

// Keeps the low 16 bits, so -1 in the file means every bit set (0xFFFF), while 65536 becomes 0.
uint16 bits16(const Value& v, uint16 fallback) {
    if (v.isNull()) return fallback;
    return static_cast<uint16>(static_cast<uint64_t>(v.asInt(fallback)) & 0xFFFFu);
}

// Clamped rather than cut to 16 bits, because Box2D reads the sign: positive groups always
// collide, negative never do. 40000 becomes 32767 and not a negative number.
int16 group16(const Value& v) {
    int64_t g = v.asInt(0);
    return static_cast<int16>(std::clamp<int64_t>(g, INT16_MIN, INT16_MAX));
}

float finiteOr(const Value& v, float fallback) {
    float f = v.asFloat(fallback);
    return std::isfinite(f) ? f : fallback;
}

// The settings every fixture of one entry shares.
struct FixtureSettings {
    b2FixtureDef def;
    int id = 0;
};

FixtureSettings readSettings(const ValueMap& entry) {
    FixtureSettings s;
    // A missing key yields a shared null value, so every setting below falls to its default
    // without touching the entry.
    auto at = [&](const char* key) -> const Value& {
        static const Value none;
        auto it = entry.find(key);
        return it == entry.end() ? none : it->second;
    };
    s.def.filter.categoryBits = bits16(at("filter_categoryBits"), 0x0001);
    s.def.filter.maskBits = bits16(at("filter_maskBits"), 0xFFFF);
    s.def.filter.groupIndex = group16(at("filter_groupIndex"));
    s.def.friction = finiteOr(at("friction"), 0.2f);
    s.def.density = finiteOr(at("density"), 0.0f);
    s.def.restitution = finiteOr(at("restitution"), 0.0f);
    // A non-zero number and a boolean true both make a sensor.
    s.def.isSensor = at("isSensor").asInt(0) != 0 || at("isSensor").asBool(false);
    const Value& id = at("id");
    if (!id.isNull()) {
        int64_t v = id.asInt(0);
        s.id = static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    }
    // Widened through intptr_t so that a negative id keeps its sign and casts back to the same
    // int.
    s.def.userData.pointer = static_cast<uintptr_t>(static_cast<intptr_t>(s.id));
    return s;
}

// Beyond this (metres from the body's origin, or as a radius) a shape is no longer a shop item but
// a number Box2D's float arithmetic cannot carry: masses overflow and bounding boxes lose meaning.
constexpr float kMaxExtent = 1.0e5f;
// A shape's own turning inertia must stay a fair share of its inertia about the body's origin;
// otherwise Box2D's float subtraction (parallel axes) leaves nothing or less, and it aborts.
constexpr float kMinCentralInertiaShare = 1.0e-3f;

bool withinRange(const b2Vec2& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kMaxExtent &&
           std::fabs(p.y) <= kMaxExtent;
}

// Why Box2D cannot take this shape (empty when it can): every point finite and within range, an
// area, a positive mass and a positive inertia about its own centre.
std::string unusableBecause(const b2Shape& shape) {
    // Everything that is not a circle is cast to a polygon; this holds because addShapesWithFile
    // makes only those two kinds.
    if (shape.GetType() == b2Shape::e_circle) {
        const auto& circle = static_cast<const b2CircleShape&>(shape);
        if (!withinRange(circle.m_p) || !std::isfinite(circle.m_radius) || !(circle.m_radius > 0.0f) ||
            circle.m_radius > kMaxExtent)
            return "a circle out of range";
    } else {
        const auto& polygon = static_cast<const b2PolygonShape&>(shape);
        for (int i = 0; i < polygon.m_count; ++i)
            if (!withinRange(polygon.m_vertices[i])) return "a vertex out of range";
    }
    b2MassData mass;
    // Weighed with density 1, not the fixture's own, so a fixture of density 0 can still pass. The
    // sign of the real density is tested in the append step.
    shape.ComputeMass(&mass, 1.0f);
    // ComputeMass gives the inertia about the body's origin; taking away mass times squared
    // distance leaves the inertia about the shape's own centre.
    float central = mass.I - mass.mass * b2Dot(mass.center, mass.center);
    if (!std::isfinite(mass.mass) || !(mass.mass > 0.0f) || !std::isfinite(mass.I) || !(mass.I > 0.0f))
        return "no usable mass";
    // For a circle of radius 1 the share is 0.5 / (0.5 + d * d): at 20 metres about 0.00125,
    // accepted; at 30 about 0.00056, refused. The negated form also refuses NaN.
    if (!(central > kMinCentralInertiaShare * mass.I)) return "too small for its distance from the origin";
    return {};
}

std::unique_ptr<FixtureDef> makeFixture(const FixtureSettings& settings, std::unique_ptr<b2Shape> shape) {
    auto f = std::make_unique<FixtureDef>();
    f->fixture = settings.def;
    f->callbackData = settings.id;
    f->shape = std::move(shape);
    // The definition holds a plain pointer to the shape owned beside it. Both live on the heap, so
    // moving the unique_ptr into a list leaves that pointer valid.
    f->fixture.shape = f->shape.get();
    return f;
}

}  // namespace

int BodyDef::fixtureCount() const {
    int n = 0;
    for (const FixtureDef* f = fixtures.get(); f; f = f->next.get()) ++n;
    return n;
}

GB2ShapeCache* GB2ShapeCache::getInstance() {
    static GB2ShapeCache* cache = new GB2ShapeCache();  // lives for the whole run
    return cache;
}

// Pointers handed out by bodyDef die here. Fixtures already created are unaffected, as Box2D
// clones the shape.
void GB2ShapeCache::reset() {
    shapeObjects_.clear();
    ptmRatio_ = 0.0f;
}

void GB2ShapeCache::addShapesWithFile(const std::string& plist) {
    ValueMap root = engine::readPlistFile(plist);
    if (root.empty()) {
        engine::logWarning("shape file %s: nothing could be read, shapes unchanged", plist.c_str());
        return;
    }
    const Value& metadata = root["metadata"];
    float ratio = metadata["ptm_ratio"].asFloat(0.0f);
    // The ratio divides every radius and shape point below, so zero, negative and NaN values must
    // stop here. With 32, a radius of 64 becomes 2 metres.
    if (!(ratio > 0.0f) || !std::isfinite(ratio)) {
        engine::logWarning("shape file %s: no usable \"ptm_ratio\", shapes unchanged", plist.c_str());
        return;
    }
    const Value& bodies = root["bodies"];
    if (bodies.type() != Value::Type::Dictionary) {
        engine::logWarning("shape file %s: no \"bodies\", shapes unchanged", plist.c_str());
        return;
    }

    std::map<std::string, std::unique_ptr<BodyDef>> loaded;
    for (const auto& [name, bodyValue] : bodies.asMap()) {
        const Value& fixtures = bodyValue["fixtures"];
        // A body without fixtures is passed over, so an earlier definition of the same name stays
        // in the cache.
        if (fixtures.type() != Value::Type::Array || fixtures.asVector().empty()) continue;

        auto body = std::make_unique<BodyDef>();
        std::string anchor = bodyValue["anchorpoint"].asString();
        // The anchor keeps the file's own numbers, undivided by the ratio. A missing or malformed
        // one leaves (0,0), and only the malformed one is logged.
        if (std::optional<b2Vec2> a = parsePoint(anchor)) {
            body->anchorPoint = *a;
        } else if (!anchor.empty()) {
            engine::logWarning("shape file %s: body %s has a bad anchor point \"%s\"", plist.c_str(),
                               name.c_str(), anchor.c_str());
        }
        // Points at the empty link that ends the list, so appending keeps file order without
        // walking the list.
        std::unique_ptr<FixtureDef>* tail = &body->fixtures;
        // Every fixture is checked here, before Box2D ever sees it: Box2D asserts (and aborts the
        // game) on shapes it cannot weigh.
        const std::string& bodyName = name;  // (a structured binding cannot be captured everywhere)
        auto append = [&](std::unique_ptr<FixtureDef> f) {
            std::string why = unusableBecause(*f->shape);
            if (why.empty() && f->fixture.density < 0.0f) why = "a negative density";
            if (!why.empty()) {
                engine::logWarning("shape file %s: body %s: a fixture skipped (%s)", plist.c_str(),
                                   bodyName.c_str(), why.c_str());
                engine::FileUtils::instance().reportBrokenAsset(plist, "body " + bodyName + ": " + why);
                // The link has not moved, so the next good fixture takes this one's place.
                return;
            }
            *tail = std::move(f);
            tail = &(*tail)->next;
        };

        for (const Value& fixtureValue : fixtures.asVector()) {
            if (fixtureValue.type() != Value::Type::Dictionary) continue;
            const ValueMap& entry = fixtureValue.asMap();
            FixtureSettings settings = readSettings(entry);
            std::string type = fixtureValue["fixture_type"].asString();
            if (type == "CIRCLE") {
                const Value& circle = fixtureValue["circle"];
                float radius = circle["radius"].asFloat(0.0f) / ratio;
                std::optional<b2Vec2> centre = parsePoint(circle["position"].asString());
                if (!(radius > 0.0f) || !std::isfinite(radius) || !centre) {
                    engine::logWarning(
                        "shape file %s: body %s has a circle without a usable radius or centre",
                        plist.c_str(), name.c_str());
                } else {
                    auto shape = std::make_unique<b2CircleShape>();
                    shape->m_radius = radius;
                    shape->m_p.Set(centre->x / ratio, centre->y / ratio);
                    append(makeFixture(settings, std::move(shape)));
                }
            } else if (type == "POLYGON") {
                const Value& polygons = fixtureValue["polygons"];
                if (polygons.type() == Value::Type::Array) {
                    for (const Value& polygon : polygons.asVector()) {
                        std::vector<b2Vec2> vertices;
                        bool ok = polygon.type() == Value::Type::Array;
                        if (ok) {
                            for (const Value& v : polygon.asVector()) {
                                std::optional<b2Vec2> p = parsePoint(v.asString());
                                // One unreadable vertex drops the whole polygon, since leaving it
                                // out would change the outline.
                                if (!p) {
                                    ok = false;
                                    break;
                                }
                                vertices.emplace_back(p->x / ratio, p->y / ratio);
                            }
                        }
                        std::vector<std::vector<b2Vec2>> pieces;
                        if (ok) pieces = convexPieces(vertices);
                        if (pieces.empty()) {
                            engine::logWarning(
                                "shape file %s: body %s has a polygon Box2D cannot use, skipped",
                                plist.c_str(), name.c_str());
                            continue;
                        }
                        // Differing counts reveal merged, inner or in-line vertices that the hull
                        // left out, as well as a split.
                        if (pieces.size() > 1 || pieces[0].size() != vertices.size()) {
                            engine::logInfo(
                                "shape file %s: body %s: a polygon of %zu vertices became %zu convex "
                                "piece(s)",
                                plist.c_str(), name.c_str(), vertices.size(), pieces.size());
                        }
                        for (const std::vector<b2Vec2>& piece : pieces) {
                            auto shape = std::make_unique<b2PolygonShape>();
                            shape->Set(piece.data(), static_cast<int32>(piece.size()));
                            // Each piece is tested on its own, so one may be skipped while its
                            // neighbours stay. All carry the same settings and id.
                            append(makeFixture(settings, std::move(shape)));
                        }
                    }
                }
            } else {
                engine::logWarning("shape file %s: body %s has a fixture of type \"%s\", skipped",
                                   plist.c_str(), name.c_str(), type.c_str());
            }
        }
        // Stored even if every fixture was skipped: the name is then known, and a body asking for
        // it gets no fixtures and no warning.
        loaded[name] = std::move(body);
    }

    ptmRatio_ = ratio;
    // Names absent from this file keep their definitions. A replaced definition is destroyed here,
    // along with whatever a bodyDef pointer to it referred to.
    for (auto& [name, body] : loaded) shapeObjects_[name] = std::move(body);
}

void GB2ShapeCache::addFixturesToBody(b2Body* body, const std::string& shape) {
    if (!body) return;
    auto it = shapeObjects_.find(shape);
    if (it == shapeObjects_.end()) {
        engine::logWarning("shape cache: no shape named \"%s\"; the body gets no fixtures", shape.c_str());
        return;
    }
    // Box2D copies the definition and clones its shape, so one cached list can serve many bodies.
    for (const FixtureDef* f = it->second->fixtures.get(); f; f = f->next.get())
        body->CreateFixture(&f->fixture);
}

// The cache keeps ownership; the pointer holds until the same name is loaded again or reset runs.
const BodyDef* GB2ShapeCache::bodyDef(const std::string& shape) const {
    auto it = shapeObjects_.find(shape);
    return it == shapeObjects_.end() ? nullptr : it->second.get();
}

// An unknown name also gives (0,0), so the result alone cannot tell it from a stored zero anchor.
b2Vec2 GB2ShapeCache::anchorPointForShape(const std::string& shape) const {
    const BodyDef* def = bodyDef(shape);
    return def ? def->anchorPoint : b2Vec2(0.0f, 0.0f);
}

}  // namespace gbox2d
