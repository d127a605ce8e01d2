/*
 * Carries out the steps of a match on its position while writing them and their draws into the
 * record, and turns the whole into text and back. Draws pass through the recording source, which
 * appends them to record.draws from BeginRecord or a successful Replay onward. Restoring parses
 * into locals, replays the record to regain the position and only then takes over the levels, name
 * and trial, so a refused text changes nothing.
 */
#include "battle/rules/Match.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>

namespace rules {

int RecordingRandom::Int(int lo, int hi) {
    const int result = source_->Int(lo, hi);
    // The leading flag tells the two kinds of draw apart: false for Int with its bounds and
    // result, true for Value.
    if (log_ != nullptr) log_->push_back({false, lo, hi, result, 0.0f});
    return result;
}

float RecordingRandom::Value() {
    const float value = source_->Value();
    if (log_ != nullptr) log_->push_back({true, 0, 0, 0, value});
    return value;
}

Match::Match(RandomSource& source) : random_(source) {
    // Level 1 is also what LevelOf gives for a skill outside the table.
    selfLevels.fill(1);
    enemyLevels.fill(1);
    maxLevels.fill(1);
}

void Match::BeginRecord() {
    // The reset comes first, as it would wipe an opening stored before it. The log then points
    // into this object's own record, so the record has to stay where it is while draws are made;
    // the match cannot be copied for that reason too.
    record = MatchRecord{};
    record.opening = state;
    random_.RecordInto(&record.draws);
}

std::int32_t Match::LevelOf(ChessSide side, SkillType skill) const {
    const int index = static_cast<int>(skill);
    if (index < 0 || index >= SkillTypeCount) return 1;
    const auto i = static_cast<std::size_t>(index);
    // The trial is looked at before the side, so both sides get the highest level for that skill.
    if (trialActive && trialSkill == skill) return maxLevels[i];
    return side == ChessSide::Self ? selfLevels[i] : enemyLevels[i];
}

MoveResult Match::Move(int from, int to) {
    // Read before ApplyMove is handed the state to change, so the move is recorded under the side
    // that made it.
    const ChessSide side = state.roundSide;
    const MoveResult result = ApplyMove(state, from, to);
    record.Move(side, result.from, result.to);
    return result;
}

void Match::Skill(ChessSide side, SkillType skill, SkillChanges& changes) {
    // Looked up once, so the record holds the very level the skill is applied at. The skill is
    // also recorded before its draws are made.
    const std::int32_t level = LevelOf(side, skill);
    record.Skill(side, skill, level);
    ApplySkill(state, skill, level, side, random_, changes);
}

TurnEnd Match::EndTurn() {
    // Records the side whose turn is ending, before EndOfTurn works on the state.
    record.EndTurn(state.roundSide);
    return EndOfTurn(state);
}

// The return type is qualified because inside the class Move names the method.
rules::Move Match::OpponentMove() { return RandomMove(state, ChessSide::Enemy, random_); }

SkillType Match::OpponentSkill(bool haveKill) { return DrawEnemySkill(haveKill, random_); }

std::array<SkillType, 3> Match::OfferCards(bool haveKill, std::optional<SkillType> mustShow) {
    const bool recorded = random_.Recording() && state.roundSide == ChessSide::Self &&
                          haveKill == (state.killPoint != kNoPoint);
    // An offer that is not recorded draws from the bare source; otherwise the log would hold draws
    // that belong to no event.
    std::array<SkillType, 3> cards = DrawOffer(haveKill, recorded ? random_ : random_.Source());
    // Forced only if the skill has a table row and is not among the cards already. The draws are
    // made either way, so forcing replaces the first card without changing how many draws are
    // logged.
    const bool forced = mustShow && SkillRowOf(*mustShow) != nullptr &&
                        std::find(cards.begin(), cards.end(), *mustShow) == cards.end();
    if (forced) cards[0] = *mustShow;
    if (recorded) record.Offer(ChessSide::Self, cards, forced);
    return cards;
}

SkillType Match::OfferTrial() {
    // The trial is recorded only while the record has not begun, that is, ahead of the match's
    // steps.
    const bool recorded =
        random_.Recording() && state.roundSide == ChessSide::Self && !record.Begun();
    const SkillType skill = DrawTrialSkill(recorded ? random_ : random_.Source());
    if (recorded) record.Trial(ChessSide::Self, skill);
    return skill;
}

void Match::AnswerTrial(bool tried) { record.AnswerTrial(tried); }

// ---- text

namespace {

constexpr const char* kHeader = "junqi-matchstate";

void WriteLevels(std::string& out, const char* key, const SkillLevels& levels) {
    out += key;
    for (std::int32_t level : levels) {
        char digits[16];
        // to_chars writes no terminating zero, so the end pointer marks the length; 16 characters
        // hold any 32-bit number with its sign.
        const auto end = std::to_chars(digits, digits + sizeof digits, level).ptr;
        out += ' ';
        out.append(digits, end);
    }
    out += '\n';
}

bool ReadLevels(const std::string& line, const char* key, SkillLevels& levels) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word != key) return false;
    for (std::int32_t& level : levels) {
        if (!(in >> level) || level < 0) return false;
    }
    // The row must end here: a missing number fails in the loop, and an extra word fails now.
    return !(in >> word);
}

}  // namespace

