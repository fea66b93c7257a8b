// The whole play (tests/fixtures/scripts/whole_play.txt) and the hub tour (hub_tour.txt) with the
// frame-budget work switched on: every screen finds its pictures decoded ahead, every activity the
// hub opens included, and what each screen shows is the same as when
// every quad is drawn whole (no cut to the window, no trimmed margins, nothing left out under an
// opaque cover, no cached pictures of still subtrees).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "activities/activity_table.h"
#include "engine/platform/application.h"
#include "engine/render/drawing_cache.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "screens/hub/level_screen.h"
#include "screens/title/transition_round_fade.h"
#include "support/game_driver.h"

using lumi::testing::GameDriver;

namespace {

// The script, cut after the lines that end on a screen worth looking at.
struct Stage {
    std::string name;
    std::string lines;
};

std::string scriptText(const std::string& name) {
    std::ifstream in(std::string(LUMI_FIXTURES_DIR) + "/scripts/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Stage> wholePlayStages() {
    std::istringstream in(scriptText("whole_play.txt"));
    std::vector<Stage> stages;
    std::string line, lines;
    int waits = 0;
    const std::map<int, std::string> cuts = {{1, "title"}, {2, "hub"}, {3, "trolley yard"}, {11, "overlay"}};
    while (std::getline(in, line)) {
        lines += line + "\n";
        if (line.rfind("wait", 0) != 0) continue;
        auto cut = cuts.find(++waits);
        if (cut == cuts.end()) continue;
        stages.push_back({cut->second, lines});
        lines.clear();
    }
    return stages;
}

void play(GameDriver& game, const Stage& stage) {
    lumi::ScriptOutcome outcome = lumi::runScriptText("whole_play.txt", stage.lines, game.session());
    ASSERT_EQ(outcome.status, lumi::ScriptOutcome::Status::Done) << outcome.message;
}

TEST(FrameBudget, EveryScreenFindsItsPicturesDecodedAhead) {
    GameDriver game;
    for (const Stage& stage : wholePlayStages()) play(game, stage);
    ASSERT_NE(game.findByClass("complated_screen"), nullptr) << "the play no longer reaches the overlay";
    // Even the splash's picture is decoded ahead, while the renderer opens.
    EXPECT_EQ(engine::TextureCache::instance().decodedOnDemand(), std::vector<std::string>{});
}

// The tour leaves each activity through its pause popup, so the hub shows again between them.
TEST(FrameBudget, EveryActivityOnTheHubTourFindsItsPicturesDecodedAhead) {
    GameDriver game;
    const std::string tour = scriptText("hub_tour.txt");
    ASSERT_FALSE(tour.empty());
    std::vector<std::string> entered;
    std::istringstream lines(tour);
    std::string line, chunk;
    // Played a line at a time, noting each activity that comes up on top of the hub.
    while (std::getline(lines, line)) {
        chunk = line + "\n";
        lumi::ScriptOutcome outcome = lumi::runScriptText("hub_tour.txt", chunk, game.session());
        ASSERT_EQ(outcome.status, lumi::ScriptOutcome::Status::Done) << outcome.message;
        for (const activity::Entry& entry : activity::entries())
            if (game.findByClass(entry.className) &&
                std::find(entered.begin(), entered.end(), entry.className) == entered.end())
                entered.emplace_back(entry.className);
    }
    EXPECT_EQ(entered, (std::vector<std::string>{"Trolly_view", "Dustbin_view", "StoreroomView",
                                                 "CleaningView", "Step_view", "Chocolateview", "Vegetable",
                                                 "BuyingView", "Coffie_view", "Weight_View"}));
    EXPECT_EQ(engine::TextureCache::instance().decodedOnDemand(), std::vector<std::string>{});
    // The pictures of the screens that left went with them, and the hub's while the weighing
    // counter the tour ends in covers it; the counter's stay.
    auto released = [](const char* name) {
        const engine::Texture* picture = engine::TextureCache::instance().loaded(name);
        return picture && picture->isReleased();
    };
    for (const char* gone : {"MS_bg_1.png", "Splash.png", "TransitionRoundFade.png",
                             "Dustbin_view_Dust_main_1.png", "Storeroom_Bg.png", "steps_view_bg_2.png",
                             "vagetable_view_bg.png", "Leval_screen_background_2.png", "LS_basket.png"})
        EXPECT_TRUE(released(gone)) << gone;
    for (const char* kept : {"bg-blur.png", "grapes.png"}) EXPECT_FALSE(released(kept)) << kept;
}

// From the hub back to the title, drawn frame by frame as the window does: the title's pictures
// and the ring, released when the hub came, are decoded again before they show.
TEST(FrameBudget, ScreensShownAgainFindTheirReleasedPicturesDecodedAhead) {
    GameDriver::Options options;
    options.startRenderer = true;
    GameDriver game(options);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    Level_Screen* hub = game.enterHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(game.session().captureFrame(rgba, w, h));
    const engine::Texture* titleBackdrop = engine::TextureCache::instance().loaded("MS_bg_1.png");
    ASSERT_NE(titleBackdrop, nullptr);
    EXPECT_TRUE(titleBackdrop->isReleased());
    const engine::Texture* ring = engine::TextureCache::instance().loaded("TransitionRoundFade.png");
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isReleased());
    game.tap(GameDriver::screenCentre(hub->homeButton()));
    for (int frame = 0; frame < 120; ++frame) {
        game.wait(1.0 / 60.0);
        ASSERT_TRUE(game.session().captureFrame(rgba, w, h));
    }
    EXPECT_NE(game.findByClass("Main_Screen"), nullptr);
    EXPECT_FALSE(titleBackdrop->isReleased());
    EXPECT_EQ(engine::TextureCache::instance().restoredOnDemand(), std::vector<std::string>{});
    EXPECT_EQ(engine::TextureCache::instance().decodedOnDemand(), std::vector<std::string>{});
}

// Every station's activity pushed over the hub and left through the pause popup's Yes, drawn
// frame by frame as the window does. The hub's pictures go while the activity covers it, the
// activity's popup and overlay decode only once it shows, and after Yes the hub's come back ahead
// of the pop: nothing is decoded on the spot.
TEST(FrameBudget, AnActivityOverTheHubLetsTheHubsPicturesGoUntilYesBringsThemBack) {
    const std::map<int, int> spotOf = {{1, 4}, {4, 5}, {6, 3}, {7, 2}, {8, 1}};
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE("which_level " + std::to_string(level));
        GameDriver::Options options;
        options.startRenderer = true;
        GameDriver game(options);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        auto frames = [&](double seconds) {
            for (int frame = 0; frame < static_cast<int>(seconds * 60.0 + 0.5); ++frame) {
                game.wait(1.0 / 60.0);
                ASSERT_TRUE(game.session().captureFrame(rgba, w, h));
            }
        };
        engine::TextureCache& cache = engine::TextureCache::instance();
        auto released = [&](const char* name) {
            const engine::Texture* picture = cache.loaded(name);
            return !picture || picture->isReleased();
        };
        auto asked = [&](const std::string& name) { return !released(name.c_str()) || cache.onItsWay(name); };
        const activity::Entry* entry = activity::findByLevel(level);
        ASSERT_NE(entry, nullptr);
        Level_Screen* hub = game.enterHub();
        ASSERT_NE(hub, nullptr);
        if (auto spot = spotOf.find(level); spot != spotOf.end())
            game.seatCustomer(level % 3 + 1, spot->second);
        ASSERT_NO_FATAL_FAILURE(frames(0.5));
        // The popup's and overlay's pictures the hub does not show itself.
        std::vector<std::string> later;
        for (const std::string& picture : activity::picturesShownLater(*entry))
            if (!asked(picture)) later.push_back(picture);
        ASSERT_FALSE(later.empty());

        game.tapStation(level);
        ASSERT_NO_FATAL_FAILURE(frames(1.0 - 2.0 / 60.0));
        ASSERT_EQ(game.findByClass(entry->className), nullptr) << "pushed early";
        for (const std::string& picture : later) EXPECT_FALSE(asked(picture)) << picture << " came early";
        ASSERT_NO_FATAL_FAILURE(frames(0.5));
        ASSERT_NE(game.findByClass(entry->className), nullptr);
        for (const char* hubPicture : {"Leval_screen_background_2.png", "LS_basket.png"})
            EXPECT_TRUE(released(hubPicture)) << hubPicture << " kept under the activity";
        for (const std::string& picture : later) EXPECT_TRUE(asked(picture)) << picture << " not asked for";
        ASSERT_NO_FATAL_FAILURE(frames(3.0));

        const engine::Node* settings = game.findByName("settings_button");
        ASSERT_NE(settings, nullptr);
        game.tap(GameDriver::screenCentre(settings));
        ASSERT_NO_FATAL_FAILURE(frames(0.5));
        engine::Node* yes = game.findByName("yes_button");
        if (yes) {  // the weighing counter's button waits for its customer to stand at the scale
            game.tap(GameDriver::screenCentre(yes));
            // A few frames before the pop: the hub's pictures are in again or on their way.
            ASSERT_NO_FATAL_FAILURE(frames(0.5 - 3.0 / 60.0));
            ASSERT_NE(game.findByClass(entry->className), nullptr) << "popped early";
            for (const char* hubPicture : {"Leval_screen_background_2.png", "LS_basket.png"})
                EXPECT_TRUE(asked(hubPicture)) << hubPicture << " not asked for before the pop";
            ASSERT_NO_FATAL_FAILURE(frames(5.0 / 60.0));
            EXPECT_EQ(game.findByClass(entry->className), nullptr);
            EXPECT_EQ(game.hub(), hub);
            ASSERT_NO_FATAL_FAILURE(frames(1.0));
        }
        EXPECT_EQ(cache.restoredOnDemand(), std::vector<std::string>{});
        EXPECT_EQ(cache.decodedOnDemand(), std::vector<std::string>{});
    }
}

