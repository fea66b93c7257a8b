#pragma once
// The coffee corner driven as a child plays it (the layer is narrowed to 0.8 in x).

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "activities/coffee_corner/coffie_view.h"
#include "engine/render/sprite.h"
#include "game/activities/activity_play.h"

namespace coffee_test {

class CoffeeTest : public lumi::testing::ActivityPlayTest<Coffie_view> {
protected:
    // Opened directly for customer `whichChar`, past the cup's delivery.
    Coffie_view* open(int whichChar = 1) {
        view = dynamic_cast<Coffie_view*>(game.openActivity(4, whichChar));
        if (view) game.wait(1.2);
        return view;
    }
    engine::Node* node(const std::string& name) const { return game.findByName(name); }
    engine::Sprite* sprite(const std::string& name) const {
        return dynamic_cast<engine::Sprite*>(node(name));
    }
    int cookiesLeft() const {
        int n = 0;
        for (b2Body* b = view->physicsWorld()->GetBodyList(); b; b = b->GetNext())
            if (b->GetType() == b2_dynamicBody) ++n;
        return n;
    }

    // The finger on the handle, once; the coffee is brewed at once (the table turns 253).
    void brew() { game.tap(centreOf(node("handle"))), game.frames(1); }
    // The jug dragged over the cup; the pour locks touch for 2.5 s and the milk ends 1.9 s in.
    void pourMilk() {
        engine::Vec2 cup = node("cup")->position();
        drag(centreOf(node("milk_jug")), onScreen({cup.x - 50, cup.y - 50}));
        game.wait(2.6);
    }
    // One cube from the jar into the cup.
    void addSugar() {
        engine::Vec2 cup = node("cup_inside")->position();
        drag(centreOf(node("sugar_jar")), onScreen({cup.x, cup.y - 70}));
        game.wait(0.3);
    }
    // The cup to the customer's mouth (it rides 50 above the finger).
    void serve() {
        engine::Rect mouth = Coffie_view::mouthRect();
        drag(centreOf(node("cup")), onScreen({mouth.midX(), mouth.midY() - 50}));
    }
    // Holds cookie `index` (0 to 3) and carries it to the mouth; it hangs 44 left of and 35 above
    // the finger. Keeps the finger moving there until the customer eats or `frames` pass.
    void feedCookie(int index, int frames = 60, bool lift = true) {
        engine::Vec2 from = onScreen(node("cookies[" + std::to_string(index) + "]")->position());
        engine::Rect mouth = Coffie_view::mouthRect();
        engine::Vec2 to = onScreen({mouth.midX() + 44, mouth.midY() - 35});
        int eaten = view->cookiesEaten();
        press(from);
        slideTo(from, to);
        for (int i = 0; i < frames && view->cookiesEaten() == eaten; ++i) {
            game.move(to.x + (i % 2), to.y);
            game.frames(1);
        }
        if (lift) release(to);
    }
};

}  // namespace coffee_test
