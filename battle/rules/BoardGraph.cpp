/*
 * Builds the one shared point graph in its constructor, in two passes over the 60 points. The
 * first pass reads the three position lists, so they are filled beforehand, and sets the flags and
 * masks. The second asks one link test about the eight directions of a point and stores the
 * accepted ones in an order chosen by the point's shape. Afterwards the graph is handed out only
 * as const, through Get.
 */
#include "battle/rules/BoardGraph.h"

#include <algorithm>

namespace rules {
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
// Used for a point that is no shell, has both vertical links and has a diagonal count other than
// two: (0,1) has one diagonal, to (1,2), and (2,2) has none.
constexpr Order kDefaultOrder = {D::Top,     D::Bottom,   D::Left,       D::Right,
                                 D::TopLeft, D::TopRight, D::BottomLeft, D::BottomRight};

constexpr std::array<ChessDir, 4> kDiagonals = {D::TopLeft, D::TopRight, D::BottomLeft,
                                                D::BottomRight};
// Between the two halves only these columns are joined.
constexpr std::array<int, 3> kMiddleCrossColumns = {0, 2, 4};
// The rows that the railway crosses from side line to side line.
constexpr std::array<int, 4> kTrainRows = {1, 5, 6, 10};

bool IsDiagonal(ChessDir dir) {
    return std::find(kDiagonals.begin(), kDiagonals.end(), dir) != kDiagonals.end();
}

template <std::size_t N>
bool Contains(const std::array<ChessPos, N>& list, const ChessPos& pos) {
    return std::find(list.begin(), list.end(), pos) != list.end();
}

}  // namespace

const BoardGraph& BoardGraph::Get() {
    // A function-local static is constructed once even when several threads call first together.
    static const BoardGraph graph;
    return graph;
}

BoardGraph::BoardGraph() {
    shellPosList = {
        {{1, 2}, {3, 2}, {2, 3}, {1, 4}, {3, 4}, {1, 7}, {3, 7}, {2, 8}, {1, 9}, {3, 9}}};
    campPosList = {{{1, 0}, {3, 0}, {1, 11}, {3, 11}}};
    // Two side columns of 10 rows give 20 entries and four rows of 3 give 12, filling the 32 slots
    // exactly. The rows run x = 1 to 3 because the side columns already hold their ends; repeating
    // those would write past the array.
    std::size_t n = 0;
    for (int x : {0, 4}) {
        for (int y = 1; y <= 10; ++y) trainPosList[n++] = {x, y};
    }
    for (int y : kTrainRows) {
        for (int x = 1; x <= 3; ++x) trainPosList[n++] = {x, y};
    }

    const auto isShell = [&](const ChessPos& p) { return Contains(shellPosList, p); };
    const auto isLinked = [&](const ChessPos& from, ChessDir dir) {
        const auto to = from.GetChessPosByDir(dir);
        // The bounds test comes first, since IndexOf would map an off-board (-1,1) to 4, the real
        // point (4,0).
        if (!to || !OnBoard(*to)) return false;
        // Testing both ends keeps a diagonal the same from either side.
        if (IsDiagonal(dir)) return isShell(from) || isShell(*to);
        // The smaller y is 5 and the rows differ only for a step between rows 5 and 6: (1,5) to
        // (1,6) is refused, (2,5) to (2,6) passes, and (1,5) to (2,5) stays within its row.
        if (std::min(from.y, to->y) == kHalfRows - 1 && from.y != to->y) {
            return std::find(kMiddleCrossColumns.begin(), kMiddleCrossColumns.end(), from.x) !=
                   kMiddleCrossColumns.end();
        }
        return true;
    };

    for (int i = 0; i < kPoints; ++i) {
        PointInfo& point = points_[static_cast<std::size_t>(i)];
        point.pos = PosOf(i);
        point.isCampPoint = Contains(campPosList, point.pos);
        point.isTrainPoint = Contains(trainPosList, point.pos);
        point.isShellPoint = isShell(point.pos);
        // Zero is a real point index, so directions without a link need this explicit marker.
        point.byDir.fill(kNoPoint);
        if (point.isTrainPoint) trainMask |= Bit(i);
        if (point.isCampPoint) campMask |= Bit(i);
        if (point.isShellPoint) shellMask |= Bit(i);
        (point.pos.y < kHalfRows ? enemyHalf : selfHalf) |= Bit(i);
    }
    for (int i = 0; i < kPoints; ++i) {
        PointInfo& point = points_[static_cast<std::size_t>(i)];
        const ChessPos& pos = point.pos;
        const Order* order = &kDefaultOrder;
        if (point.isShellPoint) {
            order = &kShellOrder;
        } else {
            const auto diagonals = std::count_if(kDiagonals.begin(), kDiagonals.end(),
                                                 [&](ChessDir d) { return isLinked(pos, d); });
            const bool edgeColumn = pos.x == 0 || pos.x == kWidth - 1;
            // Checked before the diagonal count, so a missing vertical link decides the order:
            // (1,5) lacks Bottom at the gap. With both verticals, (0,3) reaches (1,2) and (1,4)
            // and takes the edge order, while (2,1) takes the inner one.
            if (!isLinked(pos, D::Top) || !isLinked(pos, D::Bottom)) {
                order = &kOneVerticalOrder;
            } else if (diagonals == 2) {
                order = edgeColumn ? &kEdgeTwoDiagonalsOrder : &kInnerTwoDiagonalsOrder;
            }
        }
        for (ChessDir dir : *order) {
            if (!isLinked(pos, dir)) continue;
            const int to = IndexOf(*pos.GetChessPosByDir(dir));
            // The list, the direction table and the mask describe the same links and must be
            // written together.
            point.links[point.linkCount++] = {dir, static_cast<std::int8_t>(to)};
            point.byDir[static_cast<std::size_t>(dir)] = static_cast<std::int8_t>(to);
            point.neighbours |= Bit(to);
        }
    }
}

}  // namespace rules
