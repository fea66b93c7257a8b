// A program that leaks SDL objects on purpose (read streams over memory, as the picture loader
// makes them). Under the sanitizer build, with the project's leak suppressions, LeakSanitizer must
// report them: the suppressions cover SDL's one-time set-up, never what the game itself makes and
// forgets.

#include <SDL2/SDL.h>

namespace {

char bytes[16];

__attribute__((noinline)) int makeAndForget() {
    int made = 0;
    for (int i = 0; i < 4; ++i) {
        SDL_RWops* forgotten = SDL_RWFromConstMem(bytes, sizeof bytes);
        made += forgotten != nullptr;
    }
    return made;
}

}  // namespace

int main() { return makeAndForget() == 4 ? 0 : 1; }
