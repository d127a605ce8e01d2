// The record of a match on the board state alone: a match played as the game
// plays it (the opponent's moves and skills from the draws, the player's
// from its own choices) replays to the same position from its record, its
// text, and refuses a record that does not fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "battle/rules/BoardState.h"
#include "battle/rules/MatchRecord.h"
#include "battle/rules/Perft.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"
#include "battle/rules/Skills.h"

using namespace rules;

namespace {

// The game's source, each draw also written into the record.
class Recording final : public RandomSource {
public:
    // The log is held by reference, so the caller's vector must outlive this source.
    Recording(std::uint64_t seed, std::vector<RecordedDraw>& log) : random_(seed), log_(log) {}
    // The bounds are stored with the result, so a replay can check that it asks for the same draw
    // and not merely that a number is left.
    int Int(int lo, int hi) override {
        const int r = random_.Int(lo, hi);
        log_.push_back({false, lo, hi, r, 0.0f});
        return r;
    }
    float Value() override {
        const float v = random_.Value();
        log_.push_back({true, 0, 0, 0, v});
        return v;
    }

private:
    SeededRandom random_;
    std::vector<RecordedDraw>& log_;
};

// What a replay must arrive at: the record beside the position and outcome actually reached. The
// end stays None when the move cap stops the match first.
struct Played {
    MatchRecord record;
    BoardState final;
    TurnEnd end = TurnEnd::None;
};

// chooseEnemy: the opponent's moves are chosen (its last movable piece to
// the first point of its reach), as a level of the computer chooses them,
// without draws.
Played Play(std::uint64_t seed, int moveCap = 400, bool chooseEnemy = false) {
    Played out;
    const auto openings = PerftOpenings();
    // The opening is stored before any move is applied, because the replay starts from it.
    out.record.opening = openings[seed % openings.size()];
    BoardState state = out.record.opening;
    Recording random(seed, out.record.draws);
    // The player's choices come from a separate engine that is not logged. Only draws made through
    // random reach the record, so the replay must take the player's moves and skills from the
    // events.
    std::mt19937 player(static_cast<std::uint32_t>(seed));
    for (int moves = 0; moves < moveCap && out.end == TurnEnd::None; ++moves) {
        const ChessSide side = state.roundSide;
        Move move;
        if (side == ChessSide::Enemy && chooseEnemy) {
            const PointList pieces = MovablePieces(state, side);
            // The last piece in grid order and the first point of its reach: a fixed choice that
            // leaves the stream untouched. It relies on the side having a movable piece, as does
            // the player's branch, where an empty list would mean a division by zero.
            const int from = pieces[pieces.size - 1];
            move = {from, Reach(state, from)[0]};
        } else if (side == ChessSide::Enemy) {
            move = RandomMove(state, side, random);
        } else {
            const PointList pieces = MovablePieces(state, side);
            const int from = pieces[static_cast<int>(player() % pieces.size)];
            const PointList reach = Reach(state, from);
            move = {from, reach[static_cast<int>(player() % reach.size)]};
        }
        // The move must be applied before the skill is drawn, since DrawEnemySkill depends on
        // whether this move left a kill point.
        ApplyMove(state, move.from, move.to);
        out.record.Move(side, move.from, move.to, side == ChessSide::Enemy && chooseEnemy);
        SkillType skill = side == ChessSide::Enemy
                              ? DrawEnemySkill(state.killPoint != kNoPoint, random)
                              : static_cast<SkillType>(player() % SkillTypeCount);
        // The level, 1 to 5, comes from the unlogged engine for both sides, so the record has to
        // carry it even for the opponent, whose skill itself can be redrawn.
        const int level = 1 + static_cast<int>(player() % 5);
        out.record.Skill(side, skill, level);
        SkillChanges changes;
        // Some effects may draw too, so the skill gets the same logging source. The log order is
        // then the opponent's move, its skill, and the effects.
        ApplySkill(state, skill, level, side, random, changes);
        out.record.EndTurn(side);
        // The result also ends the loop. The side was read at the top of the turn, so the event
        // above names the one who moved.
        out.end = EndOfTurn(state);
    }
    out.final = state;
    return out;
}

}  // namespace

TEST(MatchRecordTest, AMatchReplaysFromItsRecordAndFromItsText) {
    int ended = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const Played played = Play(seed);
        // The comparison adds 1 for a match that ended and 0 for one stopped by the cap.
        ended += played.end != TurnEnd::None;
        const ReplayResult replay = Replay(played.record);
        ASSERT_EQ(replay.fault, "");
        EXPECT_EQ(replay.end, played.end);
        EXPECT_TRUE(replay.state == played.final);

        std::string error;
        const auto parsed = MatchRecord::FromText(played.record.ToText(), error);
        ASSERT_TRUE(parsed.has_value()) << error;
        EXPECT_TRUE(*parsed == played.record) << "the text holds the whole record";
    }
    EXPECT_GT(ended, 30) << "most matches end within the cap";
}

