#pragma once
// Whole matches between two deciders on the rule core alone, skills drawn as
// the game draws them, for measuring the levels and balancing the skills.
// Each match is fixed by its own seed, derived from the run's seed and its
// number, so a run gives the same figures whatever number of threads plays
// it.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "battle/ai/Policy.h"
#include "battle/rules/BoardState.h"
#include "battle/rules/SkillType.h"

namespace ai {

struct SelfPlayOptions {
    int matches = 1;
    Level player = Level::Random;
    Level opponent = Level::Random;
    std::uint64_t seed = 1;
    int jobs = 1;
    bool skills = true;
    // A match that reaches this many moves (both sides) ends without a winner.
    int moveCap = 1000;
    // The openings drawn from, each side its own (the game's layout table).
    std::vector<rules::SideLayout> layouts;
    std::array<int, SkillTypeCount> playerLevels{1, 1, 1, 1, 1, 1, 1, 1};
    std::array<int, SkillTypeCount> opponentLevels{1, 1, 1, 1, 1, 1, 1, 1};
};

enum class Winner : std::uint8_t { None = 0, Player = 1, Opponent = 2 };
std::string_view WinnerName(Winner winner);  // "none", "player", "opponent"

// How a match ended: a move took a flag (made by a piece of the opening or by
// one a skill put or copied onto the board), a skill's own effect killed one (which
// skill is in MatchSummary::endSkill), a side could not move, or the cap.
enum class MatchEnd : std::uint8_t { Cap = 0, Move, SkillPieceMove, Skill, Stuck };
// "cap", "move", "skill-piece", the skill's name, "stuck".
std::string EndName(MatchEnd end, SkillType skill);

// Fights by the attacker's and the defender's kind (ChessID).
using FightTable = std::array<std::array<std::int64_t, 13>, 13>;

struct MatchSummary {
    std::uint64_t seed = 0;
    Winner winner = Winner::None;
    std::int32_t moves = 0;
    std::int32_t fights = 0;
    std::int32_t gold = 0;  // the win page's reward when the player won
    MatchEnd end = MatchEnd::Cap;
    SkillType endSkill = SkillType::GaoCengJianDie;  // with MatchEnd::Skill
    // Skill uses by side (0 the player, 1 the opponent) and skill.
    std::array<std::array<std::uint16_t, SkillTypeCount>, 2> uses{};
};

struct SelfPlayResult {
    SelfPlayOptions options;
    std::vector<MatchSummary> matches;  // in match order
    FightTable fights{};
};

// The seed of match `index` of a run seeded with `seed`.
std::uint64_t MatchSeed(std::uint64_t seed, int index);

// One match from its seed; fights are added to `fights` when given.
MatchSummary PlayMatch(const SelfPlayOptions& options, std::uint64_t matchSeed,
                       FightTable* fights = nullptr);

// The whole run on options.jobs threads; progress(done) is called now and
// then from the calling thread.
SelfPlayResult RunSelfPlay(const SelfPlayOptions& options,
                           const std::function<void(int done)>& progress = {});

// The figures as a table: wins of each side with a 95 % interval, matches
// ended by the move cap, moves per match, fights by pair of kinds, each
// skill's uses and the win rate of its user, the gold earned.
std::string SelfPlayTable(const SelfPlayResult& result);
// One row per match: seed,winner,moves,fights,gold after a header line.
void WriteSelfPlayCsv(const SelfPlayResult& result, std::ostream& out);

// The 95 % Wilson interval of k successes in n, as fractions.
std::array<double, 2> WilsonInterval(std::int64_t k, std::int64_t n);

}  // namespace ai
