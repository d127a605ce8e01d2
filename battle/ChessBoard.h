#pragma once
// The board controller of a battle: the scene's view of one board state. It
// places both armies, turns taps into calls on the rules and mirrors every
// change of the state into the piece actors.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/AStar.h"
#include "battle/ChessBoardGraph.h"
#include "battle/ChessPoint.h"
#include "battle/ChessRole.h"
#include "battle/ChessRule.h"
#include "battle/ChessSkill.h"
#include "battle/GameRandom.h"
#include "battle/TurnFlow.h"
#include "battle/rules/BoardState.h"
#include "battle/rules/ChessPos.h"
#include "battle/rules/ChessTypes.h"
#include "battle/rules/Match.h"
#include "battle/rules/Rules.h"
#include "battle/rules/Skills.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "services/EventManager.h"

// One per battle scene, on the object "ChessBoard". Start builds the graph
// from the scene's "Point_x_y" markers and places both armies from random
// opening layouts. From then on `boardState` is the one record of the match
// (who stands where, whose turn, the flags, the last kill); every rule is a
// call on it (battle/rules), and the board mirrors each change into the
// actors: `chessRoleList` holds the actor of each occupied cell, in step
// with the state once a change's animation has caught up (a fight is shown
// 0.3 s after the state has it, a charmed piece after its walk).
//
// The point graph lives in `graph` (kept free of scene objects so that rules
// and tests can use it alone); the graph fields below alias it so the board
// reads with its usual field names. Points are owned by the graph and stay
// valid for the board's whole life.
class BattleFx;

class ChessBoard : public engine::Component {
    // First: the turn's fields below are views of its state.
    std::unique_ptr<TurnFlow> turnFlow_;

public:
    using Layout = std::vector<std::vector<std::int32_t>>;

    ChessBoard();
    ~ChessBoard() override;

    // The board of the loaded battle scene, or null.
    static ChessBoard* Instance();

    ChessBoardGraph graph;
    std::int32_t& width = graph.width;
    std::int32_t& height = graph.height;
    decltype(ChessBoardGraph::chessPointList)& chessPointList = graph.chessPointList;
    // The source of the match's draws (the engine's match stream) and the
    // match as the rules see it, the turn's; the fields below that hold rule
    // or turn data are views of the turn's.
    GameRandom& gameRandom = turnFlow_->gameRandom;
    rules::Match& match = turnFlow_->match;
    rules::BoardState& boardState = match.state;
    // The actor of each cell, row y, entry x (weak handles).
    ChessRoleGrid chessRoleList = ChessRoleGrid(12, ChessRoleRow(5));
    std::vector<ChessPos>& trainPosList = graph.trainPosList;
    std::vector<ChessPos>& campPosList = graph.campPosList;
    std::vector<ChessPos>& shellPosList = graph.shellPosList;
    // The skills executor, made at start on chessPointList and chessRoleList.
    std::unique_ptr<ChessSkill> chessSkill;
    std::vector<ChessPoint*>& canReachPointList = turnFlow_->canReachPointList;
    std::vector<ChessPoint*>& walkPointList = turnFlow_->walkPointList;
    NodeMap nodeMap{};
    // The actors of the state's two flag records. A handle reads empty once
    // its flag was removed, which happens only after the flag died.
    engine::Ref<ChessRole> selfFlag;
    engine::Ref<ChessRole> enemyFlag;
    ChessPoint*& startPoint = turnFlow_->startPoint;
    ChessPoint*& targetPoint = turnFlow_->targetPoint;
    engine::Ref<ChessRole>& selectRole = turnFlow_->selectRole;
    // The match state (TurnFlow::state), shared by the whole program.
    static GameState& state;
    // The state's turn.
    ChessSide& roundSide = boardState.roundSide;
    bool& isRoundRunning = turnFlow_->isRoundRunning;
    // The element "BattleCanvas"; the battle screen controller is found on it.
    engine::Ref<engine::GameObject> canvas;
    // The kill of this turn as shown (the looting skill reads it).
    ChessPoint*& killRolePoint = turnFlow_->killRolePoint;
    ChessID& killRoleId = turnFlow_->killRoleId;
    // Every draw of the rules in this match goes through it (the match's
    // deciding stream).
    rules::RandomSource& matchRandom = match.Random();
    // Raises name for every listener but the board's own: the board has
    // acted on it already (an effect it shows, a skill it carries out).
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
    std::vector<engine::Ref<engine::GameObject>> showSelectPoint;
    engine::Ref<engine::GameObject> selectPointParent;
    engine::Ref<engine::Animator> planeAnimator;
    std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> poolDict;
    engine::Ref<engine::GameObject> poolNode;

