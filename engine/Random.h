#pragma once
// The one random source of the game. Seedable so that tests and seeded runs
// replay exactly; every call states its bounds.
#include <cstdint>

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);
    // Uniform integer in [lo, hi], both ends included. lo > hi returns lo.
    static int Int(int lo, int hi);
    // Uniform float in [0, 1].
    static float Value();
    // Uniform float in [lo, hi].
    static float Range(float lo, float hi);
};

}  // namespace engine
