#pragma once
// The sound backend of tests and headless runs: plays nothing, logs every call as a SoundEvent
// stamped with the Director's game time, and keeps the states the game can ask about.
//
// Effect "playing": from its play call until it is stopped, or until its length has passed in
// game time (paused time does not count) when the file's length is known; looped effects and
// effects of unknown length play until stopped. Lengths are decoded once per file through
// SDL_mixer on its silent dummy device (the game's time-capped sound actions depend on them).
// A missing file is recorded by FileUtils, an undecodable one reported as broken; either way the
// call is logged and returns a fresh id that is not playing.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_engine.h"

namespace engine {

class RecordingBackend : public SoundBackend {
public:
    // `probeLengths` false: every unlooped effect plays until stopped (no decoding at all).
    explicit RecordingBackend(bool probeLengths = true);

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return musicVolume_; }

    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return effectsVolume_; }
    bool isEffectPlaying(unsigned id) const override;
    void update(double gameTime) override;

    // The recent sound calls: at least the last kMaxEvents (older ones are dropped and counted).
    static constexpr size_t kMaxEvents = 4096;
    const std::vector<SoundEvent>& events() const { return events_; }
    uint64_t droppedEvents() const { return droppedEvents_; }
    void clearEvents() {
        events_.clear();
        droppedEvents_ = 0;
    }
    const std::string& musicFile() const { return musicFile_; }
    bool musicLoop() const { return musicLoop_; }
    bool effectsPaused() const { return paused_; }
    // The file of an effect that is still sounding ("" otherwise; the events keep every call).
    std::string effectFile(unsigned id) const;
    // Length of a sound file in seconds (< 0 unknown), as the playing state uses it.
    double soundLength(const std::string& file);

private:
    struct Effect {
        std::string file;
        bool loop = false;
        double length = -1.0;  // < 0: unknown
        double played = 0.0;   // game time played before the last resume
        double since = 0.0;    // game time of the last start or resume
        bool paused = false;
        bool stopped = false;
    };
    double now() const;
    double playedTime(const Effect& effect) const;
    bool sounding(const Effect& effect) const;
    void record(const std::string& op, const std::string& file = {}, unsigned id = 0, bool loop = false,
                float value = 0.0f);

    bool probe_;
    std::vector<SoundEvent> events_;
    uint64_t droppedEvents_ = 0;
    std::string musicFile_;
    bool musicLoop_ = false;
    bool musicPlaying_ = false;
    double musicStart_ = 0.0;
    double musicLength_ = -1.0;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    bool paused_ = false;
    unsigned nextId_ = 1;
    std::unordered_map<unsigned, Effect> effects_;
    std::map<std::string, double> lengths_;  // file -> seconds (< 0 unknown)
    std::map<std::string, bool> unusable_;   // missing or undecodable files
};

}  // namespace engine
