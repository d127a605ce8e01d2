// The match as one object: its steps carried out and recorded, the level a
// skill acts at, and its text saved and restored to the same match.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "battle/rules/Match.h"
#include "battle/rules/Perft.h"
#include "engine/Assert.h"
#include "tests/rules/SeededMove.h"

using namespace rules;

namespace {

// A match played through the object as the game plays it: the opponent
// decides through it, the player by its own choice; a few turns or to the end.
void Play(Match& match, std::uint64_t seed, int turns) {
    // The player's choices come from a generator of their own, apart from the match's random
    // source, so they add nothing to the draws the match records.
    std::mt19937 player(static_cast<std::uint32_t>(seed));
    for (int t = 0; t < turns; ++t) {
        // Read once before the move, so that the skill below is used by the side that moved.
        const ChessSide side = match.state.roundSide;
        const Move move = SeededMove(match, player);
        match.Move(move.from, move.to);
        // The kill point is read after the move, so a kill just made lets the opponent draw the
        // looting. The player picks from all skills; looting without a kill then does nothing.
        const SkillType skill = side == ChessSide::Enemy
                                    ? match.OpponentSkill(match.state.killPoint != kNoPoint)
                                    : static_cast<SkillType>(player() % SkillTypeCount);
        SkillChanges changes;
        match.Skill(side, skill, changes);
        // turns is an upper bound: a finished match must take no further step.
        if (match.EndTurn() != TurnEnd::None) return;
    }
}

struct Fixture {
    explicit Fixture(std::uint64_t seed) : random(seed), match(random) {
        // Seeds 3, 11 and 40 give remainders 0, 2 and 1, so the replay test covers all three
        // openings.
        match.state = PerftOpenings()[seed % PerftOpenings().size()];
        for (int i = 0; i < SkillTypeCount; ++i) {
            const auto u = static_cast<std::size_t>(i);
            // By skill number the player's levels run 1, 2, 3, 1, 2, 3, 1, 2 and the opponent's 2,
            // 3, 2, 3 and so on. The sides differ and stay below the maximum of 5, so a level
            // taken from the wrong list can show.
            match.selfLevels[u] = 1 + i % 3;
            match.enemyLevels[u] = 2 + i % 2;
            match.maxLevels[u] = 5;
        }
        match.trialActive = true;
        match.trialSkill = SkillType::YiDaLiPao;
        match.enemyName = "风之子 7";
        // Called once the opening stands, because a replay has to start from that position.
        match.BeginRecord();
    }
    // Must stay declared before match: members are initialised in this order, and match is
    // constructed from random.
    SeededRandom random;
    Match match;
};

}  // namespace

TEST(MatchStateTest, EveryStepAndDrawIsRecordedAndTheRecordReplaysToTheState) {
    for (std::uint64_t seed : {3u, 11u, 40u}) {
        Fixture f(seed);
        Play(f.match, seed, 30);
        // Without any draws the replay below would not show that recorded draws are used again.
        EXPECT_GT(f.match.record.draws.size(), 0u) << seed;
        const ReplayResult replay = rules::Replay(f.match.record);
        EXPECT_EQ(replay.fault, "") << seed;
        EXPECT_EQ(replay.state, f.match.state) << seed;
        EXPECT_EQ(Validate(f.match.state), "") << seed;
    }
}

TEST(MatchStateTest, ASkillActsAtItsSidesLevelAndATrialSkillAtItsHighest) {
    Fixture f(1);
    // Skill 4 gives the player 1 + 4 % 3 = 2, and skill 5 gives the opponent 2 + 5 % 2 = 3. The
    // last row is one past the table and gets level 1.
    const struct {
        ChessSide side;
        SkillType skill;
        int level;
    } kCases[] = {
        {ChessSide::Self, SkillType::GaoCengJianDie, 1},
        {ChessSide::Self, SkillType::ChenHuoDaJie, 1},
        {ChessSide::Self, SkillType::MeiRenGongXin, 2},
        {ChessSide::Enemy, SkillType::DiLeiXiaoDui, 3},
        {ChessSide::Enemy, SkillType::ShaHuangZhaDan, 3},
        {ChessSide::Self, SkillType::YiDaLiPao, 5},  // the trial, either side
        {ChessSide::Enemy, SkillType::YiDaLiPao, 5},
        {ChessSide::Self, static_cast<SkillType>(SkillTypeCount), 1},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(f.match.LevelOf(c.side, c.skill), c.level) << static_cast<int>(c.skill);
    }
    SkillChanges changes;
    f.match.Skill(ChessSide::Self, SkillType::YiDaLiPao, changes);
    ASSERT_EQ(f.match.record.events.size(), 1u);
    EXPECT_EQ(f.match.record.events[0].level, 5) << "the record has the level it acted at";
    // With the trial off, skill 2 falls back to the player's own level, 1 + 2 % 3 = 3.
    f.match.trialActive = false;
    EXPECT_EQ(f.match.LevelOf(ChessSide::Self, SkillType::YiDaLiPao), 3);
}