// Every station, the two the tour cannot reach (the shop holds three customers) included, with each
// of the three customers in turn: what the activity shows in its first seconds was decoded ahead.
TEST(FrameBudget, EveryStationsActivityFindsItsPicturesDecodedAhead) {
    const std::map<int, int> spotOf = {{1, 4}, {4, 5}, {6, 3}, {7, 2}, {8, 1}};
    for (int level = 1; level <= 10; ++level) {
        const int customer = level % 3 + 1;
        SCOPED_TRACE("which_level " + std::to_string(level) + ", customer " + std::to_string(customer));
        GameDriver game;
        Level_Screen* hub = game.enterHub();
        ASSERT_NE(hub, nullptr);
        if (auto spot = spotOf.find(level); spot != spotOf.end()) game.seatCustomer(customer, spot->second);
        game.tapStation(level);
        game.wait(8.0);
        const activity::Entry* entry = activity::findByLevel(level);
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(game.findByClass(entry->className), nullptr) << "the station did not open its activity";
        EXPECT_EQ(engine::TextureCache::instance().decodedOnDemand(), std::vector<std::string>{});
    }
}

// `shown` (the frame just drawn with every frame-budget saving on) against the same frame drawn
// with all of them off: cut triangles interpolate their texture a hair differently at the cut, and
// a cached picture is blended once where its layers were blended one by one: a level or two here
// and there, a little more along a few edges, nothing anyone could see.
void expectFrameSameAsDrawnWhole(GameDriver& game, const std::vector<uint8_t>& shown) {
    engine::SdlRenderer* renderer = game.session().application()->renderer();
    ASSERT_NE(renderer, nullptr);
    std::vector<uint8_t> whole;
    int w = 0, h = 0;
    auto allOn = [&](bool on) {
        renderer->setClipToView(on);
        renderer->setStillFrame(on);
        engine::Sprite::setTrimTransparentMargins(on);
        engine::DrawingCache::setEnabled(on);
        TransitionRoundFade::setCutToHole(on);
    };
    allOn(false);
    const bool captured = game.session().captureFrame(whole, w, h);
    allOn(true);
    ASSERT_TRUE(captured);
    ASSERT_EQ(whole.size(), shown.size());
    size_t slight = 0, marked = 0;
    double total = 0.0;
    for (size_t i = 0; i < whole.size(); ++i) {
        const int d = std::abs(static_cast<int>(whole[i]) - static_cast<int>(shown[i]));
        total += d;
        if (d > 2) ++slight;
        if (d > 32) ++marked;
    }
    EXPECT_LT(total / static_cast<double>(whole.size()), 0.1);
    EXPECT_LT(slight, whole.size() / 200);
    EXPECT_LT(marked, whole.size() / 10000);
}

