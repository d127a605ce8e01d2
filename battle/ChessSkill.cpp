/*
 * Carries out the battle skills on the board and answers queries about its points and pieces.
 * UseSkill resolves the level, records the use and has the rule core work on the board's state,
 * which reports what happened in a SkillChanges list. Show passes that list to the board and the
 * effects and then ends the skill. Looting needs the kill's point and kind as well, and the charm
 * attack hands its drawn pieces to the board instead of going through Show. The queries turn the
 * rule core's point indices into the scene's points and pieces.
 */
#include "battle/ChessSkill.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "battle/BattleFx.h"
#include "battle/ChessBoard.h"
#include "battle/MatchProfile.h"
#include "battle/TurnFlow.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "services/CustomEventType.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/SoundManager.h"

namespace {

// Every skill leaves this pause before the next turn.
constexpr float kSkillFinishDelay = 2.0f;
}  // namespace

// ---- level and dispatch

int ChessSkill::GetSkillLevel(ChessSide side, SkillType skillType, bool isFull) {
    // A negative number wraps to a huge index here, so the single upper bound checks below catch
    // it too.
    const auto index = static_cast<std::size_t>(skillType);
    if (isFull) {
        const auto& table = DataManager::Instance().skillDataList;
        if (index < table.size()) return table[index].maxLevel;
        engine::Log::Error(
            engine::Format("技能表没有技能{0}，按1级使用", SkillTypeName(skillType)));
        return 1;
    }
    const std::vector<int>& levels = MatchProfile::Current().SkillLevels(side);
    if (index < levels.size()) return levels[index];
    engine::Log::Error(engine::Format("技能等级缺少技能{0}，按1级使用", SkillTypeName(skillType)));
    return 1;
}

void ChessSkill::UseSkill(ChessSide side, SkillType skillType, bool isFull, ChessPoint* rolePoint,
                          ChessID roleId) {
    // An unknown number leaves before anything is recorded or drawn, so the match record and the
    // random stream stay as they were.
    if (rules::SkillRowOf(skillType) == nullptr) {
        engine::Log::Error(
            engine::Format("没有编号为{0}的技能", static_cast<std::int32_t>(skillType)));
        return;
    }
    engine::Log::Info(engine::Format("使用了技能{0}", SkillTypeName(skillType)));
    const int level = GetSkillLevel(side, skillType, isFull);
    // The record takes the resolved level, so a skill that fell back to level 1 is written down as
    // level 1.
    board_.Flow().Record().Skill(side, skillType, level);
    // The looting loots the kill as shown, the charm attack's walks are the
    // board's; every other skill is its table row's effect, shown.
    if (skillType == SkillType::ChenHuoDaJie) return ChenHuoDaJie(level, side, rolePoint, roleId);
    if (skillType == SkillType::MeiRenGongXin) return MeiRenGongXin(level, side);
    rules::SkillChanges changes;
    rules::ApplySkill(board_.boardState, skillType, level, side, board_.matchRandom, changes);
    Show(changes);
}

void ChessSkill::Finish() { board_.Flow().SkillDone(kSkillFinishDelay); }

void ChessSkill::Show(const rules::SkillChanges& changes, bool finish) {
    board_.ShowChanges(changes);
    // The effects object may be absent, in which case the board alone shows the changes.
    if (BattleFx* fx = BattleFx::Instance()) fx->SkillChanged(changes);
    if (finish) Finish();
}

// ---- the skills

void ChessSkill::GaoCengJianDie(int level, ChessSide side) {
    // Called directly, a skill method runs at the level it is given: the lookup, the log line and
    // the record belong to UseSkill.
    rules::SkillChanges changes;
    rules::GaoCengJianDie(board_.boardState, level, side, board_.matchRandom, changes);
    Show(changes);
}

void ChessSkill::DiLeiXiaoDui(int level, ChessSide side) {
    rules::SkillChanges changes;
    rules::DiLeiXiaoDui(board_.boardState, level, side, board_.matchRandom, changes);
    Show(changes);
}

void ChessSkill::YiDaLiPao(int level, ChessSide side) {
    rules::SkillChanges changes;
    rules::YiDaLiPao(board_.boardState, level, side, board_.matchRandom, changes);
    Show(changes);
}

void ChessSkill::ChenHuoDaJie(int level, ChessSide side, ChessPoint* rolePoint, ChessID roleId) {
    if (rolePoint == nullptr || roleId == ChessID::None) {
        // Offered or drawn only after a kill; without one there is nothing to loot.
        engine::Log::Warn("趁火打劫: 本回合没有被消灭的棋子，不放置棋子");
        // Nothing is placed, but the turn flow must still hear that the skill is done, or it would
        // get no end for this skill.
        Finish();
        return;
    }
    // Unlike the other skills this one is given no random source: the board's state, the kill
    // point, the kind and the level are all it works from.
    rules::SkillChanges changes;
    rules::ChenHuoDaJie(board_.boardState, level, side, ChessBoard::IndexOf(rolePoint), roleId,
                        changes);
    Show(changes);
}

