#pragma once
// The dirty floor between two shelves. A hand brings a wet mop; the child drags it and wherever
// the mop head passes the dirt is wiped out of an off-screen picture, water splashes and the cloth
// gets dirtier. Sixty invisible probes count what has been cleaned (under the finger, where the
// brush sits); at 46 the mop is taken away, the customer cheers and the overlay follows, and the
// hub is told the floor is clean. Listener-gated frame.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "activities/frame/activity_frame.h"

namespace engine {
class ParticleSystem;
class RenderTexture;
class Scene;
class Sprite;
}  // namespace engine

class CleaningView : public ActivityFrame {
public:
    static constexpr int kProbeCount = 60;
    static constexpr int kCleanEnough = 46;
    static constexpr int kDirty = 1;    // tag of a probe (and of dirt_layer before it is painted)
    static constexpr int kCleaned = 2;  // tag of a cleaned probe (and of the painted dirt_layer)
    static constexpr uint8_t kClothDirtiest = 250;

    static std::unique_ptr<engine::Scene> createScene();
    // Its entry in the activity table: what it changes about the shared frame.
    static const activity::Entry& tableEntry();
    // The pictures its own code shows over its life, decoded during the hub's second before it
    // is pushed.
    static std::vector<std::string> picturesShown();

    void Create_PlayArea() override;
    bool onTouchesBegan(engine::Touch* touch) override;
    void onTouchesMoved(engine::Touch* touch) override;
    void onTouchesEnded(engine::Touch* touch) override;
    // The mop, once the hand has brought it, over a spot still dirty.
    std::optional<NextMove> nextMove() const override;

    void Shower_RenderTexture();
    void Draw_Render();
    void viewcompleted();

    // State a test may read.
    int cleanedCount() const { return cleaned_count; }
    bool isMopping() const { return mopping != 0; }
    bool isFinished() const { return finished; }
    engine::RenderTexture* dirtLayer() const { return dirt_layer; }
    engine::Sprite* mopNode() const { return mop; }
    engine::Sprite* brushNode() const { return brush; }
    engine::Sprite* probe(int index) const { return probes[index]; }
    // Stamps drawn into dirt_layer so far (one per point of mop travel).
    int stampsDrawn() const { return stamps_drawn; }

private:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    CleaningView();

    void buildShelves();
    void buildDirt();
    void buildMop();
    void buildBrush();
    void buildDirtLayer();
    void buildProbes();
    // The stretch from last_mop_point to mop_point, one stamp per point.
    void eraseAlongPath();
    void countCleanedProbes();
    void finishCleaning();
    void cheerCustomer();

    engine::RenderTexture* dirt_layer = nullptr;
    std::array<engine::Sprite*, 5> dust{};
    std::array<engine::Sprite*, 3> water{};
    engine::Sprite* brush = nullptr;
    // The one eraser stamp, drawn once per point of the path; never part of the scene.
    std::unique_ptr<engine::Sprite> stamp;
    engine::Sprite* mop = nullptr;
    engine::Sprite* mop_cloth = nullptr;
    engine::Sprite* mop_hand = nullptr;
    engine::ParticleSystem* splash = nullptr;
    engine::Sprite* left_shelf = nullptr;
    std::array<engine::Sprite*, kProbeCount> probes{};
    int cleaned_count = 0;
    int mopping = 0;
    // The floor is clean: the mop has been taken away and cannot be picked up again.
    bool finished = false;
    engine::Vec2 last_mop_point;
    engine::Vec2 mop_point;
    engine::Vec2 brush_point;
    int stamps_drawn = 0;
};
