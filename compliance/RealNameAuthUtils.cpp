/*
 * Holds the decisions of the identity check as functions without stored state: reading the served
 * switches and the city answer, checking an identity number and a name, and working out age and
 * playing time. The rules take the current time and the holidays as arguments; short overloads
 * pass in the engine clock and the list from HolidayList. Input that cannot be read gives an empty
 * optional or a refusal, not a guessed value.
 */
#include "compliance/RealNameAuthUtils.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "compliance/HolidayList.h"

namespace {

using engine::DateTime;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The 35 province codes of the first two digits.
bool KnownProvince(int code) {
    static const int codes[] = {11, 12, 13, 14, 15, 21, 22, 23, 31, 32, 33, 34,
                                35, 36, 37, 41, 42, 43, 44, 45, 46, 50, 51, 52,
                                53, 54, 61, 62, 63, 64, 65, 71, 81, 82, 91};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Checks neither the range nor the characters; callers must first make sure that all count
// characters exist and are digits.
int Digits(std::string_view s, size_t at, size_t count) {
    int v = 0;
    for (size_t i = at; i < at + count; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

// Compares calendar dates only.
long long DayKey(const DateTime& t) { return t.year * 10000LL + t.month * 100 + t.day; }

// Next code point of UTF-8 text, or -1 for a malformed sequence.
long NextCodePoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80           ? 0
                : (b >> 5) == 0x6  ? 1
                : (b >> 4) == 0xE  ? 2
                : (b >> 3) == 0x1E ? 3
                                   : -1;
    // Refuses a sequence cut off by the end of the text: a lead byte that needs 2 more with only 2
    // bytes left in total fails. On failure i is not moved, so the caller has to stop.
    if (extra < 0 || s.size() - i <= static_cast<size_t>(extra)) return -1;
    // The mask keeps the payload bits of the lead byte, 0x0F for a three-byte sequence. E4 B8 80
    // gives 4, 0x38 and 0, which join to 0x4E00.
    long cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 0x2) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace

std::optional<NetConfigData> RealNameAuthUtils::ReadNetConfig(std::string_view text) {
    // The reader keeps the last of two equal keys, so {"blockState":1,
    // "blockState":0} would quietly read as 0: a key given twice makes the
    // answer unreadable, at any depth.
    bool twice = false;
    // A stack with one set for each open object, so the same key in two different objects is not
    // taken for a repeat.
    std::vector<std::set<std::string>> keys;
    nlohmann::json::parser_callback_t seen = [&](int, nlohmann::json::parse_event_t event,
                                                 nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) {
            keys.emplace_back();
        } else if (event == Event::object_end) {
            if (!keys.empty()) keys.pop_back();
        } else if (event == Event::key && !keys.empty() && parsed.is_string()) {
            if (!keys.back().insert(parsed.get<std::string>()).second) twice = true;
        }
        // Returning false would drop the element from the parsed result.
        return true;
    };
    nlohmann::json j = nlohmann::json::parse(text, seen, false);
    if (twice || j.is_discarded() || !j.is_object()) return std::nullopt;
    // An answer without the switch (an error page of the file host, "{}")
    // must not read as "only the listed cities" and so switch the checks off.
    if (!j.contains("blockState")) return std::nullopt;
    NetConfigData d;
    // A missing key succeeds and leaves the default in place; a present value that is not an
    // integer, such as "1" or 1.0, makes the whole answer unreadable.
    auto integer = [&](const char* key, int& dst) {
        if (!j.contains(key)) return true;
        const auto& v = j[key];
        if (!v.is_number_integer()) return false;
        // Read wide and clamped first: a plain narrowing would typically turn 4294967296 into 0,
        // which has a meaning of its own.
        long long n = v.get<long long>();
        // Only 0, 1 and "other" matter; a huge value still means "other".
        dst = static_cast<int>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
        return true;
    };
    if (!integer("realName", d.realName) || !integer("privacy", d.privacy) ||
        !integer("blockState", d.blockState))
        return std::nullopt;
    if (j.contains("blockArea")) {
        const auto& a = j["blockArea"];
        if (!a.is_array()) return std::nullopt;
        for (const auto& e : a) {
            if (!e.is_string()) return std::nullopt;
            d.blockArea.push_back(e.get<std::string>());
        }
    }
    return d;
}

std::optional<CityData> RealNameAuthUtils::CutOutCity(std::string_view answer) {
    // The object may sit inside other text, such as a script assignment. The cut ends at the first
    // closing brace, so only a flat object can be read.
    size_t start = answer.find('{');
    size_t stop = answer.find('}');
    if (start == std::string_view::npos || stop == std::string_view::npos || stop < start)
        return std::nullopt;
    nlohmann::json j =
        nlohmann::json::parse(answer.substr(start, stop - start + 1), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    // The city name is required, while cip and cid are optional. A numeric cid is kept as its
    // text, so 310000 becomes "310000".
    if (!j.contains("cname") || !j["cname"].is_string()) return std::nullopt;
    CityData c;
    c.cname = j["cname"].get<std::string>();
    if (j.contains("cip") && j["cip"].is_string()) c.cip = j["cip"].get<std::string>();
    if (j.contains("cid")) {
        const auto& id = j["cid"];
        if (id.is_string())
            c.cid = id.get<std::string>();
        else if (id.is_number())
            c.cid = id.dump();
    }
    return c;
}

bool RealNameAuthUtils::IsInCityArea(const CityData& cityData,
                                     const std::vector<std::string>& cityNameArray) {
    // The entry must occur inside the city name, not the other way round, so a short entry also
    // matches a longer name that contains it.
    for (const auto& entry : cityNameArray)
        if (cityData.cname.find(entry) != std::string::npos) return true;
    return false;
}

bool RealNameAuthUtils::CheckIDCard18(std::string_view id, DateTime& result, const DateTime& now) {
    // Set before any check, so each refusal leaves now in result, and only a fully accepted number
    // gives a birth date.
    result = now;
    if (id.size() != 18) return false;
    // Must come before the Digits calls below, which do not check their characters.
    for (size_t i = 0; i < 17; ++i)
        if (!IsDigit(id[i])) return false;
    if (id[0] == '0') return false;
    char last = id[17];
    if (!IsDigit(last) && last != 'x' && last != 'X') return false;
    if (!KnownProvince(Digits(id, 0, 2))) return false;

    DateTime birth;
    birth.year = Digits(id, 6, 4);
    birth.month = Digits(id, 10, 2);
    birth.day = Digits(id, 12, 2);
    // A birth date equal to today is accepted; a later one is refused.
    if (!birth.IsValid() || DayKey(birth) > DayKey(now)) return false;

    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[11] = {'1', '0', 'x', '9', '8', '7', '6', '5', '4', '3', '2'};
    int sum = 0;
    for (size_t i = 0; i < 17; ++i) sum += (id[i] - '0') * weights[i];
    char lower = last == 'X' ? 'x' : last;
    // The weighted sum modulo 11 picks the expected last character: a sum of 189 leaves 2, which
    // asks for 'x'. The table holds only the small letter, hence the folding above.
    if (lower != checks[sum % 11]) return false;
    result = birth;
    return true;
}

bool RealNameAuthUtils::CheckIDCard18(std::string_view idNumber, DateTime& result) {
    return CheckIDCard18(idNumber, result, engine::Clock::Now());
}

bool RealNameAuthUtils::CheckAdult(const DateTime& birth, const DateTime& now) {
    int years = now.year - birth.year;
    // Only a difference of exactly 18 years needs the month and day. Someone born on 2008-03-05 is
    // adult from 2026-03-05 on, the birthday included.
    if (years != 18) return years > 18;
    if (now.month != birth.month) return now.month > birth.month;
    return now.day >= birth.day;
}

bool RealNameAuthUtils::CheckAdult(const DateTime& birth) {
    return CheckAdult(birth, engine::Clock::Now());
}

bool RealNameAuthUtils::CheckAdult(std::string_view idCard, const DateTime& now) {
    // Only the eight birth digits are checked here, not the number as a whole. Text that is too
    // short or has other characters there counts as not adult.
    if (idCard.size() < 14) return false;
    for (size_t i = 6; i < 14; ++i)
        if (!IsDigit(idCard[i])) return false;
    DateTime birth;
    birth.year = Digits(idCard, 6, 4);
    birth.month = Digits(idCard, 10, 2);
    birth.day = Digits(idCard, 12, 2);
    return CheckAdult(birth, now);
}

bool RealNameAuthUtils::CheckAdult(std::string_view idCard) {
    return CheckAdult(idCard, engine::Clock::Now());
}

bool RealNameAuthUtils::IsChinese(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        long cp = NextCodePoint(text, i);
        // A malformed sequence comes back as -1 and fails the lower bound. Returning at once
        // matters, since i has not advanced and the loop would not end.
        if (cp < 0x4E00 || cp > 0x9FA5) return false;
    }
    return true;
}

std::string RealNameAuthUtils::check_user_name(std::string_view user_name) {
    // Chinese text is three bytes a character, each one UTF-16 code unit.
    if (IsChinese(user_name) && user_name.size() <= 4 * 3) return "yes";
    return "您的姓名输入有误";
}

bool RealNameAuthUtils::CheckPlayable(const DateTime& now,
                                      const std::vector<std::string>& holidays) {
    // Position in the week Monday 0 ... Sunday 6; Friday and later are eligible.
    int weekday = (now.DayOfWeek() + 6) % 7;
    // Compared as text, so it must have the same "yyyy/MM/dd" form as the list entries.
    std::string today = now.ToYmdText();
    bool holiday = std::find(holidays.begin(), holidays.end(), today) != holidays.end();
    // Monday to Thursday need a holiday entry; Friday to Sunday pass without one.
    if (weekday <= 3 && !holiday) return false;
    int seconds = now.hour * 3600 + now.minute * 60 + now.second;
    // Both ends are excluded: 20:00:00 is 72000 and fails, 20:00:01 passes, 20:59:59 is the last
    // second, and 21:00:00 fails.
    return seconds > 20 * 3600 && seconds < 21 * 3600;
}

bool RealNameAuthUtils::CheckPlayable() {
    return CheckPlayable(engine::Clock::Now(), HolidayList::Current());
}
