#pragma once
// The board of a battle: the scene's view of the match. `boardState` is the
// one record of the match; the turn's fields are views of TurnFlow's, the
// actors' of BoardActors' (in step with the state once a change's animation
// has caught up), the effects' of EffectPool's.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/AStar.h"
#include "battle/BoardActors.h"
#include "battle/ChessRule.h"
#include "battle/ChessSkill.h"
#include "battle/EffectPool.h"
#include "battle/PointGraph.h"
#include "battle/TurnFlow.h"
#include "battle/rules/Rules.h"
#include "battle/rules/Skills.h"
#include "engine/Animator.h"
#include "engine/Routine.h"
#include "services/EventManager.h"

class BattleFx;

// One per battle scene, on the object "ChessBoard". Points are owned by the
// graph and stay valid for the board's whole life.
class ChessBoard : public engine::Component {
    // First: the fields below are views of these.
    std::unique_ptr<TurnFlow> turnFlow_;
    EffectPool pool_{*this};
    BoardActors actors_{turnFlow_->match.state};

public:
    using Layout = std::vector<std::vector<std::int32_t>>;

    ChessBoard();
    ~ChessBoard() override;
    // The board of the loaded battle scene, or null.
    static ChessBoard* Instance();

    PointGraph graph;
    std::int32_t& width = graph.width;
    std::int32_t& height = graph.height;
    decltype(PointGraph::chessPointList)& chessPointList = graph.chessPointList;
    GameRandom& gameRandom = turnFlow_->gameRandom;
    rules::Match& match = turnFlow_->match;
    rules::BoardState& boardState = match.state;
    // The actor of each cell, row y, entry x (weak handles).
    ChessRoleGrid& chessRoleList = actors_.chessRoleList;
    std::vector<ChessPos>& trainPosList = graph.trainPosList;
    std::vector<ChessPos>& campPosList = graph.campPosList;
    std::vector<ChessPos>& shellPosList = graph.shellPosList;
    // The skills executor, made at start on chessPointList and chessRoleList.
    std::unique_ptr<ChessSkill> chessSkill;
    std::vector<ChessPoint*>& canReachPointList = turnFlow_->canReachPointList;
    std::vector<ChessPoint*>& walkPointList = turnFlow_->walkPointList;
    NodeMap& nodeMap = turnFlow_->nodeMap;
    // The actors of the state's two flag records; empty once a flag is gone.
    engine::Ref<ChessRole>& selfFlag = actors_.selfFlag;
    engine::Ref<ChessRole>& enemyFlag = actors_.enemyFlag;
    ChessPoint*& startPoint = turnFlow_->startPoint;
    ChessPoint*& targetPoint = turnFlow_->targetPoint;
    engine::Ref<ChessRole>& selectRole = turnFlow_->selectRole;
    // The match state (TurnFlow::state), shared by the whole program.
    static GameState& state;
    ChessSide& roundSide = boardState.roundSide;
    bool& isRoundRunning = turnFlow_->isRoundRunning;
    // The element "BattleCanvas"; the battle screen controller is found on it.
    engine::Ref<engine::GameObject> canvas;
    ChessPoint*& killRolePoint = turnFlow_->killRolePoint;
    ChessID& killRoleId = turnFlow_->killRoleId;
    // Every draw of the rules in this match goes through it.
    rules::RandomSource& matchRandom = match.Random();
    std::vector<engine::Ref<engine::GameObject>>& showSelectPoint = pool_.showSelectPoint;
    engine::Ref<engine::GameObject>& selectPointParent = pool_.selectPointParent;
    engine::Ref<engine::Animator> planeAnimator;
    std::map<std::string, std::vector<engine::Ref<engine::GameObject>>>& poolDict = pool_.poolDict;
    engine::Ref<engine::GameObject>& poolNode = pool_.poolNode;

    // Raises name for every listener but the board's own (it has acted already).
    template <class T>
    void RaiseToOthers(const char* name, const T& value) const {
        for (const Subscription& heard : subscriptions_) {
            if (heard.EventName() == name) {
                EventManager::BroadcastToOthers(name, value, heard);
                return;
            }
        }
        EventManager::Broadcast(name, value);
    }
    // The turn of the match, its record and the match state.
    TurnFlow& Flow() const { return *turnFlow_; }

