#pragma once
// SDL_mixer's output device, opened once per process and shared by the mixer backend and the
// sound-length probe of the recording backend.

#include <string>

namespace engine::audio_detail {

struct MixerState {
    bool open = false;   // SDL_mixer can load and play
    bool dummy = false;  // ... into SDL's silent dummy device
    int frequency = 0;
    int channels = 0;
    int bytesPerSample = 0;
};

// Opens the mixer if it is not open yet. With `tryRealDevice` the default audio device is tried
// first; the dummy driver is the fallback (or the only choice without it). The first failure to
// find a real device logs one line.
MixerState openMixer(bool tryRealDevice);
MixerState mixerState();

// Length in seconds of a sound file (decoded once through SDL_mixer); < 0 when it cannot be told.
// `decodeFailed` is set when the mixer works but the file is not a sound it can decode.
double soundFileDuration(const std::string& fullPath, bool* decodeFailed = nullptr);

}  // namespace engine::audio_detail
