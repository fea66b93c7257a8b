/*
 * Both cues pass the shared audio engine identical playback arguments and differ only in file
 * name.
 */
#include "toolkit/sound_cues.h"

#include "engine/audio/audio_engine.h"

void TapSound() { engine::AudioEngine::instance().playEffect("Tap Button.mp3", false, 1.0f, 0.0f, 1.0f); }

void TapButtonSound() {
    engine::AudioEngine::instance().playEffect("Other button.mp3", false, 1.0f, 0.0f, 1.0f);
}
