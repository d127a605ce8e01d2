#include "services/PlayerDataManager.h"

#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"

namespace {

using engine::Preferences;
using engine::PrefSlot;

const std::string kNoDate = "01/01/0001";
const std::string kNoStamp = "01/01/0001 00:00:00";
constexpr int kSignSlots = 7;
constexpr int kDayTaskPool = 5;  // positions 0-4 of the "day" task table

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

// Logs a stored value that is not used. Names the key only: values such as
// the identity number must never reach the log.
void Fallback(const std::string& key, const std::string& fault) {
    engine::Log::Warn("profile: stored " + Quoted(key) + " " + fault + "; using the default");
}

bool IsSlot(const std::string& key, PrefSlot slot, const char* what) {
    auto stored = Preferences::SlotOf(key);
    if (!stored) return false;
    if (*stored == slot) return true;
    Fallback(key, std::string("is not ") + what);
    return false;
}

// A JSON array of 32-bit integers, or nothing.
std::optional<std::vector<int>> ParseIntList(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_array()) return std::nullopt;
    std::vector<int> out;
    out.reserve(json.size());
    for (const auto& item : json) {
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
    auto parsed = engine::DateTime::ParseDateText(text);
    if (parsed && (withTime ? parsed->ToStampText() : parsed->ToDateText()) == text) return text;
    Fallback(key, withTime ? "is not a time stamp" : "is not a date");
    return def;
}

// Values outside [lo, hi] are damaged.
std::vector<int> CheckedRange(const std::string& key, std::vector<int> list,
                              const std::vector<int>& def, int lo, int hi) {
    for (int v : list) {
        if (v < lo || v > hi) {
            Fallback(key,
                     "holds an entry outside " + std::to_string(lo) + "-" + std::to_string(hi));
            return def;
        }
    }
    return list;
}

// The calendar date of a time stamp; the empty date when it cannot be read.
std::string DateOf(const std::string& stamp) {
    auto parsed = engine::DateTime::ParseDateText(stamp);
    return parsed ? parsed->ToDateText() : kNoDate;
}

std::string ToJson(const std::vector<int>& list) { return nlohmann::json(list).dump(); }

}  // namespace

PlayerDataManager& PlayerDataManager::Instance() {
    static PlayerDataManager* instance = new PlayerDataManager();  // lives for the whole run
    return *instance;
}

void PlayerDataManager::ResetForTests() { Instance() = PlayerDataManager(); }

void PlayerDataManager::Init() {
    if (m_IsInit) return;
    m_IsInit = true;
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
    const std::vector<int> ones8(8, 1), zeros8(8, 0), zeros7(kSignSlots, 0), zeros3(3, 0);
    const std::vector<int> firstThree = {0, 1, 2};

    gold = GetValue("gold", 0);
    score = GetValue("score", 0);
    selfName = GetValue("selfName", std::string("我自己"));
    curSkillLevel = GetValue("curSkillLevel", ones8);
    enemySkillLevel = GetValue("enemySkillLevel", ones8);
    signState = GetValue("signState", zeros7);
    signDay = GetValue("signDay", 0);
    if (signDay < 0 || signDay >= kSignSlots) {
        Fallback("signDay", "is not a slot 0-6");
        signDay = 0;
    }
    signDate = CheckedDate("signDate", GetValue("signDate", kNoDate), kNoDate, false);
    registerDate = CheckedDate("registerDate", GetValue("registerDate", kNoStamp), kNoStamp, true);
    onlineDate = CheckedDate("onlineDate", GetValue("onlineDate", kNoStamp), kNoStamp, true);
    dayTaskIndexList = CheckedRange("dayTaskIndexList", GetValue("dayTaskIndexList", firstThree),
                                    firstThree, 0, kDayTaskPool - 1);
    dayTaskFinishList = GetValue("dayTaskFinishList", zeros3);
    dayTaskReceiveList = GetValue("dayTaskReceiveList", zeros3);
    achieveTaskFinishList = GetValue("achieveTaskFinishList", zeros8);
    achieveTaskStageList = GetValue("achieveTaskStageList", zeros8);
    achieveTaskReceiveList = GetValue("achieveTaskReceiveList", zeros8);
    freeLotteryLeftTime = GetValue("freeLotteryLeftTime", 1);
    realNameCheck = GetValue("realNameCheck", 0);
    realName = GetValue("realName", std::string());
    realId = GetValue("realId", std::string());
}

