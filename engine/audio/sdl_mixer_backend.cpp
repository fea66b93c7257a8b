#include "engine/audio/sdl_mixer_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer_device.h"
#include "engine/core/log.h"
#include "engine/storage/file_utils.h"

namespace engine {
namespace {

constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 256;

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

SdlMixerBackend::SdlMixerBackend() {
    audio_detail::MixerState state = audio_detail::openMixer(true);
    open_ = state.open;
    dummy_ = state.dummy;
    if (open_) {
        int channels = std::max(kInitialChannels, Mix_AllocateChannels(-1));
        Mix_AllocateChannels(channels);
        owner_.assign(static_cast<size_t>(channels), 0);
        gain_.assign(static_cast<size_t>(channels), 1.0f);
        Mix_VolumeMusic(mixVolume(musicVolume_));
    }
}

SdlMixerBackend::~SdlMixerBackend() {
    // The device may already be closed when a static owner lets go of us at exit.
    if (open_ && audio_detail::mixerState().open) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    for (auto& entry : chunks_) Mix_FreeChunk(entry.second.chunk);
    if (music_) Mix_FreeMusic(music_);
}

// --- music -----------------------------------------------------------------------------------------

void SdlMixerBackend::playMusic(const std::string& file, bool loop) {
    stopMusic();
    musicFile_ = file;
    std::string path = FileUtils::instance().fullPathForLoading(file);
    if (path.empty()) return;  // logged by FileUtils
    if (!open_) {
        musicStarted_ = true;
        return;
    }
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        if (!unusable_.count(file)) {
            unusable_.insert(file);
            FileUtils::instance().reportBrokenAsset(file,
                                                    std::string("not playable music: ") + Mix_GetError());
        }
        return;
    }
    Mix_VolumeMusic(mixVolume(musicVolume_));
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        logWarning("sound: cannot play music %s (%s)", file.c_str(), Mix_GetError());
    }
}

void SdlMixerBackend::stopMusic() {
    musicStarted_ = false;
    if (open_) Mix_HaltMusic();
    if (music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
}

bool SdlMixerBackend::isMusicPlaying() const {
    if (!open_) return musicStarted_;
    return music_ && Mix_PlayingMusic() != 0;
}

void SdlMixerBackend::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) Mix_VolumeMusic(mixVolume(musicVolume_));
}

// --- effects ---------------------------------------------------------------------------------------

Mix_Chunk* SdlMixerBackend::chunkFor(const std::string& file) {
    auto found = chunks_.find(file);
    if (found != chunks_.end()) {
        found->second.lastPlayed = ++plays_;
        return found->second.chunk;
    }
    if (unusable_.count(file)) return nullptr;
    std::string path = FileUtils::instance().fullPathForLoading(file);
    if (path.empty()) {
        unusable_.insert(file);  // logged by FileUtils, once
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        unusable_.insert(file);
        FileUtils::instance().reportBrokenAsset(file, std::string("not a playable sound: ") + Mix_GetError());
        return nullptr;
    }
    chunks_[file] = Decoded{chunk, ++plays_};
    decodedBytes_ += chunk->alen;
    keepWithinBudget(chunk);  // this one is about to play
    return chunk;
}

void SdlMixerBackend::setDecodedBudget(size_t bytes) {
    decodedBudget_ = bytes;
    keepWithinBudget();
}

bool SdlMixerBackend::isChunkPlaying(const Mix_Chunk* chunk) const {
    for (int channel = 0; channel < channelCount(); ++channel)
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == chunk) return true;
    return false;
}

void SdlMixerBackend::keepWithinBudget(const Mix_Chunk* keep) {
    while (decodedBytes_ > decodedBudget_) {
        auto oldest = chunks_.end();
        for (auto it = chunks_.begin(); it != chunks_.end(); ++it)
            if ((oldest == chunks_.end() || it->second.lastPlayed < oldest->second.lastPlayed) &&
                it->second.chunk != keep && !isChunkPlaying(it->second.chunk))
                oldest = it;
        if (oldest == chunks_.end()) return;  // everything kept is playing
        decodedBytes_ -= oldest->second.chunk->alen;
        Mix_FreeChunk(oldest->second.chunk);
        chunks_.erase(oldest);
    }
}

