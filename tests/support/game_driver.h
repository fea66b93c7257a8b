#pragma once
// The game in this test process, driven like a headless script:
//
//   GameDriver game;                 // fresh engine, temporary store, recording sound backend
//   game.launch();                   // AppDelegate: splash, then the title
//   game.wait(1.2);
//   game.tap(512, 200);
//   EXPECT_TRUE(game.findByClass("Level_Screen"));
//   EXPECT_EQ(game.soundEvents("play_effect", "Tap.mp3").size(), 1u);
//
// The asset pack of the build (LUMI_ASSETS_DIR) is searched after any folders the test gives.
// The offscreen renderer opens at the first screenshot or frame capture (or at once with
// Options::startRenderer, for scenes that draw into render textures). Only one driver may exist at
// a time: the engine is a set of singletons.
//
// With LUMI_CONTACT_SHEET=DIR in the environment, the driver also writes what is on screen every
// half second of game time to DIR/<test>/<screen>/<time>[ <overlay>].png for tools/contact_sheet.py
// (the offscreen renderer then opens at once; the game plays as it does without it).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "activities/activity_table.h"
#include "app/globals.h"
#include "desktop/game_session.h"
#include "desktop/script_runner.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/storage/file_utils.h"
#include "screens/hub/level_screen.h"
#include "support/drawn_scales.h"
#include "support/engine_fixture.h"

namespace lumi::testing {

class GameDriver {
public:
    struct Options {
        std::vector<std::string> assetDirs;  // searched before the pack
        bool usePack = true;                 // search the build's asset pack
        std::string storePath;               // "" : a fresh temporary store
        uint32_t seed = 1;
        bool startRenderer = false;
        bool probeSoundLengths = true;
        bool physicsDebug = false;
        // Every asset the game asks for must be in the pack: the driver fails the test on a miss.
        // Tests that ask for missing files on purpose turn this off.
        bool allowMissingAssets = false;
        // Instead of the game's AppDelegate (a test's own small scene).
        LaunchHandlers handlers;
    };

    GameDriver() : GameDriver(Options{}) {}
    ~GameDriver() {
        if (allowMissingAssets_) return;
        std::vector<std::string> missing = missingAssets();
        std::string names;
        for (const std::string& name : missing) names += " \"" + name + "\"";
        EXPECT_TRUE(missing.empty()) << "the game asked for assets the pack does not have:" << names;
    }
    explicit GameDriver(Options options)
        : session_(sessionOptions(options)), allowMissingAssets_(options.allowMissingAssets) {
        if (options.handlers.launch) session_.setLaunchHandlers(std::move(options.handlers));
    }

    GameSession& session() { return session_; }

    // --- the script's commands -----------------------------------------------------------------
    void seed(uint32_t n) { session_.setSeed(n); }
    void storeBool(const std::string& key, bool v) { session_.storeBool(key, v); }
    void storeInt(const std::string& key, int v) { session_.storeInt(key, v); }
    void storeFloat(const std::string& key, float v) { session_.storeFloat(key, v); }
    void storeDouble(const std::string& key, double v) { session_.storeDouble(key, v); }
    void storeString(const std::string& key, const std::string& v) { session_.storeString(key, v); }
    void launch() { session_.launch(); }
    void wait(double seconds) {
        if (sheetDir_.empty() || seconds <= 0.0) return session_.wait(seconds);
        frames(static_cast<int>(std::llround(seconds * 60.0)));  // as the session counts them
    }
    void frames(int n) {
        if (sheetDir_.empty()) return session_.frames(n);
        for (int i = 0; i < n; ++i) session_.frames(1), sampleForSheet();
    }
    void down(float x, float y) { session_.down({x, y}); }
    void move(float x, float y) { session_.move({x, y}); }
    void up(float x, float y) { session_.up({x, y}); }
    void tap(float x, float y) { tap({x, y}); }
    void tap(engine::Vec2 p) { session_.tap(p), sampleForSheet(); }
    // A finger of its own (0 is the mouse's).
    void down(int finger, engine::Vec2 p) { session_.down(finger, p); }
    void move(int finger, engine::Vec2 p) { session_.move(finger, p); }
    void up(int finger, engine::Vec2 p) { session_.up(finger, p); }
    void tap(int finger, engine::Vec2 p) {
        session_.down(finger, p);
        frames(1);
        session_.up(finger, p);
    }
    void drag(float x1, float y1, float x2, float y2, double seconds) {
        session_.drag({x1, y1}, {x2, y2}, framesForSeconds(seconds));
        sampleForSheet();
    }
    void keyBack() { session_.keyBack(); }
    void background() { session_.background(); }
    void foreground() { session_.foreground(); }
    // True when the entry exists and took the arguments.
    bool host(const std::string& entry, const std::vector<std::string>& args = {}) {
        return session_.host(entry, args) == HostEntryResult::Done;
    }
    nlohmann::json dump() const { return nlohmann::json::parse(session_.dumpText()); }
    std::string dumpText() const { return session_.dumpText(); }
    bool screenshot(const std::string& path) {
        std::string error;
        return session_.screenshot(path, error);
    }
    bool captureFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
        return session_.captureFrame(rgba, width, height);
    }
    // A whole script (file paths relative to the working folder).
    ScriptOutcome run(const std::string& scriptText, const std::string& name = "script") {
        return runScriptText(name, scriptText, session_);
    }

