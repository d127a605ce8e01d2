#include "battle/rules/Rules.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "battle/rules/GridPath.h"
#include "engine/Assert.h"

namespace rules {
namespace {

bool IsRanked(ChessID id) { return id >= ChessID::GongBing && id <= ChessID::SiLing; }

bool Immobile(ChessID id) { return id == ChessID::JunQi || id == ChessID::DiLei; }

// Where a piece of side may step by road: empty points and the other side's
// points outside the safe camps (a piece in a safe camp cannot be attacked).
Mask RoadTargets(const BoardState& state, ChessSide side) {
    const Mask blocked =
        state.Occupied(side) | (state.Occupied(OtherSide(side)) & BoardGraph::Get().shellMask);
    return ~blocked;
}

void AddUnique(PointList& list, Mask& listed, int point) {
    if (listed & Bit(point)) return;
    listed |= Bit(point);
    list.Push(point);
}

// The engineer's search along the railway: depth first in link order, through
// empty railway points, collecting them and the other side's railway points
// it runs into.
void EngineerSearch(const BoardState& state, const BoardGraph& graph, ChessSide side, int point,
                    PointList& found, Mask& listed, Mask& checked) {
    checked |= Bit(point);
    const PointInfo& info = graph[point];
    for (unsigned i = 0; i < info.linkCount; ++i) {
        const int next = info.links[i].to;
        if (!(graph.trainMask & Bit(next))) continue;
        const Piece& there = state.At(next);
        if (!there) {
            AddUnique(found, listed, next);
            if (!(checked & Bit(next))) {
                EngineerSearch(state, graph, side, next, found, listed, checked);
            }
        } else if (there.side != side) {
            AddUnique(found, listed, next);
        }
    }
}

// ---- the path finder's grid: board rows 0-5 are grid rows 0-5, rows 6-11
// grid rows 7-12; grid row 6 is the gap between the halves, open only in the
// crossing columns.
constexpr int kGridRows = kHeight + 1;
constexpr int kGridCells = kGridRows * kWidth;
constexpr int kGapRow = kHalfRows;

int GridOf(int point) {
    const ChessPos pos = PosOf(point);
    const int row = pos.y < kHalfRows ? pos.y : pos.y + 1;
    return row * kWidth + pos.x;
}

// The board point of a grid cell, kNoPoint in the gap.
int PointOfGrid(int cell) {
    const int row = cell / kWidth;
    if (row == kGapRow) return kNoPoint;
    return IndexOf(cell % kWidth, row < kHalfRows ? row : row - 1);
}

}  // namespace

FightResult Fight(ChessID left, ChessID right) {
    using S = ChessState;
    if (left == right) return {S::Die, S::Die};
    const bool leftRanked = IsRanked(left);
    const bool rightRanked = IsRanked(right);
    if (leftRanked && rightRanked) {
        return left < right ? FightResult{S::Die, S::Live} : FightResult{S::Live, S::Die};
    }
    if (!leftRanked && !rightRanked) return {S::Die, S::Die};

    const ChessID ranked = leftRanked ? left : right;
    const ChessID other = leftRanked ? right : left;
    ChessState rankedState = S::None;
    ChessState otherState = S::None;
    if (other == ChessID::DiLei && ranked == ChessID::GongBing) {
        // Engineers clear landmines, whichever of the two moves.
        rankedState = S::Live;
        otherState = S::Die;
    } else if (other == ChessID::ZhaDan || other == ChessID::DiLei) {
        rankedState = S::Die;
        otherState = S::Die;
    } else if (other == ChessID::JunQi) {
        rankedState = S::Live;
        otherState = S::Die;
    }
    return leftRanked ? FightResult{rankedState, otherState} : FightResult{otherState, rankedState};
}

bool PointList::Contains(int point) const {
    return std::find(begin(), end(), static_cast<std::int8_t>(point)) != end();
}

bool CanMove(const BoardState& state, int point) {
    const Piece& piece = state.At(point);
    if (!piece || Immobile(piece.id)) return false;
    const BoardGraph& graph = BoardGraph::Get();
    if (graph.campMask & Bit(point)) return false;
    return (graph[point].neighbours & RoadTargets(state, piece.side)) != 0;
}

PointList Reach(const BoardState& state, int point) {
    PointList result;
    const Piece& piece = state.At(point);
    const BoardGraph& graph = BoardGraph::Get();
    if (!piece || Immobile(piece.id) || (graph.campMask & Bit(point))) return result;

    const PointInfo& info = graph[point];
    const Mask roadTargets = RoadTargets(state, piece.side);
    const bool onRailway = (graph.trainMask & Bit(point)) != 0;
    if (!onRailway || piece.id == ChessID::GongBing) {
        Mask listed = 0;
        for (unsigned i = 0; i < info.linkCount; ++i) {
            const int next = info.links[i].to;
            if (roadTargets & Bit(next)) AddUnique(result, listed, next);
        }
        if (onRailway) {
            Mask checked = 0;
            EngineerSearch(state, graph, piece.side, point, result, listed, checked);
        }
        return result;
    }

    // Straight railway runs first, each up to the first piece (taken when it
    // is the other side's), then the road steps not already listed.
    Mask listed = 0;
    for (unsigned i = 0; i < info.linkCount; ++i) {
        const ChessDir dir = info.links[i].dir;
        if (!(graph.trainMask & Bit(info.links[i].to))) continue;
        int current = point;
        for (int next = graph.Neighbour(current, dir);
             next != kNoPoint && (graph.trainMask & Bit(next)); next = graph.Neighbour(next, dir)) {
            const Piece& there = state.At(next);
            if (there) {
                if (there.side != piece.side) AddUnique(result, listed, next);
                break;
            }
            AddUnique(result, listed, next);
            current = next;
        }
    }
    for (unsigned i = 0; i < info.linkCount; ++i) {
        const int next = info.links[i].to;
        if (roadTargets & Bit(next)) AddUnique(result, listed, next);
    }
    return result;
}

PointList WalkPath(const BoardState& state, int from, int to) {
    PointList walk;
    const BoardGraph& graph = BoardGraph::Get();
    const bool railway = (graph.trainMask & Bit(from)) && (graph.trainMask & Bit(to));
    if (railway) {
        const PointList reach = Reach(state, from);
        Mask passablePoints = Bit(from) | Bit(to);
        for (int p : reach) {
            if ((graph.trainMask & Bit(p)) && !state.At(p)) passablePoints |= Bit(p);
        }
        std::array<bool, kMaxGridCells> passable{};
        for (int cell = 0; cell < kGridCells; ++cell) {
            const int p = PointOfGrid(cell);
            if (p == kNoPoint) {
                const int column = cell % kWidth;
                passable[static_cast<unsigned>(cell)] = column != 1 && column != 3;
            } else {
                passable[static_cast<unsigned>(cell)] = (passablePoints & Bit(p)) != 0;
            }
        }
        const GridRoute route =
            FindGridRoute(kGridRows, kWidth, passable, GridOf(from), GridOf(to));
        for (int i = route.size - 1; i >= 0; --i) {
            const int p = PointOfGrid(route.between[static_cast<unsigned>(i)]);
            if (p != kNoPoint) walk.Push(p);
        }
    }
    walk.Push(to);
    return walk;
}

namespace {

// Calls each(point) for every movable piece of side in grid order until it
// returns false. The masks are made once for the whole side: this is the
// inner loop of every search and of the end-of-turn test.
template <class Each>
void ForEachMovable(const BoardState& state, ChessSide side, Each each) {
    const BoardGraph& graph = BoardGraph::Get();
    const Mask targets = RoadTargets(state, side);
    for (Mask m = state.Occupied(side) & ~graph.campMask; m != 0; m &= m - 1) {
        const int p = std::countr_zero(m);
        if (Immobile(state.At(p).id) || !(graph[p].neighbours & targets)) continue;
        if (!each(p)) return;
    }
}

bool AnyMovable(const BoardState& state, ChessSide side) {
    bool any = false;
    ForEachMovable(state, side, [&](int) {
        any = true;
        return false;
    });
    return any;
}

}  // namespace

PointList MovablePieces(const BoardState& state, ChessSide side) {
    PointList result;
    ForEachMovable(state, side, [&](int p) {
        result.Push(p);
        return true;
    });
    return result;
}

void CreditKill(BoardState& state, const Piece& attacker, const Piece& defender) {
    KillTally& tally = state.tallies[static_cast<unsigned>(SideIndex(attacker.side))];
    ++tally.kills;
    if (attacker.id == ChessID::GongBing && defender.id == ChessID::ZhaDan) {
        ++tally.gongBingKillsZhaDan;
    }
    if (attacker.id == ChessID::SiLing) ++tally.siLingKills;
    if (attacker.id == ChessID::ZhaDan) ++tally.zhaDanKills;
}

MoveResult ApplyMove(BoardState& state, int from, int to) {
    MoveResult result;
    result.from = from;
    result.to = to;
    state.killPoint = kNoPoint;
    state.killId = ChessID::None;
    const Piece mover = state.Take(from);
    JUNQI_ASSERT(static_cast<bool>(mover), "a move starts from a piece");
    result.mover = mover;
    if (!state.At(to)) {
        state.Put(to, mover);
        return result;
    }
    const Piece defender = state.At(to);
    JUNQI_ASSERT(defender.side != mover.side, "a move never attacks its own side");
    result.fought = true;
    result.defender = defender;
    result.fight = Fight(mover.id, defender.id);
    if (result.fight.right == ChessState::Die) {
        state.Take(to);
        state.Kill(defender);
        state.killPoint = static_cast<std::int8_t>(to);
        state.killId = defender.id;
        CreditKill(state, mover, defender);
    }
    if (result.fight.left == ChessState::Die) {
        state.Kill(mover);
    } else {
        state.Put(to, mover);
    }
    return result;
}

TurnEnd EndOfTurn(BoardState& state) {
    const ChessSide mover = state.roundSide;
    const ChessSide opponent = OtherSide(mover);
    const bool moverWins = state.FlagDied(opponent) || !AnyMovable(state, opponent);
    const bool moverLoses = !moverWins && (state.FlagDied(mover) || !AnyMovable(state, mover));
    if (!moverWins && !moverLoses) {
        state.roundSide = opponent;
        return TurnEnd::None;
    }
    const bool playerWins = mover == ChessSide::Self ? moverWins : moverLoses;
    return playerWins ? TurnEnd::PlayerWins : TurnEnd::PlayerLoses;
}

Move RandomMove(const BoardState& state, ChessSide side, RandomSource& random) {
    const PointList pieces = MovablePieces(state, side);
    if (pieces.empty()) return {};
    const int from = pieces[random.Int(0, pieces.size - 1)];
    const PointList reach = Reach(state, from);
    return {from, reach[random.Int(0, reach.size - 1)]};
}

}  // namespace rules
