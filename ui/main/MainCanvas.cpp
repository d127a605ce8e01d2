#include "ui/main/MainCanvas.h"

#include "compliance/PlayTimeGuard.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "services/SoundManager.h"
#include "ui/main/UiAgePage.h"
#include "ui/main/UiCheckPage.h"
#include "ui/main/UiGoldGetPage.h"
#include "ui/main/UiPop.h"
#include "ui/main/UiPrivacyPage.h"
#include "ui/main/UiRankPage.h"
#include "ui/main/UiShopPage.h"
#include "ui/main/UiSigninPage.h"
#include "ui/main/UiSkillBookPage.h"
#include "ui/main/UiTaskPage.h"
#include "ui/main/UiTipPage.h"
#include "ui/main/UiTurnPage.h"

engine::Ref<MainCanvas> MainCanvas::_instance;

namespace {

using engine::GameObject;

// The page at path, linked back to the canvas, or null (logged).
template <typename T>
T* LinkedPage(const char* path, MainCanvas* canvas) {
    GameObject* page = GameObject::FindGlobal(path);
    T* component = page ? page->GetComponent<T>() : nullptr;
    if (page && !component)
        engine::Log::Warn(std::string("MainCanvas: no page component at ") + path);
    if (component) component->_mainCanvas = canvas;
    return component;
}

// Lets the page do its creation work while still active, then hides it and
// returns its animator. Missing pages (not built yet) are quiet.
engine::Animator* HiddenPage(const char* path) {
    GameObject* page = GameObject::FindGlobalOrNull(path);
    if (!page) return nullptr;
    engine::Scene::AwakeTree(*page);
    page->SetActive(false);
    return page->GetComponent<engine::Animator>();
}

}  // namespace

MainCanvas* MainCanvas::Instance() { return _instance.Get(); }

