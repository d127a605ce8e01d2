// The placement rules of a player's own arrangement: one piece at one place,
// a swap judged for both pieces, a whole layout, and the same army.
#include <gtest/gtest.h>

#include "battle/rules/Arrangement.h"

namespace {

using rules::PlacementFault;

// A legal army (the first layout of the shipped table).
constexpr rules::SideLayout kLayout = {{{7, 3, 9, 2, 6},
                                        {5, 0, 12, 0, 4},
                                        {1, 8, 0, 7, 3},
                                        {6, 0, 12, 0, 5},
                                        {2, 11, 4, 1, 3},
                                        {11, 10, 11, 2, 1}}};

}  // namespace

TEST(Arrangement, EachKindHasItsPlaces) {
    struct Case {
        ChessID id;
        int x, row;
        PlacementFault fault;
    };
    const Case cases[] = {
        {ChessID::JunQi, 1, 5, PlacementFault::None},
        {ChessID::JunQi, 3, 5, PlacementFault::None},
        {ChessID::JunQi, 2, 5, PlacementFault::FlagOutsideHeadquarters},
        {ChessID::JunQi, 1, 4, PlacementFault::FlagOutsideHeadquarters},
        {ChessID::DiLei, 0, 4, PlacementFault::None},
        {ChessID::DiLei, 3, 5, PlacementFault::None},  // a headquarters is on the last row
        {ChessID::DiLei, 0, 3, PlacementFault::MineOutsideBackRows},
        {ChessID::ZhaDan, 0, 0, PlacementFault::BombOnFrontRow},
        {ChessID::ZhaDan, 0, 1, PlacementFault::None},
        {ChessID::SiLing, 0, 0, PlacementFault::None},
        {ChessID::SiLing, 1, 5, PlacementFault::None},
        {ChessID::GongBing, 2, 2, PlacementFault::PieceInSafeCamp},
        {ChessID::JunQi, 3, 3, PlacementFault::PieceInSafeCamp},
        {ChessID::None, 2, 2, PlacementFault::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::PlacementFaultOf(c.id, c.x, c.row), c.fault)
            << ToString(c.id) << " at " << c.x << "," << c.row;
    int camps = 0;
    for (int row = 0; row < rules::kHalfRows; ++row)
        for (int x = 0; x < rules::kWidth; ++x) camps += rules::IsLayoutSafeCamp(x, row);
    EXPECT_EQ(camps, 5);
}

TEST(Arrangement, ASwapIsJudgedForThePieceLandingOnEachPlace) {
    EXPECT_EQ(rules::LayoutFault(kLayout), PlacementFault::None);
    struct Case {
        ChessPos a, b;
        PlacementFault fault;
    };
    const Case cases[] = {
        {{0, 0}, {4, 0}, PlacementFault::None},
        {{0, 0}, {0, 0}, PlacementFault::None},
        {{1, 5}, {3, 5}, PlacementFault::None},                     // flag to the other HQ
        {{1, 5}, {0, 5}, PlacementFault::FlagOutsideHeadquarters},  // the flag leaves it
        {{0, 5}, {1, 5}, PlacementFault::FlagOutsideHeadquarters},  // judged for the flag too
        {{2, 1}, {2, 0}, PlacementFault::BombOnFrontRow},
        {{2, 0}, {2, 1}, PlacementFault::BombOnFrontRow},
        {{1, 4}, {0, 3}, PlacementFault::MineOutsideBackRows},
        {{0, 0}, {1, 1}, PlacementFault::PieceInSafeCamp},  // a piece into an empty camp
        {{1, 1}, {0, 0}, PlacementFault::PieceInSafeCamp},
        {{1, 1}, {3, 1}, PlacementFault::None},  // two empty camps
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::SwapFault(kLayout, c.a, c.b), c.fault)
            << c.a.x << "," << c.a.y << " <-> " << c.b.x << "," << c.b.y;
}

TEST(Arrangement, ALayoutIsTheSameArmyOnlyWithTheSamePieces) {
    rules::SideLayout swapped = kLayout;
    std::swap(swapped[0][0], swapped[5][4]);
    EXPECT_TRUE(rules::SameArmy(kLayout, swapped));
    rules::SideLayout other = kLayout;
    other[0][0] = 9;  // a second commander-in-chief for a division commander
    EXPECT_FALSE(rules::SameArmy(kLayout, other));
    other = kLayout;
    other[1][1] = 7;  // one piece more
    EXPECT_FALSE(rules::SameArmy(kLayout, other));
    other = kLayout;
    other[0][0] = 40;
    EXPECT_FALSE(rules::SameArmy(other, other));

    rules::SideLayout bombFront = kLayout;
    std::swap(bombFront[0][2], bombFront[1][2]);
    EXPECT_EQ(rules::LayoutFault(bombFront), PlacementFault::BombOnFrontRow);
}

TEST(Arrangement, ThePlayersHalfReadsBackAsItsLayout) {
    const rules::BoardState state = rules::BoardState::FromLayouts(kLayout, kLayout);
    EXPECT_EQ(rules::SelfLayoutOf(state), kLayout);
}
