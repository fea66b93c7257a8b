// The grown-ups' corner played through the whole game: the title's small button, the parental
// gate in front of it, the choices stored for the next launch, and the play-time rest on the hub.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/grown_ups.h"
#include "app/host_bridge.h"
#include "app/parental_gate.h"
#include "desktop/version.h"
#include "engine/core/log.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/storage/settings_store.h"
#include "screens/grown_ups/grown_ups_corner.h"
#include "screens/hub/rest_picture.h"
#include "screens/title/main_screen.h"
#include "support/activity_trip.h"
#include "support/game_driver.h"
#include "support/temp_folder.h"

namespace {

using lumi::testing::GameDriver;
namespace keys = settings_keys;

// Plays the grown-ups' corner through a running game and judges it by what shows from outside:
// nodes found by class name, recorded sound events, logged host calls and stored settings. The
// helpers build on one another: reachTitle or hubWithReminder brings up a screen, openCorner
// passes the gate on the title, and tapControl works a named control in the open corner. Boards
// come and go between taps, so the helpers look them up afresh. The tests also read state that
// lives outside the screens: the music and effects globals, the settings store, and the play-time
// count in grown_ups. Where a later launch matters, successive drivers share one settings file.
constexpr const char* kRestVoice = "time for a little break.mp3";

// A lookup that finds nothing stays null through the dynamic_cast, so these four finders also
// serve as tests for whether a screen or board is up.
Main_Screen* titleOf(GameDriver& game) { return dynamic_cast<Main_Screen*>(game.findByClass("Main_Screen")); }
ParentalGate* gateUp(GameDriver& game) {
    return dynamic_cast<ParentalGate*>(game.findByClass("ParentalGate"));
}
GrownUpsCorner* cornerUp(GameDriver& game) {
    return dynamic_cast<GrownUpsCorner*>(game.findByClass("GrownUpsCorner"));
}
RestPicture* restUp(GameDriver& game) { return dynamic_cast<RestPicture*>(game.findByClass("RestPicture")); }

// Launch, the splash, and the title past its 4 s opening lock.
Main_Screen* reachTitle(GameDriver& game) {
    game.launch();
    // Allows 1.2 s for the splash, then 4.1 s for the lock, which leaves a tenth of a second to
    // spare before the first tap.
    game.wait(1.2 + 4.1);
    return titleOf(game);
}

// Taps the middle of the node as it shows on screen, then runs a frame so that the tap has taken
// effect on return. ASSERT_NE returns from this helper alone: a null node fails the test, but the
// caller carries on.
void tapNode(GameDriver& game, const engine::Node* node) {
    ASSERT_NE(node, nullptr);
    game.tap(GameDriver::screenCentre(node));
    game.frames(1);
}

// Types the gate's answer, or one with a wrong first digit.
void answerGate(GameDriver& game, bool right) {
    ParentalGate* gate = gateUp(game);
    ASSERT_NE(gate, nullptr) << "no parental gate up";
    std::string answer = std::to_string(gate->answer());
    // Raises the first digit by one and wraps 9 to 0, so the answer keeps its length and is sure
    // to differ: 42 is typed as 52, 97 as 07.
    if (!right) answer[0] = static_cast<char>('0' + (answer[0] - '0' + 1) % 10);
    for (char digit : answer) {
        // The gate may close before the last digit is typed. Stopping here keeps the next line
        // from asking a gate that is gone for a key.
        if (!gateUp(game)) break;
        tapNode(game, gate->key(digit - '0'));
    }
    // Gives the gate two frames to close and whatever it guards to open before the caller looks.
    game.frames(2);
}

// Returns null when the corner did not come up, so callers assert on the result. The title is
// checked with EXPECT and a plain return because ASSERT needs a function that returns void.
GrownUpsCorner* openCorner(GameDriver& game) {
    Main_Screen* title = titleOf(game);
    EXPECT_NE(title, nullptr);
    if (!title) return nullptr;
    tapNode(game, title->grownUpsButton());
    answerGate(game, true);
    return cornerUp(game);
}

// Needs the corner to be open already. An unknown control name fails here with that name in the
// message, instead of showing up later as a tap without effect.
void tapControl(GameDriver& game, const std::string& name) {
    GrownUpsCorner* corner = cornerUp(game);
    ASSERT_NE(corner, nullptr);
    engine::Sprite* control = corner->control(name);
    ASSERT_NE(control, nullptr) << name;
    tapNode(game, control);
}

// A node's box on screen, in design points.
engine::Rect screenBox(const engine::Node* node) {
    // The bounding box is in the parent's coordinates, so the parent's transform takes it to the
    // screen; the node's own would count its position twice. The node must have a parent.
    return node->parent()->nodeToWorldTransform().applyRect(node->boundingBox());
}

// What the store holds under `key`, as "type value" ("bool false", "int 2").
std::string stored(const char* key) {
    const auto entries = engine::SettingsStore::instance().entries();
    auto it = entries.find(key);
    if (it == entries.end()) return "absent";
    // The type is part of the text so that a value of the wrong type cannot pass: an int 0 reads
    // "int 0", not "bool false".
    std::string type = engine::SettingsStore::typeName(it->second.type);
    if (const bool* b = std::get_if<bool>(&it->second.value)) return type + (*b ? " true" : " false");
    if (const int* i = std::get_if<int>(&it->second.value)) return type + " " + std::to_string(*i);
    // Types other than bool and int show just their name and a question mark, enough to make a
    // comparison fail with a readable message.
    return type + " ?";
}

// Counts the logged calls with this method name. The tests expect 0 for "getInstance" to show that
// a back key went no further than closing the board.
int hostCalls(const std::string& method) {
    int n = 0;
    for (const HostCallRecord& r : HostRegistry::instance().callLog())
        if (r.method == method) ++n;
    return n;
}

float lastVolume(const GameDriver& game, const std::string& op) {
    std::vector<engine::SoundEvent> events = game.soundEvents(op);
    // With no such event the result is -1, which matches none of the expected volumes. A missing
    // event therefore cannot be mistaken for a volume of 0, which is what switched-off sounds
    // give.
    return events.empty() ? -1.0f : events.back().value;
}

// A balloon that is on its way up (nullptr when none is).
engine::Sprite* risingBalloon(Main_Screen* title) {
    // Looks at the numbers below nextBalloon: with nextBalloon at 4, balloons 1, 2 and 3. A
    // balloon counts when it still has actions running and has come above y = -200.
    for (int n = 1; n < title->nextBalloon(); ++n) {
        engine::Sprite* b = title->balloon(n);
        if (b && b->numberOfRunningActions() > 0 && b->positionY() > -200.0f) return b;
    }
    return nullptr;
}

TEST(GrownUpsCorner, TheButtonIsSmallAndInACornerNoOtherTitleControlUses) {
    GameDriver game;
    Main_Screen* title = reachTitle(game);
    ASSERT_NE(title, nullptr);
    const engine::Rect box = screenBox(title->grownUpsButton());
    EXPECT_LE(box.size.width, 80.0f);
    EXPECT_LE(box.size.height, 80.0f);
    // The left edge at 924 or beyond and the right edge at 1024 at most keep the button within the
    // last 100 points of the width; the y checks do the same for the bottom edge.
    EXPECT_GE(box.minX(), 1024.0f - 100.0f);
    EXPECT_LE(box.minY(), 100.0f);
    EXPECT_LE(box.maxX(), 1024.0f);
    EXPECT_GE(box.minY(), 0.0f);
    for (const engine::Node* other :
         std::vector<const engine::Node*>{title->playButton(), title->voiceButton(), title->musicButton(),
                                          title->privacyLabel(), title->titleBoard()}) {
        // The boxes are compared in screen coordinates, since the controls need not share a
        // parent. The name tells which control is overlapped.
        EXPECT_FALSE(box.intersectsRect(screenBox(other))) << other->name();
    }
}

TEST(GrownUpsCorner, OpensOnlyAfterTheRightAnswerAtTheGate) {
    enum class Do { Right, Wrong, BackKey, BesideTheBoard };
    const struct {
        const char* what;
        Do action;
        bool opens;
    } cases[] = {
        {"right answer", Do::Right, true},
        {"wrong digit", Do::Wrong, false},
        {"back key", Do::BackKey, false},
        {"tap beside the board", Do::BesideTheBoard, false},
    };
    // A new game for each case, so that an open gate or a paused title from one case cannot carry
    // over to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDriver game;
        Main_Screen* title = reachTitle(game);
        ASSERT_NE(title, nullptr);
        tapNode(game, title->grownUpsButton());
        ASSERT_NE(gateUp(game), nullptr);
        // While the gate is up the corner must not exist yet, not even behind it.
        EXPECT_EQ(cornerUp(game), nullptr);
        switch (c.action) {
            case Do::Right:
                answerGate(game, true);
                break;
            case Do::Wrong:
                answerGate(game, false);
                break;
            case Do::BackKey:
                game.keyBack();
                game.frames(2);
                break;
            case Do::BesideTheBoard:
                game.tap(20.0f, 20.0f);
                game.frames(2);
                break;
        }
        EXPECT_EQ(gateUp(game), nullptr);
        GrownUpsCorner* corner = cornerUp(game);
        EXPECT_EQ(corner != nullptr, c.opens);
        // The title is paused exactly when the corner is open: a gate that was cancelled or
        // answered wrongly must leave it running.
        EXPECT_EQ(title->isPaused(), c.opens);
        EXPECT_EQ(hostCalls("getInstance"), 0);  // the back key only closed the gate
        if (corner) {
            // The controls are looked up by the names tapControl uses. Of the volume steps, the
            // first and the last stand for the row.
            for (const char* name : {"music_on", "music_off", "music_volume_1", "music_volume_4", "sounds_on",
                                     "sounds_off", "sounds_volume_1", "sounds_volume_4", "reminder_off",
                                     "reminder_15", "reminder_30", "reminder_45", "privacy_policy"})
                EXPECT_NE(corner->control(name), nullptr) << name;
        }
    }
}

