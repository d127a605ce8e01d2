#include "playtest/BoardCheck.h"

#include <set>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "engine/Format.h"
#include "engine/Scene.h"

namespace playtest {
namespace {

// A null point gives "-", so a fault can be worded even for a piece that stands nowhere.
std::string At(const ChessPoint* point) {
    return point ? engine::Format("{0},{1}", point->pos.x, point->pos.y) : "-";
}

const char* SideName(ChessSide side) {
    return side == ChessSide::Self ? "the player" : "the opponent";
}

}  // namespace

std::string CheckBoard(const ChessBoard& board) {
    // The rules' own record first: the actors below must show it.
    if (std::string fault = board.CheckAgainstState(); !fault.empty()) return fault;
    std::set<const ChessRole*> inGrid;
    int flags[2] = {0, 0};
    const ChessRole* flagIn[2] = {nullptr, nullptr};
    for (std::size_t y = 0; y < board.chessRoleList.size(); ++y) {
        for (std::size_t x = 0; x < board.chessRoleList[y].size(); ++x) {
            const ChessRole* role = board.chessRoleList[y][x].Get();
            if (role == nullptr) continue;
            // Named only for a fault: this runs after every move.
            const auto cell = [&] { return engine::Format("{0},{1}", x, y); };
            if (role->isDie) return "a dead piece is left in the grid on " + cell();
            if (role->gameObject().IsPendingDestroy()) return "a removed piece on " + cell();
            if (role->side != ChessSide::Self && role->side != ChessSide::Enemy)
                return "a piece without a side on " + cell();
            if (role->point == nullptr || role->point->pos.x != static_cast<int>(x) ||
                role->point->pos.y != static_cast<int>(y))
                return "the piece in cell " + cell() + " stands on " + At(role->point);
            if (!inGrid.insert(role).second) return "a piece in two cells, again on " + cell();
            if (role->id == ChessID::JunQi) {
                const int s = role->side == ChessSide::Self ? 0 : 1;
                ++flags[s];
                flagIn[s] = role;
            }
        }
    }
    // Every piece in the active scene's trees, inactive ones too (this runs
    // after every move of a soak: the pieces in existence, not a walk of the
    // trees, which would cost a good part of the match).
    for (const ChessRole* role : ChessRole::Existing()) {
        if (role->owner() == nullptr) continue;
        const engine::GameObject* top = &role->gameObject();
        while (top->parent() != nullptr) top = top->parent();
        if (top->scene() != &engine::SceneManager::Active() || top->SiblingIndex() < 0) continue;
        if (!role->isDie && !role->gameObject().IsPendingDestroy() && !inGrid.contains(role))
            return "a live piece on " + At(role->point) + " is not in the grid";
    }
    for (ChessSide side : {ChessSide::Self, ChessSide::Enemy}) {
        const int s = side == ChessSide::Self ? 0 : 1;
        // Looting a fallen flag raises flags for the winner: only a match
        // that goes on must have one flag a side.
        if (ChessBoard::state == GameState::End) continue;
        if (flags[s] > 1) return engine::Format("{0} has {1} flags", SideName(side), flags[s]);
        if (flags[s] == 0) return std::string(SideName(side)) + " has no flag but plays on";
        const ChessRole* recorded =
            (side == ChessSide::Self ? board.selfFlag : board.enemyFlag).Get();
        if (recorded != flagIn[s])
            return std::string("the flag of ") + SideName(side) + " on " + At(flagIn[s]->point) +
                   " is not the recorded one";
    }
    return "";
}

}  // namespace playtest
