// The recording backend: every call logged with its game time, ids unique, effect states that
// follow the sound's length in game time, and broken or missing sounds.

#include <gtest/gtest.h>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/render/media_test_support.h"

using namespace engine;

namespace {

// Gives each test a temporary folder with one playable sound and one undecodable one. Time moves
// only through frames(), so the sound lengths checked below are game time and do not depend on how
// fast the test runs.
class RecordingBackendTest : public media_test::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        folder.copyFrom(std::string(LUMI_FIXTURES_DIR) + "/audio/beep.mp3", "beep.mp3");  // ~0.5 s
        // The file exists but its 4096 equal bytes are no MP3, which keeps "broken" apart from
        // "missing": absent.mp3 is never written at all.
        folder.writeBytes("broken.mp3", std::string(4096, '\x55'));
    }
    // Each step is a fixed 1/60 s, so n frames advance game time by n/60 s: 30 frames are 0.5 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::instance().stepFrame(1.0 / 60.0);
    }
    RecordingBackend sound;
};

TEST_F(RecordingBackendTest, LogsEveryCallWithItsGameTime) {
    frames(30);
    sound.playMusic("beep.mp3", true);
    unsigned a = sound.playEffect("beep.mp3", false, 1.0f, 0.0f, 1.0f);
    frames(60);
    sound.setMusicVolume(0.0f);
    sound.setEffectsVolume(0.25f);
    sound.stopEffect(a);
    sound.pauseAllEffects();
    sound.resumeAllEffects();
    sound.stopAllEffects();
    sound.stopMusic();

    // The size is asserted first because the checks below index into the log and into the nine
    // expected names.
    const auto& ev = sound.events();
    ASSERT_EQ(ev.size(), 9u);
    const char* ops[] = {"play_music",         "play_effect",      "music_volume",
                         "effects_volume",     "stop_effect",      "pause_all_effects",
                         "resume_all_effects", "stop_all_effects", "stop_music"};
    for (size_t i = 0; i < ev.size(); ++i) EXPECT_EQ(ev[i].op, ops[i]) << i;
    // Music starts after 30 frames (0.5 s) and its volume changes 60 frames later (90/60 = 1.5 s).
    // The tolerance absorbs the rounding of adding 1/60 many times.
    EXPECT_NEAR(ev[0].t, 0.5, 1e-6);
    EXPECT_NEAR(ev[2].t, 1.5, 1e-6);
    EXPECT_EQ(ev[0].file, "beep.mp3");
    EXPECT_TRUE(ev[0].loop);
    EXPECT_EQ(ev[1].id, a);
    EXPECT_EQ(ev[4].id, a);
    EXPECT_FLOAT_EQ(ev[3].value, 0.25f);
    EXPECT_FLOAT_EQ(sound.musicVolume(), 0.0f);
    EXPECT_FALSE(sound.isMusicPlaying());
}

