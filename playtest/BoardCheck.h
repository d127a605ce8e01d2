#pragma once
// A cheap consistency check of a battle board, run after every move by the
// scripted player: the occupancy grid and the piece actors in the scene tell
// the same story, and each side has one flag while the match is on.
#include <string>

class ChessBoard;

namespace playtest {

// The first inconsistency found, or "" when the board is sound:
// - the board state is sound and its actors show it
//   (ChessBoard::CheckAgainstState);
// - every grid entry is a live piece of a side standing on that very cell,
//   and no piece is in two cells;
// - every live piece actor of the scene is in the grid;
// - until the match has ended each side has exactly one flag in the grid,
//   the one recorded at placement or a shown copy of it (looting a fallen
//   flag raises more for the winner, and the match is over by then).
std::string CheckBoard(const ChessBoard& board);

}  // namespace playtest
