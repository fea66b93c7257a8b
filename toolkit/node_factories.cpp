/*
 * Builds sprites, skeletons and labels along one path: refuse a null parent, create the node,
 * place and scale it, then move it into the parent and return the pointer addChild gives back. The
 * four createSprite overloads meet in one helper and differ only in how position and z are passed.
 * Sprites and labels draw their fitting from the window ratios, while skeletons use just the
 * caller's scale. The hit test builds nothing: it compares a point with a node's area in the
 * container's space.
 */
#include "toolkit/node_factories.h"

#include <memory>
#include <utility>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"

using engine::Node;
using engine::Vec2;

WindowRatios windowRatios() {
    engine::Size win = engine::Director::instance().winSize();
    WindowRatios r;
    // A 2048 x 768 window gives rX 2, rY 1 and s 1.5. The two tests treat equality differently: a
    // square window divides both its width and its height by 1024.
    r.rX = win.height <= win.width ? win.width / 1024.0f : win.width / 768.0f;
    r.rY = win.width > win.height ? win.height / 768.0f : win.height / 1024.0f;
    r.s = (r.rX + r.rY) / 2.0f;
    return r;
}

namespace {

engine::Sprite* makeSprite(Node* parent, const std::string& fileName, Vec2 position, int z) {
    if (!parent) {
        engine::logError("createSprite: no parent for \"%s\"", fileName.c_str());
        return nullptr;
    }
    // A missing picture gives an empty sprite (the texture cache has logged the file).
    auto sprite = engine::Sprite::create(fileName);
    if (!sprite) sprite = engine::Sprite::create();
    sprite->setPosition(position);
    // The run-time check accepts any class derived from Layer. Fitting a sprite under an already
    // fitted node would apply the ratio twice, turning 2 into 4.
    if (dynamic_cast<engine::Layer*>(parent)) {
        WindowRatios r = windowRatios();
        sprite->setScaleX(r.rX);
        sprite->setScaleY(r.rY);
    }
    return parent->addChild(std::move(sprite), z);
}

}  // namespace

engine::Sprite* createSprite(Node* parent, const std::string& fileName, float x, float y) {
    return makeSprite(parent, fileName, Vec2{x, y}, 0);
}

engine::Sprite* createSprite(Node* parent, const std::string& fileName, Vec2 position) {
    return makeSprite(parent, fileName, position, 0);
}

engine::Sprite* createSprite(Node* parent, const std::string& fileName, Vec2 position, int z) {
    return makeSprite(parent, fileName, position, z);
}

engine::Sprite* createSprite(Node* parent, const std::string& fileName, float x, float y, int z) {
    return makeSprite(parent, fileName, Vec2{x, y}, z);
}

engine::SkeletonAnimation* createSkeletonAnimation(Node* parent, const std::string& jsonFile,
                                                   const std::string& atlasFile, float scale, Vec2 position,
                                                   int z) {
    if (!parent) {
        engine::logError("createSkeletonAnimation: no parent for \"%s\"", jsonFile.c_str());
        return nullptr;
    }
    auto skeleton = engine::SkeletonAnimation::createWithJsonFile(jsonFile, atlasFile, 1.0f);
    if (!skeleton) return nullptr;  // the runtime promises an empty node; guard all the same
    skeleton->setScale(scale);
    skeleton->setPosition(position);
    return parent->addChild(std::move(skeleton), z);
}

engine::Label* createLabel(Node* parent, const std::string& text, const std::string& fontFile, float x,
                           float y, float fontSize, engine::Color3B color, int tag) {
    if (!parent) {
        engine::logError("createLabel: no parent for \"%s\"", text.c_str());
        return nullptr;
    }
    auto label =
        engine::Label::createWithTTF(text, fontFile, fontSize, engine::Size{}, engine::TextAlignment::Left);
    if (!label) return nullptr;
    // The point 70% of the way up the text lands on (x, y): at ratio 1, a label 40 high reaches 28
    // below y and 12 above it.
    label->setAnchorPoint(Vec2{0.5f, 0.7f});
    label->setPosition(x, y);
    WindowRatios r = windowRatios();
    // Applied whatever the parent is, unlike for sprites, so a label under a scaled node takes on
    // both scales.
    label->setScale(r.rX, r.rY);
    label->setColor(color);  // the node colour tints the glyphs
    label->setTag(tag);
    return parent->addChild(std::move(label), 1);
}

bool isObjectIntersect(Vec2 point, Node* node, Node* container) {
    if (!node || !container) {
        // When both are missing, the log names the node.
        engine::logWarning("isObjectIntersect: missing %s", node ? "container" : "node");
        return false;
    }
    // A direct child's bounding box is already in the container's space, so the point needs no
    // conversion.
    if (node->parent() == container) return node->boundingBox().containsPoint(point);

    // Deeper nodes: carry the position up to the world and down into the container, and test the
    // unscaled content rectangle around it.
    Vec2 world = node->parent() ? node->parent()->convertToWorldSpace(node->position()) : node->position();
    Vec2 c = container->convertToNodeSpace(world);
    engine::Size size = node->contentSize();
    // The position is taken as the centre whatever the node's anchor: a 100 x 40 node at (300,
    // 200) covers x 250 to 350 and y 180 to 220.
    engine::Rect rect{c.x - size.width / 2.0f, c.y - size.height / 2.0f, size.width, size.height};
    return rect.containsPoint(point);
}
