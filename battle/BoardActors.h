#pragma once
// The piece actors of a board, kept in step with its state: the actor of each
// cell, the actors by the uid of their piece, the two flags' actors. Every
// change of a piece goes to the state and to its actor together.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/ChessPoint.h"
#include "battle/ChessRole.h"
#include "battle/rules/BoardState.h"
#include "battle/rules/ChessPos.h"
#include "battle/rules/ChessTypes.h"
#include "engine/Object.h"

class BoardActors {
public:
    explicit BoardActors(rules::BoardState& state) : state_(state) {}

    // The actor of each cell, row y, entry x (weak handles).
    ChessRoleGrid chessRoleList = ChessRoleGrid(12, ChessRoleRow(5));
    // The actors of the state's two flag records; empty once a flag is gone.
    engine::Ref<ChessRole> selfFlag;
    engine::Ref<ChessRole> enemyFlag;

    // A new actor of kind id for side on point, made from its model and
    // turned to its side, in no cell. Null (and a log line) without a point.
    static ChessRole* Place(ChessID id, ChessSide side, ChessPoint* point, bool isHide);
    // The actor of the state's piece, by its uid, in no cell.
    ChessRole* Make(const rules::Piece& piece, ChessPoint* point);
    // Every actor removed at once (the state is the caller's).
    void Clear();
    // A new piece of the state on an empty point with its actor in the grid;
    // null with a log line when the point is missing or taken.
    ChessRole* Add(ChessID id, ChessSide side, ChessPoint* point, bool isHide);
    // The piece on point becomes its side's flag record.
    void RecordFlag(const ChessPoint* point);
    // The piece on point dies in the state and its actor plays its death.
    void Kill(const ChessPoint* point);

    ChessRole* ByUid(std::uint16_t uid) const;
    ChessRole* At(const ChessPoint* point) const;
    ChessRole* At(const ChessPos& pos) const;
    // The cell's actor becomes role (null empties it); emptied only if it
    // holds role; the flag handles follow the state's flag records.
    void SetCell(const ChessPoint* point, ChessRole* role);
    void ClearCellOf(const ChessPoint* point, const ChessRole* role);
    void MirrorFlags();

    // The first disagreement of the state with itself (rules::Validate) or
    // with its actors (a cell whose actor is missing, dead, elsewhere or of
    // another piece; an actor in two cells; a flag handle of another piece);
    // empty when they agree, once the last change's animations caught up.
    std::string Check() const;
    // In the configurations with asserts, stops at a state its actors do not show.
    void AssertMirror() const;

    // The model of a piece: "Players/UnKnow" when hidden, else by its kind.
    static std::string TemplateName(ChessID id, bool isHide);

private:
    void Register(ChessRole* role);

    rules::BoardState& state_;
    std::vector<engine::Ref<ChessRole>> byUid_;
};
