#pragma once
// The shape cache: body outlines read from shape files ("candy.plist"), kept for the whole run.
//
// A shape file is a property list with "metadata" (its "ptm_ratio": file units per metre) and
// "bodies" (name -> anchor point and fixtures). Every length and point is divided by the file's
// ratio on reading, so the cache holds metres. Loading a file again (a scene entered again) replaces
// the definitions of the same names; a file that cannot be read leaves the cache as it was.
//
// Polygons: Box2D takes convex polygons of at most 8 vertices. The cache uses the convex hull of
// the listed vertices; a hull of more than 8 vertices is split into a fan of convex pieces (one
// fixture each, same settings), and a polygon with no area is dropped with a log line.
//
// Main thread only.

#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <string>

namespace gbox2d {

// One fixture of a body: the Box2D definition (which points at the shape this entry owns) and the
// file's "id" (0 when absent). The Box2D user data carries the same id.
struct FixtureDef {
    std::unique_ptr<FixtureDef> next;
    b2FixtureDef fixture;
    int callbackData = 0;
    std::unique_ptr<b2Shape> shape;
};

struct BodyDef {
    std::unique_ptr<FixtureDef> fixtures;  // in file order
    b2Vec2 anchorPoint{0.0f, 0.0f};        // stored as read; nothing applies it
    int fixtureCount() const;
};

class GB2ShapeCache {
public:
    static GB2ShapeCache* getInstance();

    void addShapesWithFile(const std::string& plist);
    // Creates a fixture on `body` for every fixture definition of `shape`, in order. An unknown
    // name adds nothing (logged).
    void addFixturesToBody(b2Body* body, const std::string& shape);

    const BodyDef* bodyDef(const std::string& shape) const;
    b2Vec2 anchorPointForShape(const std::string& shape) const;
    // File units per metre of the last file loaded (0 before any).
    float getPtmRatio() const { return ptmRatio_; }
    // Forgets every definition (tests).
    void reset();

private:
    GB2ShapeCache() = default;
    std::map<std::string, std::unique_ptr<BodyDef>> shapeObjects_;
    float ptmRatio_ = 0.0f;
};

}  // namespace gbox2d
