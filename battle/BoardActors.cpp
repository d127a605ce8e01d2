/*
 * Keeps one scene actor for each piece of the rules state and keeps the two in step. state_ holds
 * the pieces by point index, the grid holds an actor handle per cell, and the uid given out by
 * state_ ties a piece to its actor through byUid_. Add and Kill change the state and the actors
 * together, while Make gives an actor to a piece that already has its uid. The flag handles are
 * copied from the state's flag records, and Check compares both sides cell by cell.
 */
#include "battle/BoardActors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "battle/rules/Rules.h"
#include "engine/Assert.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace {

constexpr float kSelfYaw = 180.0f;

// The face of a piece shows its side's picture and is turned back towards the
// player whatever the piece's own heading, so ranks always read upright.
void DressPiece(engine::GameObject& piece, ChessID id, ChessSide side, bool isHide) {
    const std::string sideName = side == ChessSide::Enemy ? "Enemy" : "Self";
    // The heading is read from the piece itself, so Place has to set it before calling here.
    const float yaw = piece.transform.localEulerAngles.y;
    if (engine::GameObject* role = piece.FindOrNull("Role")) {
        role->transform.localEulerAngles.y = -yaw;
    }
    // The badge floats above the face, so it turns back with it.
    if (engine::GameObject* badge = piece.FindOrNull("JunXian")) {
        // Turns the badge's offset by the opposite of the heading: at yaw 180 an offset (x, y, z)
        // becomes about (-x, y, -z), which the piece's own turn brings back. It works on the
        // current offset, so a second call on the same turned piece would undo the first.
        const float c = std::cos(yaw * engine::kDeg2Rad);
        const float s = std::sin(yaw * engine::kDeg2Rad);
        engine::Vector3& p = badge->transform.localPosition;
        p = {c * p.x - s * p.z, p.y, s * p.x + c * p.z};
    }
    engine::GameObject* face = piece.FindOrNull("Role/Role");
    auto* renderer = face ? face->GetComponent<engine::MeshRenderer>() : nullptr;
    if (renderer == nullptr || renderer->materials.empty()) return;
    // A hidden piece's sprite name carries its side but not its kind, for example
    // chess_back_Enemy.
    renderer->materials.front().sprite =
        isHide ? "chess_back_" + sideName : std::string("chess_") + ToString(id) + "_" + sideName;
}

}  // namespace

// Destroys the actors at once and leaves an empty grid of kHeight rows by kWidth columns. state_
// is not touched, so Check reports a missing actor for any piece still in it.
void BoardActors::Clear() {
    for (auto& row : chessRoleList) {
        for (auto& cell : row) {
            if (cell) engine::DestroyImmediate(&cell->gameObject());
            cell.Reset();
        }
    }
    chessRoleList.assign(static_cast<std::size_t>(rules::kHeight),
                         ChessRoleRow(static_cast<std::size_t>(rules::kWidth)));
    byUid_.clear();
    selfFlag.Reset();
    enemyFlag.Reset();
}

ChessRole* BoardActors::At(const ChessPos& pos) const {
    // A negative coordinate wraps to a huge unsigned value, so the upper bound test rejects it
    // too.
    const auto y = static_cast<std::size_t>(pos.y);
    const auto x = static_cast<std::size_t>(pos.x);
    if (y >= chessRoleList.size() || x >= chessRoleList[y].size()) return nullptr;
    return chessRoleList[y][x].Get();
}

ChessRole* BoardActors::Add(ChessID id, ChessSide side, ChessPoint* point, bool isHide) {
    // The range test relies on GongBing and ZhaDan being the first and last real kinds in the
    // enum's order.
    const bool realKind = id >= ChessID::GongBing && id <= ChessID::ZhaDan;
    const bool realSide = side == ChessSide::Self || side == ChessSide::Enemy;
    if (point == nullptr || !realKind || !realSide || state_.At(rules::IndexOf(point->pos))) {
        engine::Log::Error(
            engine::Format("AddChessRole: {0} 不能放在{1}", ToString(id),
                           point ? engine::Format("({0},{1})", point->pos.x, point->pos.y)
                                 : std::string("没有的点")));
        return nullptr;
    }
    // The actor comes first: if it can't be made, state_ has not been changed yet. The uid exists
    // only after state_.Place, so registering has to follow it.
    ChessRole* role = Place(id, side, point, isHide);
    if (role == nullptr) return nullptr;
    role->uid = state_.Place(rules::IndexOf(point->pos), id, side, isHide).uid;
    Register(role);
    SetCell(point, role);
    return role;
}

void BoardActors::RecordFlag(const ChessPoint* point) {
    if (point == nullptr || !state_.At(rules::IndexOf(point->pos))) return;
    state_.RecordFlag(rules::IndexOf(point->pos));
    MirrorFlags();
}

void BoardActors::Kill(const ChessPoint* point) {
    if (point == nullptr) return;
    // The piece is kept as a local copy, so its uid still finds the actor after the point has been
    // emptied.
    const rules::Piece piece = state_.Take(rules::IndexOf(point->pos));
    if (!piece) return;
    state_.Kill(piece);
    if (ChessRole* role = ByUid(piece.uid)) {
        ClearCellOf(point, role);
        role->SetDie();
    }
}

void BoardActors::Register(ChessRole* role) {
    // The table is indexed directly by uid: uid 5 in a table of 3 grows it to 6. Adding 1u keeps
    // the sum from wrapping at 65535.
    if (role->uid >= byUid_.size()) byUid_.resize(role->uid + 1u);
    byUid_[role->uid] = role;
}