void MainCanvas::Awake() {
    _instance = this;
    // The switches show what the sound player does: it lives across scenes,
    // so after a match with music off they must not claim music is on.
    Game::SoundManager& sound = Game::SoundManager::Instance();
    _musicIsOn = sound.isOpenMusic();
    _soundIsOn = sound.isOpenSound();

    // 1. privacy button and the switch marks
    _privacyBtn = GameObject::FindGlobal("/MainCanvas/MainPage/Privacy");
    musicClose = GameObject::FindGlobal("/MainCanvas/MainPage/Set/Frame/MusicClose/Close");
    soundClose = GameObject::FindGlobal("/MainCanvas/MainPage/Set/Frame/SoundClose/Close");
    if (musicClose) musicClose->SetActive(!_musicIsOn);
    if (soundClose) soundClose->SetActive(!_soundIsOn);

    // 2. start button; the settings frame starts closed
    startGameBtn = GameObject::FindGlobal("/MainCanvas/MainPage/FrameStart/Start");
    if (GameObject* set = GameObject::FindGlobal("/MainCanvas/MainPage/Set"))
        gameSetAni = set->GetComponent<engine::Animator>();
    if (gameSetAni) gameSetAni->Play("Ui_CloseSet");

    // 3. the reward pop-up and the pages, linked back to this controller
    if (GameObject* pop = gameObject().Find("Pop")) {
        _uiPop = pop->GetComponent<UiPop>();
        if (_uiPop) {
            _uiPop->_mainCanvas = this;
            engine::Scene::AwakeTree(*pop);  // it hides itself
        }
    }
    _uiSigninPage = LinkedPage<UiSigninPage>("/MainCanvas/SigninPage", this);
    _uiTurnPage = LinkedPage<UiTurnPage>("/MainCanvas/TurnPage", this);
    _uiSkillBookPage = LinkedPage<UiSkillBookPage>("/MainCanvas/SkillBookPage", this);
    _uiTaskPage = LinkedPage<UiTaskPage>("/MainCanvas/TaskPage", this);
    _uiShopPage = LinkedPage<UiShopPage>("/MainCanvas/ShopPage", this);
    _uiRankPage = LinkedPage<UiRankPage>("/MainCanvas/RankPage", this);
    _uiGoldGetPage = LinkedPage<UiGoldGetPage>("/MainCanvas/GoldGet", this);
    _uiCheckPage = LinkedPage<Ui::UiCheckPage>("/MainCanvas/CheckPage", this);
    _uiAgePage = LinkedPage<Ui::UiAgePage>("/MainCanvas/AgePage", this);
    _uiTipPage = LinkedPage<Ui::UiTipPage>("/MainCanvas/TipPage", this);
    _uiPrivacyPage = LinkedPage<Ui::UiPrivacyPage>("/MainCanvas/PrivacyPage", this);

    // 4. main page and gold label
    _mainPage = GameObject::FindGlobal("/MainCanvas/MainPage");
    if (_mainPage)
        if (GameObject* gold = _mainPage->Find("Money/MoneyNum"))
            _goldText = gold->GetComponent<engine::Text>();

    // 5. every page hidden, after its own creation work
    signinPageAni = HiddenPage("/MainCanvas/SigninPage");
    taskPageAni = HiddenPage("/MainCanvas/TaskPage");
    turnPageAni = HiddenPage("/MainCanvas/TurnPage");
    skillBookPageAni = HiddenPage("/MainCanvas/SkillBookPage");
    selectModeAni = HiddenPage("/MainCanvas/SelectMode");
    shopPageAni = HiddenPage("/MainCanvas/ShopPage");
    rankPageAni = HiddenPage("/MainCanvas/RankPage");
    goldGetPageAni = HiddenPage("/MainCanvas/GoldGet");
    checkPageAni = HiddenPage("/MainCanvas/CheckPage");
    agePageAni = HiddenPage("/MainCanvas/AgePage");
    tipPageAni = HiddenPage("/MainCanvas/TipPage");
    privacyPageAni = HiddenPage("/MainCanvas/PrivacyPage");
    commingSoonAni = HiddenPage("/MainCanvas/CommingSoon");

    // 6. listeners
    _playerDataChanged =
        EventManager::Subscribe(CustomEventType::UpdatePlayerData,
                                CallBack<std::string>(this, &MainCanvas::OnUpdatePlayerData));
    _redPointChanged = EventManager::Subscribe(
        CustomEventType::UpdateRedPoint, CallBack<std::string>(this, &MainCanvas::OnUpdateRed));

    // 7. gold and red dots
    UpdateGoldValue();
    UpdateRed("Sign");
    UpdateRed("Task");
    UpdateRed("Lottery");

    // 7b. a reward won and not collected when the game last ended
    if (const auto& owed = PlayerDataManager::Instance().rewardOwed; owed.size() == 2) {
        engine::Log::Info("奖励未领取，再次弹出");
        PopUi(owed[0], owed[1]);
    }

    // 8. the start-up checks; a stored minor is held to the hour meanwhile
    PlayTimeGuard::OnMainScreen();
    if (PlayTimeGuard::TakeOwedTip()) ShowMinorTip();
    NetWork();

    // 9. music
    sound.PlayMusic("bgm");
}

void MainCanvas::OnDestroy() {
    if (_instance.Get() == this) _instance.Reset();
}

// ---- start-up checks

// NetWork() and the compliance pages: MainCanvasCompliance.cpp.

void MainCanvas::OpenMain() { Game::JavaBridge::Instance().Call("ShowBannerAd"); }

// ---- pages

void MainCanvas::Page(const engine::Ref<engine::Animator>& ani, bool onOrOff,
                      const std::function<void()>& refresh) {
    if (!ani) return;
    if (!onOrOff) {
        // The clip leaves the page active but out of view and out of reach of taps.
        ani->Play(kClosePage);
        return;
    }
    ani->gameObject().SetActive(true);
    if (refresh) refresh();
    ani->Play(kOpenPage);
    Game::JavaBridge::Instance().Call("LoadBannerAd");
}

