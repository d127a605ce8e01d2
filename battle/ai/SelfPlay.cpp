/*
 * Plays matches between two computer levels and turns the outcomes into a text report or CSV
 * lines. RunSelfPlay gives a match its seed from the run's seed and its index, lets one or more
 * threads take indices from a shared counter, and stores the summaries by index. PlayMatch runs
 * one match as a loop of move, skill and end-of-turn test, telling the observers after each step,
 * so that a thinking level decides from its own side's knowledge. Fight counts are gathered per
 * thread and added up only after the threads have ended, and the two writers then read the
 * finished result.
 */
#include "battle/ai/SelfPlay.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

#include "battle/ai/Observation.h"
#include "battle/rules/Rules.h"
#include "battle/rules/Skills.h"

namespace ai {
namespace {

using rules::BoardState;

// Mixes the bits of x by the SplitMix64 steps; overflow wraps, as unsigned arithmetic does. The
// mapping is one to one, so two different inputs cannot give the same output.
std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// The three cards of the player's skill phase, drawn as the choice page
// draws them.
std::array<SkillType, 3> OfferedSkills(bool haveKill, rules::RandomSource& random) {
    return rules::DrawOffer(haveKill, random);
}

// A null table means the caller wants no counts. Kinds are cast to unsigned before the range test,
// so a negative value would also fail it instead of indexing outside the table.
void CountFight(FightTable* fights, ChessID attacker, ChessID defender) {
    if (fights == nullptr) return;
    const auto a = static_cast<unsigned>(attacker);
    const auto d = static_cast<unsigned>(defender);
    if (a < 13 && d < 13) ++(*fights)[a][d];
}

// The share k of n with its Wilson interval, in percent: 50 of 100 gives 50.00 % with 40.38 to
// 59.62. With n of 0 there is no share, and a dash is printed.
std::string Percent(std::int64_t k, std::int64_t n) {
    char text[96];
    if (n == 0) return "     -";
    const auto ci = WilsonInterval(k, n);
    std::snprintf(text, sizeof text, "%6.2f %%  [%6.2f, %6.2f]",
                  n ? 100.0 * double(k) / double(n) : 0.0, 100.0 * ci[0], 100.0 * ci[1]);
    return text;
}

// The position in the list is the ChessID's number, with 0 for no kind, so the order must follow
// that enum.
const char* ShortKind(int id) {
    static const char* names[13] = {"-",    "工兵", "排长", "连长", "营长", "团长", "旅长",
                                    "师长", "军长", "司令", "军旗", "地雷", "炸弹"};
    return id >= 0 && id < 13 ? names[id] : "?";
}

}  // namespace

std::string_view WinnerName(Winner winner) {
    switch (winner) {
        case Winner::Player:
            return "player";
        case Winner::Opponent:
            return "opponent";
        case Winner::None:
            break;
    }
    return "none";
}

// The skill matters only when the end is MatchEnd::Skill; for the other ends it is ignored.
std::string EndName(MatchEnd end, SkillType skill) {
    switch (end) {
        case MatchEnd::Cap:
            return "cap";
        case MatchEnd::Move:
            return "move";
        case MatchEnd::SkillPieceMove:
            return "skill-piece";
        case MatchEnd::Skill:
            return std::string(SkillTypeName(skill));
        case MatchEnd::Stuck:
            break;
    }
    return "stuck";
}

// The run's seed is mixed before the index is added, so runs with neighbouring seeds do not share
// shifted series of matches. Within one run, different indices give different seeds because both
// the addition and the mixing are one to one.
std::uint64_t MatchSeed(std::uint64_t seed, int index) {
    return SplitMix(SplitMix(seed) + static_cast<std::uint64_t>(index));
}

// Wilson score interval at 95 %, which stays useful for small n and for shares near 0 or 1: 0 of
// 10 gives 0 to about 0.278, where the plain normal formula would give zero width.
std::array<double, 2> WilsonInterval(std::int64_t k, std::int64_t n) {
    if (n <= 0) return {0.0, 0.0};
    const double z = 1.959963984540054;
    const double p = double(k) / double(n);
    const double denom = 1 + z * z / double(n);
    const double centre = (p + z * z / (2 * double(n))) / denom;
    const double half =
        z * std::sqrt(p * (1 - p) / double(n) + z * z / (4.0 * double(n) * double(n))) / denom;
    // Rounding can push a bound just past 0 or 1, hence the clamps.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Plays one match to its end or to the move cap. The draws come from streams seeded by matchSeed,
// so a change in the number or order of draws alters what a given seed plays.
MatchSummary PlayMatch(const SelfPlayOptions& options, std::uint64_t matchSeed,
                       FightTable* fights) {
    MatchSummary out;
    out.seed = matchSeed;
    // The rules' draws (openings, skills) and each decider's own stream, so
    // a level's thinking never moves the draws of the match.
    rules::SeededRandom match(matchSeed);
    // Different constants are mixed in so that the two seats get separate streams even when both
    // play the same level.
    rules::SeededRandom deciders[2] = {rules::SeededRandom(SplitMix(matchSeed ^ 0x5e1f)),
                                       rules::SeededRandom(SplitMix(matchSeed ^ 0x0ff0))};
    const Level levels[2] = {options.player, options.opponent};

    BoardState state;
    if (!options.layouts.empty()) {
        const int last = static_cast<int>(options.layouts.size()) - 1;
        const rules::SideLayout& self =
            options.layouts[static_cast<std::size_t>(match.Int(0, last))];
        // A second draw from the same list, so both sides may get the same layout. Without layouts
        // the default BoardState is played.
        const rules::SideLayout& enemy =
            options.layouts[static_cast<std::size_t>(match.Int(0, last))];
        state = BoardState::FromLayouts(self, enemy);
    }
    // Only a thinking level needs to follow the match: the uniform choice
    // reads nothing but its own pieces and where the others stand.
    std::optional<Observer> observers[2];
    // Index 0 stands for Self here, while the loop below indexes by rules::SideIndex; levels,
    // deciders and observers rely on the two agreeing.
    for (int i = 0; i < 2; ++i) {
        if (levels[i] != Level::Random) {
            observers[i].emplace(state, i == 0 ? ChessSide::Self : ChessSide::Enemy, StandardArmy(),
                                 options.skills);
        }
    }

    // Pieces a skill puts on the board get numbers past the opening's.
    const std::uint16_t openingUids = state.NextUid();
    rules::SkillChanges changes;
    // The cap counts the moves of both sides together, not rounds.
    while (out.moves < options.moveCap) {
        const ChessSide side = state.roundSide;
        const int index = rules::SideIndex(side);
        // The observer is dereferenced only for a level other than Random, the same condition
        // under which it was created above.
        const rules::Move move =
            levels[index] == Level::Random
                ? rules::RandomMove(state, side, deciders[index])
                : Decide(levels[index], observers[index]->Get(), deciders[index]);
        if (!move) {
            // Cannot happen after a sound end-of-turn test; the side loses.
            out.winner = side == ChessSide::Self ? Winner::Opponent : Winner::Player;
            out.end = MatchEnd::Stuck;
            break;
        }
        const rules::MoveResult result = rules::ApplyMove(state, move.from, move.to);
        ++out.moves;
        // Taken before the skill runs, so that a flag lost to the move can be told from one lost
        // to the skill.
        const bool flagTaken = state.FlagDied(ChessSide::Self) || state.FlagDied(ChessSide::Enemy);
        // A provisional reason, written anew after each move. With no flag taken it says Stuck,
        // which stands only if the end-of-turn test then ends the match without a skill having
        // taken a flag; otherwise Skill or Cap replaces it below.
        out.end = !flagTaken                        ? MatchEnd::Stuck
                  : result.mover.uid >= openingUids ? MatchEnd::SkillPieceMove
                                                    : MatchEnd::Move;
        if (result.fought) {
            ++out.fights;
            CountFight(fights, result.mover.id, result.defender.id);
        }
        // Must come before the skill is applied: SeeMove expects the position right after the
        // move, and ApplySkill changes the same state. Both observers are told of both sides'
        // moves.
        for (auto& observer : observers) {
            if (observer) observer->SeeMove(result, state);
        }
        if (options.skills) {
            const bool haveKill = state.killPoint != rules::kNoPoint;
            SkillType skill;
            int level;
            if (side == ChessSide::Self) {
                // Self picks evenly among three offered cards, while the other side is dealt a
                // single skill. Both use the match's stream, not the decider's.
                const auto cards = OfferedSkills(haveKill, match);
                skill = cards[static_cast<unsigned>(match.Int(0, 2))];
                level = options.playerLevels[static_cast<unsigned>(skill)];
            } else {
                skill = rules::DrawEnemySkill(haveKill, match);
                level = options.opponentLevels[static_cast<unsigned>(skill)];
            }
            // The list is reused from turn to turn, so it is emptied to keep an earlier skill's
            // changes from being counted or shown again.
            changes.size = 0;
            rules::ApplySkill(state, skill, level, side, match, changes);
            // The skill is used even after a move that took a flag; the end then stays credited to
            // the move.
            if (!flagTaken &&
                (state.FlagDied(ChessSide::Self) || state.FlagDied(ChessSide::Enemy))) {
                out.end = MatchEnd::Skill;
                out.endSkill = skill;
            }
            ++out.uses[static_cast<unsigned>(index)][static_cast<unsigned>(skill)];
            // Fights caused by a skill go into the table but not into out.fights, which counts
            // only fights begun by a move. The table's sum can therefore exceed the matches' fight
            // counts.
            for (const rules::BoardChange& change : changes) {
                if (change.kind == rules::BoardChange::Kind::Fight)
                    CountFight(fights, change.piece.id, change.other.id);
            }
            for (auto& observer : observers) {
                if (observer) observer->SeeSkill(side, skill, changes, state);
            }
        }
        const rules::TurnEnd end = rules::EndOfTurn(state);
        for (auto& observer : observers) {
            if (observer) observer->SeeTurn(state);
        }
        // The match goes on, so Cap is noted in case the loop condition stops it here; another
        // turn overwrites it.
        if (end == rules::TurnEnd::None) out.end = MatchEnd::Cap;
        if (end == rules::TurnEnd::PlayerWins) {
            out.winner = Winner::Player;
            // Only a win by the player earns gold; the amount is drawn from 290 to 309, both
            // included.
            out.gold = match.Int(290, 309);
            break;
        }
        if (end == rules::TurnEnd::PlayerLoses) {
            out.winner = Winner::Opponent;
            break;
        }
    }
    return out;
}

// The progress callback runs only on the calling thread, so it needs no locking of its own. It may
// receive the same count more than once.
SelfPlayResult RunSelfPlay(const SelfPlayOptions& options,
                           const std::function<void(int done)>& progress) {
    SelfPlayResult result;
    result.options = options;
    const int n = std::max(0, options.matches);
    result.matches.resize(static_cast<std::size_t>(n));
    // At least one job and no more jobs than matches: 8 jobs for 3 matches become 3, and no
    // matches still leave one job.
    const int jobs = std::clamp(options.jobs, 1, std::max(1, n));
    // One table per job, so that counting fights needs no lock.
    std::vector<FightTable> fights(static_cast<std::size_t>(jobs));
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    // Reports about 200 times in a single-job run: 1000 matches give a step of 5, and fewer than
    // 400 give a step of 1.
    const int step = std::max(1, n / 200);
    const auto work = [&](int job, bool report) {
        FightTable& table = fights[static_cast<std::size_t>(job)];
        // The atomic increment hands an index to one thread only. Each thread writes just the
        // slots it took, and the vector was sized beforehand, so no write moves the others'
        // results.
        for (int i = next++; i < n; i = next++) {
            result.matches[static_cast<std::size_t>(i)] =
                PlayMatch(options, MatchSeed(options.seed, i), &table);
            const int now = ++done;
            if (report && now % step == 0) progress(now);
        }
    };
    if (jobs == 1) {
        work(0, static_cast<bool>(progress));
    } else {
        std::vector<std::thread> threads;
        for (int j = 0; j < jobs; ++j) threads.emplace_back(work, j, false);
        if (progress) {
            // The calling thread only reports.
            while (done.load() < n) {
                progress(done.load());
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        // The tables and summaries may be read only after these joins, which make the threads'
        // writes visible here.
        for (std::thread& t : threads) t.join();
    }
    if (progress) progress(n);
    for (const FightTable& table : fights) {
        for (int a = 0; a < 13; ++a)
            for (int d = 0; d < 13; ++d)
                result.fights[static_cast<unsigned>(a)][static_cast<unsigned>(d)] +=
                    table[static_cast<unsigned>(a)][static_cast<unsigned>(d)];
    }
    return result;
}

std::string SelfPlayTable(const SelfPlayResult& result) {
    const SelfPlayOptions& o = result.options;
    const auto n = static_cast<std::int64_t>(result.matches.size());
    // Indexed by the number of the Winner value; the names printed below depend on None, Player,
    // Opponent being 0, 1, 2.
    std::int64_t wins[3] = {0, 0, 0};
    std::vector<int> moves;
    moves.reserve(result.matches.size());
    long long moveSum = 0;
    long long gold = 0;
    // Skill uses by side and skill, and how many of them the user won.
    std::int64_t uses[2][SkillTypeCount] = {};
    std::int64_t usesWon[2][SkillTypeCount] = {};
    for (const MatchSummary& m : result.matches) {
        ++wins[static_cast<int>(m.winner)];
        moves.push_back(m.moves);
        moveSum += m.moves;
        gold += m.gold;
        for (int s = 0; s < 2; ++s) {
            const Winner user = s == 0 ? Winner::Player : Winner::Opponent;
            for (int k = 0; k < SkillTypeCount; ++k) {
                const int u = m.uses[static_cast<unsigned>(s)][static_cast<unsigned>(k)];
                uses[s][k] += u;
                // Counts uses, not matches: a skill used three times in a won match adds three
                // here.
                if (m.winner == user) usesWon[s][k] += u;
            }
        }
    }
    std::sort(moves.begin(), moves.end());
    // Nearest-rank quantile on the sorted counts: for 10 matches, 0.5 picks the fifth value and
    // 0.95 the tenth. No matches give 0.
    const auto quantile = [&](double q) {
        if (moves.empty()) return 0;
        const auto i = static_cast<std::size_t>(std::ceil(q * double(moves.size())) - 1);
        return moves[std::min(i, moves.size() - 1)];
    };
    std::string out;
    char line[256];
    std::snprintf(
        line, sizeof line,
        "selfplay: %lld matches, player %s, opponent %s, seed %llu, skills %s, move cap %d\n",
        static_cast<long long>(n), std::string(LevelName(o.player)).c_str(),
        std::string(LevelName(o.opponent)).c_str(), static_cast<unsigned long long>(o.seed),
        o.skills ? "on" : "off", o.moveCap);
    out += line;
    out += "wins (95 % interval)\n";
    const char* names[3] = {"  none (move cap)", "  player", "  opponent"};
    for (int w : {1, 2, 0}) {
        std::snprintf(line, sizeof line, "%-18s %8lld  %s\n", names[w],
                      static_cast<long long>(wins[w]), Percent(wins[w], n).c_str());
        out += line;
    }
    std::snprintf(line, sizeof line, "moves per match: mean %.1f  median %d  p95 %d\n",
                  n ? double(moveSum) / double(n) : 0.0, quantile(0.5), quantile(0.95));
    out += line;
    out += "fights (attacker row, defender column)\n      ";
    for (int d = 1; d < 13; ++d) {
        // The names are two characters twice as wide as a digit.
        out += "     ";
        out += ShortKind(d);
    }
    out += "\n";
    for (int a = 1; a < 13; ++a) {
        out += ShortKind(a);
        out += "  ";
        for (int d = 1; d < 13; ++d) {
            std::snprintf(line, sizeof line, " %9lld",
                          static_cast<long long>(
                              result.fights[static_cast<unsigned>(a)][static_cast<unsigned>(d)]));
            out += line;
        }
        out += "\n";
    }
    if (o.skills) {
        out +=
            "skills              player uses  user wins                   opponent uses  user "
            "wins\n";
        for (int k = 0; k < SkillTypeCount; ++k) {
            std::snprintf(
                line, sizeof line, "  %-16s %12lld  %s  %12lld  %s\n",
                std::string(SkillTypeName(static_cast<SkillType>(k))).c_str(),
                static_cast<long long>(uses[0][k]), Percent(usesWon[0][k], uses[0][k]).c_str(),
                static_cast<long long>(uses[1][k]), Percent(usesWon[1][k], uses[1][k]).c_str());
            out += line;
        }
    }
    std::snprintf(line, sizeof line,
                  "gold the player earned: %lld (%.1f per match, before doubling)\n", gold,
                  n ? double(gold) / double(n) : 0.0);
    out += line;
    return out;
}

// Lines follow match index, whichever thread played them. The seed column holds the match's own
// seed, to be given to PlayMatch directly with the same options, not passed through MatchSeed
// again.
void WriteSelfPlayCsv(const SelfPlayResult& result, std::ostream& out) {
    out << "seed,winner,moves,fights,gold,end\n";
    for (const MatchSummary& m : result.matches) {
        out << m.seed << ',' << WinnerName(m.winner) << ',' << m.moves << ',' << m.fights << ','
            << m.gold << ',' << EndName(m.end, m.endSkill) << '\n';
    }
}

}  // namespace ai
