/*
 * Decides once per run which dates count as holidays. Settle first puts the profile's kept copy in
 * effect, then asks the server; a readable answer replaces that copy and is stored, while a bad
 * answer or an error leaves the list as it was. Each path ends in Finish, which marks the run
 * settled and calls the waiting callback. All of it shares one static state, and Current falls
 * back to the shipped table while no served list is held.
 */
#include "compliance/HolidayList.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "compliance/HttpRequest.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "services/DataManager.h"
#include "services/PlayerDataManager.h"
#include "services/Settings.h"

namespace {

// An empty served means the shipped table applies, and servedName has meaning only while served is
// set. The generation numbers the fetches, so that a late answer can be told from the current one.
struct State {
    bool settled = false;
    std::optional<std::vector<std::string>> served;
    std::string servedName;
    std::function<void()> done;
    int generation = 0;
};

State& Run() {
    static State s;
    return s;
}

std::string ServedName() {
    return "the served holiday list " + Settings::Instance().holidayBaseUrl + HolidayList::kPath;
}

// The copy kept from an earlier run, or nothing (a damaged one is logged).
std::optional<std::vector<std::string>> KeptCopy() {
    if (!engine::Preferences::HasKey(HolidayList::kProfileKey)) return std::nullopt;
    auto copy = HolidayList::Read(engine::Preferences::GetString(HolidayList::kProfileKey, ""));
    if (!copy)
        engine::Log::Warn(std::string("profile: stored \"") + HolidayList::kProfileKey +
                          "\" is not a list of \"yyyy/MM/dd\" dates; using the shipped table");
    return copy;
}

// The order matters: settled is set before done runs, so a done that calls Settle again is
// answered at once. The callback is taken out of the state before the call and so cannot run
// twice.
void Finish() {
    State& s = Run();
    s.settled = true;
    int year = engine::Clock::Now().year;
    if (!HolidayList::HasYear(HolidayList::Current(), year))
        engine::Log::Warn("holiday list: " + HolidayList::CurrentName() + " has no date in " +
                          std::to_string(year) + ": holidays of " + std::to_string(year) +
                          " count as ordinary days");
    if (auto done = std::exchange(s.done, nullptr)) done();
}

}  // namespace

std::optional<std::vector<std::string>> HolidayList::Read(std::string_view text) {
    // With exceptions switched off, broken JSON comes back as a discarded value. One bad entry
    // rejects the whole list, so a half-read list is never used.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) return std::nullopt;
    std::vector<std::string> days;
    for (const auto& v : j) {
        if (!v.is_string() || !DataManager::IsYmdDate(v.get<std::string>())) return std::nullopt;
        days.push_back(v.get<std::string>());
    }
    return days;
}

bool HolidayList::HasYear(const std::vector<std::string>& days, int year) {
    // The year is padded to four digits to match the date texts: 987 gives "0987/". The slash and
    // the match at position 0 keep other parts of a date from counting.
    std::string prefix = std::to_string(year) + "/";
    while (prefix.size() < 5) prefix.insert(prefix.begin(), '0');
    for (const auto& d : days)
        if (d.rfind(prefix, 0) == 0) return true;
    return false;
}

// The reference points into the state or the table; copy the list if it must outlast a later
// Settle or Reset.
const std::vector<std::string>& HolidayList::Current() {
    const State& s = Run();
    return s.served ? *s.served : DataManager::Instance().holidayList;
}

std::string HolidayList::CurrentName() {
    const State& s = Run();
    return s.served ? s.servedName : std::string("the holiday table ") + kShippedName;
}

void HolidayList::Settle(std::function<void()> done) {
    State& s = Run();
    if (s.settled) {
        if (done) done();
        return;
    }
    // One callback is held: a further call before the list is settled replaces it.
    s.done = std::move(done);
    const std::string base = Settings::Instance().holidayBaseUrl;
    if (base.empty()) return Finish();
    // Until the answer comes, the copy of an earlier run holds.
    if (!s.served) {
        s.served = KeptCopy();
        s.servedName = "the served holiday list kept in the profile";
    }
    // If a second Settle raises this from 1 to 2, an answer to fetch 1 no longer matches and is
    // dropped without touching the list or the callback.
    const int generation = ++s.generation;
    HttpRequest::Send(
        base + kPath, {}, "GET",
        [generation](const std::string& body) {
            State& st = Run();
            if (generation != st.generation || st.settled) return;
            if (auto days = Read(body)) {
                st.served = std::move(days);
                st.servedName = ServedName();
                // Written from st.served because days has just been moved from. KeptCopy reads
                // this key in a later run.
                PlayerDataManager::Instance().SetValue(kProfileKey,
                                                       nlohmann::json(*st.served).dump());
            } else {
                engine::Log::Warn(ServedName() + " is not a list of \"yyyy/MM/dd\" dates; ignored");
            }
            Finish();
        },
        [generation](const std::string& error) {
            // The list is left alone here, so a kept copy stays in effect when the server cannot
            // be reached.
            State& st = Run();
            if (generation != st.generation || st.settled) return;
            engine::Log::Info(ServedName() + ": " + error + "; not used");
            Finish();
        });
}

// A callback still waiting is dropped without being called.
void HolidayList::Reset() { Run() = State{}; }
