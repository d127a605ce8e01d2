/*
 * Builds the 5-column, 12-row point graph without a scene and compares it with literal tables of
 * positions, flags and link orders. A marker function stands in for scene markers, so a fixture
 * graph is ready as soon as Build has run over it. Position lists and flags come first, then
 * links, then lookups and picking by world position. Order is part of what is compared, because
 * directions and positions are matched as sequences and not as sets. Row numbers grow towards
 * Bottom, so Top lowers y by one.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "battle/PointGraph.h"

namespace {

using D = ChessDir;

std::string Name(const ChessPos& p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// Joins the directions with single spaces, so comparing two results checks order as well as
// content and a failure prints both sequences. An empty list gives an empty string.
std::string Names(const std::vector<ChessDir>& dirs) {
    std::string s;
    for (ChessDir d : dirs) s += std::string(s.empty() ? "" : " ") + ToString(d);
    return s;
}

// Gives the direction that leads back along a link, which lets the mutual-link test ask a
// neighbour for its return link. None has no opposite and leaves the switch for the final return.
ChessDir Opposite(ChessDir d) {
    switch (d) {
        case D::Top:
            return D::Bottom;
        case D::Bottom:
            return D::Top;
        case D::Left:
            return D::Right;
        case D::Right:
            return D::Left;
        case D::TopLeft:
            return D::BottomRight;
        case D::BottomRight:
            return D::TopLeft;
        case D::TopRight:
            return D::BottomLeft;
        case D::BottomLeft:
            return D::TopRight;
        case D::None:
            break;
    }
    return D::None;
}

// The board's link directions, in link order, for every point.
struct LinkRow {
    // Points that share one direction sequence; a point belongs in exactly one row, and the
    // coverage count below fails otherwise.
    std::vector<ChessPos> points;
    std::vector<ChessDir> dirs;
};
// The sequences matter as much as the directions: (2,1) and (2,5) both list Left and Right before
// their remaining directions, while (1,1) lists Top and Bottom first. Adding or removing a link
// means changing the rows of both its ends and the total of 133 checked later.
const std::vector<LinkRow> kLinkTable = {
    {{{1, 2}, {3, 2}, {2, 3}, {1, 4}, {3, 4}, {1, 7}, {3, 7}, {2, 8}, {1, 9}, {3, 9}},
     {D::Top, D::TopLeft, D::TopRight, D::Left, D::Right, D::Bottom, D::BottomLeft,
      D::BottomRight}},
    {{{0, 3}, {0, 8}}, {D::Top, D::Bottom, D::TopRight, D::Right, D::BottomRight}},
    {{{4, 3}, {4, 8}}, {D::Top, D::Bottom, D::TopLeft, D::Left, D::BottomLeft}},
    {{{2, 2}, {2, 4}, {2, 7}, {2, 9}}, {D::Top, D::Bottom, D::Left, D::Right}},
    {{{2, 1}, {2, 6}}, {D::Top, D::Left, D::Right, D::Bottom, D::BottomLeft, D::BottomRight}},
    {{{2, 5}, {2, 10}}, {D::Top, D::Left, D::Right, D::Bottom, D::TopLeft, D::TopRight}},
    {{{1, 1}, {1, 3}, {1, 8}, {1, 10}, {3, 1}, {3, 3}, {3, 8}, {3, 10}},
     {D::Top, D::Bottom, D::Left, D::Right}},
    {{{0, 1}, {0, 6}}, {D::Top, D::Bottom, D::Right, D::BottomRight}},
    {{{0, 5}, {0, 10}}, {D::Top, D::Bottom, D::Right, D::TopRight}},
    {{{4, 1}, {4, 6}}, {D::Top, D::Bottom, D::Left, D::BottomLeft}},
    {{{4, 5}, {4, 10}}, {D::Top, D::Bottom, D::Left, D::TopLeft}},
    {{{0, 2}, {0, 4}, {0, 7}, {0, 9}}, {D::Top, D::Bottom, D::Right}},
    {{{4, 2}, {4, 4}, {4, 7}, {4, 9}}, {D::Top, D::Bottom, D::Left}},
    {{{1, 0}, {2, 0}, {3, 0}, {1, 6}, {3, 6}}, {D::Left, D::Right, D::Bottom}},
    {{{1, 5}, {3, 5}, {1, 11}, {2, 11}, {3, 11}}, {D::Left, D::Right, D::Top}},
    {{{0, 0}}, {D::Right, D::Bottom}},
    {{{4, 0}}, {D::Left, D::Bottom}},
    {{{0, 11}}, {D::Right, D::Top}},
    {{{4, 11}}, {D::Left, D::Top}},
};

// Markers 2 units apart on the x-z plane, at a height that picking ignores.
engine::Vector3 SpacedMarker(const ChessPos& p) {
    return {static_cast<float>(p.x) * 2.0f, 0.5f, static_cast<float>(p.y) * 2.0f};
}

class ChessBoardGraphTest : public ::testing::Test {
protected:
    void SetUp() override { graph.Build(SpacedMarker); }

    // Dereferences the lookup unchecked, so it takes only columns 0 to 4 and rows 0 to 11; an
    // off-board position would give a null pointer here.
    ChessPoint& At(int x, int y) { return *graph.GetChessPointByPos({x, y}); }

    PointGraph graph;
};

TEST_F(ChessBoardGraphTest, PositionListsInTheirOrder) {
    EXPECT_EQ(graph.shellPosList,
              (std::vector<ChessPos>{
                  {1, 2}, {3, 2}, {2, 3}, {1, 4}, {3, 4}, {1, 7}, {3, 7}, {2, 8}, {1, 9}, {3, 9}}));
    EXPECT_EQ(graph.campPosList, (std::vector<ChessPos>{{1, 0}, {3, 0}, {1, 11}, {3, 11}}));
    std::vector<ChessPos> train;
    // The side columns are listed whole before the cross rows, so the inner loop runs over columns
    // 1 to 3 and does not repeat a corner: 10 + 10 + 4 * 3 = 32 railway points.
    for (int y = 1; y <= 10; ++y) train.emplace_back(0, y);
    for (int y = 1; y <= 10; ++y) train.emplace_back(4, y);
    for (int y : {1, 5, 6, 10}) {
        for (int x = 1; x <= 3; ++x) train.emplace_back(x, y);
    }
    EXPECT_EQ(graph.trainPosList, train);
}

TEST_F(ChessBoardGraphTest, PointsCarryTheirFlagsAndMarkerPositions) {
    // R railway, C safe camp, H headquarters.
    const char* kBoard[] = {".H.H.", "RRRRR", "RC.CR", "R.C.R", "RC.CR", "RRRRR",
                            "RRRRR", "RC.CR", "R.C.R", "RC.CR", "RRRRR", ".H.H."};
    // The sizes are asserted rather than expected because the loops index straight into the lists.
    ASSERT_EQ(graph.chessPointList.size(), 12u);
    for (int y = 0; y < 12; ++y) {
        ASSERT_EQ(graph.chessPointList[static_cast<size_t>(y)].size(), 5u);
        for (int x = 0; x < 5; ++x) {
            const ChessPoint& p =
                *graph.chessPointList[static_cast<size_t>(y)][static_cast<size_t>(x)];
            // The strings are indexed row first, so kBoard[2][1] is the camp at (1,2). A dot means
            // that all three flags are false.
            const char cell = kBoard[y][x];
            EXPECT_TRUE(p.pos.IsEqual({x, y}));
            EXPECT_EQ(p.isTrainPoint, cell == 'R') << Name(p.pos);
            EXPECT_EQ(p.isShellPoint, cell == 'C') << Name(p.pos);
            EXPECT_EQ(p.isCampPoint, cell == 'H') << Name(p.pos);
            EXPECT_EQ(p.vec3, SpacedMarker({x, y})) << Name(p.pos);
            // The graph answers by position as well as through the point's own flags, and the two
            // must agree.
            EXPECT_EQ(graph.GetIsTrainPoint({x, y}), cell == 'R') << Name(p.pos);
            EXPECT_EQ(graph.GetIsShellPoint({x, y}), cell == 'C') << Name(p.pos);
            EXPECT_EQ(graph.GetIsCampPoint({x, y}), cell == 'H') << Name(p.pos);
        }
    }
}

TEST_F(ChessBoardGraphTest, EveryPointLinksInTheBoardsDirectionOrder) {
    std::map<std::pair<int, int>, int> covered;
    for (const LinkRow& row : kLinkTable) {
        for (const ChessPos& pos : row.points) {
            // Counts how often the table names a point: 60 distinct keys, each with count 1, show
            // that no point is left out or listed twice.
            ++covered[{pos.x, pos.y}];
            const ChessPoint& point = At(pos.x, pos.y);
            EXPECT_EQ(Names(graph.GetLinkChessDirList(point)), Names(row.dirs)) << Name(pos);

            std::vector<ChessDir> linked;
            // The direction list alone could be right while the stored links are not, so the links
            // are walked too, checking their order and that each neighbour sits one step away in
            // its direction.
            for (const auto& [dir, neighbour] : point.linkChessPoint) {
                linked.push_back(dir);
                ASSERT_NE(neighbour, nullptr) << Name(pos);
                EXPECT_EQ(neighbour->pos, *pos.GetChessPosByDir(dir))
                    << Name(pos) << " " << ToString(dir);
            }
            EXPECT_EQ(Names(linked), Names(row.dirs)) << Name(pos);
        }
    }
    EXPECT_EQ(covered.size(), 60u) << "the table covers each point once";
    for (const auto& [pos, count] : covered) EXPECT_EQ(count, 1);
}

TEST_F(ChessBoardGraphTest, LinksAreMutualAndNumber133) {
    // Each link is met once from either end, so 133 links give 266 ends.
    int ends = 0;
    for (const auto& row : graph.chessPointList) {
        for (const auto& point : row) {
            for (const auto& [dir, neighbour] : point->linkChessPoint) {
                ++ends;
                // Compares addresses, so the way back must lead to the same point object and not
                // merely to an equal position.
                EXPECT_EQ(neighbour->linkChessPoint.Get(Opposite(dir)), point.get())
                    << Name(point->pos) << " " << ToString(dir);
            }
        }
    }
    EXPECT_EQ(ends, 2 * 133);
}

TEST_F(ChessBoardGraphTest, OnlyThreeColumnsCrossTheMiddle) {
    EXPECT_FALSE(At(1, 5).linkChessPoint.Has(D::Bottom));
    EXPECT_FALSE(At(1, 6).linkChessPoint.Has(D::Top));
    EXPECT_FALSE(At(3, 5).linkChessPoint.Has(D::Bottom));
    // Rows 5 and 6 are joined in columns 0, 2 and 4, while columns 1 and 3 have a gap there.
    for (int x : {0, 2, 4}) {
        EXPECT_EQ(At(x, 5).linkChessPoint.Get(D::Bottom), &At(x, 6)) << x;
    }
    // Diagonal neighbours alone do not link: (2,2) touches no safe camp diagonally.
    EXPECT_FALSE(At(2, 2).linkChessPoint.Has(D::TopLeft));
    EXPECT_FALSE(At(2, 2).linkChessPoint.Has(D::BottomRight));
    // The diagonal exists because (1,2) is a safe camp; (2,1) itself is a railway point.
    EXPECT_EQ(At(2, 1).linkChessPoint.Get(D::BottomLeft), &At(1, 2));
}

TEST_F(ChessBoardGraphTest, LookupsOffTheBoardFindNothing) {
    // One step beyond each edge: left, right, above and below.
    for (ChessPos off : {ChessPos(-1, 0), ChessPos(5, 0), ChessPos(0, -1), ChessPos(0, 12)}) {
        EXPECT_EQ(graph.GetChessPointByPos(off), nullptr) << Name(off);
    }
    EXPECT_EQ(graph.GetChessPointByPos({4, 11}), graph.chessPointList[11][4].get());
    EXPECT_EQ(graph.GetChessPointByDir(At(0, 0), D::Top), nullptr);
    EXPECT_EQ(graph.GetChessPointByDir(At(4, 11), D::BottomRight), nullptr);
    EXPECT_EQ(graph.GetChessPointByDir(At(4, 11), D::TopLeft), &At(3, 10));
    EXPECT_EQ(graph.GetChessPointByDir(At(2, 2), D::None), nullptr);
}

// An unbuilt graph has no points to index, so both lookups must answer null without reading the
// lists.
TEST(ChessBoardGraphUnbuiltTest, LookupsBeforeBuildFindNothing) {
    PointGraph graph;
    EXPECT_EQ(graph.GetChessPointByPos({0, 0}), nullptr);
    EXPECT_EQ(graph.GetHitChessPoint({0, 0, 0}), nullptr);
}

// Links are raw pointers between points, so moving the graph must hand over the points without
// relocating them. The moved-from graph is not used afterwards.
TEST_F(ChessBoardGraphTest, PointersSurviveAMoveOfTheGraph) {
    ChessPoint* corner = &At(0, 0);
    PointGraph moved = std::move(graph);
    EXPECT_EQ(moved.GetChessPointByPos({0, 0}), corner);
    EXPECT_EQ(corner->linkChessPoint.Get(D::Right), moved.GetChessPointByPos({1, 0}));
}

TEST_F(ChessBoardGraphTest, PickingToleranceIsInclusive) {
    // A null expectation means that the position picks nothing.
    struct Case {
        engine::Vector3 world;
        const ChessPoint* expected;
    };
    // Markers at (x * 2, y * 2); (1,3) sits at (2, 6).
    const Case cases[] = {
        {{2.0f, 0.0f, 6.0f}, &At(1, 3)},
        {{2.0f, 40.0f, 6.0f}, &At(1, 3)},   // height ignored
        {{2.75f, 0.0f, 6.25f}, &At(1, 3)},  // within 1 of (2, 6) only
        {{-1.0f, 0.0f, -1.0f}, &At(0, 0)},  // exactly 1 away in x and z
        {{9.0f, 0.0f, 23.0f}, &At(4, 11)},
        {{-1.0625f, 0.0f, 0.0f}, nullptr},  // just beyond the tolerance
        {{0.0f, 0.0f, 23.0625f}, nullptr},
        {{11.0f, 0.0f, 0.0f}, nullptr},
    };
    // The tolerance holds for x and z separately: (-1,-1) is about 1.41 from the marker in a
    // straight line, yet it hits because neither axis is off by more than 1. The 1.0625 offsets
    // are exact in binary, so rounding cannot move them onto the limit.
    for (const Case& c : cases) {
        EXPECT_EQ(graph.GetHitChessPoint(c.world), c.expected)
            << c.world.x << "," << c.world.y << "," << c.world.z;
    }
}

TEST(ChessBoardGraphPickTest, TiesGoToTheLowerRowThenTheLowerColumn) {
    // Two pairs of overlapping markers, far from the rest; in each pair the
    // earlier point lies farther from the picked position.
    PointGraph graph;
    // Both markers of a pair lie within 1 of the picked position, at 0.9 and 0.1 per axis, so
    // choosing the nearest would give the other answer. The remaining points start at x = 100 and
    // cannot be hit.
    graph.Build([](const ChessPos& p) -> engine::Vector3 {
        if (p.IsEqual({1, 0})) return {10.9f, 0.0f, 10.9f};
        if (p.IsEqual({0, 1})) return {10.1f, 0.0f, 10.1f};
        if (p.IsEqual({2, 2})) return {20.9f, 0.0f, 20.9f};
        if (p.IsEqual({3, 2})) return {20.1f, 0.0f, 20.1f};
        return {100.0f + static_cast<float>(p.x) * 2.0f, 0.0f, static_cast<float>(p.y) * 2.0f};
    });
    // Row first: (1,0) beats (0,1) although its column is higher.
    EXPECT_EQ(graph.GetHitChessPoint({10.0f, 0.0f, 10.0f}), graph.GetChessPointByPos({1, 0}));
    // Same row: the lower column.
    EXPECT_EQ(graph.GetHitChessPoint({20.0f, 0.0f, 20.0f}), graph.GetChessPointByPos({2, 2}));
}

TEST(ChessBoardGraphPickTest, WithoutMarkerPositionsEveryPointSitsAtTheOrigin) {
    PointGraph graph;
    // With all 60 points at the origin they all match the position, and the first in row order,
    // (0,0), is taken.
    graph.Build();
    EXPECT_EQ(graph.GetHitChessPoint({0.5f, 0.0f, -0.5f}), graph.GetChessPointByPos({0, 0}));
}

}  // namespace
