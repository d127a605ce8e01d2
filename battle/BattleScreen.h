#pragma once
// What the board asks of the battle screen. The screen's controller (a
// component on the element "BattleCanvas", in the UI layer above this one)
// implements it; the board finds it on its `canvas` element, so the rule core
// never depends on the UI.
#include "engine/GameObject.h"

class BattleScreen {
public:
    virtual ~BattleScreen() = default;
    // The player's skill phase: offer the skill choice (looting only when a
    // piece was killed this turn). The choice comes back as "UseSkill".
    virtual void OpenSelectSkill(bool haveChenHuo) = 0;
    // The result pages; each sets the match state to End.
    virtual void OpenGameWin(int jiangli) = 0;
    virtual void OpenGameLose() = 0;

    // The screen on element, or null when it has none (boards built without
    // a screen, as in rule tests).
    static BattleScreen* On(engine::GameObject* element) {
        if (!element) return nullptr;
        for (const auto& c : element->components())
            if (auto* screen = dynamic_cast<BattleScreen*>(c.get())) return screen;
        return nullptr;
    }
};
