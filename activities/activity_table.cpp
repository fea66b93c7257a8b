/*
 * Gathers the entries that activities declare beside themselves into one list, and answers from it
 * which activity a level or class name means, which pictures it needs and how its scene is built.
 * Lookups read the list through entries(), so a living TableOverride redirects scene creation as
 * well as searches. Both createScene overloads find an entry first and then share one factory
 * step. The picture functions work from the entry they are given and also read the global
 * Which_char, so their answer holds only for the customer set at the time of the call.
 */
#include "activities/activity_table.h"

#include <algorithm>
#include <cassert>

#include "activities/cash_drawer/payment_collection.h"
#include "activities/checkout/buying_view.h"
#include "activities/chocolate/chocolateview.h"
#include "activities/coffee_corner/coffie_view.h"
#include "activities/floor_cleaning/cleaning_view.h"
#include "activities/frame/activity_frame.h"
#include "activities/going_home/step_view.h"
#include "activities/overlays/complated_screen.h"
#include "activities/overlays/complated_screen_2.h"
#include "activities/produce/vegetable.h"
#include "activities/storeroom/storeroom_view.h"
#include "activities/trolley_yard/trolly_view.h"
#include "activities/waste_sorting/dustbin_view.h"
#include "activities/weighing/weight_view.h"
#include "app/exit_popup.h"
#include "app/globals.h"
#include "engine/core/log.h"
#include "toolkit/particle_setup.h"

namespace activity {

namespace {

// Every activity, by `which_level`, then the scenes that another activity opens. Each entry is
// written beside its activity (its `tableEntry`); this list is the only place that names them all.
using EntryOf = const Entry& (*)();
// Holds functions rather than entries, so no entry is asked for until gameEntries first runs.
constexpr EntryOf kActivities[] = {
    &BuyingView::tableEntry,   &Dustbin_view::tableEntry,       &StoreroomView::tableEntry,
    &Coffie_view::tableEntry,  &Step_view::tableEntry,          &Chocolateview::tableEntry,
    &Weight_View::tableEntry,  &Vegetable::tableEntry,          &Trolly_view::tableEntry,
    &CleaningView::tableEntry, &payment_collection::tableEntry,
};

// Built on the first call and kept. The list stores references, so each tableEntry must return an
// object that outlives it, such as a function-local static.
const EntryList& gameEntries() {
    static const EntryList all = [] {
        EntryList list;
        for (EntryOf entryOf : kActivities) list.push_back(std::cref(entryOf()));
        return list;
    }();
    return all;
}

// Returns the pointer itself by reference, so callers can both read and set it; null means the
// game's own list is in force.
const EntryList*& overridden() {
    static const EntryList* list = nullptr;
    return list;
}

}  // namespace

// The span owns nothing: one taken during an override must not be used after that override is
// destroyed.
std::span<const EntryRef> entries() {
    const EntryList* list = overridden();
    return list ? *list : gameEntries();
}

TableOverride::TableOverride(EntryList entries) : entries_(std::move(entries)) {
    assert(!overridden() && "one table override at a time");
    // Points at the member, not the constructor's parameter, so the list lives as long as this
    // object.
    overridden() = &entries_;
}

TableOverride::~TableOverride() { overridden() = nullptr; }

// The activity:: prefix is needed: the bare name would find this member and recurse. The caller
// gets a copy it can extend.
EntryList TableOverride::gameEntries() { return activity::gameEntries(); }

const Entry* findByLevel(int which_level) {
    if (which_level == 0) return nullptr;  // 0 marks the scenes the hub never chooses
    for (const Entry& entry : entries())
        if (entry.which_level == which_level) return &entry;
    return nullptr;
}

const Entry* findByClass(const std::string& className) {
    for (const Entry& entry : entries())
        if (className == entry.className) return &entry;
    return nullptr;
}

namespace {

std::vector<std::string> ownPictures(const Entry& entry) {
    std::vector<std::string> pictures;
    if (entry.pictures) pictures = entry.pictures();
    for (const char* picture : {entry.background, entry.settingsButton.picture})
        if (picture && *picture) pictures.emplace_back(picture);
    pictures.emplace_back(ParticleSetup::kPicture);  // every activity and overlay celebrates
    // A Fixed customer adds nothing here, so its pictures are included only if the entry's own
    // list names them.
    if (entry.customer.kind == Customer::ByWhichChar) {
        const std::vector<std::string> customer = ActivityFrame::customerPictures(Which_char);
        pictures.insert(pictures.end(), customer.begin(), customer.end());
    }
    return pictures;
}

std::vector<std::string> overlayPictures(const Entry& entry) {
    switch (entry.completion.overlay) {
        case Overlay::None:
            break;
        case Overlay::Plain:
            return complated_screen::picturesShown();
        case Overlay::Customer:
            return complated_screen_2::picturesShown();
    }
    return {};
}

}  // namespace

// Plain concatenation: a picture named by two sources appears twice.
std::vector<std::string> picturesFor(const Entry& entry) {
    std::vector<std::string> pictures = ExitPopup::picturesShown();
    for (const std::vector<std::string>& more : {ownPictures(entry), overlayPictures(entry)})
        pictures.insert(pictures.end(), more.begin(), more.end());
    return pictures;
}

std::vector<std::string> picturesShownLater(const Entry& entry) {
    const std::vector<std::string> own = ownPictures(entry);
    std::vector<std::string> later;
    // With own {a, b} and {b, c} from the popup and overlay, only c is kept.
    for (const std::vector<std::string>& part : {ExitPopup::picturesShown(), overlayPictures(entry)})
        for (const std::string& picture : part)
            if (std::find(own.begin(), own.end(), picture) == own.end()) later.push_back(picture);
    return later;
}

namespace {

std::unique_ptr<engine::Scene> createFrom(const Entry& entry) {
    if (!entry.createScene) {
        engine::logInfo("the %s station has no activity in this build yet", entry.className);
        return nullptr;
    }
    return entry.createScene();
}

}  // namespace

std::unique_ptr<engine::Scene> createScene(int which_level) {
    const Entry* entry = findByLevel(which_level);
    if (!entry) {
        engine::logWarning("no activity is registered for which_level %d", which_level);
        return nullptr;
    }
    return createFrom(*entry);
}

// The way to reach scenes with which_level 0, as the checkout does for its cash drawer.
std::unique_ptr<engine::Scene> createScene(const std::string& className) {
    const Entry* entry = findByClass(className);
    if (!entry) {
        engine::logWarning("no activity is registered by the name '%s'", className.c_str());
        return nullptr;
    }
    return createFrom(*entry);
}

}  // namespace activity
