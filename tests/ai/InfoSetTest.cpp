// 大师 lets the other side answer only from what it may know of our pieces:
// what each side knows of its own pieces as the other sees them is exactly
// what the other side's observation holds, and a drawn belief never tells
// two hidden pieces apart.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "battle/ai/Ismcts.h"
#include "battle/ai/Observation.h"
#include "battle/rules/Perft.h"
#include "battle/rules/Rules.h"
#include "battle/rules/Skills.h"

using namespace rules;
using ai::KindBit;
using ai::Observer;

namespace {

void ExpectMirrored(const ai::Observation& owner, const ai::Observation& viewer,
                    const std::string& where) {
    for (int p = 0; p < kPoints; ++p) {
        EXPECT_EQ(owner.ownSeen[static_cast<unsigned>(p)],
                  viewer.other[static_cast<unsigned>(p)].kinds)
            << where << " point " << p;
    }
}

// Random plies with the skills as the game draws them, both observers
// following; stops at the end of the match.
template <class Check>
void PlayRandomly(BoardState& state, Observer& self, Observer& enemy, std::uint64_t seed, int plies,
                  Check check) {
    SeededRandom random(seed);
    for (int ply = 0; ply < plies; ++ply) {
        const ChessSide side = state.roundSide;
        const Move move = RandomMove(state, side, random);
        if (!move) return;
        const MoveResult result = ApplyMove(state, move.from, move.to);
        self.SeeMove(result, state);
        enemy.SeeMove(result, state);
        check("move " + std::to_string(ply));
        const bool haveKill = state.killPoint != kNoPoint;
        const SkillType skill =
            side == ChessSide::Self
                ? DrawOffer(haveKill, random)[static_cast<unsigned>(random.Int(0, 2))]
                : DrawEnemySkill(haveKill, random);
        SkillChanges changes;
        ApplySkill(state, skill, 3, side, random, changes);
        self.SeeSkill(side, skill, changes, state);
        enemy.SeeSkill(side, skill, changes, state);
        check("skill " + std::to_string(ply));
        const TurnEnd end = EndOfTurn(state);
        self.SeeTurn(state);
        enemy.SeeTurn(state);
        if (end != TurnEnd::None) return;
    }
}

int FindKind(const BoardState& state, ChessSide side, ChessID id, int after = -1) {
    for (int p = after + 1; p < kPoints; ++p) {
        if (state.At(p).side == side && state.At(p).id == id) return p;
    }
    return kNoPoint;
}

}  // namespace

// What one side's observer says the other side knows of its pieces is, point
// by point, what the other side's own observer holds: moves, fights, the
// flare, skill births and the charm narrow both alike.
TEST(ObserverTest, OwnPiecesAsTheOtherSideSeesThemMirrorItsObservation) {
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        BoardState state = PerftOpenings()[seed % PerftOpenings().size()];
        Observer self(state, ChessSide::Self);
        Observer enemy(state, ChessSide::Enemy);
        int narrowed = 0;
        PlayRandomly(state, self, enemy, seed, 150, [&](const std::string& where) {
            const std::string at = "seed " + std::to_string(seed) + " " + where;
            ExpectMirrored(self.Get(), enemy.Get(), at);
            ExpectMirrored(enemy.Get(), self.Get(), at);
            for (ai::KindSet kinds : enemy.Get().ownSeen) narrowed += kinds != ai::kAnyKind;
        });
        // The matches showed something; an observer that never narrows
        // its own pieces would pass the mirror only at the start.
        EXPECT_GT(narrowed, 0) << seed;
    }
}

// Two observations that differ only in which of two unshown own pieces is
// which draw the same belief for the same seed; what was shown stays, a
// piece that moved is no flag or landmine, and the belief holds one flag.
TEST(InfoSetTest, ABeliefNeverTellsTwoHiddenPiecesApart) {
    struct Case {
        ChessID first, second;
    };
    for (const Case& c :
         {Case{ChessID::SiLing, ChessID::PaiZhang}, Case{ChessID::JunQi, ChessID::DiLei},
          Case{ChessID::ZhaDan, ChessID::GongBing}}) {
        SCOPED_TRACE(std::string(ToString(c.first)) + " " + ToString(c.second));
        BoardState a = PerftOpenings()[1];
        const int first = FindKind(a, ChessSide::Enemy, c.first);
        const int second = FindKind(a, ChessSide::Enemy, c.second);
        ASSERT_NE(first, kNoPoint);
        ASSERT_NE(second, kNoPoint);
        BoardState b = a;
        Piece one = b.Take(first);
        Piece two = b.Take(second);
        std::swap(one.id, two.id);
        b.Put(first, one);
        b.Put(second, two);
        if (c.first == ChessID::JunQi) b.RecordFlag(second);

        Observer seenA(a, ChessSide::Enemy);
        Observer seenB(b, ChessSide::Enemy);
        for (const BoardState* s : {&a, &b}) ASSERT_EQ(Validate(*s), "");
        const ai::Observation& obsA = seenA.Get();
        const ai::Observation& obsB = seenB.Get();
        for (std::uint64_t seed = 0; seed < 20; ++seed) {
            SeededRandom ra(seed), rb(seed);
            const BoardState beliefA = ai::BelievedPosition(obsA, ra);
            const BoardState beliefB = ai::BelievedPosition(obsB, rb);
            int flags = 0;
            for (int p = 0; p < kPoints; ++p) {
                if (!obsA.own[static_cast<unsigned>(p)]) continue;
                EXPECT_EQ(beliefA.At(p).id, beliefB.At(p).id) << "seed " << seed << " point " << p;
                EXPECT_EQ(beliefA.At(p).side, ChessSide::Enemy);
                flags += beliefA.At(p).id == ChessID::JunQi;
            }
            EXPECT_EQ(flags, 1) << seed;
            EXPECT_EQ(Validate(beliefA), "");
        }
    }
}

// After a match's events the belief keeps every own piece the other side
// was shown and never makes one that moved a flag or a landmine.
TEST(InfoSetTest, ABeliefKeepsWhatWasShown) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        BoardState state = PerftOpenings()[seed % PerftOpenings().size()];
        Observer self(state, ChessSide::Self);
        Observer enemy(state, ChessSide::Enemy);
        PlayRandomly(state, self, enemy, seed + 40, 60, [](const std::string&) {});
        if (state.FlagDied(ChessSide::Enemy)) continue;
        const ai::Observation& obs = enemy.Get();
        int shown = 0;
        for (std::uint64_t draw = 0; draw < 10; ++draw) {
            SeededRandom random(draw);
            const BoardState belief = ai::BelievedPosition(obs, random);
            ASSERT_EQ(Validate(belief), "");
            for (int p = 0; p < kPoints; ++p) {
                const Piece& own = obs.own[static_cast<unsigned>(p)];
                if (!own) continue;
                const ai::KindSet seen = obs.ownSeen[static_cast<unsigned>(p)];
                const ChessID believed = belief.At(p).id;
                EXPECT_TRUE(seen & KindBit(believed)) << "seed " << seed << " point " << p;
                if (std::popcount(static_cast<unsigned>(seen)) == 1) {
                    EXPECT_EQ(believed, own.id);
                    ++shown;
                }
            }
        }
        EXPECT_GT(shown, 0) << seed;
    }
}
