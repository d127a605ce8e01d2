// The armies of a new match; before the first move: the player's own arrangement and a saved match
// in place of the drawn one; and a position shown for watching a match again.
#include <array>

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"
#include "battle/rules/Arrangement.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "services/DataManager.h"

namespace {
// Builds actors and board state together, either from layout numbers, where 0 is an empty point,
// or from whole pieces of a position. A new match runs from the layout table through SideLayout
// and BoardLayout into PlaceArmies. The other entry points rebuild a board that already stands:
// they drop the selection, clear the old actors, then place pieces point by point. ArrangeSelf and
// Resume first check that the record has not begun, and a refusal leaves the board as it was.
constexpr std::int32_t kLayoutRows = 6;
}  // namespace

ChessBoard::Layout TurnFlow::SideLayout() const {
    const auto& layouts = DataManager::Instance().layoutList;
    if (layouts.empty()) {
        // Without tables (a scene started on its own) the army stays empty
        // rather than reading past the list.
        engine::Log::Error("没有布局数据: Jsons/layout 未加载或为空，棋盘不摆放棋子");
        return ChessBoard::Layout(
            kLayoutRows, std::vector<std::int32_t>(static_cast<std::size_t>(rules::kWidth), 0));
    }
    // The upper bound is the last valid index; the empty table returned above, so it is never -1
    // here.
    const int last = static_cast<int>(layouts.size()) - 1;
    return layouts[static_cast<std::size_t>(engine::Random::Int(0, last))];
}

// Two separate draws, so both sides may get the same layout. The player's is drawn first; swapping
// the calls would hand each side the other's draw.
ChessBoard::Layout TurnFlow::BoardLayout() const {
    const ChessBoard::Layout self = SideLayout();
    const ChessBoard::Layout enemy = SideLayout();
    ChessBoard::Layout whole;
    for (std::int32_t y = 0; y < rules::kHeight; ++y) {
        const ChessBoard::Layout& side = y <= kLayoutRows - 1 ? enemy : self;
        // Row 0 of a layout is its front row. The opponent's half is flipped: y = 0 takes row 5
        // and y = 5 takes row 0. The player's is only shifted: y = 6 takes row 0 and y = 11 takes
        // row 5.
        const std::int32_t row = y <= kLayoutRows - 1 ? kLayoutRows - 1 - y : y - kLayoutRows;
        // A layout with too few rows yields an empty row here, which PlaceArmies reads as empty
        // points.
        whole.push_back(row < static_cast<std::int32_t>(side.size())
                            ? side[static_cast<std::size_t>(row)]
                            : std::vector<std::int32_t>{});
    }
    return whole;
}

void TurnFlow::PlaceArmies() {
    const ChessBoard::Layout layout = BoardLayout();
    board_.ClearChessRoles();
    for (std::int32_t y = 0; y < rules::kHeight; ++y) {
        const auto& numbers = layout[static_cast<std::size_t>(y)];
        const bool enemyHalf = y <= kLayoutRows - 1;
        for (std::int32_t x = 0; x < rules::kWidth; ++x) {
            const std::int32_t k = x < static_cast<std::int32_t>(numbers.size())
                                       ? numbers[static_cast<std::size_t>(x)]
                                       : 0;
            if (k == 0) continue;
            ChessPoint* point = board_.GetChessPointByPos({x, y});
            // The last argument hides the piece, so the opponent's start hidden and the player's
            // start shown.
            ChessRole* role = board_.AddChessRole(static_cast<ChessID>(k),
                                                  enemyHalf ? ChessSide::Enemy : ChessSide::Self,
                                                  point, enemyHalf);
            if (role != nullptr && role->id == ChessID::JunQi) board_.RecordFlag(point);
        }
    }
}

bool TurnFlow::ArrangeSelf(const rules::SideLayout& layout) {
    // Until the first move (an offer before it changes no position).
    if (Record().Begun()) return false;
    if (!rules::SameArmy(layout, rules::SelfLayoutOf(match.state))) {
        engine::Log::Warn("布阵: 与本局棋子不同，未使用");
        return false;
    }
    // Copied before the board is cleared, because the opponent's pieces are put back from this
    // copy with their kind and hidden state.
    std::array<rules::Piece, rules::kPoints> before{};
    for (int i = 0; i < rules::kPoints; ++i)
        before[static_cast<std::size_t>(i)] = match.state.At(i);
    ClearStartPoint();
    board_.ClearChessRoles();
    // In grid order, as an opening places its pieces: the position equals
    // the one the layouts would have given, numbers included.
    for (int y = 0; y < rules::kHeight; ++y) {
        for (int x = 0; x < rules::kWidth; ++x) {
            const int index = rules::IndexOf(x, y);
            rules::Piece piece = before[static_cast<std::size_t>(index)];
            // The player's old pieces are dropped from the copy, so a point the new layout leaves
            // at 0 ends up empty.
            if (piece.side == ChessSide::Self) piece = {};
            if (y >= rules::kHalfRows) {
                const std::int32_t k = layout[static_cast<std::size_t>(y - rules::kHalfRows)]
                                             [static_cast<std::size_t>(x)];
                if (k != 0) piece = {static_cast<ChessID>(k), ChessSide::Self, false, 0};
            }
            if (!piece) continue;
            ChessPoint* point = board_.GetChessPointByPos({x, y});
            ChessRole* role = board_.AddChessRole(piece.id, piece.side, point, piece.isHide);
            if (role != nullptr && piece.id == ChessID::JunQi) board_.RecordFlag(point);
        }
    }
    // Taken only after the last piece stands, so the record opens on the new arrangement and not
    // on the drawn one.
    Record().opening = match.state;
    engine::Log::Info("布阵: 已按所选布阵摆好");
    return true;
}

void TurnFlow::ShowPosition(const rules::BoardState& position, bool reveal) {
    ClearStartPoint();
    board_.ClearChessRoles();
    for (int i = 0; i < rules::kPoints; ++i) {
        const rules::Piece& piece = position.At(i);
        if (!piece) continue;
        ChessPoint* point = board_.PointOfIndex(i);
        // A piece stays hidden only if it was hidden in the position and reveal is false.
        board_.AddChessRole(piece.id, piece.side, point, piece.isHide && !reveal);
        // Flags are matched by the uid in the given position, and only living ones are recorded on
        // the board.
        for (const rules::FlagRecord& flag : position.flags)
            if (flag.alive && flag.uid == piece.uid) board_.RecordFlag(point);
    }
    match.state.roundSide = position.roundSide;
}

bool TurnFlow::Resume(const std::string& matchText, std::string& error) {
    // Tested before the text is read, since loading replaces the match this question is about.
    if (Record().Begun()) {
        error = "a move was made already";
        return false;
    }
    if (!match.FromText(matchText, error)) return false;
    // The loaded position is kept aside while the old actors are cleared and put back before the
    // new ones are made, so clearing cannot cost the restored match its pieces.
    const rules::BoardState restored = match.state;
    ClearStartPoint();
    board_.ClearChessRoles();
    match.state = restored;
    for (int i = 0; i < rules::kPoints; ++i) {
        const rules::Piece& piece = match.state.At(i);
        if (!piece) continue;
        ChessPoint* point = board_.PointOfIndex(i);
        // The actor is made from the whole restored piece, not from kind and side as in
        // PlaceArmies, so it matches what the state already holds.
        board_.SetCell(point, board_.MakeActor(piece, point));
    }
    board_.MirrorFlags();
    engine::Log::Info("继续对局: 已恢复到保存时的局面");
    return true;
}
