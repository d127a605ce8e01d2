#pragma once
// A recorded match laid out step by step for watching it again: the
// opening, then the position after each move and after each skill, and at
// each offer to the player (an end of turn folds into the step before it),
// so a viewer can go to any step, forward and back. Plays the record with the rules alone, as
// Replay does.
#include <string>
#include <vector>

#include "battle/rules/BoardState.h"
#include "battle/rules/MatchRecord.h"

namespace rules {

struct ReplayStep {
    BoardState state;  // the position once the step is done
    MatchEvent event;  // what led there (the opening's step has a default event)
};

struct ReplaySteps {
    std::vector<ReplayStep> steps;  // steps[0] is the opening
    std::string fault;              // the first event that does not replay; empty when sound
};

ReplaySteps StepsOf(const MatchRecord& record);

}  // namespace rules
