// The eight skills on small positions of a seeded board without a screen:
// candidates, counts at level 1 and at the highest level, what is placed,
// converted or blasted, and the events raised.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "battle/ChessSkill.h"
#include "battle/MatchProfile.h"
#include "engine/Log.h"
#include "tests/battle/SkillBoardFixture.h"

using namespace skilltest;

namespace {

// Fixture for the skill tests on top of SkillBoardTest. A test lays out pieces with Arrange, calls
// Listen, casts a skill, then compares the grid with the recorded born, boom, charmed and finishes
// events. The helpers here read the highest level from the skill table, write the levels a cast
// will look up, and turn event positions back into board points.
class ChessSkillTest : public SkillBoardTest {
protected:
    // The table is indexed by the enum's value, so the order of SkillType and the order of
    // skillDataList must agree.
    static int MaxLevel(SkillType type) {
        return DataManager::Instance().skillDataList[static_cast<size_t>(type)].maxLevel;
    }
    // Writes into the PlayerDataManager singleton: player goes to the list read for S, enemy to
    // the list read for E. The battle scene's profile source reads these numbers when a skill is
    // not cast at full level.
    static void SetLevels(SkillType type, int player, int enemy) {
        PlayerDataManager& p = PlayerDataManager::Instance();
        p.curSkillLevel[static_cast<size_t>(type)] = player;
        p.enemySkillLevel[static_cast<size_t>(type)] = enemy;
    }
    // Being a set, the result merges positions that fall on the same point. A test can therefore
    // compare its size with the expected count to prove that the points were all different.
    std::set<const ChessPoint*> Points(const std::vector<engine::Vector3>& positions) const {
        std::set<const ChessPoint*> out;
        for (const auto& v : positions) out.insert(PointAt(v));
        return out;
    }
};

// ---- board queries and the draw

TEST_F(ChessSkillTest, HalvesEmptyPointsAndPiecesBySide) {
    // Six pieces on a board of 5 columns and 12 rows. One E piece stands in the lower half at
    // (3,11), so that asking for a half and asking for a side's pieces give clearly different
    // answers.
    Arrange({{ID::JunQi, E, 1, 0},
             {ID::LianZhang, E, 4, 3},
             {ID::DiLei, E, 0, 1},
             {ID::PaiZhang, S, 2, 6},
             {ID::SiLing, E, 3, 11},
             {ID::JunQi, S, 1, 11}});
    // None is included to pin down the fallback: any side other than S gets the upper half, rows 0
    // to 5.
    for (ChessSide side : {S, E, ChessSide::None}) {
        SCOPED_TRACE(ToString(side));
        const auto half = Skill().GetChessPointListBySide(side);
        ASSERT_EQ(half.size(), 30u);
        const int first = side == S ? 6 : 0;
        for (size_t i = 0; i < half.size(); ++i) {
            // The half is listed row by row from its first row. For S, index 7 is column 7 % 5 = 2
            // and row 6 + 7 / 5 = 7, the point (2,7).
            EXPECT_EQ(half[i], P(static_cast<int>(i % 5), first + static_cast<int>(i / 5)));
        }
    }
    // Camps and headquarters count as empty points like any other.
    const auto empty = Skill().GetEmptyChessPoint();
    // 60 points less the 6 pieces placed above.
    EXPECT_EQ(empty.size(), 54u);
    EXPECT_EQ(empty.front(), P(0, 0));
    EXPECT_NE(std::find(empty.begin(), empty.end(), P(3, 0)), empty.end()) << "headquarters";
    EXPECT_NE(std::find(empty.begin(), empty.end(), P(2, 8)), empty.end()) << "safe camp";
    EXPECT_EQ(std::find(empty.begin(), empty.end(), P(2, 6)), empty.end());

    // Pieces are chosen by their own side, wherever they stand, so the one at (3,11) is listed
    // too. The order is that of the grid, row by row, and not the order given to Arrange.
    EXPECT_EQ(Skill().GetChessRoleListBySide(E),
              (std::vector<ChessRole*>{At(1, 0), At(0, 1), At(4, 3), At(3, 11)}));
    // The second argument lists the kinds to leave out, here the two pieces at (1,0) and (0,1).
    EXPECT_EQ(Skill().GetChessRoleListBySide(E, {ID::JunQi, ID::DiLei}),
              (std::vector<ChessRole*>{At(4, 3), At(3, 11)}));
    EXPECT_EQ(Skill().GetChessRoleListBySide(S), (std::vector<ChessRole*>{At(2, 6), At(1, 11)}));
}

// Checks the draw against a loop that makes the same random calls from the same seed. This fixes
// the number of calls and their ranges as well as the result, so a change to the way of drawing
// shows up here even if it stays just as random.
TEST_F(ChessSkillTest, RandomGetListDrawsWithoutReplacementInDrawOrder) {
    struct Case {
        int size, num;
    };
    // Besides the plain case these cover asking for more than there is, asking for nothing, an
    // empty source, and taking everything.
    for (const Case& c : std::vector<Case>{{6, 3}, {3, 5}, {4, 0}, {0, 2}, {5, 5}}) {
        SCOPED_TRACE(testing::Message() << c.size << " take " << c.num);
        std::vector<int> src;
        for (int i = 0; i < c.size; ++i) src.push_back(i * 10);
        // The same draws made by hand.
        engine::Random::Seed(11);
        std::vector<int> left = src;
        std::vector<int> expected;
        // The smaller of the two numbers bounds the loop, so an empty source makes no draw at all
        // and the range 0 to -1 is not asked for.
        for (int k = 0; k < std::min(c.size, c.num); ++k) {
            // The range shrinks with the list: taking 3 of 6 draws from 0 to 5, then 0 to 4, then
            // 0 to 3.
            const int i = engine::Random::Int(0, static_cast<int>(left.size()) - 1);
            expected.push_back(left[static_cast<size_t>(i)]);
            left.erase(left.begin() + i);
        }
        // Seeding again rewinds the generator, so the call below sees the same numbers as the loop
        // above.
        engine::Random::Seed(11);
        const std::vector<int> drawn = ChessSkill::RandomGetList(src, c.num);
        EXPECT_EQ(drawn, expected);
        EXPECT_EQ(src, left) << "the drawn items leave the source, the rest keep their order";
        // The source values are all different, so a set as large as the result means that no item
        // was drawn twice.
        EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()).size(), drawn.size());
    }
}

