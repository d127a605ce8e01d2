#include "battle/rules/Rules.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "battle/rules/GridPath.h"
#include "engine/Assert.h"

namespace rules {
namespace {

// Relies on the ChessID values from GongBing to SiLing being consecutive and rising with rank;
// Fight compares them directly.
bool IsRanked(ChessID id) { return id >= ChessID::GongBing && id <= ChessID::SiLing; }

// ZhaDan is not listed: it is unranked in a fight but may move.
bool Immobile(ChessID id) { return id == ChessID::JunQi || id == ChessID::DiLei; }

// Where a piece of side may step by road: empty points and the other side's
// points outside the safe camps (a piece in a safe camp cannot be attacked).
Mask RoadTargets(const BoardState& state, ChessSide side) {
    const Mask blocked =
        state.Occupied(side) | (state.Occupied(OtherSide(side)) & kBoardGraph.safeCampMask);
    return ~blocked;
}

// The side of the piece on an occupied point.
ChessSide SideOn(const BoardState& state, int point) {
    return (state.Occupied(ChessSide::Self) & Bit(point)) ? ChessSide::Self : ChessSide::Enemy;
}

// The engineer's search along the railway: depth first in link order, through
// empty railway points, collecting them and the other side's railway points
// it runs into.
struct EngineerSearch {
    Mask empty;
    Mask hostile;
    PointList& found;
    Mask listed;
    Mask checked = 0;

