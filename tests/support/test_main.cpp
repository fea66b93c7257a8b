#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "support/drawn_scales.h"

// Every test binary starts here: log lines go to stderr, and each test starts from a fresh engine.
// With LUMI_DRAWN_SCALES set, the run also notes how large each picture is drawn (drawn_scales.h).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    lumi::testing::DrawnScales::startFromEnvironment();
    const int result = RUN_ALL_TESTS();
    lumi::testing::DrawnScales::finish();
    return result;
}