// ---- level and dispatch

TEST_F(ChessSkillTest, LevelComesFromTheSidesProfileOrTheTableWhenFull) {
    // The two sides get different levels, so a lookup in the wrong side's list would give a wrong
    // count of pieces.
    SetLevels(SkillType::DiLeiXiaoDui, 2, 4);
    struct Case {
        ChessSide side;
        bool isFull;
        int pieces;
    };
    // With isFull set, both sides get the table's highest level and the 2 and 4 from the profile
    // are ignored.
    for (const Case& c : std::vector<Case>{{S, false, 2},
                                           {E, false, 4},
                                           {S, true, MaxLevel(SkillType::DiLeiXiaoDui)},
                                           {E, true, MaxLevel(SkillType::DiLeiXiaoDui)}}) {
        SCOPED_TRACE(testing::Message() << ToString(c.side) << (c.isFull ? " full" : ""));
        Arrange({});
        Listen();
        // The log is kept across casts, so each case searches from its own starting point and
        // can't be satisfied by a line from the case before.
        const size_t cursor = engine::Log::Count();
        Skill().UseSkill(c.side, SkillType::DiLeiXiaoDui, c.isFull, nullptr, ID::None);
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, "使用了技能DiLeiXiaoDui"));
        // The skill places one piece per level on the empty board, which makes the piece count a
        // direct reading of the level used.
        EXPECT_EQ(CountPieces(c.side, ID::DiLei), c.pieces);
        EXPECT_EQ(born.size(), static_cast<size_t>(c.pieces));
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_FLOAT_EQ(finishes[0].delay, 2.0f);
    }
}