TEST_F(RecordingBackendTest, EffectsPlayForTheirLengthUnlessStoppedOrLooped) {
    unsigned once = sound.playEffect("beep.mp3", false, 1, 0, 1);
    unsigned looped = sound.playEffect("beep.mp3", true, 1, 0, 1);
    unsigned stopped = sound.playEffect("beep.mp3", false, 1, 0, 1);
    EXPECT_NE(once, looped);
    EXPECT_NE(looped, stopped);
    // These bounds make the frame counts below meaningful: 0.3 s is surely before the end of the
    // sound, 0.7 s surely after it.
    double length = sound.soundLength("beep.mp3");
    EXPECT_GT(length, 0.45);
    EXPECT_LT(length, 0.65);

    sound.stopEffect(stopped);
    frames(18);  // 0.3 s
    EXPECT_TRUE(sound.isEffectPlaying(once));
    EXPECT_FALSE(sound.isEffectPlaying(stopped)) << "stopping one id stops only that sound";
    EXPECT_TRUE(sound.isEffectPlaying(looped));

    // Paused time does not count towards the length.
    sound.pauseAllEffects();
    // Started after the pause call, so its clock runs: 60 frames are 1 s, longer than the 0.65 s
    // bound, and it ends while the earlier one-shot stays frozen at 0.3 s.
    unsigned duringPause = sound.playEffect("beep.mp3", false, 1, 0, 1);  // not held by the pause
    frames(60);
    EXPECT_TRUE(sound.isEffectPlaying(once));
    EXPECT_FALSE(sound.isEffectPlaying(duringPause));
    sound.resumeAllEffects();
    frames(24);  // 0.7 s played
    EXPECT_FALSE(sound.isEffectPlaying(once)) << "over after its length";
    EXPECT_TRUE(sound.isEffectPlaying(looped));
    // The fixture's backend is not handed to AudioEngine, so the test calls update itself before
    // checking that the finished id has lost its file name while the loop keeps its own.
    sound.update(Director::instance().totalTime());
    EXPECT_EQ(sound.effectFile(looped), "beep.mp3");
    EXPECT_EQ(sound.effectFile(once), "") << "finished sounds are forgotten";

    // Ids never come back, even after everything stopped.
    sound.stopAllEffects();
    EXPECT_FALSE(sound.isEffectPlaying(looped));
    unsigned next = sound.playEffect("beep.mp3", false, 1, 0, 1);
    EXPECT_GT(next, stopped);
}

// Both sounds are asked to loop, so a false from isEffectPlaying cannot come from a length that
// has run out. A failed call still returns a fresh, non-zero id.
TEST_F(RecordingBackendTest, MissingAndBrokenSoundsLogOnceAndDoNotPlay) {
    for (const char* file : {"broken.mp3", "absent.mp3"}) {
        SCOPED_TRACE(file);
        // A new capture for each file, so the count of 1 covers both of its calls: the second
        // failure adds no line.
        LogCapture log;
        unsigned first = sound.playEffect(file, true, 1, 0, 1);
        unsigned second = sound.playEffect(file, true, 1, 0, 1);
        EXPECT_NE(first, second);
        EXPECT_NE(first, 0u);
        EXPECT_FALSE(sound.isEffectPlaying(first));
        EXPECT_FALSE(sound.isEffectPlaying(second));
        EXPECT_EQ(log.count(file), 1);
    }
    // Two files played twice each give four events; the music calls come later and are not in this
    // count.
    EXPECT_EQ(sound.events().size(), 4u) << "the calls are still recorded";
    EXPECT_EQ(FileUtils::instance().brokenAssets(), std::vector<std::string>{"broken.mp3"});
    EXPECT_EQ(FileUtils::instance().missingAssets(), std::vector<std::string>{"absent.mp3"});

    sound.playMusic("absent.mp3", true);
    EXPECT_FALSE(sound.isMusicPlaying());
    sound.playMusic("beep.mp3", true);
    EXPECT_TRUE(sound.isMusicPlaying());
}

TEST_F(RecordingBackendTest, TheFacadeForwardsToTheChosenBackend) {
    auto owned = std::make_unique<RecordingBackend>(false);
    // The move below empties owned, so this raw pointer is kept to read the log. It is valid only
    // while AudioEngine holds the backend.
    RecordingBackend* backend = owned.get();
    AudioEngine::instance().setBackend(std::move(owned));
    unsigned id = AudioEngine::instance().playEffect("beep.mp3");
    AudioEngine::instance().setBackgroundMusicVolume(0.5f);
    EXPECT_TRUE(backend->isEffectPlaying(id)) << "without probing, an effect plays until stopped";
    ASSERT_EQ(backend->events().size(), 2u);
    // The facade was called with the file name alone, so this also checks that its default is not
    // to loop.
    EXPECT_FALSE(backend->events()[0].loop);
    EXPECT_FLOAT_EQ(AudioEngine::instance().backgroundMusicVolume(), 0.5f);
    // AudioEngine is shared by the whole process, so the backend is taken out again before the
    // next test. The raw pointer must not be used after this.
    AudioEngine::instance().setBackend(nullptr);
}

}  // namespace
