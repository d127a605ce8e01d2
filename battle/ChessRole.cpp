#include "battle/ChessRole.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/SoundManager.h"

namespace {

constexpr const char* kOutLine = "_OutLine";

// The heading of each facing; diagonals and None have none.
std::optional<float> HeadingOf(ChessDir dir) {
    // No heading means that the caller keeps the one it had; SetRoleFaceDir falls back on its last
    // target yaw.
    switch (dir) {
        case ChessDir::Top:
            return 180.0f;
        case ChessDir::Left:
            return 90.0f;
        case ChessDir::Right:
            return 270.0f;
        case ChessDir::Bottom:
            return 0.0f;
        default:
            return std::nullopt;
    }
}

// Applies the object's own rotation first and then each parent's, up to the root. A null object
// leaves v unchanged.
engine::Vector3 RotateToWorld(const engine::GameObject* obj, engine::Vector3 v) {
    for (; obj != nullptr; obj = obj->parent()) {
        v = engine::RotateEuler(obj->transform.localEulerAngles, v);
    }
    return v;
}

// The inverse of RotateToWorld: the rotations are undone in the opposite order, root first, so the
// parents are collected on the way up and walked backwards.
engine::Vector3 RotateFromWorld(const engine::GameObject* obj, engine::Vector3 v) {
    std::vector<const engine::GameObject*> chain;
    for (; obj != nullptr; obj = obj->parent()) chain.push_back(obj);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        v = engine::InverseRotateEuler((*it)->transform.localEulerAngles, v);
    }
    return v;
}

}  // namespace

// ---- badge

void JunXian::Update(float /*dt*/) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr || camera->owner() == nullptr) return;
    // Local rotation = (parents' rotation)^-1 * camera's world rotation, read
    // back as Euler angles in the transform's z-x-y order.
    const engine::GameObject* parent = gameObject().parent();
    // The camera's three world axes, expressed in the space of the badge's parent. They are the
    // columns of the local rotation the badge needs.
    const engine::Vector3 x = RotateFromWorld(parent, RotateToWorld(camera->owner(), {1, 0, 0}));
    const engine::Vector3 y = RotateFromWorld(parent, RotateToWorld(camera->owner(), {0, 1, 0}));
    const engine::Vector3 z = RotateFromWorld(parent, RotateToWorld(camera->owner(), {0, 0, 1}));
    // Columns x, y, z of the matrix R = Ry * Rx * Rz.
    const float pitch = std::asin(std::clamp(-z.y, -1.0f, 1.0f));
    // In this matrix z.x and z.z share the factor cos(pitch), as do x.y and y.y below, so it
    // cancels out in each atan2.
    const float yaw = std::atan2(z.x, z.z);
    const float roll = std::atan2(x.y, y.y);
    gameObject().transform.localEulerAngles = {pitch / engine::kDeg2Rad, yaw / engine::kDeg2Rad,
                                               roll / engine::kDeg2Rad};
}

// ---- creation and tear-down

namespace {
// A static inside the function is built on first use, so the list exists for the first piece
// whatever the order of static initialisation.
std::vector<const ChessRole*>& ExistingRoles() {
    static std::vector<const ChessRole*> roles;
    return roles;
}
}  // namespace

ChessRole::ChessRole() {
    DeclareKind(engine::ComponentKind::Game);
    ExistingRoles().push_back(this);
}

ChessRole::~ChessRole() {
    auto& roles = ExistingRoles();
    // Searched from the newest end. A reverse iterator's base() points one element further on,
    // hence the std::next before it is turned into a forward iterator for erase. Erasing keeps the
    // rest in order of creation.
    const auto it = std::find(roles.rbegin(), roles.rend(), this);
    if (it != roles.rend()) roles.erase(std::next(it).base());
}

// This is the live list, so creating or destroying a piece while walking it invalidates the
// iterators.
const std::vector<const ChessRole*>& ChessRole::Existing() { return ExistingRoles(); }

void ChessRole::Awake() {
    engine::GameObject& piece = gameObject();
    if (engine::GameObject* badge = piece.FindOrNull("JunXian")) _junXian = badge;
    animator = piece.GetComponentInChildren<engine::Animator>();
    if (engine::GameObject* holder = piece.FindOrNull("Role")) tile_ = holder;
    if (engine::GameObject* shadow = piece.FindOrNull("Shadow")) shadow_ = shadow;
    if (engine::GameObject* face = piece.FindOrNull("Role/Role")) {
        auto* renderer = face->GetComponent<engine::MeshRenderer>();
        if (renderer != nullptr && renderer->materials.size() >= 2) outlineRenderer_ = renderer;
    }
    // The previous target heading of a fresh piece is the one it was made with.
    targetAngles = {0.0f, piece.transform.localEulerAngles.y, 0.0f};
    // Must follow the renderer lookup above: until outlineRenderer_ is set, outlineMat returns
    // null and this call does nothing.
    SetSelect(false);
    showRoleHead_ = EventManager::Subscribe(CustomEventType::ShowRoleHead,
                                            CallBack(this, &ChessRole::OnShowRoleHead));
}

