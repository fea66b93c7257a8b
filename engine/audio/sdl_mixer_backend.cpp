/*
 * Plays music and effects through SDL_mixer and translates between the game's effect ids and mixer
 * channels. where_ maps an id to its channel and owner_ maps the channel back to its id; a sound
 * belongs to an id only while both agree, because channels are reused and ids are not. Decoded
 * effects stay cached in chunks_ up to a byte budget, with the least recently played freed first.
 * When the mixer could not be opened, open_ is false and the calls keep just enough state to
 * answer the game's queries.
 */
#include "engine/audio/sdl_mixer_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer_device.h"
#include "engine/audio/mixer_library.h"
#include "engine/core/log.h"
#include "engine/storage/file_utils.h"

namespace engine {
namespace {

// The pool starts at 16 channels and doubles when all are busy: 32, 64, 128, then 256 at most.
constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 256;

// Only called while the mixer is open, which it can only be once its library is loaded.
const audio_detail::MixerLibrary& mix() { return *audio_detail::mixerLibrary(); }

// Maps 0..1 to SDL_mixer's 0..128, so 0.5 becomes 64; values outside the range are clamped first.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

SdlMixerBackend::SdlMixerBackend() {
    audio_detail::MixerState state = audio_detail::openMixer(true);
    open_ = state.open;
    dummy_ = state.dummy;
    if (open_) {
        // Asking for -1 channels changes nothing and returns the current count, so a larger
        // existing pool is not shrunk.
        int channels = std::max(kInitialChannels, mix().allocateChannels(-1));
        mix().allocateChannels(channels);
        // owner_ and gain_ are indexed by channel and must grow together; owner 0 means that no
        // effect holds the channel.
        owner_.assign(static_cast<size_t>(channels), 0);
        gain_.assign(static_cast<size_t>(channels), 1.0f);
        mix().volumeMusic(mixVolume(musicVolume_));
    }
}

SdlMixerBackend::~SdlMixerBackend() {
    // The device may already be closed when a static owner lets go of us at exit.
    if (open_ && audio_detail::mixerState().open) {
        mix().haltChannel(-1);
        mix().haltMusic();
    }
    // Chunks and music are loaded only when open_ is true, so if there is anything to free, the
    // library is loaded and mix() has a table. Playback is halted first because the mixer reads
    // from this memory.
    for (auto& entry : chunks_) mix().freeChunk(entry.second.chunk);
    if (music_) mix().freeMusic(music_);
}

// --- music -----------------------------------------------------------------------------------------

void SdlMixerBackend::playMusic(const std::string& file, bool loop) {
    // The old track ends even if the new file turns out to be missing or unplayable.
    stopMusic();
    musicFile_ = file;
    std::string path = FileUtils::instance().fullPathForLoading(file);
    if (path.empty()) return;  // logged by FileUtils
    if (!open_) {
        // With no mixer this flag alone answers isMusicPlaying, until stopMusic clears it.
        musicStarted_ = true;
        return;
    }
    music_ = mix().loadMusic(path.c_str());
    if (!music_) {
        // A bad file is reported once, though each later play tries to load it again.
        if (!unusable_.count(file)) {
            unusable_.insert(file);
            FileUtils::instance().reportBrokenAsset(file,
                                                    std::string("not playable music: ") + Mix_GetError());
        }
        return;
    }
    mix().volumeMusic(mixVolume(musicVolume_));
    // Music counts plays, so 1 means once; effects count repeats, so playEffect passes 0 for once.
    // -1 is endless in both.
    if (mix().playMusic(music_, loop ? -1 : 1) != 0) {
        logWarning("sound: cannot play music %s (%s)", file.c_str(), Mix_GetError());
    }
}

void SdlMixerBackend::stopMusic() {
    musicStarted_ = false;
    if (open_) mix().haltMusic();
    if (music_) {
        mix().freeMusic(music_);
        // Cleared so that neither the next stop nor the destructor frees it a second time.
        music_ = nullptr;
    }
}

bool SdlMixerBackend::isMusicPlaying() const {
    if (!open_) return musicStarted_;
    return music_ && mix().playingMusic() != 0;
}

void SdlMixerBackend::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) mix().volumeMusic(mixVolume(musicVolume_));
}

