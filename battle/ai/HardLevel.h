#pragma once
// 困难: determinized search over samples of the hidden kinds. Each own move
// is scored on every sample by what the other side's answer leaves, the
// answer taken partly as its best capture and partly as a uniform move (what
// a side that does not read our hidden kinds mostly makes). The score keeps
// killers within a step of the points beside the own flag, where the other
// side's skills turn or drop pieces.
#include "battle/ai/Observation.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"

namespace ai {

rules::Move DecideHard(const Observation& obs, rules::RandomSource& random);

// The score of a full position for side as 困难 sees it; higher is better.
int HardScore(const rules::BoardState& state, ChessSide side);

}  // namespace ai
