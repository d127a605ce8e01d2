// The rule core on its own: the graph, fights, reach and paths on small
// positions, the move and the end-of-turn test, Validate catching broken
// positions. Scene agreement is checked in tests/battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "battle/rules/BoardGraph.h"
#include "battle/rules/BoardState.h"
#include "battle/rules/Rules.h"

using namespace rules;

namespace {

// Short names keep the position tables below readable. In these tests Self is the player, whose
// flag stands on row 11, and Enemy is the opponent, with its flag on row 0.
constexpr ChessSide S = ChessSide::Self;
constexpr ChessSide E = ChessSide::Enemy;
using ID = ChessID;

// One row of a position table: x is the column, 0 to 4, and y the board row, 0 to 11, counted over
// both halves.
struct P {
    ID id;
    ChessSide side;
    int x, y;
};

// Lays each piece on an otherwise empty board. A flag must also be recorded, since Validate checks
// a side's living flag against the board. Positions that only ask for reach or a path can do
// without flags.
BoardState Position(const std::vector<P>& pieces, ChessSide toMove = S) {
    BoardState state;
    for (const P& p : pieces) {
        state.Place(IndexOf(p.x, p.y), p.id, p.side, p.side == E);
        if (p.id == ID::JunQi) state.RecordFlag(IndexOf(p.x, p.y));
    }
    state.roundSide = toMove;
    return state;
}

// Keeps the order of the list, so comparing the result with a V checks the order of the points as
// well as which ones are there.
std::vector<std::pair<int, int>> Coords(const PointList& list) {
    std::vector<std::pair<int, int>> out;
    for (int p : list) out.emplace_back(PosOf(p).x, PosOf(p).y);
    return out;
}

using V = std::vector<std::pair<int, int>>;

}  // namespace

TEST(BoardGraphTest, HasTheBoardsLinksFlagsAndOrders) {
    const BoardGraph& g = BoardGraph::Get();
    int links = 0;
    for (int p = 0; p < kPoints; ++p) {
        for (unsigned i = 0; i < g[p].linkCount; ++i) {
            const int to = g[p].links[i].to;
            // Every link is mutual.
            EXPECT_NE(g[to].neighbours & Bit(p), 0u) << p << "->" << to;
            ++links;
        }
    }
    // Each link is counted from both of its ends. The 133 are 48 sideways (12 rows of 4), 53 up
    // and down (5 columns of 11, less the two missing at the gap in columns 1 and 3) and 32
    // diagonals around the safe camps.
    EXPECT_EQ(links, 2 * 133);
    // Four full rows (1, 5, 6 and 10) give 20 points, and columns 0 and 4 add the 12 between them.
    EXPECT_EQ(std::popcount(g.railwayMask), 32);
    EXPECT_EQ(std::popcount(g.safeCampMask), 10);
    EXPECT_EQ(std::popcount(g.headquartersMask), 4);
    // The halves join only in columns 0, 2 and 4, so (1,5) has nothing below it while (2,5) leads
    // to (2,6).
    EXPECT_EQ(g.Neighbour(IndexOf(1, 5), ChessDir::Bottom), kNoPoint);
    EXPECT_EQ(g.Neighbour(IndexOf(2, 5), ChessDir::Bottom), IndexOf(2, 6));
    // Diagonals exist only where one end is a safe camp. Neither (2,2) nor (1,1) is one, whereas
    // (2,1) reaches the camp (1,2) by its BottomLeft link.
    EXPECT_EQ(g.Neighbour(IndexOf(2, 2), ChessDir::TopLeft), kNoPoint);
    // (2,1): Top, Left, Right, Bottom, BottomLeft, BottomRight.
    const PointInfo& p21 = g[IndexOf(2, 1)];
    // Asserted rather than expected, because the lines below index into the links up to 4.
    ASSERT_EQ(p21.linkCount, 6);
    EXPECT_EQ(p21.links[0].dir, ChessDir::Top);
    EXPECT_EQ(p21.links[4].dir, ChessDir::BottomLeft);
    EXPECT_EQ(p21.links[4].to, IndexOf(1, 2));
}

