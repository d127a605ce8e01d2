#pragma once
// The lottery wheel, "/MainCanvas/TurnPage": one free spin a day, further
// spins for a watched video ("Turn"). A spin plays one of the wheel's states
// "Ui_Turn1".."Ui_Turn7", which brings it to rest on the drawn sector, and
// after 5.5 s hands the sector's reward to the reward pop-up.
//
// One spin at a time: the spin button and the "Turn" answer start nothing
// while a spin runs, and a "Turn" answer starts a spin only for a video this
// page asked for.
#include <array>
#include <string>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "services/EventManager.h"

class MainCanvas;

class UiTurnPage : public engine::Component {
public:
    static constexpr float kSpinSeconds = 5.5f;
    static constexpr float kSoundDelay = 0.2f;
    // Reward per sector 1-8: gold, or 0 for one skill level.
    static constexpr std::array<int, 8> lotteryReward = {1888, 188, 888, 0, 1666, 188, 666, 0};

    engine::Ref<MainCanvas> _mainCanvas;
    int freeTurnNum = 0;
    engine::Ref<engine::Animator> turnAni;
    engine::Ref<engine::GameObject> goBtn, closeBtn, adUi;

    void OpenMe();
    void RefreshUI();
    // The spin button.
    void TurnGoReady();
    void OnJavaCallBack(std::string text);
    static bool HaveRed();

    bool canTurnGo() const { return _canTurnGo; }
    bool videoAsked() const { return _videoAsked; }

    void Awake() override;
    std::string TypeName() const override { return "UiTurnPage"; }

private:
    void TurnGo();
    // After the spin, opens the pop-up with the reward drawn with the sector.
    engine::Routine WaitTurn(int type, int reward);

    bool _canTurnGo = true;
    bool _videoAsked = false;
    // Last, so it goes first: no call reaches a half-destroyed page.
    Subscription _javaCallBack;
};
