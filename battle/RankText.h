#pragma once
// How the board names a kind of piece to the player.
#include <string>

#include "battle/rules/ChessTypes.h"

// The rank as the board shows it ("司令" ... "军旗"); empty for None and SkySiLing.
std::string PieceRankText(ChessID kind);