    void Awake() override;
    // The pool, the pointer detector, the listeners, the scene elements, the
    // match state, the path grid, the point graph, both armies, the record.
    void Start() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "ChessBoard"; }

    // 12 rows of kind numbers: the opponent's layout mirrored front to back on
    // rows 0-5, the player's on rows 6-11.
    Layout GetChessBoardLayout() const { return Flow().BoardLayout(); }
    // Every piece made anew from a whole-board layout (the opponent's
    // hidden), the two flags recorded.
    void PlaceChessRole() { Flow().PlaceArmies(); }
    // A new piece actor of kind id for side on point, turned to its side; the
    // caller stores it in the grid. Null (and a log line) without a point.
    static ChessRole* PlaceChessRoleOnChessPoint(ChessID id, ChessSide side, ChessPoint* point,
                                                 bool isHide) {
        return BoardActors::Place(id, side, point, isHide);
    }

    // ---- the state and its actors
    // Every piece off the board at once (whose turn it is stays).
    void ClearChessRoles();
    // The match's own arrangement, a finished match's position, a saved
    // match: TurnFlow's (see there).
    bool ArrangeSelf(const rules::SideLayout& layout) { return Flow().ArrangeSelf(layout); }
    void ShowPosition(const rules::BoardState& position, bool reveal) {
        Flow().ShowPosition(position, reveal);
    }
    bool Resume(const std::string& matchText, std::string& error) {
        return Flow().Resume(matchText, error);
    }
    // The pieces and their actors together (BoardActors).
    ChessRole* AddChessRole(ChessID id, ChessSide side, ChessPoint* point, bool isHide) {
        return actors_.Add(id, side, point, isHide);
    }
    void RecordFlag(const ChessPoint* point) { actors_.RecordFlag(point); }
    void KillChessRole(const ChessPoint* point) { actors_.Kill(point); }
    ChessRole* GetChessRoleByUid(std::uint16_t uid) const { return actors_.ByUid(uid); }
    ChessRole* MakeActor(const rules::Piece& piece, ChessPoint* point) {
        return actors_.Make(piece, point);
    }
    void SetCell(const ChessPoint* point, ChessRole* role) { actors_.SetCell(point, role); }
    void ClearCellOf(const ChessPoint* point, const ChessRole* role) {
        actors_.ClearCellOf(point, role);
    }
    void MirrorFlags() { actors_.MirrorFlags(); }
    std::string CheckAgainstState() const { return actors_.Check(); }
    void AssertMirror() const { actors_.AssertMirror(); }
    // Shows the changes of a skill (or its part at one step), then the flags.
    void ShowChanges(const rules::SkillChanges& changes, int step = 0) {
        Flow().ShowChanges(changes, step);
    }

    static int IndexOf(const ChessPoint* point) {
        return point != nullptr ? rules::IndexOf(point->pos) : rules::kNoPoint;
    }
    ChessPoint* PointOfIndex(int index) const {
        return index >= 0 && index < rules::kPoints ? GetChessPointByPos(rules::PosOf(index))
                                                    : nullptr;
    }
    std::vector<ChessPoint*> PointsOf(const rules::PointList& list) const;
    ChessPoint* GetChessPointByPos(const ChessPos& pos) const {
        return graph.GetChessPointByPos(pos);
    }
    ChessPoint* GetChessPointByDir(const ChessPoint& point, ChessDir dir) const {
        return graph.GetChessPointByDir(point, dir);
    }
    bool GetIsTrainPoint(const ChessPos& pos) const { return graph.GetIsTrainPoint(pos); }
    bool GetIsShellPoint(const ChessPos& pos) const { return graph.GetIsShellPoint(pos); }
    bool GetIsCampPoint(const ChessPos& pos) const { return graph.GetIsCampPoint(pos); }
    // The piece standing on point according to the grid, or null.
    ChessRole* GetChessRoleOnPoint(const ChessPoint* point) const { return actors_.At(point); }
    // The points role may move to this turn (rules::Reach), without repeats.
    std::vector<ChessPoint*> GetChessRoleCanReachPoint(const ChessRole& role) const;

    // ---- effects (EffectPool)
    void DrawCanReachPoint(const std::vector<ChessPoint*>& pointList) {
        pool_.DrawMarkers(pointList,
                          [this](const ChessPoint* p) { return GetChessRoleOnPoint(p); });
    }
    engine::GameObject* GetItemInPool(const std::string& sign) { return pool_.Take(sign); }
    void RecoveryItemInPool(const std::string& sign, engine::GameObject* item) {
        pool_.Park(sign, item);
    }
    engine::GameObject* GetEffectByName(const std::string& effectName) {
        return pool_.Effect(effectName);
    }
    // Start it with StartCoroutine.
    engine::Routine PlayEffectAndDeleteAfterDelay(std::string effectName, engine::Vector3 position,
                                                  float delay,
                                                  engine::GameObject* parent = nullptr) {
        return pool_.ShowFor(std::move(effectName), position, delay, parent);
    }
    // Listeners of "PlayBornEffect" and "PlayBoomEffect".
    void OnPlayBornEffect(engine::Vector3 position);
    void OnPlayBoomEffect(engine::Vector3 position);
    void OnPlayPlaneFlyAnimation();
    // The charm attack on roleList: TurnFlow::Charm.
    void OnStartMeiRenGongXin(std::vector<ChessRole*> roleList) { Flow().Charm(roleList); }

    // The board point a tap at pixel picks: false when the ray hits nothing,
    // else true with point null when no point is near. A piece's tile picks
    // its point.
    bool PickChessPoint(engine::Vector2 pixel, ChessPoint*& point) const;
    // The battle's effects on this object, or null (boards without a scene).
    BattleFx* Fx() const;