void SdlMixerBackend::applyVolume(int channel) {
    Mix_Volume(channel, mixVolume(effectsVolume_ * gain_[static_cast<size_t>(channel)]));
}

unsigned SdlMixerBackend::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const unsigned id = nextId_++;
    if (!open_) {
        // No mixer at all: keep the bookkeeping so the game sees the same states.
        if (FileUtils::instance().exists(file)) {
            if (loop) silentLoops_.insert(id);
        } else {
            FileUtils::instance().fullPathForLoading(file);  // records and logs the miss
        }
        return id;
    }
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return id;

    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 && static_cast<int>(owner_.size()) < kMaxChannels) {
        int more = std::min(kMaxChannels, static_cast<int>(owner_.size()) * 2);
        Mix_AllocateChannels(more);
        owner_.resize(static_cast<size_t>(more), 0);
        gain_.resize(static_cast<size_t>(more), 1.0f);
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0) {
        logWarning("sound: every one of %d channels is busy, %s not played", channelCount(), file.c_str());
        return id;
    }
    if (static_cast<size_t>(channel) >= owner_.size()) {
        owner_.resize(static_cast<size_t>(channel) + 1, 0);
        gain_.resize(static_cast<size_t>(channel) + 1, 1.0f);
    }
    if (unsigned old = owner_[static_cast<size_t>(channel)]) where_.erase(old);
    owner_[static_cast<size_t>(channel)] = id;
    gain_[static_cast<size_t>(channel)] = std::clamp(gain, 0.0f, 1.0f);
    where_[id] = channel;
    applyVolume(channel);
    pan = std::clamp(pan, -1.0f, 1.0f);
    const Uint8 left = static_cast<Uint8>(std::lround(255.0f * (pan <= 0.0f ? 1.0f : 1.0f - pan)));
    const Uint8 right = static_cast<Uint8>(std::lround(255.0f * (pan >= 0.0f ? 1.0f : 1.0f + pan)));
    Mix_SetPanning(channel, left, right);  // 255/255 also clears a previous sound's panning
    // SDL_mixer has no pitch control; the game plays every effect at pitch 1.
    (void)pitch;
    return id;
}

void SdlMixerBackend::stopEffect(unsigned id) {
    silentLoops_.erase(id);
    auto found = where_.find(id);
    if (found == where_.end()) return;
    int channel = found->second;
    where_.erase(found);
    if (owner_[static_cast<size_t>(channel)] != id) return;  // the channel plays a newer sound
    owner_[static_cast<size_t>(channel)] = 0;
    Mix_HaltChannel(channel);
}

void SdlMixerBackend::stopAllEffects() {
    silentLoops_.clear();
    if (!open_) return;
    Mix_HaltChannel(-1);
    std::fill(owner_.begin(), owner_.end(), 0u);
    where_.clear();
}

void SdlMixerBackend::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void SdlMixerBackend::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void SdlMixerBackend::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (!open_) return;
    for (int channel = 0; channel < channelCount(); ++channel) applyVolume(channel);
}

bool SdlMixerBackend::isEffectPlaying(unsigned id) const {
    if (!open_) return silentLoops_.count(id) != 0;
    auto found = where_.find(id);
    if (found == where_.end()) return false;
    int channel = found->second;
    return owner_[static_cast<size_t>(channel)] == id && Mix_Playing(channel) != 0;
}

void SdlMixerBackend::update(double) {
    // Forget finished sounds so the id table stays as small as what is playing.
    for (auto it = where_.begin(); it != where_.end();) {
        int channel = it->second;
        if (owner_[static_cast<size_t>(channel)] != it->first || !Mix_Playing(channel)) {
            if (owner_[static_cast<size_t>(channel)] == it->first) owner_[static_cast<size_t>(channel)] = 0;
            it = where_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
