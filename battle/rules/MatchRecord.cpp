#include "battle/rules/MatchRecord.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "battle/rules/Skills.h"

namespace rules {
namespace {

const char* SideCode(ChessSide side) { return side == ChessSide::Self ? "S" : "E"; }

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

bool OnBoard(int point) { return point >= 0 && point < kPoints; }

std::string Text(const std::string& a, const std::string& b) { return a + b; }

// What a source can have drawn for Int(lo, hi): a value within both ends, or
// lo when there was nothing to draw.
bool InBounds(const RecordedDraw& d) {
    return d.lo >= d.hi ? d.result == d.lo : d.result >= d.lo && d.result <= d.hi;
}

}  // namespace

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

// ---- text

std::string MatchRecord::ToText() const {
    std::ostringstream out;
    out << "junqi-match " << kVersion << "\n";
    // The pieces in the order they were numbered, so placing them again in
    // this order gives them the same numbers.
    std::array<int, kPoints> byUid{};
    int n = 0;
    for (int p = 0; p < kPoints; ++p) {
        if (opening.At(p)) byUid[static_cast<unsigned>(n++)] = p;
    }
    std::sort(byUid.begin(), byUid.begin() + n,
              [&](int a, int b) { return opening.At(a).uid < opening.At(b).uid; });
    out << "opening " << n << "\n";
    for (int i = 0; i < n; ++i) {
        const int p = byUid[static_cast<unsigned>(i)];
        const Piece& piece = opening.At(p);
        out << "piece " << p << " " << static_cast<int>(piece.id) << " " << SideCode(piece.side)
            << " " << (piece.isHide ? 1 : 0) << "\n";
    }
    for (ChessSide side : {ChessSide::Self, ChessSide::Enemy}) {
        const FlagRecord& flag = opening.Flag(side);
        if (flag.alive) out << "flag " << SideCode(side) << " " << int{flag.point} << "\n";
    }
    out << "turn " << SideCode(opening.roundSide) << "\n";
    out << "events " << events.size() << "\n";
    for (const MatchEvent& e : events) {
        switch (e.kind) {
            case MatchEvent::Kind::Move:
                out << (e.chosen ? "chose " : "move ") << SideCode(e.side) << " " << int{e.from}
                    << " " << int{e.to} << "\n";
                break;
            case MatchEvent::Kind::Skill:
                out << "skill " << SideCode(e.side) << " " << static_cast<int>(e.skill) << " "
                    << e.level << "\n";
                break;
            case MatchEvent::Kind::EndTurn:
                out << "end " << SideCode(e.side) << "\n";
                break;
        }
    }
    out << "draws " << draws.size() << "\n";
    for (const RecordedDraw& d : draws) {
        if (d.isValue) {
            char text[32];
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(d.value));
            out << "v " << text << "\n";
        } else {
            out << "i " << d.lo << " " << d.hi << " " << d.result << "\n";
        }
    }
    return out.str();
}

