#pragma once
// The screen layer of a battle, on the element "BattleCanvas": the pages that
// frame a match (pairing, skill trial, skill choice, skill announcement, the
// two surrender pages, win and lose), the surrender and show-heads buttons.
// It switches the board's match state while a page covers the board, pays the
// win reward (plain, or doubled after the host's "WinDouble" answer), announces
// the opponent's skills and leaves for the main menu or a new match.
//
// The reward of a win page is paid at most once, whichever way it is taken,
// and never lost: leaving a win page by `Again` or `Back` pays the plain
// reward first when none was paid. The first way out of a result page is the
// one taken; later taps while the next scene loads change nothing.
#include <string>

#include "battle/BattleScreen.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Ui.h"
#include "services/EventManager.h"

namespace Ui {
class UiSkillTryPage;
}
class UiSelectSkillPage;
class UiSkillPlayPage;
class UiMatchPage;

class BattleCanvas : public engine::Component, public BattleScreen {
public:
    static constexpr const char* kMainScene = "Scenes/MainScene";
    static constexpr const char* kBattleScene = "Scenes/BattleScene";
    static constexpr int kSurrenderWinGold = 8888;

    // The screen of the loaded battle scene, or null.
    static BattleCanvas* Instance();

    void OpenSelectSkill(bool haveChenHuo) override;
    void ChooseSkill(bool haveChenHuo, const SkillChoice& choice) override;
    void AnnounceInto(const SkillChoice& choice) override { _announced = choice; }
    void OpenGameWin(int jianli) override;
    void OpenGameLose() override;
    void OnWinNormalReceive();
    void OnWinDoubleReceive();
    void OpenSurrenderPage1();
    void SureSurrenderPage1();
    void OpenSurrenderPage2();
    void CloseSurrenderPage2();
    void SureSurrenderPage2();
    void OpenSkillTry(bool isOpen);
    void SkillPlay(int skillId);
    // Leave for a new match or the main screen (a win page pays first).
    void Again();
    void Back();
    // Leave for the last finished match played back on the board (the win
    // page pays first); reveal starts with the opponent's pieces shown.
    void WatchReplay(bool reveal);

    void OnShowBtnClick();
    void OnPlaySkillAni(int skillId);
    void OnJavaCallBack(std::string posId);

    engine::Routine WaitAni(int skillId);
    // The announcement, its end given to choice (a closed one raises "UseSkill").
    engine::Routine Announce(int skillId, SkillChoice choice);
    engine::Routine LoadScene(std::string scenePath);

    void Awake() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "BattleCanvas"; }

    engine::Ref<engine::GameObject> surrounder;
    engine::Ref<engine::Animator> countPageWinAni;
    engine::Ref<engine::Animator> countPageLoseAni;
    engine::Ref<engine::Animator> _skillTryPageAni;
    engine::Ref<engine::Animator> surrenderPage1Ani;
    engine::Ref<engine::Animator> surrenderPage2Ani;
    engine::Ref<engine::Animator> skillPlayPageAni;
    engine::Ref<engine::Text> giftNum;

    UiSelectSkillPage* uiSelectSkillPage() const { return _uiSelectSkillPage.Get(); }
    UiSkillPlayPage* uiSkillPlayPage() const { return _uiSkillPlayPage.Get(); }
    UiMatchPage* uiMatchPage() const { return _uiMatchPage.Get(); }
    Ui::UiSkillTryPage* uiSkillTryPage() const { return _uiSkillTryPage.Get(); }
    int goldNum() const { return _goldNum; }
    bool isShowHead() const { return _isShowHead; }

private:
    // Shows a page root and plays its opening clip.
    static void OpenPage(const engine::Ref<engine::Animator>& ani);
    static void ClosePage(const engine::Ref<engine::Animator>& ani);
    static void LoadBannerAd();
    // Pays gold once per win page; false when it was paid already.
    bool PayWinReward(int gold);
    void Leave(const char* scenePath);

    engine::Ref<UiSelectSkillPage> _uiSelectSkillPage;
    engine::Ref<UiSkillPlayPage> _uiSkillPlayPage;
    engine::Ref<UiMatchPage> _uiMatchPage;
    engine::Ref<Ui::UiSkillTryPage> _uiSkillTryPage;
    engine::Ref<engine::Button> _showBtn;
    int _goldNum = 0;
    bool _isShowHead = false;
    // A win page is open whose reward has not been paid yet.
    bool _rewardPending = false;
    bool _leaving = false;
    // What the next announcement ends in (AnnounceInto).
    SkillChoice _announced;

    static engine::Ref<BattleCanvas> _instance;

    // Last, so they go first: no call reaches a half-destroyed screen.
    Subscription _skillAnnounced;
    Subscription _javaCallBack;
};
