#pragma once
// The sound engine: one background music track and any number of sound effects.
//
// Off is volume 0, never a skipped play: the game keeps playing sounds at volume 0 when a switch
// is off. Effect ids are unique for the whole run (never reused), so stopping an old id never
// stops a newer sound. A file that cannot be found or decoded logs one line and plays silence; the
// call still returns a fresh id.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual float musicVolume() const = 0;

    virtual unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float effectsVolume() const = 0;
    // True while effect `id` is still sounding (finished, stopped or unknown ids are not).
    virtual bool isEffectPlaying(unsigned id) const = 0;
    // Called once per frame with the game time (lets backends retire finished effects).
    virtual void update(double gameTime) {}
    // Bytes of decoded sound the backend keeps in RAM (the frame statistics report them).
    virtual size_t decodedBytes() const { return 0; }
};

// One call as the recording backend saw it.
struct SoundEvent {
    double t = 0.0;  // game time of the call
    std::string op;  // play_music, stop_music, music_volume, play_effect, stop_effect,
                     // stop_all_effects, pause_all_effects, resume_all_effects, effects_volume
    std::string file;
    unsigned id = 0;
    bool loop = false;
    float value = 0.0f;  // volumes
};

// The game's access point. The backend is chosen at start-up (SDL_mixer in the window, the
// recording backend in tests and headless runs).
class AudioEngine {
public:
    static AudioEngine& instance();
    void setBackend(std::unique_ptr<SoundBackend> backend);
    SoundBackend& backend();

    void playBackgroundMusic(const std::string& file, bool loop = true) { backend().playMusic(file, loop); }
    void stopBackgroundMusic() { backend().stopMusic(); }
    bool isBackgroundMusicPlaying() { return backend().isMusicPlaying(); }
    void setBackgroundMusicVolume(float v) { backend().setMusicVolume(v); }
    float backgroundMusicVolume() { return backend().musicVolume(); }
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) {
        return backend().playEffect(file, loop, pitch, pan, gain);
    }
    void stopEffect(unsigned id) { backend().stopEffect(id); }
    void stopAllEffects() { backend().stopAllEffects(); }
    void pauseAllEffects() { backend().pauseAllEffects(); }
    void resumeAllEffects() { backend().resumeAllEffects(); }
    void setEffectsVolume(float v) { backend().setEffectsVolume(v); }
    float effectsVolume() { return backend().effectsVolume(); }

private:
    std::unique_ptr<SoundBackend> backend_;
};

// Length in seconds of a sound file found on disk (decoded once through SDL_mixer, whichever
// backend plays); < 0 when it cannot be told. For timing a step by the length of what it plays.
double soundFileDuration(const std::string& fullPath);

}  // namespace engine
