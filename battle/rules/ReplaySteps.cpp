#include "battle/rules/ReplaySteps.h"

#include "battle/rules/Rules.h"
#include "battle/rules/Skills.h"

namespace rules {

ReplaySteps StepsOf(const MatchRecord& record) {
    ReplaySteps out;
    BoardState state = record.opening;
    out.steps.push_back({state, MatchEvent{}});
    PlaybackRandom random(record.draws);
    for (std::size_t i = 0; i < record.events.size(); ++i) {
        const MatchEvent& e = record.events[i];
        const std::string at = "event " + std::to_string(i) + ": ";
        if (e.side != state.roundSide) {
            out.fault = at + "not the turn of that side";
            break;
        }
        if (e.kind == MatchEvent::Kind::Move) {
            if (e.side == ChessSide::Enemy && !e.chosen) {
                const Move drawn = RandomMove(state, e.side, random);
                if (drawn.from != e.from || drawn.to != e.to) {
                    out.fault = at + "the opponent's draws choose another move";
                    break;
                }
            }
            if (e.from < 0 || e.from >= kPoints || e.to < 0 || e.to >= kPoints ||
                state.At(e.from).side != e.side || !Reach(state, e.from).Contains(e.to)) {
                out.fault = at + "not a move of that side";
                break;
            }
            ApplyMove(state, e.from, e.to);
            out.steps.push_back({state, e});
        } else if (e.kind == MatchEvent::Kind::Skill) {
            if (e.side == ChessSide::Enemy &&
                DrawEnemySkill(state.killPoint != kNoPoint, random) != e.skill) {
                out.fault = at + "the opponent's draws choose another skill";
                break;
            }
            SkillChanges changes;
            ApplySkill(state, e.skill, e.level, e.side, random, changes);
            out.steps.push_back({state, e});
        } else {
            EndOfTurn(state);
            out.steps.back().state = state;
        }
        if (!random.Fault().empty()) {
            out.fault = at + random.Fault();
            break;
        }
    }
    return out;
}

}  // namespace rules
