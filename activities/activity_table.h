#pragma once
// The one table of activities: everything an activity may change about the shared frame, with
// its class name, the `which_level` the hub chooses it by (0 for a scene only another activity
// opens, such as the cash drawer the checkout pushes) and the function that builds its scene.
//
// Entries are written with designated initialisers (activity_table.cpp), so a field can only be
// given by its name and a swapped pair does not compile. A field left out keeps the frame's
// default below, which is what most activities use.
//
// Adding an activity: a folder under activities/ with one layer class derived from ActivityFrame
// (activities/frame/activity_frame.h) that fills Create_PlayArea and its touch handlers and writes
// its entry beside itself (a static `tableEntry()`, handed to the frame by its constructor), one
// line in activity_table.cpp's list, and, for an activity the hub opens, a station row in
// screens/hub/level_screen.cpp naming that entry. `navigate`, the completion overlays and the
// pictures decoded ahead (picturesFor) read the entry.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/scene.h"

namespace activity {

// How the back-key listener comes to life (it ignores every key in all activities).
enum class KeyListener {
    CreatedDisabled,  // created at once, disabled, enabled by EnableKeyBack after `keyListenerDelay`
    RegisteredLater,  // registered by EnabledKeyBack after `keyListenerDelay`
};

// What a touch lock switches.
enum class TouchGate {
    Listener,    // this layer's own touch listener (EnableTouch / DisableTouch / Touch_Method)
    Dispatcher,  // the engine's whole event dispatcher, popups included (Touch_Enable / Touch_Disable)
};

// How touches reach the activity's three handlers.
enum class TouchListener {
    OneByOne,   // a single-touch listener; the began handler claims the touch
    AllAtOnce,  // an all-at-once listener; the handlers see the first touch of each event only
};

// How touch is held off while the scene settles in.
enum class StartLock {
    None,
    TouchLockDelay,  // a delay of `startLockSeconds` on `touch_lock`
    Gate,            // the activity's touch gate off, back on after `startLockSeconds`
};

// Which character the frame puts on the play area.
enum class Customer {
    None,
    ByWhichChar,  // the customer the hub sent (Which_char 1 to 3)
    Fixed,        // the entry's own skeleton, whoever the customer is (the storeroom's van)
};

// How the idle cycler turns an animation name into a voice file name.
enum class VoicePattern {
    None,         // the character never speaks
    PrefixName,   // "%s_%s.mp3" with char_name[Which_char]
    PrefixName1,  // "%s_%s.mp3" with char_name1[Which_char]
    StoryGirl,    // "Story_Girl_%s.mp3"
    NameOnly,     // "%s.mp3"
};

// The overlay the frame's completion adds.
enum class Overlay {
    None,      // the activity celebrates on its own (the coffee corner)
    Plain,     // complated_screen
    Customer,  // complated_screen_2: the served customer leaves with the shopping
};

// The flag completion sets for the hub to read when it is shown again.
enum class CompletionFlag {
    None,
    LevelCompleted,  // IsLevelCompleted: the customer was served
    WaterClean,      // IsWaterClean: the puddle is gone
};

// A point in design space, moved right by `wideShift` x I5_Width (the wide layout's offset).
struct FramePoint {
    float x = 0.0f;
    float y = 0.0f;
    float wideShift = 0.0f;
};

struct SettingsButton {
    const char* picture = "Setting_Menu.png";
    FramePoint position{60.0f, 702.0f, -2.0f};
    int z = 10;
    float scaleX = 1.0f;
    bool xScaleByBtnScaleY = false;  // the storeroom's button takes the global BtnScaleY
};

struct CustomerSettings {
    Customer kind = Customer::None;
    const char* skeletonJson = "";  // Customer::Fixed only
    const char* skeletonAtlas = "";
    bool xScaleByBtnScaleY = false;  // the van's x scale is the global BtnScaleY
    FramePoint position;
    float scale = 1.0f;
    int z = 1;
    const char* startAnimation = "Idle";
    std::vector<std::string> idleList;   // duplicates weight the choice
    std::vector<std::string> followUps;  // queued after every idle pick, in order
    VoicePattern voice = VoicePattern::None;
};

struct WideLayout {
    bool applies = true;
    float layerScaleX = 0.85f;
    float backgroundScaleX = 1.3f;
};

struct CompletionSettings {
    Overlay overlay = Overlay::Plain;
    int z = 100;
    float scaleX = 1.0f;
    CompletionFlag flag = CompletionFlag::LevelCompleted;
    // x scale of the pause popup opened from the overlay's own settings button.
    float popupScaleX = 1.0f;
};

using SceneFactory = std::unique_ptr<engine::Scene> (*)();

struct Entry {
    int which_level = 0;         // 0: not chosen by the hub
    const char* className = "";  // the layer's class, also the analytics screen name's tail
    SceneFactory createScene = nullptr;
    // The pictures the activity's own code shows over its life (and those of the scenes it opens),
    // decoded during the hub's second before it is pushed. The window fill, the settings button,
    // the customer and the overlay follow from the rest of the entry (picturesFor); nullptr lists
    // none.
    std::vector<std::string> (*pictures)() = nullptr;

