#pragma once
// The combat rule: which of two fighting pieces dies, from their kinds alone.
#include <array>

#include "battle/rules/ChessTypes.h"

// Outcome of one fight: left is the attacker, right the defender.
struct ChessFightResult {
    ChessState left = ChessState::None;
    ChessState right = ChessState::None;
};

// The combat rule. GetChessFightResult is pure in the two kinds (sides,
// positions and hidden state play no part) and, for every pair of kinds that
// exist on the board, kills at least one of them.
class ChessRule {
public:
    // The twelve piece counts of a full army (25 pieces). Reference data only:
    // no rule consults it and layouts are not checked against it.
    std::array<int, 12> chessMaxNumRule{};

    ChessRule();

    // Fight of attacker left against defender right; logs both kinds and the
    // outcome.
    static ChessFightResult GetChessFightResult(ChessID left, ChessID right);
};
