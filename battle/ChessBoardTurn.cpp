// The turn flow of the board: the player's selection and target, the move,
// the fight where the piece arrives, the kill and win credits, the pause
// after the skill step, the end-of-turn test and the opponent's random move.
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

namespace {

constexpr float kFightWait = 0.3f;
constexpr float kBoomEffectSeconds = 0.6f;
constexpr float kAttackEffectSeconds = 2.0f;
constexpr int kWinRewardMin = 290;
constexpr int kWinRewardMax = 309;
constexpr const char* kResultOverlay = "ResultOverlay";
constexpr const char* kMainScene = "Scenes/MainScene";

bool IsBlast(ChessID id) { return id == ChessID::DiLei || id == ChessID::ZhaDan; }

engine::Text& AddLabel(engine::GameObject& parent, const std::string& name, const std::string& text,
                       int fontSize, engine::Vector2 pos, engine::Vector2 size) {
    engine::GameObject& obj = parent.AddChild(name);
    obj.SetCenterRect(pos, size);
    auto* label = obj.AddComponent<engine::Text>(text, fontSize);
    label->bold = true;
    return *label;
}

// A plain result panel over the board until the battle screen has its own
// pages: a title, the gold won, and a button back to the main screen.
void ShowResultOverlay(engine::GameObject& canvas, bool win, int jiangli) {
    engine::GameObject& page = canvas.AddChild(kResultOverlay);
    page.SetStretch();
    // Dims the board and catches every tap under the panel.
    page.AddComponent<engine::Image>("", engine::Color{0.0f, 0.0f, 0.0f, 0.6f});

    engine::GameObject& panel = page.AddChild("Panel");
    panel.SetCenterRect({0.0f, -40.0f}, {520.0f, 420.0f});
    panel.AddComponent<engine::Image>(
        "", win ? engine::Color::RGBA(150, 40, 32) : engine::Color::RGBA(58, 62, 70));
    AddLabel(panel, "Title", win ? "胜利" : "失败", 72, {0.0f, -120.0f}, {480.0f, 100.0f});
    if (win) {
        AddLabel(panel, "Gold", engine::Format("获得金币 {0}", jiangli), 40, {0.0f, -10.0f},
                 {480.0f, 60.0f})
            .color = engine::Color::RGBA(255, 214, 90);
    }
    engine::GameObject& back = panel.AddChild("Back");
    back.SetCenterRect({0.0f, 120.0f}, {260.0f, 90.0f});
    back.AddComponent<engine::Image>("", engine::Color::RGBA(236, 196, 88));
    back.AddComponent<engine::Button>()->AddListener(
        [] { engine::SceneManager::LoadSceneAsync(kMainScene); });
    AddLabel(back, "Label", "返回", 40, {0.0f, 0.0f}, {260.0f, 90.0f}).color =
        engine::Color::RGBA(70, 30, 20);
}

}  // namespace

// ---- the player's taps

