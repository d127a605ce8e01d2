#pragma once
// The profile's side of a match, heard from the match's events: task credits
// for kills, skills and a win, the opponent's skill levels growing after a
// win, and the match that ended kept as the last one ("lastMatch"). Lives in
// the battle scene, so the battle itself never writes the profile for them.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "services/EventManager.h"

class MatchCredits : public engine::Component {
public:
    void Awake() override;
    std::string TypeName() const override { return "MatchCredits"; }

    // Which match's events the credits have counted, and up to which.
    static constexpr const char* kCreditedKey = "matchCredited";

    // After a win: each opponent skill level below the player's rises by one.
    static void ImproveEnemySkillLevel();

private:
    std::vector<Subscription> subscriptions_;
};
