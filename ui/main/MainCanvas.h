#pragma once
// The controller of the main scene, on "/MainCanvas". When the scene is
// created it finds every page, links each back to itself, lets each page do
// its creation work and hides it, shows the gold balance and the red dots,
// starts the start-up checks and the background music. Afterwards it opens
// and closes the pages on the player's request, switches music and sound,
// shows the coming-soon notice and forwards rewards to the reward pop-up.
//
// The music and sound switches show the sound player's real state, so a
// switch and what the player hears never disagree.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "services/EventManager.h"
#include "ui/main/MainPages.h"

class UiSigninPage;
class UiTaskPage;
class UiTurnPage;
class UiSkillBookPage;
class UiPop;
class UiShopPage;
class UiRankPage;
class UiGoldGetPage;
namespace Ui {
class UiCheckPage;
class UiTipPage;
class UiAgePage;
class UiPrivacyPage;
}  // namespace Ui

class MainCanvas : public engine::Component {
public:
    static constexpr const char* kOpenPage = "Ui_OpenPage";
    static constexpr const char* kClosePage = "Ui_ClosePage";

    // The controller of the loaded main scene, or null.
    static MainCanvas* Instance();

    // What the scene builds outside the page table, handed over before Awake.
    struct Parts {
        engine::Ref<engine::GameObject> mainPage, privacy, musicClose, soundClose, start, pop,
            commingSoon;
        engine::Ref<engine::GameObject> checkPage, agePage, tipPage, privacyPage;
        engine::Ref<engine::Animator> set;
        engine::Ref<engine::Text> gold;
    };
    void AdoptParts(Parts parts) { _parts = std::move(parts); }
    // The scene hands over each page of the table it built, before Awake.
    void AdoptPage(MainPageId id, MainPageHandle handle);
    // Opens (true) or closes (false) a page of the table.
    void OpenPage(MainPageId id, bool onOrOff);

    // Page openers bound to the main screen's buttons: true opens, false closes.
    void OpenSignin(bool onOrOff);
    void OpenTask(bool onOrOff);
    void OpenTurn(bool onOrOff);
    void OpenSkillBook(bool onOrOff);
    void OpenRank(bool onOrOff);
    void OpenShop(bool onOrOff);
    void OpenAddGold(bool onOrOff);
    void OpenSelectMode(bool onOrOff);

    void OpenSet();
    void SetMusic();
    void SetSound();
    void CommingSoon();
    // Forwards a reward to the reward pop-up: type 0 gold (reward = amount),
    // any other type a skill level (reward = skill number).
    void PopUi(int type, int reward);

    // The start-up checks of the compliance layer: the remote switches, the
    // region block and the identity decision. A switches file or a lookup
    // that fails or cannot be read lets the decision run.
    void NetWork();

    // Tip 3: a verified minor outside the permitted hour.
    void ShowMinorTip();

    // The compliance pages: true opens, false closes.
    void OpenCheck(bool onOrOff);
    void OpenAge(bool onOrOff);
    void OpenTip(bool onOrOff);
    void OpenPrivacy(bool onOrOff);

    // Public: the identity form reaches the tip page through the main screen.
    engine::Ref<Ui::UiCheckPage> _uiCheckPage;
    engine::Ref<Ui::UiTipPage> _uiTipPage;

    void OnUpdatePlayerData(std::string key);
    void OnUpdateRed(std::string type);
    void UpdateGoldValue();
    void UpdateRed(const std::string& type);

    void Awake() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "MainCanvas"; }

    bool musicIsOn() const { return _musicIsOn; }
    bool soundIsOn() const { return _soundIsOn; }
    bool setIsOpen() const { return _setIsOpen; }

    UiSigninPage* uiSigninPage() const { return _uiSigninPage.Get(); }
    UiTaskPage* uiTaskPage() const { return _uiTaskPage.Get(); }
    UiTurnPage* uiTurnPage() const { return _uiTurnPage.Get(); }
    UiSkillBookPage* uiSkillBookPage() const { return _uiSkillBookPage.Get(); }
    UiPop* uiPop() const { return _uiPop.Get(); }
    UiShopPage* uiShopPage() const { return _uiShopPage.Get(); }
    UiRankPage* uiRankPage() const { return _uiRankPage.Get(); }
    UiGoldGetPage* uiGoldGetPage() const { return _uiGoldGetPage.Get(); }

    engine::Ref<engine::Animator> gameSetAni;
    engine::Ref<engine::Animator> signinPageAni, taskPageAni, turnPageAni, skillBookPageAni,
        selectModeAni, shopPageAni, rankPageAni, goldGetPageAni;
    // The four compliance pages, hidden with the others when they exist.
    engine::Ref<engine::Animator> checkPageAni, tipPageAni, agePageAni, privacyPageAni;
    engine::Ref<engine::Animator> commingSoonAni;
    engine::Ref<engine::GameObject> soundClose, musicClose;
    engine::Ref<engine::GameObject> startGameBtn;

private:
    MainPageHandle& Handle(MainPageId id);
    // Shows the page, refreshes it (refresh may be empty), plays its opening
    // clip and asks the host for a banner; or plays its closing clip.
    static void Page(const engine::Ref<engine::Animator>& ani, bool onOrOff,
                     const std::function<void()>& refresh);
    // Called by the start-up checks once the remote switches have answered or failed.
    void OpenMain();
    // The start-up identity decision, by the stored verdict.
    void CheckRealName();
    void FetchSwitches();
    void OnNetConfig(const std::string& body);
    void OnNetConfigFail(const std::string& error);
    void OnCity(const std::string& answer);
    void OnCityFail(const std::string& error);

    bool _musicIsOn = true;
    bool _soundIsOn = true;
    bool _setIsOpen = false;

    engine::Ref<engine::GameObject> _privacyBtn;
    engine::Ref<engine::GameObject> _mainPage;
    engine::Ref<engine::Text> _goldText;
    engine::Ref<UiSigninPage> _uiSigninPage;
    engine::Ref<UiTaskPage> _uiTaskPage;
    engine::Ref<UiTurnPage> _uiTurnPage;
    engine::Ref<UiSkillBookPage> _uiSkillBookPage;
    engine::Ref<UiPop> _uiPop;
    engine::Ref<UiShopPage> _uiShopPage;
    engine::Ref<UiRankPage> _uiRankPage;
    engine::Ref<UiGoldGetPage> _uiGoldGetPage;
    engine::Ref<Ui::UiAgePage> _uiAgePage;
    engine::Ref<Ui::UiPrivacyPage> _uiPrivacyPage;
    std::array<MainPageHandle, kMainPageCount> _pages;
    Parts _parts;
    std::vector<std::string> _blockArea;  // of the switches answer, for the lookup

    static engine::Ref<MainCanvas> _instance;

    // Last, so they go first: no call reaches a half-destroyed screen.
    Subscription _playerDataChanged;
    Subscription _redPointChanged;
};
