#include "engine/platform/application.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/platform/frame_stats.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/texture.h"
#include "engine/storage/settings_store.h"

namespace engine {
namespace {

Application*& currentApplication() {
    static Application* app = nullptr;
    return app;
}

constexpr double kMaxFrameTime = 0.1;
constexpr bool kRendererUsesDepthAndStencil = false;

// A scene made to hold one layer has no class of its own: the first child that has one names it.
std::string runningSceneClass() {
    Scene* scene = Director::instance().runningScene();
    if (!scene) return {};
    if (!scene->className().empty()) return scene->className();
    for (const auto& child : scene->children())
        if (!child->className().empty()) return child->className();
    return "Scene";
}

// Decoded pictures are large buffers that live for a moment (decoded, uploaded, let go), many of
// them on the decoding threads. The C library's default raises its threshold for giving such
// buffers their own mapping each time one is freed, after which they come from the heap and its
// pages stay with the process: tens of megabytes over a play. A fixed threshold gives every
// buffer from 256 KB up back to the system when it is freed.
void keepLargeBuffersOutOfTheHeap() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

// Every thread that allocates while another holds the heap gets a heap of its own, and the GL
// driver draws on as many threads as there are cores: each keeps what its frees leave (about
// 9 MB over the tour on fifteen cores). Two heaps serve our decoders and the driver's threads.
void fewHeaps() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
#endif
}

// The C library keeps the pages of freed small blocks (a screen's nodes, its draw lists, the
// image library's work buffers) for later use; trimming hands the whole free ones back.
void giveFreedMemoryBack() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace

Application::Application() = default;

Application::~Application() { shutdown(); }

Application* Application::current() { return currentApplication(); }

bool Application::init(const ApplicationConfig& config, ApplicationCallbacks callbacks) {
    if (window_) {
        logError("application: already started");
        return false;
    }
    if (currentApplication()) {
        logError("application: another one is running");
        return false;
    }
    config_ = config;
    callbacks_ = std::move(callbacks);
    fewHeaps();  // before the driver starts its threads
    const bool fitScreen = config_.width <= 0 || config_.height <= 0;
    if (fitScreen) {
        config_.width = 1024;
        config_.height = 768;
    }
    if (config_.headless) {
        // No display is needed or wanted, whatever the environment says.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        logError("application: SDL video cannot start (%s)", SDL_GetError());
        return false;
    }
    // Hold the GL driver for the rest of the run: SDL unloads it with the last OpenGL window
    // otherwise, and a process that opens several windows (tests) would load and unload Mesa each
    // time; the leak checker also needs the driver mapped to recognise its allocations at exit.
    static bool glHeld = false;
    if (!glHeld) glHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    // Why there is no OpenGL ("" while there is); reported once, with what the game does about it.
    std::string noGl = glHeld ? "" : SDL_GetError();
    if (fitScreen && !config_.headless) {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            firstWindowSize(Size(static_cast<float>(usable.w), static_cast<float>(usable.h)),
                            Director::instance().designResolution(), config_.width, config_.height);
        }
    }