    // --- the activity test kit ------------------------------------------------------------------
    // Launch, the splash and the title, then the activity pushed on top as the hub would push it
    // for customer `whichChar` (which_level and Which_char set first). The activity's layer, or
    // nullptr when its scene could not be made.
    engine::Node* openActivity(int whichLevel, int whichChar = 1) {
        launchToTitle();
        which_level = whichLevel;
        Which_char = whichChar;
        return pushActivity(activity::createScene(whichLevel), activityClass(whichLevel));
    }
    // A scene only another activity opens (the cash drawer), pushed the same way.
    engine::Node* openActivity(const std::string& className, int whichChar = 1) {
        launchToTitle();
        Which_char = whichChar;
        return pushActivity(activity::createScene(className), className);
    }
    // Launch, the title, Play, and the hub settled with its opening lock over.
    Level_Screen* enterHub() {
        launchToTitle();
        wait(4.2);  // the title ignores touches for its first 4 s
        engine::Node* play = findByName("play_button");
        EXPECT_NE(play, nullptr) << "the title has no Play button";
        if (!play) return nullptr;
        tap(screenCentre(play));
        wait(3.0);  // the round transition
        wait(2.0);
        return hub();
    }
    Level_Screen* hub() const { return dynamic_cast<Level_Screen*>(findByClass("Level_Screen")); }
    // Customer `number` waiting at `spot` (1 to 5) on the hub.
    void seatCustomer(int number, int spot) {
        if (Level_Screen* shop = hub()) shop->seatCustomer(number, spot);
    }
    // Scrolls the floor to the station of `whichLevel` and taps the centre of its first picture
    // (the middle basket for the trolleys). Returns where it tapped, on screen.
    engine::Vec2 tapStation(int whichLevel) {
        Level_Screen* shop = hub();
        EXPECT_NE(shop, nullptr) << "no hub to tap a station on";
        if (!shop) return {};
        for (const Level_Screen::Station& station : shop->stations()) {
            if (station.activity->which_level != whichLevel) continue;
            const engine::Node* picture = whichLevel == 9 ? station.burstAt : station.pictures.front();
            engine::Rect box = picture->boundingBox();
            engine::Layer* floor = shop->contentLayer();
            floor->stopAllActions();
            float x = std::clamp(512.0f - box.midX(), Level_Screen::kMinScrollX, Level_Screen::kMaxScrollX);
            floor->setPositionX(x);
            engine::Vec2 at = floor->convertToWorldSpace({box.midX(), box.midY()});
            tap(at);
            return at;
        }
        ADD_FAILURE() << "the hub has no station for which_level " << whichLevel;
        return {};
    }
    // The centre of a node's box, in design points on screen.
    static engine::Vec2 screenCentre(const engine::Node* node) {
        engine::Size size = node->contentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }

    // --- time ----------------------------------------------------------------------------------
    double now() const { return engine::Director::instance().totalTime(); }
    uint64_t frame() const { return session_.frame(); }

    // --- the live scene graph ------------------------------------------------------------------
    engine::Scene* runningScene() const { return engine::Director::instance().runningScene(); }
    // Depth-first over every scene of the stack, top scene first.
    engine::Node* findNode(const std::function<bool(const engine::Node&)>& match) const {
        std::vector<engine::Scene*> stack = engine::Director::instance().sceneStack();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (engine::Node* found = findIn(*it, match)) return found;
        return nullptr;
    }
    std::vector<engine::Node*> findNodes(const std::function<bool(const engine::Node&)>& match) const {
        std::vector<engine::Node*> out;
        std::vector<engine::Scene*> stack = engine::Director::instance().sceneStack();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) collect(*it, match, out);
        return out;
    }
    engine::Node* findByName(const std::string& name) const {
        return findNode([&](const engine::Node& n) { return n.name() == name; });
    }
    engine::Node* findByClass(const std::string& className) const {
        return findNode([&](const engine::Node& n) { return n.className() == className; });
    }
    engine::Node* findByTag(int tag) const {
        return findNode([&](const engine::Node& n) { return n.tag() == tag; });
    }
    template <class T>
    T* findAs(const std::string& name) const {
        return dynamic_cast<T*>(findByName(name));
    }

    // --- the dump ------------------------------------------------------------------------------
    // The first node (depth-first, bottom scene first) of a dump whose `key` equals `value`;
    // null when there is none.
    static nlohmann::json findInDump(const nlohmann::json& dump, const std::string& key,
                                     const std::string& value) {
        std::vector<nlohmann::json> all = findAllInDump(dump, key, value);
        return all.empty() ? nlohmann::json(nullptr) : all.front();
    }
    static std::vector<nlohmann::json> findAllInDump(const nlohmann::json& dump, const std::string& key,
                                                     const std::string& value) {
        std::vector<nlohmann::json> out;
        if (dump.contains("scenes"))
            for (const auto& scene : dump["scenes"]) collectJson(scene, key, value, out);
        return out;
    }
    static nlohmann::json dumpNodeByName(const nlohmann::json& dump, const std::string& name) {
        return findInDump(dump, "name", name);
    }
    static nlohmann::json dumpNodeByClass(const nlohmann::json& dump, const std::string& className) {
        return findInDump(dump, "class", className);
    }

    // --- sound and assets ----------------------------------------------------------------------
    engine::RecordingBackend& sound() const { return *session_.sound(); }
    // Recorded sound calls with the given op (and file, when not empty).
    std::vector<engine::SoundEvent> soundEvents(const std::string& op, const std::string& file = "") const {
        return soundEventsOf(*session_.sound(), op, file);
    }
    std::vector<std::string> missingAssets() const { return engine::FileUtils::instance().missingAssets(); }

