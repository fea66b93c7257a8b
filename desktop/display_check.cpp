/*
 * Finds out whether a display server accepts connections, and which SDL video driver fits it.
 * checkDisplay() reads the environment through the function it is given, tries X first and Wayland
 * only when X gave no answer, and returns either a driver or a message. Both probes end in a
 * socket connection that is closed at once without speaking the display's protocol, so a yes means
 * that something is listening, not that it will accept this user.
 */
#include "desktop/display_check.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace lumi {
namespace {

// How long a display on another machine may take to answer.
constexpr int kConnectTimeoutMs = 3000;

// Connects a unix socket at `path` (a leading '\0' for Linux's abstract names).
bool unixSocketAnswers(const std::string& path) {
    sockaddr_un addr{};
    // The path must be shorter than sun_path, so that the zeroed structure still leaves a zero
    // byte after it.
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Counts only the bytes in use. In an abstract name every counted byte belongs to the name, so
    // passing the whole structure's size would look for a different socket.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0;
    close(fd);
    return ok;
}

bool tcpAnswers(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool ok = false;
    // Stops at the first address that answers. The time limit is per address: two silent ones can
    // take 2 x 3000 = 6000 ms.
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        // Non-blocking, so connect() returns at once and poll() sets the time limit.
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof(error);
            // A refused connection also wakes poll(), so SO_ERROR has to tell success from
            // failure. A timeout makes poll() return 0, which counts as no answer.
            ok = poll(&p, 1, kConnectTimeoutMs) == 1 &&
                 getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        close(fd);
    }
    freeaddrinfo(found);
    return ok;
}

const char* value(const std::function<const char*(const char*)>& env, const char* name) {
    const char* v = env(name);
    return v && *v ? v : nullptr;
}

}  // namespace

// "tcp/box:1.0" gives protocol "tcp", host "box" and number "1", so port 6001 is tried. ":0" has
// no host and leads to the local socket X0.
bool xServerAnswers(const std::string& display) {
    std::string name = display;
    // "unix/host:0", "tcp/host:0": the protocol comes first.
    std::string protocol;
    if (const size_t slash = name.find('/'); slash != std::string::npos && slash < name.find(':')) {
        protocol = name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    // The last colon, so a host that contains colons stays whole: "::1:0" is host "::1", display
    // 0.
    const size_t colon = name.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = name.substr(0, colon);
    const std::string rest = name.substr(colon + 1);
    const std::string number = rest.substr(0, rest.find('.'));
    // Five digits at most keep std::stoi in range, since 99999 fits an int.
    if (number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = std::stoi(number);
    if (protocol != "tcp" && (host.empty() || host == "unix")) {
        const std::string socketPath = "/tmp/.X11-unix/X" + number;
        // The abstract name is tried first, then the socket file. The zero byte is added as a
        // one-character string because a literal would end at it.
        return unixSocketAnswers(std::string(1, '\0') + socketPath) || unixSocketAnswers(socketPath);
    }
    // The highest display is 59535, which gives port 65535.
    if (n > 65535 - 6000) return false;
    return tcpAnswers(host, 6000 + n);
}

bool waylandAnswers(const std::string& name, const char* runtimeDir) {
    if (name.empty()) return false;
    if (name[0] == '/') return unixSocketAnswers(name);
    if (!runtimeDir || !*runtimeDir) return false;
    return unixSocketAnswers(std::string(runtimeDir) + "/" + name);
}

DisplayCheck checkDisplay(const std::function<const char*(const char*)>& env) {
    DisplayCheck out;
    const char* forced = value(env, "SDL_VIDEODRIVER");
    const std::string driver = forced ? forced : "";
    const bool invisible = driver == "offscreen" || driver == "dummy";
    if (!driver.empty() && !invisible && driver != "x11" && driver != "wayland") {
        out.ok = true;  // SDL's own choice of a driver we do not know how to look for
        return out;
    }
    const char* display = value(env, "DISPLAY");
    const char* wayland = value(env, "WAYLAND_DISPLAY");
    // An invisible driver does not narrow the search, so both kinds of display are still tried.
    const bool x = driver != "wayland" && display && xServerAnswers(display);
    const bool w = !x && driver != "x11" && wayland && waylandAnswers(wayland, value(env, "XDG_RUNTIME_DIR"));
    if (!x && !w) {
        out.message = kNoDisplayMessage;
        return out;
    }
    // Tested after the search, so a run with no display at all gets the no-display message instead
    // of this one.
    if (invisible) {
        out.message = "SDL_VIDEODRIVER=" + driver + " opens no window: unset it, or use --headless";
        return out;
    }
    out.ok = true;
    out.driver = x ? "x11" : "wayland";
    return out;
}

}  // namespace lumi
