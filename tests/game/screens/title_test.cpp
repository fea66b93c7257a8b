// The title screen played as a child would: waiting out the opening, flipping the two sound
// switches, popping balloons, tapping Lumi and the title, and leaving through Play.

#include <random>
#include <set>

#include "app/parental_gate.h"
#include "engine/particles/particle_system.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "screens/hub/level_screen.h"
#include "screens/title/main_screen.h"
#include "screens/title/transition_round_fade.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

using engine::Vec2;

// Drives the real title screen through simulated taps, back keys and elapsed time, then reads the
// outcome from the node tree, the log of sound events, the host calls and the shared switches
// music and effects. Each test starts from a new scene put up by SetUp, which also restarts the
// clock that waitUntil counts from. Most tests then call pastOpening, because taps are ignored for
// the first four seconds. Tap points in the title layer's own coordinates go through onScreen
// first, since the layer is scaled. Sound and host counts add up over a test, so order matters
// within each one.
class TitleTest : public ScreensTest {
protected:
    // The base fixture is set up first, then the scene is run and the clock marked, so times such
    // as 1.6 or 4.05 count from the title's creation. The assertion stops a test before its body
    // if the layer is not found.
    void SetUp() override {
        ScreensTest::SetUp();
        director().runWithScene(Main_Screen::createScene());
        markStart();
        title = runningLayer<Main_Screen>();
        ASSERT_NE(title, nullptr);
    }
    // Past the opening lock, with the buttons in place.
    void pastOpening() { waitUntil(4.05); }

    // Counts the direct children of the title that are particle systems with this exact type name
    // and this plist file. The cast comes first because fileName belongs to the particle system,
    // and other children, for which the cast gives null, are passed over.
    int childrenNamed(const std::string& typeName, const std::string& file) const {
        int n = 0;
        for (const auto& child : title->children()) {
            auto* particles = dynamic_cast<engine::ParticleSystem*>(child.get());
            if (particles && std::string(child->typeName()) == typeName && particles->fileName() == file) ++n;
        }
        return n;
    }

    // Not owned: the running scene holds the layer. The pointer is good until that scene is
    // replaced, so tests that leave the title stop using it afterwards, and a repeated SetUp
    // fetches a new one.
    Main_Screen* title = nullptr;
};

TEST_F(TitleTest, BuildsTheFrontWithMusicAndTheSqueezedLayout) {
    EXPECT_EQ(title->className(), "Main_Screen");
    EXPECT_FLOAT_EQ(title->scaleX(), 0.8f);
    EXPECT_FLOAT_EQ(title->sky()->scaleX(), 1.3f);
    EXPECT_FLOAT_EQ(title->foreground()->scaleX(), 1.3f);
    EXPECT_EQ(title->voiceButton()->fileName(), "MS_Mic_On.png");
    EXPECT_EQ(title->musicButton()->fileName(), "MS_Sound_On.png");
    // An assertion rather than an expectation, because the next line indexes the first event.
    ASSERT_EQ(soundEvents("play_music", "main screen.mp3").size(), 1u);
    EXPECT_TRUE(soundEvents("play_music")[0].loop);
    EXPECT_FLOAT_EQ(sound->musicVolume(), 0.5f);
    EXPECT_EQ(only_once_music, 1);

    // Buttons slide in from the left edge and the title board grows.
    waitUntil(1.6);
    // The target is x = -80 in the layer's own coordinates; the layer is scaled to 0.8, so this is
    // not a screen position.
    EXPECT_NEAR(title->voiceButton()->positionX(), 50.0f - 130.0f, 0.01f);
    EXPECT_NEAR(title->musicButton()->positionY(), 699.0f, 0.01f);
    EXPECT_NEAR(title->playButton()->positionY(), 57.0f, 0.01f);
    EXPECT_NEAR(title->titleBoard()->scaleX(), 1.0f, 0.01f);
    EXPECT_NEAR(title->heroine()->positionY(), 18.0f, 0.01f);
    // The letters pop in one after another, the last one 1.5 s after creation, for 0.5 s.
    EXPECT_NEAR(title->titleLetter(1)->scaleX(), 1.0f, 0.01f);
    // At 1.6 s the sixth letter is 0.1 s into its half-second pop, so it is still small; at 2.05 s
    // it is 0.05 s past the end of it.
    EXPECT_LT(title->titleLetter(6)->scaleX(), 0.5f);
    waitUntil(2.05);
    EXPECT_NEAR(title->titleLetter(6)->scaleX(), 1.0f, 0.01f);

    // The opening line after 1 s, with the host's promotion popup.
    EXPECT_EQ(effectCount("lumi's super market.mp3"), 1);
    EXPECT_GE(hostCalls("mainScreenTrue"), 1);
    // Catches a picture, sound or skeleton file that the title asked for but that could not be
    // found while it was built and opened.
    EXPECT_TRUE(engine::FileUtils::instance().missingAssets().empty());
}