// What the frame shows now after a few frames (so that still subtrees and the still part of the
// frame are shown from their pictures) against the same drawn whole.
void expectSameAsDrawnWhole(GameDriver& game, const std::string& stage, bool stillFrame = false,
                            const std::function<void()>& whileShown = {},
                            const std::function<bool()>& ready = {}) {
    SCOPED_TRACE(stage);
    engine::SdlRenderer* renderer = game.session().application()->renderer();
    ASSERT_NE(renderer, nullptr);
    std::vector<uint8_t> shown;
    int w = 0, h = 0;
    // A still picture (or a drawing cache's, `ready` says when it shows) that would take one frame
    // past the frame budget is drawn over a few frames.
    constexpr int kFramesToDrawAStillPicture = 8;
    for (int i = 0;
         i <= engine::DrawingCache::kStillFrames + (stillFrame || ready ? kFramesToDrawAStillPicture : 0);
         ++i) {
        ASSERT_TRUE(game.session().captureFrame(shown, w, h));
        if (i >= engine::DrawingCache::kStillFrames && (!stillFrame || renderer->lastFrameUsedStill()) &&
            (!ready || ready()))
            break;
    }
    if (stillFrame) {
        EXPECT_TRUE(renderer->lastFrameUsedStill());
        EXPECT_EQ(renderer->stillFrameBytes(), int64_t{w} * h * 4);
    }
    if (whileShown) whileShown();
    expectFrameSameAsDrawnWhole(game, shown);
}

