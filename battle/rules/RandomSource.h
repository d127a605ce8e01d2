#pragma once
// The random draws the rules make, passed in so that the rules hold no hidden
// state: the game passes its random source, a test or a replay a seeded
// stream of its own.
#include <array>
#include <cstdint>
#include <random>
#include <utility>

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

namespace random_detail {

// One draw below Span by rejection, the bound a constant: the two divisions
// become multiplications, and the values are those of the general reduction.
template <std::uint64_t Span>
std::uint64_t Below(std::mt19937_64& engine) {
    constexpr std::uint64_t limit = UINT64_MAX - UINT64_MAX % Span;
    std::uint64_t r;
    do {
        r = engine();
    } while (r >= limit);
    return r % Span;
}

using BelowFn = std::uint64_t (*)(std::mt19937_64&);
// The spans the rules draw from (a list of the board's points at most).
inline constexpr std::uint64_t kConstantSpans = 64;

template <std::size_t... I>
constexpr std::array<BelowFn, sizeof...(I)> BelowTable(std::index_sequence<I...>) {
    return {&Below<I + 1>...};
}
inline constexpr auto kBelow = BelowTable(std::make_index_sequence<kConstantSpans>{});

}  // namespace random_detail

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
        if (span <= random_detail::kConstantSpans) {
            return static_cast<int>(
                lo + static_cast<std::int64_t>(random_detail::kBelow[span - 1](engine_)));
        }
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

// A cheap seeded stream for those who draw millions of times and replay
// nothing from a seed of the game (searches, self-play statistics,
// benchmarks): a SplitMix64 sequence reduced by multiplication, unbiased.
// Its draws are not the game's: a match that must replay from the game's
// seed draws from the game's source (and a recorded match replays its
// recorded draws whatever made them).
class FastRandom final : public RandomSource {
public:
    explicit FastRandom(std::uint64_t seed = 0) : state_(seed) {}
    void Seed(std::uint64_t seed) { state_ = seed; }

    int Int(int lo, int hi) override {
        if (lo >= hi) return lo;
        const std::uint64_t span =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
        // Multiply-shift of a 32-bit draw (a span of ints is at most 2^32);
        // the few low products that would favour some values are drawn again.
        std::uint64_t product = (Next() >> 32) * span;
        if (static_cast<std::uint32_t>(product) < span) {
            const std::uint64_t threshold = ((std::uint64_t{1} << 32) - span) % span;
            while (static_cast<std::uint32_t>(product) < threshold) product = (Next() >> 32) * span;
        }
        return static_cast<int>(lo + static_cast<std::int64_t>(product >> 32));
    }

    float Value() override {
        return static_cast<float>(static_cast<double>(Next() >> 11) /
                                  static_cast<double>((1ull << 53) - 1));
    }

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

}  // namespace rules
