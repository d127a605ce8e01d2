// Golden move counts from the three fixed openings at depths 1-3. Reach,
// fights and the end-of-turn test all feed these numbers: a change of any of
// them shows here first. After an intended rule change, re-record from the
// fingerprint line that rules_bench prints.
#include <gtest/gtest.h>

#include <cstdint>

#include "battle/rules/Perft.h"
#include "battle/rules/Rules.h"

using namespace rules;

TEST(PerftTest, MoveCountsFromTheFixedOpeningsAreGolden) {
    const std::uint64_t golden[3][3] = {
        {34, 1159, 36356},
        {34, 1125, 35127},
        {33, 1125, 34151},
    };
    const auto openings = PerftOpenings();
    for (std::size_t i = 0; i < openings.size(); ++i) {
        ASSERT_EQ(Validate(openings[i]), "");
        for (int depth = 1; depth <= 3; ++depth) {
            EXPECT_EQ(Perft(openings[i], depth), golden[i][depth - 1])
                << "opening " << i << " depth " << depth;
        }
    }
    EXPECT_EQ(PerftFingerprint(), "perft a:34/1159/36356 b:34/1125/35127 c:33/1125/34151");
}

TEST(PerftTest, OpeningsAreBothArmiesWithTheOpponentHiddenAndThePlayerToMove) {
    const BoardState state = PerftOpenings()[0];
    EXPECT_EQ(state.PieceCount(ChessSide::Self), 25);
    EXPECT_EQ(state.PieceCount(ChessSide::Enemy), 25);
    EXPECT_EQ(state.roundSide, ChessSide::Self);
    // The player's front row is row 6; the opponent's layout is mirrored, its
    // front row on row 5 and its flag in a headquarters of row 0.
    EXPECT_EQ(state.At({0, 6}).id, ChessID::ShiZhang);
    EXPECT_FALSE(state.At({0, 6}).isHide);
    EXPECT_EQ(state.At({0, 5}).id, ChessID::LvZhang);
    EXPECT_TRUE(state.At({0, 5}).isHide);
    EXPECT_EQ(state.At({3, 0}).id, ChessID::JunQi);
    EXPECT_EQ(state.Flag(ChessSide::Enemy).point, IndexOf(3, 0));
    EXPECT_EQ(state.At({1, 11}).id, ChessID::JunQi);
}
