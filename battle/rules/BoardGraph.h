#pragma once
// The board's point graph as the rules see it: 60 points numbered row by row
// (index = y * 5 + x, so index order is the grid order the rules scan in),
// their railway, headquarters and safe-camp flags, and the links between
// neighbours in the board's fixed link order. A constant table built at
// compile time: reading it costs no guard and no construction, and any number
// of board states and threads may read it.
#include <array>
#include <bit>
#include <cstdint>

#include "battle/rules/ChessPos.h"

namespace rules {

inline constexpr int kWidth = 5;
inline constexpr int kHeight = 12;
inline constexpr int kPoints = kWidth * kHeight;
// Rows 0-5 are the opponent's half, rows 6-11 the player's.
inline constexpr int kHalfRows = kHeight / 2;
inline constexpr std::int8_t kNoPoint = -1;

using Mask = std::uint64_t;

constexpr int IndexOf(int x, int y) { return y * kWidth + x; }
constexpr int IndexOf(const ChessPos& pos) { return IndexOf(pos.x, pos.y); }
constexpr ChessPos PosOf(int index) { return {index % kWidth, index / kWidth}; }
constexpr bool OnBoard(const ChessPos& pos) {
    return pos.x >= 0 && pos.x < kWidth && pos.y >= 0 && pos.y < kHeight;
}
constexpr Mask Bit(int index) { return Mask{1} << index; }
inline constexpr Mask kAllPoints = (Mask{1} << kPoints) - 1;

// The number of points in mask: the instruction where the build has it,
// else the bit-parallel sum (a call into the runtime costs more).
constexpr int Count(Mask m) {
#if defined(__POPCNT__) || defined(_MSC_VER)
    return std::popcount(m);
#else
    m = m - ((m >> 1) & 0x5555555555555555ull);
    m = (m & 0x3333333333333333ull) + ((m >> 2) & 0x3333333333333333ull);
    m = (m + (m >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<int>((m * 0x0101010101010101ull) >> 56);
#endif
}

struct Link {
    ChessDir dir = ChessDir::None;
    std::int8_t to = kNoPoint;
};

struct PointInfo {
    ChessPos pos;
    // The board's own names: a railway point, a headquarters ("camp"), a
    // safe camp ("shell").
    bool isTrainPoint = false;
    bool isCampPoint = false;
    bool isShellPoint = false;
    std::uint8_t linkCount = 0;
    // In link order; the reach lists and the looting search follow it.
    std::array<Link, 8> links{};
    // The neighbour in each direction (indexed by ChessDir), kNoPoint when
    // the point is not linked that way.
    std::array<std::int8_t, 9> byDir{};
    Mask neighbours = 0;
    // The linked railway points of a railway point (none elsewhere), as a
    // mask and in link order.
    Mask railNeighbours = 0;
    std::uint8_t railLinkCount = 0;
    std::array<Link, 4> railLinks{};
    // From a railway point, the straight line of railway points in each
    // direction (indexed by ChessDir), as far as the links and the railway
    // go; empty for the diagonals and off the railway.
    std::array<Mask, 9> rays{};
};

// The points linked to any point of m (the links are mutual, so this is
// also the set of points with a linked neighbour in m), by shifts: every
// orthogonal neighbour is linked but across the middle at columns 1 and 3,
// and the diagonals join a safe camp to its four corners.
constexpr Mask Dilate(Mask m, Mask safeCamps) {
    constexpr Mask column0 = [] {
        Mask c = 0;
        for (int y = 0; y < kHeight; ++y) c |= Bit(IndexOf(0, y));
        return c;
    }();
    constexpr Mask column4 = column0 << (kWidth - 1);
    // The two points of each half's edge of the middle that are not joined.
    constexpr Mask upperGap = Bit(IndexOf(1, kHalfRows - 1)) | Bit(IndexOf(3, kHalfRows - 1));
    constexpr Mask lowerGap = upperGap << kWidth;
    const Mask orthogonal = ((m & ~column0) >> 1) | ((m & ~column4) << 1) |
                            ((m & ~lowerGap) >> kWidth) | ((m & ~upperGap) << kWidth);
    const auto diagonal = [](Mask d) {
        return ((d & ~column0) >> (kWidth + 1)) | ((d & ~column4) >> (kWidth - 1)) |
               ((d & ~column0) << (kWidth - 1)) | ((d & ~column4) << (kWidth + 1));
    };
    return (orthogonal | diagonal(m & safeCamps) | (diagonal(m) & safeCamps)) & kAllPoints;
}

class BoardGraph {
public:
    // The one graph.
    static const BoardGraph& Get();

    constexpr const PointInfo& operator[](int index) const {
        return points_[static_cast<unsigned>(index)];
    }
    constexpr int Neighbour(int index, ChessDir dir) const {
        return (*this)[index].byDir[static_cast<unsigned>(dir)];
    }

    // The points of each kind as masks: the 32 railway points, the 4
    // headquarters (where nothing moves), the 10 safe camps (where nothing
    // is attacked).
    Mask railwayMask = 0;
    Mask headquartersMask = 0;
    Mask safeCampMask = 0;
    // The 30 points of each half, by side (ChessSide::Self rows 6-11, any
    // other side rows 0-5).
    Mask selfHalf = 0;
    Mask enemyHalf = 0;

    // The position lists in the order the board fills them.
    std::array<ChessPos, 10> shellPosList{};
    std::array<ChessPos, 4> campPosList{};
    std::array<ChessPos, 32> trainPosList{};

    BoardGraph(const BoardGraph&) = delete;
    BoardGraph& operator=(const BoardGraph&) = delete;

    // Builds the table; only the one constant below is built.
    constexpr BoardGraph();

private:
    std::array<PointInfo, kPoints> points_{};
};

namespace graph_detail {

using D = ChessDir;
using Order = std::array<ChessDir, 8>;

// Link orders. Reach lists follow link order and the opponent picks from
// them, so these orders are part of the game's behaviour and must not change.
inline constexpr Order kSafeCampOrder = {D::Top,   D::TopLeft, D::TopRight,   D::Left,
                                         D::Right, D::Bottom,  D::BottomLeft, D::BottomRight};
// Points missing one vertical link: the back rows and the two sides of the
// middle gap.
inline constexpr Order kOneVerticalOrder = {D::Left,    D::Right,    D::Top,        D::Bottom,
                                            D::TopLeft, D::TopRight, D::BottomLeft, D::BottomRight};
// Side-column points between two safe camps.
inline constexpr Order kEdgeTwoDiagonalsOrder = {D::Top,  D::Bottom, D::TopLeft,    D::TopRight,
                                                 D::Left, D::Right,  D::BottomLeft, D::BottomRight};
// Inner points between two safe camps.
inline constexpr Order kInnerTwoDiagonalsOrder = {
    D::Top, D::Left, D::Right, D::Bottom, D::TopLeft, D::TopRight, D::BottomLeft, D::BottomRight};
inline constexpr Order kDefaultOrder = {D::Top,     D::Bottom,   D::Left,       D::Right,
                                        D::TopLeft, D::TopRight, D::BottomLeft, D::BottomRight};

inline constexpr std::array<ChessDir, 4> kDiagonals = {D::TopLeft, D::TopRight, D::BottomLeft,
                                                       D::BottomRight};
// The rows that the railway crosses from side line to side line.
inline constexpr std::array<int, 4> kRailwayRows = {1, 5, 6, 10};

constexpr bool IsDiagonal(ChessDir dir) {
    for (ChessDir d : kDiagonals) {
        if (d == dir) return true;
    }
    return false;
}

// The step of each direction, as ChessPos::GetChessPosByDir makes it.
constexpr ChessPos Step(const ChessPos& p, ChessDir dir) {
    switch (dir) {
        case D::Top:
            return {p.x, p.y - 1};
        case D::TopLeft:
            return {p.x - 1, p.y - 1};
        case D::TopRight:
            return {p.x + 1, p.y - 1};
        case D::Left:
            return {p.x - 1, p.y};
        case D::Right:
            return {p.x + 1, p.y};
        case D::Bottom:
            return {p.x, p.y + 1};
        case D::BottomLeft:
            return {p.x - 1, p.y + 1};
        case D::BottomRight:
            return {p.x + 1, p.y + 1};
        case D::None:
            break;
    }
    return {-1, -1};
}

template <std::size_t N>
constexpr bool Contains(const std::array<ChessPos, N>& list, const ChessPos& pos) {
    for (const ChessPos& p : list) {
        if (p == pos) return true;
    }
    return false;
}

}  // namespace graph_detail

constexpr BoardGraph::BoardGraph() {
    using namespace graph_detail;
    shellPosList = {
        {{1, 2}, {3, 2}, {2, 3}, {1, 4}, {3, 4}, {1, 7}, {3, 7}, {2, 8}, {1, 9}, {3, 9}}};
    campPosList = {{{1, 0}, {3, 0}, {1, 11}, {3, 11}}};
    std::size_t n = 0;
    for (int x : {0, 4}) {
        for (int y = 1; y <= 10; ++y) trainPosList[n++] = {x, y};
    }
    for (int y : kRailwayRows) {
        for (int x = 1; x <= 3; ++x) trainPosList[n++] = {x, y};
    }

    const auto isSafeCamp = [&](const ChessPos& p) { return Contains(shellPosList, p); };
    const auto isLinked = [&](const ChessPos& from, ChessDir dir) {
        const ChessPos to = Step(from, dir);
        if (!OnBoard(to)) return false;
        if (IsDiagonal(dir)) return isSafeCamp(from) || isSafeCamp(to);
        // Between the two halves only columns 0, 2 and 4 are joined.
        if (from.y != to.y && (from.y < to.y ? from.y : to.y) == kHalfRows - 1) {
            return from.x == 0 || from.x == 2 || from.x == 4;
        }
        return true;
    };

    for (int i = 0; i < kPoints; ++i) {
        PointInfo& point = points_[static_cast<std::size_t>(i)];
        point.pos = PosOf(i);
        point.isCampPoint = Contains(campPosList, point.pos);
        point.isTrainPoint = Contains(trainPosList, point.pos);
        point.isShellPoint = isSafeCamp(point.pos);
        point.byDir.fill(kNoPoint);
        if (point.isTrainPoint) railwayMask |= Bit(i);
        if (point.isCampPoint) headquartersMask |= Bit(i);
        if (point.isShellPoint) safeCampMask |= Bit(i);
        if (point.pos.y < kHalfRows) {
            enemyHalf |= Bit(i);
        } else {
            selfHalf |= Bit(i);
        }
    }
    for (int i = 0; i < kPoints; ++i) {
        PointInfo& point = points_[static_cast<std::size_t>(i)];
        const ChessPos pos = point.pos;
        const Order* order = &kDefaultOrder;
        if (point.isShellPoint) {
            order = &kSafeCampOrder;
        } else {
            int diagonals = 0;
            for (ChessDir d : kDiagonals) diagonals += isLinked(pos, d) ? 1 : 0;
            const bool edgeColumn = pos.x == 0 || pos.x == kWidth - 1;
            if (!isLinked(pos, D::Top) || !isLinked(pos, D::Bottom)) {
                order = &kOneVerticalOrder;
            } else if (diagonals == 2) {
                order = edgeColumn ? &kEdgeTwoDiagonalsOrder : &kInnerTwoDiagonalsOrder;
            }
        }
        for (ChessDir dir : *order) {
            if (!isLinked(pos, dir)) continue;
            const int to = IndexOf(Step(pos, dir));
            point.links[point.linkCount++] = {dir, static_cast<std::int8_t>(to)};
            point.byDir[static_cast<std::size_t>(dir)] = static_cast<std::int8_t>(to);
            point.neighbours |= Bit(to);
        }
    }
    for (int i = 0; i < kPoints; ++i) {
        PointInfo& point = points_[static_cast<std::size_t>(i)];
        if (!point.isTrainPoint) continue;
        point.railNeighbours = point.neighbours & railwayMask;
        for (unsigned l = 0; l < point.linkCount; ++l) {
            if (railwayMask & Bit(point.links[l].to))
                point.railLinks[point.railLinkCount++] = point.links[l];
        }
    }
    for (int i = 0; i < kPoints; ++i) {
        PointInfo& point = points_[static_cast<std::size_t>(i)];
        if (!point.isTrainPoint) continue;
        for (ChessDir dir : {D::Top, D::Bottom, D::Left, D::Right}) {
            Mask ray = 0;
            for (int next = Neighbour(i, dir); next != kNoPoint && (railwayMask & Bit(next));
                 next = Neighbour(next, dir)) {
                ray |= Bit(next);
            }
            point.rays[static_cast<std::size_t>(dir)] = ray;
        }
    }
}

// The one graph, a compile-time constant.
inline constexpr BoardGraph kBoardGraph{};

inline const BoardGraph& BoardGraph::Get() { return kBoardGraph; }

}  // namespace rules
