#pragma once
// Decoding a screen's pictures ahead, on worker threads, while the screen before it is still on
// show: the splash's second for the title, the second between Play and the hub, the second
// between a station's tap and its activity. Building a screen then finds its pictures ready
// instead of decoding them on the frame.
//
// Each screen declares what it shows (its static picturesShown: SplashScreen, Main_Screen,
// TransitionRoundFade, Level_Screen, ExitPopup, the completion overlays; an activity through its
// table entry, activity::picturesFor). A list that misses a picture costs only time (the picture
// is decoded on the spot); the screens tests check that each screen asks for nothing beyond it.

#include <string>
#include <vector>

namespace screen_pictures {

// Starts decoding the list (TextureCache::preload).
void preload(const std::vector<std::string>& pictures);

}  // namespace screen_pictures
