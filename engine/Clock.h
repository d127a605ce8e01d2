#pragma once
// Local calendar time as the game reads it. Injectable: once Set() is called,
// Now() is the set moment plus the game time stepped since then, so tests and
// scenarios control "today" without touching the wall clock.
#include <optional>
#include <string>

namespace engine {

struct DateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    // 0 = Sunday ... 6 = Saturday.
    int DayOfWeek() const;
    // Seconds since 0001-01-01 00:00:00 (proleptic Gregorian).
    long long ToSeconds() const;
    static DateTime FromSeconds(long long s);
    DateTime AddSeconds(long long s) const { return FromSeconds(ToSeconds() + s); }
    DateTime AddDays(int d) const { return AddSeconds(86400LL * d); }

    // "MM/dd/yyyy", "MM/dd/yyyy HH:mm:ss", "yyyy/MM/dd".
    std::string ToDateText() const;
    std::string ToStampText() const;
    std::string ToYmdText() const;
    // Parses "YYYY-MM-DD HH:MM:SS" (also with '/' or 'T').
    static std::optional<DateTime> ParseIso(const std::string& text);
    // Parses "MM/dd/yyyy" optionally followed by " HH:mm:ss".
    static std::optional<DateTime> ParseDateText(const std::string& text);
    bool IsValid() const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

class Clock {
public:
    static DateTime Now();
    static void Set(const DateTime& now);
    static void UseSystem();
    static bool IsInjected();
    // Called by the frame loop with the real time elapsed in the frame.
    static void Advance(double seconds);
};

}  // namespace engine
