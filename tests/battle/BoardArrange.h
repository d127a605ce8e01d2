#pragma once
// Small positions for board tests: take the armies off a loaded board and put
// chosen pieces on it the way placement does.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "engine/App.h"
#include "engine/GameObject.h"

namespace boardtest {

using ID = ChessID;
constexpr ChessSide S = ChessSide::Self;
constexpr ChessSide E = ChessSide::Enemy;

struct Piece {
    ID id;
    ChessSide side;
    int x, y;
};

// Every piece off the grid and out of the scene; both flags forgotten.
inline void ClearPieces(ChessBoard& board) {
    for (auto& row : board.chessRoleList) {
        for (auto& cell : row) {
            if (cell) engine::DestroyImmediate(&cell->gameObject());
            cell.Reset();
        }
    }
    board.selfFlag.Reset();
    board.enemyFlag.Reset();
}

// Only these pieces, opponent pieces hidden as placement makes them, flags
// recorded; one frame runs so the new pieces have started.
inline void Arrange(ChessBoard& board, const std::vector<Piece>& pieces) {
    ClearPieces(board);
    for (const Piece& p : pieces) {
        ChessRole* role = ChessBoard::PlaceChessRoleOnChessPoint(
            p.id, p.side, board.GetChessPointByPos({p.x, p.y}), p.side == E);
        ASSERT_NE(role, nullptr);
        board.chessRoleList[static_cast<size_t>(p.y)][static_cast<size_t>(p.x)] = role;
        if (p.id == ID::JunQi) (p.side == S ? board.selfFlag : board.enemyFlag) = role;
    }
    engine::Headless::Step();
}

}  // namespace boardtest
