// The monkey: seeded random play over every screen, every activity the registry knows, and each
// activity's popup and overlay. Taps, drags, long presses, broken touch sequences (a down without
// an up, an up without a down, a second down), several fingers at once (up to five besides the
// mouse, moving together, lifted or taken away in any order, and held across popups, overlays,
// scene changes and the background), the back key, background and foreground, and host entry
// calls with edge arguments. After each stretch of play it goes quiet for a while and checks that
// the game is not stuck: a scene runs, input is on, the loop is not paused, nothing in the running
// scene is paused unless a popup holds it, no listener still follows a finger that is gone, and on
// an activity the child can still leave and play: the settings button (the activity's or its
// overlay's) opens the popup and No closes it, and a new finger is heard. It also tries to take a
// piece (a picture that follows a dragging finger) and counts how often one could be taken.
//
// Every command it runs is written to a replay file as it goes (headless script lines, plus the
// monkey's own `goto` lines), so a crash leaves the script that leads to it: `monkey --replay FILE`
// runs it again. A run that passes removes its file. Each failure prints the seed and the file.
//
//   monkey [--seed N] [--touches N] [--replay-dir DIR] [--replay FILE] [--keep] [--plant-crash]
//
// --plant-crash puts a deliberate fault into the hub (a touch in its bottom-right corner writes
// through a null pointer): the monkey must find it, which is how CI shows that the harness works.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "activities/activity_table.h"
#include "activities/overlays/complated_screen.h"
#include "activities/overlays/complated_screen_2.h"
#include "activities/overlays/completion_overlay.h"
#include "app/exit_popup.h"
#include "app/globals.h"
#include "desktop/game_session.h"
#include "desktop/script_runner.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/sprite.h"
#include "screens/hub/level_screen.h"
#include "screens/title/main_screen.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Vec2;

struct Options {
    uint32_t seed = 1;
    int64_t touches = 50000;
    std::string replayDir = ".";
    std::string replayFile;  // replay instead of playing
    bool keep = false;
    bool plantCrash = false;
};

template <class T>
T* findLayer(Node* root) {
    if (!root) return nullptr;
    if (auto* found = dynamic_cast<T*>(root)) return found;
    for (const auto& child : root->children())
        if (T* found = findLayer<T>(child.get())) return found;
    return nullptr;
}

bool anyPaused(const Node* node, std::string& which) {
    if (node->isPaused()) {
        which = node->className().empty() ? node->name() : node->className();
        return true;
    }
    for (const auto& child : node->children())
        if (anyPaused(child.get(), which)) return true;
    return false;
}

class Monkey {
public:
    Monkey(const Options& options, lumi::GameSession& session)
        : options_(options), session_(session), random_(options.seed) {}

    bool openReplay(const std::string& path) {
        replayPath_ = path;
        replay_.open(path, std::ios::trunc);
        if (!replay_) {
            std::fprintf(stderr, "monkey: cannot write the replay %s\n", path.c_str());
            return false;
        }
        replay_ << "# monkey seed " << options_.seed << (options_.plantCrash ? " --plant-crash" : "") << "\n";
        replay_.flush();
        return true;
    }

    // Runs one line (and records it first, so a crash in it is in the replay).
    bool run(const std::string& line) {
        if (replay_.is_open()) {
            replay_ << line << "\n";
            replay_.flush();
        }
        if (line.rfind("goto ", 0) == 0) return gotoScreen(line.substr(5));
        lumi::ScriptOutcome outcome = lumi::runScriptText(replayPath_, line, session_);
        if (outcome.status != lumi::ScriptOutcome::Status::Done) {
            std::fprintf(stderr, "monkey: %s\n", outcome.message.c_str());
            return false;
        }
        return true;
    }

    // The screens the monkey visits, in turn: the title, the hub, then every activity the
    // registry has, each also with its popup and with its completion overlay.
    std::vector<std::string> targets() const {
        std::vector<std::string> out = {"title", "hub"};
        for (const activity::Entry& entry : activity::entries()) {
            if (!entry.createScene) continue;  // a station whose activity is not in the game yet
            const std::string name = entry.className;
            out.push_back("activity " + name);
            out.push_back("activity " + name + " popup");
            if (entry.completion.overlay != activity::Overlay::None)
                out.push_back("activity " + name + " overlay");
        }
        out.push_back("hub popup");
        return out;
    }