// The lock is tested from both sides: three taps at 3.8 s do nothing, and the same music point
// works at 4.05 s. That second half shows the early taps were aimed at a live button and were lost
// to the lock, not to a wrong position.
TEST_F(TitleTest, EveryTouchIsIgnoredDuringTheFirstFourSeconds) {
    waitUntil(3.8);
    // The points can be kept for later because the buttons have finished sliding in by 1.6 s.
    const Vec2 musicSwitch = onScreen(title->musicButton());
    const Vec2 voiceSwitch = onScreen(title->voiceButton());
    tap(musicSwitch);
    tap(voiceSwitch);
    tap(onScreen(title->playButton()));
    EXPECT_EQ(effectCount("Tap Button.mp3"), 0);
    EXPECT_EQ(music, 1);
    EXPECT_EQ(effects, 1);
    // Input as a whole stays enabled, so the opening lock is the title's own and must not be
    // looked for in the input switch.
    EXPECT_TRUE(input().isEnabled());

    waitUntil(4.05);
    tap(musicSwitch);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(effectCount("Tap Button.mp3"), 1);
}

// Follows the switch off and on again. Picture, global flag, player state and volume have to
// change together, and each tap turns input off for a short time so that a quick double tap counts
// once.
TEST_F(TitleTest, MusicSwitchStopsAndRestartsTheTitleMusicWithA035sLock) {
    pastOpening();
    const Vec2 musicSwitch = onScreen(title->musicButton());
    tap(musicSwitch);
    EXPECT_EQ(title->musicButton()->fileName(), "MS_Sound_Off.png");
    EXPECT_EQ(music, 0);
    EXPECT_FALSE(sound->isMusicPlaying());
    EXPECT_FLOAT_EQ(sound->musicVolume(), 0.0f);
    // Unlike the opening lock, this one turns off input itself, which is why the next tap reaches
    // nothing at all.
    EXPECT_FALSE(input().isEnabled());

    // A second tap inside the lock is lost.
    tap(musicSwitch);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(effectCount("Tap Button.mp3"), 1);

    wait(0.35);
    EXPECT_TRUE(input().isEnabled());
    tap(musicSwitch);
    EXPECT_EQ(title->musicButton()->fileName(), "MS_Sound_On.png");
    EXPECT_EQ(music, 1);
    EXPECT_TRUE(sound->isMusicPlaying());
    // A second play event shows that the music is started anew when switched on, not resumed.
    EXPECT_EQ(soundEvents("play_music", "main screen.mp3").size(), 2u);
    EXPECT_FLOAT_EQ(sound->musicVolume(), 0.5f);
}

TEST_F(TitleTest, VoiceSwitchSilencesEffectsWithoutSkippingThem) {
    pastOpening();
    const Vec2 voiceSwitch = onScreen(title->voiceButton());
    tap(voiceSwitch);
    EXPECT_EQ(title->voiceButton()->fileName(), "MS_Mic_Off.png");
    EXPECT_EQ(effects, 0);
    EXPECT_FLOAT_EQ(sound->effectsVolume(), 0.0f);

    // Effects still start (at volume 0): a balloon pop is played, just silent.
    wait(0.4);
    tap(onScreen(title->titleBoard()));
    // One sound from the switch and one from the tap on the title board. The second is counted
    // although the volume is 0, because the log records starts, not loudness.
    EXPECT_EQ(effectCount("Tap Button.mp3"), 2);

    wait(0.4);
    tap(voiceSwitch);
    EXPECT_EQ(title->voiceButton()->fileName(), "MS_Mic_On.png");
    EXPECT_EQ(effects, 1);
    EXPECT_FLOAT_EQ(sound->effectsVolume(), 1.0f);
}