void ChessBoard::OnMouseClick() {
    engine::Log::Info(MouseEvent::Mouse_Click);
    if (isRoundRunning || roundSide != ChessSide::Self || state == GameState::None ||
        state == GameState::Pause || state == GameState::End) {
        return;
    }
    // A tap on a button of the screen (closing a page, say) is the screen's,
    // not also a tap on the board point beneath it.
    if (engine::EventSystem::IsPointerOverUi()) return;
    ChessPoint* point = nullptr;
    if (!RaycastChessPoint(point)) return;
    if (point == nullptr) {
        engine::Log::Info("点击了空白区域");
        ClearStartPoint();
        return;
    }
    ChessRole* occupant = GetChessRoleOnPoint(point);
    // The player's flag and landmines cannot be selected.
    if (occupant != nullptr && occupant->side == ChessSide::Self &&
        (occupant->id == ChessID::JunQi || occupant->id == ChessID::DiLei)) {
        if (BattleFx* fx = Fx()) fx->Refused(occupant);
        return;
    }
    // Named before the tap changes anything: a move empties the start point.
    const std::string occupantName = ChessRole::Describe(occupant);
    if (point != startPoint && occupant != nullptr && occupant->side == ChessSide::Self) {
        SetStartPoint(point);
        if (BattleFx* fx = Fx()) {
            // A piece that cannot go anywhere says so as it is picked up.
            if (canReachPointList.empty()) {
                fx->Refused(selectRole.Get());
            } else {
                fx->PickedUp();
            }
        }
    } else if (std::find(canReachPointList.begin(), canReachPointList.end(), point) !=
               canReachPointList.end()) {
        SetTargetPoint(point);
        UpdateWalkPointList();
        RoundRun();
    } else {
        // The selected piece again, or a point out of reach: the move is refused.
        if (BattleFx* fx = Fx(); fx != nullptr && startPoint != nullptr && point != startPoint) {
            fx->Refused(selectRole.Get());
        }
        ClearStartPoint();
    }
    engine::Log::Info(engine::Format("点击了棋盘点x:{0} y:{1} 上面的人物是{2}", point->pos.x,
                                     point->pos.y, occupantName));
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

// ---- the move and the fight

void ChessBoard::RoundRun() {
    if (isRoundRunning) return;
    isRoundRunning = true;
    selectRole->SetUp(false);
    selectRole->MoveByChessPointList(walkPointList, false);
}

void ChessBoard::OnMoveToLastPoint() {
    // Only the piece of the move under way walks with an arrival event; a
    // stray one must not touch the grid.
    if (!isRoundRunning || !selectRole || walkPointList.empty()) {
        engine::Log::Warn("MoveToLastPoint: 没有进行中的移动，忽略");
        return;
    }
    killRolePoint = nullptr;
    killRoleId = ChessID::None;
    ChessPoint* from = selectRole->point;
    ChessPoint* last = walkPointList.back();
    JUNQI_ASSERT(boardState.At(IndexOf(from)).uid == selectRole->uid,
                 "the walking actor is the state's piece on its start");
    // The state has the move and its fight at once; the actors show the
    // fight after the waits.
    const rules::MoveResult move = rules::ApplyMove(boardState, IndexOf(from), IndexOf(last));
    SetCell(from, nullptr);
    ChessRole* defender = move.fought ? GetChessRoleByUid(move.defender.uid) : nullptr;
    if (!move.fought) {
        selectRole->point = last;
        SetCell(last, selectRole.Get());
        AssertMirror();
        UseSkill();
        return;
    }
    const bool blast = IsBlast(move.mover.id) || IsBlast(move.defender.id);
    const char* sound = blast ? "explode" : "chessFight";
    const char* effect =
        blast ? (move.defender.id == ChessID::DiLei ? "Boom1" : "Boom2") : "Attack";
    Game::SoundManager::Instance().PlaySound(sound, 0.0f);
    StartCoroutine(PlayEffectAndDeleteAfterDelay(
        effect, last->vec3, blast ? kBoomEffectSeconds : kAttackEffectSeconds));
    if (BattleFx* fx = Fx(); fx != nullptr && defender != nullptr)
        fx->Clash(*selectRole, *defender);
    StartCoroutine(StartFight(defender, move));
}

engine::Routine ChessBoard::StartFight(engine::Ref<ChessRole> lastRole, rules::MoveResult move) {
    co_await engine::Wait(kFightWait);
    FightCount(lastRole.Get(), move);
    co_await engine::Wait(kFightWait);
    UseSkill();
}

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
    if (result.right != ChessState::Die) return;
    // Whichever side attacked: the opponent's kills count as well.
    PlayerDataManager& profile = PlayerDataManager::Instance();
    profile.FinishTask(0, 2, 1);
    profile.FinishTask(1, 7, 1);
    if (left == ChessID::GongBing && right == ChessID::ZhaDan) profile.FinishTask(1, 12, 1);
    if (left == ChessID::SiLing) profile.FinishTask(1, 10, 1);
    if (left == ChessID::ZhaDan) {
        profile.FinishTask(0, 5, 1);
        profile.FinishTask(1, 11, 1);
    }
}

// ---- the skill step and the next turn

void ChessBoard::OnUseSkillFinish(float delay) { StartCoroutine(StartNextRoundAfterDelay(delay)); }

