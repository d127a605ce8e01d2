// The rule core against the scene board on many seeded positions: the same
// reach lists in the same order, the same walk paths, the same fights, and
// every skill leaving the same grid from the same seed (so the same draws in
// the same order). While both exist they must agree move for move.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "battle/rules/BoardState.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"
#include "battle/rules/Skills.h"
#include "tests/battle/SkillBoardFixture.h"

namespace rc = rules;
using boardtest::E;
using boardtest::S;

// Each test asks the scene board and the rule core the same question and compares the answers. A
// test arranges a position on the scene board and StateOfBoard copies it into a BoardState.
// Results are then brought to one form: lists of grid indices for reach, walks and movable pieces,
// a text picture for whole boards. The scene board is live and changes under a walk or a skill, so
// the position is arranged and copied afresh in each trial. Positions come from a generator of
// their own, apart from the game's random source, which is seeded just before draws are compared.
class RulesAgreeTest : public skilltest::SkillBoardTest {
protected:
    // A random position: up to 14 pieces a side of any kind anywhere, a flag
    // in a headquarters of each side most of the time.
    std::vector<boardtest::Piece> RandomPieces(std::mt19937& rng) {
        std::vector<boardtest::Piece> pieces;
        std::vector<bool> used(rc::kPoints, false);
        // The first piece on a point keeps it and later ones are dropped without a retry. The
        // flags go down first, so no other piece can take their place.
        const auto put = [&](ChessID id, ChessSide side, int x, int y) {
            if (used[static_cast<size_t>(rc::IndexOf(x, y))]) return;
            used[static_cast<size_t>(rc::IndexOf(x, y))] = true;
            pieces.push_back({id, side, x, y});
        };
        if (rng() % 8 != 0) put(ChessID::JunQi, S, rng() % 2 ? 1 : 3, 11);
        if (rng() % 8 != 0) put(ChessID::JunQi, E, rng() % 2 ? 1 : 3, 0);
        for (ChessSide side : {S, E}) {
            // This counts tries, not pieces: a clash or a drawn JunQi uses one up, so a side can
            // end with fewer than n.
            const int n = 1 + static_cast<int>(rng() % 14);
            for (int i = 0; i < n; ++i) {
                const auto id = static_cast<ChessID>(1 + rng() % 12);
                // Flags come only from the two lines above the loop, so a side never gets a second
                // one.
                if (id == ChessID::JunQi) continue;
                put(id, side, static_cast<int>(rng() % 5), static_cast<int>(rng() % 12));
            }
        }
        return pieces;
    }

    // The scene board's position as a board state: kinds, sides, hidden
    // state and flag records (uids in grid order).
    rc::BoardState StateOfBoard() const {
        rc::BoardState state;
        for (int p = 0; p < rc::kPoints; ++p) {
            const ChessPos pos = rc::PosOf(p);
            const ChessRole* role = At(pos.x, pos.y);
            if (role == nullptr) continue;
            state.Place(p, role->id, role->side, role->isHide);
            // A flag is recorded by identity, not by kind: the piece must be the very object the
            // board holds as its flag.
            if ((role == board->selfFlag.Get() || role == board->enemyFlag.Get()) && !role->isDie) {
                state.RecordFlag(p);
            }
        }
        state.roundSide = board->roundSide;
        return state;
    }

    // What a player can see of a position: kinds, sides, hidden state, and
    // whether each flag still counts.
    static std::string Picture(const rc::BoardState& state) {
        // Uids stay out of the text, so states that number their pieces differently can still
        // compare equal. A hidden piece of kind 10 on side S reads "10sh", a shown one "10s ".
        std::string text;
        for (int p = 0; p < rc::kPoints; ++p) {
            const rc::Piece& piece = state.At(p);
            if (p % rc::kWidth == 0) text += "\n";
            if (!piece) {
                text += " . ";
                continue;
            }
            text += std::to_string(static_cast<int>(piece.id));
            text += piece.side == S ? 's' : 'e';
            text += piece.isHide ? 'h' : ' ';
        }
        text += "\nflags ";
        text += state.FlagDied(S) ? "S dead" : "S alive";
        text += state.FlagDied(E) ? ", E dead" : ", E alive";
        return text;
    }