// Follows one batch of four through its whole life and up to the start of the next. Numbers start
// at 1 and serve as tags too, so lane n is at index n - 1.
TEST_F(TitleTest, BalloonsRiseInFourLanesEveryEightSeconds) {
    const float lanes[4] = {123.0f, 673.0f, 802.0f, 960.0f};
    for (int n = 1; n <= 4; ++n) {
        engine::Sprite* balloon = title->balloon(n);
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->tag(), n);
        EXPECT_EQ(balloon->localZOrder(), 15);
        EXPECT_FLOAT_EQ(balloon->positionX(), lanes[n - 1]);
        EXPECT_FLOAT_EQ(balloon->positionY(), -250.0f);
        // rfind with start position 0 can match only at the beginning, so this checks the prefix
        // and leaves the rest of the picture name open.
        EXPECT_EQ(balloon->fileName().rfind("MS_ballon_", 0), 0u);
    }
    EXPECT_EQ(title->nextBalloon(), 5);

    // Each waits 1.5 to 2.0 s, then rises for 5 s to the top and drops back below the screen.
    waitUntil(1.45);
    for (int n = 1; n <= 4; ++n) EXPECT_FLOAT_EQ(title->balloon(n)->positionY(), -250.0f);
    // With waits of 1.5 to 2.0 s, each balloon has now been rising for 2.5 to 3.0 s of its 5 s,
    // which the wide height range allows for.
    waitUntil(4.5);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_GT(title->balloon(n)->positionY(), 200.0f);
        EXPECT_LT(title->balloon(n)->positionY(), 700.0f);
    }
    // The slowest balloon stops at 2.0 + 5.0 = 7.0 s, so by 7.1 s all four are back at the start
    // height with no action left.
    waitUntil(7.1);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_FLOAT_EQ(title->balloon(n)->positionY(), -250.0f);
        EXPECT_EQ(title->balloon(n)->numberOfRunningActions(), 0);
    }
    // A number that has not been handed out yet gives null; the second batch, at 8 s, fills 5 to 8
    // and moves the next number to 9.
    EXPECT_EQ(title->balloon(5), nullptr);
    waitUntil(8.05);
    EXPECT_EQ(title->nextBalloon(), 9);
    EXPECT_NE(title->balloon(8), nullptr);
}

// One tap must reach each balloon it hits instead of stopping at the first, and must leave the
// others alone.
TEST_F(TitleTest, TapPopsEveryBalloonUnderTheFingerAtOnce) {
    pastOpening();
    // Lift two balloons to the same place in the sky so that one tap catches both.
    title->balloon(1)->stopAllActions();
    // The rise is stopped before the balloon is placed, or the running action would move it away
    // again.
    title->balloon(2)->stopAllActions();
    title->balloon(1)->setPosition(300.0f, 400.0f);
    title->balloon(2)->setPosition(310.0f, 405.0f);
    const Vec2 finger = onScreen(title, {305.0f, 402.0f});
    tap(finger);

    // A popped balloon is not removed. It is parked far off to the right with its actions stopped
    // and keeps its number, so it can still be looked up here.
    for (int n : {1, 2}) {
        EXPECT_FLOAT_EQ(title->balloon(n)->positionX(), 100000.0f);
        EXPECT_EQ(title->balloon(n)->numberOfRunningActions(), 0);
    }
    EXPECT_EQ(effectCount("Balloon Pop_new.mp3"), 2);
    EXPECT_EQ(childrenNamed("Particles", "Baloon_Blast.plist"), 2);
    EXPECT_NE(title->balloon(3)->positionX(), 100000.0f);
}

// Exhausts the balloon numbers and then checks that another batch takes over stopped balloons
// instead of adding nodes. The 250 batches ask for 1000 balloons on top of the 4 made with the
// scene, more than the 999 numbers from 1 up to the table size.
TEST_F(TitleTest, AFullBalloonTableReusesStoppedNumbersAndNeverGrowsPastIt) {
    // About 33 minutes of balloons, made at once; then let them all rise and stop.
    for (int batch = 0; batch < 250; ++batch) title->create_ballon(0.0f);
    EXPECT_EQ(title->nextBalloon(), Main_Screen::kBalloonTableSize);
    // Late enough for the last balloon to stop at about 7.0 s, and early enough that the regular
    // batch at 8 s does not disturb the counts below.
    waitUntil(7.2);

    const int before = static_cast<int>(title->childCount());
    title->create_ballon(0.0f);
    EXPECT_EQ(title->nextBalloon(), Main_Screen::kBalloonTableSize);
    // An unchanged child count with four balloons rising again means that existing sprites were
    // restarted.
    EXPECT_EQ(static_cast<int>(title->childCount()), before);
    int rising = 0;
    std::set<int> tags;
    for (int n = 1; n < Main_Screen::kBalloonTableSize; ++n) {
        engine::Sprite* b = title->balloon(n);
        ASSERT_NE(b, nullptr);
        tags.insert(b->tag());
        if (b->numberOfRunningActions() > 0) ++rising;
    }
    EXPECT_EQ(rising, 4);
    // Still 999 different tags, so reuse has neither doubled a number nor lost one.
    EXPECT_EQ(tags.size(), 999u);
}

