/*
 * Maps each activity's class name to a constant record of what sets it apart in the shared frame:
 * touch gate, spoken instruction, popup scale, customer and completion flag. The map is filled on
 * the first lookup and is not changed afterwards, so callers get references into it instead of
 * copies. An unknown name stops a build with asserts on; otherwise it is logged and answered with
 * default settings.
 */
#include "activities/frame/activity_settings.h"

#include <cassert>
#include <map>

#include "engine/core/log.h"

namespace {

// I5_Width is 44 on every device, so the cleaning customer's x is 2 x 44 + 824.
constexpr float kWideOffset = 2 * 44;

// An empty instruction means the activity speaks its own opening (two lines, or a line inside a
// sequence) from its own Start_Vocal.
std::map<std::string, ActivitySettings> buildTable() {
    std::map<std::string, ActivitySettings> table;

    // The braces fill the structs by position, so reordering fields in the header would shift
    // values here. The two empty strings leave the skeleton to Which_char.
    table["BuyingView"] = {"BuyingView", TouchGate::Listener, "", 0.95f,
                           {true, "", "", false, {830, 29}, 1.0f, 1, "Idle",
                            {"Down", "Idle", "Idle_EB", "Idle", "Happy6", "Idle_EB", "Laugh", "Idle_EB", "Idle_EB"},
                            {"Idle", "Idle_EB"}, VoicePattern::PrefixName}};
    table["Chocolateview"] = {"Chocolateview", TouchGate::Listener, "", 0.95f,
                              {true, "", "", false, {502, 96}, 0.95f, 1, "Idle",
                               {"Down", "Idle", "Idle_EB", "Idle", "Happy6", "Happy2", "Laugh", "Left", "Right"},
                               {"Idle", "Idle_EB"}, VoicePattern::PrefixName1}};
    // The customer's x works out as 2 x 44 + 824 = 912. This entry names its flag because the
    // default would be LevelCompleted.
    table["CleaningView"] = {"CleaningView", TouchGate::Listener, "", 0.95f,
                             {true, "", "", false, {kWideOffset + 824, 317}, 0.65f, 1, "Water_Clean_EB",
                              {"Water_Clean_EB", "Water_Clean", "Water_Clean"},
                              {"Water_Clean", "Water_Clean_EB"}, VoicePattern::StoryGirl},
                             CompletionFlag::WaterClean};
    // The storeroom shows its van whoever the customer is.
    table["StoreroomView"] = {"StoreroomView", TouchGate::Listener, "", 0.8f,
                              {true, "Car_Character.json", "Car_Character.atlas", true, {1740, -10}, 1.0f, 3, "Idle",
                               {"Idle_Happy", "Idle_EB", "Idle_EB", "Idle", "Idle_Happy", "Idle_Happy_EB"},
                               {"Idle", "Idle_EB"}, VoicePattern::NameOnly},
                              CompletionFlag::None};
    // The empty braces leave present false, so there is no customer, and the omitted last field
    // keeps its default, LevelCompleted.
    table["Vegetable"] = {"Vegetable", TouchGate::Dispatcher, "", 1.0f, {}};
    table["Weight_View"] = {"Weight_View", TouchGate::Dispatcher,
                            "checkout the weight of the things and put the barcord sticker.mp3", 1.0f, {}};
    table["payment_collection"] = {"payment_collection", TouchGate::Dispatcher,
                                   "it's billing time collect the cash.mp3", 1.0f, {}};
    table["Coffie_view"] = {"Coffie_view", TouchGate::Dispatcher, "", 1.0f, {}};
    table["Dustbin_view"] = {"Dustbin_view", TouchGate::Dispatcher,
                             "oh the area is in total mess let's put the garbage into the apropriate dustbin.mp3", 1.0f, {}};
    // The trolley yard has no customer: Lumi stands alone by the gate.
    table["Trolly_view"] = {"Trolly_view", TouchGate::Dispatcher, "arrage the trollies properlly.mp3", 1.0f, {}};
    table["Step_view"] = {"Step_view", TouchGate::Dispatcher, "it's time to go home.mp3", 1.0f, {}};
    return table;
}

}  // namespace

const ActivitySettings& activitySettings(const std::string& className) {
    // Built once, on the first call, and kept until the program ends, so the returned references
    // stay valid.
    static const std::map<std::string, ActivitySettings> table = buildTable();
    auto it = table.find(className);
    assert(it != table.end() && "every activity layer has an entry in the settings table");
    if (it == table.end()) {
        // Static because the function returns a reference, which must outlive the call. Its
        // defaults are a listener gate, no instruction and no customer.
        static const ActivitySettings none;
        engine::logError("activity settings: unknown activity '%s'", className.c_str());
        return none;
    }
    return it->second;
}
