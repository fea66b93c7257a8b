#pragma once
// The contact recorder: the pairs of fixtures that touch right now, in the order they began.
// A pair that begins and ends within one step leaves the list as it was. Destroying a body ends
// its contacts first (Box2D reports them), so the list never holds a destroyed fixture.

#include <box2d/box2d.h>

#include <vector>

struct MyContact {
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
    bool operator==(const MyContact& other) const {
        return fixtureA == other.fixtureA && fixtureB == other.fixtureB;
    }
};

class MyContactListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    // Removes the first record with the same fixture A and fixture B.
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {}

    const std::vector<MyContact>& contacts() const { return contacts_; }

private:
    std::vector<MyContact> contacts_;
};
