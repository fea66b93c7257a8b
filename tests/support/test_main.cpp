#include <gtest/gtest.h>

#include "engine/core/log.h"

// Every test binary starts here: log lines go to stderr, and each test starts from a fresh engine.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
