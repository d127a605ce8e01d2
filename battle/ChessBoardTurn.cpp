// The board's side of a turn (the turn itself is battle/TurnFlow): the
// player's tap, the selection and its markers, the fight shown as the state
// resolved it, the kill credits and the result pages.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "battle/BattleFx.h"
#include "battle/BattleScreen.h"
#include "battle/ChessBoard.h"
#include "battle/ChessRule.h"
#include "battle/MouseEvent.h"
#include "battle/rules/Rules.h"
#include "engine/Assert.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/PlayerDataManager.h"
#include "services/SkillType.h"
#include "services/SoundManager.h"

// ---- the player's taps

void ChessBoard::OnMouseClick() {
    engine::Log::Info(MouseEvent::Mouse_Click);
    if (isRoundRunning || roundSide != ChessSide::Self || !TurnFlow::IsPlaying()) return;
    // A tap on a button of the screen (closing a page, say) is the screen's,
    // not also a tap on the board point beneath it.
    if (engine::EventSystem::IsPointerOverUi()) return;
    ChessPoint* point = nullptr;
    if (!RaycastChessPoint(point)) return;
    turnFlow.Tap(point);
}

void ChessBoard::SetStartPoint(ChessPoint* point) {
    startPoint = point;
    if (selectRole) {
        selectRole->SetSelect(false);
        selectRole->SetUp(false);
    }
    selectRole = GetChessRoleOnPoint(point);
    if (selectRole) {
        selectRole->SetSelect(true);
        selectRole->SetUp(true);
        canReachPointList = GetChessRoleCanReachPoint(*selectRole);
    } else {
        canReachPointList.clear();
    }
    DrawCanReachPoint(canReachPointList);
}

void ChessBoard::ClearStartPoint() {
    if (startPoint == nullptr) return;
    if (selectRole) {
        selectRole->SetSelect(false);
        selectRole->SetUp(false);
    }
    startPoint = nullptr;
    selectRole.Reset();
    canReachPointList.clear();
    DrawCanReachPoint(canReachPointList);
}

void ChessBoard::SetTargetPoint(ChessPoint* point) {
    targetPoint = point;
    UpdateAStarNodeIsObstacle();
    engine::Log::Info(engine::Format("走向目标棋盘点x:{0} y:{1} 上面的人物是{2}", point->pos.x,
                                     point->pos.y,
                                     ChessRole::Describe(GetChessRoleOnPoint(point))));
}

// ---- the fight, as the state resolved it

void ChessBoard::FightCount(ChessRole* lastRole, const rules::MoveResult& move) {
    ChessPoint* target = PointOfIndex(move.to);
    ChessRole* mover = selectRole.Get();
    // Says the fight in the log as the rule core resolved it.
    const ChessFightResult result = ChessRule::GetChessFightResult(move.mover.id, move.defender.id);
    JUNQI_ASSERT(result.left == move.fight.left && result.right == move.fight.right,
                 "the fight shown is the state's");
    if (result.right == ChessState::Die) {
        if (lastRole != nullptr) {
            ClearCellOf(target, lastRole);
            lastRole->SetDie();
        }
        killRolePoint = target;
        killRoleId = move.defender.id;
    }
    if (mover != nullptr) {
        if (result.left == ChessState::Die) {
            // Its grid cell was emptied on arrival.
            mover->SetDie();
        } else {
            mover->point = target;
            SetCell(target, mover);
        }
    }
    if (BattleFx* fx = Fx(); fx != nullptr && target != nullptr) {
        fx->Outcome(move.mover.id, move.defender.id, result, *target);
    }
    MirrorFlags();
    AssertMirror();
    FinishKillTask(result, move.mover.id, move.defender.id);
}

void ChessBoard::FinishKillTask(const ChessFightResult& result, ChessID left, ChessID right) {
    // Whichever side attacked: the opponent's kills count as well.
    if (result.right == ChessState::Die) PlayerDataManager::Instance().CreditKill(left, right);
}

// ---- the end of a turn

std::vector<ChessRole*> ChessBoard::GetCanMoveChessRoleList(ChessSide side,
                                                            bool stopOnceFind) const {
    std::vector<ChessRole*> result;
    for (int p : rules::MovablePieces(boardState, side)) {
        if (ChessRole* role = GetChessRoleOnPoint(PointOfIndex(p))) result.push_back(role);
        if (stopOnceFind && !result.empty()) break;
    }
    return result;
}

// ---- results

void ChessBoard::OpenGameWin(int jiangli) {
    TurnFlow::EndMatch();
    engine::Log::Info(engine::Format("玩家胜利，获得金币{0}", jiangli));
    // The battle screen's win page pays the reward.
    if (BattleScreen* screen = BattleScreen::On(canvas.Get())) {
        screen->OpenGameWin(jiangli);
    } else {
        engine::Log::Warn("没有战斗界面，不显示结算页面");
    }
}

void ChessBoard::OpenGameLose() {
    TurnFlow::EndMatch();
    engine::Log::Info("玩家失败");
    if (BattleScreen* screen = BattleScreen::On(canvas.Get())) {
        screen->OpenGameLose();
    } else {
        engine::Log::Warn("没有战斗界面，不显示结算页面");
    }
}