// --- effects ---------------------------------------------------------------------------------------

Mix_Chunk* SdlMixerBackend::chunkFor(const std::string& file) {
    auto found = chunks_.find(file);
    if (found != chunks_.end()) {
        // plays_ serves as a clock that ticks once per request; the smallest lastPlayed is the
        // first candidate for freeing.
        found->second.lastPlayed = ++plays_;
        return found->second.chunk;
    }
    if (unusable_.count(file)) return nullptr;
    std::string path = FileUtils::instance().fullPathForLoading(file);
    if (path.empty()) {
        unusable_.insert(file);  // logged by FileUtils, once
        return nullptr;
    }
    Mix_Chunk* chunk = mix().loadWav(path.c_str());
    if (!chunk) {
        unusable_.insert(file);
        FileUtils::instance().reportBrokenAsset(file, std::string("not a playable sound: ") + Mix_GetError());
        return nullptr;
    }
    chunks_[file] = Decoded{chunk, ++plays_};
    decodedBytes_ += chunk->alen;
    // The new chunk is not on a channel yet, so the scan for playing sounds would miss it. Passing
    // it here keeps it even if it is larger than the whole budget.
    keepWithinBudget(chunk);  // this one is about to play
    return chunk;
}

void SdlMixerBackend::setDecodedBudget(size_t bytes) {
    decodedBudget_ = bytes;
    keepWithinBudget();
}

// Frees the longest unplayed chunks until the total fits. With a budget of 10 MB and chunks of 5
// (oldest, playing), 4 and 3 MB (`keep`), the 4 MB one goes and 8 MB remain.
void SdlMixerBackend::keepWithinBudget(const Mix_Chunk* keep) {
    if (decodedBytes_ <= decodedBudget_) return;
    // Freeing a chunk that is playing would cut its sound off, so those are collected first.
    // `keep` may be null, which matches no cached chunk. A channel still remembers its last chunk
    // after finishing, hence the test for playing; paused channels count as playing.
    std::set<const Mix_Chunk*> inUse = {keep};
    for (int channel = 0; channel < channelCount(); ++channel)
        if (mix().playing(channel)) inUse.insert(mix().getChunk(channel));
    while (decodedBytes_ > decodedBudget_) {
        auto oldest = chunks_.end();
        for (auto it = chunks_.begin(); it != chunks_.end(); ++it)
            if ((oldest == chunks_.end() || it->second.lastPlayed < oldest->second.lastPlayed) &&
                !inUse.count(it->second.chunk))
                oldest = it;
        // The total may stay above the budget for now; the next decoded file or budget change
        // tries again.
        if (oldest == chunks_.end()) return;  // everything kept is playing
        // The size is read before the chunk that holds it is freed.
        decodedBytes_ -= oldest->second.chunk->alen;
        mix().freeChunk(oldest->second.chunk);
        chunks_.erase(oldest);
    }
}

// The shared volume and the sound's own gain multiply: 0.5 and 0.5 give 0.25, mixer volume 32.
void SdlMixerBackend::applyVolume(int channel) {
    mix().volume(channel, mixVolume(effectsVolume_ * gain_[static_cast<size_t>(channel)]));
}

