// The host's entry points called from several threads while the game is started, played and
// stopped, round after round: built with ThreadSanitizer this shows any race between the host's
// threads and the main thread.
//
//   host_threads [--threads N] [--rounds N] [--frames N]

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/host_bridge.h"
#include "desktop/game_session.h"
#include "engine/core/log.h"

namespace {

void hammer(int index, std::atomic<bool>& stop, std::atomic<long>& calls) {
    const char* paths[] = {"a.png", "b.png", nullptr};
    const char* urls[] = {"http://a", "http://b"};
    const int extras[] = {3, 4, 5};
    for (long i = 0; !stop.load(); ++i) {
        switch ((i + index) % 14) {
            case 0:
                lumi_bridge_PauseView();
                break;
            case 1:
                lumi_bridge_ResumeView();
                break;
            case 2:
                lumi_bridge_getMorePath(i % 2 ? "/more" : nullptr);
                break;
            case 3:
                lumi_bridge_isMoreAppShowFromService(static_cast<int>(i % 2));
                break;
            case 4:
                lumi_bridge_isshowFullAdAtLevelScreenFromService(static_cast<int>(i % 3));
                break;
            case 5:
                lumi_bridge_FullAdClosedCallback(static_cast<int>(i % 2));
                break;
            case 6:
                lumi_bridge_getMoreAppImgPath(paths, static_cast<int>(i % 3), urls, 2);
                break;
            case 7:
                lumi_bridge_getMoreAppBtnImgPath(paths, 2, urls, -1);
                break;
            case 8:
                lumi_bridge_getMoreAppExtras(extras, static_cast<int>(i % 4));
                break;
            case 9:
                lumi_bridge_isAdLoadFirstTimeAtLevelFromService(1);
                break;
            case 10:
                lumi_bridge_isRewardedVideoAdDisplayFromService(static_cast<int>(i % 2));
                break;
            case 11:
                lumi_bridge_ScaleMyView(i % 2 ? "2" : "x");
                break;
            case 12:
                lumi_bridge_GetAccessModifier();
                break;
            default:
                lumi_bridge_isAdColonyAdAvailable();
                break;
        }
        calls.fetch_add(1);
        // Far busier than any host, yet not so busy that the main thread only drains the queue.
        if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int threads = 6, rounds = 4, frames = 240;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        int v = std::atoi(argv[i + 1]);
        if (a == "--threads")
            threads = v;
        else if (a == "--rounds")
            rounds = v;
        else if (a == "--frames")
            frames = v;
    }
    engine::setLogToStderr(false);
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::vector<std::thread> host;
    // The host's threads run from before the first start to after the last stop.
    for (int t = 0; t < threads; ++t) host.emplace_back(hammer, t, std::ref(stop), std::ref(calls));
    for (int round = 0; round < rounds; ++round) {
        lumi::SessionOptions options;
        options.headless = true;
        options.packDir = LUMI_ASSETS_DIR;
        lumi::GameSession session(options);
        session.launch();
        for (int f = 0; f < frames; ++f) {
            session.frames(1);
            if (f % 50 == 0) lumi_bridge_ResumeView();  // the main thread calls in too
        }
    }
    stop.store(true);
    for (std::thread& t : host) t.join();
    std::printf("host_threads: %d threads, %d start-stop rounds, %ld host calls\n", threads, rounds,
                calls.load());
    return 0;
}