    const SurfaceAttributes& surface = config_.surface;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, surface.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, surface.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, surface.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, surface.alphaBits);
    // SDL's 2-D renderer, all we draw with, tests neither depth nor stencil: a window made with
    // them would hold a depth-stencil buffer of 4 bytes a pixel that nothing reads (19 MB in a
    // 2560 x 1920 window). The request is kept for a renderer that uses them.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kRendererUsesDepthAndStencil ? surface.depthBits : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, kRendererUsesDepthAndStencil ? surface.stencilBits : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, surface.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, surface.multisamplingCount);

    const bool software = !config_.headless && config_.allowSoftwareFallback;
    Uint32 flags = glHeld ? SDL_WINDOW_OPENGL : 0;
    if (config_.headless) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (config_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config_.width, config_.height, flags);
    if (!window_ && (flags & SDL_WINDOW_OPENGL) && software) {
        noGl = SDL_GetError();
        flags &= ~static_cast<Uint32>(SDL_WINDOW_OPENGL);
        window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   config_.width, config_.height, flags);
    }
    if (!window_) {
        if (!noGl.empty() && config_.headless)
            logError(
                "application: no usable OpenGL driver (%s); on Debian install libgl1-mesa-dri and "
                "libegl-mesa0",
                noGl.c_str());
        else
            logError("application: cannot open a window (%s, video driver %s)", SDL_GetError(),
                     SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none");
        shutdown();
        return false;
    }
    if (!config_.headless) SDL_SetWindowMinimumSize(window_, 320, 240);
    renderer_ = (flags & SDL_WINDOW_OPENGL) ? SdlRenderer::create(window_, !config_.headless) : nullptr;
    if (!renderer_ && software) {
        renderer_ = SdlRenderer::createSoftware(window_);
        if (renderer_)
            logWarning(
                "application: %s%s%sdrawing with SDL's software renderer instead: slower, and some "
                "effects plainer (on Debian, libgl1-mesa-dri gives OpenGL)",
                noGl.empty() ? "" : "no usable OpenGL driver (", noGl.c_str(), noGl.empty() ? "" : "); ");
    }
    if (!renderer_) {
        if (!noGl.empty())
            logError(
                "application: no usable OpenGL driver (%s) and nothing else to draw with; on Debian "
                "install libgl1-mesa-dri and libegl-mesa0",
                noGl.c_str());
        shutdown();
        return false;
    }
    // Not under SDL's software renderer, the last resort: its triangle filler reads a little
    // outside a picture's pixels along some edges (seen drawing the title's backdrop scaled to
    // the window). Inside the heap that reads a neighbour's bytes; from a buffer with a mapping of
    // its own it crashed.
    if (renderer_->driverName() != "software") keepLargeBuffersOutOfTheHeap();
    currentApplication() = this;
    Director::instance().setFitMode(config_.fit);
    iconPending_ = !config_.headless;
    updateWindowSize();
    int drawableW = 0, drawableH = 0;
    renderer_->outputSize(drawableW, drawableH);
    logInfo("application: %s %d x %d (%d x %d pixels)%s, video driver %s, renderer %s",
            config_.headless ? "headless" : "window", config_.width, config_.height, drawableW, drawableH,
            config_.fullscreen ? ", fullscreen" : "", SDL_GetCurrentVideoDriver(),
            renderer_->driverName().c_str());
    return true;
}

void Application::shutdown() {
    // A quit right after a settings change still finds it on disk.
    SettingsStore::instance().finishPendingWrites();
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    // SDL's video stays up until the process ends (the next Application reuses it). Quitting it
    // unloads the X11 and GL libraries while they still own memory, which the sanitizer run then
    // cannot attribute to them.
    if (currentApplication() == this) currentApplication() = nullptr;
    fingers_.clear();
    mouseDown_ = false;
}

// --- the loop --------------------------------------------------------------------------------------

double Application::clampFrameTime(double elapsedSeconds) {
    return std::clamp(elapsedSeconds, 0.0, kMaxFrameTime);
}

void Application::firstWindowSize(Size usable, Size design, int& width, int& height) {
    constexpr float kShare = 0.9f;
    const float aspect = design.height > 0 ? design.width / design.height : 4.0f / 3.0f;
    float h = std::floor(usable.height * kShare);
    float w = std::round(h * aspect);
    if (w > usable.width * kShare) {
        w = std::floor(usable.width * kShare);
        h = std::round(w / aspect);
    }
    width = std::max(320, static_cast<int>(w));
    height = std::max(240, static_cast<int>(h));
}

