/*
 * Connects the battle scene to the match that TurnFlow holds. Start prepares the pool, listeners
 * and scene handles, then the points, then the armies that stand on them; OnDestroy ends the
 * listening. In between, events arrive through the subscriptions and pass to the turn flow or the
 * effect pool, while picking turns a screen pixel into a board point and the reach query turns
 * rule indices into points. Names such as boardState, roundSide and killRolePoint are references
 * into TurnFlow, so assigning them here changes the turn's own data.
 */
#include "battle/ChessBoard.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleFx.h"
#include "battle/MouseEvent.h"
#include "battle/MouseManager.h"
#include "battle/rules/Rules.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/World3D.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/SoundManager.h"

// A reference to TurnFlow's static value, so it outlives a single board and BeginMatch has to
// prepare it for each match.
GameState& ChessBoard::state = TurnFlow::state;
engine::Ref<ChessBoard> ChessBoard::m_Instance;

namespace {

// Start looks the plane up by the same path written out as a literal; the two must change
// together.
constexpr const char* kPlaneName = "/Ani_Boom2";
constexpr const char* kPlaneState = "Attack";
constexpr float kBornEffectSeconds = 2.0f;
constexpr float kBoomEffectSeconds = 2.0f;

}  // namespace

// ---- the board in its match

ChessBoard::ChessBoard() : turnFlow_(std::make_unique<TurnFlow>(*this)) {}

ChessBoard::~ChessBoard() = default;

// The order matters: points need the marker parent, pieces need points and a side to move, and the
// record begins only once both armies stand.
void ChessBoard::Start() {
    InitPool();
    MouseManager::Instance();
    RegisterListeners();

    if (engine::GameObject* boom = engine::GameObject::FindGlobal("/Ani_Boom2")) {
        // The animator is kept before the object is hidden, so OnPlayPlaneFlyAnimation can use the
        // handle later without searching for it again.
        planeAnimator = boom->GetComponentInChildren<engine::Animator>(true);
        boom->SetActive(false);
    }
    // The battle screen controller is looked up on this element.
    canvas = engine::GameObject::FindGlobal("/BattleCanvas");
    // This handle is the pool's own field, so the reach markers and GetScenePointByPos work from
    // the same parent.
    selectPointParent = engine::GameObject::FindGlobal("/Point");
    chessSkill = std::make_unique<ChessSkill>(*this);

    TurnFlow::BeginMatch();
    // Set before the armies are placed; ClearChessRoles carries the side over when it resets the
    // state.
    roundSide = ChessSide::Self;

    InitAStarNodeArray();
    BuildChessPoints();
    PlaceChessRole();
    Flow().BeginRecord();
    DrawCanReachPoint(canReachPointList);
}

void ChessBoard::RegisterListeners() {
    // Emptied first, so a repeated call replaces the board's subscriptions instead of adding a
    // second set. RaiseToOthers searches this list by event name and stops at the first match,
    // which relies on one entry per name.
    subscriptions_.clear();
    auto& subs = subscriptions_;
    // The player's taps are the turn's.
    Flow().Listen();
    subs.push_back(
        EventManager::Subscribe(MouseEvent::Mouse_Down, CallBack(this, &ChessBoard::OnMouseDown)));
    subs.push_back(
        EventManager::Subscribe(MouseEvent::Mouse_Up, CallBack(this, &ChessBoard::OnMouseUp)));
    subs.push_back(
        EventManager::Subscribe(MouseEvent::Mouse_Move, CallBack(this, &ChessBoard::OnMouseMove)));
    // The piece's arrival, the skill pages' choice, and a skill phase, a
    // charm attack or an effect asked for by another component; what the
    // board raises itself goes to the others only (RaiseToOthers).
    subs.push_back(EventManager::Subscribe(CustomEventType::MoveToLastPoint,
                                           CallBack(this, &ChessBoard::OnMoveToLastPoint)));
    subs.push_back(EventManager::Subscribe(CustomEventType::UseSkillFinish,
                                           CallBack(this, &ChessBoard::OnUseSkillFinish)));
    subs.push_back(EventManager::Subscribe(CustomEventType::UseSkill,
                                           CallBack(this, &ChessBoard::OnUseSkill)));
    subs.push_back(EventManager::Subscribe(
        CustomEventType::StartMeiRenGongXin,
        CallBack<std::vector<ChessRole*>>(
            this, [this](const std::vector<ChessRole*>& roles) { OnStartMeiRenGongXin(roles); })));
    subs.push_back(EventManager::Subscribe(
        CustomEventType::PlayBornEffect,
        CallBack<engine::Vector3>(
            this, [this](const engine::Vector3& position) { OnPlayBornEffect(position); })));
    subs.push_back(EventManager::Subscribe(
        CustomEventType::PlayBoomEffect,
        CallBack<engine::Vector3>(
            this, [this](const engine::Vector3& position) { OnPlayBoomEffect(position); })));
}

ChessBoard* ChessBoard::Instance() { return m_Instance.Get(); }

// The owner is tested first because a board made without a scene has no game object to ask.
BattleFx* ChessBoard::Fx() const {
    return owner() != nullptr ? gameObject().GetComponent<BattleFx>() : nullptr;
}

void ChessBoard::Awake() { m_Instance = this; }