// The levels come through the profile source in use: the battle scene's reads
// the profile, another one put in reads its own (a short list falls back to 1
// with an error line), an older one dropped changes nothing, and with none a
// match plays at level 1.
TEST_F(ChessSkillTest, LevelsComeThroughTheProfileSourceInUse) {
    // A profile source with lists of its own. The enemy list is left empty in this test to bring
    // about the lookup past the end of a short list.
    struct Fixed final : MatchProfile {
        std::vector<int> self, enemy;
        const std::vector<int>& SkillLevels(ChessSide side) const override {
            return side == ChessSide::Self ? self : enemy;
        }
        int OpponentLevel() const override { return 2; }
        void KeepAutoRankMark(bool) override {}
    };
    const SkillType mines = SkillType::DiLeiXiaoDui;
    SetLevels(mines, 2, 4);
    // Kept before another source is put in, since the scene's own source has to be handed back at
    // the end.
    MatchProfile& scene = MatchProfile::Current();
    EXPECT_EQ(ChessSkill::GetSkillLevel(S, mines, false), 2);
    EXPECT_EQ(ChessSkill::GetSkillLevel(E, mines, false), 4);

    Fixed fixed;
    // One entry for each skill, so that every index the lookup can ask for on this side is filled.
    fixed.self.assign(SkillTypeCount, 5);
    MatchProfile::Use(&fixed);
    EXPECT_EQ(ChessSkill::GetSkillLevel(S, mines, false), 5);
    const size_t cursor = engine::Log::Count();
    // The enemy list has no entry for this skill, so the level falls back to 1 and the error line
    // names the skill.
    EXPECT_EQ(ChessSkill::GetSkillLevel(E, mines, false), 1);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "技能等级缺少技能DiLeiXiaoDui"));
    // The full level comes from the table, so the short list does not matter here.
    EXPECT_EQ(ChessSkill::GetSkillLevel(E, mines, true), MaxLevel(mines));

    MatchProfile::Drop(&scene);  // not the one in use
    EXPECT_EQ(&MatchProfile::Current(), &fixed);
    // Fixed is a local object and the source is held by address, so it must be dropped before the
    // test returns. From here no source is set, and the defaults answer: level 1 for both sides
    // and opponent level 0.
    MatchProfile::Drop(&fixed);
    EXPECT_EQ(ChessSkill::GetSkillLevel(S, mines, false), 1);
    EXPECT_EQ(ChessSkill::GetSkillLevel(E, mines, false), 1);
    EXPECT_EQ(MatchProfile::Current().OpponentLevel(), 0);
    // Puts the scene's source back, as it was before the test.
    MatchProfile::Use(&scene);
}

TEST_F(ChessSkillTest, AnUnknownSkillNumberDoesNothing) {
    Arrange({{ID::LianZhang, E, 4, 3}});
    const size_t cursor = engine::Log::Count();
    // The number must be turned away before it is used as an index. The log line names it, the
    // usual line about a skill being used is missing, and no finish event is raised.
    Skill().UseSkill(S, static_cast<SkillType>(8), false, nullptr, ID::None);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "没有编号为8的技能"));
    EXPECT_FALSE(engine::Log::ContainsSince(cursor, "使用了技能"));
    EXPECT_TRUE(finishes.empty());
    // 60 points less the one piece, so nothing was placed or removed.
    EXPECT_EQ(Skill().GetEmptyChessPoint().size(), 59u);
}

// ---- the spy

