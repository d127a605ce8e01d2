#include "services/PlayerDataManager.h"

#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "battle/rules/Match.h"
#include "battle/rules/SkillType.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "services/CustomEventType.h"
#include "services/DataManager.h"
#include "services/EventManager.h"

namespace {

using engine::Preferences;
using engine::PrefSlot;

// These two mark "has not happened yet" and are the defaults of the date fields. They pass through
// CheckedDate as well when a key is absent, so they must keep the exact written form of dates and
// stamps.
const std::string kNoDate = "01/01/0001";
const std::string kNoStamp = "01/01/0001 00:00:00";
constexpr int kSignSlots = 7;
constexpr int kDayTaskPool = 5;  // positions 0-4 of the "day" task table

// Every stored key, in the order Init reads them.
constexpr const char* const kKeys[] = {"gold",
                                       "score",
                                       "selfName",
                                       "curSkillLevel",
                                       "enemySkillLevel",
                                       "signState",
                                       "signDay",
                                       "signDate",
                                       "registerDate",
                                       "onlineDate",
                                       "dayTaskIndexList",
                                       "dayTaskFinishList",
                                       "dayTaskReceiveList",
                                       "achieveTaskFinishList",
                                       "achieveTaskStageList",
                                       "achieveTaskReceiveList",
                                       "freeLotteryLeftTime",
                                       "realNameCheck",
                                       "realName",
                                       "realId",
                                       "lastMatch"};
// Not one of the profile's fields proper: what the reward pop-up still owes.
constexpr const char* kOwedKey = "rewardOwed";
// The level of the computer chosen on the mode page: 0 普通, 1 困难, 2 大师.
constexpr const char* kLevelKey = "opponentLevel";

}  // namespace

// The span points at a static array, so it stays valid for the whole run.
std::span<const char* const> PlayerDataManager::StoredKeys() { return kKeys; }

