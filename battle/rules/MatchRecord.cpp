/*
 * Keeps a match as a list of events plus the random draws behind them, writes it as lines of text,
 * reads such text back and plays it again. The recording calls append events or fill in the answer
 * of an earlier one, and check nothing. Checking comes with FromText, which parses line by line
 * and then runs Replay. Replay walks the events over a copy of the opening while PlaybackRandom
 * hands the rules the stored draws through one cursor, so events and draws must stay in step.
 * AppendText and FromText share one grammar and have to change together.
 */
#include "battle/rules/MatchRecord.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "battle/rules/Skills.h"

namespace rules {
namespace {

// Every side other than Self is written as "E", so a None side would read back as Enemy.
const char* SideCode(ChessSide side) { return side == ChessSide::Self ? "S" : "E"; }

// Accepts exactly the two codes SideCode writes, and leaves side untouched when it returns false.
bool ParseSide(const std::string& code, ChessSide& side) {
    if (code == "S") {
        side = ChessSide::Self;
    } else if (code == "E") {
        side = ChessSide::Enemy;
    } else {
        return false;
    }
    return true;
}

// Callers test this before they index the board with a point that came from text or from an event.
bool OnBoard(int point) { return point >= 0 && point < kPoints; }

std::string Text(const std::string& a, const std::string& b) { return a + b; }

// What a source can have drawn for Int(lo, hi): a value within both ends, or
// lo when there was nothing to draw.
bool InBounds(const RecordedDraw& d) {
    // With lo 2 and hi 5 the results 2 to 5 pass. With lo 3 and hi 3 only 3 passes, as nothing was
    // drawn.
    return d.lo >= d.hi ? d.result == d.lo : d.result >= d.lo && d.result <= d.hi;
}

}  // namespace

// The points are narrowed to 8 bits without a test here. Whether the move is legal is decided only
// when PlayEvent plays it.
void MatchRecord::Move(ChessSide side, int from, int to, bool chosen) {
    MatchEvent e;
    e.kind = MatchEvent::Kind::Move;
    e.chosen = chosen;
    e.side = side;
    e.from = static_cast<std::int8_t>(from);
    e.to = static_cast<std::int8_t>(to);
    events.push_back(e);
}

void MatchRecord::Skill(ChessSide side, SkillType skill, int level) {
    // Only an offer that is the very last event can be answered, because CheckOffer later demands
    // that the skill directly follows the offer it was taken from. An event in between leaves the
    // offer untaken.
    if (!events.empty() && events.back().kind == MatchEvent::Kind::Offer &&
        events.back().side == side && events.back().taken < 0) {
        MatchEvent& offer = events.back();
        for (std::size_t i = 0; i < offer.cards.size(); ++i) {
            // If no card shows the skill, taken stays -1 and the skill is still recorded below.
            // The first matching card wins.
            if (offer.cards[i] == skill) {
                offer.taken = static_cast<std::int8_t>(i);
                break;
            }
        }
    }
    // The event is pushed after the offer was updated: push_back may move the vector's storage and
    // would leave the offer reference dangling.
    MatchEvent e;
    e.kind = MatchEvent::Kind::Skill;
    e.side = side;
    e.skill = skill;
    e.level = level;
    events.push_back(e);
}

void MatchRecord::EndTurn(ChessSide side) {
    MatchEvent e;
    e.kind = MatchEvent::Kind::EndTurn;
    e.side = side;
    events.push_back(e);
}

// The offer starts with taken at -1, and a following Skill call for the same side fills in the
// index of the card.
void MatchRecord::Offer(ChessSide side, const std::array<SkillType, 3>& cards, bool forced) {
    MatchEvent e;
    e.kind = MatchEvent::Kind::Offer;
    e.side = side;
    e.cards = cards;
    e.forced = forced;
    events.push_back(e);
}

void MatchRecord::Trial(ChessSide side, SkillType skill) {
    MatchEvent e;
    e.kind = MatchEvent::Kind::Trial;
    e.side = side;
    e.skill = skill;
    events.push_back(e);
}

void MatchRecord::AnswerTrial(bool tried) {
    // Searches from the back and stops at the newest trial, whether or not it was still open. An
    // answer therefore never reaches an older trial, and a second answer does not overwrite the
    // first.
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
        if (e->kind != MatchEvent::Kind::Trial) continue;
        if (e->taken < 0) e->taken = tried ? 1 : 0;
        return;
    }
}

