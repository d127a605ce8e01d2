#pragma once
// A piece on the board: the rule data every piece carries and its actor, which
// shows the selection outline, raises and lowers the piece, walks it along a
// path in eased straight runs with a move sound, turns it, plays its death and
// removes it, and shows or hides its rank badge.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/ChessPoint.h"
#include "battle/rules/ChessPos.h"
#include "battle/rules/ChessTypes.h"
#include "battle/zephal/Ease.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/World3D.h"
#include "services/EventManager.h"

// The rank badge floating above a piece (the child "JunXian" of a model). It
// copies the main camera's world rotation every frame, so it always faces the
// viewer whatever the piece's own heading.
class JunXian : public engine::Component {
public:
    void Update(float dt) override;
    std::string TypeName() const override { return "JunXian"; }
};

// The piece component, on the root of a piece model ("Players/..."): the
// actor of one piece of the board state (`uid`). It shows and animates; the
// rules never read it. `id`, `side` and `isHide` are what it shows, copied
// from the state's piece when the board made it (a piece never changes kind,
// side or hidden state: the state replaces it by a new piece instead); the
// actor keeps them because a dying piece is still shown after the state has
// let it go. `point` refers into the board's point graph, which outlives
// every piece of its scene; the board keeps `point` and its grid
// `chessRoleList` in step with the state (the actor never touches either).
//
// Motion is driven by elapsed time, so runs and turns last the same at any
// frame rate. Each frame: the turn advances, then the run advances (or the
// next queued run starts), then the move sound.
class ChessRole : public engine::Component {
public:
    ChessRole();
    ~ChessRole() override;
    // Every piece component in existence, in any scene, awake or not, in the
    // order they were made: what a check of the whole board walks instead
    // of the scene trees.
    static const std::vector<const ChessRole*>& Existing();
    // The point the piece stands on (for a piece that died attacking: the
    // point it attacked from). Null until placed.
    ChessPoint* point = nullptr;
    ChessSide side = ChessSide::None;
    ChessID id = ChessID::None;
    // Set when the piece is killed; never cleared.
    bool isDie = false;
    // The state's piece this actor shows (0 for an actor made by hand).
    std::uint16_t uid = 0;
    // Created hidden: shown with the neutral model, not by its kind.
    bool isHide = false;
    // Bottom for the opponent's pieces and Top otherwise at creation; a turn
    // records its direction here when it starts.
    ChessDir faceDir = ChessDir::None;

    // Turning.
    engine::Vector3 startAngles{};
    engine::Vector3 targetAngles{};
    bool isTurnning = false;
    float usedTurnTime = 0.0f;
    float turnTimeMax = 1.0f;

    // Walking: the run under way and the queue of runs still to walk (end
    // position and step count, oldest first, always the same length).
    engine::Vector3 startPosition{};
    engine::Vector3 targetPosition{};
    bool isMoving = false;
    float usedMoveTime = 0.0f;
    float moveTimeMax = 0.0f;
    float moveOneStepTime = 0.5f;
    std::vector<engine::Vector3> targetPositionList;
    std::vector<int> pointNumList;
    // The first animator on the piece or its children; may be missing.
    engine::Ref<engine::Animator> animator;
    Zephal::EaseFunc ease = Zephal::Ease::sineInOut;
    // The walk is a charmed one: linear, slower, and no arrival event.
    bool isMeiRen = false;

    // The badge child "JunXian", or empty when the model has none.
    engine::Ref<engine::GameObject> _junXian;
    // How far the opponent's walking tile is lifted off its shadow now
    // (0..1); only the look, the walk's timing is the same either way.
    float lift = 0.0f;
    int _playSoundLeftTime = 0;
    float _playSoundTimeDelay = 0.0f;
    bool _isTrainSound = false;

    static constexpr float kOutlineOn = 0.07f;
    static constexpr float kDeathRemoveDelay = 2.0f;
    // How long the look of a piece removed at once (flag, landmine, bomb)
    // stays fading where it stood.
    static constexpr float kFadeSeconds = 0.8f;
    // The opponent's walking piece is held up as high as a picked-up one,
    // a little larger, so the player sees which piece moves before it lands.
    static constexpr float kLiftHeight = 0.5f;
    static constexpr float kLiftScale = 0.12f;
    static constexpr float kLiftRise = 0.15f;
    static constexpr float kLiftSettle = 0.25f;

    std::string TypeName() const override { return "ChessRole"; }
    // Finds badge, animator and outline, switches the outline off and starts
    // listening for "ShowRoleHead".
    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;

    // The outline material: the second material of the renderer on "Role/Role",
    // or null when the model has none.
    engine::Material* outlineMat() const;

    // "_OutLine" 0.07 when selected, else 0.
    void SetSelect(bool select);
    // Plays "Up" or "Down" from its start; nothing for the flag and landmine.
    void SetUp(bool up);
    // Marks the piece dead, plays "Death" and removes it: the flag, landmine
    // and bomb at the end of this frame, every other kind 2 s later. The grid
    // is the caller's to clear.
    void SetDie();
    // Queues a walk along pointList (the points after the current one, in
    // order) as straight runs, appended to what is still queued, and arms the
    // move sound. A charmed walk is linear at 1 s a step and raises no
    // "MoveToLastPoint"; an ordinary one is eased at 0.5 s a step. An empty
    // list (or one with a missing point) is refused with a log line.
    void MoveByChessPointList(const std::vector<ChessPoint*>& pointList, bool isMeiRen);
    // The arrival of the ordinary walk under way (or of the next one once the
    // last has arrived): fired on the frame of its last step, just before
    // "MoveToLastPoint" goes to the listeners. A refused walk never arrives.
    engine::Signal Walked() const { return arrived_; }
    // Arms one move sound: "trainMove" when the first point is a railway
    // point, else "chessMove". Nothing for an empty list.
    void PlayMoveSound(const std::vector<ChessPoint*>& pointList);
    // Starts a 1 s turn towards dir unless the piece already faces it or a
    // turn is under way (then the request is dropped, not queued).
    void SetRoleFaceDir(ChessDir dir);

    // How log lines name a piece: its model name ("GongBing", "UnKnow" for a
    // hidden piece, so the log does not give away hidden kinds); "" for none.
    static std::string Describe(const ChessRole* role);

private:
    void StartMove(engine::Vector3 target, int stepCount);
    void MoveUpdate(float dt);
    void TurnUpdate(float dt);
    void PlaySoundUpdate(float dt);
    void LiftUpdate(float dt);
    // What is left of the walk, queued runs included.
    float WalkTimeLeft() const;
    void OnShowRoleHead(bool show);
    engine::Routine RemoveAfterDeath();
    // A copy of the tile's look that fades out in place, for the kinds that
    // are removed at once: the piece is gone, the player still sees it go.
    void LeaveFadingCopy() const;

    engine::Ref<engine::MeshRenderer> outlineRenderer_;
    engine::Ref<engine::GameObject> tile_, shadow_;
    bool lifting_ = false;
    float liftTime_ = 0.0f;
    engine::Signal arrived_;
    Subscription showRoleHead_;
};

template <>
struct engine::RegisteredKind<ChessRole> {
    static constexpr engine::ComponentKind value = engine::ComponentKind::Game;
};

// The occupancy grid: row y, entry x holds the piece on (x, y) or nothing.
// Weak handles, so a piece that is gone reads as an empty cell.
using ChessRoleRow = std::vector<engine::Ref<ChessRole>>;
using ChessRoleGrid = std::vector<ChessRoleRow>;
