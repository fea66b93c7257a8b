/*
 * Imitates a sound device with bookkeeping alone: each play, stop, pause or volume call is
 * recorded first and then changes the state that the queries read. Whether something still sounds
 * is worked out on demand from the Director's clock and the file's length, so no timer runs.
 * Playing fills lengths_ and unusable_ through soundLength, and later plays of the same file reuse
 * them. update only removes entries that have already ended.
 */
#include "engine/audio/recording_backend.h"

#include "engine/core/recent_window.h"

#include <algorithm>

#include "engine/audio/mixer_device.h"
#include "engine/core/director.h"
#include "engine/storage/file_utils.h"

namespace engine {

RecordingBackend::RecordingBackend(bool probeLengths) : probe_(probeLengths) {}

double RecordingBackend::now() const { return Director::instance().totalTime(); }

// The time stamp is taken here, so callers record before they change state. keepRecent then bounds
// the list and is given the counter of dropped events.
void RecordingBackend::record(const std::string& op, const std::string& file, unsigned id, bool loop,
                              float value) {
    SoundEvent event;
    event.t = now();
    event.op = op;
    event.file = file;
    event.id = id;
    event.loop = loop;
    event.value = value;
    events_.push_back(std::move(event));
    keepRecent(events_, kMaxEvents, droppedEvents_);
}

double RecordingBackend::soundLength(const std::string& file) {
    // Unknown lengths are cached as well, so a file that could not be found or decoded is not
    // probed again.
    auto known = lengths_.find(file);
    if (known != lengths_.end()) return known->second;
    double length = -1.0;
    if (probe_) {
        std::string path = FileUtils::instance().findFullPath(file);
        if (!path.empty()) {
            bool broken = false;
            length = audio_detail::soundFileDuration(path, &broken);
            if (broken) {
                // This mark is the second result of the call: playMusic and playEffect look at
                // unusable_ after asking for the length.
                unusable_[file] = true;
                FileUtils::instance().reportBrokenAsset(file, "not a playable sound");
            }
        }
    }
    lengths_[file] = length;
    return length;
}

// --- music -----------------------------------------------------------------------------------------

void RecordingBackend::playMusic(const std::string& file, bool loop) {
    record("play_music", file, 0, loop);
    musicFile_ = file;
    musicLoop_ = loop;
    musicStart_ = now();
    musicLength_ = -1.0;
    musicPlaying_ = !FileUtils::instance().fullPathForLoading(file).empty();
    // Unlooped music ends by itself; its length comes from the same probe as the effects'.
    if (musicPlaying_ && !loop) musicLength_ = soundLength(file);
    // Checked after soundLength, because that call may be the one that found the file undecodable.
    if (unusable_.count(file)) musicPlaying_ = false;
}

void RecordingBackend::stopMusic() {
    record("stop_music");
    musicPlaying_ = false;
}

bool RecordingBackend::isMusicPlaying() const {
    if (!musicPlaying_) return false;
    // musicPlaying_ stays set when a track runs out; the clock decides. Music of 3 s started at 10
    // is playing at 12.9 and over at 13.
    if (!musicLoop_ && musicLength_ >= 0.0) return now() - musicStart_ < musicLength_;
    return true;
}

void RecordingBackend::setMusicVolume(float volume) {
    // The clamped value is what gets recorded: a request for 1.5 appears in the events as 1.0.
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    record("music_volume", {}, 0, false, musicVolume_);
}

// --- effects ---------------------------------------------------------------------------------------

unsigned RecordingBackend::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                      float gain) {
    // The id is used up before the file is checked, so a failed play also gets a number of its
    // own.
    const unsigned id = nextId_++;
    record("play_effect", file, id, loop, gain);
    Effect effect;
    effect.file = file;
    effect.loop = loop;
    effect.since = now();
    // As in the mixer, pausing holds the sounds that were playing; a new one plays at once.
    bool usable = false;
    // A file already known to be unusable skips the lookup, which would report it again.
    if (!unusable_.count(file)) {
        if (FileUtils::instance().fullPathForLoading(file).empty()) {
            unusable_[file] = true;  // logged and recorded by FileUtils
        } else {
            effect.length = soundLength(file);
            usable = !unusable_.count(file);
        }
    }
    if (!usable) return id;
    // Only usable sounds get an entry, so an id without one simply counts as not playing.
    effects_[id] = std::move(effect);
    return id;
}

// `played` holds the finished stretches and `since` opens the current one. Started at 10, paused
// at 12 and resumed at 20, an effect has played 2 + 1 = 3 s at 21.
double RecordingBackend::playedTime(const Effect& effect) const {
    return effect.played + (effect.paused ? 0.0 : now() - effect.since);
}

bool RecordingBackend::sounding(const Effect& effect) const {
    if (effect.stopped) return false;
    if (effect.loop || effect.length < 0.0) return true;
    return playedTime(effect) < effect.length;
}

void RecordingBackend::stopEffect(unsigned id) {
    record("stop_effect", {}, id);
    auto found = effects_.find(id);
    if (found == effects_.end()) return;
    effects_.erase(found);
}

void RecordingBackend::stopAllEffects() {
    record("stop_all_effects");
    effects_.clear();
}

void RecordingBackend::pauseAllEffects() {
    record("pause_all_effects");
    paused_ = true;
    // One reading of the clock for the whole loop, so all effects are held at the same moment.
    const double t = now();
    for (auto& entry : effects_) {
        Effect& e = entry.second;
        // An effect already paused has had its stretch added; a second pause would add it again,
        // along with the time spent paused.
        if (e.paused) continue;
        e.played += t - e.since;
        e.paused = true;
    }
}

void RecordingBackend::resumeAllEffects() {
    record("resume_all_effects");
    paused_ = false;
    const double t = now();
    for (auto& entry : effects_) {
        Effect& e = entry.second;
        // A running effect, such as one started after the pause, must keep its `since`, or the
        // time it has played so far would be lost.
        if (!e.paused) continue;
        e.since = t;
        e.paused = false;
    }
}

void RecordingBackend::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    record("effects_volume", {}, 0, false, effectsVolume_);
}

bool RecordingBackend::isEffectPlaying(unsigned id) const {
    auto found = effects_.find(id);
    return found != effects_.end() && sounding(found->second);
}

std::string RecordingBackend::effectFile(unsigned id) const {
    auto found = effects_.find(id);
    return found != effects_.end() ? found->second.file : std::string();
}

// The passed time is ignored in favour of now(), the clock that stamped the effects.
void RecordingBackend::update(double) {
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (!sounding(it->second)) {
            it = effects_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