TEST(GrownUpsCorner, TheTitleStandsStillUnderItAndRunsOnOnceTheCrossOrTheBackKeyClosesIt) {
    for (bool byCross : {true, false}) {
        SCOPED_TRACE(byCross ? "cross" : "back key");
        GameDriver game;
        Main_Screen* title = reachTitle(game);
        ASSERT_NE(title, nullptr);
        game.wait(2.0);  // balloons on their way up
        ASSERT_NE(openCorner(game), nullptr);
        // Picked after the corner has opened, so the position noted below is the one the balloon
        // is held at.
        engine::Sprite* balloon = risingBalloon(title);
        ASSERT_NE(balloon, nullptr);
        const engine::Vec2 heldAt = balloon->position();
        const float playAngle = title->playButton()->rotation();
        const size_t tapsBefore = game.soundEvents("play_effect", "Balloon Pop_new.mp3").size();
        // A tap where the balloon is shown reaches the corner only.
        game.tap(GameDriver::screenCentre(balloon));
        // A full second of game time, long enough for a balloon or the swaying play button to move
        // if its actions were still running.
        game.wait(1.0);
        EXPECT_EQ(balloon->position(), heldAt);
        EXPECT_FLOAT_EQ(title->playButton()->rotation(), playAngle);
        EXPECT_EQ(game.soundEvents("play_effect", "Balloon Pop_new.mp3").size(), tapsBefore);
        // Passing the gate and opening the corner must pause the effects once between them; the
        // single resume checked after closing is its counterpart.
        EXPECT_EQ(game.soundEvents("pause_all_effects").size(), 1u);

        if (byCross) {
            tapNode(game, cornerUp(game)->control("close_button"));
        } else {
            game.keyBack();
            game.frames(2);
        }
        EXPECT_EQ(cornerUp(game), nullptr);
        EXPECT_FALSE(title->isPaused());
        EXPECT_EQ(game.soundEvents("resume_all_effects").size(), 1u);
        EXPECT_EQ(hostCalls("getInstance"), 0);  // the back key closed the corner, nothing more
        game.wait(0.5);
        // Half a second after closing, the balloon has left the place where it was held, so its
        // actions run again and not merely the paused flag has changed.
        EXPECT_FALSE(balloon->position() == heldAt);
    }
}

