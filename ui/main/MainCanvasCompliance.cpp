// The compliance part of the main screen: the start-up checks (remote
// switches, region block), the start-up identity decision and the openers of
// the identity form, the tip, age and privacy pages.
#include "compliance/HolidayList.h"
#include "compliance/HttpRequest.h"
#include "compliance/PlayTimeGuard.h"
#include "compliance/RealNameAuthUtils.h"
#include "engine/Log.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "services/Settings.h"
#include "ui/main/MainCanvas.h"
#include "ui/main/UiAgePage.h"
#include "ui/main/UiCheckPage.h"
#include "ui/main/UiPrivacyPage.h"
#include "ui/main/UiTipPage.h"

namespace {

constexpr const char* kSwitchesPath = "/game/tallowmere/douyin/brvt1.0.txt";
constexpr const char* kCityPath = "/cityjson?ie=utf-8";

// Like MainCanvas::Page, without the banner: these notices open over other pages.
void Open(const engine::Ref<engine::Animator>& ani, bool onOrOff,
          const std::function<void()>& refresh) {
    if (!ani) return;
    if (!onOrOff) {
        ani->Play(MainCanvas::kClosePage);
        return;
    }
    ani->gameObject().SetActive(true);
    if (refresh) refresh();
    ani->Play(MainCanvas::kOpenPage);
}

}  // namespace

void MainCanvas::NetWork() {
    // The holiday list first, so the decision reads the one of this run.
    engine::Ref<MainCanvas> self(this);
    HolidayList::Settle([self] {
        if (self) self->FetchSwitches();
    });
}

void MainCanvas::FetchSwitches() {
    if (Settings::Instance().remoteSwitchBaseUrl.empty()) {
        // A game with no operator behind it (a development build, the tests):
        // there is nobody to ask, and a form that can never pass would lock
        // the player out.
        engine::Log::Warn("remoteSwitchBaseUrl is not set: no start-up checks in this run");
        OpenMain();
        return;
    }
    engine::Ref<MainCanvas> self(this);
    HttpRequest::Send(
        Settings::Instance().remoteSwitchBaseUrl + kSwitchesPath, {}, "GET",
        [self](const std::string& body) {
            if (self) self->OnNetConfig(body);
        },
        [self](const std::string& error) {
            if (self) self->OnNetConfigFail(error);
        });
}

void MainCanvas::OnNetConfigFail(const std::string& error) {
    engine::Log::Info("remote switches: " + error + "; the identity decision runs");
    OpenMain();
    CheckRealName();
}

void MainCanvas::OnNetConfig(const std::string& body) {
    auto config = RealNameAuthUtils::ReadNetConfig(body);
    // A file that cannot be read must not switch the checks off.
    if (!config) return OnNetConfigFail("the answer is not a switches record");
    if (_privacyBtn) _privacyBtn->SetActive(config->privacy == 1);
    OpenMain();
    if (config->blockState != 0) return CheckRealName();
    _blockArea = config->blockArea;
    engine::Ref<MainCanvas> self(this);
    HttpRequest::Send(
        Settings::Instance().ipLookupBaseUrl + kCityPath, {}, "GET",
        [self](const std::string& answer) {
            if (self) self->OnCity(answer);
        },
        [self](const std::string& error) {
            if (self) self->OnCityFail(error);
        });
}

void MainCanvas::OnCityFail(const std::string& error) {
    engine::Log::Info("city lookup: " + error + "; the identity decision runs");
    CheckRealName();
}

void MainCanvas::OnCity(const std::string& answer) {
    auto city = RealNameAuthUtils::CutOutCity(answer);
    if (!city) return OnCityFail("the answer holds no city record");
    if (RealNameAuthUtils::IsInCityArea(*city, _blockArea)) return CheckRealName();
    engine::Log::Info("city lookup: outside the listed cities; no identity decision in this run");
    PlayTimeGuard::Waive();
}

void MainCanvas::CheckRealName() {
    PlayerDataManager& profile = PlayerDataManager::Instance();
    engine::Log::Info("realNameCheck" + std::to_string(profile.realNameCheck));
    if (profile.realNameCheck < 0 || profile.realNameCheck > 2) {
        engine::Log::Warn("realNameCheck " + std::to_string(profile.realNameCheck) +
                          " is not 0, 1 or 2: counted as never verified");
        profile.realNameCheck = 0;
    }
    if (profile.realNameCheck == 0) return OpenCheck(true);
    if (profile.realNameCheck != 2 || !_uiCheckPage) return;
    engine::Ref<MainCanvas> self(this);
    _uiCheckPage->CheckRealName(nullptr, [self](std::string text) {
        if (!self) return;
        Ui::UiCheckPage::ReactToFailure(self.Get(), text);
        // A minor the check could not confirm again is still a minor: the
        // play-time rule holds all the same.
        if (text != Ui::UiCheckPage::kMinorTime && !RealNameAuthUtils::CheckPlayable())
            Ui::UiCheckPage::ReactToFailure(self.Get(), Ui::UiCheckPage::kMinorTime);
    });
}

void MainCanvas::ShowMinorTip() {
    Ui::UiCheckPage::ReactToFailure(this, Ui::UiCheckPage::kMinorTime);
}

void MainCanvas::OpenCheck(bool onOrOff) {
    Page(checkPageAni, onOrOff, [this] {
        if (_uiCheckPage) _uiCheckPage->OpenMe();
    });
}

void MainCanvas::OpenAge(bool onOrOff) { Open(agePageAni, onOrOff, nullptr); }

void MainCanvas::OpenTip(bool onOrOff) {
    Open(tipPageAni, onOrOff, [this] {
        if (_uiTipPage) _uiTipPage->OpenMe();
    });
}

void MainCanvas::OpenPrivacy(bool onOrOff) {
    Open(privacyPageAni, onOrOff, [this] {
        if (_uiPrivacyPage) _uiPrivacyPage->OpenMe();
    });
}
