#pragma once
// The seven-day sign-in, "/MainCanvas/SigninPage": one signature a day pays
// the current slot's gold through the reward pop-up; the profile's start-up
// roll-over moves on to the next slot on a later day.
#include <array>
#include <string>
#include <vector>

#include "engine/GameObject.h"

class MainCanvas;

class UiSigninPage : public engine::Component {
public:
    static constexpr std::array<int, 7> signReward = {200, 666, 800, 1000, 1200, 1400, 1888};

    engine::Ref<MainCanvas> _mainCanvas;
    // 1 when the current slot is signed.
    int todyRegister = 0;

    void OpenMe();
    void RefreshUI();
    // The sign button: pays only while today's slot is unsigned.
    void Register();
    // The current slot is not signed yet.
    static bool HaveRed();

    void Awake() override;
    std::string TypeName() const override { return "UiSigninPage"; }

private:
    // The profile's signState itself.
    static std::vector<int>& registerGot();

    std::vector<engine::Ref<engine::GameObject>> Uiregisters;
    engine::Ref<engine::GameObject> UiGet, UiGeted;
};
