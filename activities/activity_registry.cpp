/*
 * Looks a station number up in one constant table and either calls that row's factory or logs why
 * there is no scene; only row 9 has a factory.
 */
#include "activities/activity_registry.h"

#include "activities/trolley_yard/trolly_view.h"
#include "engine/core/log.h"

namespace {

struct ActivityEntry {
    int which_level;
    const char* className;
    std::unique_ptr<engine::Scene> (*createScene)();  // nullptr: not in the game yet
};

// which_level -> activity. Stations whose activity is not built yet push nothing.
const ActivityEntry kActivities[] = {
    {1, "BuyingView", nullptr},
    {2, "Dustbin_view", nullptr},
    {3, "StoreroomView", nullptr},
    {4, "Coffie_view", nullptr},
    {5, "Step_view", nullptr},
    {6, "Chocolateview", nullptr},
    {7, "Weight_View", nullptr},
    {8, "Vegetable", nullptr},
    {9, "Trolly_view", &Trolly_view::createScene},
    {10, "CleaningView", nullptr},
};

// Linear scan where the first match wins; the pointer refers to static storage, so callers may
// keep it but must not free it.
const ActivityEntry* find(int which_level) {
    for (const ActivityEntry& entry : kActivities)
        if (entry.which_level == which_level) return &entry;
    return nullptr;
}

}  // namespace

std::unique_ptr<engine::Scene> createActivityScene(int which_level) {
    const ActivityEntry* entry = find(which_level);
    if (!entry) {
        engine::logWarning("no activity is registered for which_level %d", which_level);
        return nullptr;
    }
    // A listed row without a factory must stop here, before the call through a null pointer below:
    // 4 logs "Coffie_view" and returns nullptr.
    if (!entry->createScene) {
        engine::logInfo("the %s station has no activity in this build yet", entry->className);
        return nullptr;
    }
    return entry->createScene();
}

const char* activityClassName(int which_level) {
    const ActivityEntry* entry = find(which_level);
    // A non-empty name does not promise a scene: 4 gives "Coffie_view" here, 11 gives "".
    return entry ? entry->className : "";
}
