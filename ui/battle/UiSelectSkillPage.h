#pragma once
// The skill choice page, opened in each of the player's skill phases: three
// different skills with their levels; the pick is announced, then raised as
// "UseSkill". Looting is offered exactly when the player's move has just
// killed a piece; a granted trial skill is forced into the next choice.
// One pick per opening: taps on the other slots while the pick is announced
// are ignored, so a phase never uses two skills.
#include <array>
#include <string>
#include <vector>

#include "battle/BattleScreen.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Ui.h"

class BattleCanvas;

class UiSelectSkillPage : public engine::Component {
public:
    static constexpr float kAnnounceWait = 0.5f;
    static constexpr float kUseWait = 0.3f;

    void OpenMe(bool haveChenHuo);
    // The same, the pick given to choice once announced.
    void OpenMe(bool haveChenHuo, const SkillChoice& choice);
    // Three different skill numbers; looting (3) exactly when haveChenHuo.
    static std::array<int, 3> GetRandomSkillIdList(bool haveChenHuo);
    // Bound to the three slots with 1, 2 and 3.
    void SelectSkill1(int selectId);
    void PlaySkillAni(int skillId);
    engine::Routine WaitAni(int skillId);

    void Awake() override;
    std::string TypeName() const override { return "UiSelectSkillPage"; }

    engine::Ref<BattleCanvas> _battleCanvas;
    engine::Ref<engine::Animator> selectSkillAni;
    engine::Ref<engine::Image> skillImage1, skillImage2, skillImage3;
    engine::Ref<engine::Text> skillText1, skillText2, skillText3;
    // Skill names, one per slot (optional).
    std::array<engine::Ref<engine::Text>, 3> skillNames;
    std::vector<std::string> skillSprites;
    std::array<engine::Ref<engine::GameObject>, 3> fullLevelTags;
    std::array<engine::Ref<engine::Text>, 3> lvTexts;
    int skillId1 = 0, skillId2 = 0, skillId3 = 0;

    bool picked() const { return _picked; }

private:
    bool _picked = false;
    SkillChoice _choice;
};