void ChessRole::OnDestroy() { showRoleHead_.Reset(); }

void ChessRole::OnShowRoleHead(bool show) {
    if (!_junXian || id == ChessID::JunQi) return;
    _junXian->SetActive(show);
}

// ---- outline, raise, death

engine::Material* ChessRole::outlineMat() const {
    engine::MeshRenderer* renderer = outlineRenderer_.Get();
    if (renderer == nullptr || renderer->materials.size() < 2) return nullptr;
    // Points into the renderer's own material list, so it must not be kept across a change to that
    // list.
    return &renderer->materials[1];
}

void ChessRole::SetSelect(bool select) {
    if (engine::Material* mat = outlineMat()) mat->SetFloat(kOutLine, select ? kOutlineOn : 0.0f);
}

void ChessRole::SetUp(bool up) {
    if (id == ChessID::JunQi || id == ChessID::DiLei) return;
    if (!animator) {
        engine::Log::Warn("SetUp: " + Describe(this) + " 没有动画控制器");
        return;
    }
    animator->Play(up ? "Up" : "Down");
}

void ChessRole::SetDie() {
    // Set first because a dead piece can stay in the scene for another two seconds. Code holding a
    // handle has to test this flag as well as the handle.
    isDie = true;
    // A fading piece no longer catches taps meant for what replaces it.
    std::vector<engine::BoxCollider*> colliders;
    gameObject().GetComponentsInChildren(colliders, true);
    for (engine::BoxCollider* c : colliders) c->enabled = false;
    if (animator) animator->Play("Death");
    if (id == ChessID::JunQi || id == ChessID::DiLei || id == ChessID::ZhaDan) {
        // The copy reads the piece's transform, mesh and material, so it has to be made before the
        // piece is destroyed.
        LeaveFadingCopy();
        engine::Destroy(&gameObject());
        return;
    }
    StartCoroutine(RemoveAfterDeath());
}

void ChessRole::LeaveFadingCopy() const {
    const engine::GameObject& piece = gameObject();
    const engine::GameObject* holder = piece.FindOrNull("Role");
    const engine::GameObject* face = piece.FindOrNull("Role/Role");
    const auto* renderer = face ? face->GetComponent<engine::MeshRenderer>() : nullptr;
    engine::Scene* scene = piece.scene();
    if (holder == nullptr || renderer == nullptr || renderer->materials.empty() ||
        scene == nullptr) {
        return;
    }
    // Only the look: no piece, no collider, nothing that listens.
    engine::GameObject& ghost = scene->CreateObject("Fading" + piece.name());
    ghost.transform = piece.transform;
    ghost.transform.localPosition = piece.WorldPosition();
    ghost.anim.offset = piece.anim.offset;
    engine::GameObject& ghostHolder = ghost.AddChild("Role");
    ghostHolder.transform = holder->transform;
    engine::GameObject& ghostFace = ghostHolder.AddChild("Role");
    ghostFace.transform = face->transform;
    auto* copy = ghostFace.AddComponent<engine::MeshRenderer>();
    copy->shape = renderer->shape;
    copy->size = renderer->size;
    copy->sortingBias = renderer->sortingBias;
    // Only the face material is taken. The outline in the second slot stays behind, so a selected
    // piece does not fade with its outline on.
    copy->materials = {renderer->materials.front()};
    auto* fade = ghost.AddComponent<engine::Animator>();
    engine::AnimationClip clip;
    clip.length = kFadeSeconds;
    clip.Track(engine::AnimProperty::Alpha, {{0.0f, 1.0f}, {kFadeSeconds, 0.0f}});
    clip.Track(engine::AnimProperty::Scale, {{0.0f, 1.0f}, {kFadeSeconds, 0.5f}});
    fade->AddState("Death", clip);
    fade->defaultState = "Death";
    fade->Play("Death");
    // Same duration as the clip: the object goes when its alpha reaches zero.
    engine::Destroy(&ghost, kFadeSeconds);
}

