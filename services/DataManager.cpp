/*
 * Reads the layout, skill, task and holiday JSON tables, checks them and fills the lists of the
 * single DataManager. Init() runs one step per table: the step gets the text from JsonRead(),
 * Table::Parse() turns it into a tree, and the helper readers take checked values out of that
 * tree. A broken rule goes through Table::Fail(), which throws a DataError naming the file, and
 * Init() then empties the lists before passing the error on. Each step builds its result in local
 * variables and moves it into the members last, so the lists are filled only once Init() has
 * returned normally.
 */
#include "services/DataManager.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "battle/rules/SkillType.h"
#include "engine/Clock.h"
#include "engine/Resources.h"

namespace {

// Ordered, so that the lists keep the order of the file.
using Json = nlohmann::ordered_json;

// Six rows of five; a layout with another count is refused before it is cut into rows.
constexpr int32_t kLayoutSize = 30;
constexpr int32_t kMaxKind = 12;  // ZhaDan
constexpr int32_t kFlag = 10;     // JunQi
constexpr size_t kSkillCount = SkillTypeCount;
// Passed as both the lower and the upper limit, so the daily list must have exactly this length.
constexpr size_t kDayTaskCount = 5;
constexpr size_t kMinAchieveCount = 7;  // numbers 6-12 are credited by the game
constexpr size_t kMaxAchieveCount = 8;  // the profile keeps eight slots

// File names, member names and values can carry line breaks; turning each into a space keeps
// what() on one line without changing its length.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// A name from the file, quoted; a very long one is cut so the line stays short.
std::string Quoted(const std::string& text) {
    // 45 characters plus three dots make 48, so a shortened name is never longer than the longest
    // one shown whole.
    if (text.size() > 48) return "\"" + text.substr(0, 45) + "...\"";
    return "\"" + text + "\"";
}

// A value as an error line shows it: scalars as written (cut short), lists
// and records by kind, so a huge or deeply nested value cannot swamp the line.
std::string Brief(const nlohmann::ordered_json& v) {
    if (v.is_array()) return "an array";
    if (v.is_object()) return "an object";
    // The replace handler substitutes bytes that are not valid UTF-8. The default handler would
    // throw here, and the fault being reported would be lost.
    std::string text = v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (text.size() > 48) text = text.substr(0, 45) + "...";
    return text;
}

// The library's message without its "[json.exception.parse_error.101] " tag.
std::string LibraryMessage(const std::exception& e) {
    std::string what = e.what();
    if (auto end = what.find("] "); what.rfind("[json.exception", 0) == 0 && end != what.npos)
        what.erase(0, end + 2);
    // The reader quotes what it last read, each control character spelled out
    // ("<U+000A>"): a run of line breaks would make a line of megabytes.
    if (what.size() > 200) what = what.substr(0, 197) + "...";
    return what;
}

// The first number written with digits other than zero that reads as zero
// ("1e-999"): the reader gives 0.0 for it without a word, and a message
// quoting 0.0 would not match the file.
class UnderflowFinder : public nlohmann::json_sax<Json> {
public:
    // Text of the number as written in the file; stays empty when no number underflows.
    std::string found;
    // Returning true tells the reader to go on; values other than floating-point numbers cannot
    // underflow, so they are passed over.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t value, const string_t& text) override {
        if (value == 0 && found.empty()) {
            // The exponent is cut off because its digits say nothing about the value: "0e5" has
            // mantissa "0" and is a true zero, while "1e-999" has mantissa "1" and is recorded.
            // Without an exponent the whole text is the mantissa.
            const std::string mantissa = text.substr(0, text.find_first_of("eE"));
            if (mantissa.find_first_of("123456789") != std::string::npos) found = text;
        }
        return true;
    }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

// Names the file of one table and raises its faults.
class Table {
public:
    // The path is looked up once, here, so the checks and the error messages speak of the same
    // file.
    explicit Table(const std::string& name)
        : _name(name), _path(engine::Resources::FindFile("Jsons/" + name, {".json", ".txt", ""})) {}

    const std::string& name() const { return _name; }
    std::string file() const { return _path ? *_path : "Jsons/" + _name + ".json"; }
    // Because this never returns, callers may use a value right after the check that guards it, as
    // IntMember() does with its optional.
    [[noreturn]] void Fail(const std::string& fault) const { throw DataError(file(), fault); }