void Application::setIcon() {
    if (config_.iconFile.empty() || !window_) return;
    SDL_Surface* icon = IMG_Load(config_.iconFile.c_str());
    if (!icon) {
        logWarning("application: window icon %s not loaded (%s)", config_.iconFile.c_str(), IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void Application::frame(double dt) {
    if (!window_) return;
    const uint64_t start = SDL_GetPerformanceCounter();
    pumpEvents();
    if (callbacks_.beforeFrame) callbacks_.beforeFrame(dt);
    Director::instance().stepFrame(dt);
    AudioEngine::instance().backend().update(Director::instance().totalTime());
    if (TextureCache::instance().followSceneStack() > 0) trimPending_ = true;
    // What the screen that left freed goes back to the system once the next screen's pictures are
    // in (under a millisecond, once a screen change).
    if (trimPending_ && uploads_.empty()) {
        trimPending_ = false;
        giveFreedMemoryBack();
    }
    const uint64_t afterLogic = SDL_GetPerformanceCounter();
    uint64_t afterDraw = afterLogic;
    const bool drawn = (!config_.headless || config_.drawEveryHeadlessFrame) && !minimized_;
    if (drawn) {
        uploadAhead();
        renderFrame();
        afterDraw = SDL_GetPerformanceCounter();
        renderer_->present();
        if (iconPending_) {
            iconPending_ = false;
            setIcon();
        }
        // Headless there is no swap to wait on: without this the GPU's work would land in
        // whichever later call happens to wait for it, and the frames queued meanwhile hold
        // their memory (a gigabyte over a whole play).
        if (config_.headless) renderer_->finish();
    }
    if (stats_) recordFrame(start, afterLogic, afterDraw, SDL_GetPerformanceCounter(), drawn);
}

void Application::uploadAhead() {
    // Pictures decoded ahead go to the GPU a few at a time, before the screen that needs them
    // draws its first frame: that frame would otherwise upload them all at once.
    // Only what this frame can send is taken in from the decoders: the rest waits there, and the
    // decoders wait with it (TextureCache::kDecodeAheadBytes), so decoded pictures never pile up.
    constexpr size_t kBytesPerFrame = 8u << 20;
    TextureCache& cache = TextureCache::instance();
    int64_t queued = 0;
    for (const std::string& name : uploads_)
        if (const Texture* texture = cache.loaded(name); texture && texture->hasPixels())
            queued += static_cast<int64_t>(texture->pixels().size());
    if (queued < static_cast<int64_t>(kBytesPerFrame))
        for (std::string& name : cache.collectPreloaded(static_cast<int64_t>(kBytesPerFrame) - queued))
            uploads_.push_back(std::move(name));
    size_t sent = 0;
    while (!uploads_.empty() && sent < kBytesPerFrame) {
        sent += renderer_->upload(TextureCache::instance().loaded(uploads_.front()));
        uploads_.pop_front();
    }
}

void Application::setFrameStats(FrameStats* stats, std::function<std::string()> screenName) {
    stats_ = stats;
    screenName_ = std::move(screenName);
    lastFrameStart_ = 0;
}

void Application::recordFrame(uint64_t start, uint64_t afterLogic, uint64_t afterDraw, uint64_t end,
                              bool drawn) {
    const double msPerTick = 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    FrameSample sample;
    sample.logicMs = static_cast<double>(afterLogic - start) * msPerTick;
    sample.drawMs = static_cast<double>(afterDraw - afterLogic) * msPerTick;
    sample.presentMs = static_cast<double>(end - afterDraw) * msPerTick;
    if (lastFrameStart_ != 0) sample.intervalMs = static_cast<double>(start - lastFrameStart_) * msPerTick;
    lastFrameStart_ = start;
    sample.drawn = drawn;
    if (renderer_) sample.targetArea = renderer_->takeTargetArea();
    if (drawn) {
        sample.drawnArea = renderer_->lastFrameArea();
    } else {
        drawList_.clear();
        if (Scene* scene = Director::instance().runningScene()) scene->visit(drawList_, DrawState{});
        sample.drawnArea = FrameStats::drawnArea(drawList_, Director::instance().designResolution());
    }
    sample.texturesAlive = Texture::aliveCount();
    sample.textureBytes = Texture::aliveBytes();
    sample.residentBytes = FrameStats::residentBytes();
    sample.pictureRamBytes = Texture::pixelBytes();
    sample.decodedWaitingBytes = TextureCache::waitingBytes();
    if (renderer_) {
        sample.pictureGpuBytes = renderer_->pictureBytesOnGpu();
        sample.targetGpuBytes = renderer_->targetBytesOnGpu();
    }
    sample.soundBytes = static_cast<int64_t>(AudioEngine::instance().backend().decodedBytes());
    FrameStats::heapBytes(sample.heapUsedBytes, sample.heapFreeBytes);
    std::string screen = screenName_ ? screenName_() : runningSceneClass();
    if (drawn) stats_->noteFirstFrame(FrameStats::processAgeMs());
    stats_->record(screen.empty() ? "none" : screen, sample);
}

void Application::paceFrame(uint64_t frameStart) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double target = std::max(0.001, Director::instance().animationInterval());
    const auto interval = static_cast<uint64_t>(target * frequency);
    const uint64_t now = SDL_GetPerformanceCounter();
    // In the window the display's own refresh keeps time where it can: the present then waits for
    // it, and frames follow the display. Only when presents stop waiting (no vsync there) does the
    // loop keep time itself, and every couple of seconds it leaves one frame unpaced to see
    // whether the display has taken over again.
    if (!config_.headless && !minimized_) {
        const bool waited = now - frameStart >= interval / 2;
        if (displayKeepsTime_) {
            fastFrames_ = waited ? 0 : fastFrames_ + 1;
            if (fastFrames_ < kFastFramesToPaceOurselves) return;
            displayKeepsTime_ = false;
            framesPacedOurselves_ = 0;
            nextFrameDue_ = 0;
        } else if (probingDisplay_) {
            probingDisplay_ = false;
            if (waited) {
                displayKeepsTime_ = true;
                fastFrames_ = 0;
                return;
            }
        } else if (++framesPacedOurselves_ >= kFramesBeforeProbingDisplay) {
            framesPacedOurselves_ = 0;
            probingDisplay_ = true;  // the next frame runs unpaced
            nextFrameDue_ = 0;
            return;
        }
    }
    const uint64_t due = nextFrameDue_ != 0 ? nextFrameDue_ : frameStart + interval;
    if (now >= due) {
        nextFrameDue_ = now - due > interval ? now + interval : due + interval;
        return;
    }
    // The system wakes a sleeper a little late (tens of microseconds, more under load): sleep to
    // a fraction of a millisecond before the moment, then watch the clock for the rest.
    const auto early = static_cast<uint64_t>(0.0004 * frequency);
    if (due - now > early)
        std::this_thread::sleep_for(
            std::chrono::duration<double>(static_cast<double>(due - now - early) / frequency));
    while (SDL_GetPerformanceCounter() < due) {
    }
    nextFrameDue_ = due + interval;
}

int Application::run() {
    if (!window_) return 1;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!quitRequested_) {
        const Uint64 start = SDL_GetPerformanceCounter();
        const double dt = clampFrameTime(static_cast<double>(start - last) / frequency);
        last = start;
        frame(dt);
        // Pace to the animation interval ourselves: vsync is not there under every display.
        paceFrame(start);
    }
    return 0;
}

// --- events ----------------------------------------------------------------------------------------

bool Application::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    return !quitRequested_;
}