engine::Routine ChessBoard::StartNextRoundAfterDelay(float delay) {
    co_await engine::Wait(delay);
    // A match that ended meanwhile (a surrender during the pause) has had its
    // result page; testing it again could open a second, contrary one.
    if (state == GameState::End) co_return;
    RoundCount();
    if (state != GameState::End && roundSide == ChessSide::Enemy) PlayEnemyRound();
}

void ChessBoard::RoundCount() {
    AssertMirror();
    const rules::TurnEnd end = rules::EndOfTurn(boardState);
    if (end == rules::TurnEnd::PlayerWins) {
        OpenGameWin(engine::Random::Int(kWinRewardMin, kWinRewardMax));
        ImproveEnemySkillLevel();
        PlayerDataManager& profile = PlayerDataManager::Instance();
        profile.FinishTask(0, 1, 1);
        profile.FinishTask(1, 6, 1);
        profile.FinishTask(0, 4, 1);
        profile.FinishTask(1, 9, 1);
    } else if (end == rules::TurnEnd::PlayerLoses) {
        OpenGameLose();
    }

    if (selectRole) selectRole->SetSelect(false);
    selectRole.Reset();
    startPoint = nullptr;
    targetPoint = nullptr;
    isRoundRunning = false;
    walkPointList.clear();
}

std::vector<ChessRole*> ChessBoard::GetCanMoveChessRoleList(ChessSide side,
                                                            bool stopOnceFind) const {
    std::vector<ChessRole*> result;
    for (int p : rules::MovablePieces(boardState, side)) {
        if (ChessRole* role = GetChessRoleOnPoint(PointOfIndex(p))) result.push_back(role);
        if (stopOnceFind && !result.empty()) break;
    }
    return result;
}

void ChessBoard::PlayEnemyRound() {
    const rules::Move move = rules::RandomMove(boardState, ChessSide::Enemy, matchRandom);
    // The end-of-turn test has just ended the match otherwise.
    ChessRole* role = move ? GetChessRoleOnPoint(PointOfIndex(move.from)) : nullptr;
    if (role == nullptr) {
        engine::Log::Error("敌人没有可以移动的棋子");
        return;
    }
    selectRole = role;
    startPoint = role->point;
    engine::Log::Info(engine::Format("敌人点击了棋盘点x:{0} y:{1} 上面的人物是{2}",
                                     startPoint->pos.x, startPoint->pos.y,
                                     ChessRole::Describe(role)));
    canReachPointList = GetChessRoleCanReachPoint(*role);
    SetTargetPoint(PointOfIndex(move.to));
    UpdateAStarNodeIsObstacle();
    UpdateWalkPointList();
    RoundRun();
}

// ---- levels and results

void ChessBoard::ImproveEnemySkillLevel() {
    PlayerDataManager& profile = PlayerDataManager::Instance();
    std::vector<int>& enemy = profile.enemySkillLevel;
    const std::vector<int>& player = profile.curSkillLevel;
    for (std::size_t i = 0; i < static_cast<std::size_t>(SkillTypeCount); ++i) {
        if (i < enemy.size() && i < player.size() && enemy[i] < player[i]) ++enemy[i];
    }
    profile.SetValue("enemySkillLevel", enemy);
}

void ChessBoard::OpenGameWin(int jiangli) {
    state = GameState::End;
    engine::Log::Info(engine::Format("玩家胜利，获得金币{0}", jiangli));
    // The battle screen's win page pays the reward.
    if (BattleScreen* screen = BattleScreen::On(canvas.Get())) {
        screen->OpenGameWin(jiangli);
    } else if (canvas) {
        ShowResultOverlay(*canvas, true, jiangli);
    } else {
        engine::Log::Warn("没有 BattleCanvas，不显示结算页面");
    }
}

void ChessBoard::OpenGameLose() {
    state = GameState::End;
    engine::Log::Info("玩家失败");
    if (BattleScreen* screen = BattleScreen::On(canvas.Get())) {
        screen->OpenGameLose();
    } else if (canvas) {
        ShowResultOverlay(*canvas, false, 0);
    } else {
        engine::Log::Warn("没有 BattleCanvas，不显示结算页面");
    }
}
