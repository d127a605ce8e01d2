#include "scenes/MatchCredits.h"

#include <cstddef>

#include "battle/rules/SkillType.h"
#include "services/CustomEventType.h"
#include "services/MatchEvents.h"
#include "services/PlayerDataManager.h"

void MatchCredits::Awake() {
    subscriptions_.push_back(EventManager::Subscribe(
        CustomEventType::MatchKill, CallBack<MatchKillEvent>(this, [](const MatchKillEvent& e) {
            PlayerDataManager::Instance().CreditKill(e.attacker, e.defender);
        })));
    subscriptions_.push_back(EventManager::Subscribe(
        CustomEventType::MatchSkillUsed, CallBack<ChessSide>(this, [](const ChessSide& side) {
            if (side == ChessSide::Self) PlayerDataManager::Instance().CreditSkillUsed();
        })));
    subscriptions_.push_back(EventManager::Subscribe(
        CustomEventType::MatchEnded, CallBack<MatchEndEvent>(this, [](const MatchEndEvent& e) {
            PlayerDataManager::Instance().KeepLastMatch(e.match);
        })));
    subscriptions_.push_back(EventManager::Subscribe(
        CustomEventType::MatchWon, CallBack<MatchEndEvent>(this, [](const MatchEndEvent&) {
            ImproveEnemySkillLevel();
            PlayerDataManager::Instance().CreditMatchWon();
        })));
}

void MatchCredits::ImproveEnemySkillLevel() {
    PlayerDataManager& profile = PlayerDataManager::Instance();
    std::vector<int>& enemy = profile.enemySkillLevel;
    const std::vector<int>& player = profile.curSkillLevel;
    for (std::size_t i = 0; i < static_cast<std::size_t>(SkillTypeCount); ++i) {
        if (i < enemy.size() && i < player.size() && enemy[i] < player[i]) ++enemy[i];
    }
    profile.SetValue("enemySkillLevel", enemy);
}
