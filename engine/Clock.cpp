/*
 * Converts dates to and from a linear count of seconds, parses and prints date text, and supplies
 * the current time. DateTime arithmetic rests on the pair DaysFromCivil and CivilFromDays, which
 * count days from 0001-01-01. Both parsers walk the text with a DateReader and accept a result
 * once IsValid agrees. Clock::Now reads one shared ClockState: the injected base plus the advanced
 * seconds, or the system's local time when nothing is injected.
 */
#include "engine/Clock.h"

#include <cstdio>
#include <ctime>

namespace engine {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Needs m in 1 to 12, because m - 1 indexes the table; IsValid tests the month before it calls
// this.
int DaysInMonth(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}
// Days since 0001-01-01 (day 0), Howard Hinnant's civil algorithm shifted.
long long DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end. For 0001-01-01 y becomes 0, doy is 306 and the result is 306 -
    // 306 = 0.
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
    // Takes out the leap days gathered so far before dividing by 365; without this the last days
    // of a leap cycle would land in the next year.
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
    // Kept as a double so that fractions of a second from single frames add up; Now cuts to whole
    // seconds on reading.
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
    // C++ remainders can be negative, so 7 is added before the second modulo. The extra 1 makes
    // day 0 come out as 1, Monday.
    return static_cast<int>((days % 7 + 7 + 1) % 7);
}

long long DateTime::ToSeconds() const {
    long long days = DaysFromCivil(year, month, day) - DaysFromCivil(1, 1, 1);
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromSeconds(long long s) {
    long long days = s / 86400, rem = s % 86400;
    // Division truncates toward zero, so a negative count borrows a day: -1 becomes day -1 with
    // 86399 seconds left, which is 23:59:59.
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

namespace {

// Reads a date text field by field: sscanf would let signs, spaces and
// anything after the last number through ("2026-01-01 10:00:00xyz").
struct DateReader {
    const std::string& text;
    size_t at = 0;

    // Stops after maxDigits even if more digits follow; the leftover digit then fails the next
    // Literal or AtEnd check.
    bool Number(size_t minDigits, size_t maxDigits, int& out) {
        size_t start = at;
        out = 0;
        while (at < text.size() && at - start < maxDigits && text[at] >= '0' && text[at] <= '9')
            out = out * 10 + (text[at++] - '0');
        return at - start >= minDigits;
    }
    bool Literal(char c) {
        if (at >= text.size() || text[at] != c) return false;
        ++at;
        return true;
    }
    bool AtEnd() const { return at == text.size(); }
    // " HH:MM:SS" or "THH:MM:SS" after the date.
    bool Time(DateTime& t, bool allowT) {
        return (Literal(' ') || (allowT && Literal('T'))) && Number(1, 2, t.hour) && Literal(':') &&
               Number(1, 2, t.minute) && Literal(':') && Number(1, 2, t.second);
    }
};

}  // namespace

std::optional<DateTime> DateTime::ParseIso(const std::string& text) {
    DateReader r{text};
    DateTime t;
    // The AtEnd test protects the read of the separator at text[r.at] below.
    if (!r.Number(4, 4, t.year) || r.AtEnd()) return std::nullopt;
    char sep = text[r.at];
    // The second separator must equal the first, so "2026-01/02" is refused.
    if ((sep != '-' && sep != '/') || !r.Literal(sep) || !r.Number(1, 2, t.month) ||
        !r.Literal(sep) || !r.Number(1, 2, t.day))
        return std::nullopt;
    // A time is optional but must be complete: "2026-01-01 10:00" fails for want of seconds.
    if (!r.AtEnd() && !r.Time(t, true)) return std::nullopt;
    if (!r.AtEnd() || !t.IsValid()) return std::nullopt;
    return t;
}

std::optional<DateTime> DateTime::ParseDateText(const std::string& text) {
    DateReader r{text};
    DateTime t;
    // A short year is taken literally: "1/2/26" means year 26, not 2026.
    if (!r.Number(1, 2, t.month) || !r.Literal('/') || !r.Number(1, 2, t.day) || !r.Literal('/') ||
        !r.Number(1, 4, t.year))
        return std::nullopt;
    if (!r.AtEnd() && !r.Time(t, false)) return std::nullopt;
    if (!r.AtEnd() || !t.IsValid()) return std::nullopt;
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
    // Drops seconds advanced earlier, including those added while the system clock was in use, so
    // Now starts exactly at the set moment.
    s.elapsed = 0;
}

void Clock::UseSystem() { State().injected = false; }
bool Clock::IsInjected() { return State().injected; }
void Clock::Advance(double seconds) { State().elapsed += seconds; }

}  // namespace engine
