#pragma once
// The random draws the rules make, passed in so that the rules hold no hidden
// state: the game passes its random source, a test or a replay a seeded
// stream of its own.
#include <cstdint>
#include <random>

namespace rules {

// Uniform draws with stated bounds. Int(lo, hi) includes both ends and, like
// the game's source, draws nothing when lo >= hi (it returns lo), so a list of
// one item costs no draw.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int Int(int lo, int hi) = 0;
    // Uniform in [0, 1].
    virtual float Value() = 0;
};

// A seeded stream: the same generator and the same reduction as the game's
// own source, so a stream seeded with N draws exactly what the game seeded
// with N draws.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed = 0) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }

    int Int(int lo, int hi) override {
        if (lo >= hi) return lo;
        const std::uint64_t span =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        std::uint64_t r;
        do {
            r = engine_();
        } while (r >= limit);
        return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
    }

    float Value() override {
        return static_cast<float>(static_cast<double>(engine_() >> 11) /
                                  static_cast<double>((1ull << 53) - 1));
    }

private:
    std::mt19937_64 engine_;
};

}  // namespace rules