void PlayerDataManager::UpdateRegisterDate(const std::string& nowStamp) {
    if (registerDate != kNoStamp) return;
    registerDate = nowStamp;
    SetValue("registerDate", registerDate);
}

void PlayerDataManager::UpdateSignData(const std::string& today) {
    if (signDate == kNoDate) return;  // never signed
    if (signDate == today) return;    // signed today already
    // The current slot waits until it is signed, however many days pass.
    if (signState[static_cast<size_t>(signDay)] != 1) return;
    ++signDay;
    if (signDay > kSignSlots - 1) {
        signDay = 0;
        signState.assign(kSignSlots, 0);
        SetValue("signState", signState);
    }
    SetValue("signDay", signDay);
}

void PlayerDataManager::UpdateDayTaskData(const std::string& today) {
    if (DateOf(onlineDate) == today) return;
    std::vector<int> pool;
    for (int i = 0; i < kDayTaskPool; ++i) pool.push_back(i);
    dayTaskIndexList.clear();
    for (int n = 0; n < 3; ++n) {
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
    freeLotteryLeftTime = 1;
    SetValue("freeLotteryLeftTime", freeLotteryLeftTime);
}

void PlayerDataManager::UpdateOnlineDate(const std::string& nowStamp) {
    if (nowStamp == onlineDate) return;
    onlineDate = nowStamp;
    SetValue("onlineDate", onlineDate);
}

void PlayerDataManager::FinishTask(int type, int taskId, int addValue) {
    if (type != 0) {
        int entry = taskId - 6;
        if (entry < 0 || entry >= static_cast<int>(achieveTaskFinishList.size())) {
            engine::Log::Warn("profile: no achievement number " + std::to_string(taskId));
            return;
        }
        achieveTaskFinishList[static_cast<size_t>(entry)] += addValue;
        SetValue("achieveTaskFinishList", achieveTaskFinishList);
        return;
    }
    for (size_t slot = 0; slot < dayTaskIndexList.size() && slot < dayTaskFinishList.size();
         ++slot) {
        if (dayTaskIndexList[slot] == taskId - 1) {
            dayTaskFinishList[slot] += addValue;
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
    return value ? SetValue(key, std::string(value)) : SetValue(key, nullptr);
}

bool PlayerDataManager::SetValue(const std::string& key, const std::vector<int>& value) {
    return SetValue(key, ToJson(value));
}

bool PlayerDataManager::SetValue(const std::string& key, std::nullptr_t) {
    return SetValue(key, std::string("null"));
}

int PlayerDataManager::GetValue(const std::string& key, int defaultValue) const {
    if (!IsSlot(key, PrefSlot::Int, "an integer")) return defaultValue;
    return Preferences::GetInt(key, defaultValue);
}

std::string PlayerDataManager::GetValue(const std::string& key,
                                        const std::string& defaultValue) const {
    if (!IsSlot(key, PrefSlot::String, "a text")) return defaultValue;
    return Preferences::GetString(key, defaultValue);
}

std::vector<int> PlayerDataManager::GetValue(const std::string& key,
                                             const std::vector<int>& defaultValue) const {
    if (!IsSlot(key, PrefSlot::String, "a text")) return defaultValue;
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
        size_t kept = list->size();
        list->resize(defaultValue.size());
        for (size_t i = kept; i < defaultValue.size(); ++i) (*list)[i] = defaultValue[i];
    }
    return *list;
}
