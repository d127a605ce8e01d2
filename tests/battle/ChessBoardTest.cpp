/*
 * Runs a ChessBoard on a bare scene of markers and checks its rules from reach to drawing: where a
 * piece may go, the path it walks, how armies are placed, how pieces look and how reach markers
 * are reused. The fixture loads the scene, builds the path nodes and points, and leaves an empty
 * piece grid for each test to fill. Reach and walk positions are kept in tables and compared as
 * text, so the order of points counts. A walk depends on board state set in sequence: start, reach
 * and target, then obstacles, then the path. Table-driven tests call SetUp again for a fresh board
 * wherever one case could disturb the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/ChessBoard.h"
#include "engine/App.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/World3D.h"
#include "scenes/Scenes.h"
#include "services/DataManager.h"
#include "services/EventManager.h"

namespace {

using ID = ChessID;
using Side = ChessSide;

constexpr Side S = Side::Self;
constexpr Side E = Side::Enemy;

struct Piece {
    ID id;
    Side side;
    int x, y;
};

// Writes points as "(x,y)" separated by spaces, so one string comparison checks content, order and
// repeats and prints both lists on failure. The overload below does the same for plain positions,
// which lets the tables avoid pointers to a board.
std::string Names(const std::vector<ChessPoint*>& points) {
    std::string s;
    for (const ChessPoint* p : points) {
        s += (s.empty() ? "" : " ") + engine::Format("({0},{1})", p->pos.x, p->pos.y);
    }
    return s;
}

std::string Names(const std::vector<ChessPos>& positions) {
    std::string s;
    for (const ChessPos& p : positions)
        s += (s.empty() ? "" : " ") + engine::Format("({0},{1})", p.x, p.y);
    return s;
}

// Spaces markers 3 units apart on the x-z plane; (2,11) stands at (6, 0, 33). Tests reuse it to
// predict where pieces and reach markers must appear.
engine::Vector3 MarkerPosition(int x, int y) {
    return {static_cast<float>(x) * 3.0f, 0.0f, static_cast<float>(y) * 3.0f};
}

}  // namespace

// A board on a bare scene of 60 markers, built without placing any army, so
// each test sets up its own position.
class ChessBoardTest : public ::testing::Test {
protected:
    // Also called from inside tests that loop over cases, so it must leave nothing of the previous
    // board behind. Pointers taken from the earlier board, its points or its pieces must not be
    // used after a repeated call.
    void SetUp() override {
        engine::App::Reset();
        EventManager::Clear();
        RegisterBattleScene();
        engine::SceneManager::Register("Test/BoardMarkers", [](engine::Scene& scene) {
            engine::GameObject& points = scene.CreateObject("Point");
            for (int y = 0; y < 12; ++y) {
                for (int x = 0; x < 5; ++x) {
                    // Names carry the column before the row, as in Point_3_11 for column 3 and row
                    // 11; BuildChessPoints finds the markers by these names.
                    points.AddChild(engine::Format("Point_{0}_{1}", x, y)).transform.localPosition =
                        MarkerPosition(x, y);
                }
            }
        });
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Test/BoardMarkers"));
        board =
            engine::SceneManager::Active().CreateObject("ChessBoard").AddComponent<ChessBoard>();
        board->enabled = false;  // no start-up: each test sets its own position
        // With start-up off, the nodes, the points and the grid have to be set up by hand before a
        // piece is added.
        board->InitAStarNodeArray();
        board->BuildChessPoints();
        // Twelve rows of five empty cells, indexed row first: the piece at (x,y) is in
        // chessRoleList[y][x].
        board->chessRoleList.assign(12, ChessRoleRow(5));
    }

    void TearDown() override {
        // The layout list sits in a shared instance that placement tests overwrite, so it is reset
        // to keep those layouts out of later tests.
        DataManager::Instance().Reset();
        engine::App::Reset();
    }

    ChessPoint* P(int x, int y) { return board->GetChessPointByPos({x, y}); }

    // Adds the piece face up and enters it in the grid, where the reach search sees it as a friend
    // or foe.
    ChessRole* Put(const Piece& piece) {
        return board->AddChessRole(piece.id, piece.side, P(piece.x, piece.y), false);
    }

    // The mover first, then the other pieces.
    ChessRole* Setup(const std::vector<Piece>& pieces) {
        // The first piece listed becomes the mover, whichever side it is on; an empty list returns
        // null.
        ChessRole* mover = nullptr;
        for (const Piece& p : pieces) {
            ChessRole* role = Put(p);
            if (mover == nullptr) mover = role;
        }
        return mover;
    }

    // The walk of mover to target as the turn flow makes it: reach, target,
    // obstacles, path.
    std::vector<ChessPoint*> Walk(ChessRole* mover, ChessPos target) {
        // The obstacle step reads the start, the reach and the target, so all three are set before
        // it, and the path step then searches the nodes it has marked. The reach must be computed
        // for this mover first, because a railway point outside it counts as blocked.
        board->startPoint = mover->point;
        board->canReachPointList = board->GetChessRoleCanReachPoint(*mover);
        board->targetPoint = P(target.x, target.y);
        board->UpdateAStarNodeIsObstacle();
        board->UpdateWalkPointList();
        return board->walkPointList;
    }

    // These wrappers let test bodies run single board steps. TEST_F derives a new class for each
    // test, and friendship granted to a fixture would not pass on to such a class.
    ChessBoard::Layout BoardLayout() const { return board->GetChessBoardLayout(); }
    void UpdateObstacles() { board->UpdateAStarNodeIsObstacle(); }
    void UpdateWalk() { board->UpdateWalkPointList(); }
    void InitPool() { board->InitPool(); }
    void BuildChessPoints() { board->BuildChessPoints(); }

    // Owned by the scene and not by the fixture; a repeated SetUp points it at a new board.
    ChessBoard* board = nullptr;
};

namespace {

// ---- reach: golden positions

struct ReachCase {
    const char* name;
    std::vector<Piece> pieces;    // the mover first
    std::vector<ChessPos> reach;  // in the order the board lists them
};

// Straight runs follow link order, and road steps come after them. For the platoon leader on
// (0,6), the run up goes to (0,1), the run down ends at (0,8) before the friend on (0,9), and the
// run right ends on the foe at (3,6), so the foe behind it on (4,6) is out of reach. The road step
// to camp (1,7) comes last. An engineer lists its road steps first instead.
const std::vector<ReachCase> kReachCases = {
    {"landmine never moves", {{ID::DiLei, S, 0, 7}}, {}},
    {"flag never moves", {{ID::JunQi, S, 2, 9}}, {}},
    {"a piece on a headquarters never moves", {{ID::SiLing, S, 3, 11}}, {}},
    {"camps: an empty one is entered, a held one is safe",
     {{ID::PaiZhang, S, 2, 9},
      {ID::SiLing, E, 1, 9},
      {ID::GongBing, E, 2, 10},
      {ID::LvZhang, S, 3, 9}},
     {{2, 8}, {2, 10}}},
    {"headquarters: an empty one is entered, a held one attacked",
     {{ID::LianZhang, S, 2, 0}, {ID::JunQi, E, 1, 0}, {ID::TuanZhang, S, 2, 1}},
     {{1, 0}, {3, 0}}},
    {"platoon leader on the corner of the railway: two straight runs, then roads",
     {{ID::PaiZhang, S, 0, 1}},
     {{0, 2},
      {0, 3},
      {0, 4},
      {0, 5},
      {0, 6},
      {0, 7},
      {0, 8},
      {0, 9},
      {0, 10},
      {1, 1},
      {2, 1},
      {3, 1},
      {4, 1},
      {0, 0},
      {1, 2}}},
    {"a run stops before a friend and on the first foe",
     {{ID::PaiZhang, S, 0, 6},
      {ID::YingZhang, S, 0, 9},
      {ID::GongBing, E, 3, 6},
      {ID::SiLing, E, 4, 6}},
     {{0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 7}, {0, 8}, {1, 6}, {2, 6}, {3, 6}, {1, 7}}},
    {"no link from (1,5) to (1,6)",
     {{ID::ShiZhang, E, 1, 5}},
     {{0, 5}, {2, 5}, {3, 5}, {4, 5}, {1, 4}}},
    {"(2,5) crosses to (2,6) by rail",
     {{ID::JunZhang, S, 2, 5}},
     {{1, 5}, {0, 5}, {3, 5}, {4, 5}, {2, 6}, {2, 4}, {1, 4}, {3, 4}}},
    {"engineer: roads first, then rails up to the first foe",
     {{ID::GongBing, S, 4, 10}, {ID::PaiZhang, S, 3, 10}, {ID::ZhaDan, E, 4, 6}},
     {{4, 9}, {4, 11}, {3, 9}, {4, 8}, {4, 7}, {4, 6}}},
    {"engineer: a foe next to the start is attacked, a friend blocks",
     {{ID::GongBing, E, 0, 5},
      {ID::LianZhang, S, 0, 6},
      {ID::DiLei, E, 0, 4},
      {ID::PaiZhang, E, 1, 5}},
     {{0, 6}, {1, 4}}},
    {"a road piece off the railway", {{ID::TuanZhang, S, 2, 9}}, {{2, 8}, {2, 10}, {1, 9}, {3, 9}}},
    {"a piece in a safe camp walks every way but onto a held camp or a friend",
     {{ID::YingZhang, S, 2, 8}, {ID::GongBing, E, 1, 7}, {ID::GongBing, S, 3, 9}},
     {{2, 7}, {3, 7}, {1, 8}, {3, 8}, {2, 9}, {1, 9}}},
};

TEST_F(ChessBoardTest, ReachOfGoldenPositions) {
    for (const ReachCase& c : kReachCases) {
        SCOPED_TRACE(c.name);
        // Clears the pieces of the previous case, which would otherwise block or extend this one's
        // reach.
        SetUp();
        ChessRole* mover = Setup(c.pieces);
        EXPECT_EQ(Names(board->GetChessRoleCanReachPoint(*mover)), Names(c.reach));
    }
}

TEST_F(ChessBoardTest, EngineerOnAnEmptyRailwayReachesEveryRailwayPoint) {
    ChessRole* engineer = Put({ID::GongBing, S, 0, 1});
    const auto reach = board->GetChessRoleCanReachPoint(*engineer);
    // Road steps in link order, then the depth-first railway search: down
    // the side line, along row 10, up the other side line, back along row 1,
    // then what is left of rows 5 and 6.
    const std::vector<ChessPos> order = {
        {0, 0}, {0, 2}, {1, 1},  {1, 2},  {0, 3},  {0, 4},  {0, 5},  {0, 6}, {0, 7},
        {0, 8}, {0, 9}, {0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 10}, {4, 9}, {4, 8},
        {4, 7}, {4, 6}, {4, 5},  {4, 4},  {4, 3},  {4, 2},  {4, 1},  {3, 1}, {2, 1},
        {3, 5}, {2, 5}, {1, 5},  {2, 6},  {1, 6},  {3, 6}};
    // Row 1 ends at (2,1) on the way back because (1,1) was already listed as a road step. The
    // search then returns to (4,5), takes row 5 leftwards, and crosses at (2,5) to pick up (2,6),
    // (1,6) and (3,6).
    EXPECT_EQ(Names(reach), Names(order));

    // Builds the same set independently of search order: the 32 railway points without the start,
    // plus the two road points (0,0) and (1,2), make 33.
    std::vector<ChessPoint*> expected = {P(0, 0), P(1, 2)};
    for (const ChessPos& pos : board->trainPosList) {
        if (!pos.IsEqual({0, 1})) expected.push_back(P(pos.x, pos.y));
    }
    // Sorts by row and then by column, so the comparison no longer depends on the order of the
    // search.
    auto sorted = [](std::vector<ChessPoint*> v) {
        std::sort(v.begin(), v.end(), [](const ChessPoint* a, const ChessPoint* b) {
            return a->pos.y != b->pos.y ? a->pos.y < b->pos.y : a->pos.x < b->pos.x;
        });
        return v;
    };
    EXPECT_EQ(Names(sorted(reach)), Names(sorted(expected)));
    EXPECT_EQ(reach.size(), expected.size()) << "no repeats";
}

TEST_F(ChessBoardTest, AMissingMarkerIsNamedAndItsPointSitsAtTheOrigin) {
    // Destroyed at once, so the marker is already gone when the points are rebuilt in the same
    // frame.
    engine::DestroyImmediate(engine::GameObject::FindGlobal("/Point/Point_3_11"));
    // Remembers the current end of the log, so a matching message from before the rebuild cannot
    // satisfy the check.
    const size_t cursor = engine::Log::Count();
    BuildChessPoints();
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "Point/Point_3_11"));
    EXPECT_EQ(P(3, 11)->vec3, engine::Vector3{});
    // One missing marker must not shift or clear the position of the point beside it.
    EXPECT_EQ(P(2, 11)->vec3, MarkerPosition(2, 11));
}

TEST_F(ChessBoardTest, PlatoonLeaderCannotTurnOnTheRailway) {
    ChessRole* mover = Put({ID::PaiZhang, S, 0, 1});
    const auto reach = board->GetChessRoleCanReachPoint(*mover);
    // (4,1) is the end of the straight run along row 1, while (4,2) would need a turn down the
    // side line there. A count of exactly 1 also rules out a repeated entry.
    EXPECT_EQ(std::count(reach.begin(), reach.end(), P(4, 2)), 0);
    EXPECT_EQ(std::count(reach.begin(), reach.end(), P(4, 1)), 1);
}

TEST_F(ChessBoardTest, ReachReadsTheGridAndChangesNothing) {
    ChessRole* mover = Put({ID::PaiZhang, S, 0, 1});
    ChessRole* blocker = Put({ID::LianZhang, S, 0, 3});
    // The friend on (0,3) cuts the run down to (0,2) alone, while the run along row 1 and the two
    // road steps are unaffected.
    EXPECT_EQ(Names(board->GetChessRoleCanReachPoint(*mover)),
              "(0,2) (1,1) (2,1) (3,1) (4,1) (0,0) (1,2)");
    // A piece that has left the board no longer blocks.
    board->KillChessRole(blocker->point);
    // With the blocker gone the full reach is back: 9 points down the side line, 4 along row 1 and
    // 2 by road.
    EXPECT_EQ(board->GetChessRoleCanReachPoint(*mover).size(), 15u);
    // The query returns its list without storing it on the board; a caller that wants to walk has
    // to assign it, as Walk does.
    EXPECT_TRUE(board->canReachPointList.empty());
}

// ---- walk paths

struct WalkCase {
    const char* name;
    std::vector<Piece> pieces;  // the mover first
    // Has to be within the mover's reach, since Walk only opens nodes for that reach and the two
    // ends.
    ChessPos target;
    // Leaves out the start and ends on the target.
    std::vector<ChessPos> walk;
};

// A foe in reach is an end point, not a way through. From (0,1) to (0,5) the side line would take
// 4 steps, but the foe on (0,3) blocks it, so the engineer walks 12 steps by row 1, column 4 and
// row 5. When the foe is itself the target, as on (4,6), its node is open and the walk ends there.
const std::vector<WalkCase> kWalkCases = {
    {"road step off the railway walks straight there", {{ID::PaiZhang, S, 0, 1}}, {0, 0}, {{0, 0}}},
    {"road step into a camp", {{ID::PaiZhang, S, 0, 3}}, {1, 2}, {{1, 2}}},
    {"rail run down a side line", {{ID::PaiZhang, S, 0, 1}}, {0, 4}, {{0, 2}, {0, 3}, {0, 4}}},
    {"across the middle the gap is not walked",
     {{ID::PaiZhang, S, 0, 4}},
     {0, 7},
     {{0, 5}, {0, 6}, {0, 7}}},
    {"(2,5) to (2,6) is one step", {{ID::JunZhang, S, 2, 5}}, {2, 6}, {{2, 6}}},
    {"engineer turns the corner",
     {{ID::GongBing, S, 0, 1}},
     {4, 3},
     {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}},
    {"engineer crosses by the middle column",
     {{ID::GongBing, S, 3, 5}},
     {1, 6},
     {{2, 5}, {2, 6}, {1, 6}}},
    {"engineer goes round a friend",
     {{ID::GongBing, S, 0, 1}, {ID::PaiZhang, S, 2, 1}},
     {4, 1},
     {{0, 2},
      {0, 3},
      {0, 4},
      {0, 5},
      {1, 5},
      {2, 5},
      {3, 5},
      {4, 5},
      {4, 4},
      {4, 3},
      {4, 2},
      {4, 1}}},
    {"engineer attacks at the end of the run",
     {{ID::GongBing, S, 4, 10}, {ID::PaiZhang, S, 3, 10}, {ID::ZhaDan, E, 4, 6}},
     {4, 6},
     {{4, 9}, {4, 8}, {4, 7}, {4, 6}}},
    {"engineer goes round a foe it could attack",
     {{ID::GongBing, S, 0, 1}, {ID::PaiZhang, E, 0, 3}},
     {0, 5},
     {{1, 1},
      {2, 1},
      {3, 1},
      {4, 1},
      {4, 2},
      {4, 3},
      {4, 4},
      {4, 5},
      {3, 5},
      {2, 5},
      {1, 5},
      {0, 5}}},
    {"a rail run ending on a foe",
     {{ID::SiLing, E, 4, 1}, {ID::GongBing, S, 1, 1}},
     {1, 1},
     {{3, 1}, {2, 1}, {1, 1}}},
};

TEST_F(ChessBoardTest, WalkPathsOfGoldenMoves) {
    for (const WalkCase& c : kWalkCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ChessRole* mover = Setup(c.pieces);
        EXPECT_EQ(Names(Walk(mover, c.target)), Names(c.walk));
        // Making the path empties the stored reach, so another walk needs the reach worked out
        // again.
        EXPECT_TRUE(board->canReachPointList.empty()) << "the reach is used up";
    }
}

TEST_F(ChessBoardTest, ObstaclesOfAMove) {
    ChessRole* mover = Put({ID::PaiZhang, S, 0, 1});
    // Goes through the first half of a walk by hand and stops before the path step, so the node
    // flags can be examined.
    board->startPoint = mover->point;
    board->canReachPointList = board->GetChessRoleCanReachPoint(*mover);
    board->targetPoint = P(0, 4);
    UpdateObstacles();
    // Takes the row before the column, the reverse of P. Node rows 0 to 5 match the board, row 6
    // is the gap in the middle, and board rows 6 to 11 lie one lower, so board row 7 is node row
    // 8.
    auto open = [&](int row, int column) { return !board->nodeMap[row][column].isObstacle; };
    EXPECT_TRUE(open(1, 0)) << "start";
    EXPECT_TRUE(open(4, 0)) << "target";
    EXPECT_TRUE(open(8, 0)) << "an empty railway point in reach, board row 7";
    EXPECT_TRUE(open(1, 4));
    // A road step needs no railway path, so being in reach does not open its node.
    EXPECT_FALSE(open(0, 0)) << "in reach but off the railway";
    EXPECT_FALSE(open(2, 1)) << "a safe camp";
    EXPECT_FALSE(open(5, 2)) << "railway, out of reach";
    // The gap row is open in columns 0, 2 and 4, where the two halves are linked, and closed in
    // columns 1 and 3, so a path cannot cross there.
    EXPECT_TRUE(open(6, 0));
    EXPECT_FALSE(open(6, 1));
    EXPECT_TRUE(open(6, 2));
    EXPECT_FALSE(open(6, 3));
    EXPECT_TRUE(open(6, 4));
}

TEST_F(ChessBoardTest, WithoutARouteTheWalkGoesStraightToTheTarget) {
    ChessRole* mover = Put({ID::PaiZhang, S, 0, 1});
    board->startPoint = mover->point;
    // With no reach stored, the railway points between start and target stay blocked and the
    // search cannot succeed.
    board->canReachPointList.clear();
    board->targetPoint = P(4, 10);
    UpdateObstacles();
    const size_t cursor = engine::Log::Count();
    UpdateWalk();
    // The walk still gets the target as its single step, so the piece has somewhere to go even
    // when no route is found; the log records the failure.
    EXPECT_EQ(Names(board->walkPointList), "(4,10)");
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "选择的路线不通"));
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "可走的点数量0"));
}

// ---- placement

// A layout in the army's own view: row 0 is the front, row 5 the back row
// with the headquarters at columns 1 and 3. Two flags, so the record of the
// last one placed shows.
const DataManager::Layout kLayoutA = {
    {2, 3, 10, 4, 5},   //
    {6, 0, 7, 0, 8},    //
    {9, 1, 0, 1, 12},   //
    {11, 0, 3, 0, 2},   //
    {1, 11, 4, 11, 5},  //
    {6, 10, 7, 12, 0},
};
// Differs from the first layout in each row, so any single row shows which of the two was drawn.
const DataManager::Layout kLayoutB = {
    {9, 8, 7, 6, 5},    //
    {4, 0, 3, 0, 2},    //
    {1, 12, 0, 12, 1},  //
    {11, 0, 2, 0, 3},   //
    {4, 5, 6, 7, 8},    //
    {1, 10, 11, 2, 3},
};

TEST_F(ChessBoardTest, PlacementMirrorsTheOpponentFrontToBackOnly) {
    // With a single layout both halves must draw it, which makes the result independent of the
    // random numbers.
    DataManager::Instance().layoutList = {kLayoutA};
    board->PlaceChessRole();
    ASSERT_EQ(board->chessRoleList.size(), 12u);
    for (int y = 0; y < 12; ++y) {
        ASSERT_EQ(board->chessRoleList[static_cast<size_t>(y)].size(), 5u);
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(engine::Format("({0},{1})", x, y));
            // The opponent's rows are reversed and the player's are only shifted: layout row 0
            // lands on board rows 5 and 6, and layout row 5 on rows 0 and 11. Columns stay as they
            // are, so the piece at layout column 1 stands in column 1 for both armies.
            const int k = y <= 5 ? kLayoutA[static_cast<size_t>(5 - y)][static_cast<size_t>(x)]
                                 : kLayoutA[static_cast<size_t>(y - 6)][static_cast<size_t>(x)];
            ChessRole* role =
                board->chessRoleList[static_cast<size_t>(y)][static_cast<size_t>(x)].Get();
            // Zero marks an empty cell, and other values are the number of the piece's kind.
            if (k == 0) {
                EXPECT_EQ(role, nullptr);
                continue;
            }
            ASSERT_NE(role, nullptr);
            EXPECT_EQ(static_cast<int>(role->id), k);
            EXPECT_EQ(role->point, P(x, y));
            EXPECT_EQ(role->gameObject().WorldPosition(), MarkerPosition(x, y));
            if (y <= 5) {
                EXPECT_EQ(role->side, E);
                // Opponent pieces start hidden, so the object carries the neutral model's name
                // while the id still holds the real kind.
                EXPECT_TRUE(role->isHide);
                EXPECT_EQ(role->faceDir, ChessDir::Bottom);
                EXPECT_EQ(role->gameObject().name(), "UnKnow");
                EXPECT_EQ(role->gameObject().transform.localEulerAngles.y, 0.0f);
            } else {
                EXPECT_EQ(role->side, S);
                EXPECT_FALSE(role->isHide);
                EXPECT_EQ(role->faceDir, ChessDir::Top);
                EXPECT_EQ(role->gameObject().name(), ToString(role->id));
                EXPECT_EQ(role->gameObject().transform.localEulerAngles.y, 180.0f);
            }
        }
    }
    // Flags at layout (2,0) and (1,5): board rows 5 and 0 for the opponent,
    // 6 and 11 for the player. The last one placed in each half is recorded.
    ASSERT_TRUE(board->enemyFlag);
    ASSERT_TRUE(board->selfFlag);
    // The opponent's flags land on (1,0) and (2,5), the player's on (2,6) and (1,11). In both
    // halves the flag in the higher-numbered row is the one kept.
    EXPECT_EQ(board->enemyFlag->point, P(2, 5));
    EXPECT_EQ(board->selfFlag->point, P(1, 11));
}

TEST_F(ChessBoardTest, EachHalfRecordsTheFlagOnItsOwnSideOfTheMiddle) {
    struct Case {
        // Row before column, unlike the positions beside it: {0, 4} is the front row's last
        // column, which becomes (4,5) and (4,6).
        int row, column;  // of the flag in the layout
        ChessPos enemyFlag, selfFlag;
    };
    // The front row lands on both sides of the middle: rows 5 and 6.
    const Case cases[] = {{0, 4, {4, 5}, {4, 6}}, {5, 3, {3, 0}, {3, 11}}, {2, 0, {0, 3}, {0, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::Format("layout ({0},{1})", c.column, c.row));
        // A fresh board forgets the flags of the previous case, so a flag that was not recorded
        // this time would show as missing.
        SetUp();
        DataManager::Layout layout(6, std::vector<std::int32_t>(5, 0));
        // 10 is the number of the flag's kind; the rest of the layout is empty, so each half has
        // exactly one flag to record.
        layout[static_cast<size_t>(c.row)][static_cast<size_t>(c.column)] = 10;
        DataManager::Instance().layoutList = {layout};
        board->PlaceChessRole();
        ASSERT_TRUE(board->enemyFlag);
        ASSERT_TRUE(board->selfFlag);
        EXPECT_EQ(board->enemyFlag->point, P(c.enemyFlag.x, c.enemyFlag.y));
        EXPECT_EQ(board->enemyFlag->side, E);
        EXPECT_EQ(board->selfFlag->point, P(c.selfFlag.x, c.selfFlag.y));
        EXPECT_EQ(board->selfFlag->side, S);
    }
}

TEST_F(ChessBoardTest, EachHalfDrawsItsOwnLayoutWithInclusiveBounds) {
    DataManager::Instance().layoutList = {kLayoutA, kLayoutB};
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        engine::Random::Seed(seed);
        // Repeats the draws the board should make: the player's index first, then the opponent's,
        // each from 0 to 1 inclusive. Seeding again with the same value makes the board see the
        // same numbers, so swapping the two draws or adding one before them would break the match.
        const int self = engine::Random::Int(0, 1);
        const int enemy = engine::Random::Int(0, 1);
        engine::Random::Seed(seed);
        const ChessBoard::Layout layout = BoardLayout();
        ASSERT_EQ(layout.size(), 12u);
        const auto& a = DataManager::Instance().layoutList[static_cast<size_t>(self)];
        const auto& b = DataManager::Instance().layoutList[static_cast<size_t>(enemy)];
        for (int y = 0; y < 12; ++y) {
            const auto& expected =
                y <= 5 ? b[static_cast<size_t>(5 - y)] : a[static_cast<size_t>(y - 6)];
            // The opponent's half is read backwards here as well: board row 0 is row 5 of its
            // layout, and board row 6 is row 0 of the player's.
            EXPECT_EQ(layout[static_cast<size_t>(y)], expected) << "seed " << seed << " row " << y;
        }
    }
}

TEST_F(ChessBoardTest, WithoutLayoutsTheBoardStaysEmptyAndSaysWhy) {
    DataManager::Instance().layoutList.clear();
    const size_t cursor = engine::Log::Count();
    board->PlaceChessRole();
    // The grid keeps its full size even with nothing to place, so code that indexes it by row and
    // column still finds cells.
    ASSERT_EQ(board->chessRoleList.size(), 12u);
    for (const auto& row : board->chessRoleList) {
        ASSERT_EQ(row.size(), 5u);
        for (const auto& cell : row) EXPECT_FALSE(cell);
    }
    EXPECT_FALSE(board->selfFlag);
    EXPECT_FALSE(board->enemyFlag);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "Jsons/layout"));
}

TEST_F(ChessBoardTest, PiecesWearTheirSidesPicture) {
    struct Case {
        ID id;
        Side side;
        bool hide;
        const char* model;
        const char* face;
        bool badge;
    };
    // A hidden piece wears the back picture of its own side, whatever its kind, and has no badge
    // that would give its rank away.
    const Case cases[] = {
        {ID::GongBing, S, false, "GongBing", "chess_GongBing_Self", true},
        {ID::GongBing, E, false, "GongBing", "chess_GongBing_Enemy", true},
        {ID::ZhaDan, E, true, "UnKnow", "chess_back_Enemy", false},
        {ID::SiLing, S, true, "UnKnow", "chess_back_Self", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // The four cases stand their pieces on the same point, which works because this call makes
        // and positions a piece without consulting the grid.
        ChessRole* role = ChessBoard::PlaceChessRoleOnChessPoint(c.id, c.side, P(2, 7), c.hide);
        ASSERT_NE(role, nullptr);
        EXPECT_EQ(role->gameObject().name(), c.model);
        EXPECT_EQ(role->isHide, c.hide);
        EXPECT_EQ(role->faceDir, c.side == E ? ChessDir::Bottom : ChessDir::Top);
        engine::GameObject* tile = role->gameObject().FindOrNull("Role/Role");
        ASSERT_NE(tile, nullptr);
        auto* renderer = tile->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        // Two materials are expected: the picture, and an outline whose strength is 0 until
        // something raises it.
        ASSERT_EQ(renderer->materials.size(), 2u);
        EXPECT_EQ(renderer->materials[0].sprite, c.face);
        EXPECT_NE(renderer->materials[1].name.find("_OutLine"), std::string::npos);
        EXPECT_TRUE(renderer->materials[1].HasProperty("_OutLine"));
        EXPECT_EQ(renderer->materials[1].GetFloat("_OutLine"), 0.0f);
        // The face turns back to the player whatever the heading.
        const engine::GameObject* holder = role->gameObject().FindOrNull("Role");
        // The holder's turn cancels the piece's own: a player's piece is turned by 180 degrees, so
        // its holder needs -180, while an opponent's piece needs none.
        EXPECT_EQ(
            holder->transform.localEulerAngles.y + role->gameObject().transform.localEulerAngles.y,
            0.0f);
        EXPECT_EQ(role->gameObject().FindOrNull("JunXian") != nullptr, c.badge);
        auto* animator = role->gameObject().GetComponentInChildren<engine::Animator>(true);
        ASSERT_NE(animator, nullptr);
        for (const char* state : {"Up", "Down", "Death"})
            EXPECT_EQ(animator->states().count(state), 1u) << state;
    }
    EXPECT_FALSE(board->chessRoleList[7][2]) << "the caller enters a new piece in the grid";
    // Without a point no piece is made, and the caller gets null.
    EXPECT_EQ(ChessBoard::PlaceChessRoleOnChessPoint(ID::GongBing, S, nullptr, false), nullptr);
}

TEST_F(ChessBoardTest, EveryKindHasAModel) {
    // Model names are built from the kind's text, so a kind whose name and template differ is
    // caught here rather than at placement.
    for (int k = 1; k <= 12; ++k) {
        const std::string path = std::string("Players/") + ToString(static_cast<ID>(k));
        EXPECT_TRUE(engine::SceneManager::HasTemplate(path)) << path;
    }
    EXPECT_TRUE(engine::SceneManager::HasTemplate("Players/UnKnow"));
}

// ---- reach markers

TEST_F(ChessBoardTest, ReachMarkersAreMovedMadeAndDestroyedInPlace) {
    // Set by hand because start-up is off; the markers are created under this object.
    board->selectPointParent = engine::GameObject::FindGlobal("/Point");
    Put({ID::GongBing, E, 1, 1});
    auto count = [&] { return board->showSelectPoint.size(); };
    board->DrawCanReachPoint({P(0, 1), P(1, 1), P(2, 1), P(3, 1), P(4, 1)});
    ASSERT_EQ(count(), 5u);
    EXPECT_EQ(board->showSelectPoint[1]->name(), "Touch2") << "an occupied point";
    EXPECT_EQ(board->showSelectPoint[0]->name(), "Touch");
    // Kept to compare addresses later, which tells a marker that was moved from one that was made
    // anew.
    engine::GameObject* first = board->showSelectPoint[0].Get();

    // Going from five points to three reuses the first three markers and drops the other two.
    board->DrawCanReachPoint({P(0, 9), P(1, 9), P(2, 9)});
    ASSERT_EQ(count(), 3u);
    EXPECT_EQ(board->showSelectPoint[0].Get(), first) << "reused in place";
    EXPECT_EQ(first->WorldPosition(), MarkerPosition(0, 9));
    // The slot was made for the occupied (1,1) and now stands on the empty (1,9); reuse changes
    // the position and not the kind.
    EXPECT_EQ(board->showSelectPoint[1]->name(), "Touch2") << "keeps the kind it was made with";

    // Growing from three to six keeps the existing markers and makes the missing ones at the end
    // of the list.
    board->DrawCanReachPoint({P(0, 1), P(1, 1), P(2, 1), P(3, 1), P(4, 1), P(4, 2)});
    ASSERT_EQ(count(), 6u);
    EXPECT_EQ(board->showSelectPoint[5]->WorldPosition(), MarkerPosition(4, 2));

    board->DrawCanReachPoint({});
    EXPECT_EQ(count(), 0u);
    // Lets a frame pass before counting, so that markers due to be destroyed have left the scene;
    // the 60 children remaining are the board's own point markers.
    engine::Headless::Step();
    EXPECT_EQ(engine::GameObject::FindGlobalOrNull("/Point")->children().size(), 60u)
        << "markers are destroyed, not kept";
}

TEST_F(ChessBoardTest, APooledMarkerComesBackVisibleUnderPoint) {
    engine::GameObject* points = engine::GameObject::FindGlobal("/Point");
    board->selectPointParent = points;
    InitPool();
    ASSERT_TRUE(board->poolNode);
    // The pool's node is switched off, so anything parented to it disappears without changing its
    // own active flag.
    EXPECT_FALSE(board->poolNode->activeSelf());
    // An empty pool answers null, which leaves it to the caller to make a new marker.
    EXPECT_EQ(board->GetItemInPool("Touch"), nullptr);

    engine::GameObject& parked = engine::SceneManager::Instantiate("Effects/Touch");
    board->RecoveryItemInPool("Touch", &parked);
    EXPECT_EQ(parked.parent(), board->poolNode.Get());
    EXPECT_FALSE(parked.activeInHierarchy());

    // Drawing asks the pool before making a marker, so the parked object itself must come back.
    // Moving it under Point takes it out from below the switched-off node and makes it visible
    // again.
    board->DrawCanReachPoint({P(3, 4)});
    ASSERT_EQ(board->showSelectPoint.size(), 1u);
    EXPECT_EQ(board->showSelectPoint[0].Get(), &parked);
    EXPECT_EQ(parked.parent(), points);
    EXPECT_TRUE(parked.activeInHierarchy());
    EXPECT_EQ(board->GetItemInPool("Touch"), nullptr) << "taken out of the pool";
}

}  // namespace
