#include "engine/Random.h"

#include <random>

namespace engine {
namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 e(std::random_device{}());
    return e;
}
}  // namespace

void Random::Seed(uint64_t seed) { Engine().seed(seed); }

int Random::Int(int lo, int hi) {
    if (lo >= hi) return lo;
    // Own reduction instead of std::uniform_int_distribution: identical draws
    // on every standard library, so seeded fingerprints stay stable.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = Engine()();
    } while (r >= limit);
    return static_cast<int>(lo + static_cast<int64_t>(r % span));
}

float Random::Value() {
    return static_cast<float>(static_cast<double>(Engine()() >> 11) /
                              static_cast<double>((1ull << 53) - 1));
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

}  // namespace engine
