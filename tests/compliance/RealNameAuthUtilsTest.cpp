// Table tests of the compliance rules: identity numbers, adulthood, the
// minors' play time, the region match and the two answers read from the web.
#include <gtest/gtest.h>

#include "compliance/RealNameAuthUtils.h"
#include "compliance/RealNameCheckData.h"

using engine::DateTime;

namespace {

// The clock defaults to noon, so rows that give only a date compare equal times of day and their
// result hangs on the date alone.
DateTime At(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    return DateTime{y, mo, d, h, mi, s};
}

// A fixed now keeps rows such as "born today" and "born tomorrow" true on whatever day the tests
// run. It is passed into the check instead of the system clock.
const DateTime kToday = At(2026, 6, 15, 10, 30, 0);

// One number with the expected verdict; why names the row in a failure message, since many of the
// numbers differ by a single character.
struct IdCase {
    const char* number;
    bool valid;
    const char* why;
};

// Rows with a wrong province, an impossible date or a future birth carry a correct check digit, so
// only the rule they name can refuse them. Example: 11010520000101002 gives a weighted sum of 63,
// 63 mod 11 is 8, which stands for check digit 4; the rows ending in 5 and 0 therefore fail on the
// digit alone. For the sample, 167 mod 11 is 2, which stands for X. A new row needs its digit
// worked out the same way.
TEST(CheckIDCard18, AcceptsValidNumbersAndRefusesEveryBrokenRule) {
    const IdCase cases[] = {
        {"11010519491231002X", true, "sample, upper-case X"},
        {"11010519491231002x", true, "sample, lower-case x"},
        {"440524188001010014", true, "sample from 1880"},
        {"110105200002290021", true, "29 February of a leap year"},
        {"110105202606150029", true, "born today"},
        {"1101051949123100", false, "16 characters"},
        {"11010519491231002", false, "17 characters"},
        {"11010519491231002X0", false, "19 characters"},
        {"11010519491231002XX", false, "an extra check character"},
        {"011051949123100211", false, "leading 0"},
        {"100105200001010022", false, "province 10"},
        {"160105200001010023", false, "province 16"},
        {"990105200001010028", false, "province 99"},
        {"110105200002300023", false, "30 February"},
        {"110105200102290029", false, "29 February of a non-leap year"},
        {"110105200001010025", false, "wrong check digit"},
        {"110105200001010020", false, "wrong check digit 0"},
        {"11010519491231002Y", false, "a letter other than x"},
        {"1101051949123100x2", false, "x before the last place"},
        {"x10105194912310022", false, "x in first place"},
        {"110105202606160024", false, "born tomorrow"},
        {"110105202701010024", false, "born next year"},
        {" 1010519491231002X", false, "leading space"},
        {"+1010519491231002X", false, "sign"},
        {"", false, "empty"},
        {"11010519491231002\xef\xbc\xb8", false, "full-width X"},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so a date left by an accepted number cannot reach the check of a
        // refused one.
        DateTime birth;
        EXPECT_EQ(RealNameAuthUtils::CheckIDCard18(c.number, birth, kToday), c.valid)
            << c.why << ": " << c.number;
        // A refused number must still give a defined result: the now that was passed in, not a
        // half-read date.
        if (!c.valid) {
            EXPECT_EQ(birth, kToday) << c.why << ": result stays now";
        }
    }
}

// The date sits in characters 7 to 14: 110105 19491231 002X gives 1949, 12, 31. Only these three
// fields are compared; the time of day is left open.
TEST(CheckIDCard18, ResultIsTheBirthDate) {
    DateTime birth;
    ASSERT_TRUE(RealNameAuthUtils::CheckIDCard18("11010519491231002X", birth, kToday));
    EXPECT_EQ(birth.year, 1949);
    EXPECT_EQ(birth.month, 12);
    EXPECT_EQ(birth.day, 31);
}

// Both dates are given per row, so no row depends on kToday.
struct AdultCase {
    DateTime birth, now;
    bool adult;
    const char* why;
};

// The year difference decides unless it is exactly 18; then month and day do. From 2008-06-16 to
// 2026-06-15 the difference is 18, but day 16 is not reached, so the answer is false. A 29
// February birth comes of age on 1 March in a common year, because 28 is still below 29.
TEST(CheckAdult, AdultFromTheEighteenthBirthdayOn) {
    const AdultCase cases[] = {
        {At(2008, 6, 15), At(2026, 6, 15), true, "18th birthday today"},
        {At(2008, 6, 16), At(2026, 6, 15), false, "18th birthday tomorrow"},
        {At(2008, 6, 14), At(2026, 6, 15), true, "18th birthday yesterday"},
        {At(2008, 7, 1), At(2026, 6, 30), false, "a month short"},
        {At(2008, 5, 31), At(2026, 6, 1), true, "a month past"},
        {At(2008, 2, 29), At(2026, 2, 28), false, "29 February birth, 28 February"},
        {At(2008, 2, 29), At(2026, 3, 1), true, "29 February birth, 1 March"},
        {At(2007, 12, 31), At(2026, 1, 1), true, "19 calendar years"},
        {At(2009, 1, 1), At(2026, 12, 31), false, "17 calendar years"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealNameAuthUtils::CheckAdult(c.birth, c.now), c.adult) << c.why;
}

// The overload for a number must agree with the one for dates: characters 7 to 14 of the first
// number, 20080615, make its holder 18 on 2026-06-15, while 20080616 falls a day short.
TEST(CheckAdult, ReadsTheBirthDateFromTheNumber) {
    EXPECT_TRUE(RealNameAuthUtils::CheckAdult("110105200806150024", At(2026, 6, 15)));
    EXPECT_FALSE(RealNameAuthUtils::CheckAdult("11010520080616002x", At(2026, 6, 15)));
    EXPECT_TRUE(RealNameAuthUtils::CheckAdult("11010520080229002x", At(2026, 3, 1)));
    EXPECT_FALSE(RealNameAuthUtils::CheckAdult("11010520080229002x", At(2026, 2, 28)));
    // A number that cannot be read counts as a minor's, so the caller gets the stricter answer
    // rather than an error.
    EXPECT_FALSE(RealNameAuthUtils::CheckAdult("short", At(2026, 2, 28)));
}

// A moment, the listed holidays and whether a minor may play then.
struct PlayCase {
    DateTime now;
    // Matched as text in the form 2026/06/18, with slashes and padded zeros; 2026/6/17 does not
    // match the same day.
    std::vector<std::string> holidays;
    bool playable;
    const char* why;
};

// Both ends of the hour are shut: 20:00:00 and 21:00:00 are refused, 20:00:01 and 20:59:59 pass. A
// listed holiday opens a further day but not further hours, as the listed Wednesday at 10:30
// shows. The last two rows check the weekday across a change of year.
TEST(CheckPlayable, OnlyTheEveningHourOfFridaysWeekendsAndListedHolidays) {
    // 2026-06-19 is a Friday.
    const PlayCase cases[] = {
        {At(2026, 6, 19, 20, 30), {}, true, "Friday 20:30"},
        {At(2026, 6, 20, 20, 30), {}, true, "Saturday 20:30"},
        {At(2026, 6, 21, 20, 30), {}, true, "Sunday 20:30"},
        {At(2026, 6, 15, 20, 30), {}, false, "Monday 20:30"},
        {At(2026, 6, 18, 20, 30), {}, false, "Thursday 20:30"},
        {At(2026, 6, 18, 20, 30), {"2026/06/18"}, true, "Thursday 20:30, listed"},
        {At(2026, 6, 17, 20, 30), {"2026/06/17"}, true, "listed Wednesday"},
        {At(2026, 6, 17, 20, 30),
         {"2026/6/17", "2026-06-17", "06/17/2026"},
         false,
         "a date written another way"},
        {At(2026, 6, 19, 20, 0, 0), {}, false, "20:00:00"},
        {At(2026, 6, 19, 20, 0, 1), {}, true, "20:00:01"},
        {At(2026, 6, 19, 20, 59, 59), {}, true, "20:59:59"},
        {At(2026, 6, 19, 21, 0, 0), {}, false, "21:00:00"},
        {At(2026, 6, 19, 19, 59, 59), {}, false, "19:59:59"},
        {At(2026, 6, 19, 8, 30), {}, false, "Friday morning"},
        {At(2026, 6, 17, 10, 30), {"2026/06/17"}, false, "listed day, morning"},
        {At(2026, 12, 31, 20, 30), {}, false, "Thursday 31 December"},
        {At(2027, 1, 1, 20, 30), {}, true, "Friday 1 January"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealNameAuthUtils::CheckPlayable(c.now, c.holidays), c.playable) << c.why;
}

// IsChinese looks at the kind of each character, from U+4E00 to U+9FA5 inclusive, and
// check_user_name adds the limit on length. Text that is not whole UTF-8 is refused rather than
// skipped over.
TEST(NameChecks, ChineseOfAtMostFourCharacters) {
    EXPECT_TRUE(RealNameAuthUtils::IsChinese(""));
    EXPECT_TRUE(RealNameAuthUtils::IsChinese("张三"));
    EXPECT_TRUE(RealNameAuthUtils::IsChinese("\xe4\xb8\x80\xe9\xbe\xa5"));  // U+4E00, U+9FA5
    EXPECT_FALSE(RealNameAuthUtils::IsChinese("\xe9\xbe\xa6"));             // U+9FA6
    EXPECT_FALSE(RealNameAuthUtils::IsChinese("张a"));
    EXPECT_FALSE(RealNameAuthUtils::IsChinese("张 三"));
    EXPECT_FALSE(RealNameAuthUtils::IsChinese("\xf0\xa0\x80\x80"));  // outside the BMP
    // The first two bytes of a three-byte character.
    EXPECT_FALSE(RealNameAuthUtils::IsChinese("\xe5\xbc"));          // cut UTF-8
    EXPECT_FALSE(RealNameAuthUtils::IsChinese("\xff"));
    // Four characters take twelve bytes in UTF-8, so the limit has to count characters, not bytes.
    EXPECT_EQ(RealNameAuthUtils::check_user_name("欧阳小明"), "yes");
    EXPECT_EQ(RealNameAuthUtils::check_user_name(""), "yes");
    // The answer is text: "yes", or the message for a refused name. Too long and not Chinese share
    // one message.
    EXPECT_EQ(RealNameAuthUtils::check_user_name("欧阳小明明"), "您的姓名输入有误");
    EXPECT_EQ(RealNameAuthUtils::check_user_name("Tom"), "您的姓名输入有误");
}

// Entries are looked for inside cname; the address and the cid play no part in these results.
TEST(IsInCityArea, PartOfANameHitsCaseDoesNotEmptyEntryAlways) {
    CityData city{"1.2.3.4", "110000", "北京市海淀区"};
    // One matching entry is enough, wherever it stands in the list.
    EXPECT_TRUE(RealNameAuthUtils::IsInCityArea(city, {"上海", "北京"}));
    EXPECT_TRUE(RealNameAuthUtils::IsInCityArea(city, {"海淀"}));
    EXPECT_FALSE(RealNameAuthUtils::IsInCityArea(city, {"上海", "广州"}));
    // With no entries nothing can match, so an empty list covers no city.
    EXPECT_FALSE(RealNameAuthUtils::IsInCityArea(city, {}));
    EXPECT_TRUE(RealNameAuthUtils::IsInCityArea(city, {""}));
    CityData latin{"", "", "Loopback City"};
    EXPECT_FALSE(RealNameAuthUtils::IsInCityArea(latin, {"loopback"}));
    EXPECT_TRUE(RealNameAuthUtils::IsInCityArea(latin, {"Loop"}));
}

// The object is cut out of the script text around it before it is parsed, so the assignment and
// the closing semicolon do no harm.
TEST(CutOutCity, ReadsTheFirstFlatObjectOrNothing) {
    auto c = RealNameAuthUtils::CutOutCity(
        R"(var returnCitySN = {"cip": "127.0.0.1", "cid": "110000", "cname": "北京市"};)");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->cname, "北京市");
    EXPECT_EQ(c->cid, "110000");
    EXPECT_EQ(c->cip, "127.0.0.1");
    // A cid written as a number is turned into text, and cip may be absent. The name is held to
    // more: it must be there and be a string.
    auto n = RealNameAuthUtils::CutOutCity(R"({"cid": 110000, "cname": "x"})");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->cid, "110000");

    // The cut ends at the first closing brace, which is why nested objects fail: what is left of
    // the inner row has one brace too few to parse. A closing brace ahead of the opening one
    // leaves nothing to cut.
    const char* broken[] = {
        "",
        "no object here",
        "} before {\"cname\": \"x\"}",
        "{\"cname\": \"x\"",
        "{\"cip\": \"1.2.3.4\"}",
        "{\"cname\": 5}",
        "{\"cname\": \"x\", \"inner\": {\"a\": 1}}",  // cut at the inner "}"
        "{not json}",
    };
    for (const char* text : broken) EXPECT_FALSE(RealNameAuthUtils::CutOutCity(text)) << text;
}

// An answer counts only as a whole: one bad key gives no result, not a result with defaults in
// place of the bad value.
TEST(ReadNetConfig, ObjectsOfTheRightShapeOnly) {
    auto d = RealNameAuthUtils::ReadNetConfig(
        R"({"realName":1,"privacy":1,"blockState":0,"blockArea":["北京","上海"]})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->privacy, 1);
    EXPECT_EQ(d->blockState, 0);
    EXPECT_EQ(d->blockArea, (std::vector<std::string>{"北京", "上海"}));
    // Only blockState is required; the other keys default.
    auto bare = RealNameAuthUtils::ReadNetConfig(R"({"blockState":0})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->privacy, 0);
    EXPECT_TRUE(bare->blockArea.empty());
    // Equal keys in different objects are not a repetition.
    EXPECT_TRUE(RealNameAuthUtils::ReadNetConfig(R"({"blockState":1,"x":{"blockState":0}})"));

    // Besides text that is no object, these rows break three rules: blockState must be present,
    // values must have their exact type (1.5, true and null are no integers, "1" is no number),
    // and no object may repeat a key, even an inner one whose content is otherwise unused.
    const char* broken[] = {
        "",
        "not json",
        "[1,2]",
        "\"text\"",
        "{}",
        R"({"error":"rate limited, try later"})",
        R"({"privacy":1,"blockArea":["北京"]})",
        R"({"blockState":1,"blockState":0})",
        R"({"blockState":1,"privacy":1,"privacy":0})",
        R"({"blockState":1,"x":{"a":1,"a":2}})",
        "{\"privacy\":\"1\",\"blockState\":0}",
        "{\"blockState\":1.5}",
        "{\"blockState\":0,\"blockArea\":\"北京\"}",
        "{\"blockState\":0,\"blockArea\":[1]}",
        "{\"blockState\":true}",
        "{\"blockState\":null}",
    };
    for (const char* text : broken) EXPECT_FALSE(RealNameAuthUtils::ReadNetConfig(text)) << text;
}

// The line is compared character by character, so the order of keys, the lack of spaces and the
// values not set here, such as uid 5000, are all part of what is fixed.
TEST(RealNameCheckData, OneCompactLineInTheFixedOrder) {
    RealNameCheckData d;
    d.app_id = "0123456789abcdef01234567";
    // The quote inside the name shows that text is escaped when written; the reading below must
    // undo it.
    d.real_name = "张\"三";
    d.id_card = "11010519491231002X";
    EXPECT_EQ(d.ToJsonLine(),
              R"({"uid":5000,"app_id":"0123456789abcdef01234567","channel":"douyin",)"
              R"("real_name":"张\"三","id_card":"11010519491231002X","game_type":2,)"
              R"("game_version":"1.0.0","device_data":{}})");
    auto back = RealNameCheckData::Read(d.ToJsonLine());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->real_name, d.real_name);
    EXPECT_EQ(back->id_card, d.id_card);
    // Without id_card there is no result, although the other two fields are present.
    EXPECT_FALSE(RealNameCheckData::Read(R"({"app_id":"a","real_name":"b"})"));

    auto r = CheckRealNameResult::Read(R"({"code":0,"msg":"认证成功","nonage":0})");
    ASSERT_TRUE(r);
    // The constant must equal the msg text of a successful answer exactly; a change to either
    // breaks the match.
    EXPECT_EQ(r->msg, CheckRealNameResult::kVerified);
    // A code without a msg is not an answer.
    EXPECT_FALSE(CheckRealNameResult::Read(R"({"code":0})"));
    EXPECT_FALSE(CheckRealNameResult::Read("认证成功"));
}

}  // namespace
