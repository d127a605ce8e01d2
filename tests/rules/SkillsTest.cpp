// The skills on the board state alone: the table and the pools it gives, the
// draws of the offers, and each skill's effect on small positions with
// scripted draws, so a changed count, kind, side, point or draw shows.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "battle/rules/BoardState.h"
#include "battle/rules/Perft.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"
#include "battle/rules/Skills.h"

using namespace rules;

namespace {

using ID = ChessID;
constexpr ChessSide S = ChessSide::Self;
constexpr ChessSide E = ChessSide::Enemy;

// Draws given in advance, each checked against its bounds; like the game's
// source a range of one value costs no draw.
class Scripted final : public RandomSource {
public:
    Scripted(std::vector<int> ints, std::vector<float> values = {})
        : ints_(ints.begin(), ints.end()), values_(values.begin(), values.end()) {}
    int Int(int lo, int hi) override {
        if (lo >= hi) return lo;
        if (ints_.empty()) {
            fault += "an unscripted draw [" + std::to_string(lo) + "," + std::to_string(hi) + "] ";
            return lo;
        }
        const int v = ints_.front();
        ints_.pop_front();
        if (v < lo || v > hi) fault += std::to_string(v) + " outside its bounds ";
        return v;
    }
    float Value() override {
        if (values_.empty()) {
            fault += "an unscripted value ";
            return 0.0f;
        }
        const float v = values_.front();
        values_.pop_front();
        return v;
    }
    std::size_t Left() const { return ints_.size() + values_.size(); }
    std::string fault;

private:
    std::deque<int> ints_;
    std::deque<float> values_;
};

struct P {
    int x, y;
    ID id;
    ChessSide side;
};

// Both flags and the listed pieces; the opponent's hidden as placement
// makes them.
BoardState Position(const std::vector<P>& pieces) {
    BoardState state;
    for (const P& p : std::vector<P>{{1, 0, ID::JunQi, E}, {1, 11, ID::JunQi, S}}) {
        state.Place(IndexOf(p.x, p.y), p.id, p.side, p.side == E);
        state.RecordFlag(IndexOf(p.x, p.y));
    }
    for (const P& p : pieces) state.Place(IndexOf(p.x, p.y), p.id, p.side, p.side == E);
    return state;
}

// Every piece in grid order: "(x,y)Kind S|E[h]".
std::string Picture(const BoardState& state) {
    std::string out;
    for (int p = 0; p < kPoints; ++p) {
        const Piece& piece = state.At(p);
        if (!piece) continue;
        const ChessPos pos = PosOf(p);
        out += (out.empty() ? "" : " ") + std::string("(") + std::to_string(pos.x) + "," +
               std::to_string(pos.y) + ")" + ToString(piece.id) + (piece.side == S ? "S" : "E") +
               (piece.isHide ? "h" : "");
    }
    return out;
}

const char* KindName(BoardChange::Kind kind) {
    using K = BoardChange::Kind;
    switch (kind) {
        case K::Born:
            return "born";
        case K::Die:
            return "die";
        case K::Boom:
            return "boom";
        case K::Charm:
            return "charm";
        case K::Move:
            return "move";
        case K::Fight:
            return "fight";
        case K::Shown:
            return "shown";
    }
    return "?";
}

std::string Changes(const SkillChanges& changes) {
    std::string out;
    for (const BoardChange& c : changes) {
        out += (out.empty() ? "" : " ") + std::string(KindName(c.kind));
        if (c.point != kNoPoint) {
            const ChessPos pos = PosOf(c.point);
            out += "(" + std::to_string(pos.x) + "," + std::to_string(pos.y) + ")";
        }
        if (c.to != kNoPoint) {
            const ChessPos pos = PosOf(c.to);
            out += ">(" + std::to_string(pos.x) + "," + std::to_string(pos.y) + ")";
        }
    }
    return out;
}

}  // namespace

