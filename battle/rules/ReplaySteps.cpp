/*
 * Plays a record's events in turn on a running copy of the opening, saving snapshots as it goes,
 * and stops at the first fault while keeping the steps made so far.
 */
#include "battle/rules/ReplaySteps.h"

namespace rules {

ReplaySteps StepsOf(const MatchRecord& record) {
    ReplaySteps out;
    BoardState state = record.opening;
    // Pushed before the loop so that back() has a step even when the first event is an EndTurn.
    out.steps.push_back({state, MatchEvent{}});
    PlaybackRandom random(record.draws);
    TurnEnd end = TurnEnd::None;
    for (std::size_t i = 0; i < record.events.size(); ++i) {
        const MatchEvent& e = record.events[i];
        const std::string at = "event " + std::to_string(i) + ": ";
        if (std::string fault = PlayEvent(record, i, state, random, end); !fault.empty()) {
            out.fault = at + fault;
            break;
        }
        if (e.kind == MatchEvent::Kind::EndTurn) {
            out.steps.back().state = state;
        } else {
            out.steps.push_back({state, e});
        }
        if (!random.Fault().empty()) {
            out.fault = at + random.Fault();
            break;
        }
    }
    return out;
}

}  // namespace rules
