#pragma once
// Move counting from fixed positions, the way chess engines check their move
// generator: the number of move sequences of a given length, each move the
// reach of a movable piece of the side to move, applied with its fight and
// followed by the end-of-turn test (no skills). A move that ends the match
// ends its line: nothing is counted beyond it. Golden counts from fixed openings catch any change
// of reach, fights or the end-of-turn test.
#include <array>
#include <cstdint>
#include <string>

#include "battle/rules/BoardState.h"

namespace rules {

std::uint64_t Perft(const BoardState& state, int depth);

// Three fixed openings, each pairing two layouts of the table as it was
// shipped when the counts were recorded (the layouts are copied here, so a
// change of the table does not move the counts).
std::array<BoardState, 3> PerftOpenings();

// "perft a:d1/d2/d3 b:... c:..." for the three openings at depths 1-3.
std::string PerftFingerprint();

}  // namespace rules
