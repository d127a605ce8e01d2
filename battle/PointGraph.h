#pragma once
// The board's point graph as scene points: 5 x 12 points, their railway,
// headquarters and safe-camp flags and the links between neighbours, all read
// from rules::BoardGraph. No scene objects: the scene board supplies marker
// positions through a callback and forwards to this graph.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/ChessPoint.h"
#include "battle/rules/ChessPos.h"
#include "engine/Math.h"

// Builds and answers lookups on the board graph. After Build (or the five
// steps in its order) there are width x height points, each linked mutually to
// its neighbours; points are never moved or freed before the graph dies, so
// ChessPoint pointers stay valid (also across a move of the graph). Lookups
// off the board return null.
class PointGraph {
public:
    // Scene position of the marker of a board point.
    using ScenePosFn = std::function<engine::Vector3(const ChessPos&)>;

    std::int32_t width = 5;
    std::int32_t height = 12;
    // Row y, entry x is the point at (x, y).
    std::vector<std::vector<std::unique_ptr<ChessPoint>>> chessPointList;
    std::vector<ChessPos> trainPosList;  // the 32 railway points
    std::vector<ChessPos> campPosList;   // the 4 headquarters
    std::vector<ChessPos> shellPosList;  // the 10 safe camps

    // The whole creation sequence: the three position lists, the points (vec3
    // from scenePos, zero without one), then the links.
    void Build(const ScenePosFn& scenePos = {});

    void InitShellPosList();
    void InitCampPosList();
    void InitTrainPosList();
    // Rebuilds the points row by row with flags from the three lists, which
    // must be filled first.
    void CreateChessPoint(const ScenePosFn& scenePos);
    // Links every point to its neighbours in GetLinkChessDirList order. All
    // points must exist first.
    void BuildChessPointLinkRelation();
    // The directions point is linked in, in the board's fixed link order.
    std::vector<ChessDir> GetLinkChessDirList(const ChessPoint& point) const;

    ChessPoint* GetChessPointByPos(const ChessPos& pos) const;
    ChessPoint* GetChessPointByDir(const ChessPoint& point, ChessDir dir) const;

    bool GetIsTrainPoint(const ChessPos& pos) const;
    bool GetIsShellPoint(const ChessPos& pos) const;
    bool GetIsCampPoint(const ChessPos& pos) const;

    // The first point, row by row and then by column, whose vec3 lies within
    // 1 unit (inclusive) of worldPoint in x and in z; y is ignored. Null when
    // none does.
    ChessPoint* GetHitChessPoint(const engine::Vector3& worldPoint) const;

private:
    bool IsOnBoard(const ChessPos& pos) const;
};
