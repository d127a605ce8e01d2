/*
 * Looks up the battle's pages once, then opens and closes them by playing clips on their
 * animators; the surrender and skill trial pages pause the match when they open. A result ends the
 * match, is recorded and brings up a win or lose page. Every way out of the scene goes through
 * Leave, which lets only the first one pass and settles an unpaid win before loading. Skill
 * announcements arrive as events and run as a coroutine that shows the skill, then hands it to a
 * stored choice. The state these paths share is the pending reward, the leaving flag and that
 * choice.
 */
#include "ui/battle/BattleCanvas.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"
#include "battle/rules/Match.h"
#include "battle/rules/MatchRecord.h"
#include "compliance/PlayTimeGuard.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/JavaBridge.h"
#include "services/MatchHistory.h"
#include "services/MatchInProgress.h"
#include "services/PlayerDataManager.h"
#include "services/ReplayRequest.h"
#include "services/SoundManager.h"
#include "ui/battle/UiMatchPage.h"
#include "ui/battle/UiSelectSkillPage.h"
#include "ui/battle/UiSkillPlayPage.h"
#include "ui/battle/UiSkillTryPage.h"

engine::Ref<BattleCanvas> BattleCanvas::_instance;

namespace {

constexpr float kResultSoundDelay = 0.2f;
// Announce waits 0.5 s before the skill page and 0.3 s after it starts, so a skill is handed on
// about 0.8 s after its event.
constexpr float kAnnounceWait = 0.5f;
constexpr float kUseWait = 0.3f;
constexpr const char* kOpenPage = "Ui_OpenPage";
constexpr const char* kClosePage = "Ui_ClosePage";
constexpr const char* kSkillPlay = "Ui_SkillPlay";

// Depth first, an object before its children, so the first match in tree order wins. An object
// pending destruction is passed over, but its children are still searched.
engine::GameObject* FindByName(engine::GameObject& obj, std::string_view name) {
    if (obj.name() == name && !obj.IsPendingDestroy()) return &obj;
    for (const auto& child : obj.children())
        if (engine::GameObject* found = FindByName(*child, name)) return found;
    return nullptr;
}

engine::GameObject* FindInScene(std::string_view name) {
    for (const auto& root : engine::SceneManager::Active().roots())
        if (engine::GameObject* found = FindByName(*root, name)) return found;
    return nullptr;
}

// Matches built to be written out draw nothing.
class NoDraws final : public rules::RandomSource {
public:
    // Always the low end of the range: a Match needs a random source to be constructed, and these
    // only carry a record to and from text.
    int Int(int lo, int) override { return lo; }
    float Value() override { return 0; }
};

// The moves of both sides in the match on the board, for the records.
int MatchMoves() {
    // Reads the live board's record, so it counts moves up to the moment of the call; without a
    // board the count is 0.
    const ChessBoard* board = ChessBoard::Instance();
    if (board == nullptr) return 0;
    int moves = 0;
    for (const rules::MatchEvent& e : board->Flow().Record().events)
        moves += e.kind == rules::MatchEvent::Kind::Move;
    return moves;
}

// The match as it stood when it was given up, as a text that replays. A
// surrender can come in the middle of a turn (the opponent's move is drawn
// before it is walked): those draws of a step not yet taken are left out.
// Empty (logged) when the record does not replay even so.
std::string GivenUpMatch(const rules::Match& match) {
    // A copy, so trimming the draws below leaves the match on the board untouched.
    rules::MatchRecord record = match.record;
    const std::string fault = rules::Replay(record).fault;
    constexpr std::string_view kLeftOver = " draws left over";
    // Depends on the exact wording of Replay's fault: a number followed by this suffix. If that
    // wording changes, the draws are no longer trimmed and the check at the end decides alone.
    if (fault.ends_with(kLeftOver)) {
        const auto extra =
            static_cast<std::size_t>(std::stoul(fault.substr(0, fault.size() - kLeftOver.size())));
        // Cuts from the end, where the latest draws are: 10 draws with "3 draws left over" keep
        // the first 7. The min keeps the unsigned subtraction from wrapping when the count exceeds
        // the list.
        record.draws.resize(record.draws.size() - std::min(extra, record.draws.size()));
    }
    NoDraws none;
    // A fresh Match gets just the fields set here plus the trimmed record. A new field that the
    // text needs has to be copied here as well.
    rules::Match kept(none);
    kept.selfLevels = match.selfLevels;
    kept.enemyLevels = match.enemyLevels;
    kept.maxLevels = match.maxLevels;
    kept.trialActive = match.trialActive;
    kept.trialSkill = match.trialSkill;
    kept.enemyName = match.enemyName;
    kept.record = std::move(record);
    std::string text = kept.ToText();
    std::string error;
    // Reads the finished text back into a separate Match, so what gets stored has already loaded
    // once.
    rules::Match check(none);
    if (!check.FromText(text, error)) {
        engine::Log::Warn("投降: 对局记录无法回放，不保留为上一局: " + error);
        return {};
    }
    return text;
}

// The page's animator, with its root hidden.
engine::Animator* HiddenPage(engine::GameObject* page) {
    // Accepts a null page and then returns null, which OpenPage and ClosePage ignore, so a scene
    // lacking a page still runs.
    if (page == nullptr) return nullptr;
    page->SetActive(false);
    return page->GetComponent<engine::Animator>();
}

}  // namespace