TEST(GrownUpsCorner, StoredSoundIsWhatTheNextLaunchStartsWithWhileTheTitleSwitchLastsOneRun) {
    // Declared before the drivers so that the folder outlives them. The three blocks below are
    // three launches on the same settings file, and each driver is gone before the next one
    // starts.
    lumi::testing::TempFolder folder;
    GameDriver::Options options;
    options.storePath = folder.path + "/settings.json";
    {
        GameDriver game(options);
        Main_Screen* title = reachTitle(game);
        ASSERT_NE(title, nullptr);
        ASSERT_TRUE(game.sound().isMusicPlaying());
        ASSERT_NE(openCorner(game), nullptr);
        tapControl(game, "music_off");
        tapControl(game, "sounds_volume_2");
        // Both apply to this run at once, and the title's switch shows it.
        EXPECT_EQ(music, 0);
        EXPECT_FALSE(game.sound().isMusicPlaying());
        EXPECT_EQ(title->musicButton()->fileName(), "MS_Sound_Off.png");
        // Step 2 of 4 gives 2/4 = 0.5 of full volume.
        EXPECT_FLOAT_EQ(lastVolume(game, "effects_volume"), 0.5f);
        EXPECT_EQ(cornerUp(game)->control("music_off")->fileName(), "Corner_Button_On.png");
        // Step 3 lies above the chosen step 2, so it shows the unlit picture.
        EXPECT_EQ(cornerUp(game)->control("sounds_volume_3")->fileName(), "Corner_Step.png");
        EXPECT_EQ(stored(keys::kGrownUpsMusicOn), "bool false");
        EXPECT_EQ(stored(keys::kGrownUpsSoundsVolume), "int 2");
        // Writes to the settings file may still be pending. They must be on disk before the block
        // ends, or the next launch could read the old values.
        ASSERT_TRUE(engine::SettingsStore::instance().finishPendingWrites());
    }
    {
        GameDriver game(options);
        Main_Screen* title = reachTitle(game);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(music, 0);
        EXPECT_EQ(effects, 1);
        EXPECT_TRUE(game.soundEvents("play_music").empty());
        EXPECT_EQ(title->musicButton()->fileName(), "MS_Sound_Off.png");
        EXPECT_FLOAT_EQ(lastVolume(game, "effects_volume"), 0.5f);
        // A child's tap on the title's switch: music for this run, nothing stored.
        tapNode(game, title->musicButton());
        EXPECT_EQ(music, 1);
        ASSERT_EQ(game.soundEvents("play_music", "main screen.mp3").size(), 1u);
        // The music volume step was left alone, so the title music gets the full 0.5 it asks for.
        EXPECT_FLOAT_EQ(lastVolume(game, "music_volume"), 0.5f);
        EXPECT_EQ(stored(keys::kGrownUpsMusicOn), "bool false");
        ASSERT_TRUE(engine::SettingsStore::instance().finishPendingWrites());
    }
    {
        GameDriver game(options);
        ASSERT_NE(reachTitle(game), nullptr);
        // Music is off again: had the tap on the title's switch been stored in the launch before,
        // it would be playing now.
        EXPECT_EQ(music, 0);
        EXPECT_TRUE(game.soundEvents("play_music").empty());
    }
}

