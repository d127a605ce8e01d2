// Self-play on the rule core: a run's figures depend on its seed alone, not
// on the number of threads; the levels are ordered as they should be on a
// small seeded run.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "battle/ai/SelfPlay.h"
#include "battle/rules/Perft.h"
#include "tests/Sanitized.h"

using namespace ai;

namespace {

// The player halves of the fixed openings, as layout rows (front row first).
std::vector<rules::SideLayout> Layouts() {
    std::vector<rules::SideLayout> out;
    for (const rules::BoardState& state : rules::PerftOpenings()) {
        rules::SideLayout layout{};
        for (int r = 0; r < rules::kHalfRows; ++r)
            for (int x = 0; x < rules::kWidth; ++x)
                layout[static_cast<unsigned>(r)][static_cast<unsigned>(x)] =
                    static_cast<std::int32_t>(state.At(rules::IndexOf(x, rules::kHalfRows + r)).id);
        out.push_back(layout);
    }
    return out;
}

SelfPlayOptions Config(Level player, Level opponent, int matches, bool skills,
                       std::uint64_t seed = 5) {
    SelfPlayOptions o;
    o.matches = matches;
    o.player = player;
    o.opponent = opponent;
    o.skills = skills;
    o.seed = seed;
    o.layouts = Layouts();
    return o;
}

std::int64_t Wins(const SelfPlayResult& r, Winner w) {
    std::int64_t n = 0;
    for (const MatchSummary& m : r.matches) n += m.winner == w;
    return n;
}

}  // namespace

TEST(SelfPlayRunTest, TheTableDependsOnTheSeedNotOnTheThreads) {
    for (const auto& [player, opponent, matches] : {std::tuple{Level::Random, Level::Random, 300},
                                                    std::tuple{Level::Greedy, Level::Hard, 12}}) {
        SelfPlayOptions one = Config(player, opponent, matches, true);
        SelfPlayOptions four = one;
        four.jobs = 4;
        const SelfPlayResult a = RunSelfPlay(one);
        const SelfPlayResult b = RunSelfPlay(four);
        SelfPlayResult bAsOne = b;
        bAsOne.options.jobs = 1;
        EXPECT_EQ(SelfPlayTable(a), SelfPlayTable(bAsOne));
        std::ostringstream csvA, csvB;
        WriteSelfPlayCsv(a, csvA);
        WriteSelfPlayCsv(b, csvB);
        EXPECT_EQ(csvA.str(), csvB.str());
        // Another seed plays other matches.
        SelfPlayOptions other = one;
        other.seed = 6;
        EXPECT_NE(SelfPlayTable(RunSelfPlay(other)), SelfPlayTable(a));
    }
}

TEST(SelfPlayRunTest, EveryMatchEndsAndTheCsvHasOneRowEach) {
    const SelfPlayResult r = RunSelfPlay(Config(Level::Random, Level::Random, 50, true));
    std::ostringstream csv;
    WriteSelfPlayCsv(r, csv);
    std::istringstream lines(csv.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("seed,winner,moves", 0), 0u);
    int rows = 0;
    while (std::getline(lines, line)) {
        ++rows;
        EXPECT_TRUE(line.find(",player,") != std::string::npos ||
                    line.find(",opponent,") != std::string::npos ||
                    line.find(",none,") != std::string::npos)
            << line;
    }
    EXPECT_EQ(rows, 50);
    for (const MatchSummary& m : r.matches) {
        EXPECT_GT(m.moves, 0);
        if (m.winner == Winner::Player) {
            EXPECT_GE(m.gold, 290);
            EXPECT_LE(m.gold, 309);
        } else {
            EXPECT_EQ(m.gold, 0);
        }
    }
}

