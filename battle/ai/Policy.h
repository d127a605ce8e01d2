#pragma once
// The computer's ways of choosing a move, each from an Observation alone
// (what its seat knows) and a random source, so the same observation and the
// same seed always give the same move.
//   random  the uniform choice the game has always made (a random movable
//           piece, then a random point of its reach)
//   greedy  one ply: attack a piece known to be weaker, step away from one
//           known to be stronger, else random
//   hard    determinized search: a few samples of the hidden kinds that fit
//           what was seen, each searched two plies deep (the other side's
//           captures), the moves' scores summed over the samples; with
//           the skills, HardLevel.h's search, which guards the flag's
//           neighbours
//   master  a search over information sets (Ismcts.h): the other side
//           answers from what it may believe of the computer's pieces
#include <optional>
#include <string_view>

#include "battle/ai/Observation.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"

namespace ai {

enum class Level { Random, Greedy, Hard, Master };

std::string_view LevelName(Level level);  // "random", "greedy", "hard", "master"
std::optional<Level> ParseLevel(std::string_view name);

// The move of the observing side (which must be the side to move); no move
// when it has none.
rules::Move Decide(Level level, const Observation& obs, rules::RandomSource& random);

// The score of a full position for side: material by rank, the flags, how
// far the pieces have come and how close the other side's are to the flag.
// Higher is better for side.
int Evaluate(const rules::BoardState& state, ChessSide side);

}  // namespace ai
