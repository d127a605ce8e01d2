#pragma once
// A piece on the board: the rule data every piece carries. The piece's
// motion, outline and sounds grow on this same component.
#include <string>
#include <vector>

#include "battle/ChessPoint.h"
#include "battle/ChessPos.h"
#include "battle/ChessTypes.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

// The piece component, on the root of a piece model ("Players/..."). `point`
// refers into the board's point graph, which outlives every piece of its
// scene; the board grid `chessRoleList` and `point` are kept in step by
// whoever moves, kills or creates a piece.
class ChessRole : public engine::Component {
public:
    // The point the piece stands on (for a piece that died attacking: the
    // point it attacked from). Null until placed.
    ChessPoint* point = nullptr;
    ChessSide side = ChessSide::None;
    ChessID id = ChessID::None;
    // Set when the piece is killed; never cleared.
    bool isDie = false;
    // Created hidden: shown with the neutral model, not by its kind.
    bool isHide = false;
    // Bottom for the opponent's pieces and Top otherwise at creation.
    ChessDir faceDir = ChessDir::None;

    std::string TypeName() const override { return "ChessRole"; }

    // How log lines name a piece: its model name ("GongBing", "UnKnow" for a
    // hidden piece, so the log does not give away hidden kinds); "" for none.
    static std::string Describe(const ChessRole* role);
};

// The occupancy grid: row y, entry x holds the piece on (x, y) or nothing.
// Weak handles, so a piece that is gone reads as an empty cell.
using ChessRoleRow = std::vector<engine::Ref<ChessRole>>;
using ChessRoleGrid = std::vector<ChessRoleRow>;
