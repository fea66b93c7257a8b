#pragma once
// Scenes the application shell starts but does not build itself. The title lives above the shell
// (screens/), so whoever assembles the game hands its factory down once before the launch
// (desktop/game_session.cpp); the shell never includes a screen.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"

using SceneMaker = std::function<std::unique_ptr<engine::Scene>()>;

// The title scene the splash hands over to, and the pictures it shows (decoded while the splash
// shows); an empty maker leaves the splash where it is.
void setTitleSceneMaker(SceneMaker maker, std::vector<std::string> pictures = {});
const std::vector<std::string>& titleScenePictures();
std::unique_ptr<engine::Scene> createTitleScene();
