#pragma once
// The record of a match: its opening, every move and skill in order, and the
// draws the rules made, so the match can be played again on a board state
// alone (a replay of the last match, a resumed match, a test).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "battle/rules/BoardState.h"
#include "battle/rules/Rules.h"
#include "battle/rules/SkillType.h"

namespace rules {

// One step of a match. A turn is a Move, the Skill of the side that moved
// (none when it used none) and the EndTurn test. The player's offers are
// steps too, drawn from the match's stream but changing no position: the
// three cards before its skill (Offer) and, before the first move, the
// skill a trial offers (Trial).
struct MatchEvent {
    enum class Kind : std::uint8_t { Move, Skill, EndTurn, Offer, Trial };
    Kind kind = Kind::Move;
    ChessSide side = ChessSide::None;
    std::int8_t from = kNoPoint;                  // Move
    std::int8_t to = kNoPoint;                    // Move
    SkillType skill = SkillType::GaoCengJianDie;  // Skill; Trial: the skill offered
    std::int32_t level = 0;                       // Skill: the level it acted at
    // Move of the opponent chosen by a level of the computer rather than
    // drawn: it took no draws ("chose" in the text form).
    bool chosen = false;
    std::array<SkillType, 3> cards{};  // Offer: the cards as shown
    // Offer: the card taken (-1: none). Trial: 1 tried, 0 turned away, -1
    // not answered.
    std::int8_t taken = -1;
    // Offer: the first card is the tried skill, shown in place of the card
    // drawn (the draws did not offer it).
    bool forced = false;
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
    // The version of the text form ToText writes. FromText also reads the
    // versions before it back to kOldestVersion (1: no offers); a text of
    // any other version is refused.
    static constexpr int kVersion = 2;
    static constexpr int kOldestVersion = 1;

    BoardState opening;
    std::vector<MatchEvent> events;
    std::vector<RecordedDraw> draws;

    void Move(ChessSide side, int from, int to, bool chosen = false);
    // Also takes the card of an offer just made to side that shows skill.
    void Skill(ChessSide side, SkillType skill, int level);
    void EndTurn(ChessSide side);
    void Offer(ChessSide side, const std::array<SkillType, 3>& cards, bool forced);
    void Trial(ChessSide side, SkillType skill);
    // The answer to the last trial offered, if it has none yet.
    void AnswerTrial(bool tried);
    // Whether a move or a skill was recorded (offers change no position).
    bool Begun() const;

    // A line-based text: "junqi-match <version>", the opening's pieces, the
    // events, the draws.
    std::string ToText() const;
    // ToText at the end of `out`.
    void AppendText(std::string& out) const;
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

// Plays event i of record on state with the recorded draws, in the order
// the match made them: the fault when it does not fit, else empty. An
// EndTurn sets end to the end-of-turn test's answer.
std::string PlayEvent(const MatchRecord& record, std::size_t i, BoardState& state,
                      PlaybackRandom& random, TurnEnd& end);

// Draws an offer event's cards (or its trial skill) again, as the match drew
// them on state; the fault when the draws offer something else.
std::string RedrawOffer(const BoardState& state, const MatchEvent& offer, RandomSource& random);

}  // namespace rules
