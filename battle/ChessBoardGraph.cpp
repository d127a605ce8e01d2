/*
 * Turns fixed coordinate lists into a linked graph of board points. Build fills the safe camp,
 * headquarters and railway lists, creates the points with flags read from those lists, then links
 * neighbours. IsLinked decides whether a step exists, while GetLinkChessDirList only chooses the
 * order in which the existing links are reported. Position lookups go through one bounds-checked
 * function, so stepping off the board gives null instead of a bad index.
 */
#include "battle/ChessBoardGraph.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

using D = ChessDir;
using Order = std::array<ChessDir, 8>;

// Link orders. Reach lists follow link order and the opponent picks from
// them, so these orders are part of the game's behaviour and must not change.
constexpr Order kShellOrder = {D::Top,   D::TopLeft, D::TopRight,   D::Left,
                               D::Right, D::Bottom,  D::BottomLeft, D::BottomRight};
// Points missing one vertical link: the back rows and the two sides of the
// middle gap.
constexpr Order kOneVerticalOrder = {D::Left,    D::Right,    D::Top,        D::Bottom,
                                     D::TopLeft, D::TopRight, D::BottomLeft, D::BottomRight};
// Side-column points between two safe camps.
constexpr Order kEdgeTwoDiagonalsOrder = {D::Top,  D::Bottom, D::TopLeft,    D::TopRight,
                                          D::Left, D::Right,  D::BottomLeft, D::BottomRight};
// Inner points between two safe camps.
constexpr Order kInnerTwoDiagonalsOrder = {D::Top,     D::Left,     D::Right,      D::Bottom,
                                           D::TopLeft, D::TopRight, D::BottomLeft, D::BottomRight};
// For points with both vertical links that touch at most one safe camp diagonally, such as (0, 1),
// which touches only (1, 2).
constexpr Order kDefaultOrder = {D::Top,     D::Bottom,   D::Left,       D::Right,
                                 D::TopLeft, D::TopRight, D::BottomLeft, D::BottomRight};

constexpr std::array<ChessDir, 4> kDiagonals = {D::TopLeft, D::TopRight, D::BottomLeft,
                                                D::BottomRight};

// Between the two halves only these columns are joined.
constexpr std::array<std::int32_t, 3> kMiddleCrossColumns = {0, 2, 4};
// The rows that the railway crosses from side line to side line.
constexpr std::array<std::int32_t, 4> kTrainRows = {1, 5, 6, 10};

// An empty list gives false, so a flag query made before its list is filled answers no for each
// position.
bool Contains(std::span<const ChessPos> list, const ChessPos& pos) {
    return std::any_of(list.begin(), list.end(), [&](const ChessPos& p) { return p.IsEqual(pos); });
}

bool IsDiagonal(ChessDir dir) {
    return std::find(kDiagonals.begin(), kDiagonals.end(), dir) != kDiagonals.end();
}

}  // namespace

// The order matters: point flags are copied from the lists, and the link rule reads the safe camps
// and needs the neighbours to exist. A second call destroys the earlier points, so pointers taken
// before it must be dropped.
void ChessBoardGraph::Build(const ScenePosFn& scenePos) {
    InitShellPosList();
    InitCampPosList();
    InitTrainPosList();
    CreateChessPoint(scenePos);
    BuildChessPointLinkRelation();
}

void ChessBoardGraph::InitShellPosList() {
    // The second five mirror the first across the middle (y becomes 11 - y): (1, 2) pairs with (1,
    // 9). The coordinates are literal and do not follow width or height.
    shellPosList = {{1, 2}, {3, 2}, {2, 3}, {1, 4}, {3, 4}, {1, 7}, {3, 7}, {2, 8}, {1, 9}, {3, 9}};
}

void ChessBoardGraph::InitCampPosList() { campPosList = {{1, 0}, {3, 0}, {1, 11}, {3, 11}}; }

void ChessBoardGraph::InitTrainPosList() {
    trainPosList.clear();
    // Two side columns of 10 rows give 20 points.
    for (std::int32_t x : {0, 4}) {
        for (std::int32_t y = 1; y <= 10; ++y) trainPosList.emplace_back(x, y);
    }
    // Four rows of 3 inner columns add 12, for 32 in all. Columns 0 and 4 are left out because the
    // side lines already hold them.
    for (std::int32_t y : kTrainRows) {
        for (std::int32_t x = 1; x <= 3; ++x) trainPosList.emplace_back(x, y);
    }
}

void ChessBoardGraph::CreateChessPoint(const ScenePosFn& scenePos) {
    chessPointList.clear();
    for (std::int32_t y = 0; y < height; ++y) {
        auto& row = chessPointList.emplace_back();
        for (std::int32_t x = 0; x < width; ++x) {
            auto point = std::make_unique<ChessPoint>(x, y);
            point->isCampPoint = GetIsCampPoint(point->pos);
            point->isTrainPoint = GetIsTrainPoint(point->pos);
            point->isShellPoint = GetIsShellPoint(point->pos);
            if (scenePos) point->vec3 = scenePos(point->pos);
            row.push_back(std::move(point));
        }
    }
}

