// Whole matches on the board state alone, skills included: no scene and no
// frames. Every move and every skill leaves a sound position, every match
// ends, and the same seed plays the same match.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "battle/rules/BoardState.h"
#include "battle/rules/Perft.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"
#include "battle/rules/Skills.h"

using namespace rules;

namespace {

struct MatchEnd {
    TurnEnd end = TurnEnd::None;
    int moves = 0;
    int fights = 0;
    std::uint64_t hash = 14695981039346656037ull;
    std::string fault;
};

void Mix(std::uint64_t& h, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
}

void MixPosition(std::uint64_t& h, const BoardState& state) {
    for (int p = 0; p < kPoints; ++p) {
        const Piece& piece = state.At(p);
        Mix(h, static_cast<std::uint64_t>(piece.id) | static_cast<std::uint64_t>(piece.side) << 8 |
                   static_cast<std::uint64_t>(piece.isHide) << 16);
    }
}

// Both sides move at random; the player picks a random skill (looting only
// after a kill), the opponent draws its own; levels 1-5 by the seed.
MatchEnd PlayMatch(std::uint64_t seed, int moveCap = 600) {
    SeededRandom random(seed);
    const auto openings = PerftOpenings();
    BoardState state = openings[seed % openings.size()];
    std::array<int, 8> levels{};
    for (int& level : levels) level = random.Int(1, 5);
    MatchEnd out;
    while (out.moves < moveCap) {
        const ChessSide side = state.roundSide;
        const Move move = RandomMove(state, side, random);
        if (!move) {
            out.fault = "the side to move cannot move";
            return out;
        }
        const MoveResult result = ApplyMove(state, move.from, move.to);
        ++out.moves;
        out.fights += result.fought;
        if (std::string f = Validate(state); !f.empty()) {
            out.fault = "after move " + std::to_string(out.moves) + ": " + f;
            return out;
        }
        SkillType skill;
        if (side == ChessSide::Self) {
            do {
                skill = static_cast<SkillType>(random.Int(0, SkillTypeCount - 1));
            } while (skill == SkillType::ChenHuoDaJie && state.killPoint == kNoPoint);
        } else {
            skill = DrawEnemySkill(state.killPoint != kNoPoint, random);
        }
        SkillChanges changes;
        ApplySkill(state, skill, levels[static_cast<std::size_t>(skill)], side, random, changes);
        if (std::string f = Validate(state); !f.empty()) {
            out.fault = "after skill " + std::string(SkillTypeName(skill)) + " of move " +
                        std::to_string(out.moves) + ": " + f;
            return out;
        }
        Mix(out.hash, static_cast<std::uint64_t>(move.from * 64 + move.to));
        Mix(out.hash, static_cast<std::uint64_t>(skill));
        MixPosition(out.hash, state);
        out.end = EndOfTurn(state);
        if (out.end != TurnEnd::None) {
            // The win's reward is drawn as the game draws it.
            if (out.end == TurnEnd::PlayerWins)
                Mix(out.hash, static_cast<std::uint64_t>(random.Int(290, 309)));
            return out;
        }
    }
    return out;
}

}  // namespace

TEST(MatchTest, SeededMatchesWithSkillsStaySoundAndEnd) {
    int wins = 0;
    int losses = 0;
    int fights = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        const MatchEnd match = PlayMatch(seed);
        ASSERT_EQ(match.fault, "") << "seed " << seed;
        ASSERT_NE(match.end, TurnEnd::None)
            << "seed " << seed << " did not end in " << match.moves << " moves";
        wins += match.end == TurnEnd::PlayerWins;
        losses += match.end == TurnEnd::PlayerLoses;
        fights += match.fights;
    }
    // Random play from both sides: each side wins a fair share.
    EXPECT_GT(wins, 50);
    EXPECT_GT(losses, 50);
    EXPECT_GT(fights, 300);
}

TEST(MatchTest, TheSameSeedPlaysTheSameMatch) {
    for (std::uint64_t seed : {5u, 17u, 123u}) {
        const MatchEnd a = PlayMatch(seed);
        const MatchEnd b = PlayMatch(seed);
        EXPECT_EQ(a.hash, b.hash) << seed;
        EXPECT_EQ(a.moves, b.moves) << seed;
        EXPECT_NE(a.hash, PlayMatch(seed + 1000).hash) << seed;
    }
}

// Seeded whole matches with skills, on the state alone: a change of any rule,
// skill or draw order changes a fingerprint. Measured once from the rules as
// they play; a deliberate change of the rules re-measures them.
TEST(MatchTest, SeededMatchesKeepTheirFingerprints) {
    const struct {
        std::uint64_t seed;
        int moves;
        std::uint64_t hash;
    } kGolden[] = {
        {1, 12, 517212393617416402ull},
        {2, 54, 13213782818962176974ull},
        {42, 10, 14551073634060656805ull},
        {977, 51, 3336564221278387715ull},
    };
    for (const auto& g : kGolden) {
        const MatchEnd match = PlayMatch(g.seed);
        EXPECT_EQ(match.moves, g.moves) << "seed " << g.seed;
        EXPECT_EQ(match.hash, g.hash) << "seed " << g.seed;
    }
}