    // Reads and parses the table; any duplicated member name is a fault, since
    // the reader would silently keep only one of the two.
    Json Parse(const std::optional<std::string>& text) const {
        // JsonRead() gives nothing both for a missing and for an empty file, so the cases are told
        // apart here: no path means not found, and the size then separates empty from unreadable.
        if (!_path) Fail("file not found");
        if (!text) {
            // With an error code file_size() does not throw; when it fails the result is not zero,
            // and the fault reads "file cannot be read".
            std::error_code ec;
            Fail(std::filesystem::file_size(*_path, ec) == 0 && !ec ? "file is empty"
                                                                    : "file cannot be read");
        }
        // One set of names for each object still open, the innermost last. In
        // {"a":{"id":0},"b":{"id":1}} the two "id" names fall into different sets and do not
        // clash.
        std::vector<std::set<std::string>> keys;
        std::string duplicate;
        auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
            if (event == Json::parse_event_t::object_start) {
                keys.emplace_back();
            } else if (event == Json::parse_event_t::object_end) {
                if (!keys.empty()) keys.pop_back();
            } else if (event == Json::parse_event_t::key && !keys.empty()) {
                const auto& key = parsed.get_ref<const std::string&>();
                // Only the first repeated name is kept. It is raised after parsing, so a file that
                // is also malformed is reported as malformed.
                if (!keys.back().insert(key).second && duplicate.empty()) duplicate = key;
            }
            // Returning false would make the parser drop the value from the tree.
            return true;
        };
        Json json;
        try {
            json = Json::parse(*text, watch);
        } catch (const Json::parse_error& e) {
            Fail("malformed JSON: " + LibraryMessage(e));
        } catch (const Json::exception& e) {
            // A number too large for a double ("1e999") is not a parse error to the library.
            Fail("malformed JSON: " + LibraryMessage(e));
        }
        if (!duplicate.empty()) Fail("member name " + Quoted(duplicate) + " appears twice");
        // A second pass over the same text is needed because the parsed tree holds only the
        // converted number, not its spelling.
        UnderflowFinder underflow;
        Json::sax_parse(*text, &underflow);
        if (!underflow.found.empty())
            Fail("malformed JSON: number underflow: " + Brief(Json(underflow.found)));
        return json;
    }

private:
    std::string _name;
    std::optional<std::string> _path;
};

// Gives nothing for anything but an integer that fits: 3000000000 is too large, 3.0 is a
// floating-point number, and neither is rounded or cut.
std::optional<int32_t> AsInt32(const Json& v) {
    // Tested first because is_number_integer() is also true for unsigned values; read as int64_t,
    // a huge unsigned number could wrap into the accepted range.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return static_cast<int32_t>(u);
    } else if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

// The value of a required key of a record; `what` names the record in faults.
const Json& Member(const Table& table, const Json& record, const std::string& what,
                   const std::string& key) {
    // The result refers into the record, so it is valid only while the parsed tree lives.
    auto it = record.find(key);
    if (it == record.end()) table.Fail(what + " has no " + Quoted(key));
    return *it;
}

// Out-of-range numbers, fractions and texts all end in the same fault, which quotes the offending
// value.
int32_t IntMember(const Table& table, const Json& record, const std::string& what,
                  const std::string& key) {
    const Json& v = Member(table, record, what, key);
    auto i = AsInt32(v);
    if (!i)
        table.Fail(what + " " + Quoted(key) + " is " + Brief(v) + ", expected a 32-bit integer");
    return *i;
}

std::string TextMember(const Table& table, const Json& record, const std::string& what,
                       const std::string& key) {
    const Json& v = Member(table, record, what, key);
    if (!v.is_string())
        table.Fail(what + " " + Quoted(key) + " is " + Brief(v) + ", expected a text");
    return v.get<std::string>();
}

// Only the presence of the placeholder is checked; the text is returned with "{0}" still in it.
std::string FormatText(const Table& table, const Json& record, const std::string& what,
                       const std::string& key) {
    std::string text = TextMember(table, record, what, key);
    if (text.find("{0}") == std::string::npos)
        table.Fail(what + " " + Quoted(key) + " has no \"{0}\"");
    return text;
}

// The location in `what` grows into the message: a text as the second target of the third daily
// task is reported as "day"[2] "value"[1].
TaskData ReadTask(const Table& table, const Json& record, const std::string& what) {
    if (!record.is_object()) table.Fail(what + " is " + Brief(record) + ", expected an object");
    TaskData task;
    task.id = IntMember(table, record, what, "id");
    task.desc = FormatText(table, record, what, "desc");
    const Json& value = Member(table, record, what, "value");
    if (!value.is_array())
        table.Fail(what + " \"value\" is " + Brief(value) + ", expected an array");
    // An empty list is refused because a task without a target could not fill the "{0}" in its
    // text.
    if (value.empty()) table.Fail(what + " \"value\" is empty");
    for (size_t k = 0; k < value.size(); ++k) {
        auto target = AsInt32(value[k]);
        if (!target)
            table.Fail(what + " \"value\"[" + std::to_string(k) + "] is " + Brief(value[k]) +
                       ", expected a 32-bit integer");
        task.value.push_back(*target);
    }
    return task;
}