// Unlike Add, this neither writes to state_ nor fills the grid cell; the caller still has to call
// SetCell.
ChessRole* BoardActors::Make(const rules::Piece& piece, ChessPoint* point) {
    ChessRole* role = Place(piece.id, piece.side, point, piece.isHide);
    if (role == nullptr) return nullptr;
    role->uid = piece.uid;
    Register(role);
    return role;
}

ChessRole* BoardActors::ByUid(std::uint16_t uid) const {
    // Uid 0 stands for no piece and never finds an actor.
    return uid != 0 && uid < byUid_.size() ? byUid_[uid].Get() : nullptr;
}

void BoardActors::SetCell(const ChessPoint* point, ChessRole* role) {
    if (point == nullptr) return;
    const auto y = static_cast<std::size_t>(point->pos.y);
    const auto x = static_cast<std::size_t>(point->pos.x);
    if (y < chessRoleList.size() && x < chessRoleList[y].size()) chessRoleList[y][x] = role;
}

void BoardActors::ClearCellOf(const ChessPoint* point, const ChessRole* role) {
    // The cell is emptied only while it still shows this actor, so another one that has taken the
    // point stays.
    if (role != nullptr && At(point) == role) SetCell(point, nullptr);
}

void BoardActors::MirrorFlags() {
    for (ChessSide side : {ChessSide::Self, ChessSide::Enemy}) {
        engine::Ref<ChessRole>& flag = side == ChessSide::Self ? selfFlag : enemyFlag;
        const std::uint16_t uid = state_.Flag(side).uid;
        if (uid == 0) {
            flag.Reset();
        } else if (flag.Get() == nullptr || flag->uid != uid) {
            flag = ByUid(uid);
        }
    }
}

// Returns the first mismatch in words, or an empty string when all agree. The state's own validity
// comes first, since comparing actors with a broken state would say little.
std::string BoardActors::Check() const {
    std::string fault = rules::Validate(state_);
    if (!fault.empty()) return "state: " + fault;
    std::vector<const ChessRole*> seen;
    for (int p = 0; p < rules::kPoints; ++p) {
        const ChessPos pos = rules::PosOf(p);
        // Named only for a fault: this runs after every move of a soak.
        const auto at = [&] { return engine::Format("({0},{1})", pos.x, pos.y); };
        const rules::Piece& piece = state_.At(p);
        const ChessRole* role = At(pos);
        if (!piece) {
            if (role != nullptr) return "an actor stands on the empty point " + at();
            continue;
        }
        if (role == nullptr) return "the piece on " + at() + " has no actor";
        if (role->uid != piece.uid) return "the actor on " + at() + " shows another piece";
        if (role->isDie) return "the actor on " + at() + " is dead";
        if (role->point == nullptr || role->point->pos != pos) {
            return "the actor of " + at() + " stands elsewhere";
        }
        if (role->id != piece.id || role->side != piece.side || role->isHide != piece.isHide) {
            return "the actor on " + at() + " shows another kind, side or face";
        }
        if (std::find(seen.begin(), seen.end(), role) != seen.end()) {
            return "an actor in two cells, again on " + at();
        }
        seen.push_back(role);
    }
    for (ChessSide side : {ChessSide::Self, ChessSide::Enemy}) {
        const rules::FlagRecord& record = state_.Flag(side);
        const engine::Ref<ChessRole>& flag = side == ChessSide::Self ? selfFlag : enemyFlag;
        // Only a living flag is compared; the handle of a dead one may hold anything.
        if (record.alive && flag.Get() != ByUid(record.uid)) {
            return std::string("the flag handle of ") + ToString(side) + " is not its flag";
        }
    }
    return {};
}

void BoardActors::AssertMirror() const {
#if JUNQI_ASSERTS_ON
    // Check runs only in builds with asserts on. The fault is logged before the assert, whose own
    // message is fixed and doesn't name the point.
    const std::string fault = Check();
    if (!fault.empty()) engine::Log::Error("棋盘与状态不一致: " + fault);
    JUNQI_ASSERT(fault.empty(), "the actors show the board state");
#endif
}

// Builds and dresses the actor only: uid, registry, cell and state_ are left to the caller.
ChessRole* BoardActors::Place(ChessID id, ChessSide side, ChessPoint* point, bool isHide) {
    if (point == nullptr) {
        engine::Log::Error(
            engine::Format("PlaceChessRoleOnChessPoint: {0} 没有棋盘点", ToString(id)));
        return nullptr;
    }
    engine::GameObject& piece = engine::SceneManager::Instantiate(TemplateName(id, isHide));
    piece.transform.localPosition = point->vec3;
    piece.transform.localEulerAngles = {0, side == ChessSide::Self ? kSelfYaw : 0.0f, 0};
    DressPiece(piece, id, side, isHide);
    auto* role = piece.AddComponent<ChessRole>();
    role->isHide = isHide;
    role->point = point;
    role->side = side;
    role->id = id;
    role->faceDir = side == ChessSide::Enemy ? ChessDir::Bottom : ChessDir::Top;
    return role;
}

std::string BoardActors::TemplateName(ChessID id, bool isHide) {
    // A hidden piece shares one template whatever its kind, so its model doesn't give it away,
    // though role->id still holds the real kind.
    return isHide ? "Players/UnKnow" : std::string("Players/") + ToString(id);
}

ChessRole* BoardActors::At(const ChessPoint* point) const {
    if (point == nullptr) return nullptr;
    const auto y = static_cast<std::size_t>(point->pos.y);
    const auto x = static_cast<std::size_t>(point->pos.x);
    if (y >= chessRoleList.size() || x >= chessRoleList[y].size()) return nullptr;
    return chessRoleList[y][x].Get();
}