TEST(GrownUpsCorner, AVolumeStepScalesEveryVolumeTheGameAsksFor) {
    GameDriver game;
    ASSERT_NE(reachTitle(game), nullptr);
    ASSERT_FLOAT_EQ(lastVolume(game, "music_volume"), 0.5f);  // the title music
    ASSERT_NE(openCorner(game), nullptr);
    tapControl(game, "music_volume_2");
    // The title music asks for 0.5 and step 2 of 4 halves it: 0.5 * 2/4 = 0.25.
    EXPECT_FLOAT_EQ(lastVolume(game, "music_volume"), 0.25f);
    tapControl(game, "sounds_volume_1");
    EXPECT_FLOAT_EQ(lastVolume(game, "effects_volume"), 0.25f);
    // Back from the background the game asks for full volume: it gets the chosen step of it.
    game.background();
    game.foreground();
    // Now the request is 1.0, so step 2 gives 1.0 * 2/4 = 0.5. The effects, at step 1, come to 1.0
    // * 1/4 = 0.25.
    EXPECT_FLOAT_EQ(lastVolume(game, "music_volume"), 0.5f);
    EXPECT_FLOAT_EQ(lastVolume(game, "effects_volume"), 0.25f);
}

TEST(GrownUpsCorner, ADamagedOrForeignStoredValueFallsBackToItsDefaultWithOneLogLine) {
    enum class Kind { Bool, Int, Float, Double, String };
    // Cases of two sorts: a wrong type, such as the string "15" for a reminder of 15, and a right
    // type with a value outside the choices, such as volume step 9 or a reminder of 20 minutes.
    // String cases use text, the others number; for a bool, anything but 0 is true.
    const struct {
        const char* key;
        Kind kind;
        double number;
        const char* text;
    } cases[] = {
        {keys::kGrownUpsMusicOn, Kind::String, 0, "off"}, {keys::kGrownUpsMusicOn, Kind::Int, 0, ""},
        {keys::kGrownUpsMusicVolume, Kind::Int, 9, ""},   {keys::kGrownUpsMusicVolume, Kind::Int, 0, ""},
        {keys::kGrownUpsSoundsOn, Kind::Double, 0.0, ""}, {keys::kGrownUpsSoundsVolume, Kind::Float, 2.0, ""},
        {keys::kGrownUpsSoundsVolume, Kind::Int, -3, ""}, {keys::kGrownUpsReminder, Kind::Int, 20, ""},
        {keys::kGrownUpsReminder, Kind::Int, -15, ""},    {keys::kGrownUpsReminder, Kind::String, 0, "15"},
        {keys::kGrownUpsReminder, Kind::Bool, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(static_cast<int>(c.kind)));
        GameDriver game;
        // The value goes into the store before launch(), because the choices are read as the game
        // starts.
        switch (c.kind) {
            case Kind::Bool:
                game.storeBool(c.key, c.number != 0);
                break;
            case Kind::Int:
                game.storeInt(c.key, static_cast<int>(c.number));
                break;
            case Kind::Float:
                game.storeFloat(c.key, static_cast<float>(c.number));
                break;
            case Kind::Double:
                game.storeDouble(c.key, c.number);
                break;
            case Kind::String:
                game.storeString(c.key, c.text);
                break;
        }
        // Capturing starts after the value is stored, so the count below covers the launch alone.
        engine::LogCapture log;
        game.launch();
        game.wait(1.2);
        EXPECT_EQ(log.count(c.key), 1);
        // One bad value must leave the full set of choices at the defaults, with music and effects
        // both on.
        EXPECT_EQ(grown_ups::current(), grown_ups::Choices{});
        EXPECT_EQ(music, 1);
        EXPECT_EQ(effects, 1);
        EXPECT_TRUE(game.sound().isMusicPlaying());
        // Default choices leave the effects at full volume without a volume call being made.
        EXPECT_TRUE(game.soundEvents("effects_volume").empty());
    }
    // Good values apply quietly.
    GameDriver game;
    game.storeBool(keys::kGrownUpsMusicOn, true);
    game.storeInt(keys::kGrownUpsMusicVolume, 3);
    game.storeBool(keys::kGrownUpsSoundsOn, false);
    game.storeInt(keys::kGrownUpsSoundsVolume, 1);
    game.storeInt(keys::kGrownUpsReminder, 45);
    engine::LogCapture log;
    game.launch();
    game.wait(1.2);
    EXPECT_EQ(log.count("grown-ups"), 0);
    // The braces hold music on at step 3, sounds off at step 1, and a reminder of 45 minutes.
    EXPECT_EQ(grown_ups::current(), (grown_ups::Choices{{true, 3}, {false, 1}, 45}));
    EXPECT_EQ(effects, 0);
    // Sounds switched off give 0 whatever the step; the stored step 1 would otherwise give 0.25.
    EXPECT_FLOAT_EQ(lastVolume(game, "effects_volume"), 0.0f);
    // Step 3 of 4 on the title music's 0.5: 0.5 * 3/4 = 0.375.
    EXPECT_FLOAT_EQ(lastVolume(game, "music_volume"), 0.375f);
}

