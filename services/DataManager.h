#pragma once
// The four read-only tables the game ships as JSON text assets under "Jsons/":
// opening layouts, battle skills, daily tasks and achievements, holidays.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A shipped table that is missing, empty, malformed or unfit for the game.
// what() is one line: "<file>: <fault>", the file as it was found in the data
// directories (or "Jsons/<name>.json" when it was not found at all).
class DataError : public std::runtime_error {
public:
    DataError(const std::string& file, const std::string& fault);

    const std::string& file() const { return _file; }
    const std::string& fault() const { return _fault; }

private:
    std::string _file;
    std::string _fault;
};

// One battle skill. `id` equals its `SkillType` value and its position in
// `DataManager::skillDataList`; "{0}" in `desc` stands for a level number.
struct SkillData {
    int32_t id = 0;
    std::string name;
    std::string desc;
    int32_t maxLevel = 0;

    friend bool operator==(const SkillData&, const SkillData&) = default;
};

// One daily task or achievement. `id` is as written in the table and never
// read: the position in its list decides the task number. "{0}" in `desc`
// stands for the current target; a daily task uses value[0], an achievement
// has one target per stage (never empty after loading).
struct TaskData {
    int32_t id = 0;
    std::string desc;
    std::vector<int32_t> value;

    friend bool operator==(const TaskData&, const TaskData&) = default;
};

// Holds the static tables for the whole run. Created on first request, never
// destroyed. After a successful Init() every table satisfies what the game
// needs of it:
//  - each layout is 6 rows of 5 kind numbers 0-12 holding exactly one flag
//    (JunQi);
//  - exactly eight skills, record i having id i, a "{0}" in desc, maxLevel >= 1;
//  - exactly five daily tasks and seven or eight achievements, each with a
//    "{0}" in desc and at least one target;
//  - holidays are valid "yyyy/MM/dd" dates (possibly none).
// A table that breaks this makes Init() throw DataError, leaving every table
// empty; nothing is half loaded.
class DataManager {
public:
    using LayoutRow = std::vector<int32_t>;
    using Layout = std::vector<LayoutRow>;

    static DataManager& Instance();

    // Loads layout, skill, task and holiday, in this order. Replaces whatever
    // was loaded before. Throws DataError.
    void Init();
    // Empties every table (tests load their own table sets).
    void Reset();

    // Whole text of the asset "Jsons/<name>"; nothing when it is missing or empty.
    std::optional<std::string> JsonRead(const std::string& name) const;

    // Cuts numbers into rows of five in order; a count that is not a multiple
    // of five leaves a shorter last row.
    static Layout CutIntoRows(const std::vector<int32_t>& numbers);
    // "yyyy/MM/dd" naming a real calendar day.
    static bool IsYmdDate(const std::string& text);

    std::vector<Layout> layoutList;
    std::vector<SkillData> skillDataList;
    std::vector<TaskData> dayTaskDataList;
    std::vector<TaskData> achieveTaskDataList;
    std::vector<std::string> holidayList;

private:
    DataManager() = default;

    void InitLayoutList();
    void InitSkillDataList();
    void InitTaskDataList();
    void InitHolidayList();
};
