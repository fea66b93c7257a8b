#pragma once
// The pictures each screen shows when it is built, so that they can be decoded on worker threads
// while the screen before it is still on show: the splash's second for the title, the second
// between Play and the hub, the second between a station's tap and its activity. Building a
// screen then finds its pictures ready instead of decoding them on the frame.
//
// A list that misses a picture costs only time (get() decodes it on the spot); the screens tests
// check that each screen asks for nothing beyond its list.

#include <string>
#include <vector>

namespace screen_pictures {

// What the first frame shows (the splash), decoded while the window and its renderer open.
const std::vector<std::string>& launch();
const std::vector<std::string>& title();
// The round transition between the title and the hub, either way. No screen keeps it: it is
// decoded ahead of each change and let go when the change is over (4.8 MB).
const std::vector<std::string>& roundTransition();
const std::vector<std::string>& hub();
// What every activity shares: the settings button, its pause popup and the completion overlays.
// Each activity's own pictures are in its entry of the activity table.
const std::vector<std::string>& activityShared();

// Starts decoding the list (TextureCache::preload).
void preload(const std::vector<std::string>& pictures);

}  // namespace screen_pictures
