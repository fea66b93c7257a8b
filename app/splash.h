#pragma once
// The first scene: one full-window picture for a second, then the title. No input, no sound.

#include <memory>

#include "engine/core/scene.h"
#include "toolkit/two_step_create.h"

namespace engine {
class Sprite;
}  // namespace engine

class SplashScreen : public engine::Layer {
public:
    static constexpr float kShowSeconds = 1.0f;
    // When the title's pictures start decoding (after the first frame is on screen).
    static constexpr float kPreloadDelay = 0.05f;

    // A scene holding a new splash layer (an empty scene if the layer cannot be built).
    static std::unique_ptr<engine::Scene> createScene();
    // What the first frame shows, decoded while the window and its renderer open.
    static const std::vector<std::string>& picturesShown();
    static std::unique_ptr<SplashScreen> create();

    virtual bool init();
    // The one-shot call that replaces the splash with the title, without a transition.
    void RunMyScene(float dt);

    engine::Sprite* splashPicture() const { return splash_picture_; }

protected:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    SplashScreen() = default;

private:
    engine::Sprite* splash_picture_ = nullptr;
};