// A level's moves took no draws: the replay takes none for them, the text
// keeps them apart ("chose"), and such a move read as drawn does not fit.
TEST(MatchRecordTest, ChosenMovesOfTheOpponentReplayWithoutDraws) {
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        const Played played = Play(seed, 400, true);
        const ReplayResult replay = Replay(played.record);
        ASSERT_EQ(replay.fault, "");
        EXPECT_TRUE(replay.state == played.final);
        const std::string text = played.record.ToText();
        // The leading newline makes the match start at the beginning of a line.
        EXPECT_NE(text.find("\nchose E "), std::string::npos);
        std::string error;
        const auto parsed = MatchRecord::FromText(text, error);
        ASSERT_TRUE(parsed.has_value()) << error;
        EXPECT_TRUE(*parsed == played.record);

        MatchRecord drawn = played.record;
        // With the mark cleared, the replay looks for draws behind the opponent's moves. None were
        // logged for them, so it must report a fault.
        for (MatchEvent& e : drawn.events) e.chosen = false;
        EXPECT_NE(Replay(drawn).fault, "");
    }
}

TEST(MatchRecordTest, ARecordThatDoesNotFitIsRefusedWithItsEvent) {
    const Played played = Play(7);
    // A turn records three events, move, skill and end, so six are two whole turns.
    ASSERT_GE(played.record.events.size(), 6u);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each works
        // on the copy it is handed.
        void (*spoil)(MatchRecord&);
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"the opponent's move differs from its draws",
         [](MatchRecord& r) {
             for (MatchEvent& e : r.events) {
                 if (e.kind == MatchEvent::Kind::Move && e.side == ChessSide::Enemy) {
                     // A piece's own point is not in its reach, so no draw could have chosen this
                     // move.
                     e.to = e.from;
                     break;
                 }
             }
         },
         "the opponent's draws choose another move"},
        {"the opponent's skill differs from its draws",
         [](MatchRecord& r) {
             for (MatchEvent& e : r.events) {
                 if (e.kind == MatchEvent::Kind::Skill && e.side == ChessSide::Enemy) {
                     e.skill = SkillType::ZhaoMingDan;  // never drawn
                     break;
                 }
             }
         },
         "the opponent's draws choose another skill"},
        {"a draw missing at the end", [](MatchRecord& r) { r.draws.pop_back(); },
         "which the record does not hold"},
        {"a draw left over", [](MatchRecord& r) { r.draws.push_back({}); }, "1 draws left over"},
        {"a draw outside its bounds",
         [](MatchRecord& r) {
             for (RecordedDraw& d : r.draws) {
                 // Draws with a single possible value are passed over; the first real choice gets
                 // hi + 1, the nearest result above its range.
                 if (!d.isValue && d.lo < d.hi) {
                     d.result = d.hi + 1;
                     break;
                 }
             }
         },
         "which the record does not hold"},
        {"a move out of turn", [](MatchRecord& r) { r.events[0].side = ChessSide::Enemy; },
         "event 0: not the turn of that side"},
        {"a move out of reach", [](MatchRecord& r) { r.events[0].to = r.events[0].from; },
         "event 0: not a move of that side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so one spoiling does not carry over into the next.
        MatchRecord record = played.record;
        c.spoil(record);
        const ReplayResult replay = Replay(record);
        // Only a part of the message is compared, which leaves room for the event number and other
        // details around it.
        EXPECT_NE(replay.fault.find(c.fault), std::string::npos) << replay.fault;
    }
}

