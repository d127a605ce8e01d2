/*
 * Runs the daily signature: the profile's signState holds one entry per slot, and signing turns
 * the entry at signDay to 1 and pays its reward. Awake looks up the page's objects and copies
 * today's entry into todyRegister. RefreshUI draws the marks from the profile but the two buttons
 * from that copy, so Register has to update both before it repaints.
 */
#include "ui/main/UiSigninPage.h"

#include "engine/Clock.h"
#include "engine/Format.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/PlayerDataManager.h"
#include "ui/main/MainCanvas.h"

std::vector<int>& UiSigninPage::registerGot() { return PlayerDataManager::Instance().signState; }

// Reads the profile directly, so it needs no page. A signDay outside the list gives no red point.
bool UiSigninPage::HaveRed() {
    const PlayerDataManager& p = PlayerDataManager::Instance();
    if (p.signDay < 0 || p.signDay >= static_cast<int>(p.signState.size())) return false;
    return p.signState[static_cast<size_t>(p.signDay)] == 0;
}

void UiSigninPage::Awake() {
    const PlayerDataManager& p = PlayerDataManager::Instance();
    const auto& got = registerGot();
    todyRegister = p.signDay >= 0 && p.signDay < static_cast<int>(got.size())
                       ? got[static_cast<size_t>(p.signDay)]
                       : 0;
    engine::GameObject& self = gameObject();
    Uiregisters.clear();
    // Object names count from 1 and slots from 0, so "Got1" lands at index 0. A missing object
    // still takes its place, which keeps the later marks on their own slots.
    for (int n = 1; n <= 7; ++n)
        Uiregisters.emplace_back(self.Find(engine::Format("Frame/Register/Got{0}", n)));
    UiGet = self.Find("Frame/Get");
    UiGeted = self.Find("Frame/Geted");
}

void UiSigninPage::OpenMe() { RefreshUI(); }

void UiSigninPage::RefreshUI() {
    const auto& got = registerGot();
    for (size_t i = 0; i < Uiregisters.size(); ++i)
        if (Uiregisters[i]) Uiregisters[i]->SetActive(i < got.size() && got[i] == 1);
    if (UiGet) UiGet->SetActive(todyRegister != 1);
    if (UiGeted) UiGeted->SetActive(todyRegister == 1);
}

void UiSigninPage::Register() {
    PlayerDataManager& p = PlayerDataManager::Instance();
    auto& got = registerGot();
    if (p.signDay < 0 || p.signDay >= static_cast<int>(got.size())) return;
    const auto slot = static_cast<size_t>(p.signDay);
    // Today's slot pays once, whatever a stale button still shows.
    if (got[slot] == 1) return;
    got[slot] = 1;
    todyRegister = 1;
    p.signDate = engine::Clock::Now().ToDateText();
    // The signed slot and the reward it owes are stored together.
    PlayerDataManager::StoreTogether([&] {
        // The reward sits at the slot's own index: slot 0 pays 200 and slot 6 pays 1888. signState
        // and signReward must therefore keep the same length.
        if (_mainCanvas) _mainCanvas->PopUi(0, signReward[slot]);
        p.SetValue("signDate", p.signDate);
        p.SetValue("signState", got);
    });
    RefreshUI();
    EventManager::Broadcast(CustomEventType::UpdateRedPoint, std::string("Sign"));
}
