/*
 * Opens SDL_mixer's output, falling back from the real device to SDL's dummy driver, and measures
 * sound files by decoding them. One static MixerState holds the outcome and callers get copies of
 * it, so only openMixer and the closer at exit change it. The first successful open decides: once
 * the length probe has opened the dummy, a later request for the real device gets the dummy too.
 */
#include "engine/audio/mixer_device.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/audio/mixer_library.h"

#include "engine/core/log.h"

namespace engine::audio_detail {
namespace {

MixerState& state() {
    static MixerState s;
    return s;
}

// Closes the device at exit so the audio thread is gone before the libraries unload.
struct MixerCloser {
    ~MixerCloser() {
        const MixerLibrary* mix = mixerLibrary();
        if (state().open && mix) {
            mix->haltChannel(-1);
            mix->haltMusic();
            mix->closeAudio();
            mix->quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            state() = MixerState{};
        }
    }
};

// SDL counts subsystem starts, so a failed open gives its own start back before the next attempt.
bool tryOpen(const MixerLibrary& mix) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (mix.openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Reads back what was really opened, which may differ from the request; soundFileDuration divides
// by these numbers.
void fillSpec(const MixerLibrary& mix, MixerState& s) {
    Uint16 format = 0;
    mix.querySpec(&s.frequency, &format, &s.channels);
    s.bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
}

}  // namespace

MixerState mixerState() { return state(); }

MixerState openMixer(bool tryRealDevice) {
    MixerState& s = state();  // first, so it outlives the closer
    static MixerCloser closer;
    if (s.open) return s;
    const MixerLibrary* mix = mixerLibrary();
    if (!mix) return s;  // logged when it was loaded
    mix->init(MIX_INIT_MP3);
    const char* env = SDL_getenv("SDL_AUDIODRIVER");
    const bool askedForDummy = env && SDL_strcmp(env, "dummy") == 0;
    if (tryRealDevice && tryOpen(*mix)) {
        s.open = true;
        s.dummy = askedForDummy;
        fillSpec(*mix, s);
        return s;
    }
    if (tryRealDevice && !askedForDummy) {
        logWarning("sound: no audio device (%s); playing silence", Mix_GetError());
    }
    // Override priority beats an SDL_AUDIODRIVER variable, which would otherwise keep naming the
    // driver that just failed.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool opened = tryOpen(*mix);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (opened) {
        s.open = true;
        s.dummy = true;
        fillSpec(*mix, s);
        return s;
    }
    logWarning("sound: SDL_mixer cannot open even the dummy device (%s); sounds are not played",
               Mix_GetError());
    return s;
}

double soundFileDuration(const std::string& fullPath, bool* decodeFailed) {
    if (decodeFailed) *decodeFailed = false;
    MixerState s = openMixer(false);
    if (!s.open || s.frequency <= 0 || s.channels <= 0 || s.bytesPerSample <= 0) return -1.0;
    const MixerLibrary& mix = *mixerLibrary();  // open implies loaded
    Mix_Chunk* chunk = mix.loadWav(fullPath.c_str());
    if (!chunk) {
        if (decodeFailed) *decodeFailed = true;
        return -1.0;
    }
    // alen counts bytes already converted to the device's format: 176400 bytes at 44100 Hz, 2
    // channels and 2 bytes per sample give 1.0 second.
    double seconds =
        static_cast<double>(chunk->alen) / (static_cast<double>(s.frequency) * s.channels * s.bytesPerSample);
    mix.freeChunk(chunk);
    return seconds;
}

}  // namespace engine::audio_detail
