/*
 * Judges a side's layout by pure functions that keep no state. One test of a kind at a place
 * carries the rules; the swap check applies it to both landing pieces, the whole-layout check to
 * each cell. Comparing armies ignores places and counts kinds, and a board's lower half can be
 * read out as a layout for these checks.
 */
#include "battle/rules/Arrangement.h"

#include <array>
#include <utility>

namespace rules {

namespace {

ChessID KindAt(const SideLayout& layout, ChessPos p) {
    return static_cast<ChessID>(
        layout[static_cast<std::size_t>(p.y)][static_cast<std::size_t>(p.x)]);
}

}  // namespace

bool IsLayoutSafeCamp(int x, int row) {
    // These are the lower-half entries of shellPosList less kHalfRows rows: board (2, 8) is layout
    // (2, 2).
    return (row == 1 || row == 3) ? (x == 1 || x == 3) : (row == 2 && x == 2);
}

bool IsLayoutHeadquarters(int x, int row) { return row == kHalfRows - 1 && (x == 1 || x == 3); }

PlacementFault PlacementFaultOf(ChessID id, int x, int row) {
    if (id == ChessID::None) return PlacementFault::None;
    // Tested before the kind rules, so a flag at (1, 1) reports PieceInSafeCamp.
    if (IsLayoutSafeCamp(x, row)) return PlacementFault::PieceInSafeCamp;
    if (id == ChessID::JunQi && !IsLayoutHeadquarters(x, row))
        return PlacementFault::FlagOutsideHeadquarters;
    if (id == ChessID::DiLei && row < kHalfRows - 2) return PlacementFault::MineOutsideBackRows;
    if (id == ChessID::ZhaDan && row == 0) return PlacementFault::BombOnFrontRow;
    return PlacementFault::None;
}

PlacementFault SwapFault(const SideLayout& layout, ChessPos a, ChessPos b) {
    // Without this, a piece already misplaced would fault on a swap that moves nothing.
    if (a == b) return PlacementFault::None;
    if (const PlacementFault f = PlacementFaultOf(KindAt(layout, a), b.x, b.y);
        f != PlacementFault::None)
        return f;
    return PlacementFaultOf(KindAt(layout, b), a.x, a.y);
}

PlacementFault LayoutFault(const SideLayout& layout) {
    for (int row = 0; row < kHalfRows; ++row)
        for (int x = 0; x < kWidth; ++x)
            if (const PlacementFault f = PlacementFaultOf(KindAt(layout, {x, row}), x, row);
                f != PlacementFault::None)
                return f;
    return PlacementFault::None;
}

bool SameArmy(const SideLayout& a, const SideLayout& b) {
    // Layout a counts up and b down, so equal armies leave all zeros. A value outside 0-13 fails
    // at once, even if both layouts hold it.
    std::array<int, 14> count{};
    for (const auto& row : a)
        for (std::int32_t k : row)
            if (k >= 0 && k < 14)
                ++count[static_cast<std::size_t>(k)];
            else
                return false;
    for (const auto& row : b)
        for (std::int32_t k : row)
            if (k >= 0 && k < 14)
                --count[static_cast<std::size_t>(k)];
            else
                return false;
    for (int c : count)
        if (c != 0) return false;
    return true;
}

SideLayout SelfLayoutOf(const BoardState& state) {
    SideLayout layout{};
    for (int row = 0; row < kHalfRows; ++row)
        for (int x = 0; x < kWidth; ++x) {
            // Layout row 0 is board row 6, so (2, 0) reads index 32.
            const Piece& p = state.At(IndexOf(x, kHalfRows + row));
            layout[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] =
                p && p.side == ChessSide::Self ? static_cast<std::int32_t>(p.id) : 0;
        }
    return layout;
}

}  // namespace rules
