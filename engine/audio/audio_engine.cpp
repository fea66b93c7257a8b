#include "engine/audio/audio_engine.h"

#include "engine/audio/mixer_device.h"
#include "engine/audio/recording_backend.h"

namespace engine {

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

void AudioEngine::setBackend(std::unique_ptr<SoundBackend> backend) { backend_ = std::move(backend); }

SoundBackend& AudioEngine::backend() {
    // Until start-up chooses one, sounds are recorded: nothing is played and nothing crashes.
    if (!backend_) backend_ = std::make_unique<RecordingBackend>();
    return *backend_;
}

double soundFileDuration(const std::string& fullPath) { return audio_detail::soundFileDuration(fullPath); }

}  // namespace engine