TEST(MatchRecordTest, AnotherVersionOrADamagedTextIsRefusedWithItsLine) {
    // Four moves are enough to give the text event and draw lines to damage.
    const std::string text = Play(3, 4).record.ToText();
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    std::string badPiece = text;
    badPiece.replace(badPiece.find("piece "), 8, "piece 99");
    // The opponent's flag recorded on a piece that is no flag.
    std::string badFlag = text;
    {
        const std::size_t at = badFlag.find("flag E ");
        const std::size_t end = badFlag.find('\n', at);
        // The label "flag E " is seven characters long, so the number runs from at + 7 to the end
        // of the line.
        const int flag = std::stoi(badFlag.substr(at + 7, end - at - 7));
        int other = 0;
        while (other == flag) ++other;
        // The replacement is the smallest number that differs from the flag's: 1 if the flag is 0,
        // otherwise 0.
        badFlag.replace(at, end - at, "flag E " + std::to_string(other));
    }
    // A draw outside its bounds, and a value above 1.
    const auto spoilDraw = [&](const char* prefix, const std::string& line) {
        std::string spoilt = text;
        // The search starts at the draws header, so an earlier line cannot be hit by mistake. The
        // match begins on the newline before the wanted line, hence the at + 1 below. For "\ni 0 5
        // 3\n" the seven characters between the newlines are replaced and both newlines stay.
        const std::size_t at = spoilt.find(prefix, spoilt.find("\ndraws "));
        spoilt.replace(at + 1, spoilt.find('\n', at + 1) - at - 1, line);
        return spoilt;
    };
    // The player's first move onto a point it cannot reach: the text reads,
    // the record does not replay.
    std::string badMove = text;
    {
        const std::size_t at = badMove.find("move S ");
        const std::size_t end = badMove.find('\n', at);
        std::istringstream fields(badMove.substr(at + 7, end - at - 7));
        int from = 0;
        // Only the starting point is read; writing it back as the target too gives a well-formed
        // line for an impossible move.
        fields >> from;
        badMove.replace(at, end - at,
                        "move S " + std::to_string(from) + " " + std::to_string(from));
    }
    // The version cases swap only the first line and keep the rest intact, so the version alone is
    // at fault. The text cut in half expects just "line ", because where the cut falls depends on
    // the match.
    const std::vector<Case> cases = {
        {"a later version", "junqi-match 3\n" + text.substr(text.find('\n') + 1),
         "line 1: version 3, this game reads versions 1 to 2"},
        {"no version before the first", "junqi-match 0\n" + text.substr(text.find('\n') + 1),
         "line 1: version 0, this game reads versions 1 to 2"},
        {"not a record", "hello\n", "line 1: not a match record"},
        {"empty", "", "line 1: not a match record"},
        {"a piece off the board", badPiece, "line 3: expected a piece on a free point"},
        {"cut short", text.substr(0, text.size() / 2), "line "},
        {"a flag line on a piece that is no flag", badFlag, "expected \"flag <side>"},
        {"an int draw outside its bounds", spoilDraw("\ni ", "i 0 5 6"), "bad int draw"},
        {"a value draw above 1", spoilDraw("\nv ", "v 1.5"), "bad value draw"},
        {"a move that does not replay", badMove,
         "the record does not replay: event 0: not a move of that side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(MatchRecord::FromText(c.text, error).has_value());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Stored profiles keep this text: every kind of line, to the byte, including
// negative numbers, a value draw and a piece whose number is not its point's
// order.
TEST(MatchRecordText, WritesEveryLineToTheByte) {
    MatchRecord record;
    // Point 40 is placed before point 3, and the text must list the pieces in that order, not by
    // point.
    record.opening.Place(40, ChessID::GongBing, ChessSide::Enemy, true);
    record.opening.Place(3, ChessID::PaiZhang, ChessSide::Self, false);
    record.opening.roundSide = ChessSide::Enemy;
    record.Move(ChessSide::Self, 3, 8);
    // The last argument marks the move as chosen, which turns "move" into "chose" in the text.
    record.Move(ChessSide::Enemy, 40, 35, true);
    record.Offer(ChessSide::Self,
                 {SkillType::GaoCengJianDie, SkillType::DiLeiXiaoDui, SkillType::YiDaLiPao}, true);
    // The offer was added without saying which card was taken. Using DiLeiXiaoDui, the card at
    // index 1, fills that in, so its line ends in "1 1": taken card 1, then the forced mark.
    record.Skill(ChessSide::Self, SkillType::DiLeiXiaoDui, 2);
    record.Trial(ChessSide::Enemy, SkillType::YiDaLiPao);
    // The answer completes the trial event and adds none of its own, so the header counts six
    // events for seven calls.
    record.AnswerTrial(true);
    record.EndTurn(ChessSide::Enemy);
    // 0.125 is exact in binary, so its text is short and free of rounding. The other two draws
    // cover negative numbers and a range of one value.
    record.draws = {{false, -3, 7, -1, 0.0f}, {true, 0, 0, 0, 0.125f}, {false, 0, 0, 0, 0.0f}};
    const std::string expected =
        "junqi-match 2\n"
        "opening 2\n"
        "piece 40 1 E 1\n"
        "piece 3 2 S 0\n"
        "turn E\n"
        "events 6\n"
        "move S 3 8\n"
        "chose E 40 35\n"
        "offer S 0 1 2 1 1\n"
        "skill S 1 2\n"
        "trial E 2 1\n"
        "end E\n"
        "draws 3\n"
        "i -3 7 -1\n"
        "v 0.125\n"
        "i 0 0 0\n";
    EXPECT_EQ(record.ToText(), expected);
    std::string kept = "before\n";
    // AppendText must add to the string it is given and leave what already stands there.
    record.AppendText(kept);
    EXPECT_EQ(kept, "before\n" + expected);
}