    // The order of the points is kept, so comparing two results checks the sequence as well as the
    // members.
    std::vector<int> Indices(const std::vector<ChessPoint*>& points) const {
        std::vector<int> out;
        for (const ChessPoint* p : points) out.push_back(rc::IndexOf(p->pos));
        return out;
    }
    static std::vector<int> Indices(const rc::PointList& list) {
        return std::vector<int>(list.begin(), list.end());
    }

    // The scene board's walk for a move of the piece on from to to.
    std::vector<int> SceneWalk(ChessPoint* from, ChessPoint* to) {
        // The fields of a selected move are filled by hand: start, piece and reach list first,
        // then the target, and only then the walk.
        board->startPoint = from;
        board->selectRole = board->GetChessRoleOnPoint(from);
        board->canReachPointList = board->GetChessRoleCanReachPoint(*board->selectRole);
        board->SetTargetPoint(to);
        board->UpdateWalkPointList();
        std::vector<int> walk = Indices(board->walkPointList);
        // The walk is already copied to indices. The test calls this for one target after another
        // on the same position, so no selection may be left over for the next call.
        board->walkPointList.clear();
        board->startPoint = nullptr;
        board->targetPoint = nullptr;
        board->selectRole.Reset();
        return walk;
    }

    void UseSkillOnScene(int skillId) { board->OnUseSkill(skillId); }

    std::vector<int> SceneMovable(ChessSide side) const {
        std::vector<int> out;
        for (const ChessRole* role : board->GetCanMoveChessRoleList(side, false)) {
            out.push_back(rc::IndexOf(role->point->pos));
        }
        return out;
    }
};

TEST_F(RulesAgreeTest, ReachListsAndWalkPathsAgreeOnManyPositions) {
    std::mt19937 rng(2024);
    int compared = 0;
    for (int trial = 0; trial < 150; ++trial) {
        Arrange(RandomPieces(rng));
        const rc::BoardState state = StateOfBoard();
        ASSERT_EQ(rc::Validate(state), "");
        for (int p = 0; p < rc::kPoints; ++p) {
            const ChessPos pos = rc::PosOf(p);
            ChessRole* role = At(pos.x, pos.y);
            if (role == nullptr) continue;
            const std::vector<ChessPoint*> sceneReach = board->GetChessRoleCanReachPoint(*role);
            ASSERT_EQ(Indices(sceneReach), Indices(rc::Reach(state, p)))
                << "trial " << trial << " piece at " << pos.x << "," << pos.y << Picture(state);
            // CanMove has to say yes exactly when the scene's reach list has an entry.
            ASSERT_EQ(rc::CanMove(state, p), !sceneReach.empty());
            for (ChessPoint* target : sceneReach) {
                ASSERT_EQ(SceneWalk(role->point, target),
                          Indices(rc::WalkPath(state, p, rc::IndexOf(target->pos))))
                    << "trial " << trial << " from " << pos.x << "," << pos.y << " to "
                    << target->pos.x << "," << target->pos.y << Picture(state);
                ++compared;
            }
        }
        for (ChessSide side : {S, E}) {
            ASSERT_EQ(SceneMovable(side), Indices(rc::MovablePieces(state, side)))
                << "trial " << trial;
        }
    }
    // Guards against an empty pass: if both sides found no reachable points, the walk loop would
    // compare nothing and still succeed.
    EXPECT_GT(compared, 1000);
}

TEST_F(RulesAgreeTest, FightsAgreeForEveryPairOfKinds) {
    // All 144 ordered pairs, so each pairing is tried with either kind on the left. EXPECT lets
    // one run list each pair that differs.
    for (int l = 1; l <= 12; ++l) {
        for (int r = 1; r <= 12; ++r) {
            const ChessFightResult scene =
                ChessRule::GetChessFightResult(static_cast<ChessID>(l), static_cast<ChessID>(r));
            const rc::FightResult pure =
                rc::Fight(static_cast<ChessID>(l), static_cast<ChessID>(r));
            EXPECT_EQ(scene.left, pure.left) << l << " vs " << r;
            EXPECT_EQ(scene.right, pure.right) << l << " vs " << r;
        }
    }
}

