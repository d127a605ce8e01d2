#pragma once
// The pure rules of the compliance layer: the region match of the remote
// switches, the resident identity number, adulthood, the name checks and the
// minors' play time. Every function that depends on "now" or on the holiday
// list takes them as arguments, so each boundary is a table test; the
// overloads without them read engine::Clock::Now() and the holiday list in
// effect (HolidayList).
// No function here logs or keeps what it is given (names and identity
// numbers in particular).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Clock.h"

// The remote switches record. A missing key leaves its field at 0 or empty.
struct NetConfigData {
    int realName = 0;
    int privacy = 0;
    int blockState = 0;
    std::vector<std::string> blockArea;
};

// The IP-to-city record; only cname is used.
struct CityData {
    std::string cip;
    std::string cid;  // a number or a text on the wire; kept as text
    std::string cname;
};

class RealNameAuthUtils {
public:
    // The switches answer as a record; nothing when it is not a JSON object,
    // has no blockState, gives a key twice or a key has the wrong type
    // (integers for the three switches, an array of texts for blockArea).
    static std::optional<NetConfigData> ReadNetConfig(std::string_view text);

    // Cuts the text from the first "{" to the first "}" (inclusive) out of a
    // lookup answer and reads it. Nothing when there is no "{", no "}", the
    // first "}" comes before the first "{", it is not a JSON object, or it has
    // no text cname.
    static std::optional<CityData> CutOutCity(std::string_view answer);

    // True when some entry occurs in cityData.cname, byte for byte (case
    // matters; an empty entry always hits). False for an empty list.
    static bool IsInCityArea(const CityData& cityData,
                             const std::vector<std::string>& cityNameArray);

    // True when idNumber is a valid resident identity number of exactly 18
    // characters: 17 digits (the first not 0), a known province code, a real
    // birth date not after today, and the right check character (x or X).
    // result is then the birth date (at midnight); otherwise it is now.
    static bool CheckIDCard18(std::string_view idNumber, engine::DateTime& result,
                              const engine::DateTime& now);
    static bool CheckIDCard18(std::string_view idNumber, engine::DateTime& result);

    // Adult from the 18th birthday on; a 29 February birthday counts from
    // 1 March in years without one.
    static bool CheckAdult(const engine::DateTime& birth, const engine::DateTime& now);
    static bool CheckAdult(const engine::DateTime& birth);
    // The same with the birth date of a number CheckIDCard18 accepted.
    static bool CheckAdult(std::string_view idCard, const engine::DateTime& now);
    static bool CheckAdult(std::string_view idCard);

    // Every character in U+4E00..U+9FA5 (true for the empty text); text that
    // is not UTF-8 is not Chinese.
    static bool IsChinese(std::string_view text);
    // "yes" for a Chinese name of at most four characters, else "您的姓名输入有误".
    static std::string check_user_name(std::string_view user_name);

    // A verified minor may play now: on Fridays, weekends and listed holidays
    // ("yyyy/MM/dd", compared as text), strictly between 20:00:00 and
    // 21:00:00.
    static bool CheckPlayable(const engine::DateTime& now,
                              const std::vector<std::string>& holidays);
    static bool CheckPlayable();
};