// The hub reached from the title with a reminder of `minutes` stored.
Level_Screen* hubWithReminder(GameDriver& game, int minutes) {
    // Must come before enterHub(), which launches the game and with it reads the stored reminder.
    game.storeInt(keys::kGrownUpsReminder, minutes);
    return game.enterHub();
}

// Plays on until `seconds` of play time have passed.
void playUntil(GameDriver& game, double seconds) { game.wait(seconds - grown_ups::playedSeconds()); }

TEST(GrownUpsCorner, TheRestComesAtTheFirstReturnToTheHubAndOnlyTheGateLiftsIt) {
    GameDriver game;
    Level_Screen* hub = hubWithReminder(game, 15);
    ASSERT_NE(hub, nullptr);
    // Stops at 880 s, 20 s short of the 900 s reminder, which leaves time to enter the yard before
    // the count runs out.
    playUntil(game, 15 * 60 - 20.0);
    EXPECT_EQ(restUp(game), nullptr);
    game.tapStation(9);  // the trolley yard
    // An activity comes up one second after the tap on its station; the two extra frames make sure
    // it is there.
    game.wait(1.0 + 2.0 / 60.0);
    engine::Node* yard = game.findByClass("Trolly_view");
    ASSERT_NE(yard, nullptr);
    game.wait(60.0);  // the time is up in the middle of the yard: it plays on
    EXPECT_GT(grown_ups::playedSeconds(), 15 * 60.0);
    EXPECT_EQ(restUp(game), nullptr);
    EXPECT_TRUE(game.soundEvents("play_effect", kRestVoice).empty());
    // A fatal failure inside the helper would end just the helper. The wrapper ends the test as
    // well, so the rest is not looked for while the yard is still up.
    ASSERT_NO_FATAL_FAILURE(lumi::testing::leaveThroughYes(game, yard, game.findByName("settings_button")));

    // Back on the hub: the rest, Lumi waving, the line spoken once.
    RestPicture* rest = restUp(game);
    ASSERT_NE(rest, nullptr);
    // The rest is a sibling of the hub in the same scene, not a child of it.
    EXPECT_EQ(rest->parent(), hub->parent());
    EXPECT_EQ(rest->lumi()->getCurrent(1)->animationName(), "Welcome");
    EXPECT_EQ(game.soundEvents("play_effect", kRestVoice).size(), 1u);
    // No station opens under it, and a wrong answer keeps it.
    game.tapStation(9);
    // Longer than the one second a station needs to open, so a missing yard means the tap was
    // ignored and is not just still pending.
    game.wait(1.2);
    EXPECT_EQ(game.findByClass("Trolly_view"), nullptr);
    tapNode(game, rest->grownUpsButton());
    answerGate(game, false);
    // The same object as before: a wrong answer must not replace the rest with a new one, which
    // could speak the line again.
    ASSERT_EQ(restUp(game), rest);
    game.wait(1.0);
    EXPECT_EQ(game.soundEvents("play_effect", kRestVoice).size(), 1u);

    tapNode(game, rest->grownUpsButton());
    answerGate(game, true);
    EXPECT_EQ(restUp(game), nullptr);
    // The right answer also sets the count back, from more than 900 s to nearly 0. Without that
    // the rest would be due again at once.
    EXPECT_LT(grown_ups::playedSeconds(), 1.0);  // a fresh count
    game.wait(1.0);
    game.tapStation(9);
    game.wait(1.0 + 2.0 / 60.0);
    EXPECT_NE(game.findByClass("Trolly_view"), nullptr);
}