namespace {

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

// Logs a stored value that is not used. Names the key only: values such as
// the identity number must never reach the log.
void Fallback(const std::string& key, const std::string& fault) {
    // Callers pass only a description of the fault, so the stored value must not be put into that
    // text.
    engine::Log::Warn("profile: stored " + Quoted(key) + " " + fault + "; using the default");
}

// An absent key returns false silently, since that is normal on a first run; only a value of the
// wrong kind is logged.
bool IsSlot(const std::string& key, PrefSlot slot, const char* what) {
    auto stored = Preferences::SlotOf(key);
    if (!stored) return false;
    if (*stored == slot) return true;
    Fallback(key, std::string("is not ") + what);
    return false;
}

// A JSON array of 32-bit integers, or nothing.
std::optional<std::vector<int>> ParseIntList(const std::string& text) {
    // With exceptions switched off, malformed text yields a discarded value, which is not an array
    // and so ends as "nothing", just like the text "null".
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_array()) return std::nullopt;
    std::vector<int> out;
    out.reserve(json.size());
    for (const auto& item : json) {
        // The unsigned case comes first because is_number_integer is also true for unsigned
        // numbers, and a huge one read as int64_t could wrap. One bad entry rejects the whole
        // list: [1,3000000000] gives nothing, and so does [1,2.5].
        if (item.is_number_unsigned()) {
            auto v = item.get<uint64_t>();
            if (v > static_cast<uint64_t>(INT_MAX)) return std::nullopt;
            out.push_back(static_cast<int>(v));
        } else if (item.is_number_integer()) {
            auto v = item.get<int64_t>();
            if (v < INT_MIN || v > INT_MAX) return std::nullopt;
            out.push_back(static_cast<int>(v));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Keeps a date text only when it is written exactly as the game writes it, so
// that comparing texts with today's date means what it should.
std::string CheckedDate(const std::string& key, const std::string& text, const std::string& def,
                        bool withTime) {
    // Parsing is not enough: the text must come out unchanged when written back, because
    // UpdateSignData compares it with today as plain text.
    auto parsed = engine::DateTime::ParseDateText(text);
    if (parsed && (withTime ? parsed->ToStampText() : parsed->ToDateText()) == text) return text;
    Fallback(key, withTime ? "is not a time stamp" : "is not a date");
    return def;
}

// Entries outside [lo, hi] are taken to the nearest bound, with a log line:
// every user indexes or prices by them.
std::vector<int> Clamped(const std::string& key, std::vector<int> list, int lo, int hi) {
    bool clamped = false;
    for (int& v : list) {
        if (v >= lo && v <= hi) continue;
        // With bounds 0-4, -3 becomes 0 and 9 becomes 4.
        v = v < lo ? lo : hi;
        clamped = true;
    }
    // One line per list, however many entries were changed. The corrected list is only returned;
    // the store keeps the old text until the field is next saved.
    if (clamped)
        engine::Log::Warn("profile: stored " + Quoted(key) + " holds an entry outside " +
                          std::to_string(lo) + "-" + std::to_string(hi) +
                          "; it is taken to the nearest valid value");
    return list;
}

// Wraps the value in a one-entry list, so both overloads share the same bounds and log text.
int Clamped(const std::string& key, int value, int lo, int hi) {
    return Clamped(key, std::vector<int>{value}, lo, hi).front();
}

// Skill levels within 1-maxLevel of their row: a level 0 would be free to
// raise, a negative one would pay gold, and a skill acts at its level.
std::vector<int> ClampedLevels(const std::string& key, std::vector<int> levels,
                               const DataManager& data) {
    bool out = false;
    for (size_t i = 0; i < levels.size(); ++i) {
        int top = i < data.skillDataList.size() ? data.skillDataList[i].maxLevel : INT_MAX;
        int& level = levels[i];
        if (level >= 1 && level <= top) continue;
        level = level < 1 ? 1 : top;
        out = true;
    }
    if (out)
        engine::Log::Warn("profile: stored " + Quoted(key) +
                          " holds a level outside 1-maxLevel; it is taken to the nearest valid "
                          "level");
    return levels;
}

// The calendar date of a time stamp; the empty date when it cannot be read.
std::string DateOf(const std::string& stamp) {
    auto parsed = engine::DateTime::ParseDateText(stamp);
    // The empty date differs from any current date, so an unreadable stamp counts as "not today"
    // and lets the daily reset run.
    return parsed ? parsed->ToDateText() : kNoDate;
}

// Writes the compact form, such as [0,1,2], that ParseIntList reads back.
std::string ToJson(const std::vector<int>& list) { return nlohmann::json(list).dump(); }

// A reward as the pop-up pays it: gold of a positive amount, or a level of a
// skill the table has; anything else is dropped with a log line.
std::vector<int> ReadOwedReward(size_t skills) {
    const std::string key = kOwedKey;
    if (!Preferences::HasKey(key)) return {};
    if (Preferences::SlotOf(key) != PrefSlot::String) {
        Fallback(key, "is not a text");
        return {};
    }
    auto list = ParseIntList(Preferences::GetString(key, "[]"));
    if (!list || (!list->empty() && list->size() != 2)) {
        Fallback(key, "is not a reward");
        return {};
    }
    if (list->empty()) return {};
    const int type = (*list)[0] == 0 ? 0 : 1, reward = (*list)[1];
    if (type == 0 ? reward <= 0 : reward < 0 || static_cast<size_t>(reward) >= skills) {
        Fallback(key, "is not a reward");
        return {};
    }
    return {type, reward};
}

}  // namespace

PlayerDataManager& PlayerDataManager::Instance() {
    static PlayerDataManager* instance = new PlayerDataManager();  // lives for the whole run
    return *instance;
}

// Assigns into the existing object, so references obtained earlier stay valid and see the fresh
// values.
void PlayerDataManager::ResetForTests() { Instance() = PlayerDataManager(); }

void PlayerDataManager::Init() {
    if (m_IsInit) return;
    m_IsInit = true;
    // What a match stores move by move (the credits of kills, skills used and
    // wins, the opponent's levels, the records of the last matches and of
    // the match under way) need not wait for the disk. Gold, the identity
    // verdict, every deletion (a finished match's record going) and
    // everything else do, before the game goes on.
    engine::Preferences::SetUnsyncedKeys({"dayTaskFinishList", "achieveTaskFinishList",
                                          "enemySkillLevel", "lastMatch", "matchInProgress",
                                          "matchHistory", "matchCredited"});
    // One reading of the clock, so that all steps agree on "today".
    const engine::DateTime now = engine::Clock::Now();
    const std::string today = now.ToDateText();
    const std::string nowStamp = now.ToStampText();
    UpdateValue();
    UpdateRegisterDate(nowStamp);
    UpdateSignData(today);
    UpdateDayTaskData(today);
    UpdateFreeLotteryTime(today);
    UpdateOnlineDate(nowStamp);
}

void PlayerDataManager::UpdateValue() {
    for (const char* key : kKeys) LoadKey(key);
    LoadKey(kOwedKey);
    LoadKey(kLevelKey);
}

// One key of the store into its field, checked as every user needs it.
bool PlayerDataManager::LoadKey(const std::string& key) {
    const std::vector<int> ones8(static_cast<std::size_t>(SkillTypeCount), 1), zeros8(8, 0),
        zeros7(kSignSlots, 0), zeros3(3, 0);
    const std::vector<int> firstThree = {0, 1, 2};
    const DataManager& data = DataManager::Instance();

    if (key == "gold") {
        gold = GetValue(key, 0);
    } else if (key == "score") {
        score = GetValue(key, 0);
    } else if (key == "selfName") {
        selfName = GetValue(key, std::string("我自己"));
    } else if (key == "curSkillLevel") {
        curSkillLevel = ClampedLevels(key, GetValue(key, ones8), data);
    } else if (key == "enemySkillLevel") {
        enemySkillLevel = ClampedLevels(key, GetValue(key, ones8), data);
    } else if (key == "signState") {
        signState = GetValue(key, zeros7);
    } else if (key == "signDay") {
        signDay = Clamped(key, GetValue(key, 0), 0, kSignSlots - 1);
    } else if (key == "signDate") {
        signDate = CheckedDate(key, GetValue(key, kNoDate), kNoDate, false);
    } else if (key == "registerDate") {
        registerDate = CheckedDate(key, GetValue(key, kNoStamp), kNoStamp, true);
    } else if (key == "onlineDate") {
        onlineDate = CheckedDate(key, GetValue(key, kNoStamp), kNoStamp, true);
    } else if (key == "dayTaskIndexList") {
        dayTaskIndexList = Clamped(key, GetValue(key, firstThree), 0, kDayTaskPool - 1);
    } else if (key == "dayTaskFinishList") {
        dayTaskFinishList = GetValue(key, zeros3);
    } else if (key == "dayTaskReceiveList") {
        dayTaskReceiveList = GetValue(key, zeros3);
    } else if (key == "achieveTaskFinishList") {
        achieveTaskFinishList = GetValue(key, zeros8);
    } else if (key == "achieveTaskStageList") {
        achieveTaskStageList = GetValue(key, zeros8);
        // A stage indexes its achievement's targets.
        bool out = false;
        for (size_t i = 0; i < achieveTaskStageList.size(); ++i) {
            int top = i < data.achieveTaskDataList.size()
                          ? static_cast<int>(data.achieveTaskDataList[i].value.size()) - 1
                          : INT_MAX;
            int& stage = achieveTaskStageList[i];
            if (stage >= 0 && stage <= top) continue;
            stage = stage < 0 ? 0 : top < 0 ? 0 : top;
            out = true;
        }
        if (out)
            engine::Log::Warn(
                "profile: stored \"achieveTaskStageList\" holds a stage past its "
                "targets; it is taken to the nearest valid stage");
    } else if (key == "achieveTaskReceiveList") {
        achieveTaskReceiveList = GetValue(key, zeros8);
    } else if (key == "freeLotteryLeftTime") {
        freeLotteryLeftTime = GetValue(key, 1);
    } else if (key == "realNameCheck") {
        realNameCheck = GetValue(key, 0);
    } else if (key == "realName") {
        realName = GetValue(key, std::string());
    } else if (key == "realId") {
        realId = GetValue(key, std::string());
    } else if (key == kOwedKey) {
        rewardOwed = ReadOwedReward(data.skillDataList.size());
    } else if (key == "lastMatch") {
        lastMatch = GetValue(key, std::string());
        if (!lastMatch.empty()) {
            rules::SeededRandom random;
            rules::Match match(random);
            std::string fault;
            if (!match.FromText(lastMatch, fault)) {
                Fallback(key, "is not a match that replays (" + fault + ")");
                lastMatch.clear();
            }
        }
    } else if (key == kLevelKey) {
        opponentLevel = GetValue(key, 0);
        if (opponentLevel < 0 || opponentLevel > 2) {
            Fallback(key, "is not a level (0-2)");
            opponentLevel = 0;
        }
    } else {
        return false;
    }
    return true;
}

bool PlayerDataManager::ReloadKey(const std::string& key) {
    // The field is refreshed before the event goes out, so listeners that read it see the new
    // value. An unknown key raises no event.
    if (!LoadKey(key)) return false;
    NotifyStored(key);
    return true;
}

int PlayerDataManager::SaturatingAdd(int a, int b) {
    // The sum is formed in a wider type, since int overflow would be undefined. INT_MAX plus 1
    // thus returns INT_MAX.
    long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

bool PlayerDataManager::AddGold(int amount) {
    // A negative amount takes gold away, with no floor at zero. The field changes even when the
    // store reports failure.
    gold = SaturatingAdd(gold, amount);
    return SetValue("gold", gold);
}

void PlayerDataManager::OweReward(int type, int reward) {
    std::vector<int> owed{type == 0 ? 0 : 1, reward};
    if (owed == rewardOwed) return;
    rewardOwed = owed;
    SetValue(kOwedKey, rewardOwed);
}

void PlayerDataManager::ClearOwedReward() {
    if (rewardOwed.empty()) return;
    rewardOwed.clear();
    SetValue(kOwedKey, rewardOwed);
}

bool PlayerDataManager::StoreTogether(const std::function<void()>& writes) {
    return Preferences::Batch(writes);
}

void PlayerDataManager::UpdateRegisterDate(const std::string& nowStamp) {
    // Only the marker is replaced, so the first registration stamp survives later runs. A stored
    // stamp that CheckedDate refused has become the marker and is set anew.
    if (registerDate != kNoStamp) return;
    registerDate = nowStamp;
    SetValue("registerDate", registerDate);
}

void PlayerDataManager::UpdateSignData(const std::string& today) {
    if (signDate == kNoDate) return;  // never signed
    if (signDate == today) return;    // signed today already
    // The current slot waits until it is signed, however many days pass.
    if (signState[static_cast<size_t>(signDay)] != 1) return;
    // With slot 2 signed on an earlier day, signDay moves to 3. After slot 6 it would reach 7, so
    // it wraps to 0 and all seven states are cleared for a new round. Only one step is taken,
    // however many days have passed. signDate stays as it is; the new slot, still unsigned, holds
    // back further steps.
    ++signDay;
    if (signDay > kSignSlots - 1) {
        signDay = 0;
        signState.assign(kSignSlots, 0);
        SetValue("signState", signState);
    }
    SetValue("signDay", signDay);
}

void PlayerDataManager::UpdateDayTaskData(const std::string& today) {
    // On a first run onlineDate holds the marker, whose date is not today, so the first tasks are
    // drawn here too.
    if (DateOf(onlineDate) == today) return;
    std::vector<int> pool;
    for (int i = 0; i < kDayTaskPool; ++i) pool.push_back(i);
    dayTaskIndexList.clear();
    for (int n = 0; n < 3; ++n) {
        // Draws three different positions by removing each pick from the pool. From 0,1,2,3,4 a
        // pick of 1 takes position 1 and leaves 0,2,3,4; a second pick of 1 then takes position 2.
        int pick = engine::Random::Int(0, static_cast<int>(pool.size()) - 1);
        dayTaskIndexList.push_back(pool[static_cast<size_t>(pick)]);
        pool.erase(pool.begin() + pick);
    }
    SetValue("dayTaskIndexList", dayTaskIndexList);
    dayTaskFinishList.assign(3, 0);
    SetValue("dayTaskFinishList", dayTaskFinishList);
    dayTaskReceiveList.assign(3, 0);
    SetValue("dayTaskReceiveList", dayTaskReceiveList);
}

void PlayerDataManager::UpdateFreeLotteryTime(const std::string& today) {
    if (DateOf(onlineDate) == today) return;
    // Set to one rather than increased, so unused turns do not add up over days.
    freeLotteryLeftTime = 1;
    SetValue("freeLotteryLeftTime", freeLotteryLeftTime);
}

void PlayerDataManager::UpdateOnlineDate(const std::string& nowStamp) {
    // An equal stamp needs no write and no event.
    if (nowStamp == onlineDate) return;
    onlineDate = nowStamp;
    SetValue("onlineDate", onlineDate);
}

// Each credit below is one commit of the store, whatever number of lists it
// moves.
void PlayerDataManager::CreditKill(ChessID attacker, ChessID defender) {
    engine::Preferences::Batch([&] {
        FinishTask(0, 2, 1);
        FinishTask(1, 7, 1);
        if (attacker == ChessID::GongBing && defender == ChessID::ZhaDan) FinishTask(1, 12, 1);
        if (attacker == ChessID::SiLing) FinishTask(1, 10, 1);
        if (attacker == ChessID::ZhaDan) {
            FinishTask(0, 5, 1);
            FinishTask(1, 11, 1);
        }
    });
}

void PlayerDataManager::CreditSkillUsed() {
    engine::Preferences::Batch([&] {
        FinishTask(0, 3, 1);
        FinishTask(1, 8, 1);
    });
}

void PlayerDataManager::CreditMatchWon() {
    engine::Preferences::Batch([&] {
        FinishTask(0, 1, 1);
        FinishTask(1, 6, 1);
        FinishTask(0, 4, 1);
        FinishTask(1, 9, 1);
    });
}

void PlayerDataManager::KeepLastMatch(const std::string& text) {
    lastMatch = text;
    SetValue("lastMatch", lastMatch);
}

void PlayerDataManager::FinishTask(int type, int taskId, int addValue) {
    if (type != 0) {
        // Achievement numbers start at 6, so 6 maps to entry 0 and 13 to entry 7 of the eight
        // entries.
        int entry = taskId - 6;
        if (entry < 0 || entry >= static_cast<int>(achieveTaskFinishList.size())) {
            engine::Log::Warn("profile: no achievement number " + std::to_string(taskId));
            return;
        }
        int& progress = achieveTaskFinishList[static_cast<size_t>(entry)];
        progress = SaturatingAdd(progress, addValue);
        SetValue("achieveTaskFinishList", achieveTaskFinishList);
        return;
    }
    // Both lists run in parallel by slot, so the loop stops at the shorter one.
    for (size_t slot = 0; slot < dayTaskIndexList.size() && slot < dayTaskFinishList.size();
         ++slot) {
        // Task numbers start at 1 and drawn positions at 0. With {4,2,0} drawn, task 3 means
        // position 2 and credits slot 1. A task that is not drawn falls through without a log
        // line, as that is an ordinary case.
        if (dayTaskIndexList[slot] == taskId - 1) {
            dayTaskFinishList[slot] = SaturatingAdd(dayTaskFinishList[slot], addValue);
            SetValue("dayTaskFinishList", dayTaskFinishList);
            return;
        }
    }
}

// A store never fails its caller because of a listener: the value is kept
// whatever a screen's refresh does, and the caller's routine goes on.
void PlayerDataManager::NotifyStored(const std::string& key) {
    try {
        EventManager::Broadcast(CustomEventType::UpdatePlayerData, key);
    } catch (const std::exception& e) {
        engine::Log::Error("profile: a listener of " + Quoted(key) + " failed: " + e.what());
    }
}

bool PlayerDataManager::SetValue(const std::string& key, int value) {
    // The write comes before the event, so a listener that reads the store finds the new value if
    // the write succeeded.
    bool stored = Preferences::SetInt(key, value);
    NotifyStored(key);
    return stored;
}

bool PlayerDataManager::SetValue(const std::string& key, float value) {
    bool stored = Preferences::SetFloat(key, value);
    NotifyStored(key);
    return stored;
}

bool PlayerDataManager::SetValue(const std::string& key, const std::string& value) {
    bool stored = Preferences::SetString(key, value);
    NotifyStored(key);
    return stored;
}

bool PlayerDataManager::SetValue(const std::string& key, const char* value) {
    // A std::string must not be built from a null pointer, so null takes the nullptr_t overload
    // and is stored as the text "null".
    return value ? SetValue(key, std::string(value)) : SetValue(key, nullptr);
}

bool PlayerDataManager::SetValue(const std::string& key, const std::vector<int>& value) {
    // Lists share the text slot, which is the slot the list overload of GetValue expects.
    return SetValue(key, ToJson(value));
}

bool PlayerDataManager::SetValue(const std::string& key, std::nullptr_t) {
    // Read back as a list, this text is refused and the default is used; read back as a text, it
    // is the word "null" itself.
    return SetValue(key, std::string("null"));
}

int PlayerDataManager::GetValue(const std::string& key, int defaultValue) const {
    if (!Preferences::HasKey(key)) return defaultValue;
    // A number stored by another hand (5000.0, "5000") is still that number.
    auto number = Preferences::GetWholeNumber(key);
    if (!number || *number < INT_MIN || *number > INT_MAX) {
        Fallback(key, number ? "is out of the integer range" : "is not an integer");
        return defaultValue;
    }
    return static_cast<int>(*number);
}

std::string PlayerDataManager::GetValue(const std::string& key,
                                        const std::string& defaultValue) const {
    if (!IsSlot(key, PrefSlot::String, "a text")) return defaultValue;
    return Preferences::GetString(key, defaultValue);
}

std::vector<int> PlayerDataManager::GetValue(const std::string& key,
                                             const std::vector<int>& defaultValue) const {
    if (!IsSlot(key, PrefSlot::String, "a text")) return defaultValue;
    // Should the store have nothing to give here, "null" is no array and leads to the default as
    // well.
    auto list = ParseIntList(Preferences::GetString(key, "null"));
    if (!list) {
        Fallback(key, "is not a JSON list of integers");
        return defaultValue;
    }
    if (list->size() != defaultValue.size()) {
        // Every user indexes these lists by a fixed count; keep the entries
        // that fit and take the rest from the default.
        engine::Log::Warn("profile: stored " + Quoted(key) + " has " +
                          std::to_string(list->size()) + " entries instead of " +
                          std::to_string(defaultValue.size()) +
                          "; missing entries take their default, extra ones are dropped");
        // The old length must be taken before resize, which fills new entries with 0 even where
        // the default is 1. A stored [3,2] with a default of eight ones becomes [3,2,1,1,1,1,1,1].
        // For a list that was too long the loop does not run.
        size_t kept = list->size();
        list->resize(defaultValue.size());
        for (size_t i = kept; i < defaultValue.size(); ++i) (*list)[i] = defaultValue[i];
    }
    return *list;
}