    void From(int point) {
        checked |= Bit(point);
        const PointInfo& info = kBoardGraph[point];
        for (unsigned i = 0; i < info.railLinkCount; ++i) {
            const int next = info.railLinks[i].to;
            const Mask bit = Bit(next);
            if (!((empty | hostile) & bit)) continue;
            if (!(listed & bit)) {
                listed |= bit;
                found.Push(next);
            }
            if ((empty & bit) && !(checked & bit)) From(next);
        }
    }
};

// ---- the path finder's grid: board rows 0-5 are grid rows 0-5, rows 6-11
// grid rows 7-12; grid row 6 is the gap between the halves, open only in the
// crossing columns.
constexpr int kGridRows = kHeight + 1;
constexpr int kGridCells = kGridRows * kWidth;
constexpr int kGapRow = kHalfRows;

int GridOf(int point) {
    const ChessPos pos = PosOf(point);
    // Row 5 stays grid row 5, while row 6 becomes grid row 7, which leaves row 6 free for the gap.
    const int row = pos.y < kHalfRows ? pos.y : pos.y + 1;
    return row * kWidth + pos.x;
}

// The board point of a grid cell, kNoPoint in the gap.
int PointOfGrid(int cell) {
    const int row = cell / kWidth;
    if (row == kGapRow) return kNoPoint;
    // Undoes the shift made by GridOf: grid row 7 is board row 6 again.
    return IndexOf(cell % kWidth, row < kHalfRows ? row : row - 1);
}

}  // namespace

FightResult Fight(ChessID left, ChessID right) {
    using S = ChessState;
    // Covers equal ranks as well as two ZhaDan.
    if (left == right) return {S::Die, S::Die};
    const bool leftRanked = IsRanked(left);
    const bool rightRanked = IsRanked(right);
    if (leftRanked && rightRanked) {
        // The smaller ChessID is the weaker piece and dies.
        return left < right ? FightResult{S::Die, S::Live} : FightResult{S::Live, S::Die};
    }
    // Two different unranked pieces, such as ZhaDan against JunQi, destroy each other.
    if (!leftRanked && !rightRanked) return {S::Die, S::Die};

    // Sorting the pair into ranked and other lets each case be written once; the last line puts
    // the results back on their sides. Fight(JunQi, SiLing) gives ranked Live and other Die,
    // returned as {Die, Live}.
    const ChessID ranked = leftRanked ? left : right;
    const ChessID other = leftRanked ? right : left;
    ChessState rankedState = S::None;
    ChessState otherState = S::None;
    // Must stand before the next case, which would let DiLei take the engineer with it.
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

namespace {

// The pieces of side that can move: not a flag or a landmine, not in a
// headquarters, with a road target linked to them.
Mask Movable(const BoardState& state, ChessSide side) {
    const BoardGraph& graph = kBoardGraph;
    const Mask candidates = state.Occupied(side) & ~graph.headquartersMask & ~state.Immobile();
    if (candidates == 0) return 0;
    return candidates & Dilate(RoadTargets(state, side) & kAllPoints, graph.safeCampMask);
}

// The straight run along ray up to the first piece of occupied, which is
// taken when it is not own. forward: the ray runs toward higher indices.
Mask Run(Mask ray, Mask occupied, Mask own, bool forward) {
    const Mask blockers = ray & occupied;
    if (blockers == 0) return ray;
    const Mask first =
        forward ? (blockers & (~blockers + 1)) : Bit(63 - std::countl_zero(blockers));
    const Mask run = forward ? (ray & ((first << 1) - 1)) : (ray & ~(first - 1));
    return run & ~(first & own);
}

constexpr bool Forward(ChessDir dir) { return dir == ChessDir::Bottom || dir == ChessDir::Right; }

}  // namespace

bool CanMove(const BoardState& state, int point) {
    const ChessID id = state.Kind(point);
    if (id == ChessID::None || Immobile(id)) return false;
    if (kBoardGraph.headquartersMask & Bit(point)) return false;
    return (kBoardGraph[point].neighbours & RoadTargets(state, SideOn(state, point))) != 0;
}

Mask ReachMask(const BoardState& state, int point) {
    const ChessID id = state.Kind(point);
    const BoardGraph& graph = kBoardGraph;
    if (id == ChessID::None || Immobile(id) || (graph.headquartersMask & Bit(point))) return 0;
    const ChessSide side = SideOn(state, point);
    const Mask own = state.Occupied(side);
    const Mask other = state.Occupied(OtherSide(side));
    const PointInfo& info = graph[point];
    const Mask road = info.neighbours & ~own & ~(other & graph.safeCampMask);
    if (!(graph.railwayMask & Bit(point))) return road;

    if (id == ChessID::GongBing) {
        // Every empty railway point connected to the start through empty
        // railway points, and the other side's railway points next to them.
        const Mask empty = graph.railwayMask & ~own & ~other;
        Mask found = 0;
        Mask visited = Bit(point);
        for (Mask frontier = Bit(point); frontier != 0;) {
            Mask next = 0;
            for (Mask m = frontier; m != 0; m &= m - 1) {
                next |= graph[std::countr_zero(m)].railNeighbours;
            }
            found |= next & (empty | other);
            frontier = next & empty & ~visited;
            visited |= frontier;
        }
        return road | found;
    }

    const Mask occupied = own | other;
    Mask found = road;
    for (ChessDir dir : {ChessDir::Top, ChessDir::Bottom, ChessDir::Left, ChessDir::Right}) {
        const Mask ray = info.rays[static_cast<unsigned>(dir)];
        if (ray != 0) found |= Run(ray, occupied, own, Forward(dir));
    }
    return found;
}

PointList Reach(const BoardState& state, int point) {
    PointList result;
    const ChessID id = state.Kind(point);
    const BoardGraph& graph = kBoardGraph;
    if (id == ChessID::None || Immobile(id) || (graph.headquartersMask & Bit(point))) return result;

    const ChessSide side = SideOn(state, point);
    const PointInfo& info = graph[point];
    const Mask roadTargets = RoadTargets(state, side);
    const bool onRailway = (graph.railwayMask & Bit(point)) != 0;
    // Road steps in link order, leaving out what is listed already.
    const auto pushRoad = [&](Mask listed) {
        unsigned n = result.size;
        for (unsigned i = 0; i < info.linkCount; ++i) {
            const int next = info.links[i].to;
            result.points[n] = static_cast<std::int8_t>(next);
            n += static_cast<unsigned>(((roadTargets & ~listed) >> next) & 1u);
        }
        result.size = static_cast<std::uint8_t>(n);
    };
    if (!onRailway || id == ChessID::GongBing) {
        pushRoad(0);
        if (onRailway) {
            Mask listed = 0;
            for (int p : result) listed |= Bit(p);
            const Mask own = state.Occupied(side);
            const Mask other = state.Occupied(OtherSide(side));
            EngineerSearch search{graph.railwayMask & ~own & ~other, graph.railwayMask & other,
                                  result, listed};
            search.From(point);
        }
        return result;
    }

    // Straight railway runs first in link order, each up to the first piece
    // (taken when it is the other side's), then the road steps not already
    // listed.
    const Mask own = state.Occupied(side);
    const Mask occupied = state.Occupied();
    Mask listed = 0;
    for (unsigned i = 0; i < info.railLinkCount; ++i) {
        const ChessDir dir = info.railLinks[i].dir;
        const Mask ray = info.rays[static_cast<unsigned>(dir)];
        Mask run = Run(ray, occupied, own, Forward(dir));
        listed |= run;
        if (Forward(dir)) {
            for (; run != 0; run &= run - 1) result.Push(std::countr_zero(run));
        } else {
            for (; run != 0; run &= ~Bit(63 - std::countl_zero(run))) {
                result.Push(63 - std::countl_zero(run));
            }
        }
    }
    pushRoad(listed);
    return result;
}

PointList WalkPath(const BoardState& state, int from, int to) {
    PointList walk;
    const BoardGraph& graph = kBoardGraph;
    const bool railway = (graph.railwayMask & Bit(from)) && (graph.railwayMask & Bit(to));
    if (railway) {
        const PointList reach = Reach(state, from);
        Mask passablePoints = Bit(from) | Bit(to);
        for (int p : reach) {
            if ((graph.railwayMask & Bit(p)) && !state.At(p)) passablePoints |= Bit(p);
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

bool AnyMovable(const BoardState& state, ChessSide side) { return Movable(state, side) != 0; }

}  // namespace

Mask MovableMask(const BoardState& state, ChessSide side) { return Movable(state, side); }

PointList MovablePieces(const BoardState& state, ChessSide side) {
    PointList result;
    for (Mask m = Movable(state, side); m != 0; m &= m - 1) result.Push(std::countr_zero(m));
    return result;
}

void CreditKill(BoardState& state, const Piece& attacker, const Piece& defender) {
    // The tally is that of the attacker's side. ApplyMove calls this only when the defender died,
    // so a mover that loses credits nobody.
    KillTally& tally = state.tallies[static_cast<unsigned>(SideIndex(attacker.side))];
    ++tally.kills;
    // Both pieces die in this fight, yet it still counts as a kill for the engineer's side.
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
        JUNQI_ASSERT(Validate(state).empty(), "a move leaves a sound position");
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
    JUNQI_ASSERT(Validate(state).empty(), "a move leaves a sound position");
    return result;
}

TurnEnd EndOfTurn(BoardState& state) {
    const ChessSide mover = state.roundSide;
    const ChessSide opponent = OtherSide(mover);
    // The opponent is tested first, so when neither side can move, the side that just moved wins.
    const bool moverWins = state.FlagDied(opponent) || !AnyMovable(state, opponent);
    const bool moverLoses = !moverWins && (state.FlagDied(mover) || !AnyMovable(state, mover));
    if (!moverWins && !moverLoses) {
        // The turn passes only while the match goes on; after an ending, roundSide still names the
        // last mover.
        state.roundSide = opponent;
        return TurnEnd::None;
    }
    // Turns the mover's result into the player's: an Enemy mover that loses means PlayerWins.
    const bool playerWins = mover == ChessSide::Self ? moverWins : moverLoses;
    return playerWins ? TurnEnd::PlayerWins : TurnEnd::PlayerLoses;
}

Move RandomMove(const BoardState& state, ChessSide side, RandomSource& random) {
    Mask pieces = Movable(state, side);
    if (pieces == 0) return {};
    // The drawn piece is the n-th movable one in grid order.
    for (int n = random.Int(0, Count(pieces) - 1); n > 0; --n) pieces &= pieces - 1;
    const int from = std::countr_zero(pieces);
    const PointList reach = Reach(state, from);
    return {from, reach[random.Int(0, reach.size - 1)]};
}

}  // namespace rules
