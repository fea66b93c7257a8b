#include "engine/core/random.h"

namespace engine {

// PCG32 (O'Neill): small, fast, good statistical quality and identical on every platform.
void Random::setSeed(uint32_t seed) {
    seed_ = seed;
    state_ = 0;
    next();
    state_ += 0x853c49e6748fea9bULL + seed;
    next();
}

uint32_t Random::next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

}  // namespace engine
