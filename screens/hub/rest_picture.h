#pragma once
// The hub's rest picture: once the play time a grown-up chose is up (app/grown_ups.h), a gentle
// board over the shop floor with Lumi waving and her line "Time for a little break!". It takes
// every touch, so no station opens, until a grown-up answers the parental gate behind its small
// grown-ups' button; then the board goes and the play-time count starts again.

#include <memory>

#include "engine/core/scene.h"
#include "toolkit/two_step_create.h"

namespace engine {
class Sprite;
class SkeletonAnimation;
struct Touch;
}  // namespace engine

class RestPicture : public engine::Layer {
public:
    static constexpr int kZOrder = 9000;
    static constexpr int kTag = 558;
    static constexpr const char* kVoice = "time for a little break.mp3";

    // Puts the board on `parent` (the hub's scene) and speaks the line; a board already there is
    // kept (and says nothing again).
    static RestPicture* open(engine::Node* parent);
    static RestPicture* find(engine::Node* parent);
    static std::unique_ptr<RestPicture> create();
    virtual bool init();

    bool onTouchBegan(engine::Touch* touch);

    engine::Sprite* board() const { return board_; }
    engine::Sprite* grownUpsButton() const { return grown_ups_button_; }
    engine::SkeletonAnimation* lumi() const { return lumi_; }

protected:
    template <class T>
    friend std::unique_ptr<T> createAndInit();
    RestPicture() = default;

private:
    void lift();

    engine::Sprite* board_ = nullptr;
    engine::Sprite* grown_ups_button_ = nullptr;
    engine::SkeletonAnimation* lumi_ = nullptr;
};