TEST(FightTest, KindsDecideAsTheRuleTableSays) {
    using St = ChessState;
    struct Case {
        ID left, right;
        St l, r;
    };
    // GongBing against DiLei is listed both ways round, as the result must follow the piece and
    // not its place in the call. Equal ranks both die, and ZhaDan takes even a flag or a landmine
    // with it.
    const Case cases[] = {
        {ID::SiLing, ID::JunZhang, St::Live, St::Die},
        {ID::PaiZhang, ID::LianZhang, St::Die, St::Live},
        {ID::LvZhang, ID::LvZhang, St::Die, St::Die},
        {ID::GongBing, ID::DiLei, St::Live, St::Die},
        {ID::DiLei, ID::GongBing, St::Die, St::Live},
        {ID::SiLing, ID::DiLei, St::Die, St::Die},
        {ID::ZhaDan, ID::SiLing, St::Die, St::Die},
        {ID::ZhaDan, ID::DiLei, St::Die, St::Die},
        {ID::GongBing, ID::JunQi, St::Live, St::Die},
        {ID::ZhaDan, ID::JunQi, St::Die, St::Die},
    };
    for (const Case& c : cases) {
        const FightResult result = Fight(c.left, c.right);
        EXPECT_EQ(result.left, c.l) << ToString(c.left) << " vs " << ToString(c.right);
        EXPECT_EQ(result.right, c.r) << ToString(c.left) << " vs " << ToString(c.right);
    }
}

TEST(ReachTest, RoadsRailwaysEngineersAndCamps) {
    struct Case {
        const char* what;
        std::vector<P> pieces;
        int x, y;
        V expected;
    };
    const std::vector<Case> cases = {
        {"off the railway: road steps in link order",
         {{ID::LvZhang, S, 2, 8}},
         2,
         8,
         {{2, 7}, {1, 7}, {3, 7}, {1, 8}, {3, 8}, {2, 9}, {1, 9}, {3, 9}}},
        {"a straight run stops at the first piece and takes it when it is the foe's",
         {{ID::LvZhang, S, 0, 10}, {ID::PaiZhang, E, 0, 6}, {ID::PaiZhang, S, 1, 10}},
         0,
         10,
         {{0, 9}, {0, 8}, {0, 7}, {0, 6}, {0, 11}, {1, 9}}},
        {"a foe in a safe camp cannot be attacked by road",
         {{ID::LvZhang, S, 2, 9}, {ID::PaiZhang, E, 1, 9}, {ID::PaiZhang, E, 3, 9}},
         2,
         9,
         {{2, 8}, {2, 10}}},
        {"a piece in a headquarters stays", {{ID::SiLing, S, 1, 11}}, 1, 11, {}},
        {"flags and landmines never move", {{ID::DiLei, S, 0, 10}}, 0, 10, {}},
    };
    for (const Case& c : cases) {
        const BoardState state = Position(c.pieces);
        // The order counts here. In the second case the run up column 0 lists (0,9) to the foe on
        // (0,6) and stops there, and the own piece on (1,10) closes the way to the right.
        EXPECT_EQ(Coords(Reach(state, IndexOf(c.x, c.y))), c.expected) << c.what;
        // CanMove has to agree with Reach: true exactly when there is at least one point to go to.
        EXPECT_EQ(CanMove(state, IndexOf(c.x, c.y)), !c.expected.empty()) << c.what;
    }
}

