#include "battle/ChessSkill.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "battle/ChessBoard.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "services/CustomEventType.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/PlayerDataManager.h"
#include "services/SoundManager.h"

namespace {

// Every skill leaves this pause before the next turn.
constexpr float kSkillFinishDelay = 2.0f;
constexpr int kHalfRows = 6;

ChessSide OtherSide(ChessSide side) {
    return side == ChessSide::Self ? ChessSide::Enemy : ChessSide::Self;
}

// The side's pieces face this way; its skills look and push this way.
ChessDir ForwardOf(ChessSide side) {
    return side == ChessSide::Self ? ChessDir::Top : ChessDir::Bottom;
}

// The opponent's new pieces stay hidden like the rest of its army.
bool HiddenFor(ChessSide side) { return side != ChessSide::Self; }

bool Contains(const std::vector<ChessPoint*>& list, const ChessPoint* point) {
    return std::find(list.begin(), list.end(), point) != list.end();
}

}  // namespace

// ---- level and dispatch

int ChessSkill::GetSkillLevel(ChessSide side, SkillType skillType, bool isFull) {
    const auto index = static_cast<std::size_t>(skillType);
    if (isFull) {
        const auto& table = DataManager::Instance().skillDataList;
        if (index < table.size()) return table[index].maxLevel;
        engine::Log::Error(
            engine::Format("技能表没有技能{0}，按1级使用", SkillTypeName(skillType)));
        return 1;
    }
    const PlayerDataManager& profile = PlayerDataManager::Instance();
    const std::vector<int>& levels =
        side == ChessSide::Self ? profile.curSkillLevel : profile.enemySkillLevel;
    if (index < levels.size()) return levels[index];
    engine::Log::Error(engine::Format("技能等级缺少技能{0}，按1级使用", SkillTypeName(skillType)));
    return 1;
}

void ChessSkill::UseSkill(ChessSide side, SkillType skillType, bool isFull, ChessPoint* rolePoint,
                          ChessID roleId) {
    if (SkillTypeName(skillType).empty()) {
        engine::Log::Error(
            engine::Format("没有编号为{0}的技能", static_cast<std::int32_t>(skillType)));
        return;
    }
    engine::Log::Info(engine::Format("使用了技能{0}", SkillTypeName(skillType)));
    const int level = GetSkillLevel(side, skillType, isFull);
    switch (skillType) {
        case SkillType::GaoCengJianDie:
            return GaoCengJianDie(level, side);
        case SkillType::DiLeiXiaoDui:
            return DiLeiXiaoDui(level, side);
        case SkillType::YiDaLiPao:
            return YiDaLiPao(level, side);
        case SkillType::ChenHuoDaJie:
            return ChenHuoDaJie(level, side, rolePoint, roleId);
        case SkillType::MeiRenGongXin:
            return MeiRenGongXin(level, side);
        case SkillType::ShaHuangZhaDan:
            return ShaHuangZhaDan(level, side);
        case SkillType::KongJunSiLing:
            return KongJunSiLing(level, side);
        case SkillType::ZhaoMingDan:
            return ZhaoMingDan(level, side);
    }
}

void ChessSkill::Finish() {
    EventManager::Broadcast(CustomEventType::UseSkillFinish, kSkillFinishDelay);
}

// ---- the skills

void ChessSkill::GaoCengJianDie(int level, ChessSide side) {
    std::vector<ChessRole*> candidates = GetChessRoleListBySide(OtherSide(side), {ChessID::JunQi});
    for (ChessRole* role : RandomGetList(candidates, level)) {
        PlacePiece(ChessID::ShiZhang, side, role->point, HiddenFor(side));
        role->SetDie();
    }
    Finish();
}

void ChessSkill::DiLeiXiaoDui(int level, ChessSide side) {
    PlaceOnRandomEmptyPoints(ChessID::DiLei, level, side);
    Finish();
}

void ChessSkill::YiDaLiPao(int level, ChessSide side) {
    PlaceOnRandomEmptyPoints(ChessID::ZhaDan, level, side);
    Finish();
}

void ChessSkill::ChenHuoDaJie(int level, ChessSide side, ChessPoint* rolePoint, ChessID roleId) {
    if (rolePoint == nullptr || roleId == ChessID::None) {
        // Offered or drawn only after a kill; without one there is nothing to loot.
        engine::Log::Warn("趁火打劫: 本回合没有被消灭的棋子，不放置棋子");
        Finish();
        return;
    }
    std::vector<ChessPoint*> suit;
    std::vector<ChessPoint*> checked;
    GetRoundEmptyChessPoint(rolePoint, suit, checked, level);
    for (ChessPoint* point : suit) PlacePiece(roleId, side, point, HiddenFor(side));
    Finish();
}

void ChessSkill::MeiRenGongXin(int level, ChessSide side) {
    const ChessSide other = OtherSide(side);
    std::vector<ChessRole*> candidates =
        GetChessRoleListBySide(other, {ChessID::JunQi, ChessID::DiLei});
    std::erase_if(candidates, [&](const ChessRole* role) {
        const ChessPoint* next = role->point->linkChessPoint.Get(ForwardOf(side));
        const ChessRole* there = RoleAt(next);
        return there != nullptr && there->side == other;
    });
    std::vector<ChessRole*> charmed = RandomGetList(candidates, level);
    EventManager::Broadcast(CustomEventType::StartMeiRenGongXin, charmed);
}

