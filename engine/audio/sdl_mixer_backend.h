#pragma once
// The sound backend of the window: SDL_mixer playing MP3 music and effects.
//
// Effects play on a pool of mixer channels; when every channel is busy the pool grows (doubling,
// up to 256) so a sound is never dropped for want of a channel. Ids count up for the whole run;
// a channel remembers which id it plays, so stopping an old id whose channel was reused leaves
// the newer sound alone.
//
// No audio device: one log line, then SDL's dummy device plays in silence and every id and state
// behaves as with sound. A missing file is logged by FileUtils, an undecodable one is reported as
// a broken asset (one line per file); both return a fresh id that is not playing.
//
// Effects are decoded once and kept while they fit in a budget of decoded bytes (a voice line of
// two seconds takes 350 KB at the device's rate; the whole pack's, about 33 MB). Past it, the
// effects played longest ago and not playing now (a paused one counts as playing) are let go, and
// are decoded again when next asked for.
//
// SDL_mixer cannot change pitch: the pitch argument is accepted and ignored (the game plays
// every sound at pitch 1.0).

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_engine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlMixerBackend : public SoundBackend {
public:
    SdlMixerBackend();
    ~SdlMixerBackend() override;

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;
    float musicVolume() const override { return musicVolume_; }

    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return effectsVolume_; }
    bool isEffectPlaying(unsigned id) const override;
    void update(double gameTime) override;

    // True when sounds reach a real device (false: dummy device or no mixer at all).
    bool hasAudibleDevice() const { return open_ && !dummy_; }
    int channelCount() const { return static_cast<int>(owner_.size()); }
    const std::string& musicFile() const { return musicFile_; }
    static constexpr size_t kDefaultDecodedBudget = 8u << 20;
    void setDecodedBudget(size_t bytes);
    // Bytes of the decoded effects kept, and how many there are.
    size_t decodedBytes() const override { return decodedBytes_; }
    size_t decodedCount() const { return chunks_.size(); }

private:
    Mix_Chunk* chunkFor(const std::string& file);
    // Lets go of effects not playing (nor `keep`), the one played longest ago first, until the
    // rest fits the budget (or only those are left).
    void keepWithinBudget(const Mix_Chunk* keep = nullptr);
    void applyVolume(int channel);

    struct Decoded {
        Mix_Chunk* chunk = nullptr;
        uint64_t lastPlayed = 0;  // a count of plays, not a time
    };

    bool open_ = false;
    bool dummy_ = false;
    std::map<std::string, Decoded> chunks_;
    size_t decodedBytes_ = 0;
    size_t decodedBudget_ = kDefaultDecodedBudget;
    uint64_t plays_ = 0;
    std::set<std::string> unusable_;
    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    bool musicStarted_ = false;  // for the mixer-less fallback
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextId_ = 1;
    std::vector<unsigned> owner_;              // channel -> id playing there (0: none)
    std::vector<float> gain_;                  // channel -> gain of that sound
    std::unordered_map<unsigned, int> where_;  // id -> channel
    std::set<unsigned> silentLoops_;           // mixer-less fallback: looped ids not stopped
};

}  // namespace engine