BattleCanvas* BattleCanvas::Instance() { return _instance.Get(); }

void BattleCanvas::Awake() {
    // Set first, so that Instance() already answers while the rest of Awake runs. The event
    // subscriptions come after the page lookups, so their handlers find the pages in place.
    _instance = this;
    engine::GameObject& self = gameObject();
    if (engine::GameObject* button = self.Find("GamePage/Surrender")) {
        surrounder = button;
        button->SetActive(false);
    }
    if (engine::GameObject* page = engine::GameObject::FindGlobal("/BattleCanvas/SkillTrypage")) {
        _uiSkillTryPage = page->GetComponent<Ui::UiSkillTryPage>();
        if (_uiSkillTryPage) _uiSkillTryPage->_battleCanvas = this;
        _skillTryPageAni = HiddenPage(page);
    }
    if (engine::GameObject* page =
            engine::GameObject::FindGlobal("/BattleCanvas/SelectSkillPage")) {
        _uiSelectSkillPage = page->GetComponent<UiSelectSkillPage>();
        if (_uiSelectSkillPage) _uiSelectSkillPage->_battleCanvas = this;
        page->SetActive(false);
    }
    // Unlike the other pages this one is not hidden here; it keeps the state the scene gives it.
    if (engine::GameObject* page = engine::GameObject::FindGlobal("/BattleCanvas/MatePage")) {
        _uiMatchPage = page->GetComponent<UiMatchPage>();
        if (_uiMatchPage) _uiMatchPage->_battleCanvas = this;
    }
    countPageWinAni = HiddenPage(engine::GameObject::FindGlobal("/BattleCanvas/CountPageWin"));
    if (engine::GameObject* text =
            engine::GameObject::FindGlobal("/BattleCanvas/CountPageWin/Frame/Gift/GiftNum")) {
        giftNum = text->GetComponent<engine::Text>();
    }
    countPageLoseAni = HiddenPage(engine::GameObject::FindGlobal("/BattleCanvas/CountPageLose"));
    surrenderPage1Ani = HiddenPage(engine::GameObject::FindGlobal("/BattleCanvas/SurrenderPage1"));
    surrenderPage2Ani = HiddenPage(engine::GameObject::FindGlobal("/BattleCanvas/SurrenderPage2"));
    if (engine::GameObject* page = engine::GameObject::FindGlobal("/BattleCanvas/SkillPlayPage")) {
        _uiSkillPlayPage = page->GetComponent<UiSkillPlayPage>();
        skillPlayPageAni = HiddenPage(page);
    }
    if (engine::GameObject* shou = FindInScene("Shou")) {
        _showBtn = shou->GetComponent<engine::Button>();
        // The listener holds a Ref instead of a bare this and tests it on each click, so a click
        // after the screen is gone does nothing.
        engine::Ref<BattleCanvas> target(this);
        if (_showBtn)
            _showBtn->AddListener([target] {
                if (target) target->OnShowBtnClick();
            });
    } else {
        engine::Log::Warn("BattleCanvas: 没有找到显示军衔按钮 \"Shou\"");
    }

    _skillAnnounced = EventManager::Subscribe(CustomEventType::PlaySkillAni,
                                              CallBack(this, &BattleCanvas::OnPlaySkillAni));
    Game::SoundManager::Instance().PlaySound("matchSuccess", 0.0f);
    _javaCallBack = EventManager::Subscribe(Game::JavaBridge::JavaCallBack,
                                            CallBack(this, &BattleCanvas::OnJavaCallBack));
}

