#pragma once
// Building blocks every screen uses to put pictures, characters and text on screen.
//
// Each factory makes one engine node, adds it to `parent` and returns a non-owning pointer: the
// parent owns the node from then on. A picture, skeleton or font that cannot be loaded still gives
// an (empty) node in its place, after the loader has logged the file: screens keep pointers to
// what they build and carry on, so a missing asset shows nothing instead of stopping the game.
// A null parent is a caller mistake: it is logged and yields nullptr.
//
// Window ratios are read afresh at every call. Under the fixed 1024 x 768 design window they are
// all 1, but the factories still apply them so that a different window size fits the same way.
//
// The pulse and tap effects live in toolkit/effects.h (included here, they belong together).

#include <string>

#include "engine/core/geometry.h"
#include "toolkit/effects.h"

namespace engine {
class Node;
class Sprite;
class Label;
class SkeletonAnimation;
}  // namespace engine

// rX = W / 1024 (W / 768 when the window is taller than wide), rY = H / 768 (H / 1024 when the
// window is not wider than tall), s = (rX + rY) / 2.
struct WindowRatios {
    float rX = 1.0f;
    float rY = 1.0f;
    float s = 1.0f;
};
WindowRatios windowRatios();

// Sprites under a layer are fitted to the window (scale rX, rY); under any other node they keep
// scale 1, since their parent is already fitted. z defaults to 0.
engine::Sprite* createSprite(engine::Node* parent, const std::string& fileName, float x, float y);
engine::Sprite* createSprite(engine::Node* parent, const std::string& fileName, engine::Vec2 position);
engine::Sprite* createSprite(engine::Node* parent, const std::string& fileName, engine::Vec2 position, int z);
engine::Sprite* createSprite(engine::Node* parent, const std::string& fileName, float x, float y, int z);

// Loads at scale 1.0, then scales the node by `scale`. No animation is started.
engine::SkeletonAnimation* createSkeletonAnimation(engine::Node* parent, const std::string& jsonFile,
                                                   const std::string& atlasFile, float scale,
                                                   engine::Vec2 position, int z);

// Left-aligned, unbounded text with anchor (0.5, 0.7), fitted to the window, always at z 1.
engine::Label* createLabel(engine::Node* parent, const std::string& text, const std::string& fontFile,
                           float x, float y, float fontSize, engine::Color3B color, int tag);

// Whether `point` (in the container's space) lies on `node`. A node directly inside the container
// is tested by its real bounding box (scale and rotation included); a node deeper down is tested
// by its unscaled content size centred on its position carried into the container's space.
bool isObjectIntersect(engine::Vec2 point, engine::Node* node, engine::Node* container);
