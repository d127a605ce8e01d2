// The player's own arrangement laid on the live board before the match: the
// position is the one an opening of that layout gives (numbers included),
// the actors follow, and nothing changes once a move was made or for
// another army. Every layout of the shipped table passes the placement
// rules, so a drawn army can always be rearranged.
#include <gtest/gtest.h>

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"
#include "battle/rules/Arrangement.h"
#include "engine/App.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "services/DataManager.h"
#include "tests/GameWorld.h"

namespace {

rules::SideLayout EnemyLayoutOf(const rules::BoardState& s) {
    rules::SideLayout layout{};
    for (int row = 0; row < rules::kHalfRows; ++row)
        for (int x = 0; x < rules::kWidth; ++x)
            layout[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] =
                static_cast<std::int32_t>(s.At(rules::IndexOf(x, rules::kHalfRows - 1 - row)).id);
    return layout;
}

class ArrangeBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameworld::Begin();
        engine::Random::Seed(3);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
        engine::Headless::Step();
        board = ChessBoard::Instance();
        ASSERT_NE(board, nullptr);
    }
    void TearDown() override { gameworld::End(); }
    ChessBoard* board = nullptr;
};

}  // namespace

TEST_F(ArrangeBoardTest, EveryShippedLayoutPassesThePlacementRules) {
    const auto& layouts = DataManager::Instance().layoutList;
    ASSERT_FALSE(layouts.empty());
    for (const auto& layout : layouts) {
        rules::SideLayout side{};
        for (int row = 0; row < rules::kHalfRows; ++row)
            for (int x = 0; x < rules::kWidth; ++x)
                side[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] =
                    layout[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)];
        EXPECT_EQ(rules::LayoutFault(side), rules::PlacementFault::None);
    }
}

TEST_F(ArrangeBoardTest, TheArrangementIsTheOpeningItsLayoutGives) {
    const rules::SideLayout drawn = rules::SelfLayoutOf(board->boardState);
    const rules::SideLayout enemy = EnemyLayoutOf(board->boardState);
    ASSERT_TRUE(board->boardState == rules::BoardState::FromLayouts(drawn, enemy));
    rules::SideLayout mine = drawn;
    std::swap(mine[0][0], mine[0][4]);
    // The flag into the other headquarters.
    std::swap(mine[5][1], mine[5][3]);
    ASSERT_TRUE(board->ArrangeSelf(mine));
    EXPECT_TRUE(board->boardState == rules::BoardState::FromLayouts(mine, enemy));
    EXPECT_EQ(board->CheckAgainstState(), "");
    EXPECT_TRUE(board->Flow().Record().opening == board->boardState);
    const int flagPoint = board->boardState.Flag(ChessSide::Self).point;
    EXPECT_EQ(board->boardState.At(flagPoint).id, ChessID::JunQi);
    ASSERT_NE(board->selfFlag.Get(), nullptr);
    EXPECT_EQ(board->selfFlag->uid, board->boardState.At(flagPoint).uid);

    // Another army is refused and leaves the board as it was.
    rules::SideLayout other = mine;
    other[0][0] = static_cast<std::int32_t>(ChessID::SiLing);
    const rules::BoardState before = board->boardState;
    EXPECT_FALSE(board->ArrangeSelf(other));
    EXPECT_TRUE(board->boardState == before);
}

TEST_F(ArrangeBoardTest, OnceAMoveIsMadeTheArmyStaysWhereItIs) {
    board->Flow().Record().Move(ChessSide::Self, rules::IndexOf(0, 6), rules::IndexOf(0, 5));
    const rules::BoardState before = board->boardState;
    rules::SideLayout mine = rules::SelfLayoutOf(before);
    std::swap(mine[0][0], mine[0][4]);
    EXPECT_FALSE(board->ArrangeSelf(mine));
    EXPECT_TRUE(board->boardState == before);
}