std::string Match::ToText() const {
    std::string out;
    out.reserve(4096);
    out += kHeader;
    out += ' ';
    out += std::to_string(kVersion);
    out += '\n';
    // The name is the rest of its line; a line break in it would end it.
    std::string name = enemyName;
    for (char& c : name) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    out += "name ";
    out += name;
    out += '\n';
    WriteLevels(out, "self", selfLevels);
    WriteLevels(out, "enemy", enemyLevels);
    WriteLevels(out, "max", maxLevels);
    out += "trial ";
    out += trialActive ? '1' : '0';
    out += ' ';
    out += std::to_string(static_cast<int>(trialSkill));
    out += '\n';
    record.AppendText(out);
    return out;
}

bool Match::FromText(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    const auto fail = [&](int n, const std::string& why) {
        error = "line " + std::to_string(n) + ": " + why;
        return false;
    };
    if (!std::getline(in, line) || line != std::string(kHeader) + " " + std::to_string(kVersion)) {
        return fail(1, "not a match of version " + std::to_string(kVersion));
    }
    // Searching backward from position 0 can match only at the start of the line, which makes this
    // a prefix test.
    if (!std::getline(in, line) || line.rfind("name ", 0) != 0) return fail(2, "no name");
    const std::string name = line.substr(5);
    SkillLevels self{}, enemy{}, max{};
    if (!std::getline(in, line) || !ReadLevels(line, "self", self)) {
        return fail(3, "no player levels");
    }
    if (!std::getline(in, line) || !ReadLevels(line, "enemy", enemy)) {
        return fail(4, "no opponent levels");
    }
    if (!std::getline(in, line) || !ReadLevels(line, "max", max)) {
        return fail(5, "no highest levels");
    }
    int active = 0;
    int skill = 0;
    {
        std::string word, rest;
        std::istringstream row;
        if (!std::getline(in, line)) return fail(6, "no trial");
        row.str(line);
        // Reading one more word has to fail, so a row with anything after the skill number is
        // refused.
        if (!(row >> word >> active >> skill) || word != "trial" || (active != 0 && active != 1) ||
            skill < 0 || skill >= SkillTypeCount || (row >> rest)) {
            return fail(6, "no trial");
        }
    }
    std::ostringstream rest;
    // Everything after the trial row is the record's text, passed on unsplit.
    rest << in.rdbuf();
    std::string recordError;
    const auto parsed = MatchRecord::FromText(rest.str(), recordError);
    if (!parsed) {
        error = "record: " + recordError;
        return false;
    }
    // The last step that can fail; it leaves record and state alone when it does, and the
    // assignments below cannot be refused.
    if (!Replay(*parsed, error)) return false;
    enemyName = name;
    selfLevels = self;
    enemyLevels = enemy;
    maxLevels = max;
    trialActive = active == 1;
    trialSkill = static_cast<SkillType>(skill);
    return true;
}

bool Match::Replay(const MatchRecord& match, std::string& error) {
    // Works on a result of its own and does not use the match's stream, so a fault leaves the
    // position untouched and no draw is lost.
    const ReplayResult result = rules::Replay(match);
    if (!result.fault.empty()) {
        error = result.fault;
        return false;
    }
    record = match;
    state = result.state;
    // Later draws are appended behind the replayed ones, so the restored match can be saved and
    // replayed again as a whole.
    random_.RecordInto(&record.draws);
    return true;
}

}  // namespace rules
