#pragma once
// Layers and scenes: full-window nodes whose position is their bottom-left corner and whose scale
// and rotation pivot about their centre (anchor 0.5, 0.5).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace engine {

class Layer : public Node {
public:
    Layer();
    static std::unique_ptr<Layer> create();
    const char* typeName() const override { return "Layer"; }
};

// A layer filled with one colour (used for dimming behind popups).
class LayerColor : public Layer {
public:
    static std::unique_ptr<LayerColor> create(Color4B color);
    void draw(DrawList& list, const DrawState& state) override;
    Color4B fillColor() const { return fill_; }
    void setFillColor(Color4B color) { fill_ = color; }

private:
    Color4B fill_{0, 0, 0, 0};
};

class Scene : public Node {
public:
    Scene();
    static std::unique_ptr<Scene> create();
    const char* typeName() const override { return "Scene"; }
    // The pictures this screen shows over its life (its decode-ahead list): they stay loaded
    // while it is on the stack, though no node holds them yet. The rest of what the screens before
    // it loaded is released when it arrives (TextureCache::releaseUnused).
    void setPictures(std::vector<std::string> pictures) { pictures_ = std::move(pictures); }
    const std::vector<std::string>& pictures() const { return pictures_; }
    // Pictures it shows only after its first seconds (its pause popup, its completion overlay):
    // decoded once it is on show, after what it covers has let its pictures go.
    void setPicturesLater(std::vector<std::string> pictures) { picturesLater_ = std::move(pictures); }
    const std::vector<std::string>& picturesLater() const { return picturesLater_; }
    // Drawn opaque over the whole design area: while it is on top nothing of the scenes beneath it
    // shows, and their pictures are let go (TextureCache::followSceneStack) until they are about to
    // show again (TextureCache::prepareUncovering).
    void setCoversBelow(bool covers) { coversBelow_ = covers; }
    bool coversBelow() const { return coversBelow_; }

private:
    std::vector<std::string> pictures_;
    std::vector<std::string> picturesLater_;
    bool coversBelow_ = false;
};

// A scene that shows the change from the outgoing scene to the incoming one over `duration`
// seconds. Input is switched off while it runs; when it ends the incoming scene becomes the
// running scene and the outgoing one is destroyed. Subclasses decide how both are drawn.
class TransitionScene : public Scene {
public:
    TransitionScene(float duration, std::unique_ptr<Scene> incoming);
    ~TransitionScene() override;

    float duration() const { return duration_; }
    Scene* inScene() const { return in_.get(); }
    Scene* outScene() const { return out_.get(); }

    void onEnter() override;
    void onExit() override;
    void visit(DrawList& list, const DrawState& parent) override;
    // Both scenes' pictures too: they are not children.
    void collectTextures(std::vector<const Texture*>& out) const override;

    // Ends the transition now (subclasses call it when their effect is over).
    void finish();

    // The director hands the scene being replaced to the transition.
    void setOutScene(std::unique_ptr<Scene> out) { out_ = std::move(out); }
    std::unique_ptr<Scene> takeInScene() { return std::move(in_); }

protected:
    // Draw order of the two scenes; by default the incoming scene on top.
    virtual void drawScenes(DrawList& list, const DrawState& parent);
    // Time since the transition started, in seconds (advanced by its own update).
    float elapsed() const { return elapsed_; }
    void update(float dt) override;

private:
    float duration_;
    float elapsed_ = 0.0f;
    bool finished_ = false;
    std::unique_ptr<Scene> in_;
    std::unique_ptr<Scene> out_;
};

}  // namespace engine
