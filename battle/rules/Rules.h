#pragma once
// The rules of a move on a board state: the fight of two kinds, the points a
// piece may reach, the path it walks, the move with its fight, the
// end-of-turn test and the opponent's random move. Pure functions: no engine,
// no log, no scene; draws come from the RandomSource passed in. No call
// allocates: lists are fixed arrays sized by the board.
#include <array>
#include <cstdint>

#include "battle/rules/BoardState.h"
#include "battle/rules/ChessTypes.h"
#include "battle/rules/RandomSource.h"

namespace rules {

// Outcome of one fight: left is the attacker, right the defender.
struct FightResult {
    ChessState left = ChessState::None;
    ChessState right = ChessState::None;
    friend bool operator==(const FightResult&, const FightResult&) = default;
};

// The combat rule, from the two kinds alone. For every pair of kinds that
// exist on the board at least one of them dies.
FightResult Fight(ChessID left, ChessID right);

// A list of points in a fixed order, at most one entry per point.
struct PointList {
    // Only the first size entries are meaningful (left unset: a list is made
    // on every reach query).
    std::array<std::int8_t, kPoints> points;
    std::uint8_t size = 0;

    void Push(int point) { points[size++] = static_cast<std::int8_t>(point); }
    int operator[](int i) const { return points[static_cast<unsigned>(i)]; }
    bool Contains(int point) const;
    const std::int8_t* begin() const { return points.data(); }
    const std::int8_t* end() const { return points.data() + size; }
    bool empty() const { return size == 0; }
};

// The points the piece on point may move to, in the game's order: off the
// railway its road steps in link order; an engineer on the railway its road
// steps, then what its search along the railway finds; any other piece on
// the railway its straight railway runs in link order, then the road steps
// not already listed. Empty for a flag, a landmine, a piece in a
// headquarters or an empty point.
PointList Reach(const BoardState& state, int point);
// The points of Reach(state, point) as a mask (bit = point index), for those
// who need the set and not the order (counts, searches).
Mask ReachMask(const BoardState& state, int point);
// Whether Reach(state, point) would be non-empty, at a fraction of its cost.
bool CanMove(const BoardState& state, int point);

// The points a move from `from` to `to` walks through, the target last: over
// the railway when both ends are railway points (the path finder's route
// through empty railway points of the mover's reach), else the target alone.
PointList WalkPath(const BoardState& state, int from, int to);

// The pieces of side that can move, in grid order (row by row from y 0, then
// by x).
PointList MovablePieces(const BoardState& state, ChessSide side);
// The same pieces as a mask.
Mask MovableMask(const BoardState& state, ChessSide side);

// What a move did: whether a fight took place, its result, and the two pieces.
struct MoveResult {
    bool fought = false;
    FightResult fight;
    Piece mover;
    Piece defender;  // empty without a fight
    int from = kNoPoint;
    int to = kNoPoint;
};

// The piece on from moves to to (a point of its reach) and fights what stands
// there: a dead defender leaves the board and becomes the kill point, a dead
// mover leaves it too, a living mover takes the point. Kill tallies are
// credited to the mover's side. The turn does not pass (EndOfTurn does).
MoveResult ApplyMove(BoardState& state, int from, int to);

// Credits a kill by attacker of defender to the attacker's side.
void CreditKill(BoardState& state, const Piece& attacker, const Piece& defender);

enum class TurnEnd : std::int32_t { None = 0, PlayerWins = 1, PlayerLoses = 2 };

// The end-of-turn test for the side that has just moved (roundSide): it wins
// when the other side's flag died or the other side cannot move; otherwise it
// loses when its own flag died or it cannot move itself; otherwise the turn
// passes to the other side.
TurnEnd EndOfTurn(BoardState& state);

struct Move {
    int from = kNoPoint;
    int to = kNoPoint;
    explicit operator bool() const { return from != kNoPoint; }
};

// The opponent's way of choosing: a random movable piece of side, then a
// random point of its reach (two draws; none when there is one choice).
// No move when side cannot move.
Move RandomMove(const BoardState& state, ChessSide side, RandomSource& random);

}  // namespace rules
