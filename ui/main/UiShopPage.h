#pragma once
// The shop page, "/MainCanvas/ShopPage": shows the gold balance and keeps it current.
#include <string>

#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "services/EventManager.h"

class MainCanvas;

class UiShopPage : public engine::Component {
public:
    engine::Ref<MainCanvas> _mainCanvas;

    void OpenMe();
    void RefreshUi();
    void OnUpdatePlayerData(std::string key);

    void Awake() override;
    std::string TypeName() const override { return "UiShopPage"; }

private:
    engine::Ref<engine::Text> _goldText;
    // Last, so it goes first: no call reaches a half-destroyed page.
    Subscription _playerDataChanged;
};
