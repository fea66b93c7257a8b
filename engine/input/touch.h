#pragma once
// One finger (or the mouse) in design points, origin bottom left.

#include "engine/core/geometry.h"

namespace engine {

struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 previousLocation;
    Vec2 startLocation;

    Vec2 delta() const { return location - previousLocation; }
};

enum class KeyCode { Unknown, Back, Menu, Space, Enter, F11 };

}  // namespace engine