TEST(ReachTest, AnEngineerTurnsCornersAlongTheWholeEmptyRailway) {
    const BoardState state = Position({{ID::GongBing, S, 0, 10}, {ID::PaiZhang, E, 4, 1}});
    const PointList reach = Reach(state, IndexOf(0, 10));
    // Collecting the points in a mask leaves their order open, while the bit test still catches a
    // point listed twice.
    Mask listed = 0;
    for (int p : reach) {
        EXPECT_EQ(listed & Bit(p), 0u) << "listed twice";
        listed |= Bit(p);
    }
    // Every railway point but its own, the foe's included, and by road (0,11)
    // and the safe camp (1,9).
    const Mask rail = BoardGraph::Get().railwayMask & ~Bit(IndexOf(0, 10));
    EXPECT_EQ(listed, rail | Bit(IndexOf(0, 11)) | Bit(IndexOf(1, 9)));
    // The foe's point is found, not passed.
    const PointList path = WalkPath(state, IndexOf(0, 10), IndexOf(4, 1));
    EXPECT_EQ(path[path.size - 1], IndexOf(4, 1));
    // The path leaves out the start and ends on the target. Railway steps go straight, so from
    // (0,10) to (4,1) it takes at least 4 + 9 = 13 of them.
    EXPECT_GE(path.size, 13);
}

TEST(WalkPathTest, RailwayRoutesGoThroughTheGapColumnsAndRoadsAreOneStep) {
    const BoardState state = Position({{ID::GongBing, S, 1, 6}});
    // From (1,6) to (1,5): no link between; the route crosses in column 0 or 2.
    const V path = Coords(WalkPath(state, IndexOf(1, 6), IndexOf(1, 5)));
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), std::make_pair(1, 5));
    // Looks at neighbouring entries of the path: a sum of 1 rules out both a diagonal and a
    // skipped point. The shortest way round by column 0 is (0,6), (0,5), (1,5).
    for (std::size_t i = 1; i < path.size(); ++i) {
        const int step = std::abs(path[i].first - path[i - 1].first) +
                         std::abs(path[i].second - path[i - 1].second);
        EXPECT_EQ(step, 1) << "steps are single railway steps";
    }
    EXPECT_EQ(Coords(WalkPath(state, IndexOf(1, 6), IndexOf(1, 7))), (V{{1, 7}}));
}

TEST(MoveTest, FightsKillsTalliesAndTheEndOfTurn) {
    // PaiZhang leaves the opponent a piece that can move once ShiZhang is dead; without it the
    // match would end after the first fight. GongBing does the same for the player when SiLing
    // ends up stuck in the headquarters.
    BoardState state = Position({{ID::SiLing, S, 2, 6},
                                 {ID::JunQi, S, 1, 11},
                                 {ID::GongBing, S, 0, 10},
                                 {ID::ShiZhang, E, 2, 5},
                                 {ID::JunQi, E, 1, 0},
                                 {ID::PaiZhang, E, 4, 1}});
    // ApplyMove carries out the move and its fight but leaves roundSide alone. EndOfTurn passes
    // the turn, so each move here is followed by one call of it.
    const MoveResult move = ApplyMove(state, IndexOf(2, 6), IndexOf(2, 5));
    EXPECT_TRUE(move.fought);
    EXPECT_EQ(state.At({2, 5}).id, ID::SiLing);
    EXPECT_EQ(state.killPoint, IndexOf(2, 5));
    EXPECT_EQ(state.killId, ID::ShiZhang);
    EXPECT_EQ(state.tallies[SideIndex(S)].kills, 1);
    EXPECT_EQ(state.tallies[SideIndex(S)].siLingKills, 1);
    EXPECT_EQ(Validate(state), "");
    EXPECT_EQ(EndOfTurn(state), TurnEnd::None);
    EXPECT_EQ(state.roundSide, E);

    // A plain move clears the last kill.
    ApplyMove(state, IndexOf(4, 1), IndexOf(4, 2));
    EXPECT_EQ(state.killPoint, kNoPoint);
    EXPECT_EQ(EndOfTurn(state), TurnEnd::None);

    // The commander takes the flag: the player wins at once.
    ApplyMove(state, IndexOf(2, 5), IndexOf(2, 4));
    EXPECT_EQ(EndOfTurn(state), TurnEnd::None);
    // The opponent's moves down column 4 only fill its turns, well away from SiLing, which walks
    // (2,4), (2,3), (1,2), (1,1) to the flag on (1,0).
    ApplyMove(state, IndexOf(4, 2), IndexOf(4, 3));
    EXPECT_EQ(EndOfTurn(state), TurnEnd::None);
    ApplyMove(state, IndexOf(2, 4), IndexOf(2, 3));
    EXPECT_EQ(EndOfTurn(state), TurnEnd::None);
    ApplyMove(state, IndexOf(4, 3), IndexOf(4, 4));
    EXPECT_EQ(EndOfTurn(state), TurnEnd::None);
    ApplyMove(state, IndexOf(2, 3), IndexOf(1, 2));
    EXPECT_EQ(EndOfTurn(state), TurnEnd::None);
    ApplyMove(state, IndexOf(4, 4), IndexOf(4, 5));
    EXPECT_EQ(EndOfTurn(state), TurnEnd::None);
    ApplyMove(state, IndexOf(1, 2), IndexOf(1, 1));
    EXPECT_EQ(EndOfTurn(state), TurnEnd::None);
    ApplyMove(state, IndexOf(4, 5), IndexOf(4, 6));
    EXPECT_EQ(EndOfTurn(state), TurnEnd::None);
    ApplyMove(state, IndexOf(1, 1), IndexOf(1, 0));
    EXPECT_TRUE(state.FlagDied(E));
    EXPECT_EQ(EndOfTurn(state), TurnEnd::PlayerWins);
    EXPECT_EQ(state.roundSide, S) << "the turn does not pass once the match is over";
}

