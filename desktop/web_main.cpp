// The game in a browser page (built by scripts/build_web.sh): the window is the page's canvas, the
// pack is preloaded at /assets, settings and saved pictures live in /save, which the page keeps in
// the browser's IndexedDB (web/lumi_pre.js mounts it before main and syncs it after writes).
// There is no command line and no headless mode here. Held upright, the page covers the game with
// its turn-the-device picture and tells the game (lumi_web_upright), which waits meanwhile.

#include <emscripten.h>

#include <string>

#include "app/splash.h"
#include "desktop/game_session.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"

namespace {

// Lives for the whole page: the browser owns the loop, main returns into it and never comes back.
lumi::GameSession* g_game = nullptr;
double g_lastFrame = 0.0;
bool g_upright = false;
int g_frames = 0;

// A step of the start-up on the page's timeline (User Timing: performance.mark), for the browser
// bench to show where the time before the first frame goes.
void mark(const char* step) {
    EM_ASM(
        {
            if (self.performance && performance.mark) performance.mark(UTF8ToString($0));
        },
        step);
}

void runFrame() {
    engine::Application* app = g_game->application();
    const double now = emscripten_get_now() / 1000.0;
    const double dt = engine::Application::clampFrameTime(g_lastFrame > 0.0 ? now - g_lastFrame : 0.0);
    g_lastFrame = now;
    const bool first = g_frames++ == 0;
    if (first) mark("lumi: first frame");
    app->frame(dt);
    if (first) mark("lumi: first frame done");
}

}  // namespace

int main() {
    mark("lumi: main");
    engine::FileUtils::instance().setWritablePath("/save/");
    lumi::SessionOptions options;
    options.headless = false;
    options.packDir = "/assets";
    options.storePath = "/save/settings.json";
    // The canvas is the design size; the page's style scales it to the browser window at 4:3.
    options.windowWidth = 1024;
    options.windowHeight = 768;
    g_game = new lumi::GameSession(options);
    mark("lumi: session made");
    // The splash's picture decodes now, while the browser is still setting up its graphics (the
    // renderer below waits for that, a few hundred milliseconds on a first start): a page has
    // no thread to decode it on meanwhile. It goes to the GPU when it is first drawn.
    for (const std::string& picture : SplashScreen::picturesShown())
        engine::TextureCache::instance().get(picture);
    mark("lumi: splash decoded");
    if (!g_game->application()) {
        engine::logError("web: the game cannot draw in this browser (no WebGL)");
        EM_ASM({
            if (Module.lumiFailed) Module.lumiFailed();
        });
        return 1;
    }
    mark("lumi: renderer made");
    g_game->launch();
    mark("lumi: launched");
    // The browser calls runFrame once per display frame; nothing after this line runs.
    emscripten_set_main_loop(runFrame, 0, 1);
    return 0;
}

// For the page's tests (and a curious developer's console): the inspection dump of the running
// game, as the headless driver writes it (docs/headless.md).
extern "C" EMSCRIPTEN_KEEPALIVE const char* lumi_web_dump() {
    static std::string text;
    text = g_game ? g_game->dumpText() : "{}";
    return text.c_str();
}

// The page calls this whenever the device turns (and once when the game has started): upright,
// the game waits as it does in the background (no time passes, sounds pause); turned back, it
// carries on where it was. Repeated calls with the same state change nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void lumi_web_upright(int upright) {
    const bool now = upright != 0;
    if (!g_game || !g_game->application() || now == g_upright) return;
    g_upright = now;
    engine::logInfo("%s", now ? "web: held upright, the game waits" : "web: turned back, the game goes on");
    if (now) {
        g_game->background();
    } else {
        g_game->foreground();
    }
}