void ChessSkill::ShaHuangZhaDan(int level, ChessSide side) {
    int own = 0;
    int other = 1;
    if (level >= 2) {
        own = engine::Random::Int(0, level / 2);
        other = level - own;
    }
    BombBySide(side, own);
    BombBySide(OtherSide(side), other);
    Finish();
}

void ChessSkill::KongJunSiLing(int level, ChessSide side) {
    PlaceOnRandomEmptyPoints(ChessID::SiLing, level, side);
    Finish();
}

void ChessSkill::ZhaoMingDan(int level, ChessSide side) {
    std::vector<ChessRole*> candidates = GetChessRoleListBySide(OtherSide(side));
    for (ChessRole* role : RandomGetList(candidates, level)) {
        PlacePiece(role->id, role->side, role->point, false);
        role->SetDie();
    }
    Game::SoundManager::Instance().PlaySound("lightBomb", 0.0f);
    Finish();
}

void ChessSkill::BombBySide(ChessSide side, int bombNum) {
    std::vector<ChessPoint*> points = GetChessPointListBySide(side);
    for (ChessPoint* point : RandomGetList(points, bombNum)) {
        if (ChessRole* role = RoleAt(point)) {
            role->SetDie();
            SetCell(point, nullptr);
        }
        EventManager::Broadcast(CustomEventType::PlayBoomEffect, point->vec3);
    }
}

// ---- board queries

std::vector<ChessRole*> ChessSkill::GetChessRoleListBySide(
    ChessSide side, const std::vector<ChessID>& exceptIdList) const {
    std::vector<ChessRole*> result;
    for (const ChessRoleRow& row : chessRoleList) {
        for (const engine::Ref<ChessRole>& cell : row) {
            ChessRole* role = cell.Get();
            if (role == nullptr || role->side != side || role->point == nullptr) continue;
            if (std::find(exceptIdList.begin(), exceptIdList.end(), role->id) !=
                exceptIdList.end()) {
                continue;
            }
            result.push_back(role);
        }
    }
    return result;
}

std::vector<ChessPoint*> ChessSkill::GetChessPointListBySide(ChessSide side) const {
    const std::size_t first = side == ChessSide::Self ? kHalfRows : 0;
    std::vector<ChessPoint*> result;
    for (std::size_t y = first; y < first + kHalfRows && y < chessPointList.size(); ++y) {
        for (const auto& point : chessPointList[y]) result.push_back(point.get());
    }
    return result;
}

std::vector<ChessPoint*> ChessSkill::GetEmptyChessPoint() const {
    std::vector<ChessPoint*> result;
    for (const auto& row : chessPointList) {
        for (const auto& point : row) {
            if (RoleAt(point.get()) == nullptr) result.push_back(point.get());
        }
    }
    return result;
}

bool ChessSkill::GetRoundEmptyChessPoint(ChessPoint* checkPoint,
                                         std::vector<ChessPoint*>& suitPointList,
                                         std::vector<ChessPoint*>& checkedPointList,
                                         int limitNum) const {
    if (checkPoint == nullptr || limitNum <= 0) return true;
    checkedPointList.push_back(checkPoint);
    for (const auto& [dir, neighbour] : checkPoint->linkChessPoint) {
        if (RoleAt(neighbour) != nullptr) continue;
        if (!Contains(suitPointList, neighbour)) {
            suitPointList.push_back(neighbour);
            if (static_cast<int>(suitPointList.size()) >= limitNum) return true;
        }
        if (!Contains(checkedPointList, neighbour) &&
            GetRoundEmptyChessPoint(neighbour, suitPointList, checkedPointList, limitNum)) {
            return true;
        }
    }
    return false;
}

// ---- grid

ChessRole* ChessSkill::RoleAt(const ChessPoint* point) const {
    if (point == nullptr) return nullptr;
    const auto y = static_cast<std::size_t>(point->pos.y);
    const auto x = static_cast<std::size_t>(point->pos.x);
    if (y >= chessRoleList.size() || x >= chessRoleList[y].size()) return nullptr;
    return chessRoleList[y][x].Get();
}

void ChessSkill::SetCell(const ChessPoint* point, ChessRole* role) {
    if (point == nullptr) return;
    const auto y = static_cast<std::size_t>(point->pos.y);
    const auto x = static_cast<std::size_t>(point->pos.x);
    if (y >= chessRoleList.size() || x >= chessRoleList[y].size()) return;
    chessRoleList[y][x] = role;
}

ChessRole* ChessSkill::PlacePiece(ChessID id, ChessSide side, ChessPoint* point, bool isHide) {
    ChessRole* role = ChessBoard::PlaceChessRoleOnChessPoint(id, side, point, isHide);
    if (role == nullptr) return nullptr;
    EventManager::Broadcast(CustomEventType::PlayBornEffect, point->vec3);
    SetCell(point, role);
    return role;
}

void ChessSkill::PlaceOnRandomEmptyPoints(ChessID id, int level, ChessSide side) {
    std::vector<ChessPoint*> points = GetEmptyChessPoint();
    for (ChessPoint* point : RandomGetList(points, level)) {
        PlacePiece(id, side, point, HiddenFor(side));
    }
}
