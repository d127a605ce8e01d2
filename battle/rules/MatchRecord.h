#pragma once
// The record of a match: its opening, every move and skill in order, and the
// draws the rules made, so the match can be played again on a board state
// alone (a replay of the last match, a resumed match, a test).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "battle/rules/BoardState.h"
#include "battle/rules/Rules.h"
#include "battle/rules/SkillType.h"

namespace rules {

// One step of a match. A turn is a Move, the Skill of the side that moved
// (none when it used none) and the EndTurn test.
struct MatchEvent {
    enum class Kind : std::uint8_t { Move, Skill, EndTurn };
    Kind kind = Kind::Move;
    ChessSide side = ChessSide::None;
    std::int8_t from = kNoPoint;                  // Move
    std::int8_t to = kNoPoint;                    // Move
    SkillType skill = SkillType::GaoCengJianDie;  // Skill
    std::int32_t level = 0;                       // Skill: the level it acted at
    // Move of the opponent chosen by a level of the computer rather than
    // drawn: it took no draws ("chose" in the text form).
    bool chosen = false;
    friend bool operator==(const MatchEvent&, const MatchEvent&) = default;
};

// One draw of the rules' random source: Int(lo, hi) gave `result`, or
// Value() gave `value`.
struct RecordedDraw {
    bool isValue = false;
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    std::int32_t result = 0;
    float value = 0.0f;
    friend bool operator==(const RecordedDraw&, const RecordedDraw&) = default;
};

// Plain data. The opening is a fresh position (pieces numbered 1..n in the
// order they were placed); the events and the draws are each in the order
// they happened, and a replay asks for the draws in that same order: the
// opponent's move (piece, target), the opponent's skill choice (a value, an
// index), then each skill's own draws.
struct MatchRecord {
    // The version of the text form; a text of another version is refused.
    static constexpr int kVersion = 1;

    BoardState opening;
    std::vector<MatchEvent> events;
    std::vector<RecordedDraw> draws;

    void Move(ChessSide side, int from, int to, bool chosen = false);
    void Skill(ChessSide side, SkillType skill, int level);
    void EndTurn(ChessSide side);

    // A line-based text: "junqi-match <version>", the opening's pieces, the
    // events, the draws.
    std::string ToText() const;
    // The record of a text written by ToText; nothing (and error says which
    // line and why) for a text of another version or a damaged one, and for
    // a record that does not replay on its opening with its own draws.
    static std::optional<MatchRecord> FromText(const std::string& text, std::string& error);

    friend bool operator==(const MatchRecord&, const MatchRecord&) = default;
};

// Feeds recorded draws back in order; a draw asked with other bounds than
// recorded, or past the end, is a fault (and returns lo / 0).
class PlaybackRandom final : public RandomSource {
public:
    explicit PlaybackRandom(const std::vector<RecordedDraw>& draws) : draws_(draws) {}
    int Int(int lo, int hi) override;
    float Value() override;
    std::size_t Used() const { return next_; }
    const std::string& Fault() const { return fault_; }

private:
    const std::vector<RecordedDraw>& draws_;
    std::size_t next_ = 0;
    std::string fault_;
};

struct ReplayResult {
    BoardState state;
    TurnEnd end = TurnEnd::None;
    // The first event that does not fit the position or the draws; empty
    // when the whole record replayed.
    std::string fault;
};

// Plays the record on its opening (which must be a sound position) with the
// rules alone.
ReplayResult Replay(const MatchRecord& record);

}  // namespace rules
