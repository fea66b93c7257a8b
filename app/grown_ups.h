#pragma once
// What a grown-up chooses behind the parental gate (the grown-ups' corner, screens/grown_ups/),
// and the play-time reminder that follows from it.
//
// Sound: music on or off and sounds on or off, each with a volume of four steps. These are what
// every launch starts with (stored under the settings keys kGrownUps* of app/globals.h). The
// title's two switches still turn `music` and `effects` on and off for the current run only; they
// never change what is stored, so a child's tap cannot undo the grown-up's choice.
//
// Volume: the game's own code keeps asking for the volumes it always did (the title music at 0.5,
// 1.0 after a return from the background, 0 for off); setMusicVolume / setEffectsVolume scale
// them by the chosen step, so a quieter step makes every sound of the game quieter alike. At the
// loudest step (the default) every volume is exactly what the game asks for.
//
// Reminder: off, 15, 30 or 45 minutes of play. Play time is game time, which stands still while
// the game is in the background (the director is paused then). Once the time is up, the hub (and
// only the hub: never an activity) shows its rest picture at the next chance and keeps its
// stations shut until a grown-up answers the gate again; the count then starts afresh. A new
// launch starts with a fresh count and no rest.

namespace grown_ups {

inline constexpr int kVolumeSteps = 4;
// The reminder's choices in minutes; 0 is off.
inline constexpr int kReminderChoices[] = {0, 15, 30, 45};

struct Sound {
    bool on = true;
    int volume = kVolumeSteps;  // 1 (quietest) .. kVolumeSteps
    bool operator==(const Sound&) const = default;
};

struct Choices {
    Sound music;
    Sound sounds;
    int reminderMinutes = 0;
    bool operator==(const Choices&) const = default;
};

bool validVolume(int step);
bool validReminder(int minutes);

// The stored choices. An absent key gives its default quietly; a key holding another type or a
// value outside its choices gives its default and one log line naming the key and what it held
// (the stored value is left as it is, for a grown-up to see; the next choice overwrites it).
Choices loadChoices();
// Writes all five keys (one write of the store follows).
void storeChoices(const Choices& choices);

// This run's choices: the launch loads them, the corner changes them.
const Choices& current();
// Stores `choices` and makes them this run's: volumes are scaled anew at once and a changed
// reminder starts its count from now. Turning music or sounds on or off for the run is the
// screen's part (it knows its music and its switches).
void choose(const Choices& choices);

// Back to the defaults with no count and no rest, nothing read (resetGameGlobals).
void resetRun();
// The launch: loads the stored choices and starts the run with them (`music` and `effects` from
// their on/off, the effects volume, a fresh play-time count, no rest).
void applyAtLaunch();

// Volumes as the game asks for them, scaled by the chosen step (and remembered, so that a new
// step applies to the sound that is playing).
void setMusicVolume(float volume);
void setEffectsVolume(float volume);
float musicScale();
float soundsScale();

// --- the play-time reminder --------------------------------------------------------------------
// Game seconds played since the count (re)started.
double playedSeconds();
// True once the reminder's time is up, and for as long as the rest lasts.
bool restDue();
// The hub has put up its rest picture.
void beginRest();
bool resting();
// A grown-up answered the gate (on the rest picture, or on the title into the corner): no rest,
// and the count starts again from now.
void endRest();

}  // namespace grown_ups
