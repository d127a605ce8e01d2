#pragma once
// The holiday list the minors' rule reads. The operator may serve one (the
// setting holidayBaseUrl); a served list that was read is kept in the profile
// as the last good copy and used until a newer one is read. Without the
// setting, the shipped table is used, as it always was.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class HolidayList {
public:
    static constexpr const char* kPath = "/holiday.json";
    static constexpr const char* kProfileKey = "servedHolidays";
    static constexpr const char* kShippedName = "Jsons/holiday.json";

    // A served answer: a JSON array of "yyyy/MM/dd" texts naming real days;
    // nothing for anything else (an empty array is a list).
    static std::optional<std::vector<std::string>> Read(std::string_view text);
    // True when some entry is a date of that year.
    static bool HasYear(const std::vector<std::string>& days, int year);

    // The list in effect: served (this run or the kept copy) or shipped.
    static const std::vector<std::string>& Current();
    // What Current() is, for log lines: the table or the served list.
    static std::string CurrentName();

    // Settles the list for this run, then calls done (on the main thread).
    // The first call fetches the served list when the setting is on; once
    // settled, later calls call done at once. A call while a fetch is still
    // out (its scene was torn down, cancelling it) fetches again. When the
    // list is settled and holds no date of the current year, one warning.
    static void Settle(std::function<void()> done);

    // Forgets the run's state (tests).
    static void Reset();
};
