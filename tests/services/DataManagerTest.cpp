/*
 * Checks how DataManager loads the layout, skill, task and holiday tables from JSON. The first
 * fixture writes a complete valid set into a fresh directory and points engine::Resources at it; a
 * test then rewrites or removes tables, runs Init() and compares the loaded lists or the fault
 * text. A parameterized fixture built on it sends a list of broken tables through one shared
 * check. A separate fixture loads the real data directory and holds its contents to the game's
 * rules. DataManager and the search list outlive a test, so both fixtures reset the one and
 * restore the other in TearDown.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Clock.h"
#include "engine/Resources.h"
#include "services/DataManager.h"
#include "services/SkillType.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Two small valid layouts; "zeta" comes first so that a sorted reader shows.
const std::vector<int32_t> kZeta = {7, 3, 9,  2, 6, 5, 0,  12, 0, 4, 1,  8,  0,  7, 3,
                                    6, 0, 12, 0, 5, 2, 11, 4,  1, 3, 11, 10, 11, 2, 1};
// The flag (10) is at index 28 here, row 5 column 3, and at index 26 in kZeta, row 5 column 1.
// Fault cases overwrite kZeta at 26 to lose the flag and at 28 to gain a second one, so moving its
// flag breaks them.
const std::vector<int32_t> kAlpha = {6,  9, 4, 3, 7, 3, 0, 5, 0,  12, 8, 2, 0,  1,  6,
                                     12, 0, 7, 0, 5, 1, 4, 2, 11, 3,  2, 1, 11, 10, 11};

// ordered_json keeps insertion order, so "zeta" gets position 0 although "alpha" sorts first. With
// the sorting nlohmann::json the order checks would prove nothing.
Json DefaultLayout() {
    Json j = Json::object();
    j["zeta"] = kZeta;
    j["alpha"] = kAlpha;
    return j;
}

// Record number i has id i and maxLevel i + 1, so "s0" sits at 1, the lowest level count the
// loader accepts. The "{0}" in each description is required as well: the SkillNoPlaceholder case
// shows a text without it being refused.
Json DefaultSkill() {
    Json j = Json::object();
    for (int i = 0; i < 8; ++i)
        j["s" + std::to_string(i)] = {{"id", i},
                                      {"name", "技能" + std::to_string(i)},
                                      {"desc", "等级{0}的技能" + std::to_string(i)},
                                      {"maxLevel", i + 1}};
    return j;
}

// Builds one task record. Its text carries the "{0}" that the loader insists on, so a case has to
// replace "desc" to provoke that fault.
Json Task(int id, std::vector<int> value) {
    return {{"id", id}, {"desc", "任务" + std::to_string(id) + "目标{0}"}, {"value", value}};
}

// Five daily tasks is the only accepted count and seven achievements is the lower end of 7 to 8,
// so erasing one from either list is already a fault. Ids run on across the two lists: 1 to 5,
// then 6 to 12. Daily task 3 gets the value {6}, achievement 6 gets {1, 6, 60}.
Json DefaultTask() {
    Json j = Json::object();
    j["day"] = Json::array();
    for (int id = 1; id <= 5; ++id) j["day"].push_back(Task(id, {id * 2}));
    j["achieve"] = Json::array();
    for (int id = 6; id <= 12; ++id) j["achieve"].push_back(Task(id, {1, id, id * 10}));
    return j;
}

// The two elements are plain strings, not name and value pairs, so nlohmann makes this an array
// and not an object.
Json DefaultHoliday() { return {"2026/01/01", "2026/10/07"}; }

// The key is the file name under Jsons without its extension, the same name that Write, Remove and
// FileOf take. The values are functions, so SetUp builds new JSON for every test and edits in one
// test cannot reach the next.
const std::map<std::string, std::function<Json()>>& Defaults() {
    static const std::map<std::string, std::function<Json()>> defaults = {
        {"layout", DefaultLayout},
        {"skill", DefaultSkill},
        {"task", DefaultTask},
        {"holiday", DefaultHoliday}};
    return defaults;
}

// Puts a complete valid table set into a fresh directory and makes it the only
// data directory; restores the search list afterwards.
class DataTables : public ::testing::Test {
protected:
    // The files are in place before the search list points at them, and the Reset comes last, so a
    // test starts with an empty DataManager and decides itself when to call Init().
    void SetUp() override {
        _savedDirs = engine::Resources::DataDirs();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A parameterized test has slashes in its suite and test names. Left in, they would turn
        // the directory name into nested paths, so the loop below maps every character that is not
        // alphanumeric to a dash.
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
        // The process id keeps test processes that run at the same time apart, and the test name
        // does the same for tests within one process.
        _dir = fs::temp_directory_path() /
               ("junqi-datamanager-" + std::to_string(getpid()) + "-" + name);
        // Process ids get reused, so a directory left by an aborted run could still be here with
        // stale tables in it.
        fs::remove_all(_dir);
        fs::create_directories(_dir / "Jsons");
        for (const auto& [table, make] : Defaults()) Write(table, make().dump(2));
        engine::Resources::SetDataDirs({_dir.string()});
        DataManager::Instance().Reset();
    }

    // Reset drops the tables loaded from the temporary directory, and the search list is put back
    // before that directory is deleted, so later tests never search a path that is gone.
    void TearDown() override {
        DataManager::Instance().Reset();
        engine::Resources::SetDataDirs(_savedDirs);
        fs::remove_all(_dir);
    }

    // Replaces the whole file. Binary mode keeps newlines as given, which the exact comparison in
    // the JsonRead test needs. The temporary stream closes at the end of the statement, so the
    // text is on disk when Write returns.
    void Write(const std::string& table, const std::string& text) {
        std::ofstream(_dir / "Jsons" / (table + ".json"), std::ios::binary) << text;
    }
    void Remove(const std::string& table) { fs::remove(_dir / "Jsons" / (table + ".json")); }
    // Fault texts are compared whole, so this has to spell the path exactly as the loader reports
    // it.
    std::string FileOf(const std::string& table) const {
        return (_dir / "Jsons" / (table + ".json")).string();
    }

    // The what() of the DataError that Init() throws, or "" when it throws none.
    static std::string InitFault() {
        // Only DataError is turned into text. Another exception type escapes and fails the test,
        // so a raw JSON library error cannot pass for a reported fault.
        try {
            DataManager::Instance().Init();
        } catch (const DataError& e) {
            return e.what();
        }
        return "";
    }

    // Looks at all five lists, because a failed Init() must not leave tables behind that were read
    // before the broken one.
    static bool AllEmpty() {
        const auto& dm = DataManager::Instance();
        return dm.layoutList.empty() && dm.skillDataList.empty() && dm.dayTaskDataList.empty() &&
               dm.achieveTaskDataList.empty() && dm.holidayList.empty();
    }

    fs::path _dir;
    std::vector<std::string> _savedDirs;
};

TEST_F(DataTables, InitFillsEveryTableInFileOrder) {
    ASSERT_EQ(InitFault(), "");
    const auto& dm = DataManager::Instance();

    ASSERT_EQ(dm.layoutList.size(), 2u);
    EXPECT_EQ(dm.layoutList[0], DataManager::CutIntoRows(kZeta));
    EXPECT_EQ(dm.layoutList[1], DataManager::CutIntoRows(kAlpha));
    EXPECT_EQ(dm.layoutList[0].size(), 6u);
    // The last row is numbers 25 to 29 of kZeta, which shows that the cut neither drops nor shifts
    // anything at the end.
    EXPECT_EQ(dm.layoutList[0][5], (std::vector<int32_t>{11, 10, 11, 2, 1}));

    ASSERT_EQ(dm.skillDataList.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dm.skillDataList[i], (SkillData{i, "技能" + std::to_string(i),
                                                  "等级{0}的技能" + std::to_string(i), i + 1}));

    ASSERT_EQ(dm.dayTaskDataList.size(), 5u);
    // Index 2 is the third daily task, id 3, whose value was made as 3 * 2 = 6.
    EXPECT_EQ(dm.dayTaskDataList[2], (TaskData{3, "任务3目标{0}", {6}}));
    ASSERT_EQ(dm.achieveTaskDataList.size(), 7u);
    EXPECT_EQ(dm.achieveTaskDataList[0], (TaskData{6, "任务6目标{0}", {1, 6, 60}}));
    EXPECT_EQ(dm.achieveTaskDataList[6], (TaskData{12, "任务12目标{0}", {1, 12, 120}}));

    EXPECT_EQ(dm.holidayList, (std::vector<std::string>{"2026/01/01", "2026/10/07"}));
}

// Covers the accepting side of two limits: eight achievements is the upper end of 7 to 8, and an
// empty array is a valid holiday table. The fault cases cover nine achievements and a holiday
// table that is an object.
TEST_F(DataTables, EightAchievementsAndNoHolidaysAreAccepted) {
    Json task = DefaultTask();
    task["achieve"].push_back(Task(13, {4}));
    Write("task", task.dump());
    Write("holiday", "[]");
    ASSERT_EQ(InitFault(), "");
    EXPECT_EQ(DataManager::Instance().achieveTaskDataList.size(), 8u);
    EXPECT_TRUE(DataManager::Instance().holidayList.empty());
}

// CutIntoRows does no checking of its own: it takes other counts than 30, including zero, which
// gives no rows. For 7 numbers the rows hold 5 and 2, and number 6 lands in row 1, column 1.
TEST(DataManagerCutIntoRows, CutsIntoRowsOfFiveLeavingAShorterLastRow) {
    struct Case {
        size_t count;
        std::vector<size_t> rowSizes;
    };
    for (const Case& c : {Case{30, {5, 5, 5, 5, 5, 5}}, Case{32, {5, 5, 5, 5, 5, 5, 2}},
                          Case{7, {5, 2}}, Case{5, {5}}, Case{0, {}}}) {
        SCOPED_TRACE(c.count);
        std::vector<int32_t> numbers(c.count);
        for (size_t k = 0; k < c.count; ++k) numbers[k] = static_cast<int32_t>(k);
        auto rows = DataManager::CutIntoRows(numbers);
        // Fatal on purpose: the loops below index c.rowSizes and the rows by these sizes.
        ASSERT_EQ(rows.size(), c.rowSizes.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), c.rowSizes[r]);
            for (size_t i = 0; i < rows[r].size(); ++i)
                EXPECT_EQ(rows[r][i], static_cast<int32_t>(r * 5 + i));  // number k at k/5, k%5
        }
    }
}

// Thirty-two numbers would cut into seven rows, but the board reads exactly six
// full rows, so the loader refuses the layout instead of handing it on.
TEST_F(DataTables, LayoutOf32NumbersIsRefused) {
    std::vector<int32_t> numbers = kZeta;
    numbers.push_back(1);
    numbers.push_back(2);
    EXPECT_EQ(DataManager::CutIntoRows(numbers).size(), 7u);
    Json layout = DefaultLayout();
    layout["zeta"] = numbers;
    Write("layout", layout.dump());
    EXPECT_EQ(InitFault(), FileOf("layout") + ": layout \"zeta\" has 32 numbers, expected 30");
    EXPECT_TRUE(AllEmpty());
}

TEST_F(DataTables, MemberNamesHaveNoEffect) {
    ASSERT_EQ(InitFault(), "");
    // These must be copies, since the second Init() below replaces the lists they are compared
    // with.
    const auto layoutsBefore = DataManager::Instance().layoutList;
    const auto skillsBefore = DataManager::Instance().skillDataList;

    Json layout = Json::object();
    // "0" sorts before the Chinese name, so a reader that orders by name would put kAlpha first
    // and fail the comparison.
    layout["另一个"] = kZeta;
    layout["0"] = kAlpha;
    Write("layout", layout.dump());
    Json skill = Json::object();
    int n = 0;
    // Kept in a named variable because items() only refers to the object; calling it on a
    // temporary in the range-for would leave the loop reading a destroyed one.
    const Json original = DefaultSkill();
    // New names count down while ids count up: id 0 becomes "renamed7" and id 7 becomes
    // "renamed0". Sorting by name would therefore reverse the skills.
    for (const auto& [name, record] : original.items())
        skill["renamed" + std::to_string(7 - n++)] = record;
    Write("skill", skill.dump());

    ASSERT_EQ(InitFault(), "");
    const auto& after = DataManager::Instance();
    EXPECT_EQ(after.layoutList, layoutsBefore);
    EXPECT_EQ(after.skillDataList, skillsBefore);
}

// File order, not the name, decides a skill's position. With "s3" written first the order is s3,
// s0, s1, s2, s4 and so on, so the first record checked has id 3 at position 0.
TEST_F(DataTables, MovingASkillBreaksPositionEqualsId) {
    Json moved = Json::object();
    const Json original = DefaultSkill();
    moved["s3"] = original["s3"];
    for (const auto& [name, record] : original.items())
        if (name != "s3") moved[name] = record;
    Write("skill", moved.dump());
    EXPECT_EQ(InitFault(), FileOf("skill") + ": skill \"s3\" at position 0 has id 3, expected 0");
}

TEST_F(DataTables, FailedInitLeavesNothingAndASecondInitReplaces) {
    ASSERT_EQ(InitFault(), "");
    // The holiday table is read last: everything before it had loaded.
    Write("holiday", "{}");
    EXPECT_NE(InitFault(), "");
    EXPECT_TRUE(AllEmpty());

    Write("holiday", DefaultHoliday().dump());
    ASSERT_EQ(InitFault(), "");
    // The repeated call without a Reset between is the point: if Init() appended, the counts below
    // would be 4, 16 and 4 instead of 2, 8 and 2.
    ASSERT_EQ(InitFault(), "");
    EXPECT_EQ(DataManager::Instance().layoutList.size(), 2u);
    EXPECT_EQ(DataManager::Instance().skillDataList.size(), 8u);
    EXPECT_EQ(DataManager::Instance().holidayList.size(), 2u);
}

// JsonRead works without Init(). It hands back the text unparsed, line breaks included, and gives
// nullopt both for an empty file and for a missing one. Init() does tell those two apart, as "file
// is empty" and "file not found".
TEST_F(DataTables, JsonReadGivesTheWholeTextOrNothing) {
    const std::string text = "[\"2026/05/01\",\n \"2026/05/02\"]\n";
    Write("holiday", text);
    Write("layout", "");
    Remove("task");
    const auto& dm = DataManager::Instance();
    EXPECT_EQ(dm.JsonRead("holiday"), text);
    EXPECT_EQ(dm.JsonRead("layout"), std::nullopt);
    EXPECT_EQ(dm.JsonRead("task"), std::nullopt);
}

// Two directories now hold a skill.json, and the pushed one wins over the one set earlier. The
// fault must name the copy that was read, or a maintainer would edit the wrong file. The extra
// directory lies inside _dir, so TearDown deletes it too and drops it from the search list.
TEST_F(DataTables, FaultNamesTheFileThatWasRead) {
    fs::path front = _dir / "front";
    fs::create_directories(front / "Jsons");
    std::ofstream(front / "Jsons" / "skill.json") << "[]";
    engine::Resources::PushDataDir(front.string());
    EXPECT_EQ(InitFault(),
              (front / "Jsons" / "skill.json").string() + ": expected an object of skills");
}

// One broken table per case; the rest of the set stays valid.
struct FaultCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // and underscores only.
    std::string label;
    std::string table;
    // The table's text; nothing removes the file.
    std::function<std::optional<std::string>()> text;
    std::string fault;
    // Set where the message goes on with the JSON parser's own wording, which should not be pinned
    // down here.
    bool prefixOnly = false;
};

// For text that an edited Json value cannot express: broken syntax, a repeated member name, or
// numbers such as 1e999 that do not fit a double.
std::function<std::optional<std::string>()> Raw(std::string text) {
    return [text] { return text; };
}
// Starts from the valid default table and applies one change, so the expected fault is the only
// one present. The work is done when the test calls the function, on a new copy each time.
std::function<std::optional<std::string>()> Edit(Json (*make)(), std::function<void(Json&)> edit) {
    return [make, edit] {
        Json j = make();
        edit(j);
        return j.dump();
    };
}
// Takes the list by value, so kZeta itself stays intact. The index is not checked and must lie
// within the list.
std::vector<int32_t> WithNumber(std::vector<int32_t> numbers, size_t k, int32_t v) {
    numbers[k] = v;
    return numbers;
}

// Positions in layout faults come from index / 5 and index % 5: number 7 is row 1, column 2, and
// number 29 is row 5, column 4. In LayoutUnderflow the dump starts with "[7,", so replacing one
// character at index 1 swaps the 7 for 1e-999. SkillMaxLevelHuge uses 3000000000 because it
// exceeds the 32-bit maximum of 2147483647. HolidayLongText shows clipping: the opening quote and
// 44 nines remain, 45 characters, followed by three dots.
std::vector<FaultCase> FaultCases() {
    std::vector<FaultCase> cases = {
        {"LayoutMissing", "layout", [] { return std::nullopt; }, "file not found"},
        {"LayoutEmpty", "layout", Raw(""), "file is empty"},
        {"LayoutMalformed", "layout", Raw("{\"a\": [1, 2,"),
         "malformed JSON: parse error at line 1", true},
        {"LayoutNotObject", "layout", Raw("[[1, 2]]"), "expected an object of layouts"},
        {"LayoutNoLayouts", "layout", Raw("{}"), "no layouts"},
        {"LayoutNotArray", "layout", Edit(DefaultLayout, [](Json& j) { j["L3"] = 5; }),
         "layout \"L3\" is not an array of numbers"},
        {"Layout29", "layout",
         Edit(DefaultLayout,
              [](Json& j) { j["L3"] = std::vector<int32_t>(kZeta.begin(), kZeta.end() - 1); }),
         "layout \"L3\" has 29 numbers, expected 30"},
        {"LayoutKind13", "layout",
         Edit(DefaultLayout, [](Json& j) { j["L3"] = WithNumber(kZeta, 7, 13); }),
         "layout \"L3\" number 7 (row 1, column 2) is 13, expected 0-12"},
        {"LayoutNegative", "layout",
         Edit(DefaultLayout, [](Json& j) { j["L3"] = WithNumber(kZeta, 0, -1); }),
         "layout \"L3\" number 0 (row 0, column 0) is -1, expected 0-12"},
        {"LayoutFraction", "layout", Edit(DefaultLayout, [](Json& j) { j["alpha"][29] = 1.5; }),
         "layout \"alpha\" number 29 (row 5, column 4) is 1.5, expected 0-12"},
        // The reader takes 1e-999 for 0.0; a message saying "is 0.0" misled.
        {"LayoutUnderflow", "layout",
         Raw("{\"L3\": " + Json(kZeta).dump().replace(1, 1, "1e-999") + "}"),
         "malformed JSON: number underflow: \"1e-999\""},
        {"LayoutText", "layout", Edit(DefaultLayout, [](Json& j) { j["alpha"][3] = "3"; }),
         "layout \"alpha\" number 3 (row 0, column 3) is \"3\", expected 0-12"},
        {"LayoutNoFlag", "layout",
         Edit(DefaultLayout, [](Json& j) { j["L3"] = WithNumber(kZeta, 26, 0); }),
         "layout \"L3\" has no flag (JunQi, 10)"},
        // Only one flag per army is recorded, so a second one would decide nothing.
        {"LayoutTwoFlags", "layout",
         Edit(DefaultLayout, [](Json& j) { j["L3"] = WithNumber(kZeta, 28, 10); }),
         "layout \"L3\" has 2 flags (JunQi, 10), expected 1"},
        {"LayoutDuplicateName", "layout",
         Raw("{\"L3\": " + Json(kZeta).dump() + ", \"L3\": " + Json(kAlpha).dump() + "}"),
         "member name \"L3\" appears twice"},

        {"SkillMissing", "skill", [] { return std::nullopt; }, "file not found"},
        {"SkillMalformed", "skill", Raw("{\"s0\": {\"id\": 0,}}"), "malformed JSON: ", true},
        {"SkillSeven", "skill", Edit(DefaultSkill, [](Json& j) { j.erase("s7"); }),
         "has 7 skills, expected 8"},
        {"SkillNine", "skill", Edit(DefaultSkill, [](Json& j) { j["s8"] = j["s7"]; }),
         "has 9 skills, expected 8"},
        {"SkillIdMismatch", "skill", Edit(DefaultSkill, [](Json& j) { j["s5"]["id"] = 6; }),
         "skill \"s5\" at position 5 has id 6, expected 5"},
        {"SkillNoPlaceholder", "skill",
         Edit(DefaultSkill, [](Json& j) { j["s2"]["desc"] = "没有等级"; }),
         "skill \"s2\" \"desc\" has no \"{0}\""},
        {"SkillMaxLevelZero", "skill", Edit(DefaultSkill, [](Json& j) { j["s4"]["maxLevel"] = 0; }),
         "skill \"s4\" maxLevel is 0, expected at least 1"},
        {"SkillMaxLevelHuge", "skill",
         Edit(DefaultSkill, [](Json& j) { j["s4"]["maxLevel"] = 3000000000u; }),
         "skill \"s4\" \"maxLevel\" is 3000000000, expected a 32-bit integer"},
        {"SkillNoName", "skill", Edit(DefaultSkill, [](Json& j) { j["s1"].erase("name"); }),
         "skill \"s1\" has no \"name\""},
        {"SkillIdText", "skill", Edit(DefaultSkill, [](Json& j) { j["s0"]["id"] = "0"; }),
         "skill \"s0\" \"id\" is \"0\", expected a 32-bit integer"},
        {"SkillNotRecord", "skill", Edit(DefaultSkill, [](Json& j) { j["s6"] = 6; }),
         "skill \"s6\" is 6, expected an object"},

        {"TaskEmpty", "task", Raw(""), "file is empty"},
        {"TaskNotObject", "task", Raw("[]"), "expected an object with \"day\" and \"achieve\""},
        {"TaskFourDaily", "task", Edit(DefaultTask, [](Json& j) { j["day"].erase(4); }),
         "\"day\" has 4 tasks, expected 5"},
        {"TaskSixDaily", "task",
         Edit(DefaultTask, [](Json& j) { j["day"].push_back(Task(6, {1})); }),
         "\"day\" has 6 tasks, expected 5"},
        {"TaskSixAchievements", "task", Edit(DefaultTask, [](Json& j) { j["achieve"].erase(6); }),
         "\"achieve\" has 6 tasks, expected 7 to 8"},
        {"TaskNineAchievements", "task",
         Edit(DefaultTask,
              [](Json& j) {
                  // Two additions take the default seven to nine, one past the upper limit; a
                  // single one would give eight, which is accepted.
                  j["achieve"].push_back(Task(13, {1}));
                  j["achieve"].push_back(Task(14, {1}));
              }),
         "\"achieve\" has 9 tasks, expected 7 to 8"},
        {"TaskNoAchieve", "task", Edit(DefaultTask, [](Json& j) { j.erase("achieve"); }),
         "no \"achieve\" list"},
        {"TaskDayNotArray", "task", Edit(DefaultTask, [](Json& j) { j["day"] = Json::object(); }),
         "\"day\" is not an array"},
        {"TaskEmptyValue", "task",
         Edit(DefaultTask, [](Json& j) { j["day"][2]["value"] = Json::array(); }),
         "\"day\"[2] \"value\" is empty"},
        {"TaskValueNotArray", "task", Edit(DefaultTask, [](Json& j) { j["day"][0]["value"] = 3; }),
         "\"day\"[0] \"value\" is 3, expected an array"},
        {"TaskValueNotInteger", "task",
         Edit(DefaultTask, [](Json& j) { j["achieve"][1]["value"][2] = "50"; }),
         "\"achieve\"[1] \"value\"[2] is \"50\", expected a 32-bit integer"},
        {"TaskNoDesc", "task", Edit(DefaultTask, [](Json& j) { j["achieve"][0].erase("desc"); }),
         "\"achieve\"[0] has no \"desc\""},
        {"TaskNoId", "task", Edit(DefaultTask, [](Json& j) { j["day"][4].erase("id"); }),
         "\"day\"[4] has no \"id\""},
        {"TaskNoPlaceholder", "task",
         Edit(DefaultTask, [](Json& j) { j["achieve"][3]["desc"] = "赢"; }),
         "\"achieve\"[3] \"desc\" has no \"{0}\""},

        {"HolidayMissing", "holiday", [] { return std::nullopt; }, "file not found"},
        {"HolidayNotArray", "holiday", Raw("{\"a\": \"2026/01/01\"}"),
         "expected an array of \"yyyy/MM/dd\" dates"},
        {"HolidayNoLeadingZero", "holiday", Raw("[\"2026/01/01\", \"2026/1/3\"]"),
         "holiday [1] is \"2026/1/3\", expected a \"yyyy/MM/dd\" date"},
        {"HolidayDashes", "holiday", Raw("[\"2026-01-03\"]"),
         "holiday [0] is \"2026-01-03\", expected a \"yyyy/MM/dd\" date"},
        {"HolidayNoSuchDay", "holiday", Raw("[\"2026/02/30\"]"),
         "holiday [0] is \"2026/02/30\", expected a \"yyyy/MM/dd\" date"},
        {"HolidayNumber", "holiday", Raw("[20260101]"),
         "holiday [0] is 20260101, expected a \"yyyy/MM/dd\" date"},
        {"HolidayTruncated", "holiday", Raw("[\"2026/01/01\""), "malformed JSON: ", true},
        // A number beyond a double is an out-of-range error to the reader, not a parse error.
        {"LayoutHugeExponent", "layout", Raw("{\"L3\": [10, 1e999, 1]}"),
         "malformed JSON: number overflow parsing '1e999'"},
        {"SkillHugeExponent", "skill", Raw("{\"s0\": {\"id\": 0, \"maxLevel\": -1e999}}"),
         "malformed JSON: number overflow parsing '-1e999'"},
        {"TaskHugeExponent", "task", Raw("{\"day\": [{\"value\": [1e999]}]}"),
         "malformed JSON: number overflow parsing '1e999'"},
        {"HolidayHugeExponent", "holiday", Raw("[1e999]"),
         "malformed JSON: number overflow parsing '1e999'"},
        // A list or record where a scalar belongs is named by kind, not written out.
        {"SkillNestedRecord", "skill",
         Edit(DefaultSkill,
              [](Json& j) {
                  // Compare SkillNotRecord, where the scalar 6 is written into the message as it
                  // is; here the message says "an array" and leaves out the contents.
                  j["s6"] = Json::array({Json::array({1, 2})});
              }),
         "skill \"s6\" is an array, expected an object"},
        {"HolidayLongText", "holiday", Raw("[\"" + std::string(100, '9') + "\"]"),
         "holiday [0] is \"" + std::string(44, '9') + "..., expected a \"yyyy/MM/dd\" date"},
    };
    return cases;
}

// Inherits SetUp, so each case begins with four valid tables and spoils just one of them.
class DataTableFaults : public DataTables, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DataTableFaults, InitStopsWithOneLineNamingFileAndFault) {
    const FaultCase& c = GetParam();
    auto text = c.text();
    if (text)
        Write(c.table, *text);
    else
        Remove(c.table);
    // A missing file was found in no directory, so its fault carries the relative name, such as
    // "Jsons/layout.json", while a file that was read is named by its full path.
    std::string file = text ? FileOf(c.table) : "Jsons/" + c.table + ".json";

    std::string what = InitFault();
    // rfind with start position 0 can only match at the very beginning, so this is a starts-with
    // test.
    if (c.prefixOnly)
        EXPECT_EQ(what.rfind(file + ": " + c.fault, 0), 0u) << what;
    else
        EXPECT_EQ(what, file + ": " + c.fault);
    // Holds for the prefix cases too, where the parser supplies the end of the text.
    EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    EXPECT_TRUE(AllEmpty());
}

// The label replaces the default running number, so a failing case can be recognised and filtered
// by name.
INSTANTIATE_TEST_SUITE_P(Tables, DataTableFaults, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return info.param.label; });

// The tables shipped under data/.
class ShippedTables : public ::testing::Test {
protected:
    void SetUp() override {
        _savedDirs = engine::Resources::DataDirs();
        engine::Resources::SetDataDirs({JUNQI_DATA_DIR});
        // A fatal failure in SetUp keeps the test body from running, so the tests below may assume
        // loaded tables. TearDown still runs and restores the search list.
        ASSERT_NO_THROW(DataManager::Instance().Init());
    }
    void TearDown() override {
        DataManager::Instance().Reset();
        engine::Resources::SetDataDirs(_savedDirs);
    }
    std::vector<std::string> _savedDirs;
};

TEST_F(ShippedTables, EveryLayoutIsAClassicSetup) {
    // The values are the numbers used in the layout table: counting from 1, JunQi comes to 10, as
    // the flag faults say, and ZhaDan to 12, the top of the accepted range. Reordering the names
    // would change what every count below means.
    enum Kind {
        GongBing = 1,
        PaiZhang,
        LianZhang,
        YingZhang,
        TuanZhang,
        LvZhang,
        ShiZhang,
        JunZhang,
        SiLing,
        JunQi,
        DiLei,
        ZhaDan
    };
    // The counts add up to 25, which is the 30 points of a layout less the five camps.
    const std::map<int, int> army = {{SiLing, 1},    {JunZhang, 1},  {ShiZhang, 2},  {LvZhang, 2},
                                     {TuanZhang, 2}, {YingZhang, 2}, {LianZhang, 3}, {PaiZhang, 3},
                                     {GongBing, 3},  {DiLei, 3},     {ZhaDan, 2},    {JunQi, 1}};
    // Pairs are column first, then row, the opposite of the rows[row][col] indexing; the lookup
    // below builds its key in the same order.
    const std::set<std::pair<int, int>> camps = {{1, 1}, {3, 1}, {2, 2}, {1, 3}, {3, 3}};

    const auto& layouts = DataManager::Instance().layoutList;
    EXPECT_GE(layouts.size(), 8u);
    // A set drops equal layouts, so a smaller size means that two entries are identical.
    std::set<DataManager::Layout> distinct(layouts.begin(), layouts.end());
    EXPECT_EQ(distinct.size(), layouts.size());

    for (size_t n = 0; n < layouts.size(); ++n) {
        SCOPED_TRACE("layout " + std::to_string(n));
        const auto& rows = layouts[n];
        ASSERT_EQ(rows.size(), 6u);
        std::map<int, int> counts;
        for (int row = 0; row < 6; ++row) {
            ASSERT_EQ(rows[row].size(), 5u);
            for (int col = 0; col < 5; ++col) {
                int kind = rows[row][col];
                SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(col));
                if (camps.count({col, row})) {
                    EXPECT_EQ(kind, 0) << "a safe camp starts empty";
                    // Camps stay out of the counts, so the comparison with the army covers only
                    // the other 25 points.
                    continue;
                }
                EXPECT_NE(kind, 0) << "every other point holds a piece";
                // The expectation above has already reported this point. Counting the zero would
                // add a kind that the army does not have and blur the second failure.
                if (kind == 0) continue;
                ++counts[kind];
                if (kind == JunQi) {
                    EXPECT_TRUE(row == 5 && (col == 1 || col == 3)) << "flag outside headquarters";
                }
                if (kind == DiLei) {
                    EXPECT_GE(row, 4) << "landmine before the last two rows";
                }
                if (kind == ZhaDan) {
                    EXPECT_NE(row, 0) << "bomb in the front row";
                }
            }
        }
        // Comparing whole maps catches a wrong count, a kind that is absent and a kind that does
        // not belong.
        EXPECT_EQ(counts, army);
    }
}

// A skill's id, its position and its SkillType value must be the same number, since the loop uses
// i for all three. The level check is stricter than the loader, which accepts a maxLevel of 1.
TEST_F(ShippedTables, SkillsAreTheEightInOrderWithRoomToGrow) {
    const std::array<const char*, 8> names = {"高层间谍", "地雷小队", "意大利炮", "趁火打劫",
                                              "美人攻心", "沙皇炸弹", "空军司令", "照明弹"};
    const auto& skills = DataManager::Instance().skillDataList;
    ASSERT_EQ(skills.size(), 8u);
    for (int i = 0; i < SkillTypeCount; ++i) {
        SCOPED_TRACE(SkillTypeName(static_cast<SkillType>(i)));
        EXPECT_EQ(skills[i].id, i);
        EXPECT_EQ(skills[i].name, names[i]);
        EXPECT_NE(skills[i].desc.find("{0}"), std::string::npos);
        EXPECT_GE(skills[i].maxLevel, 2) << "a skill the book cannot raise";
    }
}

TEST_F(ShippedTables, TasksAreInNumberOrderWithGrowingStages) {
    const auto& dm = DataManager::Instance();
    ASSERT_EQ(dm.dayTaskDataList.size(), 5u);
    ASSERT_EQ(dm.achieveTaskDataList.size(), 7u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(dm.dayTaskDataList[i].id, i + 1);
        // Reading value[0] without a size check is fine here because Init() refuses a task whose
        // "value" is empty.
        EXPECT_GE(dm.dayTaskDataList[i].value[0], 1);
    }
    for (int i = 0; i < 7; ++i) {
        const auto& task = dm.achieveTaskDataList[i];
        SCOPED_TRACE(task.desc);
        // Achievement ids carry on from the five daily ones, so index 0 holds id 6 and index 6
        // holds id 12.
        EXPECT_EQ(task.id, i + 6);
        ASSERT_GE(task.value.size(), 3u);
        EXPECT_GE(task.value[0], 1);
        // Stages must rise strictly: 1, 6, 60 would pass, while two equal neighbours would fail.
        for (size_t k = 1; k < task.value.size(); ++k) EXPECT_GT(task.value[k], task.value[k - 1]);
    }
}

// Expands each period into single days and compares the result as an ordered list, so the table
// must be in date order without gaps or repeats. Period{2, 15, 9} gives 2026/02/15 to 2026/02/23,
// because the start day counts as the first of the nine.
TEST_F(ShippedTables, HolidaysAreEveryDayOfTheHolidayPeriods) {
    struct Period {
        int month, day, days;
    };
    std::vector<std::string> expected;
    for (const Period& p : {Period{1, 1, 3}, Period{2, 15, 9}, Period{4, 4, 3}, Period{5, 1, 5},
                            Period{6, 19, 3}, Period{9, 25, 3}, Period{10, 1, 7}}) {
        engine::DateTime start;
        start.year = 2026;
        start.month = p.month;
        start.day = p.day;
        for (int d = 0; d < p.days; ++d) expected.push_back(start.AddDays(d).ToYmdText());
    }
    // Guards the period list above against slips: 3 + 9 + 3 + 5 + 3 + 3 + 7 = 33.
    EXPECT_EQ(expected.size(), 33u);
    EXPECT_EQ(DataManager::Instance().holidayList, expected);
}

}  // namespace