TEST(GrownUpsCorner, ARestingHubStaysShutForTheRunAndANewLaunchStartsAfresh) {
    lumi::testing::TempFolder folder;
    GameDriver::Options options;
    options.storePath = folder.path + "/settings.json";
    {
        GameDriver game(options);
        ASSERT_NE(hubWithReminder(game, 15), nullptr);
        // Waits on the hub itself until 901 s. With no activity in the way, the rest comes as soon
        // as the time is up.
        playUntil(game, 15 * 60 + 1.0);
        ASSERT_NE(restUp(game), nullptr);
        // Out to the title and in again: the new hub rests too.
        game.keyBack();
        // Time for the way back to the title, then 4.1 s for its opening lock, as in reachTitle.
        game.wait(4.5 + 4.1);
        ASSERT_NE(titleOf(game), nullptr);
        tapNode(game, titleOf(game)->playButton());
        game.wait(3.0);
        EXPECT_NE(restUp(game), nullptr);
        // The gate answered on the title (into the corner) lifts it as well.
        game.keyBack();
        game.wait(4.5 + 4.1);
        // Here the right answer is given at the title's gate, with no rest picture on screen, and
        // it still has to start a fresh count.
        ASSERT_NE(openCorner(game), nullptr);
        tapControl(game, "close_button");
        tapNode(game, titleOf(game)->playButton());
        game.wait(3.0);
        // Makes sure the hub was reached; otherwise the missing rest below would prove nothing.
        ASSERT_NE(game.hub(), nullptr);
        EXPECT_EQ(restUp(game), nullptr);
        ASSERT_TRUE(engine::SettingsStore::instance().finishPendingWrites());
    }
    GameDriver game(options);
    ASSERT_NE(game.enterHub(), nullptr);
    game.wait(2.0);
    EXPECT_EQ(restUp(game), nullptr);
    // The reminder itself has survived the launch, so the rest stayed away because the count began
    // anew and not because the choice was lost.
    EXPECT_EQ(grown_ups::current().reminderMinutes, 15);
}