void MainCanvas::OpenSignin(bool onOrOff) {
    Page(signinPageAni, onOrOff, [this] {
        if (_uiSigninPage) _uiSigninPage->OpenMe();
    });
}

void MainCanvas::OpenTask(bool onOrOff) {
    Page(taskPageAni, onOrOff, [this] {
        if (_uiTaskPage) _uiTaskPage->OpenMe();
    });
}

void MainCanvas::OpenTurn(bool onOrOff) {
    Page(turnPageAni, onOrOff, [this] {
        if (_uiTurnPage) _uiTurnPage->OpenMe();
    });
}

void MainCanvas::OpenSkillBook(bool onOrOff) {
    Page(skillBookPageAni, onOrOff, [this] {
        if (_uiSkillBookPage) _uiSkillBookPage->OpenMe();
    });
}

void MainCanvas::OpenRank(bool onOrOff) {
    Page(rankPageAni, onOrOff, [this] {
        if (_uiRankPage) _uiRankPage->OpenMe();
    });
}

void MainCanvas::OpenShop(bool onOrOff) {
    Page(shopPageAni, onOrOff, [this] {
        if (_uiShopPage) _uiShopPage->OpenMe();
    });
}

void MainCanvas::OpenAddGold(bool onOrOff) {
    Page(goldGetPageAni, onOrOff, [this] {
        if (_uiGoldGetPage) _uiGoldGetPage->OpenMe();
    });
}

void MainCanvas::OpenSelectMode(bool onOrOff) {
    Page(selectModeAni, onOrOff, nullptr);
    if (startGameBtn) startGameBtn->SetActive(!onOrOff);
}

// ---- settings

void MainCanvas::OpenSet() {
    if (gameSetAni) gameSetAni->Play(_setIsOpen ? "Ui_CloseSet" : "Ui_OpenSet");
    _setIsOpen = !_setIsOpen;
}

void MainCanvas::SetMusic() {
    _musicIsOn = !_musicIsOn;
    if (musicClose) musicClose->SetActive(!_musicIsOn);
    Game::SoundManager::Instance().isOpenMusic(_musicIsOn);
}

void MainCanvas::SetSound() {
    _soundIsOn = !_soundIsOn;
    if (soundClose) soundClose->SetActive(!_soundIsOn);
    Game::SoundManager::Instance().isOpenSound(_soundIsOn);
}

void MainCanvas::CommingSoon() {
    if (!commingSoonAni) return;
    commingSoonAni->gameObject().SetActive(true);
    commingSoonAni->Play("Ui_CommingSoon");
}

void MainCanvas::PopUi(int type, int reward) {
    if (_uiPop)
        _uiPop->OpenPopUi(type, reward);
    else
        engine::Log::Error("MainCanvas: 没有奖励弹窗，奖励无法发放");
}

// ---- gold and red dots

void MainCanvas::OnUpdatePlayerData(std::string key) {
    if (key == "gold") UpdateGoldValue();
}

void MainCanvas::OnUpdateRed(std::string type) { UpdateRed(type); }

void MainCanvas::UpdateGoldValue() {
    if (_goldText) _goldText->text = std::to_string(PlayerDataManager::Instance().gold);
}

void MainCanvas::UpdateRed(const std::string& type) {
    if (!_mainPage) return;
    const char* path = nullptr;
    bool red = false;
    if (type == "Sign") {
        path = "Signin/RedPoint";
        red = UiSigninPage::HaveRed();
    } else if (type == "Task") {
        path = "Task/RedPoint";
        red = UiTaskPage::HaveRed();
    } else if (type == "Lottery") {
        path = "Turn/RedPoint";
        red = UiTurnPage::HaveRed();
    } else {
        return;
    }
    if (GameObject* dot = _mainPage->Find(path)) dot->SetActive(red);
}
