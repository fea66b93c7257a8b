// Sections: start and end · before launch · playing · inspection · the window

#include "desktop/game_session.h"

#include <SDL2/SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "activities/produce/produce_tables.h"
#include "app/app_delegate.h"
#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/privacy_page.h"
#include "app/scene_links.h"
#include "app/screen_pictures.h"
#include "app/splash.h"
#include "desktop/desktop_host.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_backend.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/frame_stats.h"
#include "engine/platform/sdl_thread_exit.h"
#include "engine/render/label.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"
#include "engine/storage/settings_store.h"
#include "physics/debug_draw.h"
#include "screens/hub/level_screen.h"
#include "screens/title/main_screen.h"

namespace fs = std::filesystem;

namespace lumi {
namespace {

// The pack's picture the window shows as its icon.
constexpr const char* kWindowIcon = "App_Icon_128.png";

// The parental gate opens the privacy page of the pack the game plays from, as a file address.
// A pack without the page still gets the address (the browser then says the page is missing), and
// a line in the log.
void usePrivacyPageOf(const std::string& packDir) {
    std::error_code ec;
    const fs::path page = fs::absolute(fs::path(packDir) / kPrivacyPageName, ec).lexically_normal();
    if (ec) {
        engine::logWarning("session: no address for the privacy page of %s (%s)", packDir.c_str(),
                           ec.message().c_str());
        return;
    }
    if (!fs::is_regular_file(page, ec))
        engine::logWarning("session: the pack has no privacy page: %s is missing", page.c_str());
    setPrivacyPolicyAddress(fileAddressOf(page.string()));
}

// The drawing surface the game asks for.
engine::SurfaceAttributes surfaceAttributes() {
    GLContextAttrs attrs = AppDelegate::glContextAttrs();
    engine::SurfaceAttributes surface;
    surface.redBits = attrs.redBits;
    surface.greenBits = attrs.greenBits;
    surface.blueBits = attrs.blueBits;
    surface.alphaBits = attrs.alphaBits;
    surface.depthBits = attrs.depthBits;
    surface.stencilBits = attrs.stencilBits;
    surface.multisamplingCount = attrs.multisamplingCount;
    return surface;
}

// A session is a fresh program: the shell's process-wide state (every global, the host call log,
// the desktop's platform log and quit request, the bridge's first-scene note) goes back to a new
// program's, and the host's notices from an earlier session are gone too.
void resetShellRecords() {
    resetGlobals();
    resetProduceTables();
    HostRegistry::instance().clearCallLog();
    resetFirstSceneStarted();
    desktop_host::clearPlatformLog();
    desktop_host::clearQuitRequest();
}

GameSession*& currentSession() {
    static GameSession* session = nullptr;
    return session;
}

// A fresh private folder under the system's temporary folder ("" when none can be made).
std::string makeTempDir() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "lumi-session-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        engine::logError("session: cannot make a temporary folder under %s", base.c_str());
        return {};
    }
    return std::string(buf.data());
}

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// Whether `path` can be opened for writing (creating it if needed, never truncating it).
// `path` is already resolved (links followed); a FIFO is refused before it is opened, which would
// wait for a reader for ever.
bool canWrite(const std::string& path, std::string& why) {
    std::string real;
    why = engine::FileUtils::outputPathProblem(path, real);
    if (!why.empty()) return false;
    std::ofstream probe(path, std::ios::binary | std::ios::app);
    if (!probe) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

// --- start and end ---------------------------------------------------------------------------------

GameSession* GameSession::current() { return currentSession(); }

GameSession::GameSession(SessionOptions options) : options_(std::move(options)) {
    assert(!currentSession() && "only one GameSession may exist at a time");
    if (currentSession()) engine::logError("session: a second session started while one exists");
    currentSession() = this;

    if (options_.headless) {
        // No display and no sound device. (The application runner insists on the offscreen video
        // driver in headless runs, so that every run draws the same way.)
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Ctrl-C must end a headless run, not become an SDL quit event nobody reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    }

    engine::Director& director = engine::Director::instance();
    director.reset();
    engine::TextureCache::instance().clear();
    engine::Label::purgeFontCache();

    engine::FileUtils& files = engine::FileUtils::instance();
    std::vector<std::string> paths = options_.assetDirs;
    if (!options_.packDir.empty()) paths.push_back(options_.packDir);
    files.setSearchPaths(paths);
    files.clearAssetReports();
    // In the browser the page's own name stays: it is copied beside index.html.
    setPrivacyPolicyAddress(kPrivacyPageName);
#ifndef __EMSCRIPTEN__
    if (!options_.packDir.empty()) usePrivacyPageOf(options_.packDir);
#endif

    if (options_.headless) {
        tempDir_ = makeTempDir();
        // Pictures the game saves stay out of the user's folder and vanish with the run.
        if (!tempDir_.empty()) files.setWritablePath(tempDir_);
        storePath_ = !options_.storePath.empty() ? options_.storePath
                     : tempDir_.empty()          ? std::string()  // memory only
                                                 : tempDir_ + "/settings.json";
    } else {
        // No safe folder for the user's files: the settings stay in memory (the reason is logged).
        storePath_ = !options_.storePath.empty()    ? options_.storePath
                     : files.writablePath().empty() ? std::string()
                                                    : files.writablePath() + "settings.json";
    }
    writablePath_ = withSlash(files.writablePath());
    engine::SettingsStore::instance().open(storePath_);

    if (options_.headless) {
        auto recorder = std::make_unique<engine::RecordingBackend>(options_.probeSoundLengths);
        recorder_ = recorder.get();
        engine::AudioEngine::instance().setBackend(std::move(recorder));
    }
    // The window's sound device opens after the first frame (openSoundDevice): opening it can
    // take a tenth of a second, and nothing sounds before the title.

    director.random().setSeed(options_.seed);

    setHostBridgeMainThread();
    resetShellRecords();
    desktop_host::install(options_.headless, options_.verbose);
    setPhysicsDebugDraw(options_.physicsDebug);

    if (options_.collectStats) stats_ = std::make_unique<engine::FrameStats>();
    // The splash decodes while the renderer opens.
    screen_pictures::preload(SplashScreen::picturesShown());
    if (options_.headless && options_.startRenderer) application();
}

GameSession::~GameSession() {
    // A device still opening is taken in, so that it closes with the session.
    installSoundDevice(true);
    // Scenes go first, while everything they may call on the way out still exists.
    engine::Director::instance().reset();
    app_handlers_.reset();
    engine::AudioEngine::instance().setBackend(std::make_unique<engine::RecordingBackend>(false));
    recorder_ = nullptr;
    engine::SettingsStore::instance().open("");
    engine::TextureCache::instance().clear();
    engine::Label::purgeFontCache();
    app_.reset();
    desktop_host::uninstall();
    HostRegistry::instance().unregisterAll();
    setPhysicsDebugDraw(false);
    resetShellRecords();
    engine::FileUtils::instance().setWritablePath("");
    if (!tempDir_.empty()) {
        std::error_code ec;
        fs::remove_all(tempDir_, ec);
    }
    if (currentSession() == this) currentSession() = nullptr;
}

engine::Application* GameSession::application() {
    if (app_) return app_.get();
    if (appFailed_) return nullptr;
    auto app = std::make_unique<engine::Application>();
    engine::ApplicationConfig config;
    config.headless = options_.headless;
    config.drawEveryHeadlessFrame = options_.drawEveryFrame;
    config.surface = surfaceAttributes();
    if (options_.windowWidth > 0 && options_.windowHeight > 0) {
        config.width = options_.windowWidth;
        config.height = options_.windowHeight;
    } else if (!options_.headless) {
        config.width = 0;  // fit the screen
        config.height = 0;
    }
    config.fullscreen = options_.fullscreen && !options_.headless;
    config.fit = options_.stretch ? engine::FitMode::Stretch : engine::FitMode::KeepShape;
    if (!options_.headless) config.iconFile = engine::FileUtils::instance().fullPathForLoading(kWindowIcon);
    engine::ApplicationCallbacks callbacks;
    if (!options_.headless) {
        callbacks.onEnterBackground = [this] { background(); };
        callbacks.onEnterForeground = [this] { foreground(); };
        callbacks.beforeFrame = [this](double) {
            // From the second frame on (the first is on screen by then), whoever runs the loop.
            if (++windowFrames_ > 1) openSoundDevice();
            installSoundDevice(false);
            if (desktop_host::quitRequested() && app_) app_->quit();
        };
    }
    if (!app->init(config, std::move(callbacks))) {
        appFailed_ = true;
        return nullptr;
    }
    app_ = std::move(app);
    if (stats_) app_->setFrameStats(stats_.get(), &GameSession::screenName);
    return app_.get();
}

std::string GameSession::screenName() {
    engine::Scene* scene = engine::Director::instance().runningScene();
    if (!scene) return "none";
    if (!scene->className().empty()) return scene->className();
    // Overlays and popups that cover a screen are children of its layer; they count apart because
    // they draw a whole second screen over the first.
    static const char* const kCovers[] = {"complated_screen", "complated_screen_2", "ExitPopup"};
    for (const auto& layer : scene->children()) {
        if (layer->className().empty()) continue;
        std::string name = layer->className();
        for (const auto& child : layer->children()) {
            for (const char* cover : kCovers)
                if (child->className() == cover && child->isVisible()) return name + " + " + cover;
        }
        return name;
    }
    return "Scene";
}

bool GameSession::writeStats(const std::string& path, std::string& error) const {
    if (!stats_) {
        error = "no frame statistics were collected";
        return false;
    }
    return writeTextFile(path, stats_->toJson().dump(2) + "\n", error);
}

// --- before launch ---------------------------------------------------------------------------------

void GameSession::setSeed(uint32_t seed) {
    options_.seed = seed;
    engine::Director::instance().random().setSeed(seed);
}

void GameSession::storeBool(const std::string& key, bool value) {
    engine::SettingsStore::instance().setBoolForKey(key, value);
    engine::SettingsStore::instance().flush();
}

void GameSession::storeInt(const std::string& key, int value) {
    engine::SettingsStore::instance().setIntegerForKey(key, value);
    engine::SettingsStore::instance().flush();
}

void GameSession::storeFloat(const std::string& key, float value) {
    engine::SettingsStore::instance().setFloatForKey(key, value);
    engine::SettingsStore::instance().flush();
}

void GameSession::storeDouble(const std::string& key, double value) {
    engine::SettingsStore::instance().setDoubleForKey(key, value);
    engine::SettingsStore::instance().flush();
}

void GameSession::storeString(const std::string& key, const std::string& value) {
    engine::SettingsStore::instance().setStringForKey(key, value);
    engine::SettingsStore::instance().flush();
}

void GameSession::setLaunchHandlers(LaunchHandlers handlers) { handlers_ = std::move(handlers); }

// --- playing ---------------------------------------------------------------------------------------

void GameSession::launch() {
    if (launched_) return;
    launched_ = true;
    if (handlers_.launch) {
        handlers_.launch();
        return;
    }
    // The shell sits below the screens: it is told how to build the title it hands over to.
    setTitleSceneMaker([] { return Main_Screen::createScene(); }, Main_Screen::picturesShown());
    app_handlers_ = std::make_unique<AppDelegate>();
    app_handlers_->applicationDidFinishLaunching();
}

void GameSession::openSoundDevice() {
    if (options_.headless || soundOpened_) return;
    soundOpened_ = true;
    // Opened on a thread of its own: it can take a tenth of a second, which would be one long
    // frame on the main thread.
#ifdef __EMSCRIPTEN__
    // A page has no threads of its own to open it on.
    const auto launchPolicy = std::launch::deferred;
#else
    const auto launchPolicy = std::launch::async;
#endif
    soundDevice_ = std::async(launchPolicy, [] {
#ifndef __EMSCRIPTEN__
        engine::SdlThreadExit releaseSdlStorage;  // our thread: SDL would not free its storage
#endif
        return std::unique_ptr<engine::SoundBackend>(std::make_unique<engine::SdlMixerBackend>());
    });
}

void GameSession::installSoundDevice(bool wait) {
    if (!soundDevice_.valid()) return;
    const std::future_status status = soundDevice_.wait_for(std::chrono::seconds(0));
    if (!wait && status == std::future_status::timeout) return;
    std::unique_ptr<engine::SoundBackend> device = soundDevice_.get();
    // Whatever was set before keeps its value on the device.
    engine::SoundBackend& before = engine::AudioEngine::instance().backend();
    device->setMusicVolume(before.musicVolume());
    device->setEffectsVolume(before.effectsVolume());
    engine::AudioEngine::instance().setBackend(std::move(device));
}

void GameSession::stepFrame() {
    if (app_) {
        const uint64_t start = SDL_GetPerformanceCounter();
        installSoundDevice(false);
        app_->frame(kFrameTime);
        openSoundDevice();
        if (options_.paceFrames) app_->paceFrame(start);
    } else {
        // What Application::frame does, without a window to pump or draw.
        engine::Director::instance().stepFrame(kFrameTime);
        engine::AudioEngine::instance().backend().update(engine::Director::instance().totalTime());
        engine::TextureCache::instance().followSceneStack();
    }
    ++frame_;
}

void GameSession::frames(int64_t count) {
    ensureLaunched();
    for (int64_t i = 0; i < count; ++i) stepFrame();
}

void GameSession::wait(double seconds) {
    if (seconds <= 0.0) {
        ensureLaunched();
        return;
    }
    frames(static_cast<int64_t>(std::llround(seconds * 60.0)));
}

void GameSession::down(int finger, engine::Vec2 p) {
    ensureLaunched();
    fingers_[finger] = p;
    engine::Director::instance().eventDispatcher().touchBegan(finger, p);
}

void GameSession::move(int finger, engine::Vec2 p) {
    ensureLaunched();
    if (auto it = fingers_.find(finger); it != fingers_.end()) it->second = p;
    engine::Director::instance().eventDispatcher().touchMoved(finger, p);
}

void GameSession::up(int finger, engine::Vec2 p) {
    ensureLaunched();
    fingers_.erase(finger);
    engine::Director::instance().eventDispatcher().touchEnded(finger, p);
}

void GameSession::cancel(int finger) {
    ensureLaunched();
    auto it = fingers_.find(finger);
    // A finger that is not down has nothing to cancel; the dispatcher ignores it too.
    const engine::Vec2 p = it != fingers_.end() ? it->second : engine::Vec2();
    if (it != fingers_.end()) fingers_.erase(it);
    engine::Director::instance().eventDispatcher().touchCancelled(finger, p);
}

void GameSession::tap(engine::Vec2 p) {
    down(p);
    stepFrame();
    up(p);
}

void GameSession::drag(engine::Vec2 from, engine::Vec2 to, int64_t frameCount) {
    const int64_t n = std::max<int64_t>(frameCount, 1);
    down(from);
    for (int64_t i = 1; i <= n; ++i) {
        stepFrame();
        const double f = static_cast<double>(i) / static_cast<double>(n);
        engine::Vec2 p = i == n ? to
                                : engine::Vec2(static_cast<float>(from.x + (to.x - from.x) * f),
                                               static_cast<float>(from.y + (to.y - from.y) * f));
        move(p);
    }
    up(to);
}

void GameSession::keyBack() {
    ensureLaunched();
    engine::EventDispatcher& dispatcher = engine::Director::instance().eventDispatcher();
    dispatcher.keyPressed(engine::KeyCode::Back);
    dispatcher.keyReleased(engine::KeyCode::Back);
}

void GameSession::background() {
    ensureLaunched();
    // The system takes every finger away from a game that leaves the screen.
    engine::Director::instance().eventDispatcher().cancelAllTouches();
    fingers_.clear();
    if (handlers_.launch) {
        if (handlers_.background) handlers_.background();
    } else if (app_handlers_) {
        app_handlers_->applicationDidEnterBackground();
    }
}

void GameSession::foreground() {
    ensureLaunched();
    if (handlers_.launch) {
        if (handlers_.foreground) handlers_.foreground();
    } else if (app_handlers_) {
        app_handlers_->applicationWillEnterForeground();
    }
}

bool GameSession::seatCustomer(int number, int spot) {
    ensureLaunched();
    if (engine::Scene* scene = engine::Director::instance().runningScene()) {
        for (const auto& layer : scene->children()) {
            if (auto* hub = dynamic_cast<Level_Screen*>(layer.get())) {
                hub->seatCustomer(number, spot);
                return true;
            }
        }
    }
    engine::logWarning("seat %d %d: the hub is not on show", number, spot);
    return false;
}

HostEntryResult GameSession::host(const std::string& entry, const std::vector<std::string>& args) {
    ensureLaunched();
    return callHostEntry(entry, args);
}

// --- inspection ------------------------------------------------------------------------------------

DumpJson GameSession::dump() const {
    DumpContext context;
    context.frame = frame_;
    context.sound = recorder_;
    context.writablePath = writablePath_;
    return buildDump(context);
}

std::string GameSession::dumpText() const { return lumi::dumpText(dump()); }

bool GameSession::writeDump(const std::string& path, std::string& error) const {
    return writeTextFile(path, dumpText(), error);
}

bool GameSession::writeTextFile(const std::string& path, const std::string& text, std::string& error) {
    std::string real;
    std::string why = engine::FileUtils::outputPathProblem(path, real);
    if (!why.empty()) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    std::ofstream out(real, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
        error = "cannot write " + path + " (disk full?)";
        return false;
    }
    return true;
}

bool GameSession::screenshot(const std::string& givenPath, std::string& error, bool* unwritable) {
    ensureLaunched();
    if (unwritable) *unwritable = false;
    // Through a link the picture replaces the link's target, as a dump does, and the link stays.
    std::string path;
    std::string why = engine::FileUtils::outputPathProblem(givenPath, path);
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    if (!why.empty() || !canWrite(path, why)) {
        error = "cannot write " + givenPath + ": " + why;
        if (unwritable) *unwritable = true;
        return false;
    }
    engine::Application* app = application();
    if (!app) {
        error = "no renderer to draw the screenshot with (see the log)";
    } else if (!app->saveScreenshot(path)) {
        error = "the screenshot " + path + " could not be saved (see the log)";
    } else {
        return true;
    }
    // The probe above made the file: leave no empty picture behind.
    if (!existed) fs::remove(path, ec);
    return false;
}

bool GameSession::captureFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    ensureLaunched();
    engine::Application* app = application();
    return app && app->captureFrame(rgba, width, height);
}

// --- the window ------------------------------------------------------------------------------------

int GameSession::runWindow() {
    engine::Application* app = application();
    if (!app) return 1;
    launch();
    stepFrame();  // the first frame, then the sound device
    return app->run();
}

}  // namespace lumi
