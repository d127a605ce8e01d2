#pragma once
// The player's own arrangement of an army before a match: the classic
// placement rules for one piece at one place of a side's layout, a swap of
// two places judged by them, and whether two layouts hold the same army.
// Layout coordinates: column x 0-4, row 0 the front row to row 5 the back
// row, which holds the two headquarters at columns 1 and 3.
#include "battle/rules/BoardState.h"
#include "battle/rules/ChessTypes.h"

namespace rules {

enum class PlacementFault {
    None,
    FlagOutsideHeadquarters,  // the flag stands in a headquarters
    MineOutsideBackRows,      // landmines on the last two rows only
    BombOnFrontRow,           // no bomb on the front row
    PieceInSafeCamp,          // nothing in a safe camp
};

bool IsLayoutSafeCamp(int x, int row);
bool IsLayoutHeadquarters(int x, int row);

// Whether a piece of kind id may stand at (x, row); None is always allowed.
PlacementFault PlacementFaultOf(ChessID id, int x, int row);

// The first rule the swap of the two places would break, judged for the
// piece that lands on each (the first place's piece first); None when the
// swap is allowed. Swapping a place with itself is allowed.
PlacementFault SwapFault(const SideLayout& layout, ChessPos a, ChessPos b);

// The first rule any piece of the layout breaks, row by row.
PlacementFault LayoutFault(const SideLayout& layout);

// The two layouts hold the same pieces (each kind as many times).
bool SameArmy(const SideLayout& a, const SideLayout& b);

// The player's half of a position as a layout (rows 6-11, front first).
SideLayout SelfLayoutOf(const BoardState& state);

}  // namespace rules