void playLines(GameDriver& game, const std::string& lines) {
    lumi::ScriptOutcome outcome = lumi::runScriptText("frame_budget", lines, game.session());
    ASSERT_EQ(outcome.status, lumi::ScriptOutcome::Status::Done) << outcome.message;
}

TEST(FrameBudget, EveryScreenLooksTheSameAsWithEveryQuadDrawnWhole) {
    GameDriver::Options options;
    options.startRenderer = true;
    GameDriver game(options);
    const std::vector<Stage> stages = wholePlayStages();
    ASSERT_EQ(stages.size(), 4u);
    for (const Stage& stage : stages) {
        play(game, stage);
        auto boardCache = [&]() -> engine::DrawingCache* {
            engine::Node* board = game.findByName("title_board");
            return board ? dynamic_cast<engine::DrawingCache*>(board->drawingCache()) : nullptr;
        };
        std::function<bool()> ready;
        if (stage.name == "title") ready = [&] { return boardCache() && boardCache()->showedPicture(); };
        expectSameAsDrawnWhole(
            game, stage.name, false,
            [&] {
                if (stage.name != "title") return;
                engine::DrawingCache* cache = boardCache();
                ASSERT_NE(cache, nullptr);
                EXPECT_TRUE(cache->showedPicture());
            },
            ready);
    }
}

// The round transition (the ring closing over the frozen title, then opening on the hub), the
// pause popup over the frozen trolley yard (the still part of the frame shown from its picture),
// and a screen whose still backdrop is: the same to the eye as drawn whole.
TEST(FrameBudget, TransitionPopupAndStillBackdropLookTheSameAsDrawnWhole) {
    GameDriver::Options options;
    options.startRenderer = true;
    GameDriver game(options);
    playLines(game, "launch\nwait 5.4\ntap 169 100\n");
    // Play starts the change after its button's bounce.
    for (int i = 0; i < 120 && !game.findByClass("TransitionRoundFade"); ++i) playLines(game, "frames 1\n");
    ASSERT_NE(game.findByClass("TransitionRoundFade"), nullptr);
    playLines(game, "frames 3\n");
    expectSameAsDrawnWhole(game, "ring closing over the title");
    playLines(game, "frames 5\n");
    expectSameAsDrawnWhole(game, "ring round a small hole");
    playLines(game, "frames 4\n");
    ASSERT_NE(game.findByClass("TransitionRoundFade"), nullptr);
    expectSameAsDrawnWhole(game, "ring opening on the hub");
    playLines(game, "wait 5\ntap 830.8 151.0\nwait 4\ntap 39.2 700.0\nwait 1\n");
    ASSERT_NE(game.findByClass("ExitPopup"), nullptr);
    expectSameAsDrawnWhole(game, "pause popup over the trolley yard", true);
    // Yes, and on through the hub to the escalator, whose backdrop stands still under the riders.
    const std::string yes = "tap 698.4 500.0\nwait 1.5\n";
    playLines(game, yes);
    // The tour on from there (the hub, three more activities) up to the escalator.
    const std::string tour = scriptText("hub_tour.txt");
    const size_t from = tour.find(yes), to = tour.find("# going home");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    playLines(game, tour.substr(from + yes.size(), to - from - yes.size()) + "tap 891.1 135.0\nwait 4\n");
    ASSERT_NE(game.findByClass("Step_view"), nullptr);
    expectSameAsDrawnWhole(game, "escalator", true);
}

