#pragma once
// What a match tells the rest of the game (the events of CustomEventType
// "MatchKill", "MatchSkillUsed", "MatchEnded", "MatchWon"): the task credits,
// the opponent's level growth and the kept last match are theirs who hear
// them, not the battle's.
#include <string>

#include "battle/rules/ChessTypes.h"

// A fight of the match killed its defender, whichever side attacked.
struct MatchKillEvent {
    ChessID attacker = ChessID::None;
    ChessID defender = ChessID::None;
};

// The match has ended: whether the player won, and the match as its text
// (rules::Match::ToText).
struct MatchEndEvent {
    bool won = false;
    std::string match;
};
