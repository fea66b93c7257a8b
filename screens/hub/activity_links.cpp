/*
 * Logs the level asked for and returns no scene, whatever the number.
 */
#include "screens/hub/activity_links.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"

std::unique_ptr<engine::Scene> createActivityScene(int which_level) {
    engine::logInfo("no activity for level %d yet", which_level);
    return nullptr;
}
