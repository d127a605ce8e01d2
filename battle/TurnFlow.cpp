#include "battle/TurnFlow.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleFx.h"
#include "battle/BattleScreen.h"
#include "battle/ChessBoard.h"
#include "battle/ChessRule.h"
#include "battle/MatchProfile.h"
#include "battle/MouseEvent.h"
#include "battle/RankMarks.h"
#include "battle/ai/Observation.h"
#include "engine/Assert.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Ui.h"
#include "services/CustomEventType.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/GameDataManager.h"
#include "services/MatchEvents.h"
#include "services/MatchInProgress.h"
#include "services/SkillType.h"
#include "services/SoundManager.h"

namespace {

constexpr float kFightWait = 0.3f;
constexpr float kBoomEffectSeconds = 0.6f;
constexpr float kAttackEffectSeconds = 2.0f;
constexpr int kWinRewardMin = 290;
constexpr int kWinRewardMax = 309;
// The screen's announcement takes 0.5 s and 0.3 s before it raises "UseSkill".
constexpr float kAnnounceSeconds = 0.5f + 0.3f;
constexpr float kPlaneBombDelay = 1.5f;

bool Contains(const std::vector<ChessPoint*>& list, const ChessPoint* point) {
    return std::find(list.begin(), list.end(), point) != list.end();
}

bool IsBlast(ChessID id) { return id == ChessID::DiLei || id == ChessID::ZhaDan; }

engine::Routine FireAfter(float seconds, engine::Signal signal) {
    co_await engine::Wait(seconds);
    signal.Fire();
}

}  // namespace

// ---- the match state

GameState TurnFlow::state = GameState::None;

GameState TurnFlow::State() { return ChessBoard::state; }

bool TurnFlow::IsPlaying() { return State() == GameState::Ready || State() == GameState::Start; }

void TurnFlow::BeginMatch() { ChessBoard::state = GameState::Ready; }

void TurnFlow::PauseMatch() {
    if (State() == GameState::End) return;
    ChessBoard::state = GameState::Pause;
}

void TurnFlow::ResumeMatch() {
    // A page closed after the match ended (the opponent's move goes on under
    // a page) must not bring the match back.
    if (State() != GameState::Pause) return;
    ChessBoard::state = GameState::Ready;
}

void TurnFlow::EndMatch() { ChessBoard::state = GameState::End; }

// ---- the record

const rules::MatchRecord& TurnFlow::Record() const { return match.record; }
rules::MatchRecord& TurnFlow::Record() { return match.record; }

void TurnFlow::BeginRecord() {
    SyncMatch();
    match.BeginRecord();
}

void TurnFlow::SyncMatch() {
    const MatchProfile& profile = MatchProfile::Current();
    const std::vector<int>& selfLevels = profile.SkillLevels(ChessSide::Self);
    const std::vector<int>& enemyLevels = profile.SkillLevels(ChessSide::Enemy);
    const auto& table = DataManager::Instance().skillDataList;
    for (std::size_t i = 0; i < static_cast<std::size_t>(SkillTypeCount); ++i) {
        match.selfLevels[i] = i < selfLevels.size() ? selfLevels[i] : 1;
        match.enemyLevels[i] = i < enemyLevels.size() ? enemyLevels[i] : 1;
        match.maxLevels[i] = i < table.size() ? table[i].maxLevel : 1;
    }
    const Game::GameDataManager& data = Game::GameDataManager::Instance();
    match.trialActive = data.isTrySkill;
    match.trialSkill = data.trySkillId >= 0 && data.trySkillId < SkillTypeCount
                           ? static_cast<SkillType>(data.trySkillId)
                           : SkillType::GaoCengJianDie;
    match.enemyName = data.enemyName;
}

// ---- 1. selection

void TurnFlow::Listen() {
    click_ = EventManager::Subscribe(MouseEvent::Mouse_Click,
                                     CallBack<void>(&board_, [this] { OnMouseClick(); }));
}

void TurnFlow::StopListening() { click_ = Subscription{}; }

