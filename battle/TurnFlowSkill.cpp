// What the board shows of a skill: the changes the rules returned, and the
// charm attack, whose charmed pieces each walk one step forward and fight
// there (the state resolved the whole attack at once).
#include <cstddef>
#include <utility>
#include <vector>

#include "battle/BattleFx.h"
#include "battle/ChessBoard.h"
#include "battle/ChessRule.h"
#include "battle/RankMarks.h"
#include "battle/TurnFlow.h"
#include "engine/Time.h"
#include "services/CustomEventType.h"
#include "services/SoundManager.h"

namespace {

constexpr float kCharmEffectSeconds = 2.0f;
constexpr float kCharmWalkSeconds = 1.0f;
// The fight is resolved when the skill's pause ends, so the next turn sees it.
constexpr double kCharmResolveSeconds = TurnFlow::kSkillPause;
constexpr float kCharmAttackEffectSeconds = 2.5f;

bool Gone(const engine::Ref<ChessRole>& role) { return !role || role->isDie; }

using Kind = rules::BoardChange::Kind;

}  // namespace

void TurnFlow::ShowChanges(const rules::SkillChanges& changes, int step) {
    ChessBoard& b = board_;
    for (const rules::BoardChange& change : changes) {
        if (change.step != step) continue;
        ChessPoint* point = b.PointOfIndex(change.point);
        switch (change.kind) {
            case Kind::Born: {
                ChessRole* role = b.MakeActor(change.piece, point);
                if (role == nullptr) break;
                b.OnPlayBornEffect(point->vec3);
                b.RaiseToOthers(CustomEventType::PlayBornEffect, point->vec3);
                b.SetCell(point, role);
                break;
            }
            case Kind::Die:
                if (ChessRole* role = b.GetChessRoleByUid(change.piece.uid)) {
                    b.ClearCellOf(point, role);
                    role->SetDie();
                }
                break;
            case Kind::Boom:
                if (point != nullptr) {
                    b.OnPlayBoomEffect(point->vec3);
                    b.RaiseToOthers(CustomEventType::PlayBoomEffect, point->vec3);
                }
                break;
            case Kind::Shown:
                Game::SoundManager::Instance().PlaySound("lightBomb", 0.0f);
                break;
            case Kind::Move:
                if (ChessRole* role = b.GetChessRoleByUid(change.piece.uid)) {
                    ChessPoint* to = b.PointOfIndex(change.to);
                    b.ClearCellOf(role->point, role);
                    role->point = to;
                    b.SetCell(to, role);
                }
                break;
            case Kind::Charm:
            case Kind::Fight:
                // The charm attack's walks and clashes are its own to show.
                break;
        }
    }
    b.MirrorFlags();
}

void TurnFlow::Charm(const std::vector<ChessRole*>& roleList) {
    ChessBoard& b = board_;
    const double resolveAt = engine::Time::time() + kCharmResolveSeconds;
    if (BattleFx* fx = b.Fx()) fx->Charmed(b.roundSide, roleList);
    // The state resolves the whole attack now; the actors show it at its
    // three moments (the start, the walk's end, the pause's end).
    rules::PointList points;
    std::vector<engine::Ref<ChessRole>> fronts;
    for (ChessRole* role : roleList) {
        if (role == nullptr || role->point == nullptr) continue;
        const int p = ChessBoard::IndexOf(role->point);
        if (b.boardState.At(p).uid != role->uid || role->uid == 0 || points.Contains(p)) continue;
        points.Push(p);
    }
    rules::SkillChanges changes;
    rules::CharmAttack(b.boardState, points, changes);
    // What each charmed piece meets, as the board shows it before the walks.
    std::vector<std::pair<engine::Ref<ChessRole>, ChessPoint*>> walks;
    for (const rules::BoardChange& change : changes) {
        if (change.kind != Kind::Charm) continue;
        ChessPoint* front = b.PointOfIndex(change.to);
        walks.emplace_back(b.GetChessRoleOnPoint(front), front);
    }
    // The fights at the pause's end, one part per charmed piece: its fight
    // with the deaths and the move that follow, or a free point taken.
    std::vector<std::vector<rules::BoardChange>> parts;
    for (const rules::BoardChange& change : changes) {
        if (change.step != 2) continue;
        const bool opensPart =
            change.kind == Kind::Fight || parts.empty() ||
            (change.kind == Kind::Move && (parts.back().front().kind != Kind::Fight ||
                                           parts.back().front().piece.uid != change.piece.uid ||
                                           parts.back().back().kind == Kind::Move));
        if (opensPart) parts.emplace_back();
        parts.back().push_back(change);
    }
    std::size_t walk = 0;
    for (const rules::BoardChange& change : changes) {
        if (change.step != 0) continue;
        ChessRole* role = b.GetChessRoleByUid(change.piece.uid);
        const std::size_t walkIndex = change.kind == Kind::Charm ? walk++ : 0;
        if (role == nullptr) continue;
        b.ClearCellOf(role->point, role);
        if (change.kind == Kind::Die) {
            if (BattleFx* fx = b.Fx()) fx->Fell(*role);
            role->SetDie();
            continue;
        }
        std::vector<rules::BoardChange> arrival;
        for (const rules::BoardChange& later : changes) {
            if (later.step == 1 && later.piece.uid == change.piece.uid) arrival.push_back(later);
        }
        std::vector<rules::BoardChange> fights;
        for (const auto& part : parts) {
            if (part.front().piece.uid == change.piece.uid) fights = part;
        }
        const auto& [frontRole, front] = walks[walkIndex];
        b.StartCoroutine(b.PlayEffectAndDeleteAfterDelay(
            "MiHuo", role->gameObject().WorldPosition(), kCharmEffectSeconds, &role->gameObject()));
        role->MoveByChessPointList({front}, true);
        b.StartCoroutine(
            CharmFight(role, frontRole, front, std::move(arrival), std::move(fights), resolveAt));
    }
    SkillDone(TurnFlow::kSkillPause);
}

