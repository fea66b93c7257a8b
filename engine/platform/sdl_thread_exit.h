#pragma once
// For threads the game starts itself that may call into SDL (picture decoders, the sound device's
// opening, a message box). SDL keeps each thread's error text in thread storage of its own, and
// frees it only for threads it made: a thread of ours frees it before it ends, or the leak checker
// reports it at every exit.
//
//   std::thread([] { engine::SdlThreadExit exit; ... });

#include <SDL2/SDL_thread.h>

namespace engine {

struct SdlThreadExit {
    SdlThreadExit() = default;
    ~SdlThreadExit() { SDL_TLSCleanup(); }
    SdlThreadExit(const SdlThreadExit&) = delete;
    SdlThreadExit& operator=(const SdlThreadExit&) = delete;
};

}  // namespace engine
