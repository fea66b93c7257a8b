// Which displays a windowed run finds, against real listening sockets: a Wayland socket in a
// temporary folder and an X server's TCP port on this machine.

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "desktop/display_check.h"
#include "support/temp_folder.h"

namespace {

using lumi::checkDisplay;
using lumi::DisplayCheck;

// A socket that accepts connections (the kernel completes them in the backlog) until destroyed.
struct Listener {
    int fd = -1;
    ~Listener() {
        if (fd >= 0) close(fd);
    }
};

bool listenUnix(Listener& l, const std::string& path) {
    l.fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    return l.fd >= 0 && bind(l.fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
           listen(l.fd, 8) == 0;
}

// Listens on 127.0.0.1 at a free port above 6000; the X display number is the port - 6000.
int listenX(Listener& l) {
    l.fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(addr);
    if (l.fd < 0 || bind(l.fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(l.fd, 8) != 0 || getsockname(l.fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
        return -1;
    const int port = ntohs(addr.sin_port);
    return port > 6000 ? port - 6000 : -1;
}

TEST(DisplayCheck, FindsTheDisplayThatAnswersAndPinsItsDriver) {
    lumi::testing::TempFolder tmp;
    Listener wayland, x;
    ASSERT_TRUE(listenUnix(wayland, tmp.file("wayland-lumi")));
    const int n = listenX(x);
    ASSERT_GT(n, 0);
    const std::string liveX = "127.0.0.1:" + std::to_string(n) + ".0";
    const std::string deadX = ":4242";
    const std::string runtime = tmp.path;

    struct Case {
        std::map<std::string, std::string> env;
        bool ok;
        std::string driver;
        std::string message;
    };
    const std::string none = lumi::kNoDisplayMessage;
    const Case cases[] = {
        {{}, false, "", none},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false, "", none},
        {{{"DISPLAY", deadX}}, false, "", none},
        {{{"DISPLAY", "nonsense"}}, false, "", none},
        {{{"DISPLAY", liveX}}, true, "x11", ""},
        {{{"DISPLAY", "tcp/" + liveX}}, true, "x11", ""},
        // Wayland by its name under XDG_RUNTIME_DIR, or by its full path; a name with no runtime
        // folder to find it in is no display.
        {{{"WAYLAND_DISPLAY", "wayland-lumi"}, {"XDG_RUNTIME_DIR", runtime}}, true, "wayland", ""},
        {{{"WAYLAND_DISPLAY", tmp.file("wayland-lumi")}}, true, "wayland", ""},
        {{{"WAYLAND_DISPLAY", "wayland-lumi"}}, false, "", none},
        {{{"DISPLAY", deadX}, {"WAYLAND_DISPLAY", "wayland-lumi"}, {"XDG_RUNTIME_DIR", runtime}},
         true,
         "wayland",
         ""},
        // Both: X first, as SDL itself would choose.
        {{{"DISPLAY", liveX}, {"WAYLAND_DISPLAY", "wayland-lumi"}, {"XDG_RUNTIME_DIR", runtime}},
         true,
         "x11",
         ""},
        // A driver asked for by name narrows the look to its own display.
        {{{"SDL_VIDEODRIVER", "x11"}, {"WAYLAND_DISPLAY", "wayland-lumi"}, {"XDG_RUNTIME_DIR", runtime}},
         false,
         "",
         none},
        {{{"SDL_VIDEODRIVER", "wayland"}, {"DISPLAY", liveX}}, false, "", none},
        {{{"SDL_VIDEODRIVER", "wayland"}, {"DISPLAY", liveX}, {"WAYLAND_DISPLAY", tmp.file("wayland-lumi")}},
         true,
         "wayland",
         ""},
        // Drivers that show no window are refused, with or without a display.
        {{{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", liveX}},
         false,
         "",
         "SDL_VIDEODRIVER=offscreen opens no window: unset it, or use --headless"},
        {{{"SDL_VIDEODRIVER", "dummy"}, {"DISPLAY", liveX}},
         false,
         "",
         "SDL_VIDEODRIVER=dummy opens no window: unset it, or use --headless"},
        {{{"SDL_VIDEODRIVER", "offscreen"}}, false, "", none},
        // Any other driver is SDL's to try (a console's kmsdrm needs neither variable).
        {{{"SDL_VIDEODRIVER", "kmsdrm"}}, true, "", ""},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& [k, v] : c.env) trace += k + "=" + v + " ";
        SCOPED_TRACE(trace);
        const DisplayCheck got = checkDisplay([&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(got.ok, c.ok);
        EXPECT_EQ(got.driver, c.driver);
        EXPECT_EQ(got.message, c.message);
    }
}

TEST(DisplayCheck, BadDisplayNamesAreNoServer) {
    for (const char* name : {"", ":", "host:", ":x", ":0x", ":99999999", "localhost:65000", "no-colon"})
        EXPECT_FALSE(lumi::xServerAnswers(name)) << name;
}

}  // namespace
