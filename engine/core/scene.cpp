/*
 * Gives layers and scenes the director's window size, and runs a transition between two scenes
 * held as members, not children. The node tree does not reach those two, so the transition enters,
 * draws and collects textures for them itself. Its update adds up time until finish tells the
 * director, and onExit shuts down the outgoing scene.
 */
#include "engine/core/scene.h"

#include "engine/core/director.h"
#include "engine/render/draw_list.h"

namespace engine {

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().winSize());
}

std::unique_ptr<Layer> Layer::create() { return std::make_unique<Layer>(); }

std::unique_ptr<LayerColor> LayerColor::create(Color4B color) {
    auto layer = std::make_unique<LayerColor>();
    layer->fill_ = color;
    return layer;
}

void LayerColor::draw(DrawList& list, const DrawState& state) {
    Size s = contentSize();
    // Adding 0.5 rounds to nearest: 255 at opacity 0.5 gives 128, not 127.
    uint8_t alpha = static_cast<uint8_t>(fill_.a * state.opacity + 0.5f);
    if (alpha == 0) return;
    Color4B c{fill_.r, fill_.g, fill_.b, alpha};
    list.addRect(nullptr, BlendMode::Normal, globalZOrder(), state.world, s, c);
}

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().winSize());
}

std::unique_ptr<Scene> Scene::create() { return std::make_unique<Scene>(); }

// --- transitions -----------------------------------------------------------------------------------

TransitionScene::TransitionScene(float duration, std::unique_ptr<Scene> incoming)
    : duration_(duration), in_(std::move(incoming)) {}

TransitionScene::~TransitionScene() = default;

void TransitionScene::onEnter() {
    Scene::onEnter();
    // A child must not start something it cannot finish while the scenes change hands.
    Director::instance().eventDispatcher().setEnabled(false);
    // Scene::onEnter does not reach the incoming scene; the check avoids entering it twice.
    if (in_ && !in_->isRunning()) in_->onEnter();
    scheduleUpdate();
}

void TransitionScene::onExit() {
    unscheduleUpdate();
    Scene::onExit();
    Director::instance().eventDispatcher().setEnabled(true);
    // The outgoing scene is still running if nothing has exited it yet; cleanup then cancels the
    // actions, timers and listeners of its whole subtree.
    if (out_ && out_->isRunning()) {
        out_->onExit();
        out_->cleanup();
    }
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // Float frame times add up a hair short (60 frames of 1/60 s make 0.99999934): a little
    // tolerance keeps a 1 s transition at 60 frames instead of 61.
    if (elapsed_ + 1e-4f >= duration_) finish();
}

void TransitionScene::finish() {
    if (finished_) return;
    // Set before the director is called, so a nested finish or a later update cannot complete the
    // transition twice.
    finished_ = true;
    Director::instance().completeTransition(this);
}

void TransitionScene::collectTextures(std::vector<const Texture*>& out) const {
    Node::collectTextures(out);
    if (in_) in_->collectTextures(out);
    if (out_) out_->collectTextures(out);
}

// Replaces the usual node drawing: both scenes receive the parent's state unchanged, without this
// node's own transform or opacity.
void TransitionScene::visit(DrawList& list, const DrawState& parent) {
    if (!isVisible()) return;
    drawScenes(list, parent);
}

void TransitionScene::drawScenes(DrawList& list, const DrawState& parent) {
    if (out_) out_->visit(list, parent);
    if (in_) in_->visit(list, parent);
}

}  // namespace engine
