/*
 * Answers the match's profile questions from PlayerDataManager between Awake, which registers this
 * object, and OnDestroy, which withdraws it. SkillLevels hands out the profile's own vector, so
 * later changes show through the reference.
 */
#include "scenes/MatchProfileSource.h"

#include "battle/RankMarks.h"
#include "services/PlayerDataManager.h"

void MatchProfileSource::Awake() { MatchProfile::Use(this); }

void MatchProfileSource::OnDestroy() { MatchProfile::Drop(this); }

const std::vector<int>& MatchProfileSource::SkillLevels(ChessSide side) const {
    const PlayerDataManager& profile = PlayerDataManager::Instance();
    return side == ChessSide::Self ? profile.curSkillLevel : profile.enemySkillLevel;
}

int MatchProfileSource::OpponentLevel() const {
    return PlayerDataManager::Instance().opponentLevel;
}

void MatchProfileSource::KeepAutoRankMark(bool on) {
    PlayerDataManager::Instance().SetValue(RankMarks::kAutoKey, on ? 1 : 0);
}
