// The SDL_mixer backend on SDL's dummy device (the test environment has no sound card): ids, the
// channel pool, stopping one sound, broken files and volumes; SDL_mixer opened at run time.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/mixer_device.h"
#include "engine/audio/mixer_library.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/core/log.h"
#include "engine/render/media_test_support.h"

using namespace engine;

namespace {

class SdlMixerBackendTest : public media_test::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        folder.copyFrom(std::string(LUMI_FIXTURES_DIR) + "/audio/beep.mp3", "beep.mp3");
        folder.writeBytes("broken.mp3", std::string(4096, '\x55'));
    }
};

// No sound card: one line, then the dummy device plays in silence with ids and states intact.
// The device opens once per process, so this only runs first in its process (as under ctest).
TEST_F(SdlMixerBackendTest, WithoutADeviceItLogsOnceAndPlaysSilence) {
    if (audio_detail::mixerState().open) GTEST_SKIP() << "the mixer was opened earlier in this process";
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    std::string previous = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-sound-card", 1);
    LogCapture log;
    SdlMixerBackend sound;
    if (saved)
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(log.count("no audio device"), 1);
    EXPECT_FALSE(sound.hasAudibleDevice());
    unsigned a = sound.playEffect("beep.mp3", true, 1, 0, 1);
    unsigned b = sound.playEffect("beep.mp3", false, 1, 0, 1);
    EXPECT_NE(a, b);
    EXPECT_TRUE(sound.isEffectPlaying(a));
    sound.stopEffect(a);
    EXPECT_FALSE(sound.isEffectPlaying(a));
    SdlMixerBackend second;
    EXPECT_EQ(log.count("no audio device"), 1) << "logged once per run";
}

TEST_F(SdlMixerBackendTest, StoppingOneIdLeavesTheOthersAndThePoolGrows) {
    SdlMixerBackend sound;
    const int initial = sound.channelCount();
    ASSERT_GT(initial, 0) << "the dummy device must open";
    std::vector<unsigned> ids;
    for (int i = 0; i < initial + 8; ++i) ids.push_back(sound.playEffect("beep.mp3", true, 1, 0, 1));
    EXPECT_GT(sound.channelCount(), initial) << "more channels when all are busy";
    for (unsigned id : ids) EXPECT_TRUE(sound.isEffectPlaying(id)) << id;
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]);

    sound.stopEffect(ids[3]);
    EXPECT_FALSE(sound.isEffectPlaying(ids[3]));
    EXPECT_TRUE(sound.isEffectPlaying(ids[2]));
    EXPECT_TRUE(sound.isEffectPlaying(ids[4]));

    // The freed channel is reused; the old id must not reach the new sound.
    unsigned reused = sound.playEffect("beep.mp3", true, 1, 0.5f, 0.5f);
    sound.stopEffect(ids[3]);
    EXPECT_TRUE(sound.isEffectPlaying(reused));

    sound.pauseAllEffects();
    sound.resumeAllEffects();
    EXPECT_TRUE(sound.isEffectPlaying(reused));
    sound.stopAllEffects();
    EXPECT_FALSE(sound.isEffectPlaying(reused));
    EXPECT_FALSE(sound.isEffectPlaying(ids[0]));
}