// One tap is heard by two things at once: the link opens the gate and the balloon over it pops.
// With the gate up, a tap at the same point must reach neither.
TEST_F(TitleTest, PrivacyTextOpensTheParentalGateNotThePageAndStillPopsABalloonUnderIt) {
    pastOpening();
    engine::Label* privacy = title->privacyLabel();
    const engine::Rect box = privacy->boundingBox();
    // A point near the left end of the text, chosen so that it is not covered by the board when it
    // is tapped a second time.
    const Vec2 inside{box.minX() + 20.0f, box.midY()};
    title->balloon(1)->stopAllActions();
    title->balloon(1)->setPosition(inside);
    tap(onScreen(title, inside));

    EXPECT_TRUE(opened_urls.empty());
    EXPECT_EQ(effectCount("Tap Button.mp3"), 2);
    EXPECT_EQ(effectCount("Balloon Pop_new.mp3"), 1);

    // The board on the title's scene, unsqueezed, in front of everything, asking in words.
    ParentalGate* gate = title->parentalGate();
    ASSERT_NE(gate, nullptr);
    // The gate hangs beside the title layer under the same scene, so it does not inherit the
    // layer's 0.8 scale.
    EXPECT_EQ(gate->parent(), title->parent());
    EXPECT_EQ(gate->url(), Main_Screen::privacyPolicyUrl());
    EXPECT_GE(gate->firstFactor(), 4);
    EXPECT_LE(gate->secondFactor(), 9);
    EXPECT_EQ(gate->question()->string(), std::string("What is ") +
                                              ParentalGate::numberWord(gate->firstFactor()) + " times " +
                                              ParentalGate::numberWord(gate->secondFactor()) + "?");
    EXPECT_EQ(gate->question()->fontFile(), title->privacyLabel()->fontFile());
    for (int digit = 0; digit <= 9; ++digit) {
        ASSERT_NE(gate->key(digit), nullptr);
        auto* label = dynamic_cast<engine::Label*>(gate->key(digit)->getChildByName("digit"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->string(), std::to_string(digit));
    }
    // The link lies outside the board: a second tap there only closes the gate, the title under it
    // does not hear the tap.
    tap(onScreen(title, inside));
    // The title is asked again instead of using the gate pointer, which may no longer be valid
    // once the gate has closed.
    EXPECT_EQ(title->parentalGate(), nullptr);
    EXPECT_EQ(effectCount("Tap Button.mp3"), 2);
    EXPECT_TRUE(opened_urls.empty());
}

// Runs each way of answering or leaving the gate from a newly built title. Two results are
// expected per case: whether the page opens, and whether the gate is still there. Just one case
// opens the page and just one keeps the gate up.
TEST_F(TitleTest, OnlyTheRightAnswerOnTheGateOpensThePrivacyPage) {
    enum class Do { Right, WrongFirst, WrongSecond, Outside, OnTheBoard, BackKey, Play };
    struct Case {
        const char* what;
        Do action;
        bool opens;
        bool staysOpen;
    };
    const Case cases[] = {
        {"right answer", Do::Right, true, false},
        {"wrong first digit", Do::WrongFirst, false, false},
        {"wrong second digit", Do::WrongSecond, false, false},
        {"tap outside the board", Do::Outside, false, false},
        {"tap on the board between keys", Do::OnTheBoard, false, true},
        {"back key", Do::BackKey, false, false},
        {"tap on Play under the backdrop", Do::Play, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already called SetUp once, so the loop first takes that down and
        // builds again. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        opened_urls.clear();
        pastOpening();
        const engine::Rect box = title->privacyLabel()->boundingBox();
        tap(onScreen(title, {box.midX(), box.midY()}));
        ParentalGate* gate = title->parentalGate();
        ASSERT_NE(gate, nullptr);
        const std::string answer = std::to_string(gate->answer());
        // The cases below read both digits, so an answer of any other length would make them
        // meaningless.
        ASSERT_EQ(answer.size(), 2u);
        auto press = [&](char digit) { tap(onScreen(gate->key(digit - '0'))); };
        // Gives the next digit, wrapping at ten: '3' becomes '4' and '9' becomes '0'. It can never
        // equal the right digit, whatever the random question is.
        auto other = [](char digit) { return static_cast<char>('0' + (digit - '0' + 1) % 10); };
        switch (c.action) {
            case Do::Right:
                press(answer[0]);
                ASSERT_EQ(gate->typed(), answer.substr(0, 1));
                press(answer[1]);
                break;
            case Do::WrongFirst:
                press(other(answer[0]));
                // One press is enough: a wrong first digit closes the gate at once, and there
                // would be no key left for a second.
                break;
            case Do::WrongSecond:
                press(answer[0]);
                press(other(answer[1]));
                break;
            case Do::Outside:
                tap({40.0f, 40.0f});
                break;
            case Do::OnTheBoard:
                // The point is in the board's own coordinates, near a corner and away from the
                // keys, so it shows that the board swallows a tap without closing.
                tap(onScreen(gate->board(), {30.0f, 30.0f}));
                break;
            case Do::BackKey:
                backKey();
                break;
            case Do::Play:
                // The Play button is still there under the backdrop; the tap closes the gate and
                // must not start the game, as the missing sound below confirms.
                tap(onScreen(title->playButton()));
                break;
        }
        frames(2);
        EXPECT_EQ(opened_urls.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened_urls[0], Main_Screen::privacyPolicyUrl());
        }
        EXPECT_EQ(title->parentalGate() != nullptr, c.staysOpen);
        // Nothing under the board answered, and the back key did not leave the game.
        EXPECT_EQ(effectCount("Tool Complete 1.mp3"), 0);
        EXPECT_EQ(hostCalls("getInstance"), 0);
    }
}

TEST_F(TitleTest, RandomTappingAlmostNeverPassesTheGate) {
    // A child tapping keys at random: every try opens the gate and taps two keys (or fewer, when
    // the first one is wrong). About one try in a hundred passes.
    pastOpening();
    const engine::Rect box = title->privacyLabel()->boundingBox();
    // The fixed seed gives the same taps on each run, so the test cannot pass one day and fail the
    // next by chance in the tapping.
    std::mt19937 child(7);
    constexpr int kTries = 400;
    for (int i = 0; i < kTries; ++i) {
        tap(onScreen(title, {box.midX(), box.midY()}));
        for (int press = 0; press < 2; ++press) {
            // Looked up again for each press, because a wrong first digit has already closed the
            // gate.
            ParentalGate* gate = title->parentalGate();
            if (!gate) break;
            tap(onScreen(gate->key(static_cast<int>(child() % 10))));
        }
        if (ParentalGate* gate = title->parentalGate()) gate->close();
        frames(1);
    }
    // Two keys out of ten each give 1/10 x 1/10, or about 4 passes in 400 tries. The limit of 12
    // leaves room for an uneven run but would catch a gate that is much easier to pass.
    EXPECT_LT(opened_urls.size(), 12u) << "of " << kTries << " random tries";
}

TEST_F(TitleTest, LumiAnswersATapOnlyWhenIdle) {
    pastOpening();
    const Vec2 lumi = onScreen(title, {521.0f, 269.0f});
    tap(lumi);
    EXPECT_EQ(effectCount("Main_tap.mp3"), 1);
    // The reaction plays on track 1, the same track that carries her looks around.
    engine::TrackEntry* entry = title->heroine()->getCurrent(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animationName(), "Tap");

    // Busy for the "Tap" animation plus 0.5 s.
    tap(lumi);
    EXPECT_EQ(effectCount("Main_tap.mp3"), 1);
    while (title->heroine()->numberOfRunningActions() > 0) frames(1);
    // Her running actions are the sign that she is busy; once there are none, the same tap is
    // answered again.
    tap(lumi);
    EXPECT_EQ(effectCount("Main_tap.mp3"), 2);
}

// The board squeezes at once but the spoken line starts half a second later, and further taps are
// ignored until it is over. Counts are taken relative to the start because the opening has already
// spoken the same line.
TEST_F(TitleTest, TitleTapSaysTheNameOnceUntilTheLineIsDone) {
    pastOpening();
    const int before = effectCount("lumi's super market.mp3");
    const Vec2 board = onScreen(title->titleBoard());
    tap(board);
    wait(0.18);
    EXPECT_NEAR(title->titleBoard()->scaleX(), 0.7f, 0.03f);
    EXPECT_EQ(effectCount("lumi's super market.mp3"), before);
    // 0.18 + 0.32 makes 0.5 s since the tap, the moment the line starts.
    wait(0.32);
    EXPECT_EQ(effectCount("lumi's super market.mp3"), before + 1);

    wait(1.5);  // 2 s after the first tap: still pending
    tap(board);
    // Longer than the half-second delay, so a second line, had one been accepted, would have been
    // counted by now.
    wait(0.6);
    EXPECT_EQ(effectCount("lumi's super market.mp3"), before + 1);

    // Free again once the line (0.5 s wait + 3.2 s) is over.
    while (title->foreground()->numberOfRunningActions() > 0) frames(1);
    // The pending line is held as an action on the foreground, so an idle foreground means that
    // the title can be tapped again.
    tap(board);
    wait(0.55);
    EXPECT_EQ(effectCount("lumi's super market.mp3"), before + 2);
}

// Checks the hand-over in time order: the sound and sparkle at once, the change of scene after 1
// s, then the hub. Input is off from the tap until the hub is running, so the child cannot start
// anything else in between.
TEST_F(TitleTest, PlayLeadsToTheHubThroughTheRoundTransitionWithInputOff) {
    pastOpening();
    tap(onScreen(title->playButton()));
    EXPECT_FALSE(input().isEnabled());
    EXPECT_EQ(effectCount("Tool Complete 1.mp3"), 1);
    EXPECT_EQ(childrenNamed("Particles", "ToolCompleteParticle.plist"), 1);
    EXPECT_EQ(hostCalls("hideMore"), 2);  // creation, then Play

    // Nothing leaves before 1 s; then the transition runs with input off.
    wait(0.9);
    EXPECT_EQ(runningLayer<Main_Screen>(), title);
    wait(0.15);
    // While the change runs, the transition is itself the running scene, and neither the title nor
    // the hub is found there.
    auto* transition = dynamic_cast<TransitionRoundFade*>(director().runningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_FALSE(input().isEnabled());
    EXPECT_TRUE(transition->color() == (engine::Color3B{255, 255, 255}));

    wait(0.3);
    EXPECT_NE(runningLayer<Level_Screen>(), nullptr);
    EXPECT_TRUE(input().isEnabled());
    // One scene on the stack means that the title was replaced, not kept underneath.
    EXPECT_EQ(director().sceneStack().size(), 1u);
}

// Reads the length of "Idle" from the skeleton data, so a re-timed animation does not break the
// test. If it were 2 s, the checks would fall at 2.05 s and 8.55 s, just after each look is
// chosen.
TEST_F(TitleTest, LumiLooksAroundAfterEachIdle) {
    float idle = 0.0f;
    for (const auto& animation : title->heroine()->data()->animations())
        if (animation.name == "Idle") idle = animation.duration;
    ASSERT_GT(idle, 0.0f);
    const std::set<std::string> moods = {"Left", "Right", "Lookaround", "Idle_EB"};
    for (double at : {idle + 0.05, idle + 6.5 + 0.05}) {
        waitUntil(at);
        engine::TrackEntry* current = title->heroine()->getCurrent(1);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(moods.count(current->animationName()), 1u) << current->animationName();
        // The mood is picked at random from the set, but what is queued behind it is fixed:
        // "Idle", then "Idle_EB".
        ASSERT_NE(current->next(), nullptr);
        EXPECT_EQ(current->next()->animationName(), "Idle");
        ASSERT_NE(current->next()->next(), nullptr);
        EXPECT_EQ(current->next()->next()->animationName(), "Idle_EB");
    }
}

// The back key has its own one-second delay and does not wait for the four-second touch lock, so
// pastOpening is not called.
TEST_F(TitleTest, BackKeyGoesToTheHostAfterOneSecond) {
    backKey();
    EXPECT_EQ(hostCalls("getInstance"), 0);
    waitUntil(1.05);
    backKey();
    EXPECT_EQ(hostCalls("getInstance"), 1);
}

// The music belongs to the whole game, not to one title scene: a second title finds it playing and
// adds no play event. The old layer pointer is stale after the replacement and is not used.
TEST_F(TitleTest, ComingBackToTheTitleDoesNotRestartTheMusic) {
    director().replaceScene(Main_Screen::createScene());
    frames(2);
    EXPECT_EQ(soundEvents("play_music").size(), 1u);
}

}  // namespace
}  // namespace screens_test