TEST(GrownUpsCorner, TimeInTheBackgroundIsNotPlayTime) {
    GameDriver game;
    ASSERT_NE(hubWithReminder(game, 15), nullptr);
    // 870 s played, so 30 s are left before the rest.
    playUntil(game, 14 * 60 + 30.0);
    const double before = grown_ups::playedSeconds();
    game.background();
    // Twenty minutes is more than the whole reminder. If background time counted, the rest would
    // be up on return.
    game.wait(20 * 60.0);
    game.foreground();
    game.frames(2);
    // Allows three frames of drift, 0.05 s, for the frames run around the return.
    EXPECT_NEAR(grown_ups::playedSeconds(), before, 3.0 / 60.0);
    EXPECT_EQ(restUp(game), nullptr);
    // 870 + 29 comes to about 899 s, still short of 900. The further 1.5 s below takes the count
    // past it.
    game.wait(29.0);
    EXPECT_EQ(restUp(game), nullptr);
    game.wait(1.5);
    EXPECT_NE(restUp(game), nullptr);
}

TEST(GrownUpsCorner, AChosenReminderCountsFromTheMomentItIsChosen) {
    GameDriver game;
    ASSERT_NE(reachTitle(game), nullptr);
    // Ten minutes on the title with no reminder chosen. If they counted, the rest would come five
    // minutes after the choice instead of fifteen.
    game.wait(10 * 60.0);
    ASSERT_NE(openCorner(game), nullptr);
    tapControl(game, "reminder_15");
    EXPECT_EQ(cornerUp(game)->control("reminder_15")->fileName(), "Corner_Button_On.png");
    EXPECT_EQ(cornerUp(game)->control("reminder_off")->fileName(), "Corner_Button.png");
    EXPECT_LT(grown_ups::playedSeconds(), 1.0);
    EXPECT_EQ(engine::SettingsStore::instance().getIntegerForKey(keys::kGrownUpsReminder), 15);
}