TEST_F(RulesAgreeTest, TheRandomStreamDrawsWhatTheGameDraws) {
    engine::Random::Seed(77);
    rc::SeededRandom stream(77);
    for (int i = 0; i < 2000; ++i) {
        // The upper bound runs from 0 to 36 and round again. At 0 the range holds a single value,
        // and if only one side spent a draw on it, the streams would drift apart and later values
        // show it.
        const int hi = i % 37;
        ASSERT_EQ(engine::Random::Int(0, hi), stream.Int(0, hi)) << i;
        // Mixing in Value checks that both kinds of draw advance the two streams alike.
        if (i % 5 == 0) {
            ASSERT_EQ(engine::Random::Value(), stream.Value()) << i;
        }
    }
}

TEST_F(RulesAgreeTest, EverySkillLeavesTheSameBoardFromTheSameSeed) {
    std::mt19937 rng(99);
    PlayerDataManager& profile = PlayerDataManager::Instance();
    // Sized to hold an entry per skill, since the level is written by skill index below.
    profile.curSkillLevel.assign(SkillTypeCount, 1);
    profile.enemySkillLevel.assign(SkillTypeCount, 1);
    int checked = 0;
    for (int trial = 0; trial < 96; ++trial) {
        const auto skill = static_cast<SkillType>(trial % SkillTypeCount);
        // The side changes after each full round of skills, so a skill is tried for S in one round
        // and for E in the next.
        const ChessSide side = (trial / SkillTypeCount) % 2 == 0 ? S : E;
        const int level = 1 + static_cast<int>(rng() % 6);
        Arrange(RandomPieces(rng));
        rc::BoardState state = StateOfBoard();
        state.roundSide = side;
        board->roundSide = side;
        // Looting needs a kill: a point next to some piece, empty or not.
        board->killRolePoint = nullptr;
        board->killRoleId = ChessID::None;
        if (skill == SkillType::ChenHuoDaJie) {
            const int p = static_cast<int>(rng() % rc::kPoints);
            board->killRolePoint = P(rc::PosOf(p).x, rc::PosOf(p).y);
            board->killRoleId = static_cast<ChessID>(1 + rng() % 9);
            state.killPoint = static_cast<std::int8_t>(p);
            state.killId = board->killRoleId;
        }
        (side == S ? profile.curSkillLevel : profile.enemySkillLevel)[static_cast<size_t>(skill)] =
            level;
        // The next turn must not start: only the skill is compared.
        ChessBoard::state = GameState::End;
        const uint64_t seed = 1000 + static_cast<uint64_t>(trial);
        // Seeded after the position is arranged, so that nothing drawn earlier shifts the skill's
        // own draws.
        engine::Random::Seed(seed);
        UseSkillOnScene(static_cast<int>(skill));
        // Gives effects spread over several frames time to finish before the board is read.
        Headless::StepSeconds(3.0);
        rc::SeededRandom stream(seed);
        rc::SkillChanges changes;
        rc::ApplySkill(state, skill, level, side, stream, changes);
        ASSERT_EQ(rc::Validate(state), "") << "trial " << trial;
        rc::BoardState scene = StateOfBoard();
        ASSERT_EQ(Picture(scene), Picture(state))
            << "trial " << trial << " skill " << SkillTypeName(skill) << " level " << level
            << " by " << ToString(side);
        // The next draw matches too: the skill took exactly as many.
        ASSERT_EQ(engine::Random::Int(0, 1 << 20), stream.Int(0, 1 << 20)) << "trial " << trial;
        ++checked;
        // The state is static and would otherwise stay at End for the next trial.
        ChessBoard::state = GameState::Ready;
    }
    EXPECT_EQ(checked, 96);
}
