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

// Lets the page do its creation work while still active, then hides it and
// returns its animator. Missing pages are quiet.
engine::Animator* HiddenPage(GameObject* page) {
    if (!page) return nullptr;
    engine::Scene::AwakeTree(*page);
    page->SetActive(false);
    return page->GetComponent<engine::Animator>();
}

// The page component on a built page, linked back to the canvas, or null (logged).
template <typename T>
T* Linked(GameObject* page, MainCanvas* canvas) {
    T* component = page ? page->GetComponent<T>() : nullptr;
    if (page && !component) engine::Log::Warn("MainCanvas: no page component on " + page->Path());
    if (component) component->_mainCanvas = canvas;
    return component;
}
template <typename T>
T* Linked(const MainPageHandle& page, MainCanvas* canvas) {
    return Linked<T>(page.root.Get(), canvas);
}

}  // namespace

MainCanvas* MainCanvas::Instance() { return _instance.Get(); }

MainPageHandle& MainCanvas::Handle(MainPageId id) { return _pages[static_cast<size_t>(id)]; }

void MainCanvas::AdoptPage(MainPageId id, MainPageHandle handle) { Handle(id) = std::move(handle); }

void MainCanvas::Awake() {
    _instance = this;
    // The switches show what the sound player does: it lives across scenes,
    // so after a match with music off they must not claim music is on.
    Game::SoundManager& sound = Game::SoundManager::Instance();
    _musicIsOn = sound.isOpenMusic();
    _soundIsOn = sound.isOpenSound();

    // 1. privacy button and the switch marks
    _privacyBtn = _parts.privacy;
    musicClose = _parts.musicClose;
    soundClose = _parts.soundClose;
    if (musicClose) musicClose->SetActive(!_musicIsOn);
    if (soundClose) soundClose->SetActive(!_soundIsOn);

    // 2. start button; the settings frame starts closed
    startGameBtn = _parts.start;
    gameSetAni = _parts.set;
    if (gameSetAni) gameSetAni->Play("Ui_CloseSet");

    // 3. the reward pop-up and the pages, linked back to this controller
    if (GameObject* pop = _parts.pop.Get()) {
        _uiPop = pop->GetComponent<UiPop>();
        if (_uiPop) {
            _uiPop->_mainCanvas = this;
            engine::Scene::AwakeTree(*pop);  // it hides itself
        }
    }
    _uiSigninPage = Linked<UiSigninPage>(Handle(MainPageId::Signin), this);
    _uiTurnPage = Linked<UiTurnPage>(Handle(MainPageId::Turn), this);
    _uiSkillBookPage = Linked<UiSkillBookPage>(Handle(MainPageId::SkillBook), this);
    _uiTaskPage = Linked<UiTaskPage>(Handle(MainPageId::Task), this);
    _uiShopPage = Linked<UiShopPage>(Handle(MainPageId::Shop), this);
    _uiRankPage = Linked<UiRankPage>(Handle(MainPageId::Rank), this);
    _uiGoldGetPage = Linked<UiGoldGetPage>(Handle(MainPageId::GoldGet), this);
    _uiCheckPage = Linked<Ui::UiCheckPage>(_parts.checkPage.Get(), this);
    _uiAgePage = Linked<Ui::UiAgePage>(_parts.agePage.Get(), this);
    _uiTipPage = Linked<Ui::UiTipPage>(_parts.tipPage.Get(), this);
    _uiPrivacyPage = Linked<Ui::UiPrivacyPage>(_parts.privacyPage.Get(), this);

    // 4. main page and gold label
    _mainPage = _parts.mainPage;
    _goldText = _parts.gold;

    // 5. every page hidden, after its own creation work
    for (const MainPageRow& row : MainPages()) {
        MainPageHandle& page = Handle(row.id);
        if (!page.root || row.opensItself) continue;
        engine::Scene::AwakeTree(*page.root);
        page.root->SetActive(false);
    }
    signinPageAni = Handle(MainPageId::Signin).animator;
    taskPageAni = Handle(MainPageId::Task).animator;
    turnPageAni = Handle(MainPageId::Turn).animator;
    skillBookPageAni = Handle(MainPageId::SkillBook).animator;
    selectModeAni = Handle(MainPageId::SelectMode).animator;
    shopPageAni = Handle(MainPageId::Shop).animator;
    rankPageAni = Handle(MainPageId::Rank).animator;
    goldGetPageAni = Handle(MainPageId::GoldGet).animator;
    checkPageAni = HiddenPage(_parts.checkPage.Get());
    agePageAni = HiddenPage(_parts.agePage.Get());
    tipPageAni = HiddenPage(_parts.tipPage.Get());
    privacyPageAni = HiddenPage(_parts.privacyPage.Get());
    commingSoonAni = HiddenPage(_parts.commingSoon.Get());

    // 6. listeners
    _playerDataChanged =
        EventManager::Subscribe(CustomEventType::UpdatePlayerData,
                                CallBack<std::string>(this, &MainCanvas::OnUpdatePlayerData));
    _redPointChanged = EventManager::Subscribe(
        CustomEventType::UpdateRedPoint, CallBack<std::string>(this, &MainCanvas::OnUpdateRed));

    // 7. gold and red dots
    UpdateGoldValue();
    for (const MainPageRow& row : MainPages())
        if (row.red) UpdateRed(row.red);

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
    // Clears the pointer only if it still names this object. If another main screen has already
    // run Awake, the pointer belongs to that one and must survive the end of this one.
    if (_instance.Get() == this) _instance.Reset();
}

