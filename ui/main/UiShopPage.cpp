/*
 * Copies the profile's gold into one label, on waking, on opening and whenever an UpdatePlayerData
 * event names "gold".
 */
#include "ui/main/UiShopPage.h"

#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/PlayerDataManager.h"

void UiShopPage::Awake() {
    if (engine::GameObject* label = gameObject().Find("Frame/Money/MoneyNum"))
        _goldText = label->GetComponent<engine::Text>();
    _playerDataChanged =
        EventManager::Subscribe(CustomEventType::UpdatePlayerData,
                                CallBack<std::string>(this, &UiShopPage::OnUpdatePlayerData));
    // Events report only later changes, so the balance held at this moment has to be read once
    // here.
    RefreshUi();
}

void UiShopPage::OpenMe() { RefreshUi(); }

void UiShopPage::RefreshUi() {
    if (_goldText) _goldText->text = std::to_string(PlayerDataManager::Instance().gold);
}

void UiShopPage::OnUpdatePlayerData(std::string key) {
    if (key == "gold") RefreshUi();
}