unsigned SdlMixerBackend::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const unsigned id = nextId_++;
    if (!open_) {
        // No mixer at all: keep the bookkeeping so the game sees the same states.
        if (FileUtils::instance().exists(file)) {
            // Only loops are remembered: with no device to finish it, an unlooped effect counts as
            // over at once.
            if (loop) silentLoops_.insert(id);
        } else {
            FileUtils::instance().fullPathForLoading(file);  // records and logs the miss
        }
        return id;
    }
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return id;

    // -1 picks a free channel; a negative result here leads to one enlargement of the pool and one
    // more try.
    int channel = mix().playChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 && static_cast<int>(owner_.size()) < kMaxChannels) {
        int more = std::min(kMaxChannels, static_cast<int>(owner_.size()) * 2);
        mix().allocateChannels(more);
        owner_.resize(static_cast<size_t>(more), 0);
        gain_.resize(static_cast<size_t>(more), 1.0f);
        channel = mix().playChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0) {
        logWarning("sound: every one of %d channels is busy, %s not played", channelCount(), file.c_str());
        return id;
    }
    // Both vectors are indexed by this channel below, so they must reach it.
    if (static_cast<size_t>(channel) >= owner_.size()) {
        owner_.resize(static_cast<size_t>(channel) + 1, 0);
        gain_.resize(static_cast<size_t>(channel) + 1, 1.0f);
    }
    // The channel's last sound may have ended without update having run since; its id must not go
    // on pointing here.
    if (unsigned old = owner_[static_cast<size_t>(channel)]) where_.erase(old);
    owner_[static_cast<size_t>(channel)] = id;
    gain_[static_cast<size_t>(channel)] = std::clamp(gain, 0.0f, 1.0f);
    where_[id] = channel;
    // A channel keeps the volume of its previous sound, so it is set anew for each play.
    applyVolume(channel);
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: pan 0.5 gives left 128 and right 255, pan -1 gives left
    // 255 and right 0.
    const Uint8 left = static_cast<Uint8>(std::lround(255.0f * (pan <= 0.0f ? 1.0f : 1.0f - pan)));
    const Uint8 right = static_cast<Uint8>(std::lround(255.0f * (pan >= 0.0f ? 1.0f : 1.0f + pan)));
    mix().setPanning(channel, left, right);  // 255/255 also clears a previous sound's panning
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
    // Released before the halt, so the id and the channel no longer refer to each other when the
    // sound ends.
    owner_[static_cast<size_t>(channel)] = 0;
    mix().haltChannel(channel);
}

void SdlMixerBackend::stopAllEffects() {
    silentLoops_.clear();
    if (!open_) return;
    mix().haltChannel(-1);
    std::fill(owner_.begin(), owner_.end(), 0u);
    where_.clear();
}

// Pausing acts on the channels in use at this moment; an effect started later plays at once.
// Paused ones still count as playing, so update keeps their ids.
void SdlMixerBackend::pauseAllEffects() {
    if (open_) mix().pause(-1);
}

void SdlMixerBackend::resumeAllEffects() {
    if (open_) mix().resume(-1);
}

void SdlMixerBackend::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (!open_) return;
    // Each channel is recomputed from its stored gain, so sounds already playing follow the new
    // volume and keep their balance.
    for (int channel = 0; channel < channelCount(); ++channel) applyVolume(channel);
}

bool SdlMixerBackend::isEffectPlaying(unsigned id) const {
    if (!open_) return silentLoops_.count(id) != 0;
    auto found = where_.find(id);
    if (found == where_.end()) return false;
    int channel = found->second;
    // Both tests are needed: the channel may have finished, or may by now be playing a newer
    // effect.
    return owner_[static_cast<size_t>(channel)] == id && mix().playing(channel) != 0;
}

void SdlMixerBackend::update(double) {
    // Forget finished sounds so the id table stays as small as what is playing.
    for (auto it = where_.begin(); it != where_.end();) {
        int channel = it->second;
        if (owner_[static_cast<size_t>(channel)] != it->first || !mix().playing(channel)) {
            // The channel is released only if this id still holds it; otherwise a newer sound
            // would lose its owner and could not be stopped by id.
            if (owner_[static_cast<size_t>(channel)] == it->first) owner_[static_cast<size_t>(channel)] = 0;
            it = where_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
