/*
 * Declares a minimal activity through one table entry and fills its play area with a settings
 * button, a customer and a single named sprite.
 */
#include "game/activities/probe/probe_view.h"

#include "engine/render/sprite.h"
#include "toolkit/node_factories.h"
#include "toolkit/two_step_create.h"

// Built on the first call and kept for the whole run, so the reference passed to ActivityFrame
// stays valid.
const activity::Entry& ProbeView::tableEntry() {
    static const activity::Entry kEntry = {
        .which_level = kWhichLevel,
        .className = "ProbeView",
        .createScene = &ProbeView::createScene,
        .pictures = &ProbeView::picturesShown,
        .background = "Cleaningview_bg.png",
        .customer = {.kind = activity::Customer::ByWhichChar, .position = {824, 317}},
    };
    return kEntry;
}

std::unique_ptr<engine::Scene> ProbeView::createScene() { return createSceneWith<ProbeView>(); }

// Must name the same file that Create_PlayArea draws.
std::vector<std::string> ProbeView::picturesShown() { return {"Trolly_view_dustbin.png"}; }

void ProbeView::Create_PlayArea() {
    createSettingsButton();
    createCustomer();
    createSprite(this, "Trolly_view_dustbin.png", engine::Vec2{512.0f, 384.0f}, 5)->setName("probe_piece");
}
