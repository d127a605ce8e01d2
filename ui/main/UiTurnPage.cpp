/*
 * Takes a wheel spin from the tap to the reward pop-up. A free spin is counted down and begins at
 * once, while without one the tap only requests a video and the spin waits for the answer through
 * JavaBridge. Both paths meet in TurnGo, which draws the sector, records the reward as owed and
 * starts the animation. WaitTurn then reopens the page's controls and shows the reward.
 */
#include "ui/main/UiTurnPage.h"

#include "battle/GameRandom.h"
#include "battle/rules/Skills.h"
#include "engine/Format.h"
#include "engine/Random.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "services/SoundManager.h"
#include "ui/main/MainCanvas.h"

namespace {
constexpr const char* kAdPosition = "Turn";
}

bool UiTurnPage::HaveRed() { return PlayerDataManager::Instance().freeLotteryLeftTime > 0; }

void UiTurnPage::Awake() {
    engine::GameObject& self = gameObject();
    if (engine::GameObject* wheel = self.Find("Frame/Turn"))
        turnAni = wheel->GetComponent<engine::Animator>();
    goBtn = self.Find("Frame/Go");
    closeBtn = self.Find("Frame/Close");
    if (!adUi && goBtn) adUi = goBtn->FindOrNull("Ad");
    // The page counts down this copy and writes it back to the profile with each free spin.
    freeTurnNum = PlayerDataManager::Instance().freeLotteryLeftTime;
    _javaCallBack = EventManager::Subscribe(
        Game::JavaBridge::JavaCallBack, CallBack<std::string>(this, &UiTurnPage::OnJavaCallBack));
    RefreshUI();
}

void UiTurnPage::OpenMe() { RefreshUI(); }

void UiTurnPage::RefreshUI() {
    if (adUi) adUi->SetActive(freeTurnNum <= 0);
}

void UiTurnPage::TurnGoReady() {
    if (!_canTurnGo) return;
    if (freeTurnNum <= 0) {
        // Set before the call, so an answer arriving during it is still accepted.
        _videoAsked = true;
        Game::JavaBridge::Instance().Call("ShowVideoAd", {kAdPosition});
    } else {
        --freeTurnNum;
        PlayerDataManager& p = PlayerDataManager::Instance();
        p.freeLotteryLeftTime = freeTurnNum;
        // The spin used and the reward it owes are stored together.
        PlayerDataManager::StoreTogether([&] {
            p.SetValue("freeLotteryLeftTime", p.freeLotteryLeftTime);
            TurnGo();
        });
    }
    // Using the last free spin takes the count from 1 to 0, so the ad mark appears right away.
    RefreshUI();
    EventManager::Broadcast(CustomEventType::UpdateRedPoint, std::string("Lottery"));
}

void UiTurnPage::OnJavaCallBack(std::string text) {
    if (text != kAdPosition) return;
    // Only the video this page asked for, and never over a running spin.
    if (!_videoAsked || !_canTurnGo) return;
    // Cleared before the spin, so one request yields at most one spin even if the answer repeats.
    _videoAsked = false;
    TurnGo();
}

void UiTurnPage::TurnGo() {
    const int sector = engine::Random::Int(1, 7);
    // Sectors count from 1: sector 3 reads index 2, 888 gold, while sector 4 reads 0 and gives a
    // skill.
    const int gold = lotteryReward[static_cast<size_t>(sector - 1)];
    // Drawn with the sector, so the reward is owed from the tap: a game that
    // ends during the spin offers it at the next start.
    GameRandom random;
    const int type = gold != 0 ? 0 : 1;
    const int reward = gold != 0 ? gold : static_cast<int>(rules::DrawWheelSkill(random));
    PlayerDataManager::Instance().OweReward(type, reward);
    if (turnAni) turnAni->Play(engine::Format("Ui_Turn{0}", sector));
    // Stays false until WaitTurn resumes, which blocks both taps and video answers.
    _canTurnGo = false;
    if (goBtn) goBtn->SetActive(false);
    if (closeBtn) closeBtn->SetActive(false);
    StartCoroutine(WaitTurn(type, reward));
    Game::SoundManager::Instance().PlaySound("lotteryTurn", kSoundDelay);
}

engine::Routine UiTurnPage::WaitTurn(int type, int reward) {
    co_await engine::Wait(kSpinSeconds);
    _canTurnGo = true;
    if (goBtn) goBtn->SetActive(true);
    if (closeBtn) closeBtn->SetActive(true);
    if (_mainCanvas) _mainCanvas->PopUi(type, reward);
}