void BattleCanvas::OnDestroy() {
    // Clears the slot only if it is still ours: when the next battle scene's screen has run Awake
    // before this one is destroyed, its entry must survive.
    if (_instance.Get() == this) _instance.Reset();
}

// ---- pages

void BattleCanvas::OpenPage(const engine::Ref<engine::Animator>& ani) {
    // The root must be active before the clip plays, since Awake left it hidden.
    if (!ani) return;
    ani->gameObject().SetActive(true);
    ani->Play(kOpenPage);
}

void BattleCanvas::ClosePage(const engine::Ref<engine::Animator>& ani) {
    // The clip leaves the page invisible and not catching taps.
    if (ani) ani->Play(kClosePage);
}

void BattleCanvas::LoadBannerAd() { Game::JavaBridge::Instance().Call("LoadBannerAd"); }

void BattleCanvas::OpenSelectSkill(bool haveChenHuo) { ChooseSkill(haveChenHuo, {}); }

void BattleCanvas::ChooseSkill(bool haveChenHuo, const SkillChoice& choice) {
    // Without the page the choice is dropped after the log entry: nothing is given to it.
    if (!_uiSelectSkillPage) {
        engine::Log::Error("BattleCanvas: 没有技能选择页面，无法选择技能");
        return;
    }
    _uiSelectSkillPage->gameObject().SetActive(true);
    _uiSelectSkillPage->OpenMe(haveChenHuo, choice);
}

void BattleCanvas::OpenGameWin(int jianli) {
    TurnFlow::EndMatch();
    // Only notes the amount and marks it as owed; the gold is added later by PayWinReward. The
    // result is recorded here with the full move count, before the match in progress is cleared.
    _goldNum = jianli;
    _rewardPending = true;
    if (giftNum) giftNum->text = std::to_string(jianli);
    MatchHistory::RecordResult(true, MatchMoves(), jianli);
    MatchInProgress::Clear();
    OpenPage(countPageWinAni);
    LoadBannerAd();
    Game::SoundManager::Instance().PlaySound("countWin", kResultSoundDelay);
}

void BattleCanvas::OpenGameLose() {
    TurnFlow::EndMatch();
    MatchHistory::RecordResult(false, MatchMoves(), 0);
    MatchInProgress::Clear();
    OpenPage(countPageLoseAni);
    LoadBannerAd();
    Game::SoundManager::Instance().PlaySound("countFail", kResultSoundDelay);
}

bool BattleCanvas::PayWinReward(int gold) {
    // Once per win page: a late or repeated host answer must not pay again.
    if (!_rewardPending) {
        engine::Log::Warn("BattleCanvas: 奖励已领取或没有胜利奖励，忽略");
        return false;
    }
    // Cleared before any gold moves, so a call coming back in from the steps below finds nothing
    // left to pay.
    _rewardPending = false;
    PlayerDataManager::Instance().AddGold(gold);  // saturating
    MatchHistory::RecordPaid(gold);
    Game::SoundManager::Instance().PlaySound("reward", 0.0f);
    return true;
}

void BattleCanvas::OnWinNormalReceive() {
    // Goes back only when this tap paid; the flag is then down, so Leave does not pay a second
    // time.
    if (PayWinReward(_goldNum)) Back();
}

void BattleCanvas::OnWinDoubleReceive() {
    // Just asks for the video. The reward stays pending until the answer reaches OnJavaCallBack,
    // so the plain reward can still be taken meanwhile.
    Game::JavaBridge::Instance().Call("ShowVideoAd", {"WinDouble"});
}

void BattleCanvas::OnJavaCallBack(std::string posId) {
    if (posId != "WinDouble") return;
    // Doubles the amount of the open win page, so a surrender win of 8888 pays 17776. If the plain
    // reward went first, the answer neither pays nor leaves.
    if (PayWinReward(2 * _goldNum)) Back();
}

void BattleCanvas::OpenSurrenderPage1() {
    OpenPage(surrenderPage1Ani);
    TurnFlow::PauseMatch();
    LoadBannerAd();
}