TEST_F(ChessSkillTest, SpyConvertsUpToLevelPiecesButNeverTheFlag) {
    struct Case {
        const char* name;
        ChessSide caster;
        int level;
        std::vector<Piece> others;  // the other side's pieces
        int converted;
    };
    // Two pieces can be converted here, so level 3 ends at 2 and does not take the flag to make up
    // the number.
    const std::vector<Piece> two = {
        {ID::JunQi, E, 1, 0}, {ID::LianZhang, E, 2, 2}, {ID::DiLei, E, 0, 1}};
    // Seven pieces besides the flag, more than the 5 expected at the highest level. The level is
    // what limits this case, not the supply.
    const std::vector<Piece> many = {{ID::JunQi, S, 1, 11},    {ID::PaiZhang, S, 0, 6},
                                     {ID::GongBing, S, 2, 7},  {ID::ZhaDan, S, 4, 9},
                                     {ID::JunZhang, S, 3, 10}, {ID::LvZhang, S, 4, 6},
                                     {ID::YingZhang, S, 0, 9}, {ID::TuanZhang, S, 2, 10}};
    for (const Case& c : std::vector<Case>{
             {"player, level 3, only two besides the flag", S, 3, two, 2},
             {"player, level 1", S, 1, two, 1},
             {"opponent, highest level", E, MaxLevel(SkillType::GaoCengJianDie), many, 5}}) {
        SCOPED_TRACE(c.name);
        Arrange(c.others);
        Listen();
        // Held as references that become empty when their piece is destroyed, so the old pieces
        // can still be asked about after the cast.
        std::vector<engine::Ref<ChessRole>> before;
        for (const Piece& p : c.others) before.emplace_back(At(p.x, p.y));
        Skill().GaoCengJianDie(c.level, c.caster);

        int converted = 0;
        for (size_t i = 0; i < c.others.size(); ++i) {
            const Piece& p = c.others[i];
            const ChessRole* now = At(p.x, p.y);
            ASSERT_NE(now, nullptr) << "every point stays held";
            // The same object is still on the point, so this piece was not chosen and must be
            // alive.
            if (now == before[i].Get()) {
                EXPECT_FALSE(before[i]->isDie);
                continue;
            }
            ++converted;
            EXPECT_NE(p.id, ID::JunQi) << "the flag is never converted";
            // Either state is accepted: the old piece may be gone already or may still be there
            // marked as dead.
            EXPECT_TRUE(!before[i] || before[i]->isDie) << "the old piece is killed";
            EXPECT_EQ(now->id, ID::ShiZhang);
            EXPECT_EQ(now->side, c.caster);
            EXPECT_EQ(now->isHide, c.caster == E) << "the opponent's new pieces stay hidden";
            EXPECT_EQ(now->point, P(p.x, p.y));
            EXPECT_NE(std::find(born.begin(), born.end(), P(p.x, p.y)->vec3), born.end());
        }
        EXPECT_EQ(converted, c.converted);
        EXPECT_EQ(born.size(), static_cast<size_t>(c.converted));
        EXPECT_EQ(finishes.size(), 1u);
        // Lets one frame pass before the grid is checked, so that work left over from the cast has
        // had its turn.
        Headless::Step();
        ExpectGridSound();
    }
}

// ---- pieces on empty points

TEST_F(ChessSkillTest, MinesBombsAndChiefsGoOnRandomEmptyPointsAnywhere) {
    struct Case {
        SkillType skill;
        ID kind;
    };
    for (const Case& c : std::vector<Case>{{SkillType::DiLeiXiaoDui, ID::DiLei},
                                           {SkillType::YiDaLiPao, ID::ZhaDan},
                                           {SkillType::KongJunSiLing, ID::SiLing}}) {
        for (ChessSide caster : {S, E}) {
            for (int level : {1, MaxLevel(c.skill)}) {
                SCOPED_TRACE(testing::Message() << SkillTypeName(c.skill) << " " << ToString(caster)
                                                << " level " << level);
                Arrange({{ID::JunQi, E, 1, 0}, {ID::JunQi, S, 1, 11}, {ID::PaiZhang, S, 2, 6}});
                Listen();
                // A plain cast takes its level from the profile, which stands at 1 for these
                // skills in this test.
                Skill().UseSkill(caster, c.skill, false, nullptr, ID::None);
                // For the highest level the cast above is thrown away: the board is laid out
                // afresh and the records restarted, then the skill is used again with isFull set.
                // Without the fresh start, pieces from both casts would be counted together.
                if (level != 1) {
                    Arrange({{ID::JunQi, E, 1, 0}, {ID::JunQi, S, 1, 11}, {ID::PaiZhang, S, 2, 6}});
                    Listen();
                    Skill().UseSkill(caster, c.skill, true, nullptr, ID::None);
                }
                EXPECT_EQ(CountPieces(caster, c.kind), level);
                const auto placed = Points(born);
                // As many different points as levels, so no two pieces were put on the same one.
                EXPECT_EQ(placed.size(), static_cast<size_t>(level));
                for (const ChessPoint* p : placed) {
                    const ChessRole* role = board->GetChessRoleOnPoint(p);
                    ASSERT_NE(role, nullptr);
                    EXPECT_EQ(role->id, c.kind);
                    EXPECT_EQ(role->side, caster);
                    // New pieces of E are hidden and those of S are shown, whichever half they
                    // land in.
                    EXPECT_EQ(role->isHide, caster == E);
                    EXPECT_EQ(role->point, p);
                }
                EXPECT_EQ(At(1, 0)->id, ID::JunQi) << "occupied points are left alone";
                EXPECT_EQ(At(2, 6)->id, ID::PaiZhang);
                EXPECT_EQ(finishes.size(), 1u);
            }
        }
    }
}