// Plays the hub tour, drawing as the window does while the pause popup is up and for the last
// frames before each line (a settings tap among them); calls `drawn` with the activity's class after
// each frame drawn while the activity is paused under the popup.
void playHubTourDrawingThePopups(GameDriver& game, const std::function<void(const std::string&)>& drawn) {
    engine::Application* app = game.session().application();
    ASSERT_NE(app, nullptr);
    std::istringstream lines(scriptText("hub_tour.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string command;
        double seconds = 0.0;
        if (!(words >> command >> seconds) || command != "wait") {
            playLines(game, line + "\n");
            continue;
        }
        const auto count = static_cast<int>(std::llround(seconds * 60.0));
        for (int frame = 0; frame < count; ++frame) {
            game.frames(1);
            engine::Node* popup = game.findByClass("ExitPopup");
            if (!popup && frame < count - 3) continue;
            app->renderFrame();
            engine::Node* activity = popup ? popup->parent() : nullptr;
            if (activity && activity->isPaused()) drawn(activity->className());
        }
    }
}

// The pause popup over every activity the tour leaves through it: while the activity under it is
// paused (from the popup's first frame until Yes pops its scene), the frozen activity is copied
// from the still picture from the popup's first frame on and no frame draws more than 2.5 windows.
TEST(FrameBudget, PausePopupOverEveryActivityDrawsAtMostTwoAndAHalfWindows) {
    GameDriver::Options options;
    options.startRenderer = true;
    GameDriver game(options);
    engine::SdlRenderer* renderer = game.session().application()->renderer();
    ASSERT_NE(renderer, nullptr);
    std::map<std::string, double> worst;
    std::map<std::string, bool> firstFromStill;
    playHubTourDrawingThePopups(game, [&](const std::string& activity) {
        if (!firstFromStill.count(activity)) firstFromStill[activity] = renderer->lastFrameUsedStill();
        worst[activity] = std::max(worst[activity], renderer->lastFrameArea());
    });
    for (const char* activity : {"Trolly_view", "Dustbin_view", "StoreroomView", "CleaningView", "Step_view",
                                 "Chocolateview", "Vegetable", "BuyingView", "Coffie_view"}) {
        SCOPED_TRACE(activity);
        ASSERT_TRUE(worst.count(activity)) << "the tour no longer pauses this activity under the popup";
        EXPECT_LE(worst[activity], 2.5);
        EXPECT_TRUE(firstFromStill[activity]);
    }
}

// The popup's first frame over the floor cleaning (whose own frames draw the most), copied from the
// picture of the activity frozen on that very frame, looks the same as drawn whole.
TEST(FrameBudget, PausePopupsFirstFrameLooksTheSameAsDrawnWhole) {
    GameDriver::Options options;
    options.startRenderer = true;
    GameDriver game(options);
    engine::SdlRenderer* renderer = game.session().application()->renderer();
    ASSERT_NE(renderer, nullptr);
    bool compared = false;
    playHubTourDrawingThePopups(game, [&](const std::string& activity) {
        if (compared || activity != "CleaningView") return;
        compared = true;
        EXPECT_TRUE(renderer->lastFrameUsedStill());
        std::vector<uint8_t> shown;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readFramePixels(shown, w, h));
        expectFrameSameAsDrawnWhole(game, shown);
    });
    EXPECT_TRUE(compared) << "the tour no longer pauses the floor cleaning under the popup";
}

}  // namespace
