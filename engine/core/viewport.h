#pragma once
// Where the design area lies in a window. One rule for drawing and for input, so a touch lands on
// the point that is drawn under it in any window shape.

#include <algorithm>
#include <cmath>

#include "engine/core/geometry.h"

namespace engine {

enum class FitMode {
    // The largest rectangle of the design's shape, centred; the rest of the window is border.
    KeepShape,
    // The design stretched over the whole window on both axes (exact fit).
    Stretch,
};

// The design area in a `window` of that size (origin top left, same unit as the window), on
// whole units so that drawing and input agree to the pixel. A window or design without area gives
// the whole window.
inline Rect designViewport(Size window, Size design, FitMode mode) {
    if (mode == FitMode::Stretch || window.width <= 0 || window.height <= 0 || design.width <= 0 ||
        design.height <= 0)
        return Rect(0.0f, 0.0f, window.width, window.height);
    const float scale = std::min(window.width / design.width, window.height / design.height);
    const float w = std::min(window.width, std::round(design.width * scale));
    const float h = std::min(window.height, std::round(design.height * scale));
    return Rect(std::floor((window.width - w) / 2.0f), std::floor((window.height - h) / 2.0f), w, h);
}

}  // namespace engine