TEST_F(ChessSkillTest, PlacedPiecesMayLandInTheOtherHalfCampsAndHeadquarters) {
    // Every point held but an opponent's headquarters, one of its safe camps
    // and one point of the player's half.
    std::vector<Piece> pieces;
    // Holds 57 of the 60 points, so a skill at level 3 has exactly the three gaps to fill and the
    // random choice can't change the outcome.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 5; ++x)
            if (!((x == 3 && y == 0) || (x == 2 && y == 3) || (x == 4 && y == 8)))
                pieces.push_back({ID::GongBing, y < 6 ? E : S, x, y});
    Arrange(pieces);
    Listen();
    Skill().KongJunSiLing(3, S);
    for (ChessPos pos : {ChessPos{3, 0}, ChessPos{2, 3}, ChessPos{4, 8}}) {
        ASSERT_NE(At(pos.x, pos.y), nullptr);
        EXPECT_EQ(At(pos.x, pos.y)->id, ID::SiLing);
        EXPECT_EQ(At(pos.x, pos.y)->side, S);
    }
    // A full board takes nothing more, and the skill still finishes.
    Listen();
    // No empty point is left, so no piece is placed at any level. The finish event must still come
    // once.
    Skill().YiDaLiPao(MaxLevel(SkillType::YiDaLiPao), E);
    EXPECT_TRUE(born.empty());
    EXPECT_EQ(finishes.size(), 1u);
}

// ---- looting

TEST_F(ChessSkillTest, LootingFillsEmptyPointsFoundDepthFirstFromTheKillPoint) {
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        int level;
        std::vector<ChessPos> expected;
    };
    // The kill point (2,11) links left (1,11), right (3,11), then up (2,10);
    // the search goes deep through (1,11) before it looks right.
    const std::vector<Piece> winnerOnKill = {{ID::JunZhang, S, 2, 11}};
    // All three neighbours of the kill point are held by pieces, from either side. The search
    // can't pass through a held point, so it finds nothing even at level 3.
    const std::vector<Piece> walledIn = {{ID::JunZhang, S, 2, 11},
                                         {ID::PaiZhang, E, 1, 11},
                                         {ID::PaiZhang, E, 3, 11},
                                         {ID::GongBing, S, 2, 10}};
    // Both fighters died: the kill point is empty and collected once the
    // search comes back to it.
    const std::vector<Piece> bothDied = {{ID::PaiZhang, E, 1, 11},
                                         {ID::PaiZhang, E, 3, 11},
                                         {ID::DiLei, S, 2, 9},
                                         {ID::DiLei, S, 1, 10},
                                         {ID::DiLei, S, 3, 10}};
    // From (2,11) the search collects (1,11), goes on from there to (0,11) and then to (0,10), and
    // stops at three. The free point (3,11) is not reached, although it lies next to the kill
    // point.
    for (const Case& c : std::vector<Case>{{"highest level, winner on the kill point",
                                            winnerOnKill,
                                            MaxLevel(SkillType::ChenHuoDaJie),
                                            {{1, 11}, {0, 11}, {0, 10}}},
                                           {"level 1", winnerOnKill, 1, {{1, 11}}},
                                           {"no empty neighbour", walledIn, 3, {}},
                                           {"kill point empty", bothDied, 2, {{2, 10}, {2, 11}}}}) {
        SCOPED_TRACE(c.name);
        Arrange(c.pieces);
        Listen();
        std::vector<ChessPoint*> suit;
        std::vector<ChessPoint*> checked;
        Skill().GetRoundEmptyChessPoint(P(2, 11), suit, checked, c.level);
        std::vector<ChessPoint*> expected;
        for (ChessPos pos : c.expected) expected.push_back(P(pos.x, pos.y));
        EXPECT_EQ(suit, expected);
        // The start is entered in the visited list but not collected at that moment. That is why
        // (2,11) comes second in the last case.
        EXPECT_EQ(checked.front(), P(2, 11)) << "the kill point is visited first";

        // The kind passed in is the kind that appears on every point found, here on the side of E
        // and therefore hidden.
        Skill().ChenHuoDaJie(c.level, E, P(2, 11), ID::YingZhang);
        for (ChessPoint* p : expected) {
            const ChessRole* role = board->GetChessRoleOnPoint(p);
            ASSERT_NE(role, nullptr);
            EXPECT_EQ(role->id, ID::YingZhang);
            EXPECT_EQ(role->side, E);
            EXPECT_TRUE(role->isHide);
        }
        // Together with the loop above this shows that the found points were filled and no others.
        EXPECT_EQ(born.size(), expected.size());
        EXPECT_EQ(finishes.size(), 1u);
    }
}

