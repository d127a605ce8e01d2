// The records of past matches: tallies per level, the streaks, the last ten
// newest first; their stored text read back, and a damaged one taken as an
// empty record with a log line instead of a crash or a half-read record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "services/MatchHistory.h"
#include "services/PlayerDataManager.h"

namespace {

// The date and the 30 moves are fixed; a test varies only what it tallies or compares.
MatchResult Result(bool won, const std::string& level = "普通", int gold = 0) {
    return {"05/04/2026 10:00:00", level, won, 30, gold};
}

class MatchHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing the store drops what the last test wrote, so each test begins without a stored
        // record.
        engine::Preferences::Close();
        PlayerDataManager::ResetForTests();
        // RecordResult stamps a match with the clock's time, so a fixed clock lets the tests
        // compare the date as text.
        engine::Clock::Set({2026, 5, 4, 10, 0, 0});
    }
    void TearDown() override {
        engine::Preferences::Close();
        engine::Clock::UseSystem();
    }
};

}  // namespace

TEST_F(MatchHistoryTest, StreaksRunOverWinsAndTheLongestIsKept) {
    struct Case {
        std::vector<bool> results;
        int streak;
        int best;
    };
    // The fourth row, won, lost, three won, lost, won, ends on a streak of 1 while the best stays
    // 3: a loss resets the streak and leaves the best alone.
    const Case cases[] = {
        {{}, 0, 0},
        {{true}, 1, 1},
        {{true, true, false}, 0, 2},
        {{true, false, true, true, true, false, true}, 1, 3},
        {{false, false}, 0, 0},
    };
    for (const Case& c : cases) {
        MatchHistory h;
        for (bool won : c.results) h.Add(Result(won));
        EXPECT_EQ(h.streak, c.streak);
        EXPECT_EQ(h.bestStreak, c.best);
    }
}

TEST_F(MatchHistoryTest, TalliesArePerLevelAndOnlyTheLastTenResultsStayNewestFirst) {
    MatchHistory h;
    // Every third match from 0 is lost. Matches 0 to 8 lose 0, 3 and 6, so 6 of 9 are won; 9 to 11
    // lose 9, so 2 of 3. The gold equals the match number, so the ten kept run from 11 down to 2.
    for (int i = 0; i < 12; ++i) h.Add(Result(i % 3 != 0, i < 9 ? "普通" : "困难", i));
    EXPECT_EQ(h.Tally("普通"), (LevelTally{"普通", 9, 6}));
    EXPECT_EQ(h.Tally("困难"), (LevelTally{"困难", 3, 2}));
    // A level never played gives a zero tally, not an error.
    EXPECT_EQ(h.Tally("大师").played, 0);
    ASSERT_EQ(h.last.size(), MatchHistory::kLastCount);
    EXPECT_EQ(h.last.front().gold, 11);
    EXPECT_EQ(h.last.back().gold, 2);
}

TEST_F(MatchHistoryTest, TheStoredTextReadsBackAsWritten) {
    MatchHistory h;
    h.Add(Result(true, "普通", 300));
    h.Add(Result(false, "大师"));
    auto back = MatchHistory::FromText(h.ToText());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, h);
}

TEST_F(MatchHistoryTest, ADamagedStoredRecordIsReadAsEmptyWithALogLine) {
    // A whole record, read first to show that the texts below fail for their damage and not for
    // their general form.
    const std::string sound =
        R"({"levels":[{"level":"普通","played":2,"won":1}],"streak":1,"bestStreak":1,"last":[]})";
    ASSERT_TRUE(MatchHistory::FromText(sound).has_value());
    // After texts that are no record at all come a missing "bestStreak", more wins than matches, a
    // negative streak, a number where true or false belongs, and an entry without "gold".
    const char* damaged[] = {
        "",
        "null",
        "[1,2]",
        R"({"levels":[],"streak":0,"last":[]})",
        R"({"levels":[{"level":"普通","played":1,"won":2}],"streak":0,"bestStreak":0,"last":[]})",
        R"({"levels":[],"streak":-1,"bestStreak":0,"last":[]})",
        R"({"levels":[],"streak":0,"bestStreak":0,"last":[{"date":"x","level":"普通","won":1,"moves":1,"gold":0}]})",
        R"({"levels":[],"streak":0,"bestStreak":0,"last":[{"date":"x","level":"普通","won":true,"moves":1}]})",
    };
    for (const char* text : damaged) {
        EXPECT_FALSE(MatchHistory::FromText(text).has_value()) << text;
        engine::Preferences::SetString(MatchHistory::kKey, text);
        const size_t cursor = engine::Log::Count();
        EXPECT_EQ(MatchHistory::Load(), MatchHistory{}) << text;
        const auto lines = engine::Log::Since(cursor);
        // An ASSERT because lines[0] is read next; one damaged record must give exactly one line.
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_NE(lines[0].find("matchHistory"), std::string::npos);
    }
    // Nothing stored is an empty record too, quietly.
    engine::Preferences::DeleteKey(MatchHistory::kKey);
    const size_t cursor = engine::Log::Count();
    EXPECT_EQ(MatchHistory::Load(), MatchHistory{});
    EXPECT_EQ(engine::Log::Count(), cursor);
}

TEST_F(MatchHistoryTest, AResultIsStoredAtOnceAndAPaymentCorrectsItsGold) {
    MatchHistory::RecordResult(true, 41, 300);
    MatchHistory stored = MatchHistory::Load();
    ASSERT_EQ(stored.last.size(), 1u);
    EXPECT_EQ(stored.last[0], (MatchResult{"05/04/2026 10:00:00", "普通", true, 41, 300}));
    // 600 replaces the 300 stored before; adding would give 900.
    MatchHistory::RecordPaid(600);
    EXPECT_EQ(MatchHistory::Load().last[0].gold, 600);
    // The level the mode page chose is the one recorded.
    PlayerDataManager::Instance().opponentLevel = 2;
    MatchHistory::RecordResult(false, 10, 0);
    PlayerDataManager::Instance().opponentLevel = 0;
    MatchHistory::RecordResult(false, 10, 0);
    stored = MatchHistory::Load();
    // Newest first: the match at level 0 was recorded last and stands at 0, the one at level 2
    // behind it.
    EXPECT_EQ(stored.last[1].level, "大师");
    EXPECT_EQ(stored.last[0].level, "普通");
    // The first and the third match were both played at level 0.
    EXPECT_EQ(stored.Tally("普通").played, 2);
}
