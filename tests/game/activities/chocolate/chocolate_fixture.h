#pragma once
// Chocolate bagging driven as a child plays it: the scoop dragged onto a pile and to the bag's
// mouth, the closed bag dragged to the customer. Points are in the activity's own space and go
// to the screen through its layer (scaled 0.85 in x).

#include <gtest/gtest.h>

#include "activities/chocolate/chocolateview.h"
#include "engine/render/sprite.h"
#include "support/game_driver.h"

namespace chocolate_test {

constexpr double kFrame = 1.0 / 60.0;

class ChocolateTest : public ::testing::Test {
protected:
    // Opened directly for customer `whichChar`, past the scoop's 2.5 s slide-in.
    Chocolateview* open(int whichChar = 1) {
        view = dynamic_cast<Chocolateview*>(game.openActivity(6, whichChar));
        if (view) game.wait(2.6);
        return view;
    }
    engine::Vec2 onScreen(engine::Vec2 inView) const { return view->convertToWorldSpace(inView); }
    engine::Vec2 centreOf(const engine::Node* node) const {
        engine::Rect box = node->boundingBox();
        return onScreen({box.midX(), box.midY()});
    }
    // The finger point that puts the scoop's tip (90 left, 50 below the finger) on `target`.
    engine::Vec2 fingerForTip(engine::Vec2 target) const { return onScreen({target.x + 90, target.y + 50}); }
    size_t effects(const std::string& file) const { return game.soundEvents("play_effect", file).size(); }

    void press(engine::Vec2 p) { game.down(p.x, p.y), game.frames(1); }
    void slideTo(engine::Vec2 from, engine::Vec2 to, int steps = 10) {
        for (int i = 1; i <= steps; ++i) {
            game.move(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
            game.frames(1);
        }
    }
    void release(engine::Vec2 p) { game.up(p.x, p.y), game.frames(1); }

    // Picks up the scoop where it rests and lets its tip go on pile `kind`.
    void fillFrom(int kind) {
        engine::Vec2 from = centreOf(view->scoopSprite());
        engine::Rect pile = Chocolateview::pileRect(kind);
        engine::Vec2 to = fingerForTip({pile.midX(), pile.midY()});
        press(from);
        slideTo(from, to);
        release(to);
    }
    // Carries the (full) scoop from where it was released to the bag's mouth, and waits for it
    // to tip, empty and come back (touch is off for 1 s).
    void tipIntoBag() {
        engine::Vec2 from = onScreen(view->scoopSprite()->position());
        engine::Rect mouth = Chocolateview::bagMouthRect();
        engine::Vec2 to = fingerForTip({mouth.midX(), mouth.midY()});
        press(from);
        slideTo(from, to);
        release(to);
        game.wait(1.1);
    }
    // One whole scoop: fill from `kind`, tip into the bag.
    void scoopInto(int kind) {
        fillFrom(kind);
        tipIntoBag();
    }
    // Drags the bag from where it is to the customer.
    void deliverBag() {
        engine::Vec2 from = centreOf(view->bagSprite());
        engine::Rect target = Chocolateview::customerRect();
        engine::Vec2 to = onScreen({target.midX(), target.midY()});
        press(from);
        slideTo(from, to);
        release(to);
    }

    lumi::testing::GameDriver game;
    Chocolateview* view = nullptr;
};

}  // namespace chocolate_test
