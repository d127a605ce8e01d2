#include "battle/ai/Policy.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "battle/ai/HardLevel.h"
#include "battle/ai/Ismcts.h"

namespace ai {
namespace {

using rules::BoardState;
using rules::kPoints;
using rules::Mask;
using rules::Move;
using rules::Piece;
using rules::PointList;

constexpr int kWin = 1'000'000;

// Terms of the static score beyond material. 大师 does not reward coming
// forward for its own sake (it spreads the pieces thin and shows them) and
// keeps pieces beside its flag: measured in self-play against 困难.
struct Weights {
    int advance;  // per row a ranked piece or bomb has come
    int near;     // per step closer than radius + 1 to the other side's flag
    int threat;   // the same for the other side's pieces near one's own flag
    int radius;
    int guard;  // per own piece next to one's own flag
};
constexpr Weights kHardWeights{3, 20, 40, 3, 0};
constexpr Weights kMasterWeights{0, 20, 40, 3, 60};

int Score(const BoardState& state, ChessSide side, const Weights& w);

// Worth of a piece in tenths of a platoon leader.
constexpr int Value(ChessID id) {
    switch (id) {
        case ChessID::GongBing:
            return 25;
        case ChessID::PaiZhang:
            return 10;
        case ChessID::LianZhang:
            return 15;
        case ChessID::YingZhang:
            return 20;
        case ChessID::TuanZhang:
            return 30;
        case ChessID::LvZhang:
            return 42;
        case ChessID::ShiZhang:
            return 60;
        case ChessID::JunZhang:
            return 80;
        case ChessID::SiLing:
            return 100;
        case ChessID::ZhaDan:
            return 50;
        case ChessID::DiLei:
            return 30;
        default:
            return 0;
    }
}

bool Ranked(ChessID id) { return id >= ChessID::GongBing && id <= ChessID::SiLing; }

// Rows a side's piece has come towards the other side's back row (0-11).
int Advance(ChessSide side, int point) {
    const int y = point / rules::kWidth;
    return side == ChessSide::Self ? rules::kHeight - 1 - y : y;
}

int Distance(int a, int b) {
    const ChessPos pa = rules::PosOf(a);
    const ChessPos pb = rules::PosOf(b);
    return std::abs(pa.x - pb.x) + std::abs(pa.y - pb.y);
}

// All moves of side, in grid order of the pieces, then reach order.
struct MoveList {
    std::array<Move, 400> moves{};
    int size = 0;
};

void MovesOf(const BoardState& state, ChessSide side, MoveList& out, bool capturesOnly) {
    out.size = 0;
    const PointList pieces = rules::MovablePieces(state, side);
    const ChessSide other = rules::OtherSide(side);
    for (int from : pieces) {
        const PointList reach = rules::Reach(state, from);
        for (int to : reach) {
            if (capturesOnly && state.At(to).side != other) continue;
            if (out.size < static_cast<int>(out.moves.size()))
                out.moves[static_cast<unsigned>(out.size++)] = {from, to};
        }
    }
}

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
    const ChessSide other = rules::OtherSide(side);
    const int ownFlag = state.Flag(side).point;
    const int otherFlag = state.Flag(other).point;
    int score = 0;
    for (Mask m = state.Occupied(); m != 0; m &= m - 1) {
        const int p = std::countr_zero(m);
        const Piece& piece = state.At(p);
        const bool mine = piece.side == side;
        int v = Value(piece.id) * 10;
        if (Ranked(piece.id) || piece.id == ChessID::ZhaDan) {
            // Coming forward, and near the other side's flag, counts.
            v += Advance(piece.side, p) * w.advance;
            const int flag = mine ? otherFlag : ownFlag;
            if (flag >= 0) {
                const int d = Distance(p, flag);
                if (d <= w.radius) v += (w.radius + 1 - d) * (mine ? w.near : w.threat);
            }
            if (mine && ownFlag >= 0 && Distance(p, ownFlag) == 1) v += w.guard;
        }
        score += mine ? v : -v;
    }
    return score;
}

}  // namespace

std::string_view LevelName(Level level) {
    switch (level) {
        case Level::Random:
            return "random";
        case Level::Greedy:
            return "greedy";
        case Level::Hard:
            return "hard";
        case Level::Master:
            return "master";
    }
    return "random";
}

std::optional<Level> ParseLevel(std::string_view name) {
    for (Level level : {Level::Random, Level::Greedy, Level::Hard, Level::Master}) {
        if (LevelName(level) == name) return level;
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
