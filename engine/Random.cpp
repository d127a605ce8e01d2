#include "engine/Random.h"

#include <random>
#include <sstream>

namespace engine {
namespace {
struct Streams {
    Streams() : seed(std::random_device{}()), run(seed), match(seed), looks(LooksSeed(seed)) {}
    // Apart from the run's seed, so looks do not repeat the run's draws.
    static uint64_t LooksSeed(uint64_t seed) { return seed ^ 0x9e3779b97f4a7c15ull; }
    uint64_t seed;
    std::mt19937_64 run;
    std::mt19937_64 match;
    std::mt19937_64 looks;
    uint64_t matchesBegun = 0;
    uint64_t activeMatch = 0;  // its token; 0 outside a match
    uint64_t lastToken = 0;    // never reset, so old tokens stay stale
};

Streams& S() {
    static Streams s;
    return s;
}

std::mt19937_64& Engine() {
    Streams& s = S();
    return s.activeMatch != 0 ? s.match : s.run;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    Streams& s = S();
    s.seed = seed;
    s.run.seed(seed);
    s.match.seed(seed);
    s.looks.seed(Streams::LooksSeed(seed));
    s.matchesBegun = 0;
}

uint64_t Random::BeginMatch() {
    Streams& s = S();
    s.match.seed(s.seed + s.matchesBegun);
    ++s.matchesBegun;
    s.activeMatch = ++s.lastToken;
    return s.activeMatch;
}

void Random::EndMatch(uint64_t token) {
    Streams& s = S();
    if (token != 0 && token == s.activeMatch) s.activeMatch = 0;
}

bool Random::InMatch() { return S().activeMatch != 0; }

std::string Random::MatchStreamState() {
    std::ostringstream out;
    out << S().match;
    return out.str();
}

bool Random::RestoreMatchStream(const std::string& text) {
    std::istringstream in(text);
    std::mt19937_64 engine;
    in >> engine;
    if (in.fail()) return false;
    in >> std::ws;
    if (!in.eof()) return false;
    S().match = engine;
    return true;
}

namespace {
int IntOf(std::mt19937_64& engine, int lo, int hi) {
    if (lo >= hi) return lo;
    // Own reduction instead of std::uniform_int_distribution: identical draws
    // on every standard library, so seeded fingerprints stay stable.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = engine();
    } while (r >= limit);
    return static_cast<int>(lo + static_cast<int64_t>(r % span));
}

float ValueOf(std::mt19937_64& engine) {
    return static_cast<float>(static_cast<double>(engine() >> 11) /
                              static_cast<double>((1ull << 53) - 1));
}
}  // namespace

int Random::Int(int lo, int hi) { return IntOf(Engine(), lo, hi); }

float Random::Value() { return ValueOf(Engine()); }

int Random::LookInt(int lo, int hi) { return IntOf(S().looks, lo, hi); }

float Random::LookValue() { return ValueOf(S().looks); }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

}  // namespace engine