TEST(MatchStateTest, ASavedMatchIsRestoredWhereItStoodAndGoesOnRecording) {
    Fixture saved(7);
    Play(saved.match, 7, 12);
    const std::string text = saved.match.ToText();

    // A differently seeded source, so what matches after loading must come from the text.
    SeededRandom other(99);
    Match restored(other);
    std::string error;
    ASSERT_TRUE(restored.FromText(text, error)) << error;
    EXPECT_EQ(restored.state, saved.match.state);
    EXPECT_EQ(restored.record, saved.match.record);
    EXPECT_EQ(restored.selfLevels, saved.match.selfLevels);
    EXPECT_EQ(restored.enemyLevels, saved.match.enemyLevels);
    EXPECT_EQ(restored.maxLevels, saved.match.maxLevels);
    EXPECT_TRUE(restored.trialActive);
    EXPECT_EQ(restored.trialSkill, SkillType::YiDaLiPao);
    EXPECT_EQ(restored.enemyName, "风之子 7");
    // Saving again must give the same text, which also covers whatever the comparisons above leave
    // out.
    EXPECT_EQ(restored.ToText(), text);

    // It plays on, and what it plays on is recorded and replays too.
    const std::size_t before = restored.record.events.size();
    Play(restored, 8, 4);
    EXPECT_GT(restored.record.events.size(), before);
    // The replay runs from the opening through the turns before the save and those after it,
    // although two sources supplied the draws.
    const ReplayResult replay = rules::Replay(restored.record);
    EXPECT_EQ(replay.fault, "");
    EXPECT_EQ(replay.state, restored.state);
}

TEST(MatchStateTest, ABadTextIsRefusedWithItsReasonAndChangesNothing) {
    Fixture saved(5);
    Play(saved.match, 5, 6);
    const std::string text = saved.match.ToText();
    const auto replaceLine = [&](int n, const std::string& line) {
        std::size_t start = 0;
        for (int i = 0; i < n; ++i) start = text.find('\n', start) + 1;
        const std::size_t end = text.find('\n', start);
        return text.substr(0, start) + line + text.substr(end);
    };
    // The rows cover too few levels, a negative one, nine where eight belong, and trial skill 8
    // when the last is 7. The cut text searches back from size - 2, so a line break ending the
    // text is not the one found.
    const struct {
        std::string text;
        std::string reason;
    } kCases[] = {
        {replaceLine(0, "junqi-matchstate 2"), "line 1: not a match of version 1"},
        {replaceLine(1, "nom x"), "line 2: no name"},
        {replaceLine(2, "self 1 2 3"), "line 3: no player levels"},
        {replaceLine(3, "enemy 1 1 1 1 1 1 1 -1"), "line 4: no opponent levels"},
        {replaceLine(4, "max 1 1 1 1 1 1 1 1 1"), "line 5: no highest levels"},
        {replaceLine(5, "trial 1 8"), "line 6: no trial"},
        {replaceLine(6, "junqi-match 9"), "record: "},
        {text.substr(0, text.rfind('\n', text.size() - 2) + 1), "draw"},  // the last draw lost
        {"", "line 1"},
    };
    // One target serves all the cases, so each refusal must leave it intact for the next. It has
    // played no turn, unlike the saved match, so a partly loaded record would show.
    Fixture target(2);
    const std::string untouched = target.match.ToText();
    for (const auto& c : kCases) {
        std::string error;
        EXPECT_FALSE(target.match.FromText(c.text, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(target.match.ToText(), untouched) << c.reason;
    }
}

TEST(MatchStateTest, ANameWithALineBreakStaysOneLine) {
    Fixture f(4);
    // The text gives the name one line, so a raw break would push the lines after it out of place;
    // it comes back as a space.
    f.match.enemyName = "甲\n乙";
    Match back(f.random);
    std::string error;
    ASSERT_TRUE(back.FromText(f.match.ToText(), error)) << error;
    EXPECT_EQ(back.enemyName, "甲 乙");
}

#if JUNQI_ASSERTS_ON
TEST(MatchStateDeathTest, AStepThatLeavesAnUnsoundPositionStopsTheRun) {
    SeededRandom random(1);
    Match match(random);
    match.state.Place(IndexOf(0, 6), ChessID::LvZhang, ChessSide::Self, false);
    match.state.Place(IndexOf(0, 0), ChessID::GongBing, ChessSide::Enemy, true);
    // A flag record on a piece that is no flag: unsound from the start.
    match.state.RecordFlag(IndexOf(0, 6));
    // The death test runs the move in a child process and matches this message in its error
    // output. Placing the pieces and recording the flag pass unchecked; the move is where the run
    // stops.
    EXPECT_DEATH(match.Move(IndexOf(0, 6), IndexOf(0, 5)), "a move leaves a sound position");
}
#endif
