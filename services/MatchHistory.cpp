/*
 * Keeps tallies per level, winning streaks and the newest matches, stored as one JSON text under a
 * single key. Nothing is held between calls: RecordResult and RecordPaid each load the whole
 * record, change their copy and save it back. RecordPaid works on the newest match, so it has to
 * follow the RecordResult of the match it pays for.
 */
#include "services/MatchHistory.h"

#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "services/PlayerDataManager.h"

namespace {

using nlohmann::json;

// The type is tested first because get would throw on a string. The upper bound lets the later
// get<int>() calls convert without overflow.
bool IsInt(const json& j) {
    return j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() <= 1'000'000'000;
}

}  // namespace

const std::vector<std::string>& MatchHistory::Levels() {
    static const std::vector<std::string> levels = {"普通", "困难", "大师"};
    return levels;
}

// A level outside the list falls back to the first: 1 gives "困难", 3 gives "普通".
std::string MatchHistory::CurrentLevel() {
    // The profile has checked the stored level (0 普通, 1 困难, 2 大师).
    const int level = PlayerDataManager::Instance().opponentLevel;
    return level >= 0 && level < static_cast<int>(Levels().size())
               ? Levels()[static_cast<std::size_t>(level)]
               : Levels().front();
}

// An unknown level yields a shared all-zero tally, so the returned reference is valid without a
// check by the caller.
const LevelTally& MatchHistory::Tally(const std::string& level) const {
    static const LevelTally none;
    for (const LevelTally& t : levels)
        if (t.level == level) return t;
    return none;
}

// A level not met before gets its own tally. With streak and bestStreak both 2, a win makes them 3
// and 3, and a loss after it 0 and 3.
void MatchHistory::Add(const MatchResult& result) {
    LevelTally* tally = nullptr;
    for (LevelTally& t : levels)
        if (t.level == result.level) tally = &t;
    if (tally == nullptr) {
        levels.push_back({result.level, 0, 0});
        tally = &levels.back();
    }
    ++tally->played;
    if (result.won) ++tally->won;
    streak = result.won ? streak + 1 : 0;
    if (streak > bestStreak) bestStreak = streak;
    // Newest first: RecordPaid relies on the front being the latest match, and trimming at the
    // back drops the oldest.
    last.push_front(result);
    while (last.size() > kLastCount) last.pop_back();
}

std::string MatchHistory::ToText() const {
    json j;
    j["levels"] = json::array();
    for (const LevelTally& t : levels)
        j["levels"].push_back({{"level", t.level}, {"played", t.played}, {"won", t.won}});
    j["streak"] = streak;
    j["bestStreak"] = bestStreak;
    j["last"] = json::array();
    for (const MatchResult& r : last)
        j["last"].push_back({{"date", r.date},
                             {"level", r.level},
                             {"won", r.won},
                             {"moves", r.moves},
                             {"gold", r.gold}});
    return j.dump();
}

// All or nothing: one bad field rejects the whole text. With exceptions turned off, malformed text
// parses to a discarded value, which is not an object and so ends in nullopt as well.
std::optional<MatchHistory> MatchHistory::FromText(const std::string& text) {
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    MatchHistory h;
    const auto levels = j.find("levels");
    const auto last = j.find("last");
    const auto streak = j.find("streak");
    const auto best = j.find("bestStreak");
    if (levels == j.end() || !levels->is_array() || last == j.end() || !last->is_array() ||
        streak == j.end() || !IsInt(*streak) || best == j.end() || !IsInt(*best))
        return std::nullopt;
    for (const json& t : *levels) {
        // Each contains test must precede its lookup, since operator[] on a const json needs the
        // key to exist. More wins than matches, such as 4 of 3, is refused.
        if (!t.is_object() || !t.contains("level") || !t["level"].is_string() ||
            !t.contains("played") || !IsInt(t["played"]) || !t.contains("won") ||
            !IsInt(t["won"]) || t["won"].get<int>() > t["played"].get<int>())
            return std::nullopt;
        h.levels.push_back(
            {t["level"].get<std::string>(), t["played"].get<int>(), t["won"].get<int>()});
    }
    for (const json& r : *last) {
        if (!r.is_object() || !r.contains("date") || !r["date"].is_string() ||
            !r.contains("level") || !r["level"].is_string() || !r.contains("won") ||
            !r["won"].is_boolean() || !r.contains("moves") || !IsInt(r["moves"]) ||
            !r.contains("gold") || !IsInt(r["gold"]))
            return std::nullopt;
        // Surplus entries are dropped rather than refused, though the first of them has already
        // passed through the check above.
        if (h.last.size() == kLastCount) break;
        h.last.push_back({r["date"].get<std::string>(), r["level"].get<std::string>(),
                          r["won"].get<bool>(), r["moves"].get<int>(), r["gold"].get<int>()});
    }
    h.streak = streak->get<int>();
    // Keeps the best streak from falling below the current one: a stored streak of 5 with a best
    // of 3 loads as 5 and 5.
    h.bestStreak = std::max(best->get<int>(), h.streak);
    return h;
}

MatchHistory MatchHistory::Load() {
    if (!engine::Preferences::HasKey(kKey)) return {};
    if (auto h = FromText(engine::Preferences::GetString(kKey, ""))) return *h;
    engine::Log::Warn(std::string("profile: stored \"") + kKey +
                      "\" cannot be read; the records start afresh");
    return {};
}

bool MatchHistory::Save() const { return PlayerDataManager::Instance().SetValue(kKey, ToText()); }

void MatchHistory::RecordResult(bool won, int moves, int gold) {
    MatchHistory h = Load();
    h.Add({engine::Clock::Now().ToStampText(), CurrentLevel(), won, moves, gold});
    h.Save();
}

// Replaces the gold of the newest match instead of adding to it: 50 followed by a payment of 100
// leaves 100. Tallies and streaks stay as they are, and an empty record is not saved.
void MatchHistory::RecordPaid(int gold) {
    MatchHistory h = Load();
    if (h.last.empty()) return;
    h.last.front().gold = gold;
    h.Save();
}
