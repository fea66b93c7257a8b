#pragma once
// Chocolate bagging driven as a child plays it: the scoop dragged onto a pile and to the bag's
// mouth, the closed bag dragged to the customer (the layer is narrowed to 0.85 in x).

#include <gtest/gtest.h>

#include "activities/chocolate/chocolateview.h"
#include "engine/render/sprite.h"
#include "game/activities/activity_play.h"

namespace chocolate_test {

class ChocolateTest : public lumi::testing::ActivityPlayTest<Chocolateview> {
protected:
    // Opened directly for customer `whichChar`, past the scoop's 2.5 s slide-in.
    Chocolateview* open(int whichChar = 1) {
        view = dynamic_cast<Chocolateview*>(game.openActivity(6, whichChar));
        if (view) game.wait(2.6);
        return view;
    }
    // The finger point that puts the scoop's tip (90 left, 50 below the finger) on `target`.
    engine::Vec2 fingerForTip(engine::Vec2 target) const { return onScreen({target.x + 90, target.y + 50}); }

    // Picks up the scoop where it rests and lets its tip go on pile `kind`.
    void fillFrom(int kind) {
        engine::Vec2 from = centreOf(view->scoopSprite());
        engine::Rect pile = Chocolateview::pileRect(kind);
        engine::Vec2 to = fingerForTip({pile.midX(), pile.midY()});
        drag(from, to);
    }
    // Carries the (full) scoop from where it was released to the bag's mouth, and waits for it
    // to tip, empty and come back (touch is off for 1 s).
    void tipIntoBag() {
        engine::Vec2 from = onScreen(view->scoopSprite()->position());
        engine::Rect mouth = Chocolateview::bagMouthRect();
        engine::Vec2 to = fingerForTip({mouth.midX(), mouth.midY()});
        drag(from, to);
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
        drag(from, to);
    }
};

}  // namespace chocolate_test
