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
    // Over the whole state after every move and every skill.
    std::uint64_t stateHash = 14695981039346656037ull;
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

// Everything a position holds: each cell with its uid, the flag records, the
// turn, the last kill, the kill tallies and the next uid.
void MixState(std::uint64_t& h, const BoardState& state) {
    for (int p = 0; p < kPoints; ++p) {
        const Piece& piece = state.At(p);
        Mix(h, static_cast<std::uint64_t>(piece.id) | static_cast<std::uint64_t>(piece.side) << 8 |
                   static_cast<std::uint64_t>(piece.isHide) << 16 |
                   static_cast<std::uint64_t>(piece.uid) << 24);
    }
    for (const FlagRecord& flag : state.flags) {
        Mix(h, static_cast<std::uint64_t>(flag.uid) |
                   static_cast<std::uint64_t>(static_cast<std::uint8_t>(flag.point)) << 16 |
                   static_cast<std::uint64_t>(flag.alive) << 24);
    }
    for (const KillTally& t : state.tallies) {
        Mix(h, static_cast<std::uint64_t>(t.kills) |
                   static_cast<std::uint64_t>(t.gongBingKillsZhaDan) << 16 |
                   static_cast<std::uint64_t>(t.siLingKills) << 32 |
                   static_cast<std::uint64_t>(t.zhaDanKills) << 48);
    }
    Mix(h, static_cast<std::uint64_t>(state.roundSide) |
               static_cast<std::uint64_t>(static_cast<std::uint8_t>(state.killPoint)) << 8 |
               static_cast<std::uint64_t>(state.killId) << 16 |
               static_cast<std::uint64_t>(state.NextUid()) << 32);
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
        MixState(out.stateHash, state);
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
        MixState(out.stateHash, state);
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

// One fingerprint of the whole state after every move and every skill of 60
// seeded matches (every skill at levels 1-5, the opponent's draws, fights,
// flags, tallies and uids), so any change of what the rules do, or of how
// many draws they make and in which order, shows here at once.
// To re-record after a deliberate change of the rules or of their draws:
// run  build/tests/test_rules --gtest_filter=MatchTest.SeededMatchStatesKeepTheirFingerprint
// and copy the measured values it prints into kMoves and kFingerprint; say in
// the commit (and the closing note) which change moved them and why.
TEST(MatchTest, SeededMatchStatesKeepTheirFingerprint) {
    constexpr int kMoves = 1750;
    constexpr std::uint64_t kFingerprint = 18419951580738920984ull;
    std::uint64_t fingerprint = 14695981039346656037ull;
    int moves = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        const MatchEnd match = PlayMatch(seed);
        ASSERT_EQ(match.fault, "") << "seed " << seed;
        Mix(fingerprint, match.stateHash);
        moves += match.moves;
    }
    char measured[96];
    std::snprintf(measured, sizeof measured, "measured: kMoves = %d, kFingerprint = %" PRIu64 "ull",
                  moves, fingerprint);
    EXPECT_EQ(moves, kMoves) << measured;
    EXPECT_EQ(fingerprint, kFingerprint) << measured;
}