// ---- start-up checks

// NetWork() and the compliance pages: MainCanvasCompliance.cpp.

void MainCanvas::OpenMain() { Game::JavaBridge::Instance().Call("ShowBannerAd"); }

// ---- pages

void MainCanvas::Page(const engine::Ref<engine::Animator>& ani, bool onOrOff,
                      const std::function<void()>& refresh) {
    // A page without an animator makes opening and closing a no-op, so callers need not check
    // whether the page exists.
    if (!ani) return;
    if (!onOrOff) {
        // The clip leaves the page active but out of view and out of reach of taps.
        ani->Play(kClosePage);
        return;
    }
    // HiddenPage left the page inactive, so it is activated before the clip plays. The refresh
    // sits in between so that the opening clip already shows current content.
    ani->gameObject().SetActive(true);
    if (refresh) refresh();
    ani->Play(kOpenPage);
    Game::JavaBridge::Instance().Call("LoadBannerAd");
}

void MainCanvas::OpenPage(MainPageId id, bool onOrOff) {
    const MainPageHandle& page = Handle(id);
    if (MainPageOf(id).opensItself) {
        const auto& step = onOrOff ? page.openMe : page.close;
        if (step) step();
        return;
    }
    Page(page.animator, onOrOff, page.openMe);
    if (id == MainPageId::SelectMode && startGameBtn) startGameBtn->SetActive(!onOrOff);
}

void MainCanvas::OpenSignin(bool onOrOff) { OpenPage(MainPageId::Signin, onOrOff); }
void MainCanvas::OpenTask(bool onOrOff) { OpenPage(MainPageId::Task, onOrOff); }
void MainCanvas::OpenTurn(bool onOrOff) { OpenPage(MainPageId::Turn, onOrOff); }
void MainCanvas::OpenSkillBook(bool onOrOff) { OpenPage(MainPageId::SkillBook, onOrOff); }
void MainCanvas::OpenRank(bool onOrOff) { OpenPage(MainPageId::Rank, onOrOff); }
void MainCanvas::OpenShop(bool onOrOff) { OpenPage(MainPageId::Shop, onOrOff); }
void MainCanvas::OpenAddGold(bool onOrOff) { OpenPage(MainPageId::GoldGet, onOrOff); }
void MainCanvas::OpenSelectMode(bool onOrOff) { OpenPage(MainPageId::SelectMode, onOrOff); }

// ---- settings

void MainCanvas::OpenSet() {
    // The clip is chosen by the state before the flip: with _setIsOpen false, "Ui_OpenSet" plays
    // and the flag then becomes true. Swapping the two lines would play the wrong clip.
    if (gameSetAni) gameSetAni->Play(_setIsOpen ? "Ui_CloseSet" : "Ui_OpenSet");
    _setIsOpen = !_setIsOpen;
}

void MainCanvas::SetMusic() {
    // Flips the flag first, since the mark and the sound player both take the new value.
    // isOpenMusic() without an argument reads the player's state, with one it sets it.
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
    // Activated on each call because HiddenPage switched it off in Awake. It bypasses Page(): the
    // notice has a single clip of its own, no closing call and no banner request.
    commingSoonAni->gameObject().SetActive(true);
    commingSoonAni->Play("Ui_CommingSoon");
}

void MainCanvas::PopUi(int type, int reward) {
    // The pop-up is the only route for a reward here, so without it the reward is dropped and
    // logged as an error.
    if (_uiPop)
        _uiPop->OpenPopUi(type, reward);
    else
        engine::Log::Error("MainCanvas: 没有奖励弹窗，奖励无法发放");
}

// ---- gold and red dots

void MainCanvas::OnUpdatePlayerData(std::string key) {
    // The event carries the name of the changed field, not its value; fields other than gold have
    // no display on this screen.
    if (key == "gold") UpdateGoldValue();
}

void MainCanvas::OnUpdateRed(std::string type) { UpdateRed(type); }

void MainCanvas::UpdateGoldValue() {
    if (_goldText) _goldText->text = std::to_string(PlayerDataManager::Instance().gold);
}

void MainCanvas::UpdateRed(const std::string& type) {
    for (const MainPageRow& row : MainPages()) {
        if (!row.red || type != row.red) continue;
        if (const auto& dot = Handle(row.id).redDot) dot->SetActive(row.haveRed());
        return;
    }
}