    bool play() {
        const std::vector<std::string> all = targets();
        const int64_t perTarget = std::max<int64_t>(1, options_.touches / static_cast<int64_t>(all.size()));
        if (!run("launch") || !run("wait 3")) return false;
        for (size_t round = 0; touches_ < options_.touches; ++round) {
            const std::string& target = all[round % all.size()];
            if (!run("goto " + target)) return false;
            const int64_t until = std::min(options_.touches, touches_ + perTarget);
            while (touches_ < until)
                if (!run(randomCommand())) return false;
            if (!quietCheck(target)) return false;
            ++visited_;
        }
        return true;
    }

    bool replay(const std::string& path) {
        std::ifstream in(path);
        if (!in) {
            std::fprintf(stderr, "monkey: cannot read %s\n", path.c_str());
            return false;
        }
        replayPath_ = path;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            if (!run(line)) return false;
        }
        return quietCheck("the end of the replay");
    }

    int64_t touches() const { return touches_; }
    int64_t visited() const { return visited_; }
    const std::string& replayPath() const { return replayPath_; }
    void closeReplay() { replay_.close(); }

private:
    // --- macros ------------------------------------------------------------------------------

    // "title", "hub", "hub popup", "activity CLASS", "activity CLASS popup", "activity CLASS overlay".
    bool gotoScreen(const std::string& where) {
        std::istringstream words(where);
        std::string screen, className, extra;
        words >> screen;
        if (screen == "activity") words >> className;
        words >> extra;
        if (session_.isTouchDown() && !run("up 0 0")) return false;
        // Other fingers stay down across the change: the screen they held goes, or is covered.
        Director& director = Director::instance();
        director.resume();
        // Back to a single scene: the activities sit on top of the hub.
        for (size_t i = 1; i < director.sceneStack().size(); ++i) director.popScene();
        if (screen == "title") {
            director.replaceScene(Main_Screen::createScene());
        } else if (screen == "hub" || screen == "activity") {
            director.replaceScene(Level_Screen::createScene());
        } else {
            return failed("unknown screen '" + where + "'");
        }
        session_.frames(2);
        const activity::Entry* entry = nullptr;
        if (screen == "activity") {
            entry = activity::findByClass(className);
            if (!entry || !entry->createScene) return failed("goto " + where + ": no such activity");
            Level_Screen* hub = findLayer<Level_Screen>(director.runningScene());
            if (!hub) return failed("goto " + where + ": no hub is running");
            if (entry->which_level > 0) {
                // Through the hub, as a station tap does.
                which_level = entry->which_level;
                hub->navigate(0.0f);
            } else {
                // A scene only another activity opens: on top of the hub, as that activity would.
                director.pushScene(activity::createScene(className));
            }
            session_.frames(3);
        }
        Node* top = director.runningScene();
        Node* layer = top && !top->children().empty() ? top->children().front().get() : nullptr;
        if (!layer) return failed("goto " + where + ": nothing runs");
        if (extra == "popup") {
            ExitPopup::open(layer);
        } else if (extra == "overlay" && entry) {
            // What the activity's completion adds when its last step is done.
            std::unique_ptr<Node> overlay;
            if (entry->completion.overlay == activity::Overlay::Plain) overlay = complated_screen::create();
            if (entry->completion.overlay == activity::Overlay::Customer)
                overlay = complated_screen_2::create();
            if (overlay)
                layer->addChild(std::move(overlay), entry->completion.z, CompletionOverlay::kOverlayTag);
        }
        session_.frames(2);
        return true;
    }

    // --- random play -------------------------------------------------------------------------

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

    std::string point() {
        // Mostly on screen, sometimes on the very edges or beyond them.
        double r = unit();
        int x = 0, y = 0;
        if (r < 0.9) {
            x = pick(0, 1024);
            y = pick(0, 768);
        } else if (r < 0.97) {
            x = pick(0, 1) * 1024;
            y = pick(0, 1) * 768;
        } else {
            x = pick(-200, 1300);
            y = pick(-200, 1000);
        }
        return std::to_string(x) + " " + std::to_string(y);
    }

    std::string hostCall() {
        static const std::vector<std::string> kCalls = {
            "PauseView",
            "ResumeView",
            "isMoreAppShowFromService 1",
            "isMoreAppShowFromService 0",
            "isshowFullAdAtLevelScreenFromService 1",
            "FullAdClosedCallback 1",
            "FullAdClosedCallback 0",
            "getMoreAppImgPath \"\" \"\"",
            "getMoreAppImgPath a.png,b.png,missing.png http://a,http://b",
            "getMoreAppBtnImgPath \"\" x",
            "getMoreAppExtras \"\"",
            "getMoreAppExtras -2147483648,2147483647,0",
            "isAdLoadFirstTimeAtLevelFromService 1",
            "isRewardedVideoAdDisplayFromService 0",
            "isAdColonyAdAvailable",
            "AdColonyVideoShown",
            "ScaleMyView 0",
            "ScaleMyView -1",
            "ScaleMyView 2147483647",
            "GetAccessModifier",
            "SignInSuccessfully",
            "SignOutSuccessfully",
            "videoFailCallback",
            "CamaraCallback",
            "SingleGalleryCallback",
            "CamaraCloseCallback",
            "saveShareCallback",
            "getMorePath \"\"",
            "getMorePath /nowhere"};
        return "host " + kCalls[static_cast<size_t>(pick(0, static_cast<int>(kCalls.size()) - 1))];
    }

    // --- several fingers ------------------------------------------------------------------------

    static constexpr int kFingers = 5;  // besides the mouse's finger 0

    std::vector<int> fingersDown() const {
        std::vector<int> out;
        for (int f : session_.fingersDown())
            if (f > 0) out.push_back(f);
        return out;
    }

    std::string fingerCommand() {
        const std::vector<int> down = fingersDown();
        const double r = unit();
        if (down.empty() || (r < 0.35 && static_cast<int>(down.size()) < kFingers)) {
            int finger = pick(1, kFingers);
            while (std::find(down.begin(), down.end(), finger) != down.end()) finger = finger % kFingers + 1;
            touches_ += 1;
            return "down " + std::to_string(finger) + " " + point();
        }
        const int finger = down[static_cast<size_t>(pick(0, static_cast<int>(down.size()) - 1))];
        const std::string id = std::to_string(finger);
        if (r < 0.6) {
            // Every finger down moves a little each frame for a while, together.
            const int frames = pick(1, 20);
            std::string out;
            for (int i = 0; i < frames; ++i) {
                for (int f : down) out += "move " + std::to_string(f) + " " + point() + "\n";
                out += "frames 1\n";
            }
            touches_ += frames * static_cast<int64_t>(down.size());
            return out + "frames 0";
        }
        touches_ += 1;
        if (r < 0.85) return "up " + id + " " + point();
        if (r < 0.93) return "cancel " + id;
        return "down " + id + " " + point();  // down again: its lift was missed
    }

    std::string randomCommand() {
        if (unit() < 0.3) return fingerCommand();
        const double r = unit();
        if (r < 0.35) {
            touches_ += 2;
            return "tap " + point();
        }
        if (r < 0.55) {
            const int frames = pick(1, 40);
            touches_ += frames + 2;
            return "drag " + point() + " " + point() + " " + std::to_string(frames / 60.0);
        }
        if (r < 0.63) {  // a long press: down, hold, up
            touches_ += 2;
            const std::string p = point();
            return "down " + p + "\nframes " + std::to_string(pick(30, 120)) + "\nup " + p;
        }
        if (r < 0.73) {  // broken sequences
            touches_ += 1;
            switch (pick(0, 3)) {
                case 0:
                    return "down " + point();  // never lifted (until the next down or up)
                case 1:
                    return "up " + point();  // never pressed
                case 2:
                    return "move " + point();
                default:
                    touches_ += 1;
                    return "down " + point() + "\ndown " + point();
            }
        }
        if (r < 0.78) return "key back";
        if (r < 0.81) return "background\nframes " + std::to_string(pick(0, 30)) + "\nforeground";
        if (r < 0.88) return hostCall();
        return "frames " + std::to_string(pick(1, 90));
    }

    // --- the stuck check ---------------------------------------------------------------------

    bool failed(const std::string& why) {
        std::fprintf(stderr, "monkey: %s\n", why.c_str());
        return false;
    }

    bool quietCheck(const std::string& where) {
        // Hands off: lift every finger, bring the game to the front, let it settle for 12 s.
        if (session_.isTouchDown() && !run("up 0 0")) return false;
        for (int finger : fingersDown())
            if (!run("up " + std::to_string(finger) + " " + point())) return false;
        if (!run("foreground") || !run("host ResumeView") || !run("frames 720")) return false;
        Director& director = Director::instance();
        engine::Scene* scene = director.runningScene();
        if (!scene) return failed("stuck after " + where + ": no scene is running");
        if (!scene->isRunning()) return failed("stuck after " + where + ": the scene shown is not running");
        if (!director.eventDispatcher().isEnabled()) return failed("stuck after " + where + ": input is off");
        if (director.isPaused()) return failed("stuck after " + where + ": the main loop is paused");
        std::string which;
        if (!findLayer<ExitPopup>(scene) && anyPaused(scene, which))
            return failed("stuck after " + where + ": " + which + " is paused with no popup open");
        for (const engine::EventDispatcher::FingerDown& f : director.eventDispatcher().fingersDown())
            if (f.held)
                return failed("stuck after " + where + ": finger " + std::to_string(f.id) +
                              " is lifted but still followed");
        return playableCheck(where);
    }

    // --- can the child still leave and play -----------------------------------------------------

    static Vec2 centre(const Node* node) {
        const engine::Size size = node->contentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }

    static std::string at(Vec2 p) {
        return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
    }

    // The activity layer on show (the running scene's first child that is an activity), or null.
    static Node* activityLayer() {
        engine::Scene* scene = Director::instance().runningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->children())
            if (activity::findByClass(child->className())) return child.get();
        return nullptr;
    }

    bool playableCheck(const std::string& where) {
        Node* layer = activityLayer();
        if (!layer) return true;  // the title and the hub have their own checks above
        // A popup left open by the play is answered No first.
        if (ExitPopup* popup = findLayer<ExitPopup>(layer)) {
            if (Node* no = popup->getChildByName("popup_panel")->getChildByName("no_button"))
                if (!run("tap " + at(centre(no))) || !run("frames 40")) return false;
            if (findLayer<ExitPopup>(layer))
                return failed("after " + where + ": No does not close the popup");
        }
        // The way out: the overlay's settings button when the activity is done, else its own.
        Node* overlay = layer->getChildByTag(CompletionOverlay::kOverlayTag);
        Node* settings =
            overlay ? overlay->getChildByName("settings_button") : layer->getChildByName("settings_button");
        if (!settings) return true;  // an activity whose button the play has not shown yet
        if (!settings->isVisible()) return failed("after " + where + ": the settings button stays hidden");
        // It may take a while: a lock the play started (a scan, a drop, the opening) runs out
        // first. Asked again every 2 s for half a minute.
        ExitPopup* popup = nullptr;
        for (int attempt = 0; attempt < 15 && !popup; ++attempt) {
            const std::string p = at(centre(settings));
            if (attempt > 0 && !run("frames 120")) return false;
            if (!run("down 9 " + p) || !run("frames 1") || !run("up 9 " + p) || !run("frames 40"))
                return false;
            popup = findLayer<ExitPopup>(layer);
        }
        if (!popup) return failed("after " + where + ": the settings button does not open the popup");
        Node* no = popup->getChildByName("popup_panel")->getChildByName("no_button");
        if (!no || !run("tap " + at(centre(no))) || !run("frames 40")) return false;
        if (findLayer<ExitPopup>(layer)) return failed("after " + where + ": No does not close the popup");
        if (overlay) return true;  // done: nothing is left to take
        // A new finger is heard by someone (again once a lock the answer started is over).
        bool heard = false;
        for (int attempt = 0; attempt < 15 && !heard; ++attempt) {
            if (!run("frames 60") || !run("down 8 512 384")) return false;
            for (const engine::EventDispatcher::FingerDown& f :
                 Director::instance().eventDispatcher().fingersDown())
                heard = heard || (f.id == 8 && f.held);
            if (!run("up 8 512 384")) return false;
        }
        if (!heard) return failed("after " + where + ": a new finger is heard by nobody");
        ++pieceChecks_;
        if (takeAPiece(layer)) ++piecesTaken_;
        return true;
    }

    // Drags a new finger from each picture that could be a piece until one follows it.
    bool takeAPiece(Node* layer) {
        std::vector<Node*> candidates;
        collectPieces(layer, layer, candidates);
        int tried = 0;
        for (Node* piece : candidates) {
            if (++tried > 16) break;
            const Vec2 start = centre(piece);
            std::string drag = "down 7 " + at(start) + "\n";
            for (int i = 1; i <= 10; ++i)
                drag += "frames 1\nmove 7 " + at({start.x + 6.0f * i, start.y + 6.0f * i}) + "\n";
            drag += "frames 4";
            if (!run(drag)) return false;
            const Vec2 moved = centre(piece) - start;
            if (!run("up 7 " + at({start.x + 60, start.y + 60})) || !run("frames 45")) return false;
            if (moved.x > 20 && moved.y > 20) return true;
        }
        return false;
    }

    static void collectPieces(Node* node, Node* layer, std::vector<Node*>& out) {
        for (const auto& child : node->children()) {
            Node* n = child.get();
            if (!n->isVisible() || n->name() == "settings_button" || n->name() == "background" ||
                n->name() == "hint_layer" || n->tag() == CompletionOverlay::kOverlayTag)
                continue;
            if (dynamic_cast<engine::Sprite*>(n) && n->opacity() > 0) {
                const Vec2 c = centre(n);
                const engine::Size size = n->contentSize();
                if (c.x > 20 && c.x < 1004 && c.y > 20 && c.y < 748 && size.width * n->scaleX() <= 400 &&
                    size.height * n->scaleY() <= 400)
                    out.push_back(n);
            }
            collectPieces(n, layer, out);
        }
    }

    const Options& options_;
    lumi::GameSession& session_;
    std::mt19937 random_;
    std::ofstream replay_;
    std::string replayPath_ = "monkey";
    int64_t touches_ = 0;
    int64_t visited_ = 0;
    int64_t pieceChecks_ = 0;
    int64_t piecesTaken_ = 0;