    void Awake() override;
    // The start-up: pool, pointer detector, listeners, scene elements, state,
    // path grid, point graph, both armies, (empty) reach markers.
    void Start() override;
    void OnDestroy() override;
    std::string TypeName() const override { return "ChessBoard"; }

    // 12 rows of kind numbers for the whole board: the opponent's layout
    // mirrored front to back on rows 0-5, the player's on rows 6-11.
    Layout GetChessBoardLayout() const;
    // Rebuilds chessRoleList from a whole-board layout, creating every piece
    // (the opponent's hidden) and recording the two flags.
    void PlaceChessRole();
    // A new piece of kind id for side on point, made from its model and
    // turned to its side; the caller stores it in the grid. Null (and a log
    // line) without a point.
    static ChessRole* PlaceChessRoleOnChessPoint(ChessID id, ChessSide side, ChessPoint* point,
                                                 bool isHide);

    // ---- the state and its actors

    // Every piece off the board: the state emptied (whose turn it is stays),
    // the actors removed at once.
    void ClearChessRoles();
    // Before the first move: the player's army stands as layout says (the
    // same pieces, placed anew in grid order as an opening is), and the
    // record opens on that position. False, changing nothing, once a move
    // was made or when layout holds another army.
    bool ArrangeSelf(const rules::SideLayout& layout);
    // Shows a position of a finished match, for watching it again: every
    // actor made anew, the opponent's shown by kind when reveal.
    void ShowPosition(const rules::BoardState& position, bool reveal);
    // Before the first move: the match of a saved text (rules::Match::ToText)
    // in place of the drawn one, its actors made for its pieces. False with
    // error, changing nothing, for a text that does not restore.
    bool Resume(const std::string& matchText, std::string& error);
    // A new piece of the state on an empty point, with its actor in the grid
    // (no effect); null with a log line when the point is missing or taken.
    ChessRole* AddChessRole(ChessID id, ChessSide side, ChessPoint* point, bool isHide);
    // The piece on point becomes its side's flag record.
    void RecordFlag(const ChessPoint* point);
    // The piece on point dies in the state and its actor plays its death.
    void KillChessRole(const ChessPoint* point);
    // The actor of the state's piece uid while it exists, or null.
    ChessRole* GetChessRoleByUid(std::uint16_t uid) const;
    // Shows the changes of a skill (or the part of them at one step):
    // births with their effect, deaths, blasts, the flare's sound; then the
    // flag records.
    void ShowChanges(const rules::SkillChanges& changes, int step = 0);
    // The first disagreement of the state with itself (rules::Validate) or
    // with its actors (a cell whose actor is missing, dead, elsewhere or of
    // another piece; an actor in two cells; a flag handle of another
    // piece); empty when they agree. Meaningful once the animations of the
    // last change have caught up.
    std::string CheckAgainstState() const;
    static int IndexOf(const ChessPoint* point) {
        return point != nullptr ? rules::IndexOf(point->pos) : rules::kNoPoint;
    }
    ChessPoint* PointOfIndex(int index) const {
        return index >= 0 && index < rules::kPoints ? GetChessPointByPos(rules::PosOf(index))
                                                    : nullptr;
    }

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
    ChessRole* GetChessRoleOnPoint(const ChessPoint* point) const;

    // The points role may move to this turn, without repeats: road steps,
    // then railway targets (or, off the railway, the road steps alone).
    std::vector<ChessPoint*> GetChessRoleCanReachPoint(const ChessRole& role) const;

    // Shows one reach marker per point ("Touch", or "Touch2" on an occupied
    // point), reusing the markers on show; an empty list removes them all.
    void DrawCanReachPoint(const std::vector<ChessPoint*>& pointList);

    // The effect pool: parked objects by name under the inactive "PoolNode".
    // GetItemInPool hands out the first parked object of sign (null when
    // there is none) and forgets it; RecoveryItemInPool parks item.
    engine::GameObject* GetItemInPool(const std::string& sign);
    void RecoveryItemInPool(const std::string& sign, engine::GameObject* item);
    // A parked "Effects/<effectName>" moved to the top of the scene, or else a
    // new one made there from its template.
    engine::GameObject* GetEffectByName(const std::string& effectName);
    // Shows effectName at position (attached to parent when there is one) for
    // delay seconds, then destroys it. Start it with StartCoroutine.
    engine::Routine PlayEffectAndDeleteAfterDelay(std::string effectName, engine::Vector3 position,
                                                  float delay,
                                                  engine::GameObject* parent = nullptr);
    // The board point a tap at pixel picks: false when the tap ray hits
    // nothing, else true with point null when no point is within reach of
    // the hit. A ray that meets a piece's tile picks the piece's point.
    bool PickChessPoint(engine::Vector2 pixel, ChessPoint*& point) const;

