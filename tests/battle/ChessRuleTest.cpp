#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "battle/ChessRule.h"
#include "engine/Log.h"

namespace {

// The combat table as the rules state it, attacker in the rows and defender
// in the columns, kinds 1 (GongBing) to 12 (ZhaDan). A: the attacker lives and
// the defender dies; D: the defender lives and the attacker dies; X: both die.
const char* const kTable[12] = {
    "XDDDDDDDDAAX",  // GongBing
    "AXDDDDDDDAXX",  // PaiZhang
    "AAXDDDDDDAXX",  // LianZhang
    "AAAXDDDDDAXX",  // YingZhang
    "AAAAXDDDDAXX",  // TuanZhang
    "AAAAAXDDDAXX",  // LvZhang
    "AAAAAAXDDAXX",  // ShiZhang
    "AAAAAAAXDAXX",  // JunZhang
    "AAAAAAAAXAXX",  // SiLing
    "DDDDDDDDDXXX",  // JunQi
    "DXXXXXXXXXXX",  // DiLei
    "XXXXXXXXXXXX",  // ZhaDan
};

ChessFightResult Expected(char cell) {
    using S = ChessState;
    switch (cell) {
        case 'A':
            return {S::Live, S::Die};
        case 'D':
            return {S::Die, S::Live};
        default:
            return {S::Die, S::Die};
    }
}

std::string Text(const ChessFightResult& r) {
    return std::string(ToString(r.left)) + "/" + ToString(r.right);
}

TEST(ChessRuleTest, EveryPairOfTheTwelveKindsFollowsTheCombatTable) {
    for (int a = 1; a <= 12; ++a) {
        for (int d = 1; d <= 12; ++d) {
            const auto attacker = static_cast<ChessID>(a);
            const auto defender = static_cast<ChessID>(d);
            const ChessFightResult got = ChessRule::GetChessFightResult(attacker, defender);
            EXPECT_EQ(Text(got), Text(Expected(kTable[a - 1][d - 1])))
                << ToString(attacker) << " attacks " << ToString(defender);
        }
    }
}

TEST(ChessRuleTest, KindsThatNeverStandOnTheBoard) {
    struct Case {
        ChessID left, right;
        ChessState leftState, rightState;
    };
    using S = ChessState;
    const Case cases[] = {
        // A ranked piece against no piece or the air commander: no outcome.
        {ChessID::SiLing, ChessID::None, S::None, S::None},
        {ChessID::None, ChessID::GongBing, S::None, S::None},
        {ChessID::JunZhang, ChessID::SkySiLing, S::None, S::None},
        // Neither ranked: both die.
        {ChessID::None, ChessID::JunQi, S::Die, S::Die},
        {ChessID::SkySiLing, ChessID::ZhaDan, S::Die, S::Die},
        {ChessID::SkySiLing, ChessID::SkySiLing, S::Die, S::Die},
        {ChessID::None, ChessID::None, S::Die, S::Die},
    };
    for (const Case& c : cases) {
        const ChessFightResult got = ChessRule::GetChessFightResult(c.left, c.right);
        EXPECT_EQ(got.left, c.leftState) << ToString(c.left) << " vs " << ToString(c.right);
        EXPECT_EQ(got.right, c.rightState) << ToString(c.left) << " vs " << ToString(c.right);
    }
}

TEST(ChessRuleTest, EachFightWritesTheMatchAndItsOutcome) {
    const size_t cursor = engine::Log::Count();
    ChessRule::GetChessFightResult(ChessID::GongBing, ChessID::DiLei);
    const auto lines = engine::Log::Since(cursor);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("GongBing对战DiLei"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("对战结果GongBingLive，DiLeiDie"), std::string::npos) << lines[1];
}

TEST(ChessRuleTest, MaxNumRuleIsAFullArmy) {
    const ChessRule rule;
    const std::array<int, 12> expected{1, 1, 2, 2, 2, 2, 3, 3, 3, 2, 3, 1};
    EXPECT_EQ(rule.chessMaxNumRule, expected);
    EXPECT_EQ(std::accumulate(rule.chessMaxNumRule.begin(), rule.chessMaxNumRule.end(), 0), 25);
}

}  // namespace