public:
    int64_t pieceChecks() const { return pieceChecks_; }
    int64_t piecesTaken() const { return piecesTaken_; }
};

// The planted fault: a touch in the hub's bottom-right corner writes through a null pointer.
void plantCrash() {
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](engine::Touch* touch) {
        if (touch->location.x > 990.0f && touch->location.y < 30.0f &&
            findLayer<Level_Screen>(Director::instance().runningScene())) {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        }
        return false;
    };
    Director::instance().eventDispatcher().addEventListenerWithFixedPriority(std::move(listener), -1000);
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--seed" && (v = next()))
            o.seed = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
        else if (a == "--touches" && (v = next()))
            o.touches = std::strtoll(v, nullptr, 10);
        else if (a == "--replay-dir" && (v = next()))
            o.replayDir = v;
        else if (a == "--replay" && (v = next()))
            o.replayFile = v;
        else if (a == "--keep")
            o.keep = true;
        else if (a == "--plant-crash")
            o.plantCrash = true;
        else {
            std::fprintf(stderr,
                         "usage: monkey [--seed N] [--touches N] [--replay-dir DIR] [--replay FILE] [--keep] "
                         "[--plant-crash]\n");
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArgs(argc, argv, options)) return 2;
    if (!options.replayFile.empty()) {
        // The seed and the planted fault come from the file's first line.
        std::ifstream in(options.replayFile);
        std::string first;
        std::getline(in, first);
        if (std::sscanf(first.c_str(), "# monkey seed %" SCNu32, &options.seed) != 1) {
            std::fprintf(stderr, "monkey: %s is not a monkey replay\n", options.replayFile.c_str());
            return 2;
        }
        if (first.find("--plant-crash") != std::string::npos) options.plantCrash = true;
    }
    const std::string replayPath =
        !options.replayFile.empty() ? options.replayFile
                                    : options.replayDir + "/monkey-" + std::to_string(options.seed) + ".txt";
    // The play runs in a child process, so that however it ends (a crash, a sanitizer report, a
    // failed check) this process can still name the seed and the replay.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return 2;
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
        if (WIFSIGNALED(status))
            std::fprintf(stderr, "monkey: the game died of signal %d\n", WTERMSIG(status));
        std::fprintf(stderr, "monkey: FAILED with seed %" PRIu32 "; replay: monkey --replay %s\n",
                     options.seed, replayPath.c_str());
        return 1;
    }
    engine::setLogToStderr(false);  // the game logs every wild touch; the monkey's own lines are what matter

    lumi::SessionOptions sessionOptions;
    sessionOptions.headless = true;
    sessionOptions.packDir = LUMI_ASSETS_DIR;
    sessionOptions.seed = options.seed;
    lumi::GameSession session(sessionOptions);
    session.setSeed(options.seed);
    if (options.plantCrash) plantCrash();

    Monkey monkey(options, session);
    bool ok = false;
    if (!options.replayFile.empty()) {
        ok = monkey.replay(options.replayFile);
    } else {
        if (!monkey.openReplay(replayPath)) return 2;
        std::fprintf(stderr, "monkey: seed %" PRIu32 ", %" PRId64 " touches, replay %s\n", options.seed,
                     options.touches, replayPath.c_str());
        ok = monkey.play();
        monkey.closeReplay();
        if (ok && !options.keep) std::remove(replayPath.c_str());
    }
    if (!ok) return 1;
    std::printf("monkey: seed %" PRIu32 ": %" PRId64 " touches over %" PRId64
                " screens, no crash, never stuck; a piece taken at %" PRId64 " of %" PRId64
                " activity checks\n",
                options.seed, monkey.touches(), monkey.visited(), monkey.piecesTaken(), monkey.pieceChecks());
    return 0;
}