// The search as its callers may call it: again on lists it filled, going
// on from what they hold; and after a skill its queries see the new position.
TEST_F(ChessSkillTest, TheLootingSearchGoesOnFromItsListsAndTheQueriesFollowTheBoard) {
    Arrange({{ID::JunZhang, S, 2, 11}, {ID::PaiZhang, E, 0, 0}});
    std::vector<ChessPoint*> suit;
    std::vector<ChessPoint*> checked;
    // True means the wanted number was reached. One find is enough, so (1,11) is collected but not
    // yet visited.
    EXPECT_TRUE(Skill().GetRoundEmptyChessPoint(P(2, 11), suit, checked, 1));
    EXPECT_EQ(suit, (std::vector<ChessPoint*>{P(1, 11)}));
    EXPECT_EQ(checked, (std::vector<ChessPoint*>{P(2, 11)}));
    // The limit counts what the list already holds: with one point in it, asking for 3 adds two
    // more. (0,10) completes the number, so it is collected without being visited.
    EXPECT_TRUE(Skill().GetRoundEmptyChessPoint(P(1, 11), suit, checked, 3));
    EXPECT_EQ(suit, (std::vector<ChessPoint*>{P(1, 11), P(0, 11), P(0, 10)}));
    EXPECT_EQ(checked, (std::vector<ChessPoint*>{P(2, 11), P(1, 11), P(0, 11)}));
    std::vector<ChessPoint*> none;
    // Without a start point the search reports true and leaves the lists as they are, so a true
    // result alone does not prove that points were found.
    EXPECT_TRUE(Skill().GetRoundEmptyChessPoint(nullptr, none, none, 2));
    EXPECT_TRUE(none.empty());

    // The spy turns the opponent's one piece: the pieces of each side, the
    // empty points and the search all see the position it left.
    Listen();
    Skill().GaoCengJianDie(1, S);
    EXPECT_TRUE(Skill().GetChessRoleListBySide(E).empty());
    EXPECT_EQ(Skill().GetChessRoleListBySide(S), (std::vector<ChessRole*>{At(0, 0), At(2, 11)}));
    EXPECT_EQ(At(0, 0)->id, ID::ShiZhang);
    // The converted piece stays on its point, so two points are held and 58 are free.
    EXPECT_EQ(Skill().GetEmptyChessPoint().size(), 58u);
    std::vector<ChessPoint*> around;
    std::vector<ChessPoint*> seen;
    // 60 points are wanted but only 58 are free, so the search runs out and returns false after
    // collecting every one of them.
    EXPECT_FALSE(Skill().GetRoundEmptyChessPoint(P(0, 0), around, seen, 60));
    EXPECT_EQ(around.size(), 58u) << "every empty point is reached from a corner";
}

