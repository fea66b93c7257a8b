#pragma once
// Keeping only the recent part of a log that would otherwise grow for as long as the game runs
// (host calls, message boxes, recorded sounds): at least the last `window` items, never more than
// twice that, and a count of what was dropped so that readers can say so.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Call after each push_back. Drops the oldest items once the log reaches twice `window`, so the
// cost per item stays constant.
template <class T>
void keepRecent(std::vector<T>& log, size_t window, uint64_t& dropped) {
    if (window == 0 || log.size() < 2 * window) return;
    const size_t excess = log.size() - window;
    log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(excess));
    dropped += excess;
}

}  // namespace engine