// Confirming this page counts as a win with the fixed reward, whereas confirming SurrenderPage2 is
// a loss. No resume is needed, because OpenGameWin ends the match.
void BattleCanvas::SureSurrenderPage1() {
    ClosePage(surrenderPage1Ani);
    OpenGameWin(kSurrenderWinGold);
}

void BattleCanvas::OpenSurrenderPage2() {
    OpenPage(surrenderPage2Ani);
    TurnFlow::PauseMatch();
    LoadBannerAd();
}

void BattleCanvas::CloseSurrenderPage2() {
    ClosePage(surrenderPage2Ani);
    TurnFlow::ResumeMatch();
}

void BattleCanvas::SureSurrenderPage2() {
    // Closing resumes the match first, so the state read below is no longer the pause set by this
    // page. The text is taken before OpenGameLose ends the match.
    CloseSurrenderPage2();
    // A surrender finishes the match as a loss: it is the one 回放 plays. A
    // match the end-of-turn test ended under the page has been kept already.
    const ChessBoard* board = ChessBoard::Instance();
    if (board != nullptr && TurnFlow::State() != GameState::End) {
        const std::string text = GivenUpMatch(board->Flow().match);
        if (!text.empty()) PlayerDataManager::Instance().KeepLastMatch(text);
    }
    OpenGameLose();
}

void BattleCanvas::OpenSkillTry(bool isOpen) {
    if (isOpen) {
        OpenPage(_skillTryPageAni);
        if (_uiSkillTryPage) _uiSkillTryPage->SetSkillId();
        TurnFlow::PauseMatch();
        LoadBannerAd();
    } else {
        ClosePage(_skillTryPageAni);
        TurnFlow::ResumeMatch();
    }
}

void BattleCanvas::SkillPlay(int skillId) {
    // The page is made active and told its skill before the clip starts, so the clip opens on the
    // right one.
    if (skillPlayPageAni) skillPlayPageAni->gameObject().SetActive(true);
    if (_uiSkillPlayPage) _uiSkillPlayPage->SkillPlay(skillId);
    if (skillPlayPageAni) skillPlayPageAni->Play(kSkillPlay);
    LoadBannerAd();
}

void BattleCanvas::Again() {
    // A new match is a new start: a stored minor past the hour goes back to
    // the main screen instead, which says why.
    if (!_leaving && !PlayTimeGuard::MatchMayStart()) {
        PlayTimeGuard::OweTip();
        return Leave(kMainScene);
    }
    Leave(kBattleScene);
}

void BattleCanvas::Back() { Leave(kMainScene); }

void BattleCanvas::WatchReplay(bool reveal) {
    // Checked before Ask as well as in Leave: otherwise a late tap would leave a replay request
    // behind for a scene chosen by an earlier tap.
    if (_leaving) return;
    ReplayRequest::Ask(reveal);
    Leave(kBattleScene);
}

void BattleCanvas::Leave(const char* scenePath) {
    if (_leaving) return;
    // Never reset here, so the screen is spent once it starts leaving.
    _leaving = true;
    // A win is never left unpaid; the lose page has nothing pending.
    if (_rewardPending) PayWinReward(_goldNum);
    StartCoroutine(LoadScene(scenePath));
}

// Takes the path by value, so the coroutine owns it for as long as it is suspended between frames.
engine::Routine BattleCanvas::LoadScene(std::string scenePath) {
    auto op = engine::SceneManager::LoadSceneAsync(scenePath);
    while (!op->isDone()) co_await engine::NextFrame();
}

// ---- buttons and events

void BattleCanvas::OnShowBtnClick() {
    _isShowHead = !_isShowHead;
    EventManager::Broadcast(CustomEventType::ShowRoleHead, _isShowHead);
}

void BattleCanvas::OnPlaySkillAni(int skillId) {
    // The exchange empties the slot, so a choice serves one announcement; a second event without a
    // new AnnounceInto gets a default choice.
    StartCoroutine(Announce(skillId, std::exchange(_announced, {})));
}

engine::Routine BattleCanvas::WaitAni(int skillId) { return Announce(skillId, {}); }

// The choice is a by-value parameter, kept in the coroutine across both waits, so a later
// AnnounceInto cannot change it.
engine::Routine BattleCanvas::Announce(int skillId, SkillChoice choice) {
    co_await engine::Wait(kAnnounceWait);
    SkillPlay(skillId);
    co_await engine::Wait(kUseWait);
    choice.Give(skillId);
}
