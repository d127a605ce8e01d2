#pragma once
// The free gold page, "/MainCanvas/GoldGet": pays _moneyNum gold for every
// video the host reports watched with "GetGold".
#include <string>

#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "services/EventManager.h"

class MainCanvas;

class UiGoldGetPage : public engine::Component {
public:
    engine::Ref<MainCanvas> _mainCanvas;
    int _moneyNum = 100;

    void GetMoney();
    void OnJavaCallBack(std::string posId);
    void OpenMe() {}
    void RefreshUi() {}

    void Awake() override;
    std::string TypeName() const override { return "UiGoldGetPage"; }

private:
    engine::Ref<engine::Text> _goldText;
    // Last, so it goes first: no call reaches a half-destroyed page.
    Subscription _javaCallBack;
};
