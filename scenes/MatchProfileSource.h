#pragma once
// The player's profile as the match of the scene it lives in reads it (see
// battle/MatchProfile.h). Made first in the battle scene, next to MatchRandom.
#include <string>
#include <vector>

#include "battle/MatchProfile.h"
#include "engine/GameObject.h"

class MatchProfileSource : public engine::Component, public MatchProfile {
public:
    void Awake() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "MatchProfileSource"; }

    const std::vector<int>& SkillLevels(ChessSide side) const override;
    int OpponentLevel() const override;
    void KeepAutoRankMark(bool on) override;
};
