#include "screens/title/transition_round_fade.h"

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

bool cutToHole = true;

// Corners of the polygons round the hole; the picture's four corner directions are added.
constexpr int kSides = 32;

// Radii about a picture's centre, in texels: every texel nearer than `clear` is fully transparent,
// every one farther than `opaque` fully opaque. Linear filtering reads the texels round a sample
// point (at most 1.5 texels away), so both keep that margin.
struct Hole {
    float clear = 0.0f;
    float opaque = 0.0f;
};

// Both distances come from the picture's coverage, measured when it was decoded (off the frame).
Hole measureHole(engine::Texture* texture) {
    const engine::Texture::Coverage& coverage = texture->coverage();
    if (coverage.farthestSeeThrough < 0.0f) return {};  // not measured: drawn whole
    Hole hole;
    hole.clear = coverage.nearestShown >= 0.0f ? coverage.nearestShown - 1.5f : 0.0f;
    hole.opaque = coverage.farthestSeeThrough + 1.5f;
    return hole;
}

// The ring: the picture drawn as a band of triangles from a polygon inside its clear middle out to
// its edge, with the picture's own texture coordinates, so the same pixels show.
class Ring : public engine::Sprite {
public:
    static std::unique_ptr<Ring> create(const std::string& fileName) {
        auto ring = std::make_unique<Ring>();
        ring->setTexture(fileName);
        if (ring->texture()) ring->hole_ = measureHole(ring->texture());
        return ring;
    }

    // The polygon in world space outside which the ring, drawn in `state`, hides everything in the
    // rectangle (0, 0, view). false when it does not (see-through, not over the whole view).
    bool hidesOutside(const engine::DrawState& state, engine::Size view,
                      std::vector<engine::Vec2>& polygon) const {
        if (!usable() || blendMode() != engine::BlendMode::Normal || state.opacity < 1.0f) return false;
        const engine::Size size = contentSize();
        const engine::AffineTransform toNode = state.world.inverted();
        for (engine::Vec2 corner : {engine::Vec2{0, 0}, engine::Vec2{view.width, 0},
                                    engine::Vec2{0, view.height}, engine::Vec2{view.width, view.height}}) {
            const engine::Vec2 p = toNode.apply(corner);
            if (p.x < 0.0f || p.y < 0.0f || p.x > size.width || p.y > size.height) return false;
        }
        // Round the opaque radius: the corners lie a little farther out than the sides.
        const float reach = hole_.opaque / std::cos(std::numbers::pi_v<float> / kSides);
        polygon.clear();
        for (int i = 0; i < kSides; ++i) {
            const float angle = 2.0f * std::numbers::pi_v<float> * i / kSides;
            polygon.push_back(state.world.apply(
                {size.width / 2.0f + reach * std::cos(angle), size.height / 2.0f + reach * std::sin(angle)}));
        }
        return true;
    }

    void draw(engine::DrawList& list, const engine::DrawState& state) override {
        if (!usable()) {
            engine::Sprite::draw(list, state);
            return;
        }
        const float alpha = std::clamp(state.opacity, 0.0f, 1.0f) * 255.0f;
        if (alpha < 0.5f) return;
        const engine::Color3B tint = color();
        const engine::Color4B c{tint.r, tint.g, tint.b, static_cast<uint8_t>(alpha + 0.5f)};
        const engine::Size size = contentSize();
        const float cx = size.width / 2.0f, cy = size.height / 2.0f;
        // Sector directions: evenly round, plus the four corners so that each sector ends on one side.
        std::vector<float> angles;
        for (int i = 0; i < kSides; ++i) angles.push_back(2.0f * std::numbers::pi_v<float> * i / kSides);
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                float corner = std::atan2(sy * cy, sx * cx);
                if (corner < 0.0f) corner += 2.0f * std::numbers::pi_v<float>;
                angles.push_back(corner);
            }
        std::sort(angles.begin(), angles.end());
        angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
        auto vertex = [&](float x, float y) {
            return engine::Vertex{state.world.apply({x, y}), {x / size.width, 1.0f - y / size.height}, c};
        };
        auto inner = [&](float angle) {
            return vertex(cx + hole_.clear * std::cos(angle), cy + hole_.clear * std::sin(angle));
        };
        auto outer = [&](float angle) {
            const float dx = std::cos(angle), dy = std::sin(angle);
            const float reach = std::min(std::abs(dx) > 1e-6f ? cx / std::abs(dx) : INFINITY,
                                         std::abs(dy) > 1e-6f ? cy / std::abs(dy) : INFINITY);
            return vertex(std::clamp(cx + reach * dx, 0.0f, size.width),
                          std::clamp(cy + reach * dy, 0.0f, size.height));
        };
        std::vector<engine::Vertex> band;
        for (size_t i = 0; i < angles.size(); ++i) {
            const float a0 = angles[i], a1 = angles[(i + 1) % angles.size()];
            const engine::Vertex p0 = inner(a0), p1 = inner(a1), q0 = outer(a0), q1 = outer(a1);
            band.insert(band.end(), {p0, p1, q0, q0, p1, q1});
        }
        list.addTriangles(texture(), blendMode(), globalZOrder(), band.data(),
                          static_cast<uint32_t>(band.size()));
    }

private:
    bool usable() const {
        return cutToHole && texture() && hole_.clear > 1.0f && !isFlippedX() && !isFlippedY();
    }
    Hole hole_;
};

}  // namespace

void TransitionRoundFade::setCutToHole(bool on) { cutToHole = on; }

const std::vector<std::string>& TransitionRoundFade::picturesShown() {
    static const std::vector<std::string> pictures = {"TransitionRoundFade.png"};
    return pictures;
}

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
        auto ring = Ring::create("TransitionRoundFade.png");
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
    const size_t scenesFrom = list.vertexCount();
    engine::TransitionScene::drawScenes(list, parent);
    // The ring is this scene's own child; the base visit draws only the two scenes.
    engine::DrawState self = childState(parent);
    self.opacity = 1.0f;
    if (!ring_) return;
    // What the ring hides of the scenes under it is never drawn.
    std::vector<engine::Vec2> hole;
    if (ring_->isVisible() && static_cast<Ring*>(ring_)->hidesOutside(
                                  ring_->childState(self), engine::Director::instance().winSize(), hole))
        list.clipToConvex(scenesFrom, hole, ring_->globalZOrder());
    ring_->visit(list, self);
}
