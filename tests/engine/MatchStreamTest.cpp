// The match stream kept as text and set again: a resumed match draws what
// the match that was never left draws, from the short form (seed and draws)
// and from the whole engine state that older profiles hold; a text it did
// not write is refused and changes nothing.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Random.h"

using engine::Random;

namespace {

std::vector<int> Draw(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(Random::Int(0, 1000000));
        out.push_back(static_cast<int>(Random::Value() * 1e6f));
    }
    return out;
}

struct InMatch {
    std::uint64_t token = Random::BeginMatch();
    ~InMatch() { Random::EndMatch(token); }
};

}  // namespace

TEST(MatchStreamTest, AKeptStreamDrawsOnAsTheStreamThatWasNeverLeft) {
    for (int drawnBefore : {0, 1, 37, 2000}) {
        Random::Seed(12);
        InMatch match;
        Draw(drawnBefore);
        const std::string kept = Random::MatchStreamState();
        EXPECT_LT(kept.size(), 64u) << "the short form";
        const std::vector<int> uninterrupted = Draw(40);
        // Another run, its stream elsewhere, then the kept state.
        Random::Seed(99);
        InMatch other;
        Draw(5);
        ASSERT_TRUE(Random::RestoreMatchStream(kept)) << kept;
        EXPECT_EQ(Draw(40), uninterrupted) << "after " << drawnBefore << " draws";
    }
}

TEST(MatchStreamTest, TheWholeEngineStateOfOlderProfilesStillRestores) {
    // What such a profile holds: the engine's own text of a stream that has drawn.
    std::mt19937_64 engine(4242);
    for (int i = 0; i < 77; ++i) engine();
    std::ostringstream text;
    text << engine;
    Random::Seed(1);
    InMatch match;
    ASSERT_TRUE(Random::RestoreMatchStream(text.str()));
    const std::vector<int> first = Draw(10);
    // Kept again after that, it is kept whole and goes on as well.
    const std::string again = Random::MatchStreamState();
    const std::vector<int> next = Draw(10);
    ASSERT_TRUE(Random::RestoreMatchStream(again));
    EXPECT_EQ(Draw(10), next);
    EXPECT_NE(first, next);
}

TEST(MatchStreamTest, ATextItDidNotWriteIsRefusedAndChangesNothing) {
    Random::Seed(5);
    InMatch match;
    Draw(3);
    const std::string before = Random::MatchStreamState();
    for (const char* bad : {"", "seed", "seed 1", "seed 1 draws", "seed 1 draws ", "seed x draws 2",
                            "seed 1 draws 2 ", "seed 1 draws 2x", "seed -1 draws 2",
                            "seed 1 draws -2", "seed 1  draws 2", "seed 1 draws 999999999999",
                            "seed 18446744073709551616 draws 1", "1 2 3", "junk"}) {
        EXPECT_FALSE(Random::RestoreMatchStream(bad)) << '"' << bad << '"';
        EXPECT_EQ(Random::MatchStreamState(), before) << '"' << bad << '"';
    }
}