void ChessBoardGraph::BuildChessPointLinkRelation() {
    for (auto& row : chessPointList) {
        for (auto& point : row) {
            for (ChessDir dir : GetLinkChessDirList(*point)) {
                // Only this point's side is set. The link stays mutual because IsLinked gives the
                // same answer from either end and the neighbour gets its own turn in the loop.
                if (ChessPoint* neighbour = GetChessPointByDir(*point, dir)) {
                    point->linkChessPoint.Set(dir, neighbour);
                }
            }
        }
    }
}

std::vector<ChessDir> ChessBoardGraph::GetLinkChessDirList(const ChessPoint& point) const {
    const ChessPos& pos = point.pos;
    const Order* order = &kDefaultOrder;
    if (GetIsShellPoint(pos)) {
        order = &kShellOrder;
    } else {
        // A non-camp point has a diagonal link only towards a camp, so this counts the camps it
        // touches diagonally: (2, 1) touches (1, 2) and (3, 2) and takes the inner order, (0, 3)
        // touches (1, 2) and (1, 4) and takes the edge order.
        const auto diagonals = std::count_if(kDiagonals.begin(), kDiagonals.end(),
                                             [&](ChessDir d) { return IsLinked(pos, d); });
        const bool edgeColumn = pos.x == 0 || pos.x == width - 1;
        if (!IsLinked(pos, D::Top) || !IsLinked(pos, D::Bottom)) {
            order = &kOneVerticalOrder;
        } else if (diagonals == 2) {
            order = edgeColumn ? &kEdgeTwoDiagonalsOrder : &kInnerTwoDiagonalsOrder;
        }
    }
    std::vector<ChessDir> dirs;
    // Each order names all eight directions and the filter keeps the real links: the corner (0, 0)
    // keeps two, to (1, 0) and (0, 1), while a safe camp keeps all eight.
    for (ChessDir dir : *order) {
        if (IsLinked(pos, dir)) dirs.push_back(dir);
    }
    return dirs;
}

ChessPoint* ChessBoardGraph::GetChessPointByPos(const ChessPos& pos) const {
    // Must come before the casts, since a negative coordinate would turn into a huge unsigned
    // index.
    if (!IsOnBoard(pos)) return nullptr;
    const auto y = static_cast<std::size_t>(pos.y);
    const auto x = static_cast<std::size_t>(pos.x);
    // The lists may not be built yet.
    if (y >= chessPointList.size() || x >= chessPointList[y].size()) return nullptr;
    return chessPointList[y][x].get();
}

ChessPoint* ChessBoardGraph::GetChessPointByDir(const ChessPoint& point, ChessDir dir) const {
    const auto next = point.pos.GetChessPosByDir(dir);
    return next ? GetChessPointByPos(*next) : nullptr;
}

bool ChessBoardGraph::GetIsTrainPoint(const ChessPos& pos) const {
    return Contains(trainPosList, pos);
}

bool ChessBoardGraph::GetIsShellPoint(const ChessPos& pos) const {
    return Contains(shellPosList, pos);
}

bool ChessBoardGraph::GetIsCampPoint(const ChessPos& pos) const {
    return Contains(campPosList, pos);
}

ChessPoint* ChessBoardGraph::GetHitChessPoint(const engine::Vector3& worldPoint) const {
    for (const auto& row : chessPointList) {
        for (const auto& point : row) {
            const engine::Vector3& v = point->vec3;
            // The first match wins, not the nearest, so where the ranges of two markers overlap
            // the point in the earlier row or column is returned.
            if (worldPoint.x - 1 <= v.x && v.x <= worldPoint.x + 1 && worldPoint.z - 1 <= v.z &&
                v.z <= worldPoint.z + 1) {
                return point.get();
            }
        }
    }
    return nullptr;
}

bool ChessBoardGraph::IsOnBoard(const ChessPos& pos) const {
    return pos.x >= 0 && pos.x < width && pos.y >= 0 && pos.y < height;
}

bool ChessBoardGraph::IsLinked(const ChessPos& from, ChessDir dir) const {
    const auto to = from.GetChessPosByDir(dir);
    if (!to || !IsOnBoard(*to)) return false;
    // Decided before the middle rule, which therefore only ever judges orthogonal steps.
    if (IsDiagonal(dir)) return GetIsShellPoint(from) || GetIsShellPoint(*to);
    const std::int32_t lastRowOfFirstHalf = height / 2 - 1;
    // With height 12 the last row of the first half is 5, so this catches just the steps between
    // rows 5 and 6. (1, 5) to (1, 6) is refused because column 1 does not cross; (1, 5) to (2, 5)
    // stays in its row and is linked. Taking the smaller y makes both directions agree.
    if (std::min(from.y, to->y) == lastRowOfFirstHalf && from.y != to->y) {
        return std::find(kMiddleCrossColumns.begin(), kMiddleCrossColumns.end(), from.x) !=
               kMiddleCrossColumns.end();
    }
    return true;
}
