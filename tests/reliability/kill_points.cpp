// The kill-point test: the settings writer is killed (SIGKILL) at random moments while it saves,
// again and again, and every next launch must find the old or the new file whole: it reads as
// JSON, every key holds the same generation, and the store opens it without setting anything
// aside as damaged.
//
//   kill_points WRITER [--points N] [--seed N] [--torn]
//
// --torn runs the writer with its planted torn write; the test must then fail.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/storage/settings_store.h"

namespace fs = std::filesystem;

namespace {

// "" when the file is whole (or not written yet), else what is wrong with it.
std::string judge(const std::string& path, int& generation) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return "not a whole JSON document (" + std::to_string(text.str().size()) + " bytes)";
    if (!doc.contains("generation")) return "no generation";
    generation = doc["generation"]["value"].get<int>();
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.value()["value"] != generation) return "key " + it.key() + " is of another generation";
    engine::SettingsStore store;
    store.open(path);
    if (fs::exists(path + ".damaged")) return "the store found it damaged";
    if (store.getIntegerForKey("generation", -1) != generation) return "the store reads another generation";
    store.open("");
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kill_points WRITER [--points N] [--seed N] [--torn]\n");
        return 2;
    }
    const std::string writer = argv[1];
    int points = 200;
    unsigned seed = 1;
    bool torn = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--points" && i + 1 < argc)
            points = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (a == "--torn")
            torn = true;
    }
    engine::setLogToStderr(false);

    std::string pattern = (fs::temp_directory_path() / "lumi-kill-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 2;
    const std::string folder = pattern;
    const std::string file = folder + "/settings.json";
    std::mt19937 random(seed);
    int lastGeneration = 0;
    int advanced = 0;
    int failures = 0;
    for (int point = 0; point < points; ++point) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return 2;
        pid_t pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], 1);
            close(pipeFds[0]);
            if (torn)
                execl(writer.c_str(), writer.c_str(), file.c_str(), "--torn", static_cast<char*>(nullptr));
            else
                execl(writer.c_str(), writer.c_str(), file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        char ready[8] = {};
        ssize_t got = read(pipeFds[0], ready, sizeof ready - 1);  // the writer has read the file
        close(pipeFds[0]);
        if (got <= 0) {
            std::fprintf(stderr, "kill_points: the writer did not start\n");
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 2;
        }
        // Anywhere from the first write's start to a few dozen writes in.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(random)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);

        int generation = lastGeneration;
        std::string problem = judge(file, generation);
        if (problem.empty() && generation < lastGeneration) problem = "an older generation came back";
        if (!problem.empty()) {
            std::fprintf(stderr, "kill_points: point %d (seed %u): %s\n", point, seed, problem.c_str());
            ++failures;
            std::error_code ec;
            fs::remove(file, ec);  // start over from nothing
            fs::remove(file + ".damaged", ec);
            lastGeneration = 0;
            continue;
        }
        if (generation > lastGeneration) ++advanced;
        lastGeneration = generation;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    std::printf("kill_points: %d kill points, %d found a newer file, last generation %d, %d torn\n", points,
                advanced, lastGeneration, failures);
    return failures == 0 ? 0 : 1;
}
