#pragma once
// Where the hub gets the activity scene for a station. The activities register themselves in one
// table by `which_level` (1 to 10); the hub only asks for a scene and pushes what it gets.

#include <memory>

namespace engine {
class Scene;
}  // namespace engine

// A new scene for the activity numbered `which_level`, or nullptr when there is no such activity
// (yet): the hub then pushes nothing and stays as it is.
std::unique_ptr<engine::Scene> createActivityScene(int which_level);