TEST_F(ChessSkillTest, LootingWithoutAKillPlacesNothingAndStillFinishes) {
    Arrange({{ID::JunZhang, S, 2, 11}});
    const size_t cursor = engine::Log::Count();
    // No kill point and no kind are passed in. The skill logs this and places nothing, but still
    // raises its finish event.
    Skill().UseSkill(S, SkillType::ChenHuoDaJie, false, nullptr, ID::None);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "没有被消灭的棋子"));
    EXPECT_TRUE(born.empty());
    EXPECT_EQ(finishes.size(), 1u);
}

// ---- the charm attack's choice

TEST_F(ChessSkillTest, CharmPicksOpponentPiecesButNotFlagsMinesOrThoseBackedByTheirOwn) {
    Arrange({{ID::JunQi, E, 1, 0},
             {ID::DiLei, E, 0, 4},
             {ID::LianZhang, E, 0, 5},  // its point above holds its own landmine
             {ID::YingZhang, E, 2, 5},  // a player piece above does not count
             {ID::PaiZhang, S, 2, 4},
             {ID::TuanZhang, E, 4, 0},  // no point above: stays a candidate
             {ID::LvZhang, S, 3, 8}});
    // Taken before: the board takes the charmed pieces out of the grid.
    const std::set<const ChessRole*> expected = {At(2, 5), At(4, 0)};
    Skill().MeiRenGongXin(MaxLevel(SkillType::MeiRenGongXin), S);
    std::set<const ChessRole*> picked;
    for (const auto& r : charmed) picked.insert(r.Get());
    EXPECT_EQ(picked, expected);
    EXPECT_EQ(finishes.size(), 1u) << "raised by the board once the walks are ordered";

    // The opponent's charm looks the other way, at the player's pieces.
    Arrange({{ID::LvZhang, S, 3, 8},
             {ID::PaiZhang, S, 3, 9},
             {ID::JunQi, S, 1, 11},
             {ID::DiLei, S, 0, 11},
             {ID::GongBing, S, 4, 11}});
    const ChessRole* unbacked = At(3, 9);
    const ChessRole* lastRow = At(4, 11);
    Skill().MeiRenGongXin(1, E);
    // (3,9) has an empty point below it and (4,11) has none at all, so both qualify. Level 1 takes
    // one of them at random, and either is right.
    ASSERT_EQ(charmed.size(), 1u);
    EXPECT_TRUE(charmed[0].Get() == unbacked || charmed[0].Get() == lastRow)
        << "(3,8) is backed by (3,9) below it";
}

// ---- the tsar bomb's blasts

TEST_F(ChessSkillTest, BlastsKillWhateverStandsThereAndClearTheGrid) {
    std::vector<Piece> full;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x)
            full.push_back({x == 1 && y == 0 ? ID::JunQi : ID::DiLei, E, x, y});
    Arrange(full);
    // Collected before the blasts, because the grid no longer leads to the pieces that were hit.
    std::vector<engine::Ref<ChessRole>> before;
    for (const auto& role : Skill().GetChessRoleListBySide(E)) before.emplace_back(role);
    Skill().BombBySide(E, 4);
    ASSERT_EQ(boom.size(), 4u);
    const auto hit = Points(boom);
    EXPECT_EQ(hit.size(), 4u) << "four different points";
    for (const ChessPoint* p : hit) {
        EXPECT_LT(p->pos.y, 6);
        EXPECT_EQ(board->GetChessRoleOnPoint(p), nullptr);
    }
    int dead = 0;
    // Adds 1 for each piece that is gone or marked as dead.
    for (const auto& r : before) dead += !r || r->isDie;
    EXPECT_EQ(dead, 4);
    // The half held 30 pieces and 4 of them were hit.
    EXPECT_EQ(Skill().GetChessRoleListBySide(E).size(), 26u);

    // On an empty half only the explosions show.
    Listen();
    Skill().BombBySide(S, 3);
    EXPECT_EQ(boom.size(), 3u);
    for (const ChessPoint* p : Points(boom)) EXPECT_GE(p->pos.y, 6);
}

