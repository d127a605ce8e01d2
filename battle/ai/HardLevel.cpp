#include "battle/ai/HardLevel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "battle/ai/Pieces.h"

namespace ai {
namespace {

using rules::BoardState;
using rules::Mask;
using rules::Move;
using rules::Piece;
using rules::PointList;

constexpr int kWin = 1'000'000;

// Measured in self-play against random and greedy with the skills: more
// samples, or more weight on the other side's best capture, did no better.
struct Params {
    int samples = 16;
    int greedyShare = 50;  // percent of the answer taken as the best capture
    int advance = 0;       // per row a ranked piece or bomb has come
    int nearWeight = 100;  // per step closer than radius + 1 to the other flag
    int threat = 40;       // the same for the other side's pieces near one's own
    int radius = 6;
    int coverFull = 4000;  // a bomb or commander-in-chief a step from a flag neighbour
    int coverPart = 2500;  // a general there (it cannot take a dropped commander)
};

const Params& P() {
    static constexpr Params p;
    return p;
}

// How well side could strike a piece that a skill turns or drops beside its
// flag before that piece moves in.
int Cover(const BoardState& state, ChessSide side, int flag) {
    const Params& p = P();
    if (flag < 0 || (p.coverFull == 0 && p.coverPart == 0)) return 0;
    const rules::BoardGraph& graph = rules::BoardGraph::Get();
    int cover = 0;
    for (Mask m = graph[flag].neighbours; m != 0; m &= m - 1) {
        const int n = std::countr_zero(m);
        int best = 0;
        for (Mask q = graph[n].neighbours; q != 0; q &= q - 1) {
            const int at = std::countr_zero(q);
            const Piece& piece = state.At(at);
            if (piece.side != side || graph[at].isCampPoint) continue;
            if (piece.id == ChessID::ZhaDan || piece.id == ChessID::SiLing)
                best = std::max(best, p.coverFull);
            else if (piece.id == ChessID::JunZhang)
                best = std::max(best, p.coverPart);
        }
        cover += best;
    }
    return cover;
}

}  // namespace

int HardScore(const BoardState& state, ChessSide side) {
    const Params& w = P();
    const int ownFlag = state.Flag(side).point;
    const int score =
        PositionScore(state, side, {w.advance, w.nearWeight, w.threat, w.radius, /*guard*/ 0});
    return score + Cover(state, side, state.FlagDied(side) ? -1 : ownFlag);
}

namespace {

int Terminal(const BoardState& state, ChessSide me, bool& over) {
    over = true;
    if (state.FlagDied(rules::OtherSide(me))) return kWin;
    if (state.FlagDied(me)) return -kWin;
    over = false;
    return 0;
}

// The other side's answer on a full position: its best capture (or a quiet
// move, which the static score stands for) blended with the mean over a
// uniform choice of piece and point, quiet points counted at the static score.
long long Answer(const BoardState& state, ChessSide me) {
    const ChessSide other = rules::OtherSide(me);
    const int stand = HardScore(state, me);
    int worst = stand;
    double mean = 0;
    const PointList pieces = rules::MovablePieces(state, other);
    if (pieces.empty()) return stand;
    for (int from : pieces) {
        const PointList reach = rules::Reach(state, from);
        double sum = 0;
        for (int to : reach) {
            if (state.At(to).side != me) {
                sum += stand;
                continue;
            }
            BoardState next = state;
            rules::ApplyMove(next, from, to);
            bool over = false;
            int score = Terminal(next, me, over);
            if (!over) score = HardScore(next, me);
            worst = std::min(worst, score);
            sum += score;
        }
        mean += sum / reach.size;
    }
    mean /= pieces.size;
    const int g = P().greedyShare;
    return static_cast<long long>((g * static_cast<double>(worst) + (100 - g) * mean) / 100.0);
}

}  // namespace

Move DecideHard(const Observation& obs, rules::RandomSource& random) {
    const BoardState skeleton = Skeleton(obs);
    MoveList moves;
    MovesOf(skeleton, obs.me, moves);
    if (moves.size == 0) return {};
    if (moves.size == 1) return moves.moves[0];
    const int samples = P().samples;
    std::array<long long, 400> total{};
    for (int s = 0; s < samples; ++s) {
        const BoardState sample = Determinize(obs, random);
        for (int i = 0; i < moves.size; ++i) {
            BoardState next = sample;
            const Move& m = moves.moves[static_cast<unsigned>(i)];
            rules::ApplyMove(next, m.from, m.to);
            bool over = false;
            const int terminal = Terminal(next, obs.me, over);
            total[static_cast<unsigned>(i)] += over ? terminal : Answer(next, obs.me);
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

}  // namespace ai
