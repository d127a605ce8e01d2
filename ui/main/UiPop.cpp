/*
 * Shows one reward at a time and pays it through a single gate. OpenPopUi records the reward as
 * owed and sets _unpaid; the get button then calls Pay(1) directly, while the double button only
 * asks the host for a video, whose answer reaches OnJavaCallBack and calls Pay(2). Whichever
 * arrives first clears _unpaid, and the other finds nothing left to pay.
 */
#include "ui/main/UiPop.h"

#include "engine/Log.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "services/SoundManager.h"
#include "ui/main/UiSkillBookPage.h"

namespace {
constexpr const char* kAdPosition = "Pop";
}

void UiPop::Awake() {
    engine::GameObject& self = gameObject();
    self.SetActive(false);
    popUiAni = self.GetComponent<engine::Animator>();
    if (engine::GameObject* gift = self.Find("Frame/Gift")) {
        _gift = gift;
        if (engine::GameObject* num = gift->FindOrNull("Num"))
            jiangli = num->GetComponent<engine::Text>();
    }
    if (engine::GameObject* skill = self.Find("Frame/Skill")) {
        _skill = skill->GetComponent<engine::Image>();
        if (engine::GameObject* name = skill->FindOrNull("Name"))
            _skillName = name->GetComponent<engine::Text>();
    }
    engine::Ref<UiPop> me(this);
    if (engine::GameObject* get = self.Find("Frame/Get")) {
        _getBtn = get->GetComponent<engine::Button>();
        if (_getBtn)
            _getBtn->AddListener([me] {
                if (me) me->onGetBtnClick();
            });
    }
    if (engine::GameObject* dbl = self.Find("Frame/Double")) {
        _doubleGetBtn = dbl->GetComponent<engine::Button>();
        if (_doubleGetBtn)
            _doubleGetBtn->AddListener([me] {
                if (me) me->onBoubleBtnClick();
            });
    }
    // The subscription is held in a member because the callback carries a plain this and must not
    // outlive the page.
    _javaCallBack = EventManager::Subscribe(Game::JavaBridge::JavaCallBack,
                                            CallBack<std::string>(this, &UiPop::OnJavaCallBack));
}

void UiPop::OpenPopUi(int type, int reward) {
    _reward = reward;
    _type = type;
    _unpaid = true;
    // Owed from now until paid: a game that ends meanwhile offers it again.
    PlayerDataManager::Instance().OweReward(type, reward);
    gameObject().SetActive(true);
    if (popUiAni) popUiAni->Play("Ui_OpenPage");
    if (_type == 0) {
        if (_gift) _gift->SetActive(true);
        if (jiangli) jiangli->text = std::to_string(reward);
        if (_skill) _skill->gameObject().SetActive(false);
    } else {
        if (_gift) _gift->SetActive(false);
        if (_skill) {
            _skill->gameObject().SetActive(true);
            // With the default nine entries, skills 0 to 8 have a picture; a number outside the
            // list leaves the former picture in place.
            if (reward >= 0 && reward < static_cast<int>(skillSprites.size()))
                _skill->sprite = skillSprites[static_cast<size_t>(reward)];
        }
        const auto& skills = DataManager::Instance().skillDataList;
        if (_skillName && reward >= 0 && reward < static_cast<int>(skills.size())) {
            _skillName->text = skills[static_cast<size_t>(reward)].name + " 等级+1";
        }
    }
}

// Only starts the closing clip. Neither _unpaid nor the recorded debt changes here, so closing
// alone does not settle a reward.
void UiPop::ClosePopUi() {
    if (popUiAni) popUiAni->Play("Ui_ClosePage");
}

void UiPop::onGetBtnClick() {
    if (!Pay(1)) return;
    ClosePopUi();
}

// _unpaid stays set while the video runs: a video that brings no answer leaves the plain get
// button usable.
void UiPop::onBoubleBtnClick() {
    if (!_unpaid) return;
    Game::JavaBridge::Instance().Call("ShowVideoAd", {kAdPosition});
}

void UiPop::OnJavaCallBack(std::string posId) {
    // The same event carries the answers for other video buttons, such as "GetGold", so foreign
    // positions are dropped first.
    if (posId != kAdPosition) return;
    if (!_unpaid) return;  // late or repeated: this opening is paid already
    ClosePopUi();
    Pay(2);
}

bool UiPop::Pay(int times) {
    if (!_unpaid) return false;
    // Cleared before paying, so a call that comes in during the payment is refused.
    _unpaid = false;
    // The payment and the end of the debt reach the disk together: never both
    // a paid reward and its offer at the next start, never neither.
    PlayerDataManager::StoreTogether([&] {
        if (_type != 0) {
            const auto& skills = DataManager::Instance().skillDataList;
            // An unknown skill number raises no level and is logged, but the debt is still cleared
            // below, so it is not offered again.
            if (_reward >= 0 && _reward < static_cast<int>(skills.size()))
                UiSkillCell::UpgradeSkillLevel(skills[static_cast<size_t>(_reward)], times);
            else
                engine::Log::Error("UiPop: 没有技能 " + std::to_string(_reward));
        } else {
            // Doubling 50 adds 50 and 50 for 100 gold. The sum goes through SaturatingAdd because
            // a plain int product could overflow for a very large reward.
            AddMoney(PlayerDataManager::SaturatingAdd(_reward, times == 2 ? _reward : 0));
        }
        PlayerDataManager::Instance().ClearOwedReward();
    });
    Game::SoundManager::Instance().PlaySound("reward", 0);
    return true;
}

void UiPop::AddMoney(int reward) { PlayerDataManager::Instance().AddGold(reward); }
