// The holiday list the minors' rule reads: the served list, its kept copy
// and the shipped table, and the warning for a year the list does not cover.
#include <gtest/gtest.h>

#include "../GameWorld.h"
#include "OpsProcess.h"
#include "compliance/HolidayList.h"
#include "compliance/HttpRequest.h"
#include "compliance/RealNameAuthUtils.h"
#include "engine/Log.h"
#include "engine/WebClient.h"
#include "services/Settings.h"

namespace {

using engine::Headless;

TEST(HolidayListRead, AnArrayOfRealDaysOnly) {
    auto days = HolidayList::Read(R"(["2027/02/09","2027/10/01"])");
    ASSERT_TRUE(days);
    EXPECT_EQ(*days, (std::vector<std::string>{"2027/02/09", "2027/10/01"}));
    ASSERT_TRUE(HolidayList::Read("[]"));
    EXPECT_TRUE(HolidayList::Read("[]")->empty());
    const char* broken[] = {
        "",
        "not json",
        R"({"holidays":["2027/02/09"]})",
        R"(["2027/2/9"])",
        R"(["2027-02-09"])",
        R"(["2027/02/30"])",
        R"(["2027/02/09",20270210])",
        R"("2027/02/09")",
        R"(["2027/02/09"] trailing)",
    };
    for (const char* text : broken) EXPECT_FALSE(HolidayList::Read(text)) << text;
}

TEST(HolidayListRead, HasYearLooksAtTheYearOnly) {
    const std::vector<std::string> days = {"2026/10/01", "2027/01/01"};
    EXPECT_TRUE(HolidayList::HasYear(days, 2027));
    EXPECT_TRUE(HolidayList::HasYear(days, 2026));
    EXPECT_FALSE(HolidayList::HasYear(days, 2028));
    EXPECT_FALSE(HolidayList::HasYear({"2027/02/09"}, 202));
    EXPECT_FALSE(HolidayList::HasYear({}, 2027));
}

class HolidayListTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Settings::Instance();
        gameworld::Begin({2027, 2, 9, 20, 30, 0});  // a Tuesday the shipped table does not list
        cursor_ = engine::Log::Count();
    }
    void TearDown() override {
        gameworld::End();
        Settings::Instance() = saved_;
    }
    // Settles the list, stepping frames while its request is out.
    void Settle() {
        bool done = false;
        HolidayList::Settle([&] { done = true; });
        Headless::Step();
        for (int i = 0; i < 20000 && HttpRequest::InFlight() > 0; ++i) {
            engine::WebClient::WaitForActivity(20);
            Headless::Step();
        }
        ASSERT_TRUE(done);
    }
    int Lines(const std::string& text) const {
        int n = 0;
        for (const auto& l : engine::Log::Since(cursor_))
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    Settings saved_;
    size_t cursor_ = 0;
};

TEST_F(HolidayListTest, WithoutTheSettingTheShippedTableHoldsAndItsMissingYearIsSaidOnce) {
    engine::Preferences::SetString(HolidayList::kProfileKey, R"(["2027/02/09"])");
    Settle();
    Settle();
    EXPECT_EQ(HolidayList::Current(), DataManager::Instance().holidayList);
    EXPECT_FALSE(RealNameAuthUtils::CheckPlayable());
    EXPECT_EQ(Lines("the holiday table Jsons/holiday.json has no date in 2027"), 1);
}

TEST_F(HolidayListTest, AYearTheListCoversIsNotWarnedAbout) {
    engine::Clock::Set({2026, 6, 16, 20, 30, 0});
    Settle();
    EXPECT_EQ(Lines("has no date in"), 0);
}

struct KeptCase {
    const char* kept;  // nullptr: none stored
    bool playable;
    const char* warning;
    const char* why;
};

TEST_F(HolidayListTest, AnUnreachableServiceLeavesTheKeptCopyOrTheShippedTable) {
    const KeptCase cases[] = {
        {R"(["2027/02/09"])", true, "", "a good kept copy"},
        {nullptr, false, "the holiday table Jsons/holiday.json has no date in 2027", "none kept"},
        {R"(["2027/2/9"])", false, "is not a list of \"yyyy/MM/dd\" dates; using the shipped table",
         "a damaged copy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        gameworld::Begin({2027, 2, 9, 20, 30, 0});
        cursor_ = engine::Log::Count();
        // Nothing listens on port 1 of the loopback: the fetch fails at once.
        Settings::Instance().holidayBaseUrl = "http://127.0.0.1:1";
        if (c.kept) engine::Preferences::SetString(HolidayList::kProfileKey, c.kept);
        Settle();
        EXPECT_EQ(RealNameAuthUtils::CheckPlayable(), c.playable);
        if (*c.warning) {
            EXPECT_EQ(Lines(c.warning), 1);
        }
        EXPECT_EQ(Lines("http://127.0.0.1:1/holiday.json"), 1);
        if (c.kept) {
            EXPECT_EQ(engine::Preferences::GetString(HolidayList::kProfileKey, ""), c.kept);
        }
        gameworld::End();
    }
}

std::string OpsConfig(const std::string& more) {
    return R"({"appId":"0a1b2c3d4e5f60718293a4b5","payloadKey":"junqi-dev-key-16",)"
           R"("switches":{"blockState":1},"city":{"default":{"cname":"本机"}},)" +
           more + "}";
}

TEST_F(HolidayListTest, AServedListIsUsedAndKeptForARunInWhichTheServiceFails) {
    {
        OpsProcess ops(OpsConfig(R"("holidays":["2027/02/09","2027/02/10"])"));
        ASSERT_FALSE(ops.url().empty()) << ops.Log();
        Settings::Instance().holidayBaseUrl = ops.url();
        Settle();
        EXPECT_TRUE(RealNameAuthUtils::CheckPlayable());
        EXPECT_EQ(engine::Preferences::GetString(HolidayList::kProfileKey, ""),
                  R"(["2027/02/09","2027/02/10"])");
        EXPECT_EQ(Lines("has no date in"), 0);
    }
    const std::pair<const char*, bool> laterRuns[] = {
        {R"("holidays":["2027/02/09"],"faults":{"holiday":{"status":500}})", true},
        {R"("holidays":["2027/02/09"],"faults":{"holiday":{"body":"{\"error\":1}"}})", true},
        // A good answer replaces the copy, even an empty list.
        {R"("holidays":[])", false},
    };
    for (const auto& [config, playable] : laterRuns) {
        SCOPED_TRACE(config);
        const std::string kept = engine::Preferences::GetString(HolidayList::kProfileKey, "");
        gameworld::Begin({2027, 2, 9, 20, 30, 0});
        engine::Preferences::SetString(HolidayList::kProfileKey, kept);
        OpsProcess ops(OpsConfig(config));
        ASSERT_FALSE(ops.url().empty()) << ops.Log();
        Settings::Instance().holidayBaseUrl = ops.url();
        Settle();
        EXPECT_EQ(RealNameAuthUtils::CheckPlayable(), playable);
    }
    EXPECT_EQ(engine::Preferences::GetString(HolidayList::kProfileKey, ""), "[]");
}

}  // namespace