// The csv's last column tells how each match ended, so a loss can be put
// down to a move or to a skill's draw.
TEST(SelfPlayRunTest, TheCsvSaysHowEachMatchEnded) {
    for (const bool skills : {true, false}) {
        SCOPED_TRACE(skills ? "skills" : "classic");
        SelfPlayOptions o = Config(Level::Random, Level::Random, 200, skills);
        o.moveCap = skills ? 120 : 400;  // a few matches reach it
        const SelfPlayResult r = RunSelfPlay(o);
        std::ostringstream csv;
        WriteSelfPlayCsv(r, csv);
        std::istringstream lines(csv.str());
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, "seed,winner,moves,fights,gold,end");
        std::map<std::string, int> ends;
        for (const MatchSummary& m : r.matches) {
            ASSERT_TRUE(std::getline(lines, line));
            const std::string end = line.substr(line.rfind(',') + 1);
            EXPECT_EQ(end, EndName(m.end, m.endSkill));
            ++ends[end];
            EXPECT_EQ(m.winner == Winner::None, m.end == MatchEnd::Cap) << line;
            if (m.end == MatchEnd::Cap) {
                EXPECT_EQ(m.moves, o.moveCap) << line;
            }
            if (!skills) {
                EXPECT_TRUE(m.end != MatchEnd::Skill && m.end != MatchEnd::SkillPieceMove) << line;
            }
        }
        // Two random sides mostly end when one has nothing left that moves.
        EXPECT_GT(ends["cap"], 0);
        EXPECT_GT(ends["stuck"], 0);
        if (skills) {
            // The tsar bomb's blasts and the pieces skills put down end matches.
            EXPECT_GT(ends["ShaHuangZhaDan"], 0);
            EXPECT_GT(ends["skill-piece"], 0);
        }
    }
}

// Seeded small runs: 困难 beats the random opponent clearly, in classic play
// and with the skills (whose draws decide many matches on their own), from
// either seat.
TEST(SelfPlayRunTest, HardBeatsRandom) {
    const SelfPlayResult classic = RunSelfPlay(Config(Level::Random, Level::Hard, 30, false));
    EXPECT_GE(Wins(classic, Winner::Opponent), 27);
    // 34 of these 40 (the search before the skills were weighed: 29).
    const SelfPlayResult skills = RunSelfPlay(Config(Level::Hard, Level::Random, 40, true));
    EXPECT_GE(Wins(skills, Winner::Player), 32);
}

// With the skills, in the computer's seat against greedy: 253 of these 300,
// and 16 lost to a piece a skill put on the board; the search that did not
// weigh the skills won 230 and lost 32 that way. Under the sanitizers (some
// fifty times slower) the first 60 of them: 48 won, 4 lost that way.
TEST(SelfPlayRunTest, HardHoldsItsFlagAgainstTheSkills) {
    SelfPlayOptions o = Config(Level::Greedy, Level::Hard, kSanitized ? 60 : 300, true, 11);
    o.jobs = 4;
    const SelfPlayResult r = RunSelfPlay(o);
    int lostToSkillPieces = 0;
    for (const MatchSummary& m : r.matches)
        lostToSkillPieces += m.winner == Winner::Player && m.end == MatchEnd::SkillPieceMove;
    EXPECT_GE(Wins(r, Winner::Opponent), kSanitized ? 45 : 245);
    EXPECT_LE(lostToSkillPieces, kSanitized ? 6 : 24);
}

// Seeded runs in classic play: 大师 in the computer's seat beats 困难 by a
// clear margin. The earlier 大师 (its capture search letting the other side
// see its kinds) won 239 to 160 over two runs of 200 on these seeds; this
// one wins 262 to 129 there and 134 to 63 on the two runs of 100 kept here.
// Under the sanitizers (some fifty times slower: two and a half minutes for
// the first 40 of each, 52 to 27) the margin is left to the other builds;
// FairnessTest runs the same search there.
TEST(SelfPlayRunTest, MasterBeatsHardInClassicPlay) {
    if (kSanitized) GTEST_SKIP() << "a margin of whole matches; measured in the other builds";
    std::int64_t master = 0;
    std::int64_t hard = 0;
    for (std::uint64_t seed : {1, 2}) {
        SelfPlayOptions o = Config(Level::Hard, Level::Master, 100, false, seed);
        o.jobs = 4;
        const SelfPlayResult r = RunSelfPlay(o);
        master += Wins(r, Winner::Opponent);
        hard += Wins(r, Winner::Player);
    }
    EXPECT_GE(master, 125);
    EXPECT_GE(master - hard, 55);
}

TEST(SelfPlayRunTest, WilsonIntervalHoldsTheRate) {
    const auto ci = WilsonInterval(50, 100);
    EXPECT_NEAR(ci[0], 0.404, 0.001);
    EXPECT_NEAR(ci[1], 0.596, 0.001);
    EXPECT_EQ(WilsonInterval(0, 0)[1], 0.0);
    EXPECT_GT(WilsonInterval(0, 10)[1], 0.2);
}