std::optional<MatchRecord> MatchRecord::FromText(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    const auto fail = [&](const std::string& why) {
        error = Text("line " + std::to_string(lineNo) + ": ", why);
        return std::optional<MatchRecord>{};
    };
    const auto next = [&](std::istringstream& fields) {
        ++lineNo;  // a missing line is named by the number it would have
        if (!std::getline(in, line)) return false;
        fields = std::istringstream(line);
        return true;
    };
    std::istringstream f;
    std::string word;
    int version = 0;
    if (!next(f) || !(f >> word >> version) || word != "junqi-match") {
        return fail("not a match record");
    }
    if (version != kVersion) {
        return fail("version " + std::to_string(version) + ", this game reads version " +
                    std::to_string(kVersion));
    }
    MatchRecord record;
    int count = 0;
    if (!next(f) || !(f >> word >> count) || word != "opening" || count < 0 || count > kPoints) {
        return fail("expected \"opening <count>\"");
    }
    for (int i = 0; i < count; ++i) {
        int point = 0;
        int id = 0;
        int hidden = 0;
        std::string side;
        ChessSide s{};
        if (!next(f) || !(f >> word >> point >> id >> side >> hidden) || word != "piece" ||
            !OnBoard(point) || id < static_cast<int>(ChessID::GongBing) ||
            id > static_cast<int>(ChessID::ZhaDan) || !ParseSide(side, s) ||
            record.opening.At(point)) {
            return fail("expected a piece on a free point");
        }
        record.opening.Place(point, static_cast<ChessID>(id), s, hidden != 0);
    }
    while (next(f) && (f >> word) && word == "flag") {
        std::string side;
        int point = 0;
        ChessSide s{};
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
    for (std::size_t i = 0; i < events; ++i) {
        MatchEvent e;
        if (!next(f) || !(f >> word >> side) || !ParseSide(side, e.side)) {
            return fail("expected an event");
        }
        if (word == "move" || word == "chose") {
            int from = 0;
            int to = 0;
            if (!(f >> from >> to) || !OnBoard(from) || !OnBoard(to)) return fail("bad move");
            e.kind = MatchEvent::Kind::Move;
            e.chosen = word == "chose";
            e.from = static_cast<std::int8_t>(from);
            e.to = static_cast<std::int8_t>(to);
        } else if (word == "skill") {
            int skill = 0;
            if (!(f >> skill >> e.level) || skill < 0 || skill >= SkillTypeCount) {
                return fail("bad skill");
            }
            e.kind = MatchEvent::Kind::Skill;
            e.skill = static_cast<SkillType>(skill);
        } else if (word == "end") {
            e.kind = MatchEvent::Kind::EndTurn;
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
            if (!(f >> d.value) || !(d.value >= 0.0f && d.value <= 1.0f)) {
                return fail("bad value draw");
            }
        } else if (word == "i") {
            if (!(f >> d.lo >> d.hi >> d.result) || !InBounds(d)) return fail("bad int draw");
        } else {
            return fail("unknown draw \"" + word + "\"");
        }
        record.draws.push_back(d);
    }
    // A record is only as good as its replay: one that does not play to its
    // end with its own draws is refused here, not found broken later.
    if (const ReplayResult replay = Replay(record); !replay.fault.empty()) {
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
        if (fault_.empty()) {
            fault_ = "draw " + std::to_string(next_) + " asked Int(" + std::to_string(lo) + ", " +
                     std::to_string(hi) + "), which the record does not hold";
        }
        return lo;
    }
    return draws_[next_++].result;
}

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

ReplayResult Replay(const MatchRecord& record) {
    ReplayResult result;
    BoardState& state = result.state;
    state = record.opening;
    PlaybackRandom random(record.draws);
    if (std::string broken = Validate(state); !broken.empty()) {
        result.fault = "opening: " + broken;
        return result;
    }
    for (std::size_t i = 0; i < record.events.size() && result.fault.empty(); ++i) {
        const MatchEvent& e = record.events[i];
        const std::string at = "event " + std::to_string(i) + ": ";
        if (result.end != TurnEnd::None) {
            result.fault = at + "after the end of the match";
            break;
        }
        if (e.side != state.roundSide) {
            result.fault = at + "not the turn of that side";
            break;
        }
        switch (e.kind) {
            case MatchEvent::Kind::Move: {
                if (e.side == ChessSide::Enemy && !e.chosen) {
                    const rules::Move drawn = RandomMove(state, e.side, random);
                    if (drawn.from != e.from || drawn.to != e.to) {
                        result.fault = at + "the opponent's draws choose another move";
                        break;
                    }
                }
                if (!OnBoard(e.from) || state.At(e.from).side != e.side ||
                    !Reach(state, e.from).Contains(e.to)) {
                    result.fault = at + "not a move of that side";
                    break;
                }
                ApplyMove(state, e.from, e.to);
                break;
            }
            case MatchEvent::Kind::Skill: {
                if (e.side == ChessSide::Enemy &&
                    DrawEnemySkill(state.killPoint != kNoPoint, random) != e.skill) {
                    result.fault = at + "the opponent's draws choose another skill";
                    break;
                }
                SkillChanges changes;
                ApplySkill(state, e.skill, e.level, e.side, random, changes);
                break;
            }
            case MatchEvent::Kind::EndTurn:
                result.end = EndOfTurn(state);
                break;
        }
        if (result.fault.empty() && !random.Fault().empty()) result.fault = at + random.Fault();
        if (result.fault.empty()) {
            if (std::string broken = Validate(state); !broken.empty()) {
                result.fault = at + broken;
            }
        }
    }
    if (result.fault.empty() && random.Used() != record.draws.size()) {
        result.fault = std::to_string(record.draws.size() - random.Used()) + " draws left over";
    }
    return result;
}

}  // namespace rules
