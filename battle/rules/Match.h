#pragma once
// One match as the rules see it, whole: what a match is saved from, replayed
// into and decided on, with no scene.
//
// What it holds:
//  - `state`: the position (rules::BoardState); the board mirrors it.
//  - the match's deciding stream, Random(): every draw that decides what
//    happens (the opponent's moves and skills, each skill's own draws) goes
//    through it and, once BeginRecord has been called, is written into
//    `record.draws` in the order it was made. Draws that only decide looks
//    must not come from it.
//  - `record`: the opening, every move, skill and end of turn, and the draws
//    (rules::MatchRecord).
//  - the skill levels each side acts at, the highest levels, the trial skill
//    and the opponent's name.
//
// How to play it: Move, Skill and EndTurn carry a step out on `state` and
// write it into `record` (with asserts on, ApplyMove and ApplySkill stop
// the run at a step that leaves an unsound position); OpponentMove and OpponentSkill are where the
// opponent decides (the one place a stronger opponent plugs in).
//
// How to save and restore it: ToText writes one versioned text (the
// levels, the trial, the name and the record); FromText reads it back and
// replays the record into `state`, so a restored match stands where the
// saved one stood and goes on drawing from the stream it is given.
//
// How to replay a record into it: Replay(record) sets the record and plays
// it on its opening with the recorded draws (rules::Replay); `state` is then
// the position after the last event.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "battle/rules/BoardState.h"
#include "battle/rules/MatchRecord.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"
#include "battle/rules/SkillType.h"
#include "battle/rules/Skills.h"

namespace rules {

// A source that writes down every draw of another one.
class RecordingRandom final : public RandomSource {
public:
    explicit RecordingRandom(RandomSource& source) : source_(&source) {}
    void SetSource(RandomSource& source) { source_ = &source; }
    // The source itself: its draws are not written down.
    RandomSource& Source() { return *source_; }
    bool Recording() const { return log_ != nullptr; }
    // Draws are appended to log from now on (null: not written down).
    void RecordInto(std::vector<RecordedDraw>* log) { log_ = log; }

    int Int(int lo, int hi) override;
    float Value() override;

private:
    RandomSource* source_;
    std::vector<RecordedDraw>* log_ = nullptr;
};

using SkillLevels = std::array<std::int32_t, SkillTypeCount>;

class Match {
public:
    // The version of the text form; a text of another version is refused.
    static constexpr int kVersion = 1;

    // source is the stream the match draws from; it must outlive the match.
    explicit Match(RandomSource& source);
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    BoardState state;
    MatchRecord record;
    // By skill number: the level each side uses a skill at, and its highest
    // level (a trial skill acts at it, whichever side uses it).
    SkillLevels selfLevels{};
    SkillLevels enemyLevels{};
    SkillLevels maxLevels{};
    bool trialActive = false;
    SkillType trialSkill = SkillType::GaoCengJianDie;
    std::string enemyName;

    // The deciding stream (written into the record once it is begun).
    RandomSource& Random() { return random_; }
    void SetSource(RandomSource& source) { random_.SetSource(source); }

    // A new record opening on `state` as it stands; from now on the steps
    // and the draws are written into it.
    void BeginRecord();

    // The level side uses skill at: the highest for the trial skill, else the
    // side's own; 1 for a number outside the table.
    std::int32_t LevelOf(ChessSide side, SkillType skill) const;

    // ---- the steps of a turn, each carried out on `state` and recorded
    MoveResult Move(int from, int to);
    // The skill for side at LevelOf (looting from the state's kill).
    void Skill(ChessSide side, SkillType skill, SkillChanges& changes);
    TurnEnd EndTurn();

    // ---- the opponent's decisions, drawn from the match's stream
    rules::Move OpponentMove();
    SkillType OpponentSkill(bool haveKill);

    // ---- the player's offers, drawn from the match's stream and recorded
    // The three cards (the looting in one after a kill); mustShow, a tried
    // skill not yet used, takes the first card when the draws did not offer
    // it. The card the player takes is recorded with its skill (Skill). An
    // offer the position does not call for (haveKill without the state's
    // kill, not the player's turn, or no record begun) is drawn from the
    // source unrecorded.
    std::array<SkillType, 3> OfferCards(bool haveKill, std::optional<SkillType> mustShow);
    // The skill a trial offers, before the first move (unrecorded otherwise,
    // as above); AnswerTrial records whether it was tried.
    SkillType OfferTrial();
    void AnswerTrial(bool tried);

    // ---- save and restore
    // "junqi-matchstate <version>", the name, the three level rows, the
    // trial, then the record's own text.
    std::string ToText() const;
    // Reads a text of ToText and replays its record into `state`. On a text
    // of another version, a damaged one or a record that does not replay,
    // false with error saying why, and the match is left as it was.
    bool FromText(const std::string& text, std::string& error);
    // Sets the record and plays it on its opening with its own draws;
    // false with error (the first event that does not fit) and the match
    // left as it was otherwise.
    bool Replay(const MatchRecord& match, std::string& error);

private:
    RecordingRandom random_;
};

}  // namespace rules