private:
    // The contact sheet's frame of the screen on show, at most one per half second of game time;
    // none while the pause popup covers it.
    void sampleForSheet() {
        if (sheetDir_.empty() || now() < nextSheetSample_) return;
        nextSheetSample_ = now() + 0.5;
        if (findByTag(555)) return;
        const std::string screen = GameSession::screenName();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::path folder =
            std::filesystem::path(sheetDir_) /
            (test ? std::string(test->test_suite_name()) + "." + test->name() : "run") /
            screen.substr(0, screen.find(" + "));
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        // the time, then what covers the screen ("0012.500 complated_screen.png")
        char time[32];
        std::snprintf(time, sizeof time, "%08.3f", now());
        const size_t plus = screen.find(" + ");
        const std::string cover = plus == std::string::npos ? "" : " " + screen.substr(plus + 3);
        screenshot((folder / (time + cover + ".png")).string());
    }
    static std::string sheetDirFromEnvironment() {
        const char* dir = std::getenv("LUMI_CONTACT_SHEET");
        return dir ? dir : "";
    }

    void launchToTitle() {
        launch();
        wait(1.2);  // the splash hands over to the title after 1 s
    }
    static std::string activityClass(int whichLevel) {
        const activity::Entry* entry = activity::findByLevel(whichLevel);
        return entry ? entry->className : "";
    }
    engine::Node* pushActivity(std::unique_ptr<engine::Scene> scene, const std::string& className) {
        EXPECT_NE(scene, nullptr) << "no scene for the activity " << className;
        if (!scene) return nullptr;
        engine::Director::instance().pushScene(std::move(scene));
        frames(1);
        return findByClass(className);
    }

    static SessionOptions sessionOptions(const Options& o) {
        SessionOptions s;
        s.headless = true;
        s.assetDirs = o.assetDirs;
#ifdef LUMI_ASSETS_DIR
        if (o.usePack) s.packDir = LUMI_ASSETS_DIR;
#endif
        s.storePath = o.storePath;
        s.seed = o.seed;
        s.startRenderer = o.startRenderer || !sheetDirFromEnvironment().empty() || DrawnScales::measuring();
        s.probeSoundLengths = o.probeSoundLengths;
        s.physicsDebug = o.physicsDebug;
        // Measuring how large pictures are drawn (drawn_scales.h) needs every frame visited: the
        // application's frame statistics do that, even for frames that are not drawn.
        s.collectStats = DrawnScales::measuring();
        return s;
    }

    static engine::Node* findIn(engine::Node* node, const std::function<bool(const engine::Node&)>& match) {
        if (!node) return nullptr;
        if (match(*node)) return node;
        if (auto* transition = dynamic_cast<engine::TransitionScene*>(node)) {
            if (engine::Node* found = findIn(transition->inScene(), match)) return found;
            if (engine::Node* found = findIn(transition->outScene(), match)) return found;
        }
        for (engine::Node* child : node->sortedChildren())
            if (engine::Node* found = findIn(child, match)) return found;
        return nullptr;
    }
    static void collect(engine::Node* node, const std::function<bool(const engine::Node&)>& match,
                        std::vector<engine::Node*>& out) {
        if (!node) return;
        if (match(*node)) out.push_back(node);
        if (auto* transition = dynamic_cast<engine::TransitionScene*>(node)) {
            collect(transition->inScene(), match, out);
            collect(transition->outScene(), match, out);
        }
        for (engine::Node* child : node->sortedChildren()) collect(child, match, out);
    }
    static void collectJson(const nlohmann::json& node, const std::string& key, const std::string& value,
                            std::vector<nlohmann::json>& out) {
        if (!node.is_object()) return;
        auto it = node.find(key);
        if (it != node.end() && it->is_string() && it->get<std::string>() == value) out.push_back(node);
        for (const char* holder : {"in_scene", "out_scene"})
            if (node.contains(holder)) collectJson(node[holder], key, value, out);
        if (node.contains("children"))
            for (const auto& child : node["children"]) collectJson(child, key, value, out);
    }

    GameSession session_;
    bool allowMissingAssets_ = false;
    const std::string sheetDir_ = sheetDirFromEnvironment();
    double nextSheetSample_ = 0.0;
};

}  // namespace lumi::testing
