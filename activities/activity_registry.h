#pragma once
// The one table from the hub's `which_level` to the scene of its activity.

#include <memory>

#include "engine/core/scene.h"

// A new scene for the activity `which_level` selects, or nullptr when that station has no
// activity (the hub then pushes nothing).
std::unique_ptr<engine::Scene> createActivityScene(int which_level);

// The activity layer's class name for `which_level` ("" when none).
const char* activityClassName(int which_level);
