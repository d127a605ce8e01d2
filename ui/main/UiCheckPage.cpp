/*
 * Takes a name and number into the profile, has them verified remotely and turns the outcome into
 * a stored verdict and a callback. OnSureClick fills the profile from the form and starts
 * CheckRealName, which the main canvas also starts by itself with the values already in the
 * profile. The reply goes to OnAnswer, which picks success or a failure text, and ReactToFailure
 * turns that text into a toast or a tip page. checking_, success_ and fail_ carry the state of the
 * running request between these steps.
 */
#include "ui/main/UiCheckPage.h"

#include "compliance/AESEncrypt.h"
#include "compliance/HttpRequest.h"
#include "compliance/RealNameAuthUtils.h"
#include "compliance/RealNameCheckData.h"
#include "engine/Log.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "services/Settings.h"
#include "ui/main/MainCanvas.h"
#include "ui/main/UiTipPage.h"

namespace Ui {

namespace {

constexpr const char* kPath = "/gss";

// A stored verdict outside 0-2 counts as never verified.
int Verdict() {
    int v = PlayerDataManager::Instance().realNameCheck;
    return v >= 0 && v <= 2 ? v : 0;
}

}  // namespace

void UiCheckPage::Awake() {
    engine::Ref<UiCheckPage> self(this);
    // Wraps a member function as a listener that tests its handle first, so a click arriving after
    // the page is gone does nothing.
    auto on = [self](void (UiCheckPage::*f)()) {
        return [self, f] {
            if (self) (self.Get()->*f)();
        };
    };
    if (toggleBtn) toggleBtn->AddListener(on(&UiCheckPage::OnToggleClick));
    if (closeBtn) closeBtn->AddListener(on(&UiCheckPage::OnCloseClick));
    if (sureBtn) sureBtn->AddListener(on(&UiCheckPage::OnSureClick));
}

void UiCheckPage::OpenMe() {
    if (nameInput) nameInput->text.clear();
    if (idInput) idInput->text.clear();
}

// The typed values go into the profile in memory only; SetValue is left to OnAnswer, after
// verification. While gouImage is hidden nothing is sent, and tip type 1 opens instead.
void UiCheckPage::OnSureClick() {
    if (checking_) return;
    PlayerDataManager& profile = PlayerDataManager::Instance();
    profile.realName = nameInput ? nameInput->text : std::string();
    profile.realId = idInput ? idInput->text : std::string();
    if (gouImage && gouImage->activeSelf()) {
        engine::Ref<MainCanvas> canvas = _mainCanvas;
        CheckRealName(
            [canvas] {
                Game::JavaBridge::Instance().Call("ShowToast", {kPassedNotice});
                if (canvas) canvas->OpenCheck(false);
            },
            [canvas](std::string text) { ReactToFailure(canvas.Get(), text); });
        return;
    }
    if (_mainCanvas) {
        _mainCanvas->OpenTip(true);
        if (_mainCanvas->_uiTipPage) _mainCanvas->_uiTipPage->SetType(1);
    }
}

void UiCheckPage::OnToggleClick() {
    if (!gouImage) return;
    bool on = !gouImage->activeSelf();
    gouImage->SetActive(on);
    if (on) Game::JavaBridge::Instance().Call("initUM");
}

void UiCheckPage::OnCloseClick() {
    if (!_mainCanvas) return;
    _mainCanvas->OpenTip(true);
    if (_mainCanvas->_uiTipPage) _mainCanvas->_uiTipPage->SetType(2);
}

void UiCheckPage::CheckRealName(std::function<void()> success,
                                std::function<void(std::string)> fail) {
    if (checking_) return;
    // The request's own copy: what is stored with the verdict is what earned it.
    const std::string name = PlayerDataManager::Instance().realName;
    const std::string id = PlayerDataManager::Instance().realId;
    engine::DateTime birth;
    // A number that fails the local check ends here with kRejected, before the settings are read
    // or anything is sent.
    if (!RealNameAuthUtils::CheckIDCard18(id, birth)) {
        if (fail) fail(kRejected);
        return;
    }
    const Settings& settings = Settings::Instance();
    if (settings.identityCheckBaseUrl.empty() || !settings.HasIdentityCheckKeys()) {
        engine::Log::Warn(
            "identity check: identityCheckBaseUrl, appId or payloadKey is not set; "
            "reported as a network error");
        if (fail) fail(kNetworkError);
        return;
    }
    RealNameCheckData record;
    record.app_id = settings.appId;
    record.real_name = name;
    record.id_card = id;
    std::string payload = AESEncrypt::Encrypt(record.ToJsonLine(), settings.payloadKey);

    // Set only after the early exits above: they call fail at once and must leave checking_ false,
    // or every later check would be ignored.
    checking_ = true;
    success_ = std::move(success);
    fail_ = std::move(fail);
    engine::Ref<UiCheckPage> self(this);
    HttpRequest::Send(
        settings.identityCheckBaseUrl + kPath, {{"m", "rna"}, {"json_data", std::move(payload)}},
        "POST",
        [self, name, id](const std::string& body) {
            if (self) self->OnAnswer(body, name, id);
        },
        [self](const std::string& error) {
            if (!self) return;
            engine::Log::Info("identity check: " + error);
            // The flag is cleared and fail_ emptied before the callback runs, so the callback may
            // start a new check without being turned away or losing the new fail_.
            self->Finish();
            if (auto f = std::exchange(self->fail_, nullptr)) f(kNetworkError);
        });
}

void UiCheckPage::OnAnswer(const std::string& body, const std::string& name,
                           const std::string& id) {
    // Both callbacks are moved out before Finish() allows another check, because a check started
    // from inside one of them assigns these members again.
    auto fail = std::exchange(fail_, nullptr);
    auto success = std::exchange(success_, nullptr);
    Finish();
    auto plain = AESEncrypt::TryDecrypt(body, Settings::Instance().payloadKey);
    std::optional<CheckRealNameResult> result;
    if (plain) result = CheckRealNameResult::Read(*plain);
    // An answer that cannot be decrypted and one that cannot be read both count as a network
    // error, and the stored verdict stays untouched.
    if (!result) {
        engine::Log::Warn(plain ? "identity check: the answer is not a verdict"
                                : "identity check: the answer cannot be decrypted");
        if (fail) fail(kNetworkError);
        return;
    }
    // Written back from the record read, so nothing else of the answer reaches the log.
    engine::Log::Info("identity check answer: " + result->ToJsonLine());
    if (result->msg != CheckRealNameResult::kVerified) {
        if (fail) fail(kRejected);
        return;
    }

    PlayerDataManager& profile = PlayerDataManager::Instance();
    bool adult = RealNameAuthUtils::CheckAdult(id);
    // The verdict becomes 1 for an adult and 2 for a minor. A stored 7 reads as 0 here and is
    // replaced as well, while a stored 1 or 2 keeps the name and number saved with it.
    if (Verdict() == 0) {
        // Name and number first: a verdict is never stored without them.
        profile.realName = name;
        profile.realId = id;
        profile.realNameCheck = adult ? 1 : 2;
        profile.SetValue("realName", name);
        profile.SetValue("realId", id);
        profile.SetValue("realNameCheck", profile.realNameCheck);
    } else if (profile.realNameCheck == 2 && adult) {
        // The 18th birthday has passed since the first check.
        profile.realNameCheck = 1;
        profile.SetValue("realNameCheck", 1);
    }
    // realNameCheck is 1 or 2 by now. A minor succeeds only while CheckPlayable() holds; otherwise
    // kMinorTime is reported although the verdict is already stored.
    if (profile.realNameCheck == 1 || RealNameAuthUtils::CheckPlayable()) {
        if (success) success();
    } else if (fail) {
        fail(kMinorTime);
    }
}

void UiCheckPage::Finish() { checking_ = false; }

void UiCheckPage::ReactToFailure(MainCanvas* canvas, const std::string& text) {
    if (text == kRejected) {
        Game::JavaBridge::Instance().Call("ShowToast", {kRejectedNotice});
    } else if (text == kNetworkError) {
        Game::JavaBridge::Instance().Call("ShowToast", {kNetworkNotice});
    } else if (text == kMinorTime && canvas) {
        // OpenTip refreshes the tip page through its OpenMe, so the type is set afterwards. A null
        // canvas skips only this branch; the two toasts need none.
        canvas->OpenTip(true);
        if (canvas->_uiTipPage) canvas->_uiTipPage->SetType(3);
    }
}

}  // namespace Ui