// Checks the length before reading any task. Four daily tasks give "has 4 tasks, expected 5"; six
// achievements give "has 6 tasks, expected 7 to 8".
std::vector<TaskData> ReadTaskList(const Table& table, const Json& root, const std::string& key,
                                   size_t minCount, size_t maxCount) {
    auto it = root.find(key);
    if (it == root.end()) table.Fail("no " + Quoted(key) + " list");
    if (!it->is_array()) table.Fail(Quoted(key) + " is not an array");
    if (it->size() < minCount || it->size() > maxCount) {
        std::string expected = minCount == maxCount
                                   ? std::to_string(minCount)
                                   : std::to_string(minCount) + " to " + std::to_string(maxCount);
        table.Fail(Quoted(key) + " has " + std::to_string(it->size()) + " tasks, expected " +
                   expected);
    }
    std::vector<TaskData> list;
    for (size_t i = 0; i < it->size(); ++i)
        list.push_back(ReadTask(table, (*it)[i], Quoted(key) + "[" + std::to_string(i) + "]"));
    return list;
}

}  // namespace

// Only the message for what() is flattened to one line; file() and fault() return the texts as
// they were passed in.
DataError::DataError(const std::string& file, const std::string& fault)
    : std::runtime_error(OneLine(file + ": " + fault)), _file(file), _fault(fault) {}

DataManager& DataManager::Instance() {
    // Never destroyed: screens keep references to its records until the end.
    static DataManager* instance = new DataManager();
    return *instance;
}

// Clears the old tables before reading, so a failed reload does not bring the earlier contents
// back.
void DataManager::Init() {
    Reset();
    using Step = void (DataManager::*)();
    // The order decides which fault is reported when several tables are broken. The name beside
    // each step lets the handler below name the file.
    const std::pair<const char*, Step> steps[] = {{"layout", &DataManager::InitLayoutList},
                                                  {"skill", &DataManager::InitSkillDataList},
                                                  {"task", &DataManager::InitTaskDataList},
                                                  {"holiday", &DataManager::InitHolidayList}};
    try {
        for (const auto& [name, step] : steps) {
            try {
                (this->*step)();
            } catch (const DataError&) {
                // DataError is itself a std::exception, so it must be caught first; the next
                // handler would wrap it and put the file name in twice.
                throw;
            } catch (const std::exception& e) {
                // Whatever else a table can make the reader throw still names the file.
                throw DataError(Table(name).file(), e.what());
            }
        }
    } catch (...) {
        // Earlier steps may have filled their lists already: when "task" fails, layouts and skills
        // are loaded and have to be emptied again.
        Reset();
        throw;
    }
}

// Destroys the records, so references taken from the lists must not be used afterwards. Init()
// calls this too.
void DataManager::Reset() {
    layoutList.clear();
    skillDataList.clear();
    dayTaskDataList.clear();
    achieveTaskDataList.clear();
    holidayList.clear();
}

// Treats an empty file like a missing one; Table::Parse() works out which it was.
std::optional<std::string> DataManager::JsonRead(const std::string& name) const {
    auto text = engine::Resources::LoadText("Jsons/" + name);
    if (!text || text->empty()) return std::nullopt;
    return text;
}

DataManager::Layout DataManager::CutIntoRows(const std::vector<int32_t>& numbers) {
    Layout rows;
    for (size_t k = 0; k < numbers.size(); ++k) {
        // True at k = 0 as well, so a row exists before the first push_back. Twelve numbers give
        // rows of 5, 5 and 2; no numbers give no rows.
        if (k % 5 == 0) rows.emplace_back();
        rows.back().push_back(numbers[k]);
    }
    return rows;
}