TEST_F(ChessSkillTest, TsarBombSplitsItsBlastsBetweenTheHalves) {
    struct Case {
        int level;
        std::set<int> ownCounts;  // every split that must show up over the seeds
    };
    // At most half the level, rounded down, falls on the caster's own half: 0 at level 1, up to 1
    // at level 2, up to 2 at level 4.
    for (const Case& c : std::vector<Case>{{1, {0}}, {2, {0, 1}}, {4, {0, 1, 2}}}) {
        SCOPED_TRACE(c.level);
        std::set<int> seen;
        // The split is random, so 40 seeds for both casters give 80 throws for each level, enough
        // for every allowed split to turn up. The seeds are fixed, so the outcome is the same on
        // each run.
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            for (ChessSide caster : {S, E}) {
                Listen();
                engine::Random::Seed(seed);
                Skill().ShaHuangZhaDan(c.level, caster);
                int own = 0;
                // S owns rows 6 to 11. A blast in row 8 gives true == true and counts as own for
                // S, but true == false and counts as 0 for E.
                for (const ChessPoint* p : Points(boom)) own += (p->pos.y >= 6) == (caster == S);
                const int other = static_cast<int>(boom.size()) - own;
                EXPECT_EQ(boom.size(), static_cast<size_t>(std::max(c.level, 1)));
                EXPECT_LE(own, c.level / 2);
                // The other half takes what is left: at level 4 with one blast on the own half,
                // the other gets 3.
                EXPECT_EQ(other, c.level <= 1 ? 1 : c.level - own);
                seen.insert(own);
                ASSERT_EQ(finishes.size(), 1u);
                EXPECT_FLOAT_EQ(finishes[0].delay, 2.0f);
            }
        }
        // Set equality works both ways: each allowed split was seen, and no other split was.
        EXPECT_EQ(seen, c.ownCounts);
    }
}

// ---- the flare

TEST_F(ChessSkillTest, FlareReplacesOpponentPiecesWithShownCopies) {
    for (int level : {1, MaxLevel(SkillType::ZhaoMingDan)}) {
        SCOPED_TRACE(level);
        Arrange({{ID::JunQi, E, 1, 0},
                 {ID::LianZhang, E, 2, 2},
                 {ID::ZhaDan, E, 0, 1},
                 {ID::SiLing, E, 4, 5},
                 {ID::PaiZhang, S, 2, 6}});
        Listen();
        // Position and kind are stored next to the reference, because the reference may be empty
        // by the time they are compared.
        struct Old {
            engine::Ref<ChessRole> role;
            ChessPos pos;
            ID id;
        };
        std::vector<Old> before;
        for (ChessPos pos : {ChessPos{1, 0}, ChessPos{2, 2}, ChessPos{0, 1}, ChessPos{4, 5}})
            before.push_back({At(pos.x, pos.y), pos, At(pos.x, pos.y)->id});
        // Marks the end of the sound history, so that sounds from earlier rounds are not counted.
        const size_t sounds = engine::Audio::History().size();
        Skill().ZhaoMingDan(level, S);
        Headless::Step();  // sounds start on the next routine step
        int replaced = 0;
        for (const Old& old : before) {
            SCOPED_TRACE(ToString(old.id));
            const ChessRole* now = At(old.pos.x, old.pos.y);
            ASSERT_NE(now, nullptr);
            // Not chosen by the flare: the same object is still there, and it is still hidden.
            if (now == old.role.Get()) {
                EXPECT_TRUE(now->isHide);
                continue;
            }
            ++replaced;
            EXPECT_TRUE(!old.role || old.role->isDie) << "the hidden piece is retired";
            EXPECT_EQ(now->id, old.id);
            EXPECT_EQ(now->side, E);
            EXPECT_FALSE(now->isHide);
            EXPECT_EQ(now->gameObject().name(), ToString(old.id)) << "made from its own model";
        }
        // E has four pieces including its flag, so the flag counts among those the flare may show.
        EXPECT_EQ(replaced, std::min(level, 4));
        EXPECT_EQ(born.size(), static_cast<size_t>(replaced));
        EXPECT_EQ(Plays(sounds, "lightBomb"), 1);
        EXPECT_EQ(At(2, 6)->isHide, false);
        EXPECT_EQ(finishes.size(), 1u);
        ExpectGridSound();
    }
}

}  // namespace
