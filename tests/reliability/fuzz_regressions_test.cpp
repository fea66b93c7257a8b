// Every input that ever crashed a fuzz target, replayed through the same target on every build:
// tests/fixtures/fuzz/<target>/ holds them (and the faults found from outside before the fuzzers
// were part of the project).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/director.h"
#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, EveryKeptInputRunsCleanly) {
    const fs::path root = fs::path(LUMI_FIXTURES_DIR) / "fuzz";
    int cases = 0;
    for (const reliability::FuzzTarget& target : reliability::fuzzTargets()) {
        const fs::path folder = root / target.name;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            engine::Director::instance().reset();
            target.run(bytes.str());  // a crash, an abort or a sanitizer report fails the suite
            ++cases;
        }
    }
    EXPECT_GT(cases, 0) << "no regression inputs under " << root;
}

}  // namespace
