#include "ui/main/UiShopPage.h"

#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/PlayerDataManager.h"

void UiShopPage::Awake() {
    if (engine::GameObject* label = gameObject().Find("Frame/Money/MoneyNum"))
        _goldText = label->GetComponent<engine::Text>();
    EventManager::AddListener(CustomEventType::UpdatePlayerData,
                              CallBack<std::string>(this, &UiShopPage::OnUpdatePlayerData));
    _listening = true;
    RefreshUi();
}

void UiShopPage::OnDestroy() {
    if (!_listening) return;
    _listening = false;
    EventManager::RemoveListener(CustomEventType::UpdatePlayerData,
                                 CallBack<std::string>(this, &UiShopPage::OnUpdatePlayerData));
}

void UiShopPage::OpenMe() { RefreshUi(); }

void UiShopPage::RefreshUi() {
    if (_goldText) _goldText->text = std::to_string(PlayerDataManager::Instance().gold);
}

void UiShopPage::OnUpdatePlayerData(std::string key) {
    if (key == "gold") RefreshUi();
}