engine::Routine TurnFlow::CharmFight(engine::Ref<ChessRole> role, engine::Ref<ChessRole> frontRole,
                                     ChessPoint* frontPoint,
                                     std::vector<rules::BoardChange> arrival,
                                     std::vector<rules::BoardChange> fights, double resolveAt) {
    ChessBoard& b = board_;
    co_await engine::Wait(kCharmWalkSeconds);
    // The walk started a frame after it was ordered; let it land first.
    // By reference: a handle copied into a lambda inside this co_await was
    // released once too often (use after free under ASan, GCC 12).
    co_await engine::WaitUntil(
        [&role] { return !role || (!role->isMoving && role->targetPositionList.empty()); });
    if (Gone(role)) co_return;
    // The front point was free (or freed by another charmed fight): taken.
    if (!arrival.empty()) {
        for (const rules::BoardChange& change : arrival) {
            if (change.kind != Kind::Move) continue;
            b.ClearCellOf(role->point, role.Get());
            role->point = b.PointOfIndex(change.to);
            b.SetCell(role->point, role.Get());
            role->gameObject().SetWorldPosition(role->point->vec3);
        }
        co_return;
    }
    if (!Gone(frontRole)) {
        Game::SoundManager::Instance().PlaySound("chessFight", 0.0f);
        b.StartCoroutine(
            b.PlayEffectAndDeleteAfterDelay("Attack", frontPoint->vec3, kCharmAttackEffectSeconds));
        if (BattleFx* fx = b.Fx()) fx->Clash(*role, *frontRole);
    }
    // The same due time as the skill's pause, and this routine runs first.
    co_await engine::WaitUntil([resolveAt] { return engine::Time::time() + 1e-6 >= resolveAt; });
    ChessFightResult result{};
    ChessID left = ChessID::None;
    ChessID right = ChessID::None;
    for (const rules::BoardChange& change : fights) {
        ChessPoint* at = b.PointOfIndex(change.to);
        if (change.kind == Kind::Fight) {
            result = ChessRule::GetChessFightResult(change.piece.id, change.other.id);
            left = change.piece.id;
            right = change.other.id;
            if (BattleFx* fx = b.Fx(); fx != nullptr && at != nullptr) {
                fx->Outcome(left, right, result, *at);
            }
        } else if (change.kind == Kind::Die) {
            if (ChessRole* dying = b.GetChessRoleByUid(change.piece.uid)) {
                b.ClearCellOf(dying->point, dying);
                dying->SetDie();
            }
        } else if (change.kind == Kind::Move) {
            if (ChessRole* mover = b.GetChessRoleByUid(change.piece.uid)) {
                b.ClearCellOf(mover->point, mover);
                mover->point = at;
                b.SetCell(at, mover);
            }
        }
    }
    b.MirrorFlags();
    if (RankMarks* marks = RankMarks::Instance())
        for (const rules::BoardChange& change : fights)
            if (change.kind == Kind::Fight) marks->MarkFight(change.piece, change.other);
    if (left != ChessID::None) FinishKillTask(result, left, right);
}
