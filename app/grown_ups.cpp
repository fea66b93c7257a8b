/*
 * Keeps the grown-up's sound and reminder choices for the current run, loads and stores them, and
 * derives volumes and rest time from them. All functions share one `run` record: a launch fills it
 * from the settings store, `choose` replaces its choices and saves them. Volume requests pass
 * through here to the audio engine, multiplied by the chosen step. The reminder compares game time
 * since `countFrom` with the chosen minutes, and a rest lasts until `endRest` or a reset.
 */
#include "app/grown_ups.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "app/globals.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/storage/settings_store.h"

namespace grown_ups {

namespace {

using engine::SettingsStore;

struct RunState {
    Choices choices;
    float musicAsked = 0.5f;    // the music volume the game last asked for
    float effectsAsked = 1.0f;  // the effects volume the game last asked for
    double countFrom = 0.0;     // game time the play-time count started
    bool resting = false;
};
RunState run;

double now() { return engine::Director::instance().totalTime(); }

// Bool needs its own branch: `std::to_string` would promote it to int and the log would show 1
// instead of true.
std::string describe(const SettingsStore::Entry& entry) {
    return std::visit(
        [&](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            std::string text;
            if constexpr (std::is_same_v<T, std::string>)
                text = "\"" + value + "\"";
            else if constexpr (std::is_same_v<T, bool>)
                text = value ? "true" : "false";
            else
                text = std::to_string(value);
            return std::string(SettingsStore::typeName(entry.type)) + " " + text;
        },
        entry.value);
}

// The stored value under `key` when it is there, of type `type` and accepted by `valid`;
// otherwise nothing (with one log line when something else was stored).
template <class T>
std::optional<T> readChoice(const std::map<std::string, SettingsStore::Entry>& entries, const char* key,
                            SettingsStore::Type type, bool (*valid)(T), const char* expected) {
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    const SettingsStore::Entry& entry = it->second;
    // Both the type and the value must pass. A stored volume of 5 has the right type but fails the
    // step check, so it is logged and the caller's `value_or` supplies 4.
    if (entry.type == type) {
        if (const T* value = std::get_if<T>(&entry.value); value && valid(*value)) return *value;
    }
    engine::logWarning("grown-ups' settings: \"%s\" holds %s, not %s; using the default", key,
                       describe(entry).c_str(), expected);
    return std::nullopt;
}

bool anyBool(bool) { return true; }
bool volumeStep(int step) { return validVolume(step); }
bool reminderChoice(int minutes) { return validReminder(minutes); }

// A sound that is switched off for this run is skipped, because sending its remembered volume
// would make it audible again. With 0.5 asked for and step 2 of 4, music is set to 0.25.
void applyVolumes() {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    if (music == 1) audio.setBackgroundMusicVolume(run.musicAsked * musicScale());
    if (effects == 1) audio.setEffectsVolume(run.effectsAsked * soundsScale());
}

}  // namespace

bool validVolume(int step) { return step >= 1 && step <= kVolumeSteps; }

bool validReminder(int minutes) {
    return std::find(std::begin(kReminderChoices), std::end(kReminderChoices), minutes) !=
           std::end(kReminderChoices);
}

Choices loadChoices() {
    // All five keys are read from this one copy, and each falls back on its own, so one unusable
    // value does not discard the others.
    const auto entries = SettingsStore::instance().entries();
    using Type = SettingsStore::Type;
    Choices c;
    c.music.on = readChoice<bool>(entries, settings_keys::kGrownUpsMusicOn, Type::Bool, anyBool, "a bool")
                     .value_or(c.music.on);
    c.music.volume =
        readChoice<int>(entries, settings_keys::kGrownUpsMusicVolume, Type::Int, volumeStep, "a step 1 .. 4")
            .value_or(c.music.volume);
    c.sounds.on = readChoice<bool>(entries, settings_keys::kGrownUpsSoundsOn, Type::Bool, anyBool, "a bool")
                      .value_or(c.sounds.on);
    c.sounds.volume =
        readChoice<int>(entries, settings_keys::kGrownUpsSoundsVolume, Type::Int, volumeStep, "a step 1 .. 4")
            .value_or(c.sounds.volume);
    c.reminderMinutes = readChoice<int>(entries, settings_keys::kGrownUpsReminder, Type::Int, reminderChoice,
                                        "0, 15, 30 or 45 minutes")
                            .value_or(c.reminderMinutes);
    return c;
}

// Values are written unchecked, so callers pass steps and minutes that `validVolume` and
// `validReminder` accept; the next load replaces others with defaults.
void storeChoices(const Choices& c) {
    SettingsStore& store = SettingsStore::instance();
    store.setBoolForKey(settings_keys::kGrownUpsMusicOn, c.music.on);
    store.setIntegerForKey(settings_keys::kGrownUpsMusicVolume, c.music.volume);
    store.setBoolForKey(settings_keys::kGrownUpsSoundsOn, c.sounds.on);
    store.setIntegerForKey(settings_keys::kGrownUpsSoundsVolume, c.sounds.volume);
    store.setIntegerForKey(settings_keys::kGrownUpsReminder, c.reminderMinutes);
    store.requestFlush();
}

const Choices& current() { return run.choices; }

void choose(const Choices& c) {
    // Must be compared before `run.choices` is overwritten. An unchanged reminder keeps its count:
    // ten minutes already played still count after a change of volume only.
    const bool newReminder = c.reminderMinutes != run.choices.reminderMinutes;
    run.choices = c;
    storeChoices(c);
    applyVolumes();
    if (newReminder) run.countFrom = now();
}

void resetRun() { run = RunState{}; }

// The reset comes first so that no rest or remembered volume carries over, and the choices are
// loaded before the volume call, which reads its scale from them. At step 3 the effects start at
// 0.75.
void applyAtLaunch() {
    resetRun();
    run.choices = loadChoices();
    run.countFrom = now();
    music = run.choices.music.on ? 1 : 0;
    effects = run.choices.sounds.on ? 1 : 0;
    // The sound engine starts at full volume: only a quieter choice needs telling.
    if (!run.choices.sounds.on)
        engine::AudioEngine::instance().setEffectsVolume(0.0f);
    else if (run.choices.sounds.volume != kVolumeSteps)
        setEffectsVolume(1.0f);
}

// Zero reaches the engine but is not remembered, so `musicAsked` keeps the last audible level for
// `applyVolumes` to use with a new step.
void setMusicVolume(float volume) {
    if (volume > 0.0f) run.musicAsked = volume;
    engine::AudioEngine::instance().setBackgroundMusicVolume(volume * musicScale());
}

void setEffectsVolume(float volume) {
    if (volume > 0.0f) run.effectsAsked = volume;
    engine::AudioEngine::instance().setEffectsVolume(volume * soundsScale());
}

// The cast comes before the division; in whole numbers, step 3 of 4 would give 0 instead of 0.75.
float musicScale() { return static_cast<float>(run.choices.music.volume) / kVolumeSteps; }
float soundsScale() { return static_cast<float>(run.choices.sounds.volume) / kVolumeSteps; }

double playedSeconds() { return std::max(0.0, now() - run.countFrom); }

// A rest under way stays due even if the reminder is switched off meanwhile. Otherwise a choice of
// 15 falls due at 900 seconds, and 0 never does.
bool restDue() {
    if (run.resting) return true;
    return run.choices.reminderMinutes > 0 && playedSeconds() >= run.choices.reminderMinutes * 60.0;
}

void beginRest() { run.resting = true; }
bool resting() { return run.resting; }

// The count has to restart along with the flag; with the old start time `restDue` would still find
// the time used up.
void endRest() {
    run.resting = false;
    run.countFrom = now();
}

}  // namespace grown_ups
