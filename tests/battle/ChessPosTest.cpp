/*
 * Checks single steps between board positions in both directions: a direction turns a position
 * into its neighbour, and two neighbours turn back into the direction between them. Stepping
 * yields an optional that is empty for a direction without a step, while the reverse lookup
 * answers None for positions that are not neighbours. Top lowers y and Left lowers x.
 */
#include <gtest/gtest.h>

#include "battle/rules/ChessPos.h"

namespace {

TEST(ChessPosTest, StepsOfEveryDirection) {
    struct Case {
        ChessDir dir;
        int dx, dy;
    };
    const Case cases[] = {
        {ChessDir::Top, 0, -1},        {ChessDir::TopLeft, -1, -1},   {ChessDir::TopRight, 1, -1},
        {ChessDir::Left, -1, 0},       {ChessDir::Right, 1, 0},       {ChessDir::Bottom, 0, 1},
        {ChessDir::BottomLeft, -1, 1}, {ChessDir::BottomRight, 1, 1},
    };
    const ChessPos from(2, 5);
    for (const Case& c : cases) {
        const auto to = from.GetChessPosByDir(c.dir);
        // Fatal, since the lines below dereference the optional.
        ASSERT_TRUE(to.has_value()) << ToString(c.dir);
        EXPECT_TRUE(to->IsEqual(ChessPos(2 + c.dx, 5 + c.dy))) << ToString(c.dir);
        // GetChessDir inverts every step.
        EXPECT_EQ(ChessPos::GetChessDir(from, *to), c.dir) << ToString(c.dir);
    }
}

TEST(ChessPosTest, NoStepForNoneOrInvalidDirection) {
    EXPECT_FALSE(ChessPos(2, 5).GetChessPosByDir(ChessDir::None).has_value());
    EXPECT_FALSE(ChessPos(2, 5).GetChessPosByDir(static_cast<ChessDir>(9)).has_value());
}

TEST(ChessPosTest, StepsAreNotBoundToTheBoard) {
    // The corner shows that callers must do their own bounds check.
    const auto off = ChessPos(0, 0).GetChessPosByDir(ChessDir::TopLeft);
    ASSERT_TRUE(off.has_value());
    EXPECT_EQ(*off, ChessPos(-1, -1));
}

TEST(ChessPosTest, NonNeighboursHaveNoDirection) {
    EXPECT_EQ(ChessPos::GetChessDir({3, 3}, {3, 3}), ChessDir::None);
    EXPECT_EQ(ChessPos::GetChessDir({3, 3}, {3, 5}), ChessDir::None);
    EXPECT_EQ(ChessPos::GetChessDir({3, 3}, {1, 3}), ChessDir::None);
    EXPECT_EQ(ChessPos::GetChessDir({3, 3}, {1, 1}), ChessDir::None);
    // Offset (1, 2) is neither straight nor diagonal.
    EXPECT_EQ(ChessPos::GetChessDir({3, 3}, {4, 5}), ChessDir::None);
    EXPECT_EQ(ChessPos::GetChessDir({2, 5}, {1, 4}), ChessDir::TopLeft);
}

}  // namespace