engine::Routine ChessRole::RemoveAfterDeath() {
    co_await engine::Wait(kDeathRemoveDelay);
    engine::Destroy(&gameObject());
}

// ---- walking

void ChessRole::MoveByChessPointList(const std::vector<ChessPoint*>& pointList, bool isMeiRen) {
    // A new walk after an arrival has an arrival of its own.
    if (!isMeiRen && arrived_.Fired()) arrived_.Reset();
    // Refused before any walking state is touched, so a walk already under way keeps its pace and
    // its queue.
    if (pointList.empty() ||
        std::find(pointList.begin(), pointList.end(), nullptr) != pointList.end()) {
        engine::Log::Error("MoveByChessPointList: " + Describe(this) +
                           " 的路径为空或含有空点，棋子不动");
        return;
    }
    if (point == nullptr) {
        engine::Log::Error("MoveByChessPointList: " + Describe(this) + " 没有所在点，棋子不动");
        return;
    }
    // Pace and easing belong to the piece, not to a run: they also apply to runs still queued from
    // an earlier order.
    this->isMeiRen = isMeiRen;
    ease = isMeiRen ? Zephal::Ease::linearNone : Zephal::Ease::sineInOut;
    moveOneStepTime = isMeiRen ? 1.0f : 0.5f;

    // Merges steps in one direction into a single run. From (0,0) through (0,1), (0,2), (1,2), the
    // bend at (0,2) closes a run of 2 steps and the last point one of 1 step; at 0.5 s a step they
    // take 1 s and 0.5 s. The point member must still be the start of the walk here, or the first
    // direction is wrong and a bend can be missed.
    ChessDir current = ChessPos::GetChessDir(point->pos, pointList.front()->pos);
    int steps = 0;
    for (std::size_t i = 0; i < pointList.size(); ++i) {
        ++steps;
        const ChessPoint* p = pointList[i];
        if (i + 1 == pointList.size()) {
            targetPositionList.push_back(p->vec3);
            pointNumList.push_back(steps);
            break;
        }
        const ChessDir next = ChessPos::GetChessDir(p->pos, pointList[i + 1]->pos);
        if (next == current) continue;
        targetPositionList.push_back(p->vec3);
        pointNumList.push_back(steps);
        steps = 0;
        current = next;
    }
    PlayMoveSound(pointList);
    // The opponent's own move (not a charmed walk) is held up as it goes.
    if (!isMeiRen && side == ChessSide::Enemy && !lifting_) {
        lifting_ = true;
        liftTime_ = 0.0f;
    }
    Wake();
}

void ChessRole::StartMove(engine::Vector3 target, int stepCount) {
    if (isMoving) return;
    isMoving = true;
    // Starts from where the piece really is, not from its board point, so consecutive runs join
    // without a jump.
    startPosition = gameObject().WorldPosition();
    targetPosition = target;
    moveTimeMax = moveOneStepTime * static_cast<float>(stepCount);
}

void ChessRole::MoveUpdate(float dt) {
    // Clamped so that the last frame lands on the target. Time beyond the end is dropped, not
    // carried into the next run.
    usedMoveTime = std::min(usedMoveTime + dt, moveTimeMax);
    const float f = ease(usedMoveTime, 0.0f, 1.0f, moveTimeMax);
    gameObject().SetWorldPosition(
        engine::Vector3::Lerp(startPosition, targetPosition, std::clamp(f, 0.0f, 1.0f)));
    // The clamped time equals the duration on exactly one frame: arrival.
    if (usedMoveTime < moveTimeMax) return;
    // Cleared before the arrival is announced, so a listener that orders a new walk finds the
    // piece at rest.
    isMoving = false;
    usedMoveTime = 0.0f;
    // The end of a run at a bend is no arrival: runs are still queued.
    if (targetPositionList.empty() && !isMeiRen) {
        // The walk's own waiter first (the turn), then everybody listening.
        engine::Signal arrived = arrived_;
        // Fired through a local handle because a waiter may order the next walk, and
        // MoveByChessPointList resets the member once it has fired.
        arrived.Fire();
        EventManager::Broadcast(CustomEventType::MoveToLastPoint);
    }
}

// ---- the opponent's lift

float ChessRole::WalkTimeLeft() const {
    // For example, 0.2 s into a run of 1 s with one single-step run queued at 0.5 s a step, 0.8 +
    // 0.5 = 1.3 s are left.
    float left = isMoving ? moveTimeMax - usedMoveTime : 0.0f;
    for (int steps : pointNumList) left += moveOneStepTime * static_cast<float>(steps);
    return left;
}

