#pragma once
// The move of a seeded test match: the computer's as the match decides it,
// the player's a piece and then a point of its reach drawn from player.
#include <random>

#include "battle/rules/Match.h"
#include "battle/rules/Rules.h"

inline rules::Move SeededMove(rules::Match& match, std::mt19937& player) {
    if (match.state.roundSide == ChessSide::Enemy) return match.OpponentMove();
    const rules::PointList pieces = rules::MovablePieces(match.state, match.state.roundSide);
    const int from = pieces[static_cast<int>(player() % pieces.size)];
    const rules::PointList reach = rules::Reach(match.state, from);
    return {from, reach[static_cast<int>(player() % reach.size)]};
}