bool MatchRecord::Begun() const {
    return std::any_of(events.begin(), events.end(), [](const MatchEvent& e) {
        return e.kind == MatchEvent::Kind::Move || e.kind == MatchEvent::Kind::Skill;
    });
}

// ---- text

std::string MatchRecord::ToText() const {
    std::string out;
    // AppendText only adds to the string it is given, so a caller can put a record behind other
    // text.
    AppendText(out);
    return out;
}

namespace {

// Appends without a stream: the record is written on every turn.
void Put(std::string& out, std::int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign. to_chars writes no terminating
    // zero, which is why the digits are appended as a range.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void Put(std::string& out, const char* text) { out.append(text); }

template <typename... Parts>
void Line(std::string& out, const Parts&... parts) {
    (Put(out, parts), ...);
    // The parts are appended from left to right with nothing put between them, so callers pass the
    // spaces themselves.
    out.push_back('\n');
}

}  // namespace

void MatchRecord::AppendText(std::string& out) const {
    // An estimate that saves reallocations, not a limit: a longer record still grows the string.
    out.reserve(out.size() + 160 + 12 * kPoints + 16 * events.size() + 14 * draws.size());
    Line(out, "junqi-match ", kVersion);
    // The pieces in the order they were numbered, so placing them again in
    // this order gives them the same numbers.
    std::array<int, kPoints> byUid{};
    int n = 0;
    for (int p = 0; p < kPoints; ++p) {
        // Collects the occupied points at the front of byUid. Only those first n entries are
        // sorted and written; the rest stay zero.
        if (opening.At(p)) byUid[static_cast<unsigned>(n++)] = p;
    }
    std::sort(byUid.begin(), byUid.begin() + n,
              [&](int a, int b) { return opening.At(a).uid < opening.At(b).uid; });
    Line(out, "opening ", n);
    for (int i = 0; i < n; ++i) {
        const int p = byUid[static_cast<unsigned>(i)];
        const Piece& piece = opening.At(p);
        Line(out, "piece ", p, " ", static_cast<int>(piece.id), " ", SideCode(piece.side), " ",
             piece.isHide ? 1 : 0);
    }
    for (ChessSide side : {ChessSide::Self, ChessSide::Enemy}) {
        const FlagRecord& flag = opening.Flag(side);
        // A side whose flag is not alive gets no line, so the reader has to accept zero, one or
        // two flag lines before the turn.
        if (flag.alive) Line(out, "flag ", SideCode(side), " ", int{flag.point});
    }
    Line(out, "turn ", SideCode(opening.roundSide));
    Line(out, "events ", static_cast<std::int64_t>(events.size()));
    for (const MatchEvent& e : events) {
        switch (e.kind) {
            case MatchEvent::Kind::Move:
                // The first word carries the chosen flag: "chose" marks a move for which replay
                // must not ask for draws.
                Line(out, e.chosen ? "chose " : "move ", SideCode(e.side), " ", int{e.from}, " ",
                     int{e.to});
                break;
            case MatchEvent::Kind::Skill:
                Line(out, "skill ", SideCode(e.side), " ", static_cast<int>(e.skill), " ", e.level);
                break;
            case MatchEvent::Kind::EndTurn:
                Line(out, "end ", SideCode(e.side));
                break;
            case MatchEvent::Kind::Offer:
                Line(out, "offer ", SideCode(e.side), " ", static_cast<int>(e.cards[0]), " ",
                     static_cast<int>(e.cards[1]), " ", static_cast<int>(e.cards[2]), " ",
                     int{e.taken}, " ", e.forced ? 1 : 0);
                break;
            case MatchEvent::Kind::Trial:
                Line(out, "trial ", SideCode(e.side), " ", static_cast<int>(e.skill), " ",
                     int{e.taken});
                break;
        }
    }
    Line(out, "draws ", static_cast<std::int64_t>(draws.size()));
    for (const RecordedDraw& d : draws) {
        if (d.isValue) {
            char text[32];
            // Nine significant digits are enough to bring any float back to the same value, so
            // replay sees the draw that was made. For example, 0.1f is written as 0.100000001.
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(d.value));
            Line(out, "v ", static_cast<const char*>(text));
        } else {
            Line(out, "i ", d.lo, " ", d.hi, " ", d.result);
        }
    }
}

