/*
 * Checks how the player's profile is read from the Preferences store at a launch, repaired where a
 * value is damaged, moved on to a new day, and written back key by key. A typical test lays raw
 * values into the store, calls Launch, which makes a fresh profile at a chosen moment, and then
 * compares the fields with what is stored. UpdateSpy listens to "UpdatePlayerData" and so shows
 * which keys were written and in what order. The store, the clock, the random source, the
 * listeners and the profile are shared by the whole process, so the fixture puts them back around
 * each test. Launch leaves the store alone, which is what lets one run read what an earlier one
 * wrote.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "battle/rules/Match.h"
#include "battle/rules/Perft.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/PlayerDataManager.h"

namespace {

namespace fs = std::filesystem;
using engine::DateTime;
using engine::Preferences;
using engine::PrefSlot;
using List = std::vector<int>;

// The stored form of a list, written out by hand: "[1,2,3]".
std::string ListText(const List& list) {
    std::string out = "[";
    // A comma goes before each entry but the first, so an empty list gives "[]". There are no
    // spaces, because the stored text is compared character by character.
    for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + std::to_string(list[i]);
    return out + "]";
}

// Noon by default, so a test that cares just about the date stays well away from midnight.
DateTime At(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    return {y, mo, d, h, mi, s};
}

// Records every "UpdatePlayerData" key, and what the store held when it was raised.
struct UpdateSpy {
    std::vector<std::string> keys;
    // Runs parallel to `keys`: entry i tells whether keys[i] was already in the store when its
    // event came. False would mean the event was raised before the write.
    std::vector<bool> storedFirst;
    void Listen() {
        // The callback holds a pointer to this spy, so the spy has to live as long as anything may
        // raise the event.
        EventManager::AddListener("UpdatePlayerData",
                                  CallBack<std::string>(this, [this](const std::string& key) {
                                      keys.push_back(key);
                                      storedFirst.push_back(Preferences::HasKey(key));
                                  }));
    }
};

// Each test starts with a fresh profile on an empty in-memory store, a
// seeded random source and the clock set; a "launch" is a fresh instance
// running Init at the given moment on the same store.
class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing discards what the last test left, so no stored value leaks into the next one.
        Preferences::Close();
        EventManager::Clear();
        PlayerDataManager::ResetForTests();
        // With a fixed seed the daily draws are the same in each run, and a failing draw can be
        // reproduced.
        engine::Random::Seed(20260305);
        engine::Clock::Set(At(2026, 3, 5, 10, 20, 30));
    }
    void TearDown() override {
        PlayerDataManager::ResetForTests();
        EventManager::Clear();
        Preferences::Close();
        engine::Clock::UseSystem();
    }

    static PlayerDataManager& Launch(const DateTime& now) {
        // Init does its work once per instance, so without this reset a second Launch would read
        // nothing. The clock is set before Init because Init stamps the dates and decides from
        // them whether the day has changed.
        PlayerDataManager::ResetForTests();
        engine::Clock::Set(now);
        PlayerDataManager::Instance().Init();
        return PlayerDataManager::Instance();
    }

    static std::string Stored(const std::string& key) {
        // The marker tells a key that is missing from one that holds an empty text.
        return Preferences::GetString(key, "<absent>");
    }
};

// An ASSERT in here leaves this helper and not the calling test, so a caller that must stop after
// a bad draw has to ask HasFailure() itself.
void ExpectValidDraw(const List& draw) {
    ASSERT_EQ(draw.size(), 3u);
    // A set drops repeats, so a size of 3 means that no position was drawn twice.
    std::set<int> distinct(draw.begin(), draw.end());
    EXPECT_EQ(distinct.size(), 3u);
    for (int v : draw) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 4);
    }
}

// Before Init the lists are still empty and are not to be indexed; the single values already hold
// usable defaults.
TEST_F(Profile, FreshInstanceBeforeInit) {
    auto& p = PlayerDataManager::Instance();
    EXPECT_EQ(p.freeLotteryLeftTime, 1);
    EXPECT_EQ(p.realName, "");
    EXPECT_EQ(p.realId, "");
    EXPECT_EQ(p.gold, 0);
    EXPECT_TRUE(p.curSkillLevel.empty());
}

TEST_F(Profile, FirstLaunchTakesEveryDefaultAndStoresOnlyTheRollOver) {
    UpdateSpy spy;
    spy.Listen();
    auto& p = Launch(At(2026, 3, 5, 10, 20, 30));

    EXPECT_EQ(p.gold, 0);
    EXPECT_EQ(p.score, 0);
    EXPECT_EQ(p.selfName, "我自己");
    EXPECT_EQ(p.curSkillLevel, List(8, 1));
    EXPECT_EQ(p.enemySkillLevel, List(8, 1));
    EXPECT_EQ(p.signState, List(7, 0));
    EXPECT_EQ(p.signDay, 0);
    // This is the date text of a DateTime nobody has set, and it stands for "never signed in".
    EXPECT_EQ(p.signDate, "01/01/0001");
    EXPECT_EQ(p.registerDate, "03/05/2026 10:20:30");
    EXPECT_EQ(p.onlineDate, "03/05/2026 10:20:30");
    ExpectValidDraw(p.dayTaskIndexList);
    EXPECT_EQ(p.dayTaskFinishList, List(3, 0));
    EXPECT_EQ(p.dayTaskReceiveList, List(3, 0));
    EXPECT_EQ(p.achieveTaskFinishList, List(8, 0));
    EXPECT_EQ(p.achieveTaskStageList, List(8, 0));
    EXPECT_EQ(p.achieveTaskReceiveList, List(8, 0));
    EXPECT_EQ(p.freeLotteryLeftTime, 1);
    EXPECT_EQ(p.realNameCheck, 0);

    // What Init stored, in step order; every store was raised after the write.
    EXPECT_EQ(spy.keys, (std::vector<std::string>{"registerDate", "dayTaskIndexList",
                                                  "dayTaskFinishList", "dayTaskReceiveList",
                                                  "freeLotteryLeftTime", "onlineDate"}));
    EXPECT_EQ(std::count(spy.storedFirst.begin(), spy.storedFirst.end(), false), 0);
    EXPECT_EQ(Stored("registerDate"), "03/05/2026 10:20:30");
    EXPECT_EQ(Stored("dayTaskFinishList"), "[0,0,0]");
    // The fallback of -1 is no possible count of spins, so a missing key cannot pass for a stored
    // one.
    EXPECT_EQ(Preferences::GetInt("freeLotteryLeftTime", -1), 1);
    // A default lives in the field alone. Reading a profile does not fill the store with values
    // the player never changed.
    for (const char* untouched : {"gold", "signDay", "signState", "curSkillLevel", "realId"})
        EXPECT_FALSE(Preferences::HasKey(untouched)) << untouched;
}

TEST_F(Profile, RegisterDateIsSetOnceOnlineDateOnEveryLaunch) {
    Launch(At(2026, 3, 5, 10, 20, 30));
    // Launched four days later on the same store: the registration date is read back, and the
    // launch date is overwritten.
    auto& p = Launch(At(2026, 3, 9, 8, 0, 1));
    EXPECT_EQ(p.registerDate, "03/05/2026 10:20:30");
    EXPECT_EQ(p.onlineDate, "03/09/2026 08:00:01");
    EXPECT_EQ(Stored("registerDate"), "03/05/2026 10:20:30");
    EXPECT_EQ(Stored("onlineDate"), "03/09/2026 08:00:01");
}

TEST_F(Profile, InitRunsOncePerRun) {
    auto& p = Launch(At(2026, 3, 5, 10, 20, 30));
    p.gold = 99;  // in memory only
    // Two days later a second run of Init would read the gold back from the store, stamp a new
    // date and draw new tasks, so the three checks below would notice it.
    engine::Clock::Set(At(2026, 3, 7));
    p.Init();
    EXPECT_EQ(p.gold, 99);
    EXPECT_EQ(p.onlineDate, "03/05/2026 10:20:30");
    EXPECT_EQ(Stored("onlineDate"), "03/05/2026 10:20:30");
}

struct RollOverCase {
    // Becomes part of the test's name, where GoogleTest accepts letters and digits, so it has no
    // spaces.
    const char* name;
    DateTime first, second;
    bool newDay;
};

class DayRollOver : public Profile, public ::testing::WithParamInterface<RollOverCase> {};

TEST_P(DayRollOver, DrawsNewTasksAndGivesASpinOnlyOnAnotherDate) {
    const RollOverCase& c = GetParam();
    auto& first = Launch(c.first);
    // Progress of the day, and a marker draw no real draw can give (repeats).
    first.dayTaskIndexList = {4, 4, 4};
    // Assigning the field alone would be lost, since the second launch reads nothing but the
    // store. The values below are passed straight to SetValue for the same reason.
    first.SetValue("dayTaskIndexList", first.dayTaskIndexList);
    first.SetValue("dayTaskFinishList", List{2, 0, 5});
    first.SetValue("dayTaskReceiveList", List{1, 0, 0});
    first.SetValue("freeLotteryLeftTime", 0);

    auto& p = Launch(c.second);
    if (c.newDay) {
        ExpectValidDraw(p.dayTaskIndexList);
        EXPECT_EQ(p.dayTaskFinishList, List(3, 0));
        EXPECT_EQ(p.dayTaskReceiveList, List(3, 0));
        EXPECT_EQ(p.freeLotteryLeftTime, 1);
    } else {
        // On the same date progress, received rewards and the used spin must all survive, or a
        // restart would hand the day's rewards out again.
        EXPECT_EQ(p.dayTaskIndexList, (List{4, 4, 4}));
        EXPECT_EQ(p.dayTaskFinishList, (List{2, 0, 5}));
        EXPECT_EQ(p.dayTaskReceiveList, (List{1, 0, 0}));
        EXPECT_EQ(p.freeLotteryLeftTime, 0);
    }
    // The stored profile says the same as the fields.
    EXPECT_EQ(Stored("dayTaskIndexList"), ListText(p.dayTaskIndexList));
    // Field and store are compared because a roll-over that changed just the field would be
    // undone, or done again, at the next launch.
    EXPECT_EQ(Preferences::GetInt("freeLotteryLeftTime", -1), p.freeLotteryLeftTime);
    EXPECT_EQ(p.onlineDate, c.second.ToStampText());
}

// Another date counts in either direction, even with the clock moved back a day. One second across
// midnight is enough, while almost sixteen hours within a day are not. The next month and the next
// year keep the same day number, so comparing just the day would miss them.
INSTANTIATE_TEST_SUITE_P(
    Launches, DayRollOver,
    ::testing::Values(
        RollOverCase{"SameDayLater", At(2026, 3, 5, 8), At(2026, 3, 5, 23, 59, 59), false},
        RollOverCase{"SameSecond", At(2026, 3, 5, 8), At(2026, 3, 5, 8), false},
        RollOverCase{"PastMidnight", At(2026, 3, 5, 23, 59, 59), At(2026, 3, 6, 0, 0, 0), true},
        RollOverCase{"SameDayNextMonth", At(2026, 3, 5), At(2026, 4, 5), true},
        RollOverCase{"SameDayNextYear", At(2026, 3, 5), At(2027, 3, 5), true},
        RollOverCase{"ClockMovedBack", At(2026, 3, 5), At(2026, 3, 4), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Profile, DrawsAreThreeDistinctPositionsCoveringThePool) {
    // seen[slot][position]: every position turns up in every slot over many days.
    int seen[3][5] = {};
    DateTime day = At(2026, 1, 1);
    // Each slot should hold each of the five positions about 300 / 5 = 60 times. The limit of 20
    // lies far below that, so a fair draw passes easily while a position that never reaches some
    // slot does not.
    for (int n = 0; n < 300; ++n) {
        auto& p = Launch(day);
        ExpectValidDraw(p.dayTaskIndexList);
        // Stops here because a bad draw might be too short or point outside the table counted in
        // below.
        if (HasFailure()) return;
        for (int slot = 0; slot < 3; ++slot)
            ++seen[slot][p.dayTaskIndexList[static_cast<size_t>(slot)]];
        // The date has to move on, as a launch on the same day would keep the draw and count it
        // again.
        day = day.AddDays(1);
    }
    for (int slot = 0; slot < 3; ++slot)
        for (int pos = 0; pos < 5; ++pos) EXPECT_GT(seen[slot][pos], 20) << slot << "/" << pos;
}

struct SignCase {
    const char* name;
    List state;
    int day;
    DateTime signedOn;  // year 1: never signed
    DateTime launch;
    int expectDay;
    List expectState;
    // Tells whether Init is expected to write the key at all; a value that has not changed is not
    // stored again.
    bool storesDay, storesState;
};

class SignRollOver : public Profile, public ::testing::WithParamInterface<SignCase> {};

TEST_P(SignRollOver, MovesToTheNextSlotOnlyAfterTheCurrentOneIsSigned) {
    const SignCase& c = GetParam();
    // The state is laid as raw text, as an earlier run would have left it, so that Init does all
    // the work the case checks.
    Preferences::SetString("signState", ListText(c.state));
    Preferences::SetInt("signDay", c.day);
    Preferences::SetString("signDate", c.signedOn.ToDateText());
    UpdateSpy spy;
    // Listening starts before the launch, since the stores being counted happen inside Init.
    spy.Listen();

    auto& p = Launch(c.launch);
    EXPECT_EQ(p.signDay, c.expectDay);
    EXPECT_EQ(p.signState, c.expectState);
    auto stored = [&](const char* key) {
        // Exactly one event counts as stored; a key left alone gives 0 and so false.
        return std::count(spy.keys.begin(), spy.keys.end(), key) == 1;
    };
    EXPECT_EQ(stored("signDay"), c.storesDay);
    EXPECT_EQ(stored("signState"), c.storesState);
    EXPECT_EQ(Preferences::GetInt("signDay", -1), c.expectDay);
    EXPECT_EQ(Stored("signState"), ListText(c.expectState));
}

// An unset date, of year 1, which the cases use for a player who has never signed in.
const DateTime kNever{};
// Slots 0 to 2 are signed. With it, a current slot of 2 is a signed one and a current slot of 3 an
// open one.
const List kSigned3 = {1, 1, 1, 0, 0, 0, 0};
const List kAll = {1, 1, 1, 1, 1, 1, 1};

// Slot 2 signed yesterday moves to slot 3, and so does slot 2 signed months ago: missed days do
// not skip slots. An open slot waits, and a slot signed today stays until tomorrow. When the last
// slot, 6, is signed and a later day comes, the slot returns to 0 and all marks are cleared; these
// are the cases in which "signState" is stored too.
INSTANTIATE_TEST_SUITE_P(
    Days, SignRollOver,
    ::testing::Values(SignCase{"NeverSigned", List(7, 0), 0, kNever, At(2026, 3, 9), 0, List(7, 0),
                               false, false},
                      SignCase{"SignedToday", kSigned3, 2, At(2026, 3, 9), At(2026, 3, 9, 23), 2,
                               kSigned3, false, false},
                      SignCase{"SignedYesterday", kSigned3, 2, At(2026, 3, 8), At(2026, 3, 9), 3,
                               kSigned3, true, false},
                      SignCase{"SignedLongAgoMovesOneSlot", kSigned3, 2, At(2026, 1, 2),
                               At(2026, 3, 9), 3, kSigned3, true, false},
                      SignCase{"CurrentSlotNotSignedWaits", kSigned3, 3, At(2026, 3, 7),
                               At(2026, 3, 9), 3, kSigned3, false, false},
                      SignCase{"WeekDoneStartsOver", kAll, 6, At(2026, 3, 8), At(2026, 3, 9), 0,
                               List(7, 0), true, true},
                      SignCase{"WeekDoneLongAgoStartsOver", kAll, 6, At(2025, 12, 30),
                               At(2026, 1, 2), 0, List(7, 0), true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Profile, SignInAcrossSeveralLaunches) {
    // Slot 2 signed on day 1; day 2 moves to slot 3; unsigned, day 3 stays there.
    auto& p = Launch(At(2026, 3, 1));
    p.signState = kSigned3;
    p.signDay = 2;
    p.signDate = "03/01/2026";
    // SetValue writes the store and leaves the field alone, so the lines above set the fields and
    // these three make the next launch see the same values.
    p.SetValue("signState", p.signState);
    p.SetValue("signDay", p.signDay);
    p.SetValue("signDate", p.signDate);
    EXPECT_EQ(Launch(At(2026, 3, 2)).signDay, 3);
    EXPECT_EQ(Launch(At(2026, 3, 3)).signDay, 3);
    // A whole week later the slot is still 3. Its mark is still 0, and that alone holds it back,
    // however many days pass.
    EXPECT_EQ(Launch(At(2026, 3, 10)).signDay, 3);
}

TEST_F(Profile, FinishTaskCreditsAchievementsAndTodaysTasksOnly) {
    auto& p = Launch(At(2026, 3, 5));
    p.dayTaskIndexList = {4, 0, 2};  // today: tasks 5, 1 and 3
    UpdateSpy spy;
    spy.Listen();

    // Achievements are numbered from 6, so number 6 is entry 0, 7 is entry 1 and 12 is entry 6.
    // The third argument is added to the entry.
    p.FinishTask(1, 6, 1);
    p.FinishTask(1, 12, 3);
    p.FinishTask(2, 7, 1);  // any non-zero type is an achievement
    EXPECT_EQ(p.achieveTaskFinishList, (List{1, 1, 0, 0, 0, 0, 3, 0}));
    EXPECT_EQ(Stored("achieveTaskFinishList"), "[1,1,0,0,0,0,3,0]");

    p.FinishTask(0, 1, 1);
    // Task 3 has position 2, which was drawn into slot 2, so its progress is kept in entry 2: two
    // credits of 2 make 4. Progress follows the slot and not the task number.
    p.FinishTask(0, 3, 2);
    p.FinishTask(0, 3, 2);
    EXPECT_EQ(p.dayTaskFinishList, (List{0, 1, 4}));
    EXPECT_EQ(Stored("dayTaskFinishList"), "[0,1,4]");
    // Six credits, six stores: each successful credit writes its list at once, so progress is not
    // lost if the run ends.
    EXPECT_EQ(spy.keys.size(), 6u);

    // Task 4 (position 3) is not drawn today: nothing changes, nothing stored.
    spy.keys.clear();
    p.FinishTask(0, 4, 1);
    EXPECT_EQ(p.dayTaskFinishList, (List{0, 1, 4}));
    EXPECT_TRUE(spy.keys.empty());

    // Never capped.
    for (int i = 0; i < 1000; ++i) p.FinishTask(1, 9, 1);
    // Number 9 is entry 3. A thousand credits all count, since progress does not stop at the
    // amount a task asks for.
    EXPECT_EQ(p.achieveTaskFinishList[3], 1000);
}

TEST_F(Profile, FinishTaskWithAnUnknownAchievementNumberChangesNothing) {
    auto& p = Launch(At(2026, 3, 5));
    UpdateSpy spy;
    spy.Listen();
    // The eight entries cover the numbers 6 to 13, so 5 and 14 lie just outside. Taken as an index
    // without a check, they would reach entries -1 and 8.
    for (int bad : {5, 0, -1, 14, 1000}) {
        size_t cursor = engine::Log::Count();
        p.FinishTask(1, bad, 1);
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, std::to_string(bad))) << bad;
    }
    EXPECT_EQ(p.achieveTaskFinishList, List(8, 0));
    EXPECT_TRUE(spy.keys.empty());
}

TEST_F(Profile, SetValueCommitsThenRaisesTheKeyAndLeavesTheField) {
    std::string pattern = (fs::path(::testing::TempDir()) / "junqi-profile-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, which is why it gets the string's own
    // buffer. `pattern` is the real directory from here on.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string db = pattern + "/profile.db";
    std::string error;
    // A file is opened here, before the launch, because the test closes the store halfway and
    // needs the values to outlive that.
    ASSERT_TRUE(Preferences::Open(db, error)) << error;

    auto& p = Launch(At(2026, 3, 5));
    std::vector<std::pair<std::string, std::string>> heard;  // key, stored value when heard
    EventManager::AddListener(
        "UpdatePlayerData", CallBack<std::string>(nullptr, [&](const std::string& key) {
            // "gold" sits in the integer slot and has to be read from there. Reading inside the
            // listener is the point: it shows that the new value is already stored when the event
            // comes.
            heard.emplace_back(key, key == "gold" ? std::to_string(Preferences::GetInt(key, -1))
                                                  : Preferences::GetString(key, "<absent>"));
        }));
    p.SetValue("gold", 120);
    p.SetValue("curSkillLevel", List(8, 1));
    p.SetValue("selfName", std::string("战神"));
    // A null is stored as the text "null", not as an absent key.
    p.SetValue("realName", nullptr);
    EXPECT_EQ(p.gold, 0);  // the caller changes the field itself
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::string>>{
                         {"gold", "120"},
                         {"curSkillLevel", "[1,1,1,1,1,1,1,1]"},
                         {"selfName", "战神"},
                         {"realName", "null"}}));
    // The type of the argument chooses the slot, so the same key is a float here. Storing 7
    // afterwards makes it an integer again, and the reopened file reads back as 7.
    p.SetValue("score", 1.5f);
    EXPECT_EQ(Preferences::SlotOf("score"), PrefSlot::Float);
    p.SetValue("score", 7);

    // Committed: a new run on the reopened file reads them back.
    Preferences::Close();
    // A fresh read from the file: a value that had been kept in memory without being committed
    // would be missing now.
    ASSERT_TRUE(Preferences::Open(db, error)) << error;
    // Still the same day, so the roll-over does not interfere.
    auto& again = Launch(At(2026, 3, 5, 13));
    EXPECT_EQ(again.gold, 120);
    EXPECT_EQ(again.score, 7);
    EXPECT_EQ(again.curSkillLevel, List(8, 1));
    EXPECT_EQ(again.selfName, "战神");
    // The store lets go of the file before its directory is removed.
    Preferences::Close();
    fs::remove_all(pattern);
}

// A screen whose refresh fails (or a chain left empty when its scene went
// away) must never fail the store: the kill credits of a fight store the
// profile mid-routine.
TEST_F(Profile, AStoreNeverFailsItsCallerBecauseOfAListener) {
    auto& p = Launch(At(2026, 3, 5));
    // Only its address is used: the callback is registered and later removed under this owner.
    int owner = 0;
    auto failing = [](const std::string&) { throw std::runtime_error("a page failed"); };
    EventManager::AddListener("UpdatePlayerData", CallBack<std::string>(&owner, failing));
    // SetValue still reports success, because the write is done by the time the listener throws.
    // The outer macro checks that the exception stays inside, the inner one the result.
    EXPECT_NO_THROW(EXPECT_TRUE(p.SetValue("gold", 55)));
    EXPECT_EQ(Preferences::GetInt("gold", -1), 55);

    // The page has gone: its chain is empty now.
    EventManager::RemoveListener("UpdatePlayerData", CallBack<std::string>(&owner, failing));
    EXPECT_EQ(EventManager::ListenerCount("UpdatePlayerData"), 0u);
    // Raising an event nobody listens to is the second way a broadcast can fail, and it must not
    // reach the caller either.
    EXPECT_NO_THROW(EXPECT_TRUE(p.SetValue("gold", 56)));
    EXPECT_NO_THROW(p.FinishTask(1, 6, 1));
    EXPECT_EQ(Preferences::GetInt("gold", -1), 56);
}

TEST_F(Profile, ListsRoundTripAsCompactJson) {
    auto& p = Launch(At(2026, 3, 5));
    // The last entry is the largest int, so the list must pass through the stored text without
    // losing digits or wrapping. Upper limits for levels come from the skill table, which the
    // clamping test further down fills itself.
    p.curSkillLevel = {1, 2, 3, 4, 5, 6, 7, 2147483647};
    p.SetValue("curSkillLevel", p.curSkillLevel);
    p.enemySkillLevel = {3, 1, 1, 1, 1, 1, 1, 9};
    p.SetValue("enemySkillLevel", p.enemySkillLevel);
    EXPECT_EQ(Stored("curSkillLevel"), "[1,2,3,4,5,6,7,2147483647]");
    auto& again = Launch(At(2026, 3, 5));
    EXPECT_EQ(again.curSkillLevel, (List{1, 2, 3, 4, 5, 6, 7, 2147483647}));
    EXPECT_EQ(again.enemySkillLevel, (List{3, 1, 1, 1, 1, 1, 1, 9}));
}

// One damaged entry and what the reader should make of it. `store` is a plain function pointer, so
// the lambdas in the table cannot capture anything and get the key passed in.
struct DamagedValue {
    const char* name;
    const char* key;
    // Lays the damaged value into the store.
    void (*store)(const char* key);
    List expect;  // the list after Init (empty: check the scalar below)
};

void Text(const char* key, const char* text) { Preferences::SetString(key, text); }

class DamagedList : public Profile, public ::testing::WithParamInterface<DamagedValue> {};

TEST_P(DamagedList, FallsBackWithALogLineNamingTheKey) {
    const DamagedValue& c = GetParam();
    Launch(At(2026, 3, 5));  // same day again below: no roll-over interferes
    // Overwrites what the first launch may have stored, behind the profile's back.
    c.store(c.key);
    size_t cursor = engine::Log::Count();
    auto& p = Launch(At(2026, 3, 5, 18));
    // The key is looked for with its quotes, so a line about some longer key containing the same
    // letters does not count.
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, std::string("\"") + c.key + "\""));
    const std::string key = c.key;
    // Picks the field that belongs to the key. A key not named here falls through to
    // achieveTaskFinishList, so a case for another list needs a branch of its own.
    const List& got = key == "curSkillLevel"       ? p.curSkillLevel
                      : key == "signState"         ? p.signState
                      : key == "dayTaskIndexList"  ? p.dayTaskIndexList
                      : key == "dayTaskFinishList" ? p.dayTaskFinishList
                                                   : p.achieveTaskFinishList;
    EXPECT_EQ(got, c.expect);
}

// A value that is no list of whole numbers is dropped entirely, even if just one entry is wrong. A
// list of the wrong length keeps what it has: [3,4] is filled up with the default level 1,
// progress with 0, and ten entries are cut to eight. Task positions go to the nearest valid one, 5
// to 4 and -1 to 0.
INSTANTIATE_TEST_SUITE_P(
    Stored, DamagedList,
    ::testing::Values(
        DamagedValue{"NotJson", "curSkillLevel", [](const char* k) { Text(k, "[1,1,1"); },
                     List(8, 1)},
        DamagedValue{"Null", "curSkillLevel", [](const char* k) { Text(k, "null"); }, List(8, 1)},
        DamagedValue{"Object", "curSkillLevel", [](const char* k) { Text(k, "{\"a\":1}"); },
                     List(8, 1)},
        DamagedValue{"TextEntry", "curSkillLevel",
                     [](const char* k) { Text(k, "[1,\"2\",1,1,1,1,1,1]"); }, List(8, 1)},
        DamagedValue{"FloatEntry", "curSkillLevel",
                     [](const char* k) { Text(k, "[1,2.5,1,1,1,1,1,1]"); }, List(8, 1)},
        DamagedValue{"HugeEntry", "curSkillLevel",
                     [](const char* k) { Text(k, "[1,1,1,1,1,1,1,99999999999]"); }, List(8, 1)},
        DamagedValue{"IntegerSlot", "curSkillLevel",
                     [](const char* k) { Preferences::SetInt(k, 3); }, List(8, 1)},
        DamagedValue{"ShortIsPadded", "curSkillLevel", [](const char* k) { Text(k, "[3,4]"); },
                     (List{3, 4, 1, 1, 1, 1, 1, 1})},
        DamagedValue{"LongIsCut", "achieveTaskFinishList",
                     [](const char* k) { Text(k, "[1,2,3,4,5,6,7,8,9,10]"); },
                     (List{1, 2, 3, 4, 5, 6, 7, 8})},
        DamagedValue{"EmptyIsPadded", "signState", [](const char* k) { Text(k, "[]"); },
                     List(7, 0)},
        DamagedValue{"ShortTaskProgress", "dayTaskFinishList",
                     [](const char* k) { Text(k, "[7]"); }, (List{7, 0, 0})},
        DamagedValue{"TaskPositionOutOfPool", "dayTaskIndexList",
                     [](const char* k) { Text(k, "[0,1,5]"); }, (List{0, 1, 4})},
        DamagedValue{"NegativeTaskPosition", "dayTaskIndexList",
                     [](const char* k) { Text(k, "[-1,1,2]"); }, (List{0, 1, 2})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Profile, DamagedScalarsFallBackWithALogLine) {
    // The integer is replaced by a text on the next line, so the key ends up in the slot where
    // gold does not belong.
    Preferences::SetInt("gold", 0);
    Preferences::SetString("gold", "lots");  // a text where an integer belongs
    Preferences::SetInt("selfName", 5);
    Preferences::SetInt("signDay", 9);
    // All seven slots are signed, so a sign date read as some past day would start the week over
    // at slot 0. The expected slot 6 thus shows that an unreadable date is not taken for an old
    // one.
    Preferences::SetString("signState", "[1,1,1,1,1,1,1]");
    Preferences::SetString("signDate", "2026-03-04");
    Preferences::SetString("onlineDate", "yesterday");
    Preferences::SetString("registerDate", "03/04/2026");  // a date without its time
    size_t cursor = engine::Log::Count();
    auto& p = Launch(At(2026, 3, 5, 9));
    for (const char* key :
         {"gold", "selfName", "signDay", "signDate", "onlineDate", "registerDate"})
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, std::string("\"") + key + "\"")) << key;
    EXPECT_EQ(p.gold, 0);
    EXPECT_EQ(p.selfName, "我自己");
    EXPECT_EQ(p.signDay, 6);  // the nearest slot; the unreadable sign date means never signed
    EXPECT_EQ(p.signDate, "01/01/0001");
    // A registration date that cannot be read is replaced by the moment of this launch, as on a
    // first start.
    EXPECT_EQ(p.registerDate, "03/05/2026 09:00:00");
    EXPECT_EQ(p.onlineDate, "03/05/2026 09:00:00");
    ExpectValidDraw(p.dayTaskIndexList);  // an unreadable last launch counts as another day
}

// A number written by another hand reads as that number, with a log line;
// what is no whole number falls back, and the start leaves it stored as it
// was until the player earns gold.
TEST_F(Profile, AWholeNumberReadsAsItselfInAnyStoredForm) {
    struct Case {
        const char* label;
        std::function<void()> store;
        int gold;
    };
    const Case cases[] = {
        {"integer", [] { Preferences::SetInt("gold", 5000); }, 5000},
        {"real", [] { Preferences::SetFloat("gold", 5000.0f); }, 5000},
        {"text", [] { Preferences::SetString("gold", "5000"); }, 5000},
        {"negative text", [] { Preferences::SetString("gold", "-20"); }, -20},
        {"real with a fraction", [] { Preferences::SetFloat("gold", 2.5f); }, 0},
        {"text with a sign", [] { Preferences::SetString("gold", "+5"); }, 0},
        {"text with a space", [] { Preferences::SetString("gold", " 5"); }, 0},
        {"text past the range", [] { Preferences::SetString("gold", "4294967296"); }, 0},
        {"hexadecimal text", [] { Preferences::SetString("gold", "0x10"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the last case's value along with the dates its launch stored, so every case is a
        // first launch.
        Preferences::DeleteAll();
        c.store();
        // Slot and text are noted before the launch, to show afterwards that reading left both as
        // they were.
        const auto slot = Preferences::SlotOf("gold");
        const std::string before = slot == PrefSlot::String ? Stored("gold") : "";
        size_t cursor = engine::Log::Count();
        auto& p = Launch(At(2026, 3, 5));
        EXPECT_EQ(p.gold, c.gold);
        // An integer is the normal form and needs no line, so the line is asked for in the other
        // forms alone.
        if (slot != PrefSlot::Int) {
            EXPECT_TRUE(engine::Log::ContainsSince(cursor, "\"gold\""));
        }
        EXPECT_EQ(Preferences::SlotOf("gold"), slot) << "the start stores no gold of its own";
        if (slot == PrefSlot::String) {
            EXPECT_EQ(Stored("gold"), before);
        }
        p.AddGold(100);
        // Earning gold writes an integer whatever the form was before: the text "-20" becomes 80,
        // and a value that fell back to 0 becomes 100.
        EXPECT_EQ(Preferences::GetInt("gold", -1), c.gold + 100);
    }
}

TEST_F(Profile, TheLastMatchIsKeptOnlyWhenItReplays) {
    rules::SeededRandom random(4);
    rules::Match match(random);
    // The opening has to stand before BeginRecord below, since the record is replayed from the
    // position it starts with.
    match.state = rules::PerftOpenings()[0];
    match.enemyName = "对手";
    match.BeginRecord();
    // A legal move is taken from the position itself, so the good text is one that can be
    // replayed.
    const rules::Move move = rules::RandomMove(match.state, ChessSide::Self, random);
    match.Move(move.from, move.to);
    match.EndTurn();
    const std::string good = match.ToText();
    std::string damaged = good;
    // Changes one letter of the recorded move. The text keeps its length and layout, so it takes a
    // replay to find the damage. Were "move S" not in the text, replace would throw and the test
    // would fail here.
    damaged.replace(damaged.find("move S"), 6, "move E");

    Preferences::SetString("lastMatch", good);
    EXPECT_EQ(Launch(At(2026, 3, 5, 9)).lastMatch, good);

    // A changed move, a first line with nothing after it, and a text that is no record at all give
    // the same result: an empty field and a line naming the key.
    for (const std::string& bad :
         {damaged, std::string("junqi-matchstate 0\n"), std::string("x")}) {
        Preferences::SetString("lastMatch", bad);
        const size_t cursor = engine::Log::Count();
        EXPECT_EQ(Launch(At(2026, 3, 5, 9)).lastMatch, "") << bad;
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, "\"lastMatch\"")) << bad;
    }
}

TEST_F(Profile, ShortSignStateWithALateSlotNeverReadsPastTheList) {
    Preferences::SetString("signState", "[1,1]");
    Preferences::SetInt("signDay", 6);
    // Signed the day before, so the launch really does look up the mark of slot 6 to decide
    // whether to move on.
    Preferences::SetString("signDate", "03/04/2026");
    auto& p = Launch(At(2026, 3, 5));
    // The list is filled up to seven before the slot is looked up. Slot 6 therefore reads a 0,
    // where the stored two entries would have ended long before.
    EXPECT_EQ(p.signState, List({1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.signDay, 6);  // slot 6 unsigned (padded): waits
}

TEST_F(Profile, IdentityNumberAndNameNeverReachTheLog) {
    const std::string id = "11010519491231002X";
    const std::string name = "张小明";
    auto& first = Launch(At(2026, 3, 5));
    first.realName = name;
    first.realId = id;
    first.realNameCheck = 1;
    first.SetValue("realName", first.realName);
    first.SetValue("realId", first.realId);
    first.SetValue("realNameCheck", first.realNameCheck);

    // From here on each line is searched, so all later launches and stores of this test count.
    size_t cursor = engine::Log::Count();
    // Damage around them, so that fallback lines are written in the same run.
    Preferences::SetString("curSkillLevel", id);
    Preferences::SetString("selfName", name);
    // Replaces the text just stored with a number, so that this key too is damaged and makes the
    // launch write a line.
    Preferences::SetInt("selfName", 7);
    auto& p = Launch(At(2026, 3, 6));
    EXPECT_EQ(p.realId, id);
    EXPECT_EQ(p.realName, name);
    EXPECT_EQ(p.realNameCheck, 1);
    p.SetValue("realId", p.realId);

    // A damaged identity slot: the line names the key only.
    Preferences::SetInt("realId", 110105);
    // Both identity keys now hold numbers in place of text, so the two fields fall back to empty
    // at the next launch.
    Preferences::SetFloat("realName", 3.5f);
    auto& damaged = Launch(At(2026, 3, 7));
    EXPECT_EQ(damaged.realId, "");
    EXPECT_EQ(damaged.realName, "");
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "\"realId\""));
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "\"realName\""));

    // The damaged skill list held the identity number as its text, and the damaged slot held a
    // number of its own. A fallback line that quoted the value it refused would therefore be
    // caught here.
    for (const std::string& line : engine::Log::Since(cursor)) {
        EXPECT_EQ(line.find(id), std::string::npos) << line;
        EXPECT_EQ(line.find("110105"), std::string::npos) << line;
        EXPECT_EQ(line.find(name), std::string::npos) << line;
    }
}

}  // namespace

// Stored values every user indexes or prices by are taken to the nearest
// valid value, with a log line naming the key.
TEST_F(Profile, OutOfRangeLevelsStagesAndSlotsAreClampedWithALogLine) {
    DataManager& data = DataManager::Instance();
    // The tables are shared by the process, so they are emptied before being filled and again at
    // the end; otherwise their limits would apply to other tests as well.
    data.Reset();
    // The last value is the highest level: 3 for even entries and 4 for odd ones, so a limit taken
    // from the wrong skill shows.
    for (int i = 0; i < 8; ++i) data.skillDataList.push_back({i, "s", "{0}", 3 + i % 2});
    // Seven achievements, numbered 6 to 12, with three stages each, so the highest stage index is
    // 2. The profile has eight entries, which leaves the last without a row.
    for (int i = 0; i < 7; ++i) data.achieveTaskDataList.push_back({6 + i, "{0}", {1, 5, 20}});
    Launch(At(2026, 3, 5));
    Text("curSkillLevel", "[0,-4,9,2,1,1,1,1]");
    // The opponent's levels too: at 2147483647 every skill of its acted past its table.
    Text("enemySkillLevel", "[-5,2147483647,0,3,1,1,1,1]");
    // The stages 3 and 99 become 2, and -1 becomes 0. The 5 in the last entry has no row that
    // could limit it.
    Text("achieveTaskStageList", "[0,3,-1,2,99,0,0,5]");
    Preferences::SetInt("signDay", -2);
    size_t cursor = engine::Log::Count();
    auto& p = Launch(At(2026, 3, 5, 18));
    for (const char* key : {"curSkillLevel", "enemySkillLevel", "achieveTaskStageList", "signDay"})
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, std::string("\"") + key + "\"")) << key;
    // The levels 0 and -4 rise to 1, the lowest level, and the 9 in entry 2 drops to that skill's
    // limit of 3.
    EXPECT_EQ(p.curSkillLevel, (List{1, 1, 3, 2, 1, 1, 1, 1}));
    // The huge level stands in entry 1, whose skill has four levels, so it becomes 4 and not 3.
    EXPECT_EQ(p.enemySkillLevel, (List{1, 4, 1, 3, 1, 1, 1, 1}));
    // Entry 7 has no achievement in the table: nothing to index, kept.
    EXPECT_EQ(p.achieveTaskStageList, (List{0, 2, 0, 2, 2, 0, 0, 5}));
    EXPECT_EQ(p.signDay, 0);
    data.Reset();
}

TEST_F(Profile, GoldAndTaskProgressSaturateInsteadOfOverflowing) {
    auto& p = Launch(At(2026, 3, 5));
    p.gold = INT_MAX - 10;
    // The room left is 10, so adding 100 stops at INT_MAX. A plain addition would overflow, which
    // is undefined for int.
    EXPECT_TRUE(p.AddGold(100));
    EXPECT_EQ(p.gold, INT_MAX);
    EXPECT_EQ(Preferences::GetInt("gold", 0), INT_MAX);
    // From the full amount, taking INT_MAX away gives exactly 0: nothing is remembered of the 90
    // that did not fit.
    p.AddGold(-INT_MAX);
    EXPECT_EQ(p.gold, 0);
    p.achieveTaskFinishList[0] = INT_MAX - 1;
    p.FinishTask(1, 6, 5);
    EXPECT_EQ(p.achieveTaskFinishList[0], INT_MAX);
    p.dayTaskFinishList[0] = INT_MAX;
    // FinishTask takes the task number, which is the drawn position plus one.
    p.FinishTask(0, p.dayTaskIndexList[0] + 1, 1);
    EXPECT_EQ(p.dayTaskFinishList[0], INT_MAX);
    // The lower end is held in the same way as the upper.
    EXPECT_EQ(PlayerDataManager::SaturatingAdd(INT_MIN, -1), INT_MIN);
}

TEST_F(Profile, ReloadKeyReadsOneStoredKeyIntoTheRunningProfileAndTellsTheScreens) {
    auto& p = Launch(At(2026, 3, 5));
    UpdateSpy spy;
    spy.Listen();
    // Written straight into the store, so the running profile still has its old value until
    // ReloadKey is called.
    Preferences::SetInt("gold", 250);
    Text("curSkillLevel", "[2,1,1,1,1,1,1,1]");
    EXPECT_TRUE(p.ReloadKey("gold"));
    EXPECT_TRUE(p.ReloadKey("curSkillLevel"));
    EXPECT_EQ(p.gold, 250);
    EXPECT_EQ(p.curSkillLevel[0], 2);
    EXPECT_EQ(spy.keys, (std::vector<std::string>{"gold", "curSkillLevel"}));
    Text("signState", "not a list");
    // A damaged value still counts as reloaded: the key is known, the field takes its default and
    // the event is raised. False is kept for a key the profile does not have.
    EXPECT_TRUE(p.ReloadKey("signState"));
    EXPECT_EQ(p.signState, List(7, 0));
    EXPECT_FALSE(p.ReloadKey("noSuchKey"));
    // The third event is the one for "signState"; the unknown key raised none.
    EXPECT_EQ(spy.keys.size(), 3u);
}

// The computer's level: 普通 by default; a stored level reads back; one that
// is no level (or no number) is 普通 again, with a line naming the key.
TEST_F(Profile, TheOpponentLevelDefaultsToNormalAndADamagedOneFallsBack) {
    EXPECT_EQ(Launch(At(2026, 3, 5)).opponentLevel, 0);
    struct Case {
        // Held as text in all cases; `asText` decides whether it goes into the store as it is or
        // as an integer.
        const char* stored;
        bool asText;
        int level;
        bool logged;
    };
    // 0, 1 and 2 are the levels there are. 7 and -1 fall back to 0 and are not taken to the
    // nearest one, unlike the skill levels: 7 gives 0, not 2.
    for (const Case& c :
         {Case{"2", false, 2, false}, Case{"1", false, 1, false}, Case{"7", false, 0, true},
          Case{"-1", false, 0, true}, Case{"hard", true, 0, true}}) {
        SCOPED_TRACE(c.stored);
        if (c.asText)
            Preferences::SetString("opponentLevel", c.stored);
        else
            Preferences::SetInt("opponentLevel", std::stoi(c.stored));
        // Taken after the value is laid and before the launch, so the lines counted are those of
        // reading it.
        const size_t cursor = engine::Log::Count();
        auto& p = Launch(At(2026, 3, 5, 12));
        EXPECT_EQ(p.opponentLevel, c.level);
        // Checks both ways: a damaged level must be named in the log, and a valid one must not be.
        EXPECT_EQ(engine::Log::ContainsSince(cursor, "\"opponentLevel\""), c.logged);
    }
}
