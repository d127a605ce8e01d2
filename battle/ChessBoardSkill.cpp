// The skill phase on the board: the player's choice or the opponent's draw,
// carrying out the chosen skill, the tsar bomb's plane and the charm
// attack's walks and fights.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "battle/BattleFx.h"
#include "battle/BattleScreen.h"
#include "battle/ChessBoard.h"
#include "battle/ChessRule.h"
#include "battle/ChessSkill.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/GameDataManager.h"
#include "services/PlayerDataManager.h"
#include "services/SkillType.h"
#include "services/SoundManager.h"

namespace {

constexpr float kSkillFinishDelay = 2.0f;
// The opponent loots this often after a kill.
constexpr float kEnemyLootChance = 0.35f;
// What the opponent draws from otherwise: never looting, never the flare.
constexpr std::array<SkillType, 6> kEnemySkills = {
    SkillType::GaoCengJianDie, SkillType::DiLeiXiaoDui,   SkillType::YiDaLiPao,
    SkillType::MeiRenGongXin,  SkillType::ShaHuangZhaDan, SkillType::KongJunSiLing};
// The screen's announcement takes 0.5 s and 0.3 s before it raises "UseSkill".
constexpr float kAnnounceSeconds = 0.5f + 0.3f;
constexpr float kPlaneBombDelay = 1.5f;
constexpr const char* kPlaneName = "/Ani_Boom2";
constexpr const char* kPlaneState = "Attack";
constexpr float kCharmEffectSeconds = 2.0f;
constexpr float kCharmWalkSeconds = 1.0f;
// The fight is resolved when the skill's pause ends, so the next turn sees it.
constexpr double kCharmResolveSeconds = 2.0;
constexpr float kCharmAttackEffectSeconds = 2.5f;

void SetCell(ChessRoleGrid& grid, const ChessPoint* point, ChessRole* role) {
    if (point == nullptr) return;
    const auto y = static_cast<std::size_t>(point->pos.y);
    const auto x = static_cast<std::size_t>(point->pos.x);
    if (y < grid.size() && x < grid[y].size()) grid[y][x] = role;
}

ChessRole* CellRole(const ChessRoleGrid& grid, const ChessPoint* point) {
    if (point == nullptr) return nullptr;
    const auto y = static_cast<std::size_t>(point->pos.y);
    const auto x = static_cast<std::size_t>(point->pos.x);
    if (y >= grid.size() || x >= grid[y].size()) return nullptr;
    return grid[y][x].Get();
}

bool Gone(const engine::Ref<ChessRole>& role) { return !role || role->isDie; }

}  // namespace

// ---- the phase

void ChessBoard::UseSkill() {
    BattleScreen* screen = BattleScreen::On(canvas.Get());
    if (roundSide == ChessSide::Self) {
        if (screen != nullptr) {
            screen->OpenSelectSkill(killRolePoint != nullptr);
            return;
        }
        engine::Log::Info(engine::Format("没有战斗界面，玩家不使用技能，{0}秒后进入下一回合",
                                         static_cast<int>(kSkillFinishDelay)));
        EventManager::Broadcast(CustomEventType::UseSkillFinish, kSkillFinishDelay);
        return;
    }
    const float r = engine::Random::Value();
    const int i = engine::Random::Int(0, static_cast<int>(kEnemySkills.size()) - 1);
    const SkillType skill = killRolePoint != nullptr && r <= kEnemyLootChance
                                ? SkillType::ChenHuoDaJie
                                : kEnemySkills[static_cast<std::size_t>(i)];
    const int skillId = static_cast<int>(skill);
    if (screen == nullptr) {
        // Scheduled before the announcement event, so the phase goes on even
        // if nobody can hear it.
        engine::Log::Info(engine::Format("没有战斗界面，敌人的技能{0}在{1}秒后使用",
                                         SkillTypeName(skill), kAnnounceSeconds));
        StartCoroutine(RaiseUseSkillAfterSeconds(kAnnounceSeconds, skillId));
    }
    EventManager::Broadcast(CustomEventType::PlaySkillAni, skillId);
}

engine::Routine ChessBoard::RaiseUseSkillAfterSeconds(float seconds, int skillId) {
    co_await engine::Wait(seconds);
    EventManager::Broadcast(CustomEventType::UseSkill, skillId);
}

void ChessBoard::OnUseSkill(int skillId) {
    if (skillId < 0 || skillId >= SkillTypeCount || !chessSkill) {
        // Nothing to carry out, but the turn must still pass.
        engine::Log::Error(engine::Format("没有编号为{0}的技能，{1}秒后进入下一回合", skillId,
                                          static_cast<int>(kSkillFinishDelay)));
        EventManager::Broadcast(CustomEventType::UseSkillFinish, kSkillFinishDelay);
        return;
    }
    const auto skill = static_cast<SkillType>(skillId);
    Game::GameDataManager& match = Game::GameDataManager::Instance();
    const bool isFull = match.isTrySkill && match.trySkillId == skillId;
    BattleFx* fx = Fx();
    if (fx != nullptr) fx->SkillStarted(roundSide, skill, *this);
    if (skill == SkillType::ShaHuangZhaDan) {
        OnPlayPlaneFlyAnimation();
        StartCoroutine(UseSkillAfterSeconds(kPlaneBombDelay, roundSide, skill, isFull));
    } else {
        const bool loot = skill == SkillType::ChenHuoDaJie;
        chessSkill->UseSkill(roundSide, skill, isFull, loot ? killRolePoint : nullptr,
                             loot ? killRoleId : ChessID::None);
        if (skill == SkillType::ZhaoMingDan) {
            FollowRevealedFlag(selfFlag);
            FollowRevealedFlag(enemyFlag);
        }
        if (fx != nullptr) fx->SkillApplied(*this);
    }
    match.isMustTry = false;
    if (roundSide == ChessSide::Self) {
        PlayerDataManager& profile = PlayerDataManager::Instance();
        profile.FinishTask(0, 3, 1);
        profile.FinishTask(1, 8, 1);
    }
}

