#include "engine/Clock.h"

#include <cstdio>
#include <ctime>

namespace engine {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}
// Days since 0001-01-01 (day 0), Howard Hinnant's civil algorithm shifted.
long long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306;  // 0000-03-01 based -> 0001-01-01 is 0
}
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 306;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long yy = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

struct ClockState {
    bool injected = false;
    long long baseSeconds = 0;
    double elapsed = 0;
};
ClockState& State() {
    static ClockState s;
    return s;
}

}  // namespace

int DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    long long days = DaysFromCivil(year, month, day) - DaysFromCivil(1, 1, 1);
    return static_cast<int>((days % 7 + 7 + 1) % 7);
}

long long DateTime::ToSeconds() const {
    long long days = DaysFromCivil(year, month, day) - DaysFromCivil(1, 1, 1);
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromSeconds(long long s) {
    long long days = s / 86400, rem = s % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    DateTime t;
    CivilFromDays(days + DaysFromCivil(1, 1, 1), t.year, t.month, t.day);
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem / 60 % 60);
    t.second = static_cast<int>(rem % 60);
    return t;
}

std::string DateTime::ToDateText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", month, day, year);
    return buf;
}
std::string DateTime::ToStampText() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", month, day, year, hour, minute,
                  second);
    return buf;
}
std::string DateTime::ToYmdText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", year, month, day);
    return buf;
}

bool DateTime::IsValid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 &&
           minute < 60 && second >= 0 && second < 60;
}

std::optional<DateTime> DateTime::ParseIso(const std::string& text) {
    DateTime t;
    char s1, s2, sep, c1, c2;
    int n = std::sscanf(text.c_str(), "%4d%c%2d%c%2d%c%2d%c%2d%c%2d", &t.year, &s1, &t.month, &s2,
                        &t.day, &sep, &t.hour, &c1, &t.minute, &c2, &t.second);
    if (n == 5) {
        t.hour = t.minute = t.second = 0;
    } else if (n != 11 || (sep != ' ' && sep != 'T') || c1 != ':' || c2 != ':') {
        return std::nullopt;
    }
    if ((s1 != '-' && s1 != '/') || s2 != s1 || !t.IsValid()) return std::nullopt;
    return t;
}

std::optional<DateTime> DateTime::ParseDateText(const std::string& text) {
    DateTime t;
    int used = 0;
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d%n", &t.month, &t.day, &t.year, &used) != 3)
        return std::nullopt;
    if (static_cast<size_t>(used) != text.size()) {
        int used2 = 0;
        if (std::sscanf(text.c_str() + used, " %2d:%2d:%2d%n", &t.hour, &t.minute, &t.second,
                        &used2) != 3 ||
            static_cast<size_t>(used + used2) != text.size())
            return std::nullopt;
    }
    if (!t.IsValid()) return std::nullopt;
    return t;
}

DateTime Clock::Now() {
    ClockState& s = State();
    if (s.injected) return DateTime::FromSeconds(s.baseSeconds + static_cast<long long>(s.elapsed));
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    DateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}

void Clock::Set(const DateTime& now) {
    ClockState& s = State();
    s.injected = true;
    s.baseSeconds = now.ToSeconds();
    s.elapsed = 0;
}

void Clock::UseSystem() { State().injected = false; }
bool Clock::IsInjected() { return State().injected; }
void Clock::Advance(double seconds) { State().elapsed += seconds; }

}  // namespace engine