    KeyListener keyListener = KeyListener::CreatedDisabled;
    float keyListenerDelay = 1.0f;
    TouchGate gate = TouchGate::Listener;
    TouchListener touchListener = TouchListener::OneByOne;
    StartLock startLock = StartLock::None;
    float startLockSeconds = 0.0f;

    // Played once as an effect 1 s after creation; "" when the activity speaks its own opening.
    const char* instruction = "";
    // The window fill at z 0 ("" for none); `touchLockIsBackground` makes it `touch_lock` too.
    const char* background = "";
    bool touchLockIsBackground = false;
    int particleZ = 100;  // the celebration layer; -1 for none
    int hintZ = -1;       // the frame's hint layer; -1 for none (an activity may add its own)

    SettingsButton settingsButton;
    CustomerSettings customer;
    WideLayout wide;
    CompletionSettings completion;
    float popupScaleX = 1.0f;  // x scale of the pause popup the settings button opens
};

using EntryRef = std::reference_wrapper<const Entry>;
using EntryList = std::vector<EntryRef>;

// Every activity, in `which_level` order, the scenes only other activities open last
// (`for (const Entry& entry : entries())`).
std::span<const EntryRef> entries();
// The entry of `which_level` or of the class `className`; nullptr when there is none.
const Entry* findByLevel(int which_level);
const Entry* findByClass(const std::string& className);

// What the activity of `entry` shows over its life, decoded during the hub's second before it
// opens: the pause popup's pictures, the activity's own list, its window fill and settings
// button, the customer the hub sends (Which_char) and its completion overlay's pictures.
std::vector<std::string> picturesFor(const Entry& entry);
// The part of picturesFor that shows only after the activity's first seconds: the pause popup's
// and the completion overlay's pictures that nothing else of the entry shows. The hub decodes
// them once the activity is on show and the hub's own pictures went (Scene::setPicturesLater).
std::vector<std::string> picturesShownLater(const Entry& entry);

// For tests: while one lives, entries() is this list instead of the game's (the game's plus a
// probe activity, say). One at a time.
class TableOverride {
public:
    explicit TableOverride(EntryList entries);
    ~TableOverride();
    TableOverride(const TableOverride&) = delete;
    TableOverride& operator=(const TableOverride&) = delete;
    static EntryList gameEntries();

private:
    EntryList entries_;
};

// A new scene of the activity `which_level` selects, or of the named class; nullptr when there
// is no such activity (logged), so the hub pushes nothing.
std::unique_ptr<engine::Scene> createScene(int which_level);
std::unique_ptr<engine::Scene> createScene(const std::string& className);

}  // namespace activity