TEST(SkillTableTest, EachColumnGivesItsPool) {
    const auto names = [](const SkillPool& pool) {
        std::string out;
        for (int i = 0; i < pool.size; ++i) out += std::to_string(static_cast<int>(pool[i]));
        return out;
    };
    EXPECT_EQ(names(OfferPool()), "0124567") << "all but the looting, which follows a kill";
    EXPECT_EQ(names(TrialPool()), "012456") << "never the looting or the flare";
    EXPECT_EQ(names(WheelPool()), "0123456") << "never the flare";
    EXPECT_EQ(names(OpponentPool()), "012456");
    for (int i = 0; i < SkillTypeCount; ++i) {
        const SkillRow* row = SkillRowOf(static_cast<SkillType>(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(static_cast<int>(row->id), i) << "row n is skill n";
        EXPECT_NE(row->effect, nullptr);
    }
    EXPECT_EQ(SkillRowOf(static_cast<SkillType>(SkillTypeCount)), nullptr);
    EXPECT_EQ(SkillRowOf(static_cast<SkillType>(-1)), nullptr);
}

TEST(SkillTableTest, TheOffersAndDrawsTakeTheirPoolsInDrawOrder) {
    using T = SkillType;
    const struct {
        const char* name;
        std::vector<int> ints;
        std::vector<float> values;
        bool kill;
        std::vector<T> expected;
    } kCases[] = {
        // Three cards without a kill: the pool shrinks after each.
        {"cards", {0, 0, 0}, {}, false, {T::GaoCengJianDie, T::DiLeiXiaoDui, T::YiDaLiPao}},
        {"last cards", {6, 5, 4}, {}, false, {T::ZhaoMingDan, T::KongJunSiLing, T::ShaHuangZhaDan}},
        // After a kill the looting takes the drawn card, the others are dealt.
        {"loot middle", {1, 0, 5}, {}, true, {T::GaoCengJianDie, T::ChenHuoDaJie, T::ZhaoMingDan}},
        {"loot first", {0, 3, 0}, {}, true, {T::ChenHuoDaJie, T::MeiRenGongXin, T::GaoCengJianDie}},
    };
    for (const auto& c : kCases) {
        Scripted random(c.ints, c.values);
        const auto cards = DrawOffer(c.kill, random);
        EXPECT_EQ(std::vector<T>(cards.begin(), cards.end()), c.expected) << c.name;
        EXPECT_EQ(random.fault, "") << c.name;
        EXPECT_EQ(random.Left(), 0u) << c.name;
    }

    Scripted trial({5});
    EXPECT_EQ(DrawTrialSkill(trial), T::KongJunSiLing);
    Scripted wheel({3, 6});
    EXPECT_EQ(DrawWheelSkill(wheel), T::ChenHuoDaJie);
    EXPECT_EQ(DrawWheelSkill(wheel), T::KongJunSiLing);
    // The opponent: a value (looting at 35 % after a kill) and an index, always.
    const struct {
        bool kill;
        float value;
        int index;
        T expected;
    } kEnemy[] = {
        {true, 0.35f, 5, T::ChenHuoDaJie},
        {true, 0.36f, 5, T::KongJunSiLing},
        {false, 0.1f, 3, T::MeiRenGongXin},
        {false, 0.9f, 0, T::GaoCengJianDie},
    };
    for (const auto& c : kEnemy) {
        Scripted random({c.index}, {c.value});
        EXPECT_EQ(DrawEnemySkill(c.kill, random), c.expected) << c.value;
        EXPECT_EQ(random.Left(), 0u);
        EXPECT_EQ(random.fault, "");
    }
}

// One use of a skill on a small position: what stands where afterwards,
// what the changes say, and that the draws were exactly the scripted ones.
struct SkillCase {
    const char* name;
    SkillType skill;
    int level;
    ChessSide side;
    std::vector<P> pieces;
    std::vector<int> draws;
    std::string after;
    std::string changes;
    int killPoint = kNoPoint;
    ID killId = ID::None;
};

void PrintTo(const SkillCase& c, std::ostream* os) { *os << c.name; }

class SkillEffectTest : public ::testing::TestWithParam<SkillCase> {};

TEST_P(SkillEffectTest, LeavesThePositionItSays) {
    const SkillCase& c = GetParam();
    BoardState state = Position(c.pieces);
    state.killPoint = static_cast<std::int8_t>(c.killPoint);
    state.killId = c.killId;
    Scripted random(c.draws);
    SkillChanges changes;
    ApplySkill(state, c.skill, c.level, c.side, random, changes);
    EXPECT_EQ(Picture(state), c.after);
    EXPECT_EQ(Changes(changes), c.changes);
    EXPECT_EQ(random.fault, "");
    EXPECT_EQ(random.Left(), 0u) << "draws left unused";
    EXPECT_EQ(Validate(state), "");
}

using T = SkillType;
// Pieces used below: the opponent's brigadier (0,1), engineer (2,2) and
// colonel in a camp (3,7); the player's platoon leader (3,8).
INSTANTIATE_TEST_SUITE_P(
    Skills, SkillEffectTest,
    ::testing::Values(
        // The spy turns up to level pieces of the other side, never its flag.
        SkillCase{"SpyTurnsTheDrawnPiece",
                  T::GaoCengJianDie,
                  1,
                  S,
                  {{0, 1, ID::LvZhang, E}, {2, 2, ID::GongBing, E}},
                  {1},
                  "(1,0)JunQiEh (0,1)LvZhangEh (2,2)ShiZhangS (1,11)JunQiS",
                  "born(2,2) die(2,2)"},
        SkillCase{"SpyAboveItsCandidatesTurnsThemAllButTheFlag",
                  T::GaoCengJianDie,
                  5,
                  S,
                  {{0, 1, ID::LvZhang, E}, {2, 2, ID::GongBing, E}},
                  {0},
                  "(1,0)JunQiEh (0,1)ShiZhangS (2,2)ShiZhangS (1,11)JunQiS",
                  "born(0,1) die(0,1) born(2,2) die(2,2)"},
        SkillCase{"TheOpponentsSpyMakesHiddenCommanders",
                  T::GaoCengJianDie,
                  2,
                  E,
                  {{3, 8, ID::PaiZhang, S}},
                  {},
                  "(1,0)JunQiEh (3,8)ShiZhangEh (1,11)JunQiS",
                  "born(3,8) die(3,8)"},
        // Mines, bombs and commanders land on drawn empty points anywhere.
        SkillCase{"MinesOnDrawnEmptyPoints",
                  T::DiLeiXiaoDui,
                  2,
                  S,
                  {},
                  {0, 0},
                  "(0,0)DiLeiS (1,0)JunQiEh (2,0)DiLeiS (1,11)JunQiS",
                  "born(0,0) born(2,0)"},
        SkillCase{"BombsOnDrawnEmptyPoints",
                  T::YiDaLiPao,
                  2,
                  E,
                  {},
                  {57, 1},
                  "(1,0)JunQiEh (2,0)ZhaDanEh (1,11)JunQiS (4,11)ZhaDanEh",
                  "born(4,11) born(2,0)"},
        SkillCase{"CommandersOnDrawnEmptyPoints",
                  T::KongJunSiLing,
                  1,
                  S,
                  {{0, 1, ID::LvZhang, E}},
                  {4},
                  "(1,0)JunQiEh (0,1)LvZhangEh (1,1)SiLingS (1,11)JunQiS",
                  "born(1,1)"},
        // The looting fills empty points found depth first from the kill.
        SkillCase{"LootingFillsPointsRoundTheKill",
                  T::ChenHuoDaJie,
                  2,
                  S,
                  {},
                  {},
                  "(1,0)JunQiEh (2,3)LvZhangS (2,4)LvZhangS (1,11)JunQiS",
                  "born(2,4) born(2,3)",
                  IndexOf(2, 5),
                  ID::LvZhang},
        SkillCase{"LootingWithoutAKillDoesNothing",
                  T::ChenHuoDaJie,
                  3,
                  S,
                  {},
                  {},
                  "(1,0)JunQiEh (1,11)JunQiS",
                  ""},
        // The charm attack: the drawn piece steps forward (its own way) and
        // fights what stands there, or takes the free point.
        SkillCase{"CharmedPieceFightsWhatIsInFront",
                  T::MeiRenGongXin,
                  1,
                  S,
                  {{3, 7, ID::TuanZhang, E}, {3, 8, ID::PaiZhang, S}},
                  {},
                  "(1,0)JunQiEh (3,8)TuanZhangEh (1,11)JunQiS",
                  "charm(3,7)>(3,8) fight(3,7)>(3,8) die(3,8) move(3,7)>(3,8)"},
        SkillCase{"CharmedPiecesTakeFreePointsInDrawOrder",
                  T::MeiRenGongXin,
                  2,
                  S,
                  {{0, 1, ID::LvZhang, E}, {2, 2, ID::GongBing, E}},
                  {1},
                  "(1,0)JunQiEh (0,2)LvZhangEh (2,3)GongBingEh (1,11)JunQiS",
                  "charm(2,2)>(2,3) charm(0,1)>(0,2) move(2,2)>(2,3) move(0,1)>(0,2)"},
        // The tsar bomb: level 1 is one blast on the other half; above, a
        // drawn share on the caster's own half first.
        SkillCase{"TsarBombOfLevelOneBlastsTheOtherHalf",
                  T::ShaHuangZhaDan,
                  1,
                  S,
                  {{0, 1, ID::LvZhang, E}},
                  {5},
                  "(1,0)JunQiEh (1,11)JunQiS",
                  "die(0,1) boom(0,1)"},
        SkillCase{"TsarBombSplitsItsBlastsAndMayKillAFlag",
                  T::ShaHuangZhaDan,
                  4,
                  S,
                  {{0, 1, ID::LvZhang, E}, {3, 8, ID::PaiZhang, S}},
                  {1, 13, 5, 0, 0},
                  "(1,11)JunQiS",
                  "die(3,8) boom(3,8) die(0,1) boom(0,1) boom(0,0) die(1,0) boom(1,0)"},
        // The flare shows drawn pieces of the other side, its flag too.
        SkillCase{"FlareShowsDrawnPiecesAndTheFlagRecordFollows",
                  T::ZhaoMingDan,
                  2,
                  S,
                  {{0, 1, ID::LvZhang, E}, {2, 2, ID::GongBing, E}},
                  {0, 0},
                  "(1,0)JunQiE (0,1)LvZhangE (2,2)GongBingEh (1,11)JunQiS",
                  "born(1,0) die(1,0) born(0,1) die(0,1) shown"},
        SkillCase{"ASkillNumberOutsideTheTableChangesNothing",
                  static_cast<SkillType>(SkillTypeCount),
                  3,
                  S,
                  {{0, 1, ID::LvZhang, E}},
                  {},
                  "(1,0)JunQiEh (0,1)LvZhangEh (1,11)JunQiS",
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkillEffectTest, AShownFlagStillCountsAsTheFlag) {
    BoardState state = Position({});
    Scripted random({});
    SkillChanges changes;
    ApplySkill(state, SkillType::ZhaoMingDan, 1, S, random, changes);
    const Piece& copy = state.At(IndexOf(1, 0));
    EXPECT_FALSE(copy.isHide);
    EXPECT_EQ(state.Flag(E).uid, copy.uid);
    EXPECT_FALSE(state.FlagDied(E));
}

TEST(SkillEffectTest, TheCharmsKillsAreCreditedToTheCharmedSide) {
    BoardState state = Position({{3, 7, ID::TuanZhang, E}, {3, 8, ID::PaiZhang, S}});
    Scripted random({});
    SkillChanges changes;
    ApplySkill(state, SkillType::MeiRenGongXin, 1, S, random, changes);
    EXPECT_EQ(state.tallies[SideIndex(E)].kills, 1);
    EXPECT_EQ(state.tallies[SideIndex(S)].kills, 0);
}

// The levels and the limits of each skill: how many pieces a level turns,
// places, charms or blasts, where they may go, and what is left untouched.
INSTANTIATE_TEST_SUITE_P(
    Levels, SkillEffectTest,
    ::testing::Values(
        SkillCase{"SpyOfLevelTwoTurnsTwoOfThreeInDrawOrder",
                  T::GaoCengJianDie,
                  2,
                  S,
                  {{0, 1, ID::LvZhang, E}, {2, 2, ID::GongBing, E}, {4, 9, ID::YingZhang, E}},
                  {2, 0},
                  "(1,0)JunQiEh (0,1)ShiZhangS (2,2)GongBingEh (4,9)ShiZhangS (1,11)JunQiS",
                  "born(4,9) die(4,9) born(0,1) die(0,1)"},
        SkillCase{"CommandersMayLandInAHeadquartersASafeCampAndTheCastersOwnHalf",
                  T::KongJunSiLing,
                  3,
                  E,
                  {},
                  {2, 9, 54},
                  "(1,0)JunQiEh (3,0)SiLingEh (1,2)SiLingEh (1,11)JunQiS (3,11)SiLingEh",
                  "born(3,0) born(1,2) born(3,11)"},
        SkillCase{"TheOpponentsLootingIsHiddenAndStartsAtTheFirstLink",
                  T::ChenHuoDaJie,
                  1,
                  E,
                  {{2, 6, ID::JunZhang, E}},
                  {},
                  "(1,0)JunQiEh (2,5)PaiZhangEh (2,6)JunZhangEh (1,11)JunQiS",
                  "born(2,5)",
                  IndexOf(2, 6),
                  ID::PaiZhang},
        // (0,0) has only its neighbour (0,1) to be reached through.
        SkillCase{"LootingCollectsAnEmptyKillPointThroughItsNeighbour",
                  T::ChenHuoDaJie,
                  3,
                  S,
                  {},
                  {},
                  "(0,0)LianZhangS (1,0)JunQiEh (0,1)LianZhangS (0,2)LianZhangS (1,11)JunQiS",
                  "born(0,1) born(0,0) born(0,2)",
                  IndexOf(0, 0),
                  ID::LianZhang},
        SkillCase{"LootingWithNoEmptyNeighbourPlacesNone",
                  T::ChenHuoDaJie,
                  3,
                  S,
                  {{0, 11, ID::JunZhang, S}, {0, 10, ID::GongBing, S}},
                  {},
                  "(1,0)JunQiEh (0,10)GongBingS (0,11)JunZhangS (1,11)JunQiS",
                  "",
                  IndexOf(0, 11),
                  ID::LianZhang},
        // Candidates: not (1,1), whose point towards the caster holds its own
        // flag; not the landmine; (2,3) although the caster's piece faces it.
        // Level 5 takes both, so one draw orders them.
        SkillCase{"CharmLeavesOutLandminesAndPiecesCoveredByTheirOwnSide",
                  T::MeiRenGongXin,
                  5,
                  S,
                  {{1, 1, ID::GongBing, E},
                   {4, 4, ID::DiLei, E},
                   {2, 3, ID::TuanZhang, E},
                   {2, 2, ID::PaiZhang, S},
                   {0, 8, ID::LvZhang, E}},
                  {0},
                  "(1,0)JunQiEh (1,1)GongBingEh (2,2)PaiZhangS (2,4)TuanZhangEh (4,4)DiLeiEh "
                  "(0,9)LvZhangEh (1,11)JunQiS",
                  "charm(2,3)>(2,4) charm(0,8)>(0,9) move(2,3)>(2,4) move(0,8)>(0,9)"},
        SkillCase{"ACharmedPieceWithNoPointAheadDies",
                  T::MeiRenGongXin,
                  1,
                  S,
                  {{0, 11, ID::LvZhang, E}},
                  {},
                  "(1,0)JunQiEh (1,11)JunQiS",
                  "die(0,11)"},
        SkillCase{"TheOpponentsCharmWalksAPlayersPieceUpIntoAFight",
                  T::MeiRenGongXin,
                  1,
                  E,
                  {{2, 7, ID::ShiZhang, S}, {2, 6, ID::LianZhang, E}},
                  {},
                  "(1,0)JunQiEh (2,6)ShiZhangS (1,11)JunQiS",
                  "charm(2,7)>(2,6) fight(2,7)>(2,6) die(2,6) move(2,7)>(2,6)"},
        // Level 2: 0 or 1 blast on the caster's half (drawn first), the rest
        // on the other.
        SkillCase{"TsarBombOfLevelTwoMayBlastTheCastersHalfOnce",
                  T::ShaHuangZhaDan,
                  2,
                  S,
                  {{3, 6, ID::PaiZhang, S}, {0, 1, ID::LvZhang, E}},
                  {1, 3, 5},
                  "(1,0)JunQiEh (1,11)JunQiS",
                  "die(3,6) boom(3,6) die(0,1) boom(0,1)"},
        // Level 5 of the opponent: up to 2 on its own half (rows 0-5), 3 on
        // the player's, flags included.
        SkillCase{"TheOpponentsTsarBombOfLevelFiveSplitsTwoAndThree",
                  T::ShaHuangZhaDan,
                  5,
                  E,
                  {{0, 6, ID::GongBing, S}},
                  {2, 0, 0, 26, 0, 0},
                  "",
                  "boom(0,0) die(1,0) boom(1,0) die(1,11) boom(1,11) die(0,6) boom(0,6) "
                  "boom(1,6)"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Every empty point filled: the opponent's half with its pieces, the
// player's with the player's.
BoardState FullBoard() {
    BoardState state = Position({});
    for (int p = 0; p < kPoints; ++p) {
        const bool enemyHalf = p < kPoints / 2;
        if (!state.At(p)) state.Place(p, ID::PaiZhang, enemyHalf ? E : S, enemyHalf);
    }
    return state;
}

}  // namespace

TEST(SkillEffectTest, WithNothingToActOnASkillChangesNothingAndDrawsNothing) {
    BoardState loot = FullBoard();
    loot.killPoint = static_cast<std::int8_t>(IndexOf(2, 6));
    loot.killId = ID::LianZhang;
    BoardState playerOnly;
    playerOnly.Place(IndexOf(1, 11), ID::JunQi, S, false);
    playerOnly.RecordFlag(IndexOf(1, 11));
    playerOnly.Place(IndexOf(2, 8), ID::GongBing, S, false);
    const struct {
        const char* name;
        SkillType skill;
        int level;
        ChessSide side;
        BoardState state;
        const char* changes;
    } kCases[] = {
        {"spy when the flag is all that is left", T::GaoCengJianDie, 3, S, Position({}), ""},
        {"mines on a full board", T::DiLeiXiaoDui, 3, S, FullBoard(), ""},
        {"bombs on a full board", T::YiDaLiPao, 2, E, FullBoard(), ""},
        {"commanders on a full board", T::KongJunSiLing, 1, S, FullBoard(), ""},
        {"looting on a full board", T::ChenHuoDaJie, 3, S, loot, ""},
        {"charm when a flag and landmines are all that is left", T::MeiRenGongXin, 3, S,
         Position({{0, 0, ID::DiLei, E}, {4, 0, ID::DiLei, E}}), ""},
        {"flare when the other side has no piece", T::ZhaoMingDan, 2, S, playerOnly, "shown"},
    };
    for (const auto& c : kCases) {
        BoardState state = c.state;
        Scripted random({});
        SkillChanges changes;
        ApplySkill(state, c.skill, c.level, c.side, random, changes);
        EXPECT_TRUE(state == c.state) << c.name << ": " << Picture(state);
        EXPECT_EQ(Changes(changes), c.changes) << c.name;
        EXPECT_EQ(random.fault, "") << c.name;
    }
}

namespace {

// What a view knows after mirroring a skill's changes on the position before
// it: a born piece stands on its point, a dead one leaves it (unless its
// cell was taken already), a charmed one leaves its cell and a moved one
// stands where it went.
std::array<Piece, kPoints> Mirror(const BoardState& before, const SkillChanges& changes) {
    std::array<Piece, kPoints> cells{};
    for (int p = 0; p < kPoints; ++p) cells[static_cast<unsigned>(p)] = before.At(p);
    const auto cell = [&](int p) -> Piece& { return cells[static_cast<unsigned>(p)]; };
    using K = BoardChange::Kind;
    for (const BoardChange& c : changes) {
        switch (c.kind) {
            case K::Born:
                cell(c.point) = c.piece;
                break;
            case K::Die:
            case K::Charm:
                if (cell(c.point).uid == c.piece.uid) cell(c.point) = {};
                break;
            case K::Move:
                if (cell(c.point).uid == c.piece.uid) cell(c.point) = {};
                cell(c.to) = c.piece;
                break;
            case K::Boom:
            case K::Fight:
            case K::Shown:
                break;
        }
    }
    return cells;
}

}  // namespace

TEST(SkillEffectTest, TheChangesOfEverySkillTellAViewTheWholeNewPosition) {
    // Positions along seeded matches from the three openings; on each, every
    // skill at levels 1-5 from a copy.
    SeededRandom random(31);
    int checked = 0;
    for (int m = 0; m < 12; ++m) {
        BoardState state = PerftOpenings()[static_cast<unsigned>(m) % 3];
        for (int turn = 0; turn < 60; ++turn) {
            for (int s = 0; s < SkillTypeCount; ++s) {
                for (int level = 1; level <= 5; level += 2) {
                    BoardState after = state;
                    SkillChanges changes;
                    ApplySkill(after, static_cast<SkillType>(s), level, after.roundSide, random,
                               changes);
                    ASSERT_EQ(Validate(after), "") << SkillTypeName(static_cast<SkillType>(s));
                    const auto cells = Mirror(state, changes);
                    for (int p = 0; p < kPoints; ++p) {
                        ASSERT_EQ(cells[static_cast<unsigned>(p)], after.At(p))
                            << SkillTypeName(static_cast<SkillType>(s)) << " level " << level
                            << " at " << PosOf(p).x << "," << PosOf(p).y << ": "
                            << Changes(changes);
                    }
                    for (const BoardChange& c : changes) {
                        if (c.kind == BoardChange::Kind::Born) {
                            EXPECT_GE(c.piece.uid, state.NextUid()) << "a born piece is new";
                        }
                    }
                    ++checked;
                }
            }
            const ChessSide side = state.roundSide;
            const Move move = RandomMove(state, side, random);
            if (!move) break;
            ApplyMove(state, move.from, move.to);
            SkillChanges changes;
            const SkillType skill = DrawEnemySkill(state.killPoint != kNoPoint, random);
            ApplySkill(state, skill, 1 + turn % 4, side, random, changes);
            if (EndOfTurn(state) != TurnEnd::None) break;
        }
    }
    EXPECT_GT(checked, 2000);
}

TEST(SkillEffectTest, TheCharmsChangesComeAtTheirMoments) {
    // A view shows a step-0 change at once, a step-1 change when the 1 s walk
    // ends and a step-2 change when the skill's pause ends: free points are
    // taken after the walk, fights are fought at the end.
    const auto steps = [](const SkillChanges& changes) {
        std::string out;
        for (const BoardChange& c : changes) out += std::to_string(c.step);
        return out;
    };
    {
        BoardState state = Position({{0, 1, ID::LvZhang, E}, {2, 2, ID::GongBing, E}});
        Scripted random({1});
        SkillChanges changes;
        ApplySkill(state, SkillType::MeiRenGongXin, 2, S, random, changes);
        EXPECT_EQ(Changes(changes),
                  "charm(2,2)>(2,3) charm(0,1)>(0,2) move(2,2)>(2,3) move(0,1)>(0,2)");
        EXPECT_EQ(steps(changes), "0011");
    }
    {
        BoardState state = Position({{2, 7, ID::ShiZhang, S}, {2, 6, ID::LianZhang, E}});
        Scripted random({});
        SkillChanges changes;
        ApplySkill(state, SkillType::MeiRenGongXin, 1, E, random, changes);
        EXPECT_EQ(Changes(changes), "charm(2,7)>(2,6) fight(2,7)>(2,6) die(2,6) move(2,7)>(2,6)");
        EXPECT_EQ(steps(changes), "0222");
    }
}
