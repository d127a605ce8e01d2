#pragma once
// Small positions for board tests: take the armies off a loaded board and put
// chosen pieces on it the way placement does.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "battle/TurnFlow.h"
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

// Every piece off the board and out of the scene; both flags forgotten.
inline void ClearPieces(ChessBoard& board) { board.ClearChessRoles(); }

// Only these pieces, opponent pieces hidden as placement makes them, flags
// recorded; one frame runs so the new pieces have started.
inline void Arrange(ChessBoard& board, const std::vector<Piece>& pieces) {
    ClearPieces(board);
    for (const Piece& p : pieces) {
        ChessPoint* point = board.GetChessPointByPos({p.x, p.y});
        ChessRole* role = board.AddChessRole(p.id, p.side, point, p.side == E);
        ASSERT_NE(role, nullptr);
        if (p.id == ID::JunQi) board.RecordFlag(point);
    }
    // The match's record opens on the arranged position.
    board.Flow().BeginRecord();
    engine::Headless::Step();
}

}  // namespace boardtest
