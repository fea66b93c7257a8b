// Click cues: the right file, once, unlooped; overlapping; audible or not only by the volume.

#include "toolkit/sound_cues.h"

#include "game/toolkit/toolkit_fixture.h"

namespace toolkit_test {
namespace {

TEST_F(ToolkitTest, CuesPlayTheirFileOnceUnloopedAndOverlap) {
    struct Case {
        void (*cue)();
        const char* file;
    } cases[] = {{TapSound, "Tap Button.mp3"}, {TapButtonSound, "Other button.mp3"}};
    for (const Case& c : cases) {
        c.cue();
        c.cue();  // two quick taps
        auto plays = soundEvents("play_effect", c.file);
        ASSERT_EQ(plays.size(), 2u) << c.file;
        EXPECT_FALSE(plays[0].loop);
        EXPECT_NE(plays[0].id, plays[1].id);
    }
    frames(3);
    EXPECT_TRUE(soundEvents("stop_effect").empty());  // neither cuts the other
    EXPECT_TRUE(soundEvents("stop_all_effects").empty());
}

TEST_F(ToolkitTest, CuesStillStartWhileEffectsAreSilenced) {
    engine::AudioEngine::instance().setEffectsVolume(0.0f);
    TapSound();
    engine::AudioEngine::instance().setEffectsVolume(1.0f);
    TapSound();
    EXPECT_EQ(soundEvents("play_effect", "Tap Button.mp3").size(), 2u);
    EXPECT_FLOAT_EQ(engine::AudioEngine::instance().effectsVolume(), 1.0f);
}

}  // namespace
}  // namespace toolkit_test
