#include "battle/ai/Policy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "battle/ai/HardLevel.h"
#include "battle/ai/Ismcts.h"
#include "battle/ai/Pieces.h"

namespace ai {
namespace {

using rules::BoardState;
using rules::kPoints;
using rules::Mask;
using rules::Move;
using rules::Piece;
using rules::PointList;

constexpr int kWin = 1'000'000;

// The classic 困难's terms (with the skills 困难 and 大师 score in their own
// files).
using Weights = ScoreTerms;
constexpr Weights kHardWeights{3, 20, 40, 3, 0};

int Score(const BoardState& state, ChessSide side, const Weights& w);

// The score for side after a move by the side to move, ending the turn as
// the rules do: a side that cannot move loses.
int Terminal(const BoardState& state, ChessSide side, bool& over) {
    over = true;
    const ChessSide other = rules::OtherSide(side);
    if (state.FlagDied(other)) return kWin;
    if (state.FlagDied(side)) return -kWin;
    over = false;
    return 0;
}

// Two-sided search over captures: the side to move may also stand (make a
// quiet move, which the static score stands for), so a line is only as bad
// as its best capture or standing.
int Quiesce(const BoardState& state, ChessSide me, ChessSide toMove, int depth, int alpha, int beta,
            const Weights& w) {
    bool over = false;
    const int terminal = Terminal(state, me, over);
    if (over) return terminal;
    const int stand = Score(state, me, w);
    if (depth == 0) return stand;
    const bool maximizing = toMove == me;
    if (maximizing) {
        if (stand >= beta) return stand;
        alpha = std::max(alpha, stand);
    } else {
        if (stand <= alpha) return stand;
        beta = std::min(beta, stand);
    }
    MoveList captures;
    MovesOf(state, toMove, captures, true);
    int best = stand;
    for (int i = 0; i < captures.size; ++i) {
        BoardState next = state;
        rules::ApplyMove(next, captures.moves[static_cast<unsigned>(i)].from,
                         captures.moves[static_cast<unsigned>(i)].to);
        const int score = Quiesce(next, me, rules::OtherSide(toMove), depth - 1, alpha, beta, w);
        if (maximizing) {
            best = std::max(best, score);
            alpha = std::max(alpha, score);
        } else {
            best = std::min(best, score);
            beta = std::min(beta, score);
        }
        if (alpha >= beta) break;
    }
    return best;
}

Move RandomFrom(const Observation& obs, rules::RandomSource& random) {
    return rules::RandomMove(Skeleton(obs), obs.me, random);
}

bool Known(const SeenPiece& seen) { return std::popcount(static_cast<unsigned>(seen.kinds)) == 1; }
ChessID KindOf(const SeenPiece& seen) { return static_cast<ChessID>(std::countr_zero(seen.kinds)); }

Move Greedy(const Observation& obs, rules::RandomSource& random) {
    const BoardState state = Skeleton(obs);
    const PointList pieces = rules::MovablePieces(state, obs.me);
    if (pieces.empty()) return {};
    // The best sure win on a piece of known kind.
    Move best;
    int bestGain = 0;
    for (int from : pieces) {
        const ChessID mine = state.At(from).id;
        for (int to : rules::Reach(state, from)) {
            const SeenPiece& seen = obs.other[static_cast<unsigned>(to)];
            if (seen.uid == 0 || !Known(seen)) continue;
            const ChessID theirs = KindOf(seen);
            const rules::FightResult fight = rules::Fight(mine, theirs);
            if (fight.right != ChessState::Die) continue;
            const int gain =
                theirs == ChessID::JunQi
                    ? kWin
                    : Value(theirs) - (fight.left == ChessState::Die ? Value(mine) : 0);
            if (gain > bestGain) {
                bestGain = gain;
                best = {from, to};
            }
        }
    }
    if (best) return best;
    // A piece next to a known stronger one steps where that one cannot reach.
    for (int from : pieces) {
        const ChessID mine = state.At(from).id;
        bool threatened = false;
        Mask danger = 0;
        for (Mask m = rules::BoardGraph::Get()[from].neighbours; m != 0; m &= m - 1) {
            const int p = std::countr_zero(m);
            const SeenPiece& seen = obs.other[static_cast<unsigned>(p)];
            if (seen.uid == 0 || !Known(seen)) continue;
            const ChessID theirs = KindOf(seen);
            if (rules::Fight(theirs, mine).right == ChessState::Die &&
                (Ranked(theirs) || theirs == ChessID::ZhaDan)) {
                threatened = true;
                danger |= rules::BoardGraph::Get()[p].neighbours | rules::Bit(p);
            }
        }
        if (!threatened) continue;
        for (int to : rules::Reach(state, from)) {
            if (!(danger & rules::Bit(to)) && obs.other[static_cast<unsigned>(to)].uid == 0)
                return {from, to};
        }
    }
    return RandomFrom(obs, random);
}

// Determinized search: for each sample, every own move is scored by the
// capture search after it; the move of the highest sum wins, a small random
// term breaking ties so the same position is not always answered alike.
Move Search(const Observation& obs, rules::RandomSource& random, int samples, int depth,
            const Weights& w) {
    const BoardState skeleton = Skeleton(obs);
    MoveList moves;
    MovesOf(skeleton, obs.me, moves, false);
    if (moves.size == 0) return {};
    if (moves.size == 1) return moves.moves[0];
    std::array<long long, 400> total{};
    const ChessSide other = rules::OtherSide(obs.me);
    for (int s = 0; s < samples; ++s) {
        const BoardState sample = Determinize(obs, random);
        for (int i = 0; i < moves.size; ++i) {
            BoardState next = sample;
            rules::ApplyMove(next, moves.moves[static_cast<unsigned>(i)].from,
                             moves.moves[static_cast<unsigned>(i)].to);
            total[static_cast<unsigned>(i)] +=
                Quiesce(next, obs.me, other, depth, -kWin - 1, kWin + 1, w);
        }
    }
    int best = 0;
    long long bestScore = 0;
    for (int i = 0; i < moves.size; ++i) {
        const long long score = total[static_cast<unsigned>(i)] * 8 + random.Int(0, 7 * samples);
        if (i == 0 || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return moves.moves[static_cast<unsigned>(best)];
}

int Score(const BoardState& state, ChessSide side, const Weights& w) {
    return PositionScore(state, side, w);
}

}  // namespace

// By the order of Level.
constexpr std::array<std::string_view, 4> kLevelNames{"random", "greedy", "hard", "master"};

std::string_view LevelName(Level level) {
    const auto at = static_cast<std::size_t>(level);
    return at < kLevelNames.size() ? kLevelNames[at] : kLevelNames[0];
}

std::optional<Level> ParseLevel(std::string_view name) {
    for (std::size_t at = 0; at < kLevelNames.size(); ++at) {
        if (kLevelNames[at] == name) return static_cast<Level>(at);
    }
    return std::nullopt;
}

int Evaluate(const BoardState& state, ChessSide side) { return Score(state, side, kHardWeights); }

Move Decide(Level level, const Observation& obs, rules::RandomSource& random) {
    switch (level) {
        case Level::Random:
            return RandomFrom(obs, random);
        case Level::Greedy:
            return Greedy(obs, random);
        case Level::Hard:
            // Without skills nothing lands beside the flag: the plain search.
            return obs.skills ? DecideHard(obs, random) : Search(obs, random, 6, 1, kHardWeights);
        case Level::Master:
            return InfoSetSearch(obs, random, MasterOptions(obs));
    }
    return RandomFrom(obs, random);
}

}  // namespace ai
