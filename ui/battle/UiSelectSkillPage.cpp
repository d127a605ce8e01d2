/*
 * Fills the three skill slots, takes one pick and hands it on after the announcement. OpenMe gets
 * the ids from the board's match, or from a local draw when there is no board, then stores them in
 * skillId1 to skillId3 and clears _picked. SelectSkill1 turns a slot number into one of those ids
 * and starts WaitAni, which announces the skill, gives it to the stored choice and hides the page.
 * OpenMe therefore has to run before a tap means anything.
 */
#include "ui/battle/UiSelectSkillPage.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/GameRandom.h"
#include "battle/rules/Skills.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "services/CustomEventType.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/GameDataManager.h"
#include "services/PlayerDataManager.h"
#include "services/SkillType.h"
#include "ui/battle/BattleCanvas.h"

namespace {

// The skill number is the row index. A number outside the table gives null, and callers then fall
// back to level 1 and empty texts.
const SkillData* SkillRow(int skillId) {
    const auto& rows = DataManager::Instance().skillDataList;
    if (skillId < 0 || static_cast<std::size_t>(skillId) >= rows.size()) return nullptr;
    return &rows[static_cast<std::size_t>(skillId)];
}

// A skill the level list does not reach counts as level 1, so a short list still shows a usable
// level.
int LevelAt(const std::vector<int>& levels, int skillId) {
    if (skillId < 0 || static_cast<std::size_t>(skillId) >= levels.size()) return 1;
    return levels[static_cast<std::size_t>(skillId)];
}

}  // namespace

void UiSelectSkillPage::Awake() { selectSkillAni = gameObject().GetComponent<engine::Animator>(); }

// Uses a generator of its own, so this draw leaves the match untouched.
std::array<int, 3> UiSelectSkillPage::GetRandomSkillIdList(bool haveChenHuo) {
    GameRandom random;
    const std::array<SkillType, 3> cards = rules::DrawOffer(haveChenHuo, random);
    return {static_cast<int>(cards[0]), static_cast<int>(cards[1]), static_cast<int>(cards[2])};
}

void UiSelectSkillPage::OpenMe(bool haveChenHuo) { OpenMe(haveChenHuo, {}); }

void UiSelectSkillPage::OpenMe(bool haveChenHuo, const SkillChoice& choice) {
    _choice = choice;
    const Game::GameDataManager& match = Game::GameDataManager::Instance();
    // Both flags are needed to force the trial skill into the offer; isTrySkill alone only raises
    // the level shown below.
    const bool mustTry = match.isTrySkill && match.isMustTry;
    std::array<int, 3> ids{};
    if (ChessBoard* board = ChessBoard::Instance()) {
        // The match's own draw, recorded with the card that is taken.
        const std::optional<SkillType> mustShow =
            mustTry ? std::optional(static_cast<SkillType>(match.trySkillId)) : std::nullopt;
        const std::array<SkillType, 3> cards =
            board->Flow().match.OfferCards(haveChenHuo, mustShow);
        for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int>(cards[i]);
    } else {
        ids = GetRandomSkillIdList(haveChenHuo);
        // Replaces a slot only when the trial skill was not drawn, which avoids a duplicate: with
        // 4, 7, 2 drawn, trial 7 changes nothing and trial 5 gives 5, 7, 2.
        if (mustTry && std::find(ids.begin(), ids.end(), match.trySkillId) == ids.end()) {
            ids[0] = match.trySkillId;
        }
    }

    const std::vector<int>& levels = PlayerDataManager::Instance().curSkillLevel;
    const std::array<engine::Ref<engine::Text>, 3> descs = {skillText1, skillText2, skillText3};
    const std::array<engine::Ref<engine::Image>, 3> images = {skillImage1, skillImage2,
                                                              skillImage3};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        const SkillData* row = SkillRow(id);
        const int maxLevel = row ? row->maxLevel : 1;
        // The trial skill shows its highest level whatever the profile holds: stored level 2 of 5
        // appears as 5 and lights the full-level tag.
        const int level =
            match.isTrySkill && id == match.trySkillId ? maxLevel : LevelAt(levels, id);
        if (fullLevelTags[i]) fullLevelTags[i]->SetActive(level == maxLevel);
        if (lvTexts[i]) lvTexts[i]->text = std::to_string(level);
        if (descs[i]) descs[i]->text = row ? engine::Format(row->desc, level) : "";
        if (skillNames[i]) skillNames[i]->text = row ? row->name : "";
        // The cast turns a negative id into a huge number, so one comparison rejects both ends;
        // the slot then keeps its previous picture.
        if (images[i] && static_cast<std::size_t>(id) < skillSprites.size())
            images[i]->sprite = skillSprites[static_cast<std::size_t>(id)];
    }
    skillId1 = ids[0];
    skillId2 = ids[1];
    skillId3 = ids[2];
    _picked = false;
    if (selectSkillAni) selectSkillAni->Play("Ui_SelectSkillOpen");
}

void UiSelectSkillPage::SelectSkill1(int selectId) {
    // A second WaitAni would use a second skill in the same phase, so the flag stays set until the
    // next OpenMe.
    if (_picked) {
        engine::Log::Warn("UiSelectSkillPage: 已经选择了技能，忽略再次选择");
        return;
    }
    if (selectSkillAni) selectSkillAni->Play("Ui_SelectSkill" + std::to_string(selectId));
    int skillId = -1;
    if (selectId == 1) skillId = skillId1;
    if (selectId == 2) skillId = skillId2;
    if (selectId == 3) skillId = skillId3;
    // A slot number other than 1 to 3 leaves -1 and returns before _picked is set, so the page
    // still accepts a pick.
    if (skillId < 0) return;
    _picked = true;
    StartCoroutine(WaitAni(skillId));
}

// Runs the same sequence for a given skill without reading or setting _picked.
void UiSelectSkillPage::PlaySkillAni(int skillId) { StartCoroutine(WaitAni(skillId)); }

engine::Routine UiSelectSkillPage::WaitAni(int skillId) {
    // The announcement starts 0.5 s after the pick and the skill is given 0.3 s later, about 0.8 s
    // in total.
    co_await engine::Wait(kAnnounceWait);
    if (_battleCanvas) _battleCanvas->SkillPlay(skillId);
    co_await engine::Wait(kUseWait);
    // Empties _choice before Give runs, so a later run of this coroutine cannot give the same
    // choice twice.
    std::exchange(_choice, {}).Give(skillId);
    gameObject().SetActive(false);
}
