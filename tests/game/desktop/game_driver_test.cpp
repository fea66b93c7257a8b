// The headless driver on a small scene of the test's own: every script command, every field of the
// dump, the sound log, the store, and the errors a script can only meet while it runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/particles/particle_system.h"
#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/storage/settings_store.h"
#include "game/desktop/small_scene.h"
#include "physics/debug_draw.h"
#include "support/game_driver.h"

namespace fs = std::filesystem;
using lumi::testing::GameDriver;
using nlohmann::json;

using namespace desktop_test;

namespace {

// Builds the four-number array that the dump uses for a box: left edge, bottom edge, width and
// height. JSON numbers compare by value here, so whole-number arguments match whether the dump
// wrote 60 or 60.0.
json rect(double x, double y, double w, double h) { return json::array({x, y, w, h}); }

}  // namespace

TEST(GameDriver, DumpShowsEveryFieldOfASmallScene) {
    // Declared before the driver, so it is destroyed after it: the game's handlers write what they
    // receive into this object for as long as the driver lives.
    Seen seen;
    GameDriver game(smallOptions(seen));
    // Each setter records its own type beside the value, and the settings checks further down read
    // both back. All five values go in before the launch.
    game.storeInt("SpineResetData", 1002);
    game.storeString("1000", "a");
    game.storeFloat("Scale_Ratio", 0.8f);
    game.storeDouble("d", 0.125);
    game.storeBool("IsLocalAppLanguage", true);
    game.launch();
    // At 60 frames a second six frames make 6 / 60 = 0.1 s, which fixes both the time checked
    // below and how far the spinner has turned.
    game.frames(6);
    json d = game.dump();

    // The keys are looked for before they are read, because reading a missing key of a non-const
    // JSON object adds it with a null value instead of failing.
    for (const char* key : {"time", "frame", "input_enabled", "director_paused", "scenes", "globals",
                            "settings", "audio", "host_calls", "platform", "missing_assets"})
        EXPECT_TRUE(d.contains(key)) << key;
    EXPECT_DOUBLE_EQ(d["time"].get<double>(), 0.1);
    EXPECT_EQ(d["frame"], 6);
    EXPECT_EQ(d["input_enabled"], true);
    EXPECT_EQ(d["director_paused"], false);
    EXPECT_EQ(d["missing_assets"], json::array());

    // Stops the test if the count is wrong, since the checks that follow read the scene at index
    // 0.
    ASSERT_EQ(d["scenes"].size(), 1u);
    const json& scene = d["scenes"][0];
    EXPECT_EQ(scene["type"], "Scene");
    EXPECT_EQ(scene["name"], "small");
    EXPECT_EQ(scene["size"], json::array({1024.0, 768.0}));

    // The result is const, and reading a missing key of a const JSON object is undefined
    // behaviour, so the next line first makes sure that a node was found.
    const json layer = GameDriver::dumpNodeByClass(d, "Small_View");
    ASSERT_TRUE(layer.is_object());
    EXPECT_EQ(layer["type"], "Layer");
    EXPECT_EQ(layer["name"], "layer");
    EXPECT_EQ(layer["tag"], 40);
    EXPECT_EQ(layer["z"], 1);
    EXPECT_EQ(layer["scale_x"], 0.8);
    // With the anchor in the middle, the scale of 0.8 shrinks the layer towards (512, 384). The
    // bottom edge lands on 384 - 384 * 0.8 = 76.8, and the size becomes 1024 * 0.8 = 819.2 by 768
    // * 0.8 = 614.4.
    EXPECT_EQ(layer["anchor"], json::array({0.5, 0.5}));
    // Pivoting about the centre: x = 512 + (x - 512) * 0.8.
    EXPECT_EQ(layer["screen_bbox"], rect(102.4, 76.8, 819.2, 614.4));
    // Children in drawing order: the spinner (z -1), the label (2), the box (3).
    ASSERT_EQ(layer["children"].size(), 3u);
    EXPECT_EQ(layer["children"][0]["name"], "spinner");
    EXPECT_EQ(layer["children"][1]["name"], "title");
    EXPECT_EQ(layer["children"][2]["name"], "box");

    const json box = GameDriver::dumpNodeByName(d, "box");
    // The loop below checks only that these keys are present. The picture, the flip and the
    // children of the box are read separately further down.
    const std::vector<std::string> order = {"type",     "class",   "name",    "tag",     "z",
                                            "global_z", "x",       "y",       "scale_x", "scale_y",
                                            "rotation", "anchor",  "size",    "opacity", "visible",
                                            "paused",   "running", "actions", "bbox",    "screen_bbox"};
    // parse() sorts the keys; the order on disk is checked on the text below.
    for (const std::string& k : order) EXPECT_TRUE(box.contains(k)) << k;
    EXPECT_EQ(box["type"], "Sprite");
    EXPECT_EQ(box["class"], "");
    EXPECT_EQ(box["tag"], 7);
    EXPECT_EQ(box["z"], 3);
    EXPECT_EQ(box["x"], 100.0);
    EXPECT_EQ(box["y"], 200.0);
    EXPECT_EQ(box["scale_x"], 2.0);
    EXPECT_EQ(box["scale_y"], 2.0);
    EXPECT_EQ(box["size"], json::array({40.0, 20.0}));
    EXPECT_EQ(box["opacity"], 254);
    EXPECT_EQ(box["visible"], true);
    EXPECT_EQ(box["paused"], false);
    EXPECT_EQ(box["actions"], 0);
    // The box in its parent's points: the size 40 x 20 doubled is 80 x 40, and centred on the
    // position (100, 200) it starts at 100 - 40 = 60 and 200 - 20 = 180. The layer's scale is not
    // in these numbers; it enters with the screen box, where 80 x 40 becomes 64 x 32.
    EXPECT_EQ(box["bbox"], rect(60, 180, 80, 40));
    // 512 + (60 - 512) * 0.8 = 150.4; 384 + (180 - 384) * 0.8 = 220.8.
    EXPECT_EQ(box["screen_bbox"], rect(150.4, 220.8, 64, 32));
    EXPECT_EQ(box["picture"], "box.png");
    EXPECT_EQ(box["flip_x"], true);
    // A node without children still writes the key, with an empty array, so a reader can walk the
    // tree without testing for it.
    EXPECT_EQ(box["children"], json::array());

    const json title = GameDriver::dumpNodeByName(d, "title");
    EXPECT_EQ(title["type"], "Label");
    EXPECT_EQ(title["text"], "Hi");
    // The width of a text depends on the font, so a lower bound is checked instead of an exact
    // number.
    EXPECT_GT(title["size"][0].get<double>(), 10.0);

    const json spinner = GameDriver::dumpNodeByName(d, "spinner");
    EXPECT_EQ(spinner["type"], "Node");
    // The turning is still counted as a running action after six frames; the box, which has none,
    // reports 0.
    EXPECT_EQ(spinner["actions"], 1);
    EXPECT_EQ(spinner["global_z"], 5.0);
    EXPECT_EQ(spinner["size"], json::array({0.0, 0.0}));
    EXPECT_EQ(spinner["anchor"], json::array({0.0, 0.0}));
    // Turned 90 degrees a second, for 0.1 s: -30 + 9 (written rounded, never as 8.99999...).
    EXPECT_EQ(spinner["rotation"], -21.0);

    const json& settings = d["settings"];
    // A braced list of pairs that each begin with a string becomes a JSON object, so this compares
    // with an object of two keys, type and value.
    EXPECT_EQ(settings["SpineResetData"], json({{"type", "int"}, {"value", 1002}}));
    EXPECT_EQ(settings["1000"], json({{"type", "string"}, {"value", "a"}}));
    // 0.8f widened to a double is about 0.80000001, which is not equal to 0.8. The comparison
    // holds because the dump writes a rounded number.
    EXPECT_EQ(settings["Scale_Ratio"], json({{"type", "float"}, {"value", 0.8}}));
    EXPECT_EQ(settings["d"], json({{"type", "double"}, {"value", 0.125}}));
    EXPECT_EQ(settings["IsLocalAppLanguage"], json({{"type", "bool"}, {"value", true}}));

    EXPECT_TRUE(d["globals"].is_object());
    EXPECT_TRUE(d["host_calls"].is_array());
    // Nothing has been opened, shown or saved yet, but the lists must be there as empty arrays: a
    // missing key would read as null and fail the comparison.
    for (const char* list : {"opened_urls", "message_boxes", "saved_pictures"})
        EXPECT_EQ(d["platform"][list], json::array()) << list;

    // On disk the fields keep the documented order, children last.
    std::string text = game.dumpText();
    // The search for the field names starts at the box's own name, because nodes written earlier
    // use the same field names. It relies on the one space the text has after a colon.
    size_t boxAt = text.find("\"name\": \"box\"");
    ASSERT_NE(boxAt, std::string::npos);
    // Each search begins again at the box's name, not at the last hit. A key written before its
    // predecessor is therefore found at a smaller position and fails the comparison.
    size_t last = 0;
    for (const char* k : {"\"global_z\"", "\"screen_bbox\"", "\"picture\"", "\"children\""}) {
        size_t pos = text.find(k, boxAt);
        ASSERT_NE(pos, std::string::npos) << k;
        EXPECT_GT(pos, last) << k;
        last = pos;
    }
    // A tiny negative number can round to minus zero, which would make equal scenes differ in
    // their text. The search is plain text and would also hit a number such as -0.05, so the small
    // scene must not contain one.
    EXPECT_EQ(text.find("-0.0"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST(GameDriver, SoundLogAndStateInTheDump) {
    Seen seen;
    GameDriver game(smallOptions(seen));
    // There is no launch() before this: the first wait starts the game, which is why the music and
    // the effect are logged at time 0.
    game.wait(0.5);
    game.background();
    game.wait(0.5);  // paused: time stands still
    game.foreground();
    game.frames(1);
    // Copies the part out, since the dump it is read from is a temporary that is gone after this
    // statement.
    json audio = game.dump()["audio"];
    EXPECT_EQ(audio["music_file"], "blip.mp3");
    EXPECT_EQ(audio["music_playing"], true);
    EXPECT_EQ(audio["music_volume"], 1.0);
    EXPECT_EQ(audio["effects_volume"], 1.0);
    // The whole array is compared, so an extra, missing or reordered event fails. The times are
    // game time: half a second of frames passes between background and foreground, yet all four
    // events they cause carry 0.5. The music is muted and unmuted through its volume, not stopped.
    const json expected = json::array({
        {{"t", 0.0}, {"op", "play_music"}, {"file", "blip.mp3"}, {"id", 0}, {"loop", true}, {"value", 0.0}},
        {{"t", 0.0}, {"op", "play_effect"}, {"file", "blip.mp3"}, {"id", 1}, {"loop", false}, {"value", 1.0}},
        {{"t", 0.5}, {"op", "pause_all_effects"}, {"file", ""}, {"id", 0}, {"loop", false}, {"value", 0.0}},
        {{"t", 0.5}, {"op", "music_volume"}, {"file", ""}, {"id", 0}, {"loop", false}, {"value", 0.0}},
        {{"t", 0.5}, {"op", "resume_all_effects"}, {"file", ""}, {"id", 0}, {"loop", false}, {"value", 0.0}},
        {{"t", 0.5}, {"op", "music_volume"}, {"file", ""}, {"id", 0}, {"loop", false}, {"value", 1.0}},
    });
    EXPECT_EQ(audio["events"], expected);
    EXPECT_EQ(seen.backgrounds, 1);
    EXPECT_EQ(seen.foregrounds, 1);
    // Coming back to the foreground resumes effects but must not start one again, so the blip is
    // logged once.
    EXPECT_EQ(game.soundEvents("play_effect", "blip.mp3").size(), 1u);
    // The 0.25 s blip is over: the recorder knows its length.
    EXPECT_FALSE(game.sound().isEffectPlaying(1));
}

TEST(GameDriver, EveryScriptCommand) {
    Seen seen;
    GameDriver game(smallOptions(seen));
    TempFolder tmp;
    // One script with its commands in the order a player might cause them. The output paths lie in
    // the temporary folder, which keeps the test from writing into the folder it is started in.
    const std::string script =
        "seed 99\n"
        "store SpineIndex int 5\n"
        "launch\n"
        "wait 0.5\n"
        "frames 3\n"
        "down 10 20\n"
        "move 11 21\n"
        "up 12 22\n"
        "tap 300 400\n"
        "drag 0 0 30 60 0.05\n"
        "key back\n"
        "background\n"
        "wait 1\n"
        "foreground\n"
        "dump " +
        tmp.file("state.json") +
        "\n"
        "screenshot " +
        tmp.file("shot.png") + "\n";
    // A failing script is reported through the outcome, whose message is printed when the check
    // fails. The test stops there, because the files read below exist only after a complete run.
    lumi::ScriptOutcome outcome = game.run(script);
    ASSERT_EQ(outcome.status, lumi::ScriptOutcome::Status::Done) << outcome.message;
    EXPECT_EQ(outcome.exitCode(), 0);

    // Touch 0 at the script's points; a tap ends one frame after it began; a drag of 3 frames moves
    // once a frame, the last move on its end point, and ends there.
    const std::vector<std::string> touches = {
        "began 0 10.00,20.00",   "moved 0 11.00,21.00", "ended 0 12.00,22.00", "began 0 300.00,400.00",
        "ended 0 300.00,400.00", "began 0 0.00,0.00",   "moved 0 10.00,20.00", "moved 0 20.00,40.00",
        "moved 0 30.00,60.00",   "ended 0 30.00,60.00"};
    // The drag lasts 0.05 s, which is 3 frames, so each move covers a third of the way to (30,
    // 60): (10, 20), then (20, 40), then (30, 60).
    EXPECT_EQ(seen.touches, touches);
    // One key command makes both halves of a key stroke, the press and the release.
    EXPECT_EQ(seen.backPresses, 1);
    EXPECT_EQ(seen.backReleases, 1);
    EXPECT_EQ(seen.backgrounds, 1);
    EXPECT_EQ(seen.foregrounds, 1);

    std::ifstream in(tmp.file("state.json"));
    ASSERT_TRUE(in.good());
    json d = json::parse(in);
    // 30 + 3 + 1 (tap) + 3 (drag) frames of play, then 60 paused frames that still count.
    EXPECT_EQ(d["frame"], 97);
    // Only the 30 + 3 + 1 + 3 = 37 frames of play move the clock: 37 / 60 = 0.61666..., which the
    // dump writes with four decimals. The 60 paused frames add to the frame count alone.
    EXPECT_DOUBLE_EQ(d["time"].get<double>(), 0.6167);
    EXPECT_EQ(d["settings"]["SpineIndex"]["value"], 5);

    // The seed went into the engine's random source before launch.
    EXPECT_EQ(engine::Director::instance().random().seed(), 99u);
    // Proves just that something was written; ScreenshotShowsTheScene looks at the pixels.
    EXPECT_TRUE(fs::file_size(tmp.file("shot.png")) > 0);
}

// Fingers by number: each keeps its own touch, `cancel` takes one away where it is, the one-finger
// commands stay finger 0, a background takes every finger away, and the dump lists the fingers down.
TEST(GameDriver, FingersByNumber) {
    Seen seen;
    GameDriver game(smallOptions(seen));
    TempFolder tmp;
    // The number of arguments tells the two forms apart: three give a finger and a point, while
    // two give a point for finger 0. Fingers 1, 2 and 0 are down together here, so a move or an up
    // that reached the wrong finger would show in the list of touches.
    const std::string script =
        "down 1 10 20\n"
        "down 2 30 40\n"
        "move 2 31 41\n"
        "down 50 60\n"
        "move 1 11 21\n"
        "up 1 12 22\n"
        "cancel 2\n"
        "cancel 2\n"  // already gone: nothing
        "up 0 50 60\n"
        "down 3 70 80\n"
        "dump " +
        tmp.file("down.json") +
        "\n"
        "background\n"
        "up 3 70 80\n"
        "foreground\n"
        "dump " +
        tmp.file("up.json") + "\n";
    lumi::ScriptOutcome outcome = game.run(script);
    ASSERT_EQ(outcome.status, lumi::ScriptOutcome::Status::Done) << outcome.message;
    const std::vector<std::string> touches = {
        "began 1 10.00,20.00", "began 2 30.00,40.00",    "moved 2 31.00,41.00",     "began 0 50.00,60.00",
        "moved 1 11.00,21.00", "ended 1 12.00,22.00",    "cancelled 2 31.00,41.00", "ended 0 50.00,60.00",
        "began 3 70.00,80.00", "cancelled 3 70.00,80.00"};
    // The first cancel reports finger 2 at (31, 41), the place it was last moved to, and the
    // second adds nothing. Finger 3 is cancelled by the background, so the up that follows finds
    // no finger and adds nothing either.
    EXPECT_EQ(seen.touches, touches);

    std::ifstream down(tmp.file("down.json"));
    const json fingers = json::parse(down)["touches"];
    // Fingers 0, 1 and 2 have been lifted or cancelled by the first dump, which leaves finger 3
    // alone at index 0.
    ASSERT_EQ(fingers.size(), 1u);
    EXPECT_EQ(fingers[0]["id"], 3);
    EXPECT_EQ(fingers[0]["x"], 70);
    EXPECT_EQ(fingers[0]["y"], 80);
    EXPECT_EQ(fingers[0]["held"], true);
    std::ifstream up(tmp.file("up.json"));
    // The foreground does not put back the finger that the background took away.
    EXPECT_TRUE(json::parse(up)["touches"].empty());
}

// `seat` needs the hub on show; elsewhere it is logged and the script plays on (the hub tour
// plays it for real).
TEST(GameDriver, SeatWithNoHubOnShowChangesNothing) {
    Seen seen;
    GameDriver game(smallOptions(seen));
    // A refused seat does not end the script: the frame after it still runs and the outcome is
    // Done.
    lumi::ScriptOutcome outcome = game.run("launch\nseat 1 4\nframes 1\n");
    ASSERT_EQ(outcome.status, lumi::ScriptOutcome::Status::Done) << outcome.message;
    // The same request made directly, which tells the caller of the refusal through its result.
    EXPECT_FALSE(game.session().seatCustomer(1, 4));
}

TEST(GameDriver, ScreenshotShowsTheScene) {
    Seen seen;
    GameDriver game(smallOptions(seen));
    game.frames(1);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // Fills the buffer and both sizes. The test stops if this fails or the size is unexpected,
    // because the helper below indexes into the buffer without a range check.
    ASSERT_TRUE(game.captureFrame(rgba, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    // The box's centre on screen: (150.4 + 32, 220.8 + 16) in design points, y up.
    auto pixel = [&](int x, int yUp) {
        // The rows of the picture run from the top down while the scene counts y upwards, so the
        // row is turned over: y = 237 is row 768 - 1 - 237 = 530. Each pixel has four bytes, and
        // the alpha byte is left out of the result.
        const uint8_t* p = &rgba[(static_cast<size_t>(h - 1 - yUp) * w + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    std::vector<int> c = pixel(182, 237);
    // The bounds leave some room because the box has an opacity of 254 and lets a trace of what
    // lies behind it through.
    EXPECT_GT(c[0], 240);
    EXPECT_NEAR(c[1], 128, 6);
    EXPECT_LT(c[2], 10);
    // This point is outside the layer, whose screen box begins at (102.4, 76.8), so nothing of the
    // scene covers it and the black must be exact.
    EXPECT_EQ(pixel(20, 20), (std::vector<int>{0, 0, 0}));
}

TEST(GameDriver, ErrorsFoundBeforeAnythingRuns) {
    struct Case {
        std::string script;
        lumi::ScriptOutcome::Status status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"launch\nwait 0.1\nhost Nope 1\n", lumi::ScriptOutcome::Status::ScriptError,
         "play.txt:3: unknown host entry 'Nope' (known: "},
        {"wait 0.1\n\ndump /no/such/folder/state.json\nwait 1\n", lumi::ScriptOutcome::Status::ScriptError,
         "play.txt:3: cannot write /no/such/folder/state.json: "},
        {"dump /tmp\n", lumi::ScriptOutcome::Status::ScriptError,
         "play.txt:1: cannot write /tmp: it is a folder"},
        {"screenshot /no/such/folder/shot.png\n", lumi::ScriptOutcome::Status::ScriptError,
         "play.txt:1: cannot write /no/such/folder/shot.png: "},
        {"tap 1 2\nexplode\n", lumi::ScriptOutcome::Status::ScriptError,
         "play.txt:2: unknown command 'explode'"},
    };
    // A new driver for each case, since one that had launched would make the last check of the
    // loop meaningless.
    for (const Case& c : cases) {
        Seen seen;
        GameDriver game(smallOptions(seen));
        lumi::ScriptOutcome outcome = game.run(c.script, "play.txt");
        EXPECT_EQ(outcome.status, c.status) << c.script;
        EXPECT_EQ(outcome.exitCode(), 2) << c.script;
        // Searching backwards from position 0 can match only at the start, so this reads as
        // "begins with".
        EXPECT_EQ(outcome.message.rfind(c.message, 0), 0u) << outcome.message;
        // The whole script is checked first: not even the lines before the bad one ran.
        EXPECT_FALSE(game.session().isLaunched()) << c.script;
    }
    // A parse error stops before anything runs.
    Seen seen;
    GameDriver game(smallOptions(seen));
    // The first line is a good tap, but the unreadable number on the second keeps it from being
    // played, so no touch arrives.
    game.run("tap 1 2\nwait x\n");
    EXPECT_FALSE(game.session().isLaunched());
    EXPECT_TRUE(seen.touches.empty());
}

TEST(GameDriver, TheStoreIsFreshAndTemporaryUnlessGiven) {
    std::string storePath;
    {
        Seen seen;
        GameDriver game(smallOptions(seen));
        // Copied into a variable outside the block, because the path is needed once the driver is
        // gone.
        storePath = game.session().storePath();
        EXPECT_TRUE(engine::SettingsStore::instance().entries().empty());
        game.storeInt("SpineIndex", 3);
        EXPECT_TRUE(fs::exists(storePath));
        // The game's pictures go to the same private folder, not the user's.
        EXPECT_EQ(game.session().writablePath().rfind(fs::path(storePath).parent_path().string(), 0), 0u);
    }
    // The end of the driver removed the file and the private folder around it.
    EXPECT_FALSE(fs::exists(storePath));
    EXPECT_FALSE(fs::exists(fs::path(storePath).parent_path()));

    TempFolder tmp;
    {
        Seen seen;
        GameDriver::Options o = smallOptions(seen);
        o.storePath = tmp.file("kept.json");
        GameDriver game(o);
        game.storeString("1000", "x");
    }
    // A store whose path was given belongs to the caller, so the file outlives the driver.
    EXPECT_TRUE(fs::exists(tmp.file("kept.json")));
    {
        Seen seen;
        GameDriver::Options o = smallOptions(seen);
        o.storePath = tmp.file("kept.json");
        GameDriver game(o);
        // A second driver on the same path starts with what the first one saved.
        EXPECT_EQ(engine::SettingsStore::instance().getStringForKey("1000"), "x");
    }
}

TEST(GameDriver, SameSeedAndScriptGiveTheSameDump) {
    auto play = [](uint32_t seed) {
        Seen seen;
        GameDriver::Options o = smallOptions(seen);
        o.seed = seed;
        // The capture copies the small scene's handler before the assignment replaces it. Calling
        // through `o` instead would make the new handler call itself without end.
        o.handlers.launch = [inner = o.handlers.launch] {
            inner();
            // Something random on screen: where the box goes.
            auto& random = engine::Director::instance().random();
            if (auto* box = engine::Director::instance().runningScene()->findDescendantByName("box"))
                box->setPosition(static_cast<float>(random.below(1000)),
                                 static_cast<float>(random.below(700)));
        };
        GameDriver game(o);
        game.run("wait 0.3\ntap 100 100\ndrag 0 0 50 50 0.2\n");
        return game.dumpText();
    };
    const std::string a = play(5);
    // The text is compared as a whole, so a wall-clock time or a memory address in the dump would
    // break this.
    EXPECT_EQ(a, play(5));
    // Guards the check above: if the seed were ignored, all the dumps would be equal and prove
    // nothing. Another seed puts the box elsewhere.
    EXPECT_NE(a, play(6));
}

TEST(GameDriver, MissingAssetsAreListed) {
    Seen seen;
    GameDriver::Options o = smallOptions(seen);
    o.allowMissingAssets = true;  // the miss is the point here
    o.handlers.launch = [inner = o.handlers.launch] {
        inner();
        engine::Director::instance().runningScene()->addChild(engine::Sprite::create("nowhere.png"), 0);
    };
    GameDriver game(o);
    game.frames(1);
    // The dump and the driver's own accessor must give the same list, with the missing picture
    // named once.
    EXPECT_EQ(game.dump()["missing_assets"], json::array({"nowhere.png"}));
    EXPECT_EQ(game.missingAssets(), std::vector<std::string>{"nowhere.png"});
}

TEST(GameDriver, PhysicsDebugSwitchLastsForTheSession) {
    {
        Seen seen;
        GameDriver::Options o = smallOptions(seen);
        // The option turns on a switch that is global to the process, so the driver has to turn it
        // off again at its end. The checks after this block show that neither the free state nor
        // the next driver inherits it.
        o.physicsDebug = true;
        GameDriver game(o);
        EXPECT_TRUE(physicsDebugDrawEnabled());
    }
    EXPECT_FALSE(physicsDebugDrawEnabled());
    Seen seen;
    GameDriver game(smallOptions(seen));
    EXPECT_FALSE(physicsDebugDrawEnabled());
}

// Skeletons and particle systems add their own fields (from the pack's title skeleton and sky).
TEST(GameDriver, DumpShowsSkeletonTracksAndParticleFiles) {
    GameDriver::Options o;
    o.handlers.launch = [] {
        auto scene = engine::Scene::create();
        // The scene owns the child, and the pointer that comes back only borrows it. It stays
        // usable until the tree is destroyed.
        auto* heroine =
            scene->addChild(engine::SkeletonAnimation::createWithJsonFile("UI.json", "UI.atlas", 1.0f), 1);
        heroine->setName("heroine");
        heroine->setAnimation(1, "Right", false);
        // Waits behind the animation just set on the same track. Two frames later the first is
        // still playing, so this one must appear in the queue and not as the current animation.
        heroine->addAnimation(1, "Idle", true);
        // a slot no animation colours (every animation keys the cheeks' glow)
        heroine->setSlotAlpha("hair_back", 0.0f);
        auto* sky = scene->addChild(engine::ParticleSystem::create("SkyParticle.plist"), 2);
        sky->setName("sky");
        engine::Director::instance().runWithScene(std::move(scene));
    };
    GameDriver game(o);
    game.frames(2);
    json d = game.dump();
    json heroine = GameDriver::dumpNodeByName(d, "heroine");
    EXPECT_EQ(heroine["type"], "Skeleton");
    EXPECT_EQ(heroine["skeleton"], "UI.json");
    // The keys of a JSON object are strings, so track 1 is read as "1"; a number would index an
    // array.
    EXPECT_EQ(heroine["tracks"]["1"]["animation"], "Right");
    EXPECT_EQ(heroine["tracks"]["1"]["loop"], false);
    EXPECT_EQ(heroine["tracks"]["1"]["queued"], json::array({"Idle"}));
    EXPECT_EQ(heroine["hidden_slots"], json::array({"hair_back"}));
    // The height depends on the skeleton and its pose, so it is only required to be positive.
    EXPECT_GT(heroine["bbox"][3].get<double>(), 0.0);
    json sky = GameDriver::dumpNodeByName(d, "sky");
    EXPECT_EQ(sky["type"], "Particles");
    EXPECT_EQ(sky["file"], "SkyParticle.plist");
    EXPECT_EQ(sky["active"], true);
    EXPECT_EQ(d["missing_assets"], json::array());
}