void DataManager::InitLayoutList() {
    Table table("layout");
    Json root = table.Parse(JsonRead(table.name()));
    if (!root.is_object()) table.Fail("expected an object of layouts");
    if (root.empty()) table.Fail("no layouts");
    std::vector<Layout> layouts;
    // Layouts are stored in file order; their names serve only the error messages.
    for (const auto& [name, value] : root.items()) {
        std::string what = "layout " + Quoted(name);
        if (!value.is_array()) table.Fail(what + " is not an array of numbers");
        if (value.size() != kLayoutSize)
            table.Fail(what + " has " + std::to_string(value.size()) + " numbers, expected " +
                       std::to_string(kLayoutSize));
        std::vector<int32_t> numbers;
        for (size_t k = 0; k < value.size(); ++k) {
            // For k = 17 a fault names row 3, column 2, both counted from zero.
            auto kind = AsInt32(value[k]);
            if (!kind || *kind < 0 || *kind > kMaxKind)
                table.Fail(what + " number " + std::to_string(k) + " (row " +
                           std::to_string(k / 5) + ", column " + std::to_string(k % 5) + ") is " +
                           Brief(value[k]) + ", expected 0-12");
            numbers.push_back(*kind);
        }
        // The board records one flag per army; a second one could never end the match.
        auto flags = std::count(numbers.begin(), numbers.end(), kFlag);
        if (flags == 0) table.Fail(what + " has no flag (JunQi, 10)");
        if (flags > 1)
            table.Fail(what + " has " + std::to_string(flags) + " flags (JunQi, 10), expected 1");
        layouts.push_back(CutIntoRows(numbers));
    }
    // Reached only when every layout has passed.
    layoutList = std::move(layouts);
}

void DataManager::InitSkillDataList() {
    Table table("skill");
    Json root = table.Parse(JsonRead(table.name()));
    if (!root.is_object()) table.Fail("expected an object of skills");
    // Skills are indexed by number, so the table must hold all of them in order.
    if (root.size() != kSkillCount)
        table.Fail("has " + std::to_string(root.size()) + " skills, expected " +
                   std::to_string(kSkillCount));
    std::vector<SkillData> skills;
    for (const auto& [name, record] : root.items()) {
        std::string what = "skill " + Quoted(name);
        if (!record.is_object()) table.Fail(what + " is " + Brief(record) + ", expected an object");
        SkillData skill;
        skill.id = IntMember(table, record, what, "id");
        skill.name = TextMember(table, record, what, "name");
        skill.desc = FormatText(table, record, what, "desc");
        skill.maxLevel = IntMember(table, record, what, "maxLevel");
        // The number of skills accepted so far is this record's index, so ids must run 0, 1, 2 and
        // so on in file order.
        auto position = static_cast<int32_t>(skills.size());
        if (skill.id != position)
            table.Fail(what + " at position " + std::to_string(position) + " has id " +
                       std::to_string(skill.id) + ", expected " + std::to_string(position));
        if (skill.maxLevel < 1)
            table.Fail(what + " maxLevel is " + std::to_string(skill.maxLevel) +
                       ", expected at least 1");
        skills.push_back(std::move(skill));
    }
    skillDataList = std::move(skills);
}

// Both lists are read before either member is assigned, so a fault in "achieve" does not leave new
// daily tasks behind.
void DataManager::InitTaskDataList() {
    Table table("task");
    Json root = table.Parse(JsonRead(table.name()));
    if (!root.is_object()) table.Fail("expected an object with \"day\" and \"achieve\"");
    auto day = ReadTaskList(table, root, "day", kDayTaskCount, kDayTaskCount);
    auto achieve = ReadTaskList(table, root, "achieve", kMinAchieveCount, kMaxAchieveCount);
    dayTaskDataList = std::move(day);
    achieveTaskDataList = std::move(achieve);
}

bool DataManager::IsYmdDate(const std::string& text) {
    // The length is tested first, which keeps the fixed positions used here and below inside the
    // text. "2024/2/9" has eight characters and fails.
    if (text.size() != 10 || text[4] != '/' || text[7] != '/') return false;
    // Visits the positions other than the two slashes. Requiring plain digits keeps std::stoi from
    // throwing and from accepting a sign or a space, as in "2024/+1/05".
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    engine::DateTime date;
    date.year = std::stoi(text.substr(0, 4));
    date.month = std::stoi(text.substr(5, 2));
    date.day = std::stoi(text.substr(8, 2));
    // The shape alone lets "2023/02/30" through, so the calendar check decides.
    return date.IsValid();
}

// An empty array is accepted and leaves no holidays; dates keep the order of the file, and
// repeated ones are kept.
void DataManager::InitHolidayList() {
    Table table("holiday");
    Json root = table.Parse(JsonRead(table.name()));
    if (!root.is_array()) table.Fail("expected an array of \"yyyy/MM/dd\" dates");
    std::vector<std::string> days;
    for (size_t i = 0; i < root.size(); ++i) {
        const Json& v = root[i];
        // Today is always written with two-digit month and day, so any other
        // spelling would silently never match.
        if (!v.is_string() || !DataManager::IsYmdDate(v.get<std::string>()))
            table.Fail("holiday [" + std::to_string(i) + "] is " + Brief(v) +
                       ", expected a \"yyyy/MM/dd\" date");
        days.push_back(v.get<std::string>());
    }
    holidayList = std::move(days);
}
