#include "screens/title/transition_round_fade.h"

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"

std::unique_ptr<TransitionRoundFade> TransitionRoundFade::create(float duration,
                                                                 std::unique_ptr<engine::Scene> scene,
                                                                 engine::Color3B color) {
    if (!scene) {
        engine::logWarning("TransitionRoundFade: no incoming scene, nothing to show");
        return nullptr;
    }
    return std::make_unique<TransitionRoundFade>(duration, std::move(scene), color);
}

std::unique_ptr<TransitionRoundFade> TransitionRoundFade::create(float duration,
                                                                 std::unique_ptr<engine::Scene> scene) {
    return create(duration, std::move(scene), engine::Color3B{0, 0, 0});
}

TransitionRoundFade::TransitionRoundFade(float duration, std::unique_ptr<engine::Scene> scene,
                                         engine::Color3B color)
    : engine::TransitionScene(duration, std::move(scene)), color_(color) {
    setClassName("TransitionRoundFade");
}

void TransitionRoundFade::onEnter() {
    // The base switches all input off and lets the incoming scene enter; it stays hidden until
    // the ring has closed.
    engine::TransitionScene::onEnter();
    if (inScene()) inScene()->setVisible(false);
    // The outgoing scene's exit begins: it stands still under the closing ring, so none of its
    // timers can switch input back on (the hub's home button would after 0.6 s) or call the host
    // while the scenes change hands.
    if (outScene()) freeze(outScene());

    if (!ring_) {
        engine::Size win = engine::Director::instance().winSize();
        auto ring = engine::Sprite::create("TransitionRoundFade.png");
        ring->setName("ring");
        ring->setPosition(win.width / 2.0f, win.height / 2.0f);
        ring->setScale(kOpenScale);
        ring_ = addChild(std::move(ring), kRingZ);

        float half = duration() / 2.0f;
        ring_->runAction(engine::Sequence::create(
            engine::ScaleTo::create(half, 1.0f), engine::CallFunc::create([this] { swapScenes(); }),
            engine::ScaleTo::create(half, kOpenScale), engine::CallFunc::create([this] { finish(); })));
    }
}

void TransitionRoundFade::freeze(engine::Node* node) {
    node->pause();
    for (const auto& child : node->children()) freeze(child.get());
}

void TransitionRoundFade::onExit() {
    if (ring_) {
        ring_->removeFromParent();
        ring_ = nullptr;
    }
    engine::TransitionScene::onExit();
}

void TransitionRoundFade::update(float dt) {
    // The engine ends the transition after its duration even if the ring's last step lands a
    // frame later; the incoming scene must never become the running scene while hidden.
    if (elapsed() + dt >= duration()) swapScenes();
    engine::TransitionScene::update(dt);
}

void TransitionRoundFade::swapScenes() {
    if (swapped_) return;
    swapped_ = true;
    if (outScene()) outScene()->setVisible(false);
    if (inScene()) inScene()->setVisible(true);
}

void TransitionRoundFade::drawScenes(engine::DrawList& list, const engine::DrawState& parent) {
    engine::TransitionScene::drawScenes(list, parent);
    // The ring is this scene's own child; the base visit draws only the two scenes.
    engine::DrawState self = childState(parent);
    self.opacity = 1.0f;
    if (ring_) ring_->visit(list, self);
}
