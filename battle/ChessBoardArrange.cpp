// The player's own arrangement, laid on the board before the match begins,
// and a position shown for watching a match again.
#include <array>

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"
#include "battle/rules/Arrangement.h"
#include "engine/Log.h"

// Replaces the player's half while leaving the opponent's pieces as they were. It is refused once
// the record holds an event, or when the layout's pieces differ from those now on the board; a
// refusal changes nothing.
bool ChessBoard::ArrangeSelf(const rules::SideLayout& layout) {
    if (!Flow().Record().events.empty()) return false;
    if (!rules::SameArmy(layout, rules::SelfLayoutOf(boardState))) {
        engine::Log::Warn("布阵: 与本局棋子不同，未使用");
        return false;
    }
    // Copied now because ClearChessRoles empties boardState, and the opponent's pieces are rebuilt
    // from here.
    std::array<rules::Piece, rules::kPoints> before{};
    for (int i = 0; i < rules::kPoints; ++i) before[static_cast<std::size_t>(i)] = boardState.At(i);
    ClearStartPoint();
    ClearChessRoles();
    // In grid order, as an opening places its pieces: the position equals
    // the one the layouts would have given, numbers included.
    for (int y = 0; y < rules::kHeight; ++y) {
        for (int x = 0; x < rules::kWidth; ++x) {
            const int index = rules::IndexOf(x, y);
            rules::Piece piece = before[static_cast<std::size_t>(index)];
            // The player's old pieces are dropped, so a cell the layout leaves at 0 ends up empty.
            if (piece.side == ChessSide::Self) piece = {};
            if (y >= rules::kHalfRows) {
                // Layout rows count from the player's half: board row 6 reads layout row 0, and
                // row 11 reads row 5.
                const std::int32_t k = layout[static_cast<std::size_t>(y - rules::kHalfRows)]
                                             [static_cast<std::size_t>(x)];
                if (k != 0) piece = {static_cast<ChessID>(k), ChessSide::Self, false, 0};
            }
            if (!piece) continue;
            ChessPoint* point = GetChessPointByPos({x, y});
            ChessRole* role = AddChessRole(piece.id, piece.side, point, piece.isHide);
            if (role != nullptr && piece.id == ChessID::JunQi) RecordFlag(point);
        }
    }
    // BeginRecord ran with the earlier arrangement, so the opening must be taken again or a replay
    // would start from the wrong position.
    Flow().Record().opening = boardState;
    engine::Log::Info("布阵: 已按所选布阵摆好");
    return true;
}

// The position must not be this board's own boardState, which is cleared before the position is
// read. Pieces, living flags and the side to move are carried over.
void ChessBoard::ShowPosition(const rules::BoardState& position, bool reveal) {
    ClearStartPoint();
    ClearChessRoles();
    for (int i = 0; i < rules::kPoints; ++i) {
        const rules::Piece& piece = position.At(i);
        if (!piece) continue;
        ChessPoint* point = PointOfIndex(i);
        // With reveal, a hidden piece is shown openly; without it, it stays hidden.
        AddChessRole(piece.id, piece.side, point, piece.isHide && !reveal);
        for (const rules::FlagRecord& flag : position.flags)
            if (flag.alive && flag.uid == piece.uid) RecordFlag(point);
    }
    // Set last, because ClearChessRoles keeps the side the board had before.
    boardState.roundSide = position.roundSide;
}

bool ChessBoard::Resume(const std::string& matchText, std::string& error) {
    if (!Flow().Record().events.empty()) {
        error = "a move was made already";
        return false;
    }
    if (!match.FromText(matchText, error)) return false;
    // FromText fills the very state that ClearChessRoles resets, so it is saved here and put back
    // after the old actors are gone.
    const rules::BoardState restored = boardState;
    ClearStartPoint();
    ClearChessRoles();
    boardState = restored;
    for (int i = 0; i < rules::kPoints; ++i) {
        const rules::Piece& piece = boardState.At(i);
        if (!piece) continue;
        ChessPoint* point = PointOfIndex(i);
        // Only the actor is made: the restored state already has the piece, and AddChessRole would
        // enter it a second time. The saved uid then links the two.
        ChessRole* role = PlaceChessRoleOnChessPoint(piece.id, piece.side, point, piece.isHide);
        if (role == nullptr) continue;
        role->uid = piece.uid;
        Register(role);
        SetCell(point, role);
    }
    // Runs after the loop, when the actors that the flag records refer to have been registered.
    MirrorFlags();
    engine::Log::Info("继续对局: 已恢复到保存时的局面");
    return true;
}
