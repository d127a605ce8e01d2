#pragma once
// What a match reads of the player's profile, and the one switch it keeps
// there. The board does not know where a profile is kept: the battle scene
// puts a source in (scenes/MatchProfileSource). Without one a match plays at
// level 1 on both sides against 普通, and a switch is not kept.
#include <vector>

#include "battle/rules/ChessTypes.h"

class MatchProfile {
public:
    virtual ~MatchProfile() = default;
    // The side's skill levels by skill number, as the profile keeps them (a
    // short list is the profile's fault; the reader falls back per skill).
    virtual const std::vector<int>& SkillLevels(ChessSide side) const = 0;
    // 0 普通, 1 困难, 2 大师; the profile has checked the stored value.
    virtual int OpponentLevel() const = 0;
    virtual void KeepAutoRankMark(bool on) = 0;

    // The source in use, or the level 1 one when none is.
    static MatchProfile& Current();
    static void Use(MatchProfile* source);
    // Ends source, when it is the one in use (an older one changes nothing).
    static void Drop(MatchProfile* source);
};
