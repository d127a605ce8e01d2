/*
 * Offers one trial skill and records the answer in both the board's match and the GameDataManager
 * flags that the skill choice page reads. SetSkillId draws and shows the skill, and has to run
 * before an answer because a grant copies _skillId. The try button only requests the video; the
 * grant comes through OnJavaCallBack, while the close button declines at once. Both answers pass
 * TurnedAway first.
 */
#include "ui/battle/UiSkillTryPage.h"

#include <cstddef>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/GameRandom.h"
#include "battle/rules/Skills.h"
#include "compliance/PlayTimeGuard.h"
#include "engine/Format.h"
#include "engine/Random.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/GameDataManager.h"
#include "services/JavaBridge.h"
#include "ui/battle/BattleCanvas.h"

namespace Ui {

namespace {

// Play begins when this page closes: a stored minor past the hour goes back
// to the main screen instead, which says why.
bool TurnedAway(BattleCanvas* canvas) {
    // A true result tells the caller to stop, leaving the offer unanswered and the trial flags as
    // they were.
    if (PlayTimeGuard::MatchMayStart()) return false;
    // Noted before leaving, because MainCanvas::Awake collects the owed tip with TakeOwedTip.
    PlayTimeGuard::OweTip();
    if (canvas) canvas->Back();
    return true;
}

}  // namespace

void UiSkillTryPage::Awake() {
    engine::GameObject& self = gameObject();
    // The listeners keep a Ref and test it on each click instead of relying on a raw pointer to
    // the page.
    engine::Ref<UiSkillTryPage> target(this);
    if (engine::GameObject* o = self.Find("Frame/TryNow")) {
        _tryBtn = o->GetComponent<engine::Button>();
        if (_tryBtn)
            _tryBtn->AddListener([target] {
                if (target) target->OnTryBtnClick();
            });
    }
    if (engine::GameObject* o = self.Find("Frame/Close")) {
        _closeBtn = o->GetComponent<engine::Button>();
        if (_closeBtn)
            _closeBtn->AddListener([target] {
                if (target) target->OnCloseBtnClick();
            });
    }
    if (engine::GameObject* o = self.Find("Frame/Skill")) _skill = o->GetComponent<engine::Image>();
    if (engine::GameObject* o = self.Find("Frame/Skill/Lv/LvText"))
        _lvText = o->GetComponent<engine::Text>();
    if (engine::GameObject* o = self.Find("Frame/Skill/skillDesc"))
        _desc = o->GetComponent<engine::Text>();
    if (engine::GameObject* o = self.FindOrNull("Frame/Skill/Name"))
        _name = o->GetComponent<engine::Text>();
    _javaCallBack = EventManager::Subscribe(Game::JavaBridge::JavaCallBack,
                                            CallBack(this, &UiSkillTryPage::OnJavaCallBack));
}

void UiSkillTryPage::SetSkillId() {
    // With a board the match makes the draw itself, so AnswerTrial later refers to an offer it
    // knows.
    if (ChessBoard* board = ChessBoard::Instance()) {
        _skillId = static_cast<int>(board->Flow().match.OfferTrial());
    } else {
        GameRandom random;
        _skillId = static_cast<int>(rules::DrawTrialSkill(random));
    }
    const auto& rows = DataManager::Instance().skillDataList;
    const SkillData* row = static_cast<std::size_t>(_skillId) < rows.size()
                               ? &rows[static_cast<std::size_t>(_skillId)]
                               : nullptr;
    const int maxLevel = row ? row->maxLevel : 1;
    // The array has SkillTypeCount entries indexed by skill number, so the id has to be a
    // SkillType value even when the table has no row for it.
    if (_skill) _skill->sprite = skillSprites[static_cast<std::size_t>(_skillId)];
    // The description is filled in with the highest level, the one UiSelectSkillPage::OpenMe shows
    // for a trial skill.
    if (_desc) _desc->text = row ? engine::Format(row->desc, maxLevel) : "";
    if (_lvText) _lvText->text = std::to_string(maxLevel);
    if (_name) _name->text = row ? row->name : "";
}

void UiSkillTryPage::OnTryBtnClick() {
    // Nothing is granted here; the page stays open until the host answers or the player closes it.
    Game::JavaBridge::Instance().Call("ShowVideoAd", {"SkillTry"});
}

void UiSkillTryPage::OnCloseBtnClick() {
    if (TurnedAway(_battleCanvas.Get())) return;
    if (_battleCanvas) _battleCanvas->OpenSkillTry(false);
    if (ChessBoard* board = ChessBoard::Instance()) board->Flow().match.AnswerTrial(false);
    Game::GameDataManager& match = Game::GameDataManager::Instance();
    // Clears a trial left from before. Readers test isTrySkill first, since 0 is also a valid
    // index into the skill table.
    match.isMustTry = false;
    match.isTrySkill = false;
    match.trySkillId = 0;
}

void UiSkillTryPage::OnJavaCallBack(std::string posId) {
    // The event carries a position name, and answers for other positions must not grant a skill.
    if (posId != "SkillTry") return;
    if (TurnedAway(_battleCanvas.Get())) return;
    if (_battleCanvas) _battleCanvas->OpenSkillTry(false);
    if (ChessBoard* board = ChessBoard::Instance()) board->Flow().match.AnswerTrial(true);
    Game::GameDataManager& match = Game::GameDataManager::Instance();
    // isMustTry puts the skill into the offer and isTrySkill shows it at its highest level; the id
    // is the one SetSkillId last drew.
    match.isMustTry = true;
    match.isTrySkill = true;
    match.trySkillId = _skillId;
}

}  // namespace Ui