Vec2 Application::mouseToDesign(int x, int y) const {
    return Director::instance().windowPixelToDesign(Vec2(static_cast<float>(x), static_cast<float>(y)));
}

int Application::touchIdForFinger(SDL_FingerID finger, bool create) {
    auto found = fingers_.find(finger);
    if (found != fingers_.end()) return found->second;
    if (!create) return -1;
    int id = nextFingerTouch_++;
    if (nextFingerTouch_ > 1000000) nextFingerTouch_ = 1;
    fingers_[finger] = id;
    return id;
}

void Application::handleEvent(const SDL_Event& event) {
    Director& director = Director::instance();
    EventDispatcher& dispatcher = director.eventDispatcher();
    switch (event.type) {
        case SDL_QUIT:
            quitRequested_ = true;
            if (callbacks_.onQuit) callbacks_.onQuit();
            break;
        case SDL_WINDOWEVENT:
            if (window_ && event.window.windowID != SDL_GetWindowID(window_)) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    updateWindowSize();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (!minimized_) {
                        minimized_ = true;
                        if (callbacks_.onEnterBackground) callbacks_.onEnterBackground();
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    if (minimized_) {
                        minimized_ = false;
                        if (callbacks_.onEnterForeground) callbacks_.onEnterForeground();
                    }
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (!minimized_) {
                minimized_ = true;
                if (callbacks_.onEnterBackground) callbacks_.onEnterBackground();
            }
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (minimized_) {
                minimized_ = false;
                if (callbacks_.onEnterForeground) callbacks_.onEnterForeground();
            }
            break;

        // The mouse is touch 0. Mouse events SDL makes up from fingers are dropped: the finger
        // events below already deliver that touch.
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            if (mouseDown_) dispatcher.touchEnded(0, mouseToDesign(event.button.x, event.button.y));
            mouseDown_ = true;
            dispatcher.touchBegan(0, mouseToDesign(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            dispatcher.touchMoved(0, mouseToDesign(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            dispatcher.touchEnded(0, mouseToDesign(event.button.x, event.button.y));
            break;

        // Finger positions are 0..1 of the window.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Size win = director.windowSizeInPixels();
            Vec2 p =
                director.windowPixelToDesign(Vec2(event.tfinger.x * win.width, event.tfinger.y * win.height));
            if (event.type == SDL_FINGERDOWN) {
                int id = touchIdForFinger(event.tfinger.fingerId, false);
                if (id >= 0)
                    dispatcher.touchEnded(id, p);  // a down we never saw go up
                else
                    id = touchIdForFinger(event.tfinger.fingerId, true);
                dispatcher.touchBegan(id, p);
            } else if (event.type == SDL_FINGERMOTION) {
                int id = touchIdForFinger(event.tfinger.fingerId, false);
                if (id >= 0) dispatcher.touchMoved(id, p);
            } else {
                int id = touchIdForFinger(event.tfinger.fingerId, false);
                if (id >= 0) {
                    fingers_.erase(event.tfinger.fingerId);
                    dispatcher.touchEnded(id, p);
                }
            }
            break;
        }

        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            if (down && event.key.repeat) break;
            KeyCode key = KeyCode::Unknown;
            switch (event.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    key = KeyCode::Back;
                    break;
                case SDLK_MENU:
                    key = KeyCode::Menu;
                    break;
                case SDLK_SPACE:
                    key = KeyCode::Space;
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    key = KeyCode::Enter;
                    break;
                case SDLK_F11:
                    key = KeyCode::F11;
                    break;
                default:
                    break;
            }
            if (key == KeyCode::Unknown) break;
            if (key == KeyCode::F11 && down && !config_.headless) toggleFullscreen();
            if (down)
                dispatcher.keyPressed(key);
            else
                dispatcher.keyReleased(key);
            break;
        }
        default:
            break;
    }
}

// --- window ----------------------------------------------------------------------------------------

void Application::updateWindowSize() {
    if (!window_) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w > 0 && h > 0)
        Director::instance().setWindowSizeInPixels(Size(static_cast<float>(w), static_cast<float>(h)));
}

bool Application::isFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Application::toggleFullscreen() {
    if (!window_) return;
    const bool goFull = !isFullscreen();
    if (SDL_SetWindowFullscreen(window_, goFull ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning("application: cannot switch fullscreen (%s)", SDL_GetError());
    }
    updateWindowSize();
}

// --- drawing ---------------------------------------------------------------------------------------

void Application::renderFrame() {
    if (!renderer_) return;
    drawList_.clear();
    if (Scene* scene = Director::instance().runningScene()) scene->visit(drawList_, DrawState{});
    renderer_->renderFrame(drawList_, Director::instance().designResolution(),
                           Director::instance().fitMode());
}

bool Application::captureFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!renderer_) return false;
    renderFrame();
    return renderer_->readFramePixels(rgba, width, height);
}

bool Application::saveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!captureFrame(rgba, w, h)) {
        logError("screenshot %s: no frame to capture", path.c_str());
        return false;
    }
    return savePixelsAsPNG(path, w, h, rgba);
}

}  // namespace engine
