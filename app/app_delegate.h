#pragma once
// The game's entry into the engine: the launch, background and foreground handlers.
//
// Whoever runs the game (desktop/) creates the delegate, sets the asset search paths, the settings
// file and the sound backend, then calls applicationDidFinishLaunching once. The background and
// foreground handlers may alternate any number of times afterwards.

#include <string>

// Rendering-surface attributes the game asks for before the view exists.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

class AppDelegate {
public:
    // The flag reset at launch covers the numeric name keys from this one up to the stored bound.
    static constexpr int kFlagResetFirstKey = 1000;

    AppDelegate();
    virtual ~AppDelegate();

    static GLContextAttrs glContextAttrs() { return GLContextAttrs{}; }

    // Restores the language, resets the stored flags, writes the host's layout values, applies the
    // grown-ups' stored sound and reminder choices (app/grown_ups.h), fixes the wide layout, 60 fps
    // and the 1024 x 768 design window, and runs the splash.
    bool applicationDidFinishLaunching();
    // Pauses the main loop and silences music and effects (the music keeps playing, at volume 0).
    void applicationDidEnterBackground();
    // Resumes the main loop and the effects; volumes come back as the `music` / `effects` switches say
    // (at the volume step chosen in the grown-ups' corner).
    void applicationWillEnterForeground();

    // The flag reset on its own (step 3 of the launch); returns how many flags it reset.
    //
    // It gives what walking every key k = 1000 .. bound would: the flag named by each stored key's
    // text is reset, and where a key of the range is absent (it reads as "") the flag with the
    // empty name. Only the keys the store holds are visited, so any bound (2147483647 included)
    // takes as long as the store is big, and no flag is ever dropped. The launch leaves the write
    // to its own single flush (`flush` false).
    static int resetStoredFlags(bool flush = true);
};