std::optional<MatchRecord> MatchRecord::FromText(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    const auto fail = [&](const std::string& why) {
        // Reads lineNo at the time of the call, so the message names the line that next tried
        // last.
        error = Text("line " + std::to_string(lineNo) + ": ", why);
        return std::optional<MatchRecord>{};
    };
    const auto next = [&](std::istringstream& fields) {
        ++lineNo;  // a missing line is named by the number it would have
        if (!std::getline(in, line)) return false;
        // A new stream for each line drops the unread fields and any failed state of the line
        // before.
        fields = std::istringstream(line);
        return true;
    };
    std::istringstream f;
    std::string word;
    int version = 0;
    // Every header check follows this pattern: fetch a line, extract its fields, compare the word.
    // The first part that fails stops the rest, so no field is used unless it was read.
    if (!next(f) || !(f >> word >> version) || word != "junqi-match") {
        return fail("not a match record");
    }
    if (version < kOldestVersion || version > kVersion) {
        return fail("version " + std::to_string(version) + ", this game reads versions " +
                    std::to_string(kOldestVersion) + " to " + std::to_string(kVersion));
    }
    MatchRecord record;
    int count = 0;
    // The count is limited to the points of the board before the loop trusts it.
    if (!next(f) || !(f >> word >> count) || word != "opening" || count < 0 || count > kPoints) {
        return fail("expected \"opening <count>\"");
    }
    for (int i = 0; i < count; ++i) {
        int point = 0;
        int id = 0;
        int hidden = 0;
        std::string side;
        ChessSide s{};
        // The order of the tests matters: OnBoard guards the At call at the end, and the id range
        // is checked before the number is cast to ChessID. The last test refuses a second piece on
        // an occupied point.
        if (!next(f) || !(f >> word >> point >> id >> side >> hidden) || word != "piece" ||
            !OnBoard(point) || id < static_cast<int>(ChessID::GongBing) ||
            id > static_cast<int>(ChessID::ZhaDan) || !ParseSide(side, s) ||
            record.opening.At(point)) {
            return fail("expected a piece on a free point");
        }
        // Placing in the order of the lines gives the pieces their numbers again, which is why
        // AppendText sorts by uid.
        record.opening.Place(point, static_cast<ChessID>(id), s, hidden != 0);
    }
    // The loop ends by reading one line too many. That line is already in f with its first word
    // consumed, so the turn check below goes on from there without calling next. If the text ends
    // here, word keeps an earlier value and that check fails.
    while (next(f) && (f >> word) && word == "flag") {
        std::string side;
        int point = 0;
        ChessSide s{};
        // The point must hold a JunQi of the named side, as RecordFlag is told the point alone.
        if (!(f >> side >> point) || !ParseSide(side, s) || !OnBoard(point) ||
            record.opening.At(point).side != s || record.opening.At(point).id != ChessID::JunQi) {
            return fail("expected \"flag <side> <point of its flag>\"");
        }
        record.opening.RecordFlag(point);
    }
    std::string side;
    if (word != "turn" || !(f >> side) || !ParseSide(side, record.opening.roundSide)) {
        return fail("expected \"turn <side>\"");
    }
    std::size_t events = 0;
    if (!next(f) || !(f >> word >> events) || word != "events") {
        return fail("expected \"events <count>\"");
    }
    // This count has no upper limit of its own: one larger than the text fails at the first line
    // that is missing.
    for (std::size_t i = 0; i < events; ++i) {
        MatchEvent e;
        if (!next(f) || !(f >> word >> side) || !ParseSide(side, e.side)) {
            return fail("expected an event");
        }
        if (word == "move" || word == "chose") {
            int from = 0;
            int to = 0;
            // Both points are checked as int, before the narrowing to 8 bits could turn a large
            // number into a valid point.
            if (!(f >> from >> to) || !OnBoard(from) || !OnBoard(to)) return fail("bad move");
            e.kind = MatchEvent::Kind::Move;
            e.chosen = word == "chose";
            e.from = static_cast<std::int8_t>(from);
            e.to = static_cast<std::int8_t>(to);
        } else if (word == "skill") {
            int skill = 0;
            // The number must be a known skill before it is cast to SkillType. The level is taken
            // as it stands.
            if (!(f >> skill >> e.level) || skill < 0 || skill >= SkillTypeCount) {
                return fail("bad skill");
            }
            e.kind = MatchEvent::Kind::Skill;
            e.skill = static_cast<SkillType>(skill);
        } else if (word == "end") {
            e.kind = MatchEvent::Kind::EndTurn;
        } else if (word == "offer" && version >= 2) {
            std::array<int, 3> cards{};
            int taken = 0;
            int forced = 0;
            // taken is a card index from 0 to 2, or -1 for none. Whether the cards agree with the
            // draws is left to the replay.
            if (!(f >> cards[0] >> cards[1] >> cards[2] >> taken >> forced) || taken < -1 ||
                taken > 2 || (forced != 0 && forced != 1) ||
                std::any_of(cards.begin(), cards.end(),
                            [](int c) { return c < 0 || c >= SkillTypeCount; })) {
                return fail("bad offer");
            }
            e.kind = MatchEvent::Kind::Offer;
            for (std::size_t c = 0; c < cards.size(); ++c)
                e.cards[c] = static_cast<SkillType>(cards[c]);
            e.taken = static_cast<std::int8_t>(taken);
            e.forced = forced == 1;
        } else if (word == "trial" && version >= 2) {
            int skill = 0;
            int taken = 0;
            // For a trial, taken is an answer and not an index: 1 tried, 0 turned away, -1 open.
            if (!(f >> skill >> taken) || skill < 0 || skill >= SkillTypeCount || taken < -1 ||
                taken > 1) {
                return fail("bad trial");
            }
            e.kind = MatchEvent::Kind::Trial;
            e.skill = static_cast<SkillType>(skill);
            e.taken = static_cast<std::int8_t>(taken);
        } else {
            return fail("unknown event \"" + word + "\"");
        }
        record.events.push_back(e);
    }
    std::size_t draws = 0;
    if (!next(f) || !(f >> word >> draws) || word != "draws") {
        return fail("expected \"draws <count>\"");
    }
    for (std::size_t i = 0; i < draws; ++i) {
        RecordedDraw d;
        if (!next(f) || !(f >> word)) return fail("expected a draw");
        if (word == "v") {
            d.isValue = true;
            // Written as a negated range so that NaN is refused too, since both comparisons are
            // false for it.
            if (!(f >> d.value) || !(d.value >= 0.0f && d.value <= 1.0f)) {
                return fail("bad value draw");
            }
        } else if (word == "i") {
            // Checks only that the result fits its own bounds. Whether the rules ask for these
            // bounds at this place shows in PlaybackRandom::Int.
            if (!(f >> d.lo >> d.hi >> d.result) || !InBounds(d)) return fail("bad int draw");
        } else {
            return fail("unknown draw \"" + word + "\"");
        }
        record.draws.push_back(d);
    }
    // A record is only as good as its replay: one that does not play to its
    // end with its own draws is refused here, not found broken later.
    if (const ReplayResult replay = Replay(record); !replay.fault.empty()) {
        // Set without fail, because the fault belongs to an event or the opening and not to a text
        // line. It reads, for example, "the record does not replay: event 3: not the turn of that
        // side".
        error = "the record does not replay: " + replay.fault;
        return std::nullopt;
    }
    return record;
}