engine::Routine ChessBoard::UseSkillAfterSeconds(float seconds, ChessSide roundSide,
                                                 SkillType skillType, bool isFull) {
    co_await engine::Wait(seconds);
    if (chessSkill) chessSkill->UseSkill(roundSide, skillType, isFull, nullptr, ChessID::None);
    if (BattleFx* fx = Fx()) fx->SkillApplied(*this);
}

void ChessBoard::FollowRevealedFlag(engine::Ref<ChessRole>& flag) {
    if (!flag || !flag->isDie) return;
    ChessRole* copy = CellRole(chessRoleList, flag->point);
    if (copy != nullptr && copy != flag.Get() && !copy->isDie && copy->id == ChessID::JunQi &&
        copy->side == flag->side) {
        flag = copy;
    }
}

// ---- the tsar bomb's plane

void ChessBoard::OnPlayPlaneFlyAnimation() {
    if (engine::GameObject* plane = engine::GameObject::FindGlobalOrNull(kPlaneName)) {
        plane->SetActive(true);
    }
    if (planeAnimator) {
        planeAnimator->Play(kPlaneState);
    } else {
        engine::Log::Warn("没有 Ani_Boom2 的动画，不播放飞机");
    }
    Game::SoundManager::Instance().PlaySound("planeSound", 0.0f);
}

// ---- the charm attack

void ChessBoard::OnStartMeiRenGongXin(std::vector<ChessRole*> roleList) {
    const double resolveAt = engine::Time::time() + kCharmResolveSeconds;
    if (BattleFx* fx = Fx()) fx->Charmed(roundSide, roleList);
    for (ChessRole* role : roleList) {
        if (role == nullptr || role->point == nullptr) continue;
        if (CellRole(chessRoleList, role->point) == role) {
            SetCell(chessRoleList, role->point, nullptr);
        }
        const ChessDir forward = role->side == ChessSide::Enemy ? ChessDir::Bottom : ChessDir::Top;
        ChessPoint* front = role->point->linkChessPoint.Get(forward);
        if (front == nullptr) {
            role->SetDie();
            continue;
        }
        engine::Ref<ChessRole> frontRole = CellRole(chessRoleList, front);
        StartCoroutine(PlayEffectAndDeleteAfterDelay("MiHuo", role->gameObject().WorldPosition(),
                                                     kCharmEffectSeconds, &role->gameObject()));
        role->MoveByChessPointList({front}, true);
        StartCoroutine(MeiRenGongXinFight(role, frontRole, front, resolveAt));
    }
    EventManager::Broadcast(CustomEventType::UseSkillFinish, kSkillFinishDelay);
}

engine::Routine ChessBoard::MeiRenGongXinFight(engine::Ref<ChessRole> role,
                                               engine::Ref<ChessRole> frontRole,
                                               ChessPoint* frontPoint, double resolveAt) {
    co_await engine::Wait(kCharmWalkSeconds);
    // The walk started a frame after it was ordered; let it land first.
    // By reference: a handle copied into a lambda inside this co_await was
    // released once too often (use after free under ASan, GCC 12).
    co_await engine::WaitUntil(
        [&role] { return !role || (!role->isMoving && role->targetPositionList.empty()); });
    if (Gone(role)) co_return;
    // A front piece that died meanwhile (another charmed fight) leaves the
    // point free as well: it must not be killed or credited twice.
    if (Gone(frontRole)) {
        role->point = frontPoint;
        SetCell(chessRoleList, frontPoint, role.Get());
        role->gameObject().SetWorldPosition(frontPoint->vec3);
        co_return;
    }
    Game::SoundManager::Instance().PlaySound("chessFight", 0.0f);
    StartCoroutine(
        PlayEffectAndDeleteAfterDelay("Attack", frontPoint->vec3, kCharmAttackEffectSeconds));
    if (BattleFx* fx = Fx()) fx->Clash(*role, *frontRole);
    // The same due time as the skill's pause, and this routine runs first.
    co_await engine::WaitUntil([resolveAt] { return engine::Time::time() + 1e-6 >= resolveAt; });
    if (Gone(role)) co_return;
    if (Gone(frontRole)) {
        role->point = frontPoint;
        SetCell(chessRoleList, frontPoint, role.Get());
        co_return;
    }
    const ChessFightResult result = ChessRule::GetChessFightResult(role->id, frontRole->id);
    if (BattleFx* fx = Fx()) fx->Outcome(role->id, frontRole->id, result, *frontPoint);
    if (result.right == ChessState::Die) {
        frontRole->SetDie();
        if (CellRole(chessRoleList, frontRole->point) == frontRole.Get()) {
            SetCell(chessRoleList, frontRole->point, nullptr);
        }
    }
    if (result.left == ChessState::Die) {
        role->SetDie();
    } else {
        role->point = frontPoint;
        SetCell(chessRoleList, frontPoint, role.Get());
    }
    FinishKillTask(result, *role, *frontRole);
}