// The opponent is to move at the start, and the player could still answer with LvZhang. The win
// therefore shows that EndOfTurn also tests the side that has just moved, not only the one whose
// turn comes next.
TEST(MoveTest, ASideThatCannotMoveLosesEvenOnItsOwnMove) {
    // The opponent's last movable piece dies attacking a landmine: the
    // opponent has moved and cannot move any more, the player can.
    BoardState state = Position({{ID::LvZhang, S, 2, 8},
                                 {ID::JunQi, S, 1, 11},
                                 {ID::DiLei, S, 0, 6},
                                 {ID::PaiZhang, E, 0, 5},
                                 {ID::JunQi, E, 1, 0}},
                                E);
    ApplyMove(state, IndexOf(0, 5), IndexOf(0, 6));
    EXPECT_EQ(EndOfTurn(state), TurnEnd::PlayerWins);
}

TEST(ValidateTest, NamesTheFirstBrokenInvariant) {
    // Two flags alone are a sound position, as Validate does not ask for a piece that can move.
    // Each block below breaks its own copy in one way, so the faults cannot add up.
    const BoardState sound = Position({{ID::JunQi, S, 1, 11}, {ID::JunQi, E, 1, 0}});
    EXPECT_EQ(Validate(sound), "");
    {
        BoardState s = sound;
        // Put lays down the very piece read from (1,11), identity included, where Place would be
        // given just a kind and a side.
        s.Put(IndexOf(2, 2), s.At({1, 11}));  // the same piece twice
        EXPECT_NE(Validate(s).find("stands twice"), std::string::npos) << Validate(s);
    }
    {
        BoardState s = sound;
        s.Take(IndexOf(1, 0));  // the flag gone without dying
        EXPECT_NE(Validate(s).find("living flag of Enemy"), std::string::npos) << Validate(s);
    }
    {
        BoardState s = sound;
        // A kill point is set with no killed piece to go with it; the two must be set and cleared
        // together.
        s.killPoint = static_cast<std::int8_t>(IndexOf(2, 2));
        EXPECT_NE(Validate(s).find("disagree"), std::string::npos) << Validate(s);
    }
    {
        BoardState s = sound;
        s.roundSide = ChessSide::None;
        EXPECT_EQ(Validate(s), "no side to move");
    }
}
