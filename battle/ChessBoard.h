#pragma once
// The board controller of a battle: the point graph, the occupancy grid, the
// placement of both armies, the reach of a piece and its walk path.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/AStar.h"
#include "battle/ChessBoardGraph.h"
#include "battle/ChessPoint.h"
#include "battle/ChessPos.h"
#include "battle/ChessRole.h"
#include "battle/ChessRule.h"
#include "battle/ChessSkill.h"
#include "battle/ChessTypes.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

// One per battle scene, on the object "ChessBoard". Start builds the graph
// from the scene's "Point_x_y" markers and places both armies from random
// opening layouts; from then on `chessRoleList` is the single record of who
// stands where, and reach queries read it without changing anything.
//
// The point graph lives in `graph` (kept free of scene objects so that rules
// and tests can use it alone); the graph fields below alias it so the board
// reads with its usual field names. Points are owned by the graph and stay
// valid for the board's whole life.
class BattleFx;

class ChessBoard : public engine::Component {
public:
    using Layout = std::vector<std::vector<std::int32_t>>;

    ChessBoard() = default;

    // The board of the loaded battle scene, or null.
    static ChessBoard* Instance();

    ChessBoardGraph graph;
    std::int32_t& width = graph.width;
    std::int32_t& height = graph.height;
    decltype(ChessBoardGraph::chessPointList)& chessPointList = graph.chessPointList;
    ChessRoleGrid chessRoleList;
    std::vector<ChessPos>& trainPosList = graph.trainPosList;
    std::vector<ChessPos>& campPosList = graph.campPosList;
    std::vector<ChessPos>& shellPosList = graph.shellPosList;
    // The skills executor, made at start on chessPointList and chessRoleList.
    std::unique_ptr<ChessSkill> chessSkill;
    std::vector<ChessPoint*> canReachPointList;
    std::vector<ChessPoint*> walkPointList;
    NodeMap nodeMap{};
    // Recorded at placement. A handle reads empty once its flag was removed,
    // which happens only after the flag died.
    engine::Ref<ChessRole> selfFlag;
    engine::Ref<ChessRole> enemyFlag;
    ChessPoint* startPoint = nullptr;
    ChessPoint* targetPoint = nullptr;
    engine::Ref<ChessRole> selectRole;
    // Shared by the whole program: it outlives a board, and a new board sets it.
    static GameState state;
    ChessSide roundSide = ChessSide::None;
    bool isRoundRunning = false;
    // The element "BattleCanvas"; the battle screen controller is found on it.
    engine::Ref<engine::GameObject> canvas;
    ChessPoint* killRolePoint = nullptr;
    ChessID killRoleId = ChessID::None;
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

    std::vector<ChessPoint*> FindRoleCanReachPointOnHighWay(const ChessRole& role) const;
    void FindGongBingCanReachPointOnTrain(ChessSide side, ChessPoint* checkPoint,
                                          std::vector<ChessPoint*>& suitPointList,
                                          std::vector<ChessPoint*>& checkedPointList) const;
    std::vector<ChessPoint*> FindNotGongBingCanReachPointOnTrain(const ChessRole& role) const;
    std::vector<ChessPoint*> FindPointListOnTrainByDir(const ChessRole& startRole,
                                                       ChessDir dir) const;

    // Path grid: board rows 0-5 are grid rows 0-5, rows 6-11 grid rows 7-12;
    // grid row 6 is the gap between the halves.
    void InitAStarNodeArray();
    void UpdateAStarNodeIsObstacle();
    void UpdateWalkPointList();
    Node& NodeOfPoint(const ChessPoint& point);
    ChessPoint* PointOfNode(const Node& node) const;

    // Pointer events.
    void RegisterListeners();
    void RemoveListeners();
    void OnMouseDown();
    void OnMouseUp();
    void OnMouseMove();
    // The board point under the pointer: false when the tap ray hits nothing,
    // else true with point null when no point is within reach of the hit.
    bool RaycastChessPoint(ChessPoint*& point) const;

    void InitPool();
    engine::GameObject* GetSelectPoint(bool haveRole);

    // Turn flow: the player's selection and target, the move, the fight where
    // the piece arrives, the kill and win credits, the pause after the skill
    // step, the end-of-turn test and the opponent's random move.
    friend class TurnFlowTest;
    void OnMouseClick();
    void SetStartPoint(ChessPoint* point);
    void ClearStartPoint();
    void SetTargetPoint(ChessPoint* point);
    void RoundRun();
    // Listener of "MoveToLastPoint": a plain move, or the fight with the piece
    // standing on the target.
    void OnMoveToLastPoint();
    engine::Routine StartFight(engine::Ref<ChessRole> lastRole);
    void FightCount(ChessRole& lastRole);
    // Credits of a fight by the attacker's kind, whichever side attacked.
    void FinishKillTask(const ChessFightResult& result, const ChessRole& left,
                        const ChessRole& right);
    // Listener of "UseSkillFinish": the next turn after delay seconds.
    void OnUseSkillFinish(float delay);
    engine::Routine StartNextRoundAfterDelay(float delay);
    // The end-of-turn test for the side that has just moved (roundSide).
    void RoundCount();
    // The pieces of side with a non-empty reach, in grid order (row by row
    // from y 0, then by x); only the first with stopOnceFind.
    std::vector<ChessRole*> GetCanMoveChessRoleList(ChessSide side, bool stopOnceFind) const;
    // The opponent's move: a random movable piece to a random reach point.
    void PlayEnemyRound();
    // After a won match each opponent skill level below the player's rises by 1.
    void ImproveEnemySkillLevel();
    // The result pages: state End, the reward paid, a result panel.
    void OpenGameWin(int jiangli);
    void OpenGameLose();

    // Skills: the skill phase of the side that moved (the player's choice on
    // the battle screen, the opponent's draw announced there), carrying out
    // the chosen skill, the tsar bomb's plane, the charm attack's walks and
    // fights. Without a battle screen the phase still ends, so a match plays
    // on headless.
    friend class SkillPhaseTest;
    friend class RulesAgreeTest;
    // Ends, in every branch, with "UseSkillFinish".
    void UseSkill();
    // Listener of "UseSkill": carries skillId out for roundSide.
    void OnUseSkill(int skillId);
    engine::Routine UseSkillAfterSeconds(float seconds, ChessSide roundSide, SkillType skillType,
                                         bool isFull);
    // Raises "UseSkill" for the opponent after the announcement's time when
    // no screen announces it.
    engine::Routine RaiseUseSkillAfterSeconds(float seconds, int skillId);
    void OnPlayPlaneFlyAnimation();
    // Listener of "StartMeiRenGongXin": each charmed piece steps forward and
    // fights; then "UseSkillFinish".
    void OnStartMeiRenGongXin(std::vector<ChessRole*> roleList);
    engine::Routine MeiRenGongXinFight(engine::Ref<ChessRole> role,
                                       engine::Ref<ChessRole> frontRole, ChessPoint* frontPoint,
                                       double resolveAt);
    // A flag shown by the flare is the same flag: the record follows the copy.
    void FollowRevealedFlag(engine::Ref<ChessRole>& flag);

    // The battle's effects on this object, or null (boards without a scene).
    BattleFx* Fx() const;

    bool listenersRegistered_ = false;
    static engine::Ref<ChessBoard> m_Instance;
};
