/*
 * Trades a video ad for gold: GetMoney asks the host for the ad, and the host's callback event
 * pays out _moneyNum, the same amount Awake writes on the label.
 */
#include "ui/main/UiGoldGetPage.h"

#include "services/EventManager.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "services/SoundManager.h"

namespace {
constexpr const char* kAdPosition = "GetGold";
}

void UiGoldGetPage::Awake() {
    if (engine::GameObject* label = gameObject().Find("Frame/GiftNum")) {
        _goldText = label->GetComponent<engine::Text>();
        if (_goldText) _goldText->text = std::to_string(_moneyNum);
    }
    _javaCallBack =
        EventManager::Subscribe(Game::JavaBridge::JavaCallBack,
                                CallBack<std::string>(this, &UiGoldGetPage::OnJavaCallBack));
}

void UiGoldGetPage::GetMoney() { Game::JavaBridge::Instance().Call("ShowVideoAd", {kAdPosition}); }

void UiGoldGetPage::OnJavaCallBack(std::string posId) {
    // The event carries a position id; answers for other positions must not pay gold here.
    if (posId != kAdPosition) return;
    PlayerDataManager::Instance().AddGold(_moneyNum);
    Game::SoundManager::Instance().PlaySound("reward", 0);
}
