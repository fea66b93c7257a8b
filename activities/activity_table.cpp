#include "activities/activity_table.h"

#include <array>
#include <cassert>

#include "activities/cash_drawer/payment_collection.h"
#include "activities/checkout/buying_view.h"
#include "activities/chocolate/chocolateview.h"
#include "activities/coffee_corner/coffie_view.h"
#include "activities/floor_cleaning/cleaning_view.h"
#include "activities/going_home/step_view.h"
#include "activities/produce/vegetable.h"
#include "activities/storeroom/storeroom_view.h"
#include "activities/trolley_yard/trolly_view.h"
#include "activities/waste_sorting/dustbin_view.h"
#include "activities/weighing/weight_view.h"
#include "engine/core/log.h"

namespace activity {

namespace {

// The checkout opens the cash drawer on top of itself.
std::vector<std::string> checkoutPictures() {
    std::vector<std::string> pictures = BuyingView::picturesShown();
    const std::vector<std::string> drawer = payment_collection::picturesShown();
    pictures.insert(pictures.end(), drawer.begin(), drawer.end());
    return pictures;
}

// Every activity, by `which_level`, then the scenes that another activity opens. An entry without
// `createScene` is a station whose activity is not in the game yet: the hub pushes nothing.
const std::array<Entry, 11> kEntries = {{
    {
        .which_level = 1,
        .className = "BuyingView",
        .createScene = &BuyingView::createScene,
        .pictures = &checkoutPictures,
        .startLock = StartLock::Gate,
        .startLockSeconds = 3.0f,
        .instruction = "let's scan the things.mp3",
        .background = "Buyingview_BG.png",
        .touchLockIsBackground = true,
        .hintZ = 100,
        .customer = {.kind = Customer::ByWhichChar,
                     .position = {830, 29},
                     .idleList = {"Down", "Idle", "Idle_EB", "Idle", "Happy6", "Idle_EB", "Laugh", "Idle_EB",
                                  "Idle_EB"},
                     .followUps = {"Idle", "Idle_EB"},
                     .voice = VoicePattern::PrefixName},
        .popupScaleX = 0.95f,
    },
    {
        .which_level = 2,
        .className = "Dustbin_view",
        .createScene = &Dustbin_view::createScene,
        .pictures = &Dustbin_view::picturesShown,
        .keyListener = KeyListener::RegisteredLater,
        .gate = TouchGate::Dispatcher,
        .startLock = StartLock::TouchLockDelay,
        .startLockSeconds = 4.0f,
        .instruction = "oh the area is in total mess let's put the garbage into the apropriate dustbin.mp3",
        .background = "Dustbin_view_bg.png",
        // No customer, no celebration or hint layer: the bins cheer themselves.
        .particleZ = -1,
        .settingsButton = {.position = {51.0f - 130.0f, 700.0f}, .z = 20},
        .wide = {.layerScaleX = 0.8f},
        .completion = {.z = 1001, .flag = CompletionFlag::None},
    },
    {
        .which_level = 3,
        .className = "StoreroomView",
        .createScene = &StoreroomView::createScene,
        .pictures = &StoreroomView::picturesShown,
        .instruction = "unload the truck and put the boxes into their proper places.mp3",
        // The storeroom builds its own start lock (6.5 s on its middle floor tile).
        .settingsButton = {.position = {60.0f, 700.0f}, .xScaleByBtnScaleY = true},
        // The storeroom shows its van whoever the customer is.
        .customer = {.kind = Customer::Fixed,
                     .skeletonJson = "Car_Character.json",
                     .skeletonAtlas = "Car_Character.atlas",
                     .xScaleByBtnScaleY = true,
                     .position = {1740, -10},
                     .z = 3,
                     .idleList = {"Idle_Happy", "Idle_EB", "Idle_EB", "Idle", "Idle_Happy", "Idle_Happy_EB"},
                     .followUps = {"Idle", "Idle_EB"},
                     .voice = VoicePattern::NameOnly},
        .wide = {.applies = false},
        .completion = {.scaleX = 0.8f, .flag = CompletionFlag::None},
        .popupScaleX = 0.8f,
    },
    {
        .which_level = 4,
        .className = "Coffie_view",
        .createScene = &Coffie_view::createScene,
        .pictures = &Coffie_view::picturesShown,
        .keyListener = KeyListener::RegisteredLater,
        .gate = TouchGate::Dispatcher,
        // Start_Vocal speaks two lines of its own; the customer is built by the activity itself
        // (no idle cycler: it has its own timed idle cycle), as are its three hint layers.
        .background = "coffee_view_bg.png",
        .touchLockIsBackground = true,
        .particleZ = -1,
        .settingsButton = {.position = {51.0f - 130.0f, 700.0f}, .z = 20},
        .wide = {.layerScaleX = 0.8f},
        // No overlay: snow, the thank-you line and the pulsing settings button end it.
        .completion = {.overlay = Overlay::None},
    },
    {
        .which_level = 5,
        .className = "Step_view",
        .createScene = &Step_view::createScene,
        .pictures = &Step_view::picturesShown,
        .keyListener = KeyListener::RegisteredLater,
        .gate = TouchGate::Dispatcher,
        .touchListener = TouchListener::AllAtOnce,
        .startLock = StartLock::TouchLockDelay,
        .startLockSeconds = 2.5f,
        .instruction = "it's time to go home.mp3",
        .background = "steps_view_bg.png",
        .particleZ = 101,
        .hintZ = 1001,
        // Like the trolley yard's: 130 points left of the wide layout's shift and 13 lower.
        .settingsButton = {.position = {51.0f - 130.0f, 713.0f - 13.0f}, .z = 20},
        // The three riders are always the same; the staircase is narrowed to 0.8.
        .wide = {.layerScaleX = 0.8f},
        .completion = {.z = 102, .flag = CompletionFlag::None},
    },
    {
        .which_level = 6,
        .className = "Chocolateview",
        .createScene = &Chocolateview::createScene,
        .pictures = &Chocolateview::picturesShown,
        .instruction = "put the chocolates into the bag.mp3",
        .background = "chocolateview_bg.png",
        .touchLockIsBackground = true,
        .hintZ = 4,
        .customer = {.kind = Customer::ByWhichChar,
                     .position = {502, 96},
                     .scale = 0.95f,
                     .idleList = {"Down", "Idle", "Idle_EB", "Idle", "Happy6", "Happy2", "Laugh", "Left",
                                  "Right"},
                     .followUps = {"Idle", "Idle_EB"},
                     .voice = VoicePattern::PrefixName1},
        .completion = {.popupScaleX = 0.95f},
        .popupScaleX = 0.95f,
    },
    {
        .which_level = 7,
        .className = "Weight_View",
        .createScene = &Weight_View::createScene,
        .pictures = &Weight_View::picturesShown,
        .gate = TouchGate::Dispatcher,
        .startLock = StartLock::Gate,
        .startLockSeconds = 3.9f,
        .instruction = "checkout the weight of the things and put the barcord sticker.mp3",
        // The blurred shop behind the counter is also the touch lock.
        .background = "bg-blur.png",
        .touchLockIsBackground = true,
        // 45 x W / 1024 - 130 and 728 x H / 768 - 20, drawn in the order of the counter's pieces.
        .settingsButton = {.picture = "Menu.png", .position = {45.0f - 130.0f, 728.0f - 20.0f}, .z = 0},
        // Placed, scaled and set going by the counter itself; no idle cycle.
        .customer = {.kind = Customer::ByWhichChar, .z = 0, .startAnimation = "Idle_EB"},
        .wide = {.layerScaleX = 0.8f},
        .completion = {.overlay = Overlay::Customer, .z = 102},
    },
    {
        .which_level = 8,
        .className = "Vegetable",
        .createScene = &Vegetable::createScene,
        .pictures = &Vegetable::picturesShown,
        .keyListenerDelay = 2.0f,
        .gate = TouchGate::Dispatcher,
        .startLock = StartLock::Gate,
        .startLockSeconds = 6.2f,
        // Two lines, the second 4.21 s after the first (Vegetable::Start_Vocal). The backdrops
        // and the side-view customer belong to the scrolling shelf row, which builds them.
        .settingsButton = {.picture = "Menu.png", .position = {58.0f, 721.0f - 15.0f, -1.0f}, .z = 0},
        .wide = {.layerScaleX = 0.8f},
        .completion = {.overlay = Overlay::Customer, .z = 102},
    },
    {
        .which_level = 9,
        .className = "Trolly_view",
        .createScene = &Trolly_view::createScene,
        .pictures = &Trolly_view::picturesShown,
        .keyListener = KeyListener::RegisteredLater,
        .gate = TouchGate::Dispatcher,
        .startLock = StartLock::TouchLockDelay,
        .startLockSeconds = 2.5f,
        .instruction = "arrage the trollies properlly.mp3",
        .background = "Trolly_view_bg_road.png",
        .particleZ = 101,
        // The yard's button sits 130 points left of the wide layout's shift and 13 lower.
        .settingsButton = {.position = {51.0f - 130.0f, 713.0f - 13.0f}, .z = 20},
        // No customer: Lumi stands alone by the gate. The yard is narrowed to 0.8, not 0.85.
        .wide = {.layerScaleX = 0.8f},
        .completion = {.z = 102, .flag = CompletionFlag::None},
    },
    {
        .which_level = 10,
        .className = "CleaningView",
        .createScene = &CleaningView::createScene,
        .pictures = &CleaningView::picturesShown,
        .instruction = "oh no the floor is dirty let's clean it.mp3",
        .background = "Cleaningview_bg.png",
        .touchLockIsBackground = true,
        .customer = {.kind = Customer::ByWhichChar,
                     .position = {824, 317, 2.0f},
                     .scale = 0.65f,
                     .startAnimation = "Water_Clean_EB",
                     .idleList = {"Water_Clean_EB", "Water_Clean", "Water_Clean"},
                     .followUps = {"Water_Clean", "Water_Clean_EB"},
                     .voice = VoicePattern::StoryGirl},
        .completion = {.flag = CompletionFlag::WaterClean, .popupScaleX = 0.95f},
        .popupScaleX = 0.95f,
    },
    {
        // Pushed by the checkout on top of itself; it pops itself when the cash is in.
        .which_level = 0,
        .className = "payment_collection",
        .createScene = &payment_collection::createScene,
        .pictures = &payment_collection::picturesShown,
        .keyListener = KeyListener::RegisteredLater,
        .gate = TouchGate::Dispatcher,
        .instruction = "it's billing time collect the cash.mp3",
        .background = "payment_collection_bg.png",
        .touchLockIsBackground = true,
        .particleZ = 101,
        // Placed by the drawer itself: 130 points left of the wide shift, 13 lower.
        .settingsButton = {.z = 20},
        // No customer, no hint layer; the drawer is narrowed to 0.8.
        .wide = {.layerScaleX = 0.8f},
        .completion = {.overlay = Overlay::None, .flag = CompletionFlag::None},
    },
}};

}  // namespace

std::span<const Entry> entries() { return kEntries; }

const Entry* findByLevel(int which_level) {
    if (which_level == 0) return nullptr;  // 0 marks the scenes the hub never chooses
    for (const Entry& entry : kEntries)
        if (entry.which_level == which_level) return &entry;
    return nullptr;
}

const Entry* findByClass(const std::string& className) {
    for (const Entry& entry : kEntries)
        if (className == entry.className) return &entry;
    return nullptr;
}

const Entry& entryFor(const std::string& className) {
    const Entry* entry = findByClass(className);
    assert(entry && "every activity layer has an entry in the activity table");
    if (!entry) {
        static const Entry none;
        engine::logError("activity table: no entry for '%s'", className.c_str());
        return none;
    }
    return *entry;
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

std::unique_ptr<engine::Scene> createScene(const std::string& className) {
    const Entry* entry = findByClass(className);
    if (!entry) {
        engine::logWarning("no activity is registered by the name '%s'", className.c_str());
        return nullptr;
    }
    return createFrom(*entry);
}

}  // namespace activity
