/*
 * Appends a fixture pair when contact begins and erases its earliest match when contact ends,
 * keeping the remaining pairs in order.
 */
#include "physics/contact_listener.h"

#include <algorithm>

void MyContactListener::BeginContact(b2Contact* contact) {
    contacts_.push_back(MyContact{contact->GetFixtureA(), contact->GetFixtureB()});
}

void MyContactListener::EndContact(b2Contact* contact) {
    MyContact ended{contact->GetFixtureA(), contact->GetFixtureB()};
    auto it = std::find(contacts_.begin(), contacts_.end(), ended);
    if (it != contacts_.end()) contacts_.erase(it);
}
