#pragma once
// The run's one seeded random source, so a headless race replays exactly.

#include <cstdint>
#include <random>

namespace platform {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed) {
    seed_ = seed;
    engine_.seed(seed);
  }
  uint64_t seed() const { return seed_; }

  // Both ends included.
  float range(float min, float max);
  // The top is excluded; an empty range returns min.
  int range(int min, int maxExclusive);
  // In [0, 1].
  float value() { return range(0.0f, 1.0f); }

 private:
  uint64_t seed_ = 1;
  std::mt19937_64 engine_;
};

}  // namespace platform