TEST_F(SdlMixerBackendTest, BrokenAndMissingSoundsGiveFreshIdsThatDoNotPlay) {
    SdlMixerBackend sound;
    for (const char* file : {"broken.mp3", "absent.mp3"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        unsigned a = sound.playEffect(file, false, 1, 0, 1);
        unsigned b = sound.playEffect(file, false, 1, 0, 1);
        EXPECT_NE(a, b);
        EXPECT_FALSE(sound.isEffectPlaying(a));
        EXPECT_EQ(log.count(file), 1);
    }
    LogCapture log;
    sound.playMusic("broken.mp3", true);
    EXPECT_FALSE(sound.isMusicPlaying());
    EXPECT_LE(log.count("broken.mp3"), 1);
}

// Effects decoded past the budget are let go, the one played longest ago first, but never one that
// is playing or paused; a let-go effect plays again when asked (decoded anew).
TEST_F(SdlMixerBackendTest, DecodedEffectsStayWithinTheirBudget) {
    for (const char* copy : {"b1.mp3", "b2.mp3", "b3.mp3", "b4.mp3"})
        folder.copyFrom(std::string(LUMI_FIXTURES_DIR) + "/audio/beep.mp3", copy);
    SdlMixerBackend sound;
    ASSERT_GT(sound.channelCount(), 0) << "the dummy device must open";
    unsigned held = sound.playEffect("beep.mp3", true, 1, 0, 1);
    const size_t one = sound.decodedBytes();
    ASSERT_GT(one, 0u);
    sound.setDecodedBudget(2 * one);
    sound.pauseAllEffects();  // as under the pause popup: paused is still playing
    for (const char* file : {"b1.mp3", "b2.mp3", "b3.mp3"}) {
        SCOPED_TRACE(file);
        unsigned id = sound.playEffect(file, false, 1, 0, 1);
        EXPECT_TRUE(sound.isEffectPlaying(id));
        sound.stopEffect(id);
        EXPECT_LE(sound.decodedBytes(), 2 * one);
    }
    EXPECT_EQ(sound.decodedCount(), 2u) << "the held loop and the last one played";
    sound.resumeAllEffects();
    EXPECT_TRUE(sound.isEffectPlaying(held));
    EXPECT_TRUE(sound.isEffectPlaying(sound.playEffect("b1.mp3", false, 1, 0, 1))) << "decoded again";

    // Nothing to let go while everything kept is playing: the budget is exceeded, nothing stops.
    unsigned other = sound.playEffect("b4.mp3", true, 1, 0, 1);
    sound.setDecodedBudget(0);
    EXPECT_TRUE(sound.isEffectPlaying(held));
    EXPECT_TRUE(sound.isEffectPlaying(other));
    sound.stopAllEffects();
    sound.setDecodedBudget(0);
    EXPECT_EQ(sound.decodedBytes(), 0u);
}

TEST_F(SdlMixerBackendTest, MusicAndVolumes) {
    SdlMixerBackend sound;
    sound.playMusic("beep.mp3", true);
    EXPECT_TRUE(sound.isMusicPlaying());
    EXPECT_EQ(sound.musicFile(), "beep.mp3");
    sound.setMusicVolume(0.0f);
    EXPECT_TRUE(sound.isMusicPlaying()) << "off is volume 0, not a stop";
    EXPECT_FLOAT_EQ(sound.musicVolume(), 0.0f);
    sound.setEffectsVolume(2.0f);
    EXPECT_FLOAT_EQ(sound.effectsVolume(), 1.0f);
    sound.stopMusic();
    EXPECT_FALSE(sound.isMusicPlaying());
}

// SDL_mixer is opened when the sound device opens: a library that is not there, or that is not
// SDL_mixer, gives no table and one line naming it (the backend then plays in silence).
TEST(MixerLibrary, OpensTheRealOneAndNamesOneThatIsMissingOrWrong) {
    {
        LogCapture log;
        EXPECT_FALSE(audio_detail::loadMixerLibrary("libno-such-sound-mixer.so.0"));
        EXPECT_EQ(log.count("SDL_mixer cannot be loaded (libno-such-sound-mixer.so.0"), 1);
    }
    {
        LogCapture log;
        EXPECT_FALSE(audio_detail::loadMixerLibrary("libSDL2-2.0.so.0"));  // opens, but has no Mix_*
        EXPECT_EQ(log.count("libSDL2-2.0.so.0 has no Mix_Init"), 1);
    }
    LogCapture log;
    const audio_detail::MixerLibrary* library = audio_detail::mixerLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library, audio_detail::mixerLibrary()) << "loaded once";
    EXPECT_NE(library->playingMusic, nullptr);
    EXPECT_EQ(log.count("sound:"), 0);
}

}  // namespace
