// 困难 with the skills: the points beside its flag are where the other
// side's skills turn its pieces or drop new ones, so it strikes what landed
// there and keeps a piece that could strike within a step.
#include <gtest/gtest.h>

#include "battle/ai/HardLevel.h"
#include "battle/ai/Observation.h"
#include "battle/ai/Policy.h"
#include "battle/rules/Rules.h"
#include "battle/rules/Skills.h"

using namespace rules;

namespace {

constexpr int At(int x, int y) { return IndexOf(x, y); }

// The computer's flag in its headquarters at (1,0), a landmine at (2,0); the
// player's flag at (1,11) behind a few pieces the computer cannot tell apart.
BoardState Position() {
    BoardState state;
    state.Place(At(1, 0), ChessID::JunQi, ChessSide::Enemy, true);
    state.RecordFlag(At(1, 0));
    state.Place(At(2, 0), ChessID::DiLei, ChessSide::Enemy, true);
    state.Place(At(2, 4), ChessID::GongBing, ChessSide::Enemy, true);
    state.Place(At(4, 3), ChessID::LvZhang, ChessSide::Enemy, true);
    state.Place(At(1, 11), ChessID::JunQi, ChessSide::Self, false);
    state.RecordFlag(At(1, 11));
    state.Place(At(0, 11), ChessID::DiLei, ChessSide::Self, false);
    state.Place(At(2, 11), ChessID::DiLei, ChessSide::Self, false);
    state.Place(At(1, 10), ChessID::TuanZhang, ChessSide::Self, false);
    state.Place(At(3, 9), ChessID::YingZhang, ChessSide::Self, false);
    state.Place(At(2, 7), ChessID::LianZhang, ChessSide::Self, false);
    state.roundSide = ChessSide::Enemy;
    return state;
}

// What the computer knows of state after the player's skill put a piece of
// kind id on point (a drop, or a spy's turning when an own piece stood there).
ai::Observation AfterDrop(BoardState& state, int point, ChessID id, SkillType skill) {
    ai::Observer seen(state, ChessSide::Enemy);
    SkillChanges changes;
    if (const Piece old = state.At(point)) {
        state.Take(point);
        state.Kill(old);
        changes.Add(
            {BoardChange::Kind::Die, 0, static_cast<std::int8_t>(point), kNoPoint, old, {}});
    }
    const Piece born = state.Place(point, id, ChessSide::Self, false);
    changes.Add({BoardChange::Kind::Born, 0, static_cast<std::int8_t>(point), kNoPoint, born, {}});
    seen.SeeSkill(ChessSide::Self, skill, changes, state);
    return seen.Get();
}

}  // namespace

TEST(HardLevelTest, StrikesWhatTheSkillsPutBesideItsFlag) {
    struct Case {
        const char* name;
        ChessID guard;      // on (0,1), the one point that reaches (0,0)
        ChessID dropped;    // what lands on (0,0), beside the flag
        ChessID ownBefore;  // what stood on (0,0) before (a spy turns it)
        SkillType skill;
    };
    for (const Case& c : {
             Case{"a bomb on a dropped commander", ChessID::ZhaDan, ChessID::SiLing, ChessID::None,
                  SkillType::KongJunSiLing},
             Case{"a general on a turned landmine", ChessID::JunZhang, ChessID::ShiZhang,
                  ChessID::DiLei, SkillType::GaoCengJianDie},
             Case{"an engineer on a dropped bomb", ChessID::GongBing, ChessID::ZhaDan,
                  ChessID::None, SkillType::YiDaLiPao},
         }) {
        SCOPED_TRACE(c.name);
        BoardState state = Position();
        state.Place(At(0, 1), c.guard, ChessSide::Enemy, true);
        if (c.ownBefore != ChessID::None)
            state.Place(At(0, 0), c.ownBefore, ChessSide::Enemy, true);
        const ai::Observation obs = AfterDrop(state, At(0, 0), c.dropped, c.skill);
        for (std::uint64_t seed : {1, 2, 3}) {
            SeededRandom random(seed);
            const Move move = ai::Decide(ai::Level::Hard, obs, random);
            EXPECT_EQ(move.from, At(0, 1)) << "seed " << seed;
            EXPECT_EQ(move.to, At(0, 0)) << "seed " << seed;
        }
    }
}

// With nothing beside the flag yet, the bomb a step from the flag's
// neighbour stays: the next drop could land there. A position where the
// bomb stands far off scores lower by more than a platoon leader.
TEST(HardLevelTest, KeepsAStrikerWithinAStepOfTheFlagsNeighbours) {
    BoardState state = Position();
    state.Place(At(0, 1), ChessID::ZhaDan, ChessSide::Enemy, true);
    state.Place(At(3, 2), ChessID::PaiZhang, ChessSide::Enemy, true);
    const ai::Observer seen(state, ChessSide::Enemy);
    for (std::uint64_t seed : {1, 2, 3, 4, 5}) {
        SeededRandom random(seed);
        const Move move = ai::Decide(ai::Level::Hard, seen.Get(), random);
        ASSERT_TRUE(move);
        EXPECT_NE(move.from, At(0, 1)) << "seed " << seed << " to " << move.to;
    }
    BoardState away = state;
    const Piece bomb = away.Take(At(0, 1));
    away.Put(At(0, 4), bomb);
    EXPECT_GT(ai::HardScore(state, ChessSide::Enemy), ai::HardScore(away, ChessSide::Enemy) + 100);
}
