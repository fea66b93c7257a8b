// One libFuzzer program per target: LUMI_FUZZ_TARGET names which (see fuzz_targets.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "fuzz_targets.h"

namespace {
const reliability::FuzzTarget* g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);  // every rejected input logs; millions of lines help nobody
    g_target = reliability::findFuzzTarget(LUMI_FUZZ_TARGET);
    if (!g_target) {
        std::fprintf(stderr, "no fuzz target named %s\n", LUMI_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_target->run(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
