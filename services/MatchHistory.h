#pragma once
// The player's record of past matches, kept in the profile under its own key
// "matchHistory" (a JSON text): matches played and won per opponent level,
// the current and the longest winning streak, and the last ten results,
// newest first. Written once when a result page opens and again when a win's
// gold is paid (the doubled reward is only known then). A stored text that
// cannot be read is taken as an empty record, with a log line.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

struct MatchResult {
    std::string date;  // the time stamp of the result, "MM/dd/yyyy HH:mm:ss"
    std::string level;
    bool won = false;
    int moves = 0;  // moves of both sides
    int gold = 0;   // what the match paid
    friend bool operator==(const MatchResult&, const MatchResult&) = default;
};

struct LevelTally {
    std::string level;
    int played = 0;
    int won = 0;
    friend bool operator==(const LevelTally&, const LevelTally&) = default;
};

class MatchHistory {
public:
    static constexpr const char* kKey = "matchHistory";
    static constexpr std::size_t kLastCount = 10;
    // The levels the records page always lists, in order.
    static const std::vector<std::string>& Levels();
    // The opponent level of the match: the profile's opponentLevel by name.
    static std::string CurrentLevel();

    // The stored record (empty when none or damaged).
    static MatchHistory Load();
    // A result at the current level and time, stored at once.
    static void RecordResult(bool won, int moves, int gold);
    // The gold the last result paid, stored at once (a win's doubled reward).
    static void RecordPaid(int gold);

    void Add(const MatchResult& result);
    const LevelTally& Tally(const std::string& level) const;

    std::string ToText() const;
    static std::optional<MatchHistory> FromText(const std::string& text);
    bool Save() const;

    std::vector<LevelTally> levels;
    int streak = 0;
    int bestStreak = 0;
    std::deque<MatchResult> last;  // newest first, at most kLastCount

    friend bool operator==(const MatchHistory&, const MatchHistory&) = default;
};