// ---- replay

int PlaybackRandom::Int(int lo, int hi) {
    // A stored result outside the bounds it was drawn in would index past a
    // pool: such a record does not replay.
    if (next_ >= draws_.size() || draws_[next_].isValue || draws_[next_].lo != lo ||
        draws_[next_].hi != hi || draws_[next_].result < lo || draws_[next_].result > hi) {
        // Only the first fault is kept, as later ones tend to follow from it. The cursor does not
        // move, and lo is returned so the rules can finish the call; the caller has to look at
        // Fault afterwards.
        if (fault_.empty()) {
            fault_ = "draw " + std::to_string(next_) + " asked Int(" + std::to_string(lo) + ", " +
                     std::to_string(hi) + "), which the record does not hold";
        }
        return lo;
    }
    // Each call that fits uses up one entry, even Int(3, 3), which has nothing to choose. The
    // recording side must therefore store such calls too, or the cursor falls out of step.
    return draws_[next_++].result;
}

// Works like Int on the same cursor: an entry stored by Int is a fault here, and the other way
// round. The negated comparison also catches NaN.
float PlaybackRandom::Value() {
    if (next_ >= draws_.size() || !draws_[next_].isValue || !(draws_[next_].value >= 0.0f) ||
        draws_[next_].value > 1.0f) {
        if (fault_.empty()) {
            fault_ =
                "draw " + std::to_string(next_) + " asked Value(), which the record does not hold";
        }
        return 0.0f;
    }
    return draws_[next_++].value;
}

