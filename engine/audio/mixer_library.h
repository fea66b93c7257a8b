#pragma once
// SDL_mixer's functions, reached through one table.
//
// On the desktop the library is opened when the sound device first opens, not when the program
// starts: SDL_mixer brings two dozen libraries of its own (decoders, synthesisers, sound servers),
// and loading them at start held the first frame back by several milliseconds. The window opens
// its sound device on a thread of its own after the first frame, so they now load there. The
// browser build links SDL_mixer in and fills the table directly.

#include <SDL2/SDL_stdinc.h>

#include <optional>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine::audio_detail {

struct MixerLibrary {
    int (*init)(int flags);
    void (*quit)();
    int (*openAudio)(int frequency, Uint16 format, int channels, int chunkSize);
    void (*closeAudio)();
    int (*querySpec)(int* frequency, Uint16* format, int* channels);
    int (*allocateChannels)(int count);
    Mix_Chunk* (*loadWav)(const char* file);
    void (*freeChunk)(Mix_Chunk* chunk);
    Mix_Music* (*loadMusic)(const char* file);
    void (*freeMusic)(Mix_Music* music);
    int (*playChannel)(int channel, Mix_Chunk* chunk, int loops);
    int (*playMusic)(Mix_Music* music, int loops);
    int (*volume)(int channel, int volume);
    int (*volumeMusic)(int volume);
    int (*setPanning)(int channel, Uint8 left, Uint8 right);
    int (*haltChannel)(int channel);
    int (*haltMusic)();
    void (*pause)(int channel);
    void (*resume)(int channel);
    int (*playing)(int channel);
    Mix_Chunk* (*getChunk)(int channel);
    int (*playingMusic)();
};

inline constexpr const char* kMixerLibraryName = "libSDL2_mixer-2.0.so.0";

// The table, loading kMixerLibraryName on the first call (from any thread); nullptr when it cannot
// be loaded, after one log line that says why (the game then plays in silence).
const MixerLibrary* mixerLibrary();

// Opens `fileName` and finds every function of the table; nothing (and one log line naming the
// file, or the first function it lacks) when that fails. The browser build ignores the name.
std::optional<MixerLibrary> loadMixerLibrary(const char* fileName);

}  // namespace engine::audio_detail
