#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/AStar.h"
#include "engine/Log.h"

namespace {

using Cell = std::pair<int, int>;  // (row X, column Y)

class AStarTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int r = 0; r < 13; ++r) {
            for (int c = 0; c < 5; ++c) map[r][c] = Node(r, c);
        }
    }

    Node* At(Cell cell) { return &map[cell.first][cell.second]; }

    // Blocks every node except the listed ones.
    void OnlyPassable(const std::vector<Cell>& open) {
        for (auto& row : map) {
            for (Node& n : row) n.isObstacle = true;
        }
        for (Cell c : open) At(c)->isObstacle = false;
    }

    std::vector<Cell> Path(Cell from, Cell to) {
        auto path = AStar::FindPath(map, At(from), At(to));
        EXPECT_TRUE(path.has_value());
        std::vector<Cell> cells;
        if (path) {
            for (const Node* n : *path) cells.emplace_back(n->X, n->Y);
        }
        return cells;
    }

    NodeMap map;
};

TEST_F(AStarTest, PathListsTheNodesBetweenFromTheEndBackward) {
    EXPECT_EQ(Path({1, 0}, {5, 0}), (std::vector<Cell>{{4, 0}, {3, 0}, {2, 0}}));
    EXPECT_EQ(Path({2, 2}, {2, 3}), std::vector<Cell>{}) << "neighbours";
    EXPECT_EQ(Path({12, 4}, {12, 1}), (std::vector<Cell>{{12, 2}, {12, 3}}));
}

TEST_F(AStarTest, TheGapRowCostsAStepAndOnlyItsOpenColumnsCross) {
    // The railway's shape: side lines, the four cross rows, the gap row open
    // at columns 0, 2 and 4.
    std::vector<Cell> open;
    for (int r = 1; r <= 11; ++r) open.push_back({r, 0}), open.push_back({r, 4});
    for (int r : {1, 5, 7, 11}) {
        for (int c = 1; c <= 3; ++c) open.push_back({r, c});
    }
    open.push_back({6, 2});
    OnlyPassable(open);
    EXPECT_EQ(Path({5, 0}, {8, 0}), (std::vector<Cell>{{7, 0}, {6, 0}}));
    // (5,2) reaches (7,1) round by column 2: the gap cell at column 1 is closed.
    EXPECT_EQ(Path({5, 2}, {7, 1}), (std::vector<Cell>{{7, 2}, {6, 2}}));
    // Two routes of equal length: the search stops when the end is first
    // discovered, which is from column 0 here.
    EXPECT_EQ(Path({5, 1}, {7, 1}), (std::vector<Cell>{{7, 0}, {6, 0}, {5, 0}}));
}

TEST_F(AStarTest, ObstaclesForceADetourOrLeaveNoRoute) {
    // A wall across row 3 with one opening at column 4.
    for (int c = 0; c < 4; ++c) At({3, c})->isObstacle = true;
    EXPECT_EQ(Path({2, 0}, {4, 0}),
              (std::vector<Cell>{
                  {4, 1}, {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 4}, {2, 3}, {2, 2}, {2, 1}}));

    At({3, 4})->isObstacle = true;
    const size_t cursor = engine::Log::Count();
    EXPECT_FALSE(AStar::FindPath(map, At({2, 0}), At({4, 0})).has_value());
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "选择的路线不通"));
}

TEST_F(AStarTest, ANodeFirstReachedTheLongWayIsReparented) {
    // From (4,1) to (8,0), rows 4-8 and columns 0-2 open except for the walls.
    // (6,2) is first discovered from (6,1), at the end of the way round by
    // column 0, and then reached sooner from (5,2): the route must take the
    // shorter way down column 2.
    const char* const kRows[] = {"...", ".#.", "...", "##.", "..."};
    std::vector<Cell> open;
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (kRows[r][c] == '.') open.push_back({4 + r, c});
        }
    }
    OnlyPassable(open);
    EXPECT_EQ(Path({4, 1}, {8, 0}),
              (std::vector<Cell>{{8, 1}, {8, 2}, {7, 2}, {6, 2}, {5, 2}, {4, 2}}));
}

TEST_F(AStarTest, ReusedNodesStillGiveTheRightRoute) {
    // A long search leaves parents and costs behind; the next search on the
    // same grid must not follow them.
    Path({0, 0}, {12, 4});
    EXPECT_EQ(Path({12, 4}, {9, 4}), (std::vector<Cell>{{10, 4}, {11, 4}}));
    EXPECT_EQ(Path({6, 2}, {6, 0}), (std::vector<Cell>{{6, 1}}));
}

TEST_F(AStarTest, SurroundNodesInTheirOrderInsideTheGridAndPassable) {
    auto cells = [](const std::vector<Node*>& nodes) {
        std::vector<Cell> out;
        for (const Node* n : nodes) out.emplace_back(n->X, n->Y);
        return out;
    };
    EXPECT_EQ(cells(AStar::GetSurroundNode(map, 5, 2)),
              (std::vector<Cell>{{4, 2}, {5, 1}, {6, 2}, {5, 3}}));
    EXPECT_EQ(cells(AStar::GetSurroundNode(map, 0, 0)), (std::vector<Cell>{{1, 0}, {0, 1}}));
    EXPECT_EQ(cells(AStar::GetSurroundNode(map, 12, 4)), (std::vector<Cell>{{11, 4}, {12, 3}}));
    At({5, 1})->isObstacle = true;
    EXPECT_EQ(cells(AStar::GetSurroundNode(map, 5, 2)),
              (std::vector<Cell>{{4, 2}, {6, 2}, {5, 3}}));
}

TEST_F(AStarTest, CostsAndTheCheapestNode) {
    Node* start = At({1, 1});
    Node* n = At({1, 2});
    n->parent = start;
    start->G = 3;
    AStar::GetF(n, At({4, 4}));
    EXPECT_EQ(n->H, 5);
    EXPECT_EQ(n->G, 4);
    EXPECT_EQ(n->F, 9);
    start->parent = nullptr;
    AStar::GetF(start, At({4, 4}));
    EXPECT_EQ(start->G, 0);
    EXPECT_EQ(start->F, 6);

    Node a(0, 0), b(0, 1), c(0, 2);
    a.F = 5;
    b.F = 3;
    c.F = 3;
    EXPECT_EQ(AStar::GetMinFOfList({&a, &b, &c}), &b) << "the first of equal costs";
    EXPECT_EQ(AStar::GetMinFOfList({}), nullptr);

    Node d(0, 3);
    d.H = 2;
    d.SetParent(&a, 7);
    EXPECT_EQ(d.parent, &a);
    EXPECT_EQ(d.F, 9);
}

}  // namespace
