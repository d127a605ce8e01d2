#pragma once
// The in-game header: both players' names and a button that toggles the tip
// frame. The opponent's name is shown 1 s after creation, once the match
// page (made in the same scene, in no fixed order) has drawn it.
#include <string>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Ui.h"

namespace Ui {

class UiGamePage : public engine::Component {
public:
    static constexpr float kEnemyInfoDelay = 1.0f;

    void OnTipButtonClick();
    void OnSetEnemyInfo();

    void Awake() override;
    std::string TypeName() const override { return "UiGamePage"; }

    bool isShowTip() const { return _isShowTip; }

private:
    engine::Routine SetEnemyInfoLater();

    engine::Ref<engine::Text> _selfName;
    engine::Ref<engine::Text> _enemyName;
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::GameObject> _frameTip;
    bool _isShowTip = false;
};

}  // namespace Ui
