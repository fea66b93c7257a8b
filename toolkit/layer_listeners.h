#pragma once
// The listener and timer set-up every screen, overlay, popup and activity frame shares:
//   - a single-touch listener bound to the layer's own began / moved / ended handlers;
//   - a key listener bound to the layer's release handler, or one that takes the key and does
//     nothing with it (so the back key goes nowhere while that layer is up);
//   - the screens' opening beat: 1 s after creation "Start_Vocal" and then "EnabledKeyBack";
//   - the timed lock of the whole event dispatcher, re-enabled by the layer's "Touch_Enable".
// Listeners go in at scene-graph priority on the layer: removing the layer removes them, and a
// layer drawn above another hears the touch first.

#include <functional>
#include <memory>

#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"

// A missing moved or ended handler does nothing with a claimed touch.
template <class T>
engine::EventListenerTouchOneByOne* addTouchListener(T* layer, bool (T::*began)(engine::Touch*),
                                                     void (T::*moved)(engine::Touch*) = nullptr,
                                                     void (T::*ended)(engine::Touch*) = nullptr) {
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [layer, began](engine::Touch* touch) { return (layer->*began)(touch); };
    listener->onTouchMoved = [layer, moved](engine::Touch* touch) {
        if (moved) (layer->*moved)(touch);
    };
    listener->onTouchEnded = [layer, ended](engine::Touch* touch) {
        if (ended) (layer->*ended)(touch);
    };
    return engine::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(
        std::move(listener), layer);
}

template <class T>
engine::EventListenerKeyboard* addKeyListener(T* layer, void (T::*released)(engine::KeyCode)) {
    auto listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [layer, released](engine::KeyCode key) { (layer->*released)(key); };
    return engine::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(
        std::move(listener), layer);
}

// Takes every released key and does nothing with it.
inline engine::EventListenerKeyboard* addKeyListener(engine::Node* layer) {
    auto listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [](engine::KeyCode) {};
    return engine::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(
        std::move(listener), layer);
}

// Both timers keep the game's keys, so a layer may unschedule or test for either by name; the
// voice is scheduled first and so starts first in the frame they share.
template <class T>
void scheduleVocalAndKeyBack(T* layer) {
    layer->scheduleOnce(
        "Start_Vocal", [layer](float dt) { layer->Start_Vocal(dt); }, 1.0f);
    layer->scheduleOnce(
        "EnabledKeyBack", [layer](float dt) { layer->EnabledKeyBack(dt); }, 1.0f);
}

// Switches the engine's whole event dispatcher off now and has the layer's "Touch_Enable" timer
// call `enable` `seconds` later. A new lock replaces the pending re-enable, so at most one is ever
// pending and an earlier, shorter lock cannot end a later one early.
inline void lockDispatcherFor(engine::Node* layer, float seconds, std::function<void()> enable) {
    engine::Director::instance().eventDispatcher().setEnabled(false);
    layer->unschedule("Touch_Enable");
    layer->scheduleOnce(
        "Touch_Enable", [enable = std::move(enable)](float) { enable(); }, seconds);
}