void TurnFlow::OnMouseClick() {
    engine::Log::Info(MouseEvent::Mouse_Click);
    if (isRoundRunning || board_.roundSide != ChessSide::Self || !IsPlaying()) return;
    // A tap on a button of the screen (closing a page, say) is the screen's,
    // not also a tap on the board point beneath it.
    if (engine::EventSystem::IsPointerOverUi()) return;
    ChessPoint* point = nullptr;
    if (!board_.PickChessPoint(engine::Input::mousePosition(), point)) return;
    Tap(point);
}

void TurnFlow::Tap(ChessPoint* point) {
    ChessBoard& b = board_;
    if (point == nullptr) {
        engine::Log::Info("点击了空白区域");
        ClearStartPoint();
        return;
    }
    ChessRole* occupant = b.GetChessRoleOnPoint(point);
    // The player's flag and landmines cannot be selected.
    if (occupant != nullptr && occupant->side == ChessSide::Self &&
        (occupant->id == ChessID::JunQi || occupant->id == ChessID::DiLei)) {
        if (BattleFx* fx = b.Fx()) fx->Refused(occupant);
        return;
    }
    // Named before the tap changes anything: a move empties the start point.
    const std::string occupantName = ChessRole::Describe(occupant);
    if (point != startPoint && occupant != nullptr && occupant->side == ChessSide::Self) {
        SetStartPoint(point);
        if (BattleFx* fx = b.Fx()) {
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
        UpdateWalk();
        Walk();
    } else {
        // The selected piece again, or a point out of reach: the move is refused.
        if (BattleFx* fx = b.Fx(); fx != nullptr && startPoint != nullptr && point != startPoint) {
            fx->Refused(selectRole.Get());
        }
        ClearStartPoint();
    }
    engine::Log::Info(engine::Format("点击了棋盘点x:{0} y:{1} 上面的人物是{2}", point->pos.x,
                                     point->pos.y, occupantName));
}

void TurnFlow::SetStartPoint(ChessPoint* point) {
    startPoint = point;
    if (selectRole) {
        selectRole->SetSelect(false);
        selectRole->SetUp(false);
    }
    selectRole = board_.GetChessRoleOnPoint(point);
    if (selectRole) {
        selectRole->SetSelect(true);
        selectRole->SetUp(true);
        canReachPointList = board_.GetChessRoleCanReachPoint(*selectRole);
    } else {
        canReachPointList.clear();
    }
    board_.DrawCanReachPoint(canReachPointList);
}

void TurnFlow::ClearStartPoint() {
    if (startPoint == nullptr) return;
    if (selectRole) {
        selectRole->SetSelect(false);
        selectRole->SetUp(false);
    }
    startPoint = nullptr;
    selectRole.Reset();
    canReachPointList.clear();
    board_.DrawCanReachPoint(canReachPointList);
}

void TurnFlow::SetTargetPoint(ChessPoint* point) {
    targetPoint = point;
    UpdateObstacles();
    engine::Log::Info(engine::Format("走向目标棋盘点x:{0} y:{1} 上面的人物是{2}", point->pos.x,
                                     point->pos.y,
                                     ChessRole::Describe(board_.GetChessRoleOnPoint(point))));
}

void TurnFlow::UpdateObstacles() {
    for (auto& row : nodeMap) {
        for (Node& node : row) {
            if (!AStar::PosOfNode(node)) {
                // Only the three crossing columns join the halves.
                node.isObstacle = node.Y == 1 || node.Y == 3;
                continue;
            }
            const std::optional<ChessPos> pos = AStar::PosOfNode(node);
            const ChessPoint* point = pos ? board_.GetChessPointByPos(*pos) : nullptr;
            const bool passable =
                point != nullptr && (point == startPoint || point == targetPoint ||
                                     (point->isTrainPoint && Contains(canReachPointList, point) &&
                                      board_.GetChessRoleOnPoint(point) == nullptr));
            node.isObstacle = !passable;
        }
    }
}

void TurnFlow::UpdateWalk() {
    walkPointList.clear();
    if (startPoint != nullptr && targetPoint != nullptr && startPoint->isTrainPoint &&
        targetPoint->isTrainPoint) {
        const auto path = AStar::FindPath(nodeMap, &AStar::NodeOfPos(nodeMap, startPoint->pos),
                                          &AStar::NodeOfPos(nodeMap, targetPoint->pos));
        if (path) {
            for (auto it = path->rbegin(); it != path->rend(); ++it) {
                if (const std::optional<ChessPos> pos = AStar::PosOfNode(**it))
                    walkPointList.push_back(board_.GetChessPointByPos(*pos));
            }
        }
    }
    if (targetPoint != nullptr) walkPointList.push_back(targetPoint);
    canReachPointList.clear();
    board_.DrawCanReachPoint(canReachPointList);
}

// ---- 2. the walk, 3. its arrival and the fight

void TurnFlow::Walk() {
    ChessBoard& b = board_;
    if (isRoundRunning) return;
    isRoundRunning = true;
    b.StartCoroutine(Move());
}

engine::Routine TurnFlow::Move() {
    ChessBoard& b = board_;
    selectRole->SetUp(false);
    selectRole->MoveByChessPointList(walkPointList, false);
    walked_ = selectRole->Walked();
    walking_ = true;
    co_await walked_;
    walking_ = false;
    std::optional<rules::MoveResult> fight;
    if (!Arrive(fight)) co_return;
    if (fight) {
        co_await engine::Wait(kFightWait);
        FightCount(b.GetChessRoleByUid(fight->defender.uid), *fight);
        co_await engine::Wait(kFightWait);
    }
    // 4. The skill phase: the choice (the player's pick, the end of the
    // opponent's announcement, or a "UseSkill" heard) is carried out as it
    // comes, until a skill (or another component) ends the phase.
    choice_ = SkillChoice::Open();
    heard_.reset();
    pause_.reset();
    inPhase_ = true;
    SkillPhase();
    while (!pause_) {
        co_await choice_.Woken();
        choice_.Rearm();
        if (const std::optional<int> given = choice_.Take()) {
            UseSkill(*given);
            b.RaiseToOthers(CustomEventType::UseSkill, *given);
        }
        if (const std::optional<int> heard = std::exchange(heard_, std::nullopt)) UseSkill(*heard);
    }
    choice_.Close();
    inPhase_ = false;
    // 5. The pause: its timer was started as the phase ended, after the
    // routines of the phase (the charm attack's fights due at the same
    // instant), so it wakes this routine after them.
    co_await *pause_;
    NextTurn();
}

void TurnFlow::OnArrival() {
    // Heard while the walk is awaited: an arrival from elsewhere ends it
    // early, as the piece's own would.
    if (walking_) {
        walked_.Fire();
        return;
    }
    // The piece of the move under way has arrived already (its walk was
    // awaited); anything else must not touch the grid.
    if (isRoundRunning) return;
    engine::Log::Warn("MoveToLastPoint: 没有进行中的移动，忽略");
}

bool TurnFlow::Arrive(std::optional<rules::MoveResult>& fight) {
    ChessBoard& b = board_;
    if (!selectRole || walkPointList.empty()) {
        engine::Log::Warn("MoveToLastPoint: 没有进行中的移动，忽略");
        return false;
    }
    killRolePoint = nullptr;
    killRoleId = ChessID::None;
    ChessPoint* from = selectRole->point;
    ChessPoint* last = walkPointList.back();
    JUNQI_ASSERT(b.boardState.At(ChessBoard::IndexOf(from)).uid == selectRole->uid,
                 "the walking actor is the state's piece on its start");
    // The state has the move and its fight at once; the actors show the
    // fight after the waits.
    const rules::MoveResult move = match.Move(ChessBoard::IndexOf(from), ChessBoard::IndexOf(last));
    // A level's move took no draws: the record says so, for its replay.
    if (b.roundSide == ChessSide::Enemy && opponentChose_) match.record.events.back().chosen = true;
    b.SetCell(from, nullptr);
    if (!move.fought) {
        selectRole->point = last;
        b.SetCell(last, selectRole.Get());
        b.AssertMirror();
        return true;
    }
    const bool blast = IsBlast(move.mover.id) || IsBlast(move.defender.id);
    const char* sound = blast ? "explode" : "chessFight";
    const char* effect =
        blast ? (move.defender.id == ChessID::DiLei ? "Boom1" : "Boom2") : "Attack";
    Game::SoundManager::Instance().PlaySound(sound, 0.0f);
    b.StartCoroutine(b.PlayEffectAndDeleteAfterDelay(
        effect, last->vec3, blast ? kBoomEffectSeconds : kAttackEffectSeconds));
    ChessRole* defender = b.GetChessRoleByUid(move.defender.uid);
    if (BattleFx* fx = b.Fx(); fx != nullptr && defender != nullptr) {
        fx->Clash(*selectRole, *defender);
    }
    fight = move;
    return true;
}

void TurnFlow::FightCount(ChessRole* lastRole, const rules::MoveResult& move) {
    ChessPoint* target = board_.PointOfIndex(move.to);
    ChessRole* mover = selectRole.Get();
    // Says the fight in the log as the rule core resolved it.
    const ChessFightResult result = ChessRule::GetChessFightResult(move.mover.id, move.defender.id);
    JUNQI_ASSERT(result.left == move.fight.left && result.right == move.fight.right,
                 "the fight shown is the state's");
    if (result.right == ChessState::Die) {
        if (lastRole != nullptr) {
            board_.ClearCellOf(target, lastRole);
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
            board_.SetCell(target, mover);
        }
    }
    if (BattleFx* fx = board_.Fx(); fx != nullptr && target != nullptr) {
        fx->Outcome(move.mover.id, move.defender.id, result, *target);
    }
    board_.MirrorFlags();
    board_.AssertMirror();
    FinishKillTask(result, move.mover.id, move.defender.id);
}

void TurnFlow::FinishKillTask(const ChessFightResult& result, ChessID left, ChessID right) {
    // Whichever side attacked: the opponent's kills count as well.
    if (result.right == ChessState::Die) {
        EventManager::Broadcast(CustomEventType::MatchKill, MatchKillEvent{left, right});
    }
}

// ---- 4. the skill phase

void TurnFlow::SkillPhase() {
    ChessBoard& b = board_;
    BattleScreen* screen = BattleScreen::On(b.canvas.Get());
    if (b.roundSide == ChessSide::Self) {
        if (screen != nullptr) {
            screen->ChooseSkill(killRolePoint != nullptr, choice_);
            return;
        }
        engine::Log::Info(engine::Format("没有战斗界面，玩家不使用技能，{0}秒后进入下一回合",
                                         static_cast<int>(kSkillPause)));
        SkillDone(kSkillPause);
        return;
    }
    const SkillType skill = match.OpponentSkill(killRolePoint != nullptr);
    const int skillId = static_cast<int>(skill);
    if (screen != nullptr) {
        screen->AnnounceInto(choice_);
    } else {
        // Scheduled before the announcement event, so the phase goes on even
        // if nobody can hear it.
        engine::Log::Info(engine::Format("没有战斗界面，敌人的技能{0}在{1}秒后使用",
                                         SkillTypeName(skill), kAnnounceSeconds));
        b.StartCoroutine(AnnouncedSkillAfter(kAnnounceSeconds, skillId, choice_));
    }
    EventManager::Broadcast(CustomEventType::PlaySkillAni, skillId);
}

engine::Routine TurnFlow::AnnouncedSkillAfter(float seconds, int skillId, SkillChoice choice) {
    co_await engine::Wait(seconds);
    if (choice.IsOpen()) {
        choice.Give(skillId);
        co_return;
    }
    // A phase started from elsewhere: carried out here, heard by the others.
    OnUseSkill(skillId);
    board_.RaiseToOthers(CustomEventType::UseSkill, skillId);
}

void TurnFlow::OnUseSkill(int skillId) {
    // The phase under way carries it out; outside a phase (a skill asked
    // for by another component) it is carried out here.
    if (inPhase_) {
        heard_ = skillId;
        choice_.Wake();
        return;
    }
    UseSkill(skillId);
}

void TurnFlow::UseSkill(int skillId) {
    ChessBoard& b = board_;
    if (skillId < 0 || skillId >= SkillTypeCount || !b.chessSkill) {
        // Nothing to carry out, but the turn must still pass.
        engine::Log::Error(engine::Format("没有编号为{0}的技能，{1}秒后进入下一回合", skillId,
                                          static_cast<int>(kSkillPause)));
        SkillDone(kSkillPause);
        return;
    }
    const auto skill = static_cast<SkillType>(skillId);
    SyncMatch();
    Game::GameDataManager& data = Game::GameDataManager::Instance();
    const bool isFull = data.isTrySkill && data.trySkillId == skillId;
    BattleFx* fx = b.Fx();
    if (fx != nullptr) fx->SkillStarted(b.roundSide, skill, b);
    if (skill == SkillType::ShaHuangZhaDan) {
        b.OnPlayPlaneFlyAnimation();
        b.StartCoroutine(UseSkillAfter(kPlaneBombDelay, b.roundSide, skill, isFull));
    } else {
        const bool loot = skill == SkillType::ChenHuoDaJie;
        // Each skill ends the phase with SkillDone (the charm attack once its
        // pieces are on their way).
        b.chessSkill->UseSkill(b.roundSide, skill, isFull, loot ? killRolePoint : nullptr,
                               loot ? killRoleId : ChessID::None);
        if (fx != nullptr) fx->SkillApplied(b);
    }
    data.isMustTry = false;
    EventManager::Broadcast(CustomEventType::MatchSkillUsed, b.roundSide);
}

engine::Routine TurnFlow::UseSkillAfter(float seconds, ChessSide side, SkillType skill,
                                        bool isFull) {
    co_await engine::Wait(seconds);
    ChessBoard& b = board_;
    if (b.chessSkill) b.chessSkill->UseSkill(side, skill, isFull, nullptr, ChessID::None);
    if (BattleFx* fx = b.Fx()) fx->SkillApplied(b);
}

void TurnFlow::SkillDone(float delay) {
    EndPhase(delay);
    board_.RaiseToOthers(CustomEventType::UseSkillFinish, delay);
}

void TurnFlow::OnUseSkillFinish(float delay) {
    // Another component (a screen that skips the phase) ends it the same way.
    EndPhase(delay);
}

void TurnFlow::EndPhase(float delay) {
    if (inPhase_ && !pause_) {
        pause_ = engine::Signal{};
        board_.StartCoroutine(FireAfter(delay, *pause_));
        choice_.Wake();
        return;
    }
    // A phase ended from elsewhere: the next turn comes all the same.
    board_.StartCoroutine(NextTurnAfter(delay));
}

engine::Routine TurnFlow::NextTurnAfter(float delay) {
    co_await engine::Wait(delay);
    NextTurn();
}

void TurnFlow::NextTurn() {
    // A match that ended meanwhile (a surrender during the pause) has had its
    // result page; testing it again could open a second, contrary one.
    if (State() == GameState::End) return;
    EndOfTurn();
    if (State() != GameState::End && board_.roundSide == ChessSide::Enemy) OpponentMove();
}

void TurnFlow::EndOfTurn() {
    ChessBoard& b = board_;
    b.AssertMirror();
    const rules::TurnEnd end = match.EndTurn();
    if (end == rules::TurnEnd::PlayerWins) {
        Won(engine::Random::Int(kWinRewardMin, kWinRewardMax));
    } else if (end == rules::TurnEnd::PlayerLoses) {
        Lost();
    }
    // A turn is over and the match goes on: kept for a later start.
    if (end == rules::TurnEnd::None) {
        const RankMarks* marks = RankMarks::Instance();
        MatchInProgress::Keep(match.ToText(), marks ? marks->ToText() : "");
    }
    if (selectRole) selectRole->SetSelect(false);
    selectRole.Reset();
    startPoint = nullptr;
    targetPoint = nullptr;
    isRoundRunning = false;
    walkPointList.clear();
}

std::vector<ChessRole*> TurnFlow::GetCanMoveChessRoleList(ChessSide side, bool stopOnceFind) const {
    std::vector<ChessRole*> result;
    for (int p : rules::MovablePieces(match.state, side)) {
        if (ChessRole* role = board_.GetChessRoleOnPoint(board_.PointOfIndex(p)))
            result.push_back(role);
        if (stopOnceFind && !result.empty()) break;
    }
    return result;
}

// ---- 6. the opponent

ai::Level TurnFlow::OpponentLevel() {
    // The profile has checked the stored value (anything else is 普通).
    switch (MatchProfile::Current().OpponentLevel()) {
        case 1:
            return ai::Level::Hard;
        case 2:
            return ai::Level::Master;
        default:
            return ai::Level::Random;
    }
}

void TurnFlow::OpponentMove() {
    const ai::Level level = OpponentLevel();
    // The opponent decides here: at 普通 from the match's stream.
    if (level == ai::Level::Random) {
        PlayOpponentMove(match.OpponentMove(), false);
        return;
    }
    board_.StartCoroutine(Think(level));
}

engine::Routine TurnFlow::Think(ai::Level level) {
    // What the opponent's seat has seen, from the record alone; the worker
    // gets its own copy and its own seeded stream (not the match's, whose
    // draws the record replays).
    const ai::Observation seen = ai::ObserveRecord(match.record, ChessSide::Enemy);
    const auto seed = static_cast<std::uint64_t>(engine::Random::Int(0, 0x7fffffff));
    thinking_ = true;
    engine::Log::Info(engine::Format("对手思考中 ({0})", ai::LevelName(level)));
    thought_ = std::async(std::launch::async, [seen, level, seed] {
        rules::SeededRandom random(seed);
        return ai::Decide(level, seen, random);
    });
    while (thought_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        co_await engine::NextFrame();
    }
    thinking_ = false;
    const rules::Move move = thought_.get();
    // A surrender while it thought has ended the match.
    if (State() == GameState::End) co_return;
    const rules::BoardState& now = match.state;
    if (!move || now.At(move.from).side != ChessSide::Enemy ||
        !rules::Reach(now, move.from).Contains(move.to)) {
        // The record did not replay to this position: the match goes on
        // with the uniform choice rather than stopping.
        engine::Log::Warn("对手的选择不合当前棋局，改为随机走子");
        PlayOpponentMove(match.OpponentMove(), false);
        co_return;
    }
    PlayOpponentMove(move, true);
}

void TurnFlow::PlayOpponentMove(rules::Move move, bool chosen) {
    ChessBoard& b = board_;
    opponentChose_ = chosen;
    // The end-of-turn test has just ended the match otherwise.
    ChessRole* role = move ? b.GetChessRoleOnPoint(b.PointOfIndex(move.from)) : nullptr;
    if (role == nullptr) {
        engine::Log::Error("敌人没有可以移动的棋子");
        return;
    }
    selectRole = role;
    startPoint = role->point;
    engine::Log::Info(engine::Format("敌人点击了棋盘点x:{0} y:{1} 上面的人物是{2}",
                                     startPoint->pos.x, startPoint->pos.y,
                                     ChessRole::Describe(role)));
    canReachPointList = b.GetChessRoleCanReachPoint(*role);
    SetTargetPoint(b.PointOfIndex(move.to));
    UpdateObstacles();
    UpdateWalk();
    Walk();
}

// ---- results

void TurnFlow::Won(int jiangli) {
    EndMatch();
    const MatchEndEvent ended{true, match.ToText()};
    // The profile keeps the match and grows the opponent from these.
    EventManager::Broadcast(CustomEventType::MatchEnded, ended);
    OpenGameWin(jiangli);
    EventManager::Broadcast(CustomEventType::MatchWon, ended);
}

void TurnFlow::Lost() {
    EndMatch();
    EventManager::Broadcast(CustomEventType::MatchEnded, MatchEndEvent{false, match.ToText()});
    OpenGameLose();
}

void TurnFlow::OpenGameWin(int jiangli) {
    engine::Log::Info(engine::Format("玩家胜利，获得金币{0}", jiangli));
    // The battle screen's win page pays the reward.
    if (BattleScreen* screen = BattleScreen::On(board_.canvas.Get())) {
        screen->OpenGameWin(jiangli);
    } else {
        engine::Log::Warn("没有战斗界面，不显示结算页面");
    }
}

void TurnFlow::OpenGameLose() {
    engine::Log::Info("玩家失败");
    if (BattleScreen* screen = BattleScreen::On(board_.canvas.Get())) {
        screen->OpenGameLose();
    } else {
        engine::Log::Warn("没有战斗界面，不显示结算页面");
    }
}
