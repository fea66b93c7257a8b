#pragma once
// Scenes the application shell starts but does not build itself.

#include <memory>

#include "engine/core/scene.h"

// The title scene the splash hands over to (built by the title screen's code).
std::unique_ptr<engine::Scene> createTitleScene();
