#pragma once
// Two-step creation shared by every screen, overlay, popup, toolkit layer and activity: allocate,
// then init; a failed init yields nothing, so no caller ever holds a half-built node.
//
// The classes keep their constructors protected or private (only creation through init is valid)
// and let these helpers in with
//     template <class T>
//     friend std::unique_ptr<T> createAndInit();
// Their public `create()` / `createScene()` stay the game's names and are one-line calls here.

#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene.h"

template <class T>
std::unique_ptr<T> createAndInit() {
    std::unique_ptr<T> object(new T());
    if (!object->init()) return nullptr;
    return object;
}

// A new scene holding one new layer at z 0; an empty scene when the layer's init fails, so the
// director always has something to show.
template <class T>
std::unique_ptr<engine::Scene> createSceneWith() {
    auto scene = engine::Scene::create();
    if (auto layer = createAndInit<T>()) scene->addChild(std::move(layer), 0);
    return scene;
}

// The board of class T that `parent` holds under `tag`, or a new one added there at `z` (a board
// already up is kept, so a second tap never stacks two). `made` tells which. nullptr, with a log
// line, when there is no parent to hold it or the new one's init fails.
template <class T>
T* addOnce(engine::Node* parent, int z, int tag, bool* made = nullptr) {
    if (made) *made = false;
    if (!parent) {
        engine::logError("no screen to open the board with tag %d on", tag);
        return nullptr;
    }
    if (T* already = dynamic_cast<T*>(parent->getChildByTag(tag))) return already;
    auto fresh = createAndInit<T>();
    if (!fresh) return nullptr;
    if (made) *made = true;
    return parent->addChild(std::move(fresh), z, tag);
}