// Asks random for the same draws the offer took, which also moves the cursor past them. It leaves
// the state alone, so it must run while the state is still the one the offer was made on.
std::string RedrawOffer(const BoardState& state, const MatchEvent& offer, RandomSource& random) {
    if (offer.kind == MatchEvent::Kind::Trial) {
        return DrawTrialSkill(random) == offer.skill ? "" : "the draws offer another trial skill";
    }
    // The draw depends on whether the state holds a kill point, the same condition PlayEvent
    // passes to DrawEnemySkill.
    const std::array<SkillType, 3> drawn = DrawOffer(state.killPoint != kNoPoint, random);
    const auto& cards = offer.cards;
    // A tried skill the draws did not offer is shown as the first card.
    const bool fits = offer.forced
                          ? cards[1] == drawn[1] && cards[2] == drawn[2] &&
                                std::find(drawn.begin(), drawn.end(), cards[0]) == drawn.end()
                          : cards == drawn;
    // Suppose the draws give skills 4, 7, 9. An ordinary offer must show 4, 7, 9 in that order. A
    // forced offer may show 2, 7, 9, but not 7, 7, 9, because 7 was among the drawn cards.
    return fits ? "" : "the draws offer other cards";
}

namespace {

// The checks of an offer beyond its draws: only the player is offered
// skills, a card shown for a trial was tried, and the card taken is the
// skill used next.
std::string CheckOffer(const MatchRecord& record, std::size_t i) {
    const MatchEvent& e = record.events[i];
    if (e.side != ChessSide::Self) return "only the player is offered skills";
    if (e.kind == MatchEvent::Kind::Trial) return "";
    // A forced card needs an earlier trial of the same skill that was answered with 1. The search
    // covers only the events before this one.
    if (e.forced &&
        std::none_of(record.events.begin(), record.events.begin() + static_cast<long>(i),
                     [&](const MatchEvent& t) {
                         return t.kind == MatchEvent::Kind::Trial && t.taken == 1 &&
                                t.skill == e.cards[0];
                     })) {
        return "a card shown for a trial that was not tried";
    }
    // Looks one event ahead, matching how Skill sets taken and then appends its own event. An
    // offer with a card taken cannot be the last event; one with taken at -1 can.
    if (e.taken >= 0) {
        const MatchEvent* next = i + 1 < record.events.size() ? &record.events[i + 1] : nullptr;
        if (next == nullptr || next->kind != MatchEvent::Kind::Skill || next->side != e.side ||
            next->skill != e.cards[static_cast<std::size_t>(e.taken)]) {
            return "the card taken is not the skill used";
        }
    }
    return "";
}

}  // namespace

