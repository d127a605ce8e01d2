#include "engine/Random.h"

#include <charconv>
#include <random>
#include <sstream>
#include <string_view>

namespace engine {
namespace {
// A stream that knows its seed and how far it has drawn: its state is those
// two numbers (a few bytes to keep, not the engine's 312 words), unless it
// was set from a whole engine state.
struct Stream {
    explicit Stream(uint64_t s) { Seed(s); }
    void Seed(uint64_t s) {
        engine.seed(s);
        seed = s;
        draws = 0;
        counted = true;
    }
    uint64_t operator()() {
        ++draws;
        return engine();
    }
    std::mt19937_64 engine;
    uint64_t seed = 0;
    uint64_t draws = 0;
    bool counted = true;
};

// A kept count larger than this is not one this game wrote (a match draws
// thousands); refused rather than spun through.
constexpr uint64_t kMaxKeptDraws = uint64_t{1} << 26;
constexpr const char* kCountedForm = "seed ";

struct Streams {
    Streams() : seed(std::random_device{}()), run(seed), match(seed), looks(LooksSeed(seed)) {}
    // Apart from the run's seed, so looks do not repeat the run's draws.
    static uint64_t LooksSeed(uint64_t seed) { return seed ^ 0x9e3779b97f4a7c15ull; }
    uint64_t seed;
    Stream run;
    Stream match;
    Stream looks;
    uint64_t matchesBegun = 0;
    uint64_t activeMatch = 0;  // its token; 0 outside a match
    uint64_t lastToken = 0;    // never reset, so old tokens stay stale
};

Streams& S() {
    static Streams s;
    return s;
}

Stream& Engine() {
    Streams& s = S();
    return s.activeMatch != 0 ? s.match : s.run;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    Streams& s = S();
    s.seed = seed;
    s.run.Seed(seed);
    s.match.Seed(seed);
    s.looks.Seed(Streams::LooksSeed(seed));
    s.matchesBegun = 0;
}

uint64_t Random::BeginMatch() {
    Streams& s = S();
    s.match.Seed(s.seed + s.matchesBegun);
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
    const Stream& m = S().match;
    if (m.counted)
        return kCountedForm + std::to_string(m.seed) + " draws " + std::to_string(m.draws);
    std::ostringstream out;
    out << m.engine;
    return out.str();
}

namespace {
// "seed S draws D", nothing else: both whole numbers of the range.
bool ParseCounted(const std::string& text, uint64_t& seed, uint64_t& draws) {
    const auto number = [&text](std::size_t& at, uint64_t& value) {
        const char* begin = text.data() + at;
        const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
        if (ec != std::errc{} || end == begin) return false;
        at += static_cast<std::size_t>(end - begin);
        return true;
    };
    std::size_t at = std::string_view(kCountedForm).size();
    if (!number(at, seed) || text.compare(at, 7, " draws ") != 0) return false;
    at += 7;
    return number(at, draws) && at == text.size();
}
}  // namespace

bool Random::RestoreMatchStream(const std::string& text) {
    if (text.rfind(kCountedForm, 0) == 0) {
        uint64_t seed = 0, draws = 0;
        if (!ParseCounted(text, seed, draws) || draws > kMaxKeptDraws) return false;
        Stream& m = S().match;
        m.Seed(seed);
        m.engine.discard(draws);
        m.draws = draws;
        return true;
    }
    std::istringstream in(text);
    std::mt19937_64 engine;
    in >> engine;
    if (in.fail()) return false;
    in >> std::ws;
    if (!in.eof()) return false;
    Stream& m = S().match;
    m.engine = engine;
    m.counted = false;
    return true;
}

namespace {
int IntOf(Stream& engine, int lo, int hi) {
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

float ValueOf(Stream& engine) {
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
