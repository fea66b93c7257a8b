// The victim of the kill-point test: a copy of the game's settings store that, launched on a
// file, reads the generation it holds and then writes generation after generation (every key
// carries it) until it is killed.
//
//   settings_writer FILE [--torn]
//
// --torn is the planted fault: the file is rewritten in place, in two halves, the way a careless
// save would. The kill-point test must catch it.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/storage/settings_store.h"

namespace {

constexpr int kKeys = 200;

void tornWrite(const std::string& path, const engine::SettingsStore& store) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, entry] : store.entries())
        doc[key] = {{"type", "int"}, {"value", std::get<int>(entry.value)}};
    const std::string text = doc.dump(2);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const size_t half = text.size() / 2;
    ssize_t a = ::write(fd, text.data(), half);
    ::usleep(200);
    ssize_t b = ::write(fd, text.data() + half, text.size() - half);
    (void)a;
    (void)b;
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: settings_writer FILE [--torn]\n");
        return 2;
    }
    const std::string path = argv[1];
    const bool torn = argc > 2 && std::strcmp(argv[2], "--torn") == 0;
    engine::setLogToStderr(false);
    engine::SettingsStore& store = engine::SettingsStore::instance();
    store.open(path);
    int generation = store.getIntegerForKey("generation", 0);
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    for (;;) {
        ++generation;
        for (int k = 0; k < kKeys; ++k) store.setIntegerForKey("key" + std::to_string(k), generation);
        store.setIntegerForKey("generation", generation);
        if (torn)
            tornWrite(path, store);
        else
            store.flush();
    }
}