std::string PlayEvent(const MatchRecord& record, std::size_t i, BoardState& state,
                      PlaybackRandom& random, TurnEnd& end) {
    const MatchEvent& e = record.events[i];
    // Applies to all kinds of event, before any draw is used or the state is changed.
    if (e.side != state.roundSide) return "not the turn of that side";
    switch (e.kind) {
        case MatchEvent::Kind::Move: {
            // An opponent's move that was not chosen is drawn again, both to compare it and to use
            // up its draws. Skipping this would leave those draws for the next event.
            if (e.side == ChessSide::Enemy && !e.chosen) {
                const rules::Move drawn = RandomMove(state, e.side, random);
                if (drawn.from != e.from || drawn.to != e.to) {
                    return "the opponent's draws choose another move";
                }
            }
            // The player's moves and chosen moves are judged by this test alone. OnBoard comes
            // first because At and Reach use the point.
            if (!OnBoard(e.from) || state.At(e.from).side != e.side ||
                !Reach(state, e.from).Contains(e.to)) {
                return "not a move of that side";
            }
            ApplyMove(state, e.from, e.to);
            return "";
        }
        case MatchEvent::Kind::Skill: {
            // The choice of skill is drawn before ApplySkill makes the skill's own draws, and
            // swapping them would read the wrong entries. The player's skill draws no choice; it
            // is tied to an offer only through CheckOffer.
            if (e.side == ChessSide::Enemy &&
                DrawEnemySkill(state.killPoint != kNoPoint, random) != e.skill) {
                return "the opponent's draws choose another skill";
            }
            // ApplySkill needs somewhere to report its changes; a replay has no use for them and
            // drops them.
            SkillChanges changes;
            ApplySkill(state, e.skill, e.level, e.side, random, changes);
            return "";
        }
        case MatchEvent::Kind::EndTurn:
            end = EndOfTurn(state);
            return "";
        case MatchEvent::Kind::Offer:
        case MatchEvent::Kind::Trial:
            // The checks that need no draws go first, so a refused offer leaves the cursor where
            // it was.
            if (std::string fault = CheckOffer(record, i); !fault.empty()) return fault;
            return RedrawOffer(state, e, random);
    }
    return "an unknown event";
}

ReplayResult Replay(const MatchRecord& record) {
    ReplayResult result;
    // Refers into the result, so on a fault the caller gets the position as it stood when the
    // replay stopped.
    BoardState& state = result.state;
    state = record.opening;
    PlaybackRandom random(record.draws);
    // The opening is checked before any rule runs on it, and a broken one ends the replay with no
    // event played.
    if (std::string broken = Validate(state); !broken.empty()) {
        result.fault = "opening: " + broken;
        return result;
    }
    for (std::size_t i = 0; i < record.events.size() && result.fault.empty(); ++i) {
        const std::string at = "event " + std::to_string(i) + ": ";
        // Tested at the start of the next event, so the event that ends the match may be the last
        // one but nothing may follow it.
        if (result.end != TurnEnd::None) {
            result.fault = at + "after the end of the match";
            break;
        }
        if (std::string fault = PlayEvent(record, i, state, random, result.end); !fault.empty()) {
            result.fault = at + fault;
            break;
        }
        if (!random.Fault().empty()) {
            result.fault = at + random.Fault();
            break;
        }
        // Names the event that broke the position; the loop condition then ends the replay.
        if (std::string broken = Validate(state); !broken.empty()) result.fault = at + broken;
    }
    // Draws nobody asked for mean the record and the rules disagree. With 10 recorded and 8 used,
    // the fault is "2 draws left over".
    if (result.fault.empty() && random.Used() != record.draws.size()) {
        result.fault = std::to_string(record.draws.size() - random.Used()) + " draws left over";
    }
    return result;
}

}  // namespace rules
