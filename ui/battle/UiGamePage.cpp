/*
 * Connects the in-game header to its child objects and keeps its texts and tip frame current.
 * Awake looks up the children, writes the player's own name at once and starts a coroutine that
 * writes the opponent's name after kEnemyInfoDelay. A child that is not found leaves its reference
 * empty, and each later use tests for that.
 */
#include "ui/battle/UiGamePage.h"

#include "services/GameDataManager.h"
#include "services/PlayerDataManager.h"

namespace Ui {

void UiGamePage::Awake() {
    engine::GameObject& self = gameObject();
    if (engine::GameObject* o = self.Find("Me/selfName"))
        _selfName = o->GetComponent<engine::Text>();
    if (engine::GameObject* o = self.Find("Enemy/enemyName"))
        _enemyName = o->GetComponent<engine::Text>();
    if (engine::GameObject* o = self.Find("Tip")) _button = o->GetComponent<engine::Button>();
    if (engine::GameObject* o = self.Find("FrameTip")) {
        _frameTip = o;
        // Matches _isShowTip, which starts false, so the first press shows the frame.
        o->SetActive(false);
    }
    engine::Ref<UiGamePage> target(this);
    if (_button)
        _button->AddListener([target] {
            if (target) target->OnTipButtonClick();
        });
    if (_selfName) _selfName->text = PlayerDataManager::Instance().selfName;
    StartCoroutine(SetEnemyInfoLater());
}

engine::Routine UiGamePage::SetEnemyInfoLater() {
    co_await engine::Wait(kEnemyInfoDelay);
    OnSetEnemyInfo();
}

void UiGamePage::OnTipButtonClick() {
    _isShowTip = !_isShowTip;
    if (_frameTip) _frameTip->SetActive(_isShowTip);
}

void UiGamePage::OnSetEnemyInfo() {
    if (_enemyName) _enemyName->text = Game::GameDataManager::Instance().enemyName;
}

}  // namespace Ui
