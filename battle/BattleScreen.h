#pragma once
// What the board asks of the battle screen. The screen's controller (a
// component on the element "BattleCanvas", in the UI layer above this one)
// implements it; the board finds it on its `canvas` element, so the rule core
// never depends on the UI.
#include <memory>
#include <optional>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"

// The skill a page settles on (the player's pick, the end of the opponent's
// announcement), awaited by the turn. While the turn awaits it, Give hands
// the skill over and the turn raises "UseSkill" once it has carried it out;
// a choice nobody awaits (a page opened from elsewhere, or the phase over)
// raises "UseSkill" itself, so the page acts as it always did. Copies share it.
class SkillChoice {
public:
    SkillChoice() = default;
    // A choice the turn awaits from now on.
    static SkillChoice Open() {
        SkillChoice choice;
        choice.state_ = std::make_shared<State>();
        return choice;
    }

    void Give(int skillId) const {
        if (!state_ || !state_->open) {
            EventManager::Broadcast(CustomEventType::UseSkill, skillId);
            return;
        }
        state_->given = skillId;
        state_->woken.Fire();
    }

    // ---- the awaiting side
    bool IsOpen() const { return state_ && state_->open; }
    // Fired by a gift or by Wake; Rearm after each wake.
    engine::Signal Woken() const { return state_ ? state_->woken : engine::Signal{}; }
    void Wake() const {
        if (state_) state_->woken.Fire();
    }
    void Rearm() const {
        if (state_) state_->woken.Reset();
    }
    std::optional<int> Take() const {
        if (!state_) return std::nullopt;
        std::optional<int> given = state_->given;
        state_->given.reset();
        return given;
    }
    // Nobody awaits it any more.
    void Close() const {
        if (state_) state_->open = false;
    }

private:
    struct State {
        bool open = true;
        std::optional<int> given;
        engine::Signal woken;
    };
    std::shared_ptr<State> state_;
};

class BattleScreen {
public:
    virtual ~BattleScreen() = default;
    // The player's skill phase: offer the skill choice (looting only when a
    // piece was killed this turn). The choice comes back as "UseSkill".
    virtual void OpenSelectSkill(bool haveChenHuo) = 0;
    // The same for the turn, which awaits the pick in choice. A screen that
    // only raises "UseSkill" serves as well: the turn hears it.
    virtual void ChooseSkill(bool haveChenHuo, const SkillChoice& choice) {
        (void)choice;
        OpenSelectSkill(haveChenHuo);
    }
    // The next announcement of the opponent's skill ("PlaySkillAni") ends by
    // giving the skill to choice.
    virtual void AnnounceInto(const SkillChoice& choice) { (void)choice; }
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