void ChessBoard::OnDestroy() {
    // Both the turn's listeners and the board's own callbacks lead back to this object, so both
    // end before it goes away.
    Flow().StopListening();
    subscriptions_.clear();
}

// ---- the state and its actors

void ChessBoard::ClearChessRoles() {
    actors_.Clear();
    // Copied by value, because roundSide is a reference into the state that the next line resets.
    const ChessSide side = boardState.roundSide;
    // Assigned in place: the actors and the board's reference fields stay bound to this same
    // object. The flag records are reset too, so whoever places pieces afterwards must record the
    // flags again.
    boardState = rules::BoardState{};
    boardState.roundSide = side;
    killRolePoint = nullptr;
    killRoleId = ChessID::None;
}

// ---- point graph

void ChessBoard::BuildChessPoints() {
    // A point whose marker is missing is still built, at the origin, so the graph keeps its full
    // set of points.
    graph.Build([this](const ChessPos& pos) {
        engine::GameObject* marker = GetScenePointByPos(pos);
        return marker ? marker->WorldPosition() : engine::Vector3{};
    });
}

engine::GameObject* ChessBoard::GetScenePointByPos(const ChessPos& pos) const {
    engine::GameObject* parent = selectPointParent.Get();
    if (parent == nullptr) parent = engine::GameObject::FindGlobalOrNull("/Point");
    // Column comes first, then row: x 3, y 7 gives "Point_3_7".
    const std::string name = engine::Format("Point_{0}_{1}", pos.x, pos.y);
    engine::GameObject* marker = parent ? parent->FindOrNull(name) : nullptr;
    if (marker == nullptr) {
        engine::Log::Error("棋盘缺少场景点 Point/" + name + "，该点位于原点");
    }
    return marker;
}

// ---- reach

std::vector<ChessPoint*> ChessBoard::PointsOf(const rules::PointList& list) const {
    // Keeps the order of the list; an index off the board would give a null entry.
    std::vector<ChessPoint*> points;
    points.reserve(list.size);
    for (int p : list) points.push_back(PointOfIndex(p));
    return points;
}

std::vector<ChessPoint*> ChessBoard::GetChessRoleCanReachPoint(const ChessRole& role) const {
    // Only the actor of the piece the state has there can move from there.
    const int point = IndexOf(role.point);
    // The kNoPoint test comes first so that At is not called with it. Uid 0 is refused separately,
    // since an actor without a number could otherwise match a cell whose uid is also 0.
    if (point == rules::kNoPoint || boardState.At(point).uid != role.uid || role.uid == 0) {
        return {};
    }
    return PointsOf(rules::Reach(boardState, point));
}

// ---- pointer events

void ChessBoard::OnMouseDown() { engine::Log::Info(MouseEvent::Mouse_Down); }
void ChessBoard::OnMouseUp() { engine::Log::Info(MouseEvent::Mouse_Up); }
void ChessBoard::OnMouseMove() { engine::Log::Info(MouseEvent::Mouse_Move); }

bool ChessBoard::RaycastChessPoint(ChessPoint*& point) const {
    point = nullptr;
    return PickChessPoint(engine::Input::mousePosition(), point);
}

bool ChessBoard::PickChessPoint(engine::Vector2 pixel, ChessPoint*& point) const {
    // Cleared up front, so every false return leaves the caller with null and not an old point.
    point = nullptr;
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return false;
    engine::RaycastHit hit;
    const engine::Ray ray = camera->ScreenPointToRay(pixel);
    if (!engine::Physics::Raycast(ray, hit, std::numeric_limits<float>::max())) return false;
    // The tiles stand up from the board: a tap on one is a tap on its point,
    // wherever above the board plane the ray met it.
    for (const engine::GameObject* o = hit.object; o != nullptr; o = o->parent()) {
        // The ray may meet a child of the piece, so the parents are climbed until one carries a
        // ChessRole.
        if (const auto* role = o->GetComponent<ChessRole>()) {
            if (!role->isDie && role->point != nullptr) {
                point = role->point;
                return true;
            }
            // A dead piece, or one without a point, ends the climb; the tap then counts for the
            // point nearest the place that was hit.
            break;
        }
    }
    // May be null when no point is near, yet the result is still true: callers must test the point
    // as well.
    point = GetHitChessPoint(hit.point);
    return true;
}

void ChessBoard::OnPlayBornEffect(engine::Vector3 position) {
    pool_.Play("PlayerBorn", position, kBornEffectSeconds);
}

void ChessBoard::OnPlayBoomEffect(engine::Vector3 position) {
    Game::SoundManager::Instance().PlaySound("explode", 0.0f);
    pool_.Play("Boom2", position, kBoomEffectSeconds);
}

void ChessBoard::OnPlayPlaneFlyAnimation() {
    if (engine::GameObject* plane = engine::GameObject::FindGlobalOrNull(kPlaneName)) {
        // Start left the object inactive, so it is switched on before its animator is told to
        // play.
        plane->SetActive(true);
    }
    if (planeAnimator) {
        planeAnimator->Play(kPlaneState);
    } else {
        engine::Log::Warn("没有 Ani_Boom2 的动画，不播放飞机");
    }
    Game::SoundManager::Instance().PlaySound("planeSound", 0.0f);
}