TEST(GrownUpsCorner, PrivacyOpensThePolicyAndAboutTellsVersionLicencesAndTheSettingsFile) {
    GameDriver game;
    ASSERT_NE(reachTitle(game), nullptr);
    GrownUpsCorner* corner = openCorner(game);
    ASSERT_NE(corner, nullptr);
    tapControl(game, "privacy_policy");
    // A copy taken from this one dump. It does not grow with later taps, so its size serves as the
    // baseline further down, where a new dump is taken.
    const nlohmann::json urls = game.dump()["platform"]["opened_urls"];
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], Main_Screen::privacyPolicyUrl());

    tapControl(game, "about_button");
    ASSERT_TRUE(corner->aboutShown());
    const std::vector<std::string> lines = corner->aboutLines();
    // True when one of the about lines contains the text, so the checks do not depend on the
    // wording around it or on the order of lines.
    auto shows = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(shows(std::string("Version ") + LUMI_VERSION));
    EXPECT_TRUE(shows("Licence: MIT"));
    EXPECT_TRUE(shows("SIL OFL"));
    EXPECT_TRUE(shows("Box2D"));
    EXPECT_TRUE(shows("share/doc/lumi-supermarket"));
    EXPECT_TRUE(shows("settings.json"));
    // The choices are out of reach while the about page shows; the cross leads back to them.
    const size_t urlsBefore = urls.size();
    tapControl(game, "privacy_policy");
    EXPECT_EQ(game.dump()["platform"]["opened_urls"].size(), urlsBefore);
    // The same cross does two jobs: with the about page showing it goes back to the choices, and
    // pressed again it closes the corner.
    tapControl(game, "close_button");
    EXPECT_FALSE(corner->aboutShown());
    ASSERT_EQ(cornerUp(game), corner);
    tapControl(game, "close_button");
    EXPECT_EQ(cornerUp(game), nullptr);
}

TEST(GrownUpsCorner, ABoardAskedForTwiceIsOneAndOneWithNoScreenIsNoneWithALogLine) {
    GameDriver game;
    ASSERT_NE(reachTitle(game), nullptr);
    engine::Node* scene = game.runningScene();
    // The three open functions return different types; wrapping them as engine::Node* lets one
    // loop hold them to the same rules.
    const struct {
        const char* what;
        std::function<engine::Node*(engine::Node*)> open;
    } boards[] = {
        {"gate", [](engine::Node* on) { return ParentalGate::open(on, [] {}); }},
        {"corner", [](engine::Node* on) { return GrownUpsCorner::open(on, nullptr, {}); }},
        {"rest", [](engine::Node* on) { return RestPicture::open(on); }},
    };
    for (const auto& board : boards) {
        SCOPED_TRACE(board.what);
        engine::LogCapture log;
        EXPECT_EQ(board.open(nullptr), nullptr);
        EXPECT_EQ(log.count("no screen to open"), 1);
        engine::Node* first = board.open(scene);
        ASSERT_NE(first, nullptr);
        // The second call must hand back the board that is already up, not put another on top of
        // it.
        EXPECT_EQ(board.open(scene), first);
        // Takes the board away so that the next one opens on a scene without it.
        first->removeFromParent();
        game.frames(1);
    }
    // The rest was asked for three times, once without a screen and twice on the scene, and its
    // line was spoken for the one picture that came up.
    EXPECT_EQ(game.soundEvents("play_effect", kRestVoice).size(), 1u);
}

}  // namespace