private:
    friend class ChessBoardTest;
    friend class TurnFlowTest;
    friend class SkillPhaseTest;
    friend class RulesAgreeTest;

    Layout GetSideLayout() const { return Flow().SideLayout(); }
    static std::string GetTemplateName(ChessID id, bool isHide) {
        return BoardActors::TemplateName(id, isHide);
    }
    void BuildChessPoints();
    engine::GameObject* GetScenePointByPos(const ChessPos& pos) const;
    ChessPoint* GetHitChessPoint(const engine::Vector3& worldPoint) const {
        return graph.GetHitChessPoint(worldPoint);
    }
    void InitPool() { pool_.Init(); }
    engine::GameObject* GetSelectPoint(bool haveRole) { return pool_.Marker(haveRole); }

    // The path grid and the walk path (AStar's side, TurnFlow's state).
    void InitAStarNodeArray() { AStar::InitNodeMap(nodeMap); }
    void UpdateAStarNodeIsObstacle() { Flow().UpdateObstacles(); }
    void UpdateWalkPointList() { Flow().UpdateWalk(); }

    // Pointer events and the events other components send the board.
    void RegisterListeners();
    void OnMouseDown();
    void OnMouseUp();
    void OnMouseMove();
    bool RaycastChessPoint(ChessPoint*& point) const;

    // The turn's names on the board: TurnFlow's steps.
    void OnMouseClick() { Flow().OnMouseClick(); }
    void SetStartPoint(ChessPoint* point) { Flow().SetStartPoint(point); }
    void ClearStartPoint() { Flow().ClearStartPoint(); }
    void SetTargetPoint(ChessPoint* point) { Flow().SetTargetPoint(point); }
    void RoundRun() { Flow().Walk(); }
    void OnMoveToLastPoint() { Flow().OnArrival(); }
    void FightCount(ChessRole* lastRole, const rules::MoveResult& move) {
        Flow().FightCount(lastRole, move);
    }
    static void FinishKillTask(const ChessFightResult& result, ChessID left, ChessID right) {
        TurnFlow::FinishKillTask(result, left, right);
    }
    void OnUseSkillFinish(float delay) { Flow().OnUseSkillFinish(delay); }
    void RoundCount() { Flow().EndOfTurn(); }
    std::vector<ChessRole*> GetCanMoveChessRoleList(ChessSide side, bool stopOnceFind) const {
        return Flow().GetCanMoveChessRoleList(side, stopOnceFind);
    }
    void OpenGameWin(int jiangli) { Flow().OpenGameWin(jiangli); }
    void OpenGameLose() { Flow().OpenGameLose(); }
    void UseSkill() { Flow().SkillPhase(); }
    void OnUseSkill(int skillId) { Flow().OnUseSkill(skillId); }
    engine::Routine MeiRenGongXinFight(engine::Ref<ChessRole> role,
                                       engine::Ref<ChessRole> frontRole, ChessPoint* frontPoint,
                                       std::vector<rules::BoardChange> arrival,
                                       std::vector<rules::BoardChange> fights, double resolveAt) {
        return Flow().CharmFight(std::move(role), std::move(frontRole), frontPoint,
                                 std::move(arrival), std::move(fights), resolveAt);
    }

    std::vector<Subscription> subscriptions_;
    static engine::Ref<ChessBoard> m_Instance;
};
