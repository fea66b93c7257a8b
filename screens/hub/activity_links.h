#pragma once
// Where the hub gets the activity scene for a station: the one table by `which_level` lives with
// the activities; the hub only asks for a scene and pushes what it gets (nothing for a station
// whose activity is not in the game yet).

#include "activities/activity_registry.h"