void ChessRole::LiftUpdate(float dt) {
    if (!lifting_) return;
    liftTime_ += dt;
    const float left = WalkTimeLeft();
    // Up at once, down over the last stretch: level with the board on the
    // frame the walk arrives.
    lift = left <= 0.0f ? 0.0f : std::min({1.0f, liftTime_ / kLiftRise, left / kLiftSettle});
    // The values below are still written on this last frame with lift at 0, which puts tile, badge
    // and shadow back to normal. At full lift the tile is 0.5 up at scale 1.12 and the shadow is
    // at 0.8.
    if (left <= 0.0f) lifting_ = false;
    if (tile_) {
        tile_->anim.offset.y = kLiftHeight * lift;
        tile_->anim.scale = engine::Vector3{1, 1, 1} * (1.0f + kLiftScale * lift);
    }
    if (_junXian) _junXian->anim.offset.y = kLiftHeight * lift;
    // The shadow stays on the board and narrows under the raised tile.
    if (shadow_) shadow_->anim.scale = engine::Vector3{1, 1, 1} * (1.0f - 0.2f * lift);
}

// ---- turning

void ChessRole::SetRoleFaceDir(ChessDir dir) {
    if (isTurnning || faceDir == dir) return;
    faceDir = dir;
    isTurnning = true;
    startAngles = gameObject().transform.localEulerAngles;
    // A diagonal keeps the previous target yaw: after a turn to Left it stays 90. The turn still
    // runs its full time and blocks other turns meanwhile.
    targetAngles = {0.0f, HeadingOf(dir).value_or(targetAngles.y), 0.0f};
    // An idle piece is asleep, and without this the turn would never advance.
    Wake();
}

void ChessRole::TurnUpdate(float dt) {
    usedTurnTime = std::min(usedTurnTime + dt, turnTimeMax);
    const float a = Zephal::Ease::sineOut(usedTurnTime, 0.0f, 1.0f, turnTimeMax);
    // Component-wise, without wrap-around: 270 to 0 passes 180 and 90.
    gameObject().transform.localEulerAngles = engine::Vector3::Lerp(startAngles, targetAngles, a);
    if (usedTurnTime < turnTimeMax) return;
    isTurnning = false;
    usedTurnTime = 0.0f;
}

// ---- move sound

void ChessRole::PlayMoveSound(const std::vector<ChessPoint*>& pointList) {
    if (pointList.empty() || pointList.front() == nullptr) return;
    // Set, not added to: a second order before the sound has played still gives one sound.
    _playSoundLeftTime = 1;
    _playSoundTimeDelay = 0.0f;
    _isTrainSound = pointList.front()->isTrainPoint;
    Wake();
}

void ChessRole::PlaySoundUpdate(float dt) {
    if (_playSoundLeftTime <= 0) return;
    if (_playSoundTimeDelay <= 0.0f) {
        Game::SoundManager::Instance().PlaySound(_isTrainSound ? "trainMove" : "chessMove", 0.0f);
        _playSoundTimeDelay = moveOneStepTime;
        --_playSoundLeftTime;
    } else {
        _playSoundTimeDelay -= dt;
    }
}

// ---- frame

void ChessRole::Update(float dt) {
    if (isTurnning) TurnUpdate(dt);
    if (isMoving) {
        MoveUpdate(dt);
    } else if (!targetPositionList.empty()) {
        // Copied out before the queues are shortened. This frame only starts the run and the next
        // one moves it, so a piece just told to walk is not yet isMoving; whoever waits for the
        // end must check the queue too.
        const engine::Vector3 target = targetPositionList.front();
        const int steps = pointNumList.front();
        targetPositionList.erase(targetPositionList.begin());
        pointNumList.erase(pointNumList.begin());
        StartMove(target, steps);
    }
    // Runs after the walk has advanced, so on the arrival frame WalkTimeLeft is already 0 and the
    // tile comes down in that same frame.
    LiftUpdate(dt);
    PlaySoundUpdate(dt);
    // Standing still, the piece has nothing to do until it is told to walk,
    // turn or sound: most of a match's pieces, most of its frames.
    if (!isTurnning && !isMoving && targetPositionList.empty() && !lifting_ &&
        _playSoundLeftTime <= 0)
        Sleep();
}

std::string ChessRole::Describe(const ChessRole* role) {
    // A component not attached to an object has no name to give, so it is described like a null
    // piece.
    if (role == nullptr || role->owner() == nullptr) return {};
    return role->gameObject().name();
}
