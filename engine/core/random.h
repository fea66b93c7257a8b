#pragma once
// The one random source of the game. Seeded, so a headless run with the same seed and inputs is
// the same every time. The game's "random choice" is next() % count.

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint32_t seed = 1) { setSeed(seed); }
    void setSeed(uint32_t seed);
    uint32_t seed() const { return seed_; }
    // Uniform over the full 32-bit range.
    uint32_t next();
    // Uniform in [0, count); 0 when count is 0.
    uint32_t below(uint32_t count) { return count == 0 ? 0 : next() % count; }
    // Uniform in [0, 1).
    double unit() { return next() / 4294967296.0; }
    // Uniform in [-1, 1] (particle variances).
    float minusOneToOne() { return static_cast<float>(unit() * 2.0 - 1.0); }

private:
    uint32_t seed_ = 1;
    uint64_t state_ = 0;
};

}  // namespace engine