void ChessSkill::MeiRenGongXin(int level, ChessSide side) {
    // The draw is the state's; the walks and fights are the board's, on the
    // pieces drawn.
    const rules::PointList candidates = rules::CharmCandidates(board_.boardState, side);
    // The draw works on a plain array and a count. The buffer has room for every point of the
    // board, so the candidates fit.
    std::array<std::int8_t, rules::kPoints> list{};
    std::copy(candidates.begin(), candidates.end(), list.begin());
    int n = candidates.size;
    std::array<std::int8_t, rules::kPoints> drawn{};
    const int count = rules::RandomTake(list, n, level, board_.matchRandom, drawn);
    std::vector<ChessRole*> charmed;
    // Only the first count entries of drawn are meaningful. The rest are still 0, which is itself
    // a valid point index, so the loop must not run over the whole array.
    for (int i = 0; i < count; ++i) {
        if (ChessRole* role = RoleAt(board_.PointOfIndex(drawn[static_cast<unsigned>(i)]))) {
            charmed.push_back(role);
        }
    }
    // The board gets the list before the event goes out, even when it is empty. Finish is not
    // called here because the board ends this skill once its walks and fights are over.
    board_.OnStartMeiRenGongXin(charmed);
    board_.RaiseToOthers(CustomEventType::StartMeiRenGongXin, charmed);
}

void ChessSkill::ShaHuangZhaDan(int level, ChessSide side) {
    rules::SkillChanges changes;
    rules::ShaHuangZhaDan(board_.boardState, level, side, board_.matchRandom, changes);
    Show(changes);
}

void ChessSkill::KongJunSiLing(int level, ChessSide side) {
    rules::SkillChanges changes;
    rules::KongJunSiLing(board_.boardState, level, side, board_.matchRandom, changes);
    Show(changes);
}

void ChessSkill::ZhaoMingDan(int level, ChessSide side) {
    rules::SkillChanges changes;
    rules::ZhaoMingDan(board_.boardState, level, side, board_.matchRandom, changes);
    Show(changes);
}

void ChessSkill::BombBySide(ChessSide side, int bombNum) {
    rules::SkillChanges changes;
    rules::BombBySide(board_.boardState, side, bombNum, board_.matchRandom, changes);
    // With finish false the blasts are shown but the skill is not ended, so the caller decides how
    // the turn goes on.
    Show(changes, false);
}

// ---- board queries: the rule core's, on the board's state, as points and pieces

namespace {

// Points already in a caller's list, each once (a list holds at most every point).
rules::PointList IndicesOf(const std::vector<ChessPoint*>& points) {
    rules::PointList out;
    for (const ChessPoint* point : points) {
        // A null point becomes kNoPoint and goes through the same range check as the others.
        // Dropped and repeated points can make the result shorter than the input.
        const int index = point != nullptr ? ChessBoard::IndexOf(point) : rules::kNoPoint;
        if (index >= 0 && index < rules::kPoints && !out.Contains(index)) out.Push(index);
    }
    return out;
}

// Appends the points of list past its first `from` entries.
void AppendFrom(const rules::PointList& list, int from, const ChessBoard& board,
                std::vector<ChessPoint*>& out) {
    for (int i = from; i < list.size; ++i) out.push_back(board.PointOfIndex(list[i]));
}

}  // namespace

std::vector<ChessRole*> ChessSkill::GetChessRoleListBySide(
    ChessSide side, const std::vector<ChessID>& exceptIdList) const {
    // Each excluded kind sets its bits in the mask. An empty list leaves it 0, so no kind is left
    // out.
    rules::KindMask except = 0;
    for (ChessID id : exceptIdList) except |= rules::MaskOfKind(id);
    std::vector<ChessRole*> result;
    for (int p : rules::SidePieces(board_.boardState, side, except)) {
        ChessRole* role = RoleAt(board_.PointOfIndex(p));
        // A piece that is missing from the grid or has no point of its own is skipped, so callers
        // can use role->point without a check.
        if (role != nullptr && role->point != nullptr) result.push_back(role);
    }
    return result;
}

std::vector<ChessPoint*> ChessSkill::GetChessPointListBySide(ChessSide side) const {
    std::vector<ChessPoint*> result;
    AppendFrom(rules::HalfPoints(side), 0, board_, result);
    return result;
}

std::vector<ChessPoint*> ChessSkill::GetEmptyChessPoint() const {
    std::vector<ChessPoint*> result;
    AppendFrom(rules::EmptyPoints(board_.boardState), 0, board_, result);
    return result;
}

bool ChessSkill::GetRoundEmptyChessPoint(ChessPoint* checkPoint,
                                         std::vector<ChessPoint*>& suitPointList,
                                         std::vector<ChessPoint*>& checkedPointList,
                                         int limitNum) const {
    // Reports the limit as reached and leaves both lists untouched when there is no start point or
    // nothing is wanted.
    if (checkPoint == nullptr || limitNum <= 0) return true;
    rules::PointList suit = IndicesOf(suitPointList);
    rules::PointList checked = IndicesOf(checkedPointList);
    // Sizes are taken from the index lists, not from the caller's vectors, because IndicesOf may
    // have dropped entries and the two counts can differ.
    const int suitBefore = suit.size;
    const int checkedBefore = checked.size;
    const bool full = rules::SearchEmptyPoints(board_.boardState, ChessBoard::IndexOf(checkPoint),
                                               suit, checked, limitNum);
    // Only what the search added goes back to the caller. With 2 entries before and 5 after,
    // entries 2, 3 and 4 are appended and the caller's own stay in place.
    AppendFrom(suit, suitBefore, board_, suitPointList);
    AppendFrom(checked, checkedBefore, board_, checkedPointList);
    return full;
}

// ---- grid

ChessSkill::ChessSkill(ChessBoard& board)
    : chessPointList(board.chessPointList), chessRoleList(board.chessRoleList), board_(board) {}

ChessRole* ChessSkill::RoleAt(const ChessPoint* point) const {
    return board_.GetChessRoleOnPoint(point);
}
