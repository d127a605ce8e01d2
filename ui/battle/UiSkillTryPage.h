#pragma once
// The skill trial offer, opened once at the start of each match: one skill at
// its highest level for the rest of the match, in exchange for a rewarded
// video ("ShowVideoAd" "SkillTry"). Granted only on the host's exact
// "SkillTry" answer; declining clears any earlier trial.
#include <array>
#include <string>

#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "services/EventManager.h"
#include "services/SkillType.h"

class BattleCanvas;

namespace Ui {

class UiSkillTryPage : public engine::Component {
public:
    void SetSkillId();
    void OnTryBtnClick();
    void OnCloseBtnClick();
    void OnJavaCallBack(std::string posId);

    void Awake() override;
    std::string TypeName() const override { return "UiSkillTryPage"; }

    engine::Ref<BattleCanvas> _battleCanvas;
    std::array<std::string, SkillTypeCount> skillSprites{};
    int skillId() const { return _skillId; }

private:
    engine::Ref<engine::Button> _tryBtn;
    engine::Ref<engine::Button> _closeBtn;
    int _skillId = 0;
    engine::Ref<engine::Image> _skill;
    engine::Ref<engine::Text> _lvText;
    engine::Ref<engine::Text> _desc;
    engine::Ref<engine::Text> _name;
    // Last, so it goes first: no call reaches a half-destroyed page.
    Subscription _javaCallBack;
};

}  // namespace Ui
