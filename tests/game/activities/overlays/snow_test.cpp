// The snow of the celebrations, seen on screen: the completion overlays and the coffee corner's
// end let "New_Snow_Falling.plist" fall from where the file puts its emitter, above the top edge,
// so a few seconds in the flakes are inside the window and drawn over the picture.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "activities/coffee_corner/coffie_view.h"
#include "activities/frame/activity_frame.h"
#include "activities/overlays/complated_screen.h"
#include "activities/overlays/complated_screen_2.h"
#include "engine/particles/particle_system.h"
#include "support/game_driver.h"

namespace {

using lumi::testing::GameDriver;

engine::ParticleSystem* snowIn(GameDriver& game) {
    return dynamic_cast<engine::ParticleSystem*>(game.findNode([](const engine::Node& n) {
        auto* system = dynamic_cast<const engine::ParticleSystem*>(&n);
        return system && system->fileName() == "New_Snow_Falling.plist";
    }));
}

int flakesInWindow(const engine::ParticleSystem& snow) {
    int inside = 0;
    for (engine::Vec2 p : snow.particlePositions()) {
        engine::Vec2 at = snow.convertToWorldSpace(p);
        if (at.x >= 0.0f && at.x <= 1024.0f && at.y >= 0.0f && at.y <= 768.0f) ++inside;
    }
    return inside;
}

// Pixels of the frame that change when the snow is hidden.
int pixelsOfSnow(GameDriver& game, engine::ParticleSystem& snow) {
    std::vector<uint8_t> with, without;
    int w = 0, h = 0, w2 = 0, h2 = 0;
    EXPECT_TRUE(game.captureFrame(with, w, h));
    snow.setVisible(false);
    EXPECT_TRUE(game.captureFrame(without, w2, h2));
    snow.setVisible(true);
    if (with.size() != without.size() || with.empty()) return 0;
    int changed = 0;
    for (size_t i = 0; i + 3 < with.size(); i += 4)
        if (with[i] != without[i] || with[i + 1] != without[i + 1] || with[i + 2] != without[i + 2])
            ++changed;
    return changed;
}

struct SnowCase {
    const char* name;
    int whichLevel;
    // Ends the opened activity the way it ends in play.
    std::function<void(engine::Node* layer)> finish;
};

template <class Overlay>
void addOverlay(engine::Node* layer, float scaleX) {
    engine::Node* overlay = layer->addChild(Overlay::create(), 102, ActivityFrame::kCompletionOverlayTag);
    overlay->setScaleX(scaleX);
}

TEST(Snow, FallsInsideTheWindowAndShowsOverTheCelebration) {
    const SnowCase cases[] = {
        // The storeroom narrows its overlay to 0.8 in x.
        {"the Lumi overlay", 3, [](engine::Node* layer) { addOverlay<complated_screen>(layer, 0.8f); }},
        {"the customer overlay", 7, [](engine::Node* layer) { addOverlay<complated_screen_2>(layer, 1.0f); }},
        {"the coffee corner", 4,
         [](engine::Node* layer) { static_cast<Coffie_view*>(layer)->navigate_main(); }},
    };
    for (const SnowCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameDriver game;
        engine::Node* layer = game.openActivity(c.whichLevel);
        ASSERT_NE(layer, nullptr);
        c.finish(layer);
        game.frames(1);
        engine::ParticleSystem* snow = snowIn(game);
        ASSERT_NE(snow, nullptr);
        EXPECT_TRUE(snow->isActive());
        // The emitter stands above the top edge, spread over the whole width.
        EXPECT_GT(snow->convertToWorldSpace({0.0f, 0.0f}).y, 768.0f);

        game.wait(5.0);
        EXPECT_GE(flakesInWindow(*snow), 40) << "of " << snow->particleCount() << " flakes";
        EXPECT_GT(pixelsOfSnow(game, *snow), 1000);
    }
}

}  // namespace