    // Listeners of "PlayBornEffect" and "PlayBoomEffect".
    void OnPlayBornEffect(engine::Vector3 position);
    void OnPlayBoomEffect(engine::Vector3 position);

private:
    friend class ChessBoardTest;

    Layout GetSideLayout() const;
    static std::string GetTemplateName(ChessID id, bool isHide);

    // The point graph from the scene markers (vec3 of each "Point_x_y").
    void BuildChessPoints();
    engine::GameObject* GetScenePointByPos(const ChessPos& pos) const;
    ChessPoint* GetHitChessPoint(const engine::Vector3& worldPoint) const {
        return graph.GetHitChessPoint(worldPoint);
    }

    std::vector<ChessPoint*> PointsOf(const rules::PointList& list) const;
    // The grid cell's actor is set to role (null empties it).
    void SetCell(const ChessPoint* point, ChessRole* role);
    // Empties the cell of point if it holds role.
    void ClearCellOf(const ChessPoint* point, const ChessRole* role);
    void Register(ChessRole* role);
    // The flag handles follow the state's flag records.
    void MirrorFlags();
    // In the configurations with asserts, stops at a state that its actors
    // do not show.
    void AssertMirror() const;

    // Path grid: board rows 0-5 are grid rows 0-5, rows 6-11 grid rows 7-12;
    // grid row 6 is the gap between the halves.
    void InitAStarNodeArray();
    void UpdateAStarNodeIsObstacle();
    void UpdateWalkPointList();
    Node& NodeOfPoint(const ChessPoint& point);
    ChessPoint* PointOfNode(const Node& node) const;

    // Pointer events and the events other components send the board.
    void RegisterListeners();
    void OnMouseDown();
    void OnMouseUp();
    void OnMouseMove();
    // The board point under the pointer: false when the tap ray hits nothing,
    // else true with point null when no point is within reach of the hit.
    bool RaycastChessPoint(ChessPoint*& point) const;

    void InitPool();
    engine::GameObject* GetSelectPoint(bool haveRole);

    // The turn itself is the flow's (battle/TurnFlow); the board selects,
    // shows the fight and opens the result pages for it. The names below
    // hand over to it.
    friend class TurnFlow;
    friend class TurnFlowTest;
    friend class SkillPhaseTest;
    friend class RulesAgreeTest;
    void OnMouseClick();
    void SetStartPoint(ChessPoint* point);
    void ClearStartPoint();
    void SetTargetPoint(ChessPoint* point);
    void RoundRun();
    // Listener of "MoveToLastPoint": a plain move, or the fight with the piece
    // standing on the target.
    void OnMoveToLastPoint();
    // Shows the fight the state has resolved.
    void FightCount(ChessRole* lastRole, const rules::MoveResult& move);
    // Credits of a fight by the attacker's kind, whichever side attacked.
    static void FinishKillTask(const ChessFightResult& result, ChessID left, ChessID right);
    // Listener of "UseSkillFinish": the next turn after delay seconds.
    void OnUseSkillFinish(float delay);
    // The end-of-turn test for the side that has just moved (roundSide).
    void RoundCount();
    // The pieces of side with a non-empty reach, in grid order (row by row
    // from y 0, then by x); only the first with stopOnceFind.
    std::vector<ChessRole*> GetCanMoveChessRoleList(ChessSide side, bool stopOnceFind) const;
    // The result pages (the match ends): the battle screen's, which pay the
    // reward.
    void OpenGameWin(int jiangli);
    void OpenGameLose();

    // Skills: the skill phase is the flow's; the board shows the tsar bomb's
    // plane and the charm attack's walks and fights.
    void UseSkill();
    // Listener of "UseSkill": carries skillId out for roundSide.
    void OnUseSkill(int skillId);
    void OnPlayPlaneFlyAnimation();

public:
    // The charm attack on roleList (ChessSkill's draw, or "StartMeiRenGongXin"
    // from elsewhere): each charmed piece steps forward and fights; the
    // skill phase then ends.
    void OnStartMeiRenGongXin(std::vector<ChessRole*> roleList);

private:
    // One charmed piece: its walk lands, then (unless the state had it take
    // a free point at once) its clash, and when the pause ends its part of
    // the fights (`fights`, the state's changes for it at that step).
    engine::Routine MeiRenGongXinFight(engine::Ref<ChessRole> role,
                                       engine::Ref<ChessRole> frontRole, ChessPoint* frontPoint,
                                       std::vector<rules::BoardChange> arrival,
                                       std::vector<rules::BoardChange> fights, double resolveAt);

    // The battle's effects on this object, or null (boards without a scene).
    BattleFx* Fx() const;

    std::vector<Subscription> subscriptions_;
    // Actors by the uid of their piece.
    std::vector<engine::Ref<ChessRole>> actors_;
    static engine::Ref<ChessBoard> m_Instance;
};
