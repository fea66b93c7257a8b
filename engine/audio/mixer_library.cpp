/*
 * Fills the table of SDL_mixer functions, either from the linked library in the browser build or
 * by looking each name up in a shared library opened at run time. The result is all or nothing:
 * one name not found rejects the whole table, so callers test the pointer from mixerLibrary once
 * and then call any entry. That function keeps the first outcome for the rest of the process,
 * failure included, so a failed load is not tried again.
 */
#include "engine/audio/mixer_library.h"

#include "engine/core/log.h"

#ifdef __EMSCRIPTEN__
#include <SDL2/SDL_mixer.h>
#else
#include <dlfcn.h>
#endif

namespace engine::audio_detail {

#ifdef __EMSCRIPTEN__

// The entries are matched to MixerLibrary's members by position, so this list must keep the order
// of the struct.
std::optional<MixerLibrary> loadMixerLibrary(const char*) {
    // Lambdas rather than the functions' addresses: some SDL_mixer versions make a few of them
    // macros.
    return MixerLibrary{
        [](int flags) { return Mix_Init(flags); },
        [] { Mix_Quit(); },
        [](int frequency, Uint16 format, int channels, int chunkSize) {
            return Mix_OpenAudio(frequency, format, channels, chunkSize);
        },
        [] { Mix_CloseAudio(); },
        [](int* frequency, Uint16* format, int* channels) {
            return Mix_QuerySpec(frequency, format, channels);
        },
        [](int count) { return Mix_AllocateChannels(count); },
        [](const char* file) { return Mix_LoadWAV(file); },
        [](Mix_Chunk* chunk) { Mix_FreeChunk(chunk); },
        [](const char* file) { return Mix_LoadMUS(file); },
        [](Mix_Music* music) { Mix_FreeMusic(music); },
        [](int channel, Mix_Chunk* chunk, int loops) { return Mix_PlayChannel(channel, chunk, loops); },
        [](Mix_Music* music, int loops) { return Mix_PlayMusic(music, loops); },
        [](int channel, int volume) { return Mix_Volume(channel, volume); },
        [](int volume) { return Mix_VolumeMusic(volume); },
        [](int channel, Uint8 left, Uint8 right) { return Mix_SetPanning(channel, left, right); },
        [](int channel) { return Mix_HaltChannel(channel); },
        [] { return Mix_HaltMusic(); },
        [](int channel) { Mix_Pause(channel); },
        [](int channel) { Mix_Resume(channel); },
        [](int channel) { return Mix_Playing(channel); },
        [](int channel) { return Mix_GetChunk(channel); },
        [] { return Mix_PlayingMusic(); },
    };
}

#else

namespace {

// Function is deduced from the table member, so the symbol is cast to whatever type the header
// declares. Nothing compares that type with the library's real signature; a wrong declaration
// would only show when the function is called.
template <typename Function>
void resolve(void* handle, const char* name, Function& out, const char*& missing) {
    out = reinterpret_cast<Function>(dlsym(handle, name));
    // Keeps the first name that fails and lets the remaining lookups run, so the log names one
    // function.
    if (!out && !missing) missing = name;
}

}  // namespace

// RTLD_NOW binds the library's own symbols while it is being opened, so an unresolved one fails
// here and not in the middle of a sound.
std::optional<MixerLibrary> loadMixerLibrary(const char* fileName) {
    // Never closed once in use: the audio thread and the decoders' memory belong to it until the
    // process ends.
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null and clears its message when read, so it is called once and kept.
        const char* why = dlerror();
        logError("sound: SDL_mixer cannot be loaded (%s); sounds are not played", why ? why : fileName);
        return std::nullopt;
    }
    // All entries start null. A member added to the table needs its own resolve line below:
    // without one it stays null and the check on `missing` does not notice.
    MixerLibrary library{};
    const char* missing = nullptr;
    resolve(handle, "Mix_Init", library.init, missing);
    resolve(handle, "Mix_Quit", library.quit, missing);
    resolve(handle, "Mix_OpenAudio", library.openAudio, missing);
    resolve(handle, "Mix_CloseAudio", library.closeAudio, missing);
    resolve(handle, "Mix_QuerySpec", library.querySpec, missing);
    resolve(handle, "Mix_AllocateChannels", library.allocateChannels, missing);
    resolve(handle, "Mix_LoadWAV", library.loadWav, missing);
    resolve(handle, "Mix_FreeChunk", library.freeChunk, missing);
    resolve(handle, "Mix_LoadMUS", library.loadMusic, missing);
    resolve(handle, "Mix_FreeMusic", library.freeMusic, missing);
    resolve(handle, "Mix_PlayChannel", library.playChannel, missing);
    resolve(handle, "Mix_PlayMusic", library.playMusic, missing);
    resolve(handle, "Mix_Volume", library.volume, missing);
    resolve(handle, "Mix_VolumeMusic", library.volumeMusic, missing);
    resolve(handle, "Mix_SetPanning", library.setPanning, missing);
    resolve(handle, "Mix_HaltChannel", library.haltChannel, missing);
    resolve(handle, "Mix_HaltMusic", library.haltMusic, missing);
    resolve(handle, "Mix_Pause", library.pause, missing);
    resolve(handle, "Mix_Resume", library.resume, missing);
    resolve(handle, "Mix_Playing", library.playing, missing);
    resolve(handle, "Mix_GetChunk", library.getChunk, missing);
    resolve(handle, "Mix_PlayingMusic", library.playingMusic, missing);
    if (missing) {
        logError("sound: %s has no %s (SDL_mixer older than 2.6?); sounds are not played", fileName, missing);
        dlclose(handle);
        return std::nullopt;
    }
    return library;
}

#endif

// The pointer refers to a static, so it can be kept or fetched again at no cost beyond the check
// that the static is initialised.
const MixerLibrary* mixerLibrary() {
    // Loaded once, by whichever thread asks first; the others wait for it.
    static const std::optional<MixerLibrary> library = loadMixerLibrary(kMixerLibraryName);
    return library ? &*library : nullptr;
}

}  // namespace engine::audio_detail
