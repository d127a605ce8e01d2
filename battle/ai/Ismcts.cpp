#include "battle/ai/Ismcts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "battle/ai/HardLevel.h"
#include "battle/ai/Pieces.h"

namespace ai {
namespace {

using rules::BoardState;
using rules::kPoints;
using rules::Mask;
using rules::Move;
using rules::Piece;

// A position built from an observation numbers its pieces 1.. in point
// order, so a number names the same piece in every sample.
constexpr int kMaxUid = 64;

bool Single(KindSet kinds) { return std::popcount(static_cast<unsigned>(kinds)) == 1; }

// Material, the flags' neighbourhoods and the guard beside the own flag.
int Evaluate(const BoardState& state, ChessSide side, int guard) {
    return PositionScore(state, side,
                         {/*advance*/ 0, /*near*/ 20, /*threat*/ 40, /*radius*/ 3, guard});
}

// What the search counts, fixed for one decision.
struct Terms {
    ChessSide me = ChessSide::Enemy;
    int flag = 0;
    int guard = 0;
    bool cover = false;
    int uniform = 0;
};

int Score(const BoardState& state, ChessSide side, const Terms& terms) {
    return terms.cover ? HardScore(state, side) : Evaluate(state, side, terms.guard);
}

// Two-sided search over captures: the side to move may also stand (make a
// quiet move, which the static score stands for).
int Quiesce(const BoardState& state, const Terms& terms, ChessSide toMove, int depth, int alpha,
            int beta) {
    const ChessSide me = terms.me;
    if (state.FlagDied(rules::OtherSide(me))) return terms.flag;
    if (state.FlagDied(me)) return -terms.flag;
    const int stand = Score(state, me, terms);
    if (depth == 0) return stand;
    const bool maximizing = toMove == me;
    if (maximizing) {
        if (stand >= beta) return stand;
        alpha = std::max(alpha, stand);
    } else {
        if (stand <= alpha) return stand;
        beta = std::min(beta, stand);
    }
    int best = stand;
    const Mask targets = state.Occupied(rules::OtherSide(toMove));
    for (Mask pieces = rules::MovableMask(state, toMove); pieces != 0; pieces &= pieces - 1) {
        const int from = std::countr_zero(pieces);
        for (Mask m = rules::ReachMask(state, from) & targets; m != 0; m &= m - 1) {
            BoardState next = state;
            rules::ApplyMove(next, from, std::countr_zero(m));
            const int score =
                Quiesce(next, terms, rules::OtherSide(toMove), depth - 1, alpha, beta);
            if (maximizing) {
                best = std::max(best, score);
                alpha = std::max(alpha, score);
            } else {
                best = std::min(best, score);
                beta = std::min(beta, score);
            }
            if (alpha >= beta) return best;
        }
    }
    return best;
}

// What the other side may believe of our pieces in one sample: a kind for
// every own piece it was not shown, drawn from the kinds it has not seen
// (the flag among the pieces that may be it, pieces that moved first to the
// movable kinds), by number.
struct Belief {
    std::array<ChessID, kMaxUid> kind{};  // None: it knows the true kind
    std::array<bool, kMaxUid> still{};    // may be a flag or a landmine for it
};

Belief DrawBelief(const Observation& obs, const BoardState& skeleton, rules::RandomSource& random) {
    Belief belief;
    std::array<int, kKindSlots> pool{};
    std::array<std::int8_t, kPoints> hidden{};
    int n = 0;
    for (int p = 0; p < kPoints; ++p) {
        const Piece& own = obs.own[static_cast<unsigned>(p)];
        if (!own || Single(obs.ownSeen[static_cast<unsigned>(p)])) continue;
        if (skeleton.At(p).uid >= kMaxUid) continue;
        ++pool[static_cast<unsigned>(own.id)];
        hidden[static_cast<unsigned>(n++)] = static_cast<std::int8_t>(p);
    }
    const auto draw = [&](KindSet allowed) { return DrawFromPool(pool, allowed, random); };
    std::array<ChessID, kPoints> kinds{};
    if (pool[static_cast<unsigned>(ChessID::JunQi)] > 0) {
        std::array<std::int8_t, kPoints> candidates{};
        int c = 0;
        for (int i = 0; i < n; ++i) {
            const int p = hidden[static_cast<unsigned>(i)];
            if (obs.ownSeen[static_cast<unsigned>(p)] & KindBit(ChessID::JunQi))
                candidates[static_cast<unsigned>(c++)] = static_cast<std::int8_t>(p);
        }
        if (c > 0) {
            kinds[static_cast<unsigned>(candidates[static_cast<unsigned>(random.Int(0, c - 1))])] =
                ChessID::JunQi;
            --pool[static_cast<unsigned>(ChessID::JunQi)];
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            const int p = hidden[static_cast<unsigned>(i)];
            const KindSet seen = obs.ownSeen[static_cast<unsigned>(p)];
            if (kinds[static_cast<unsigned>(p)] != ChessID::None) continue;
            const bool constrained = (seen & kImmobileKinds) == 0;
            if (constrained != (pass == 0)) continue;
            ChessID id = draw(static_cast<KindSet>(seen & ~KindBit(ChessID::JunQi)));
            if (id == ChessID::None)
                id = draw(static_cast<KindSet>(kAnyKind & ~KindBit(ChessID::JunQi)));
            if (id == ChessID::None) id = obs.own[static_cast<unsigned>(p)].id;
            kinds[static_cast<unsigned>(p)] = id;
        }
    }
    for (int i = 0; i < n; ++i) {
        const int p = hidden[static_cast<unsigned>(i)];
        belief.kind[skeleton.At(p).uid] = kinds[static_cast<unsigned>(p)];
        belief.still[skeleton.At(p).uid] =
            (obs.ownSeen[static_cast<unsigned>(p)] & kImmobileKinds) != 0;
    }
    return belief;
}

// The position as the other side may see it: our pieces it was not shown
// carry the believed kinds (a piece that has just fought is shown).
BoardState Believed(const BoardState& state, ChessSide me, Belief belief, std::uint64_t shown,
                    std::uint16_t mover) {
    // The piece that has just moved is, for the other side, no flag and no
    // landmine: it swaps beliefs with a piece that may be one.
    if (mover < kMaxUid) {
        ChessID& mine = belief.kind[mover];
        if (mine == ChessID::JunQi || mine == ChessID::DiLei) {
            for (int u = 1; u < kMaxUid; ++u) {
                ChessID& theirs = belief.kind[static_cast<unsigned>(u)];
                if (u != mover && theirs != ChessID::None && theirs != ChessID::JunQi &&
                    theirs != ChessID::DiLei && ((shown >> u) & 1) == 0 &&
                    belief.still[static_cast<unsigned>(u)]) {
                    std::swap(mine, theirs);
                    break;
                }
            }
        }
    }
    BoardState seen = state;
    for (Mask m = state.Occupied(me); m != 0; m &= m - 1) {
        const int p = std::countr_zero(m);
        Piece piece = state.At(p);
        if (piece.uid >= kMaxUid || ((shown >> piece.uid) & 1)) continue;
        const ChessID id = belief.kind[piece.uid];
        if (id == ChessID::None || id == piece.id) continue;
        seen.Take(p);
        piece.id = id;
        seen.Put(p, piece);
        if (id == ChessID::JunQi) {
            seen.flags[static_cast<unsigned>(rules::SideIndex(me))] = {
                piece.uid, static_cast<std::int8_t>(p), true};
        }
    }
    return seen;
}

constexpr int kMaxBeliefs = 16;

// One own move in one sample: the other side answers with the capture (or
// the standing) that is best for it summed over the positions it may
// believe (with no beliefs, in the sample itself); the answer is then played
// in the sample, where our best capture follows.
int Line(const BoardState& sample, Move move, const Terms& terms, const Belief* beliefs,
         int count) {
    const ChessSide me = terms.me;
    const ChessSide other = rules::OtherSide(me);
    BoardState state = sample;
    const rules::MoveResult result = rules::ApplyMove(state, move.from, move.to);
    if (state.FlagDied(other)) return terms.flag;
    if (state.FlagDied(me)) return -terms.flag;
    // A piece that has just fought is shown.
    std::uint64_t shown = 0;
    if (result.fought && result.mover.uid < kMaxUid) shown |= std::uint64_t{1} << result.mover.uid;
    // The other side's captures; with none it can only stand.
    std::array<Move, 128> captures{};
    int n = 0;
    const Mask targets = state.Occupied(me);
    for (Mask pieces = rules::MovableMask(state, other); pieces != 0; pieces &= pieces - 1) {
        const int from = std::countr_zero(pieces);
        for (Mask m = rules::ReachMask(state, from) & targets; m != 0 && n < 128; m &= m - 1)
            captures[static_cast<unsigned>(n++)] = {from, std::countr_zero(m)};
    }
    if (n == 0) return Score(state, me, terms);
    std::array<BoardState, kMaxBeliefs> seen;
    const int views = std::clamp(count, 1, kMaxBeliefs);
    long long best = 0;
    for (int b = 0; b < views; ++b) {
        BoardState& view = seen[static_cast<unsigned>(b)];
        view = count == 0 ? state : Believed(state, me, beliefs[b], shown, result.mover.uid);
        best += Score(view, me, terms);
    }
    Move answer;
    for (int c = 0; c < n; ++c) {
        const Move capture = captures[static_cast<unsigned>(c)];
        long long score = 0;
        for (int b = 0; b < views; ++b) {
            BoardState next = seen[static_cast<unsigned>(b)];
            rules::ApplyMove(next, capture.from, capture.to);
            score += Quiesce(next, terms, me, 1, -terms.flag - 1, terms.flag + 1);
        }
        if (score < best) {
            best = score;
            answer = capture;
        }
    }
    const int stand = Score(state, me, terms);
    int chosen = stand;
    if (answer) {
        BoardState next = state;
        rules::ApplyMove(next, answer.from, answer.to);
        chosen = Quiesce(next, terms, me, 1, -terms.flag - 1, terms.flag + 1);
    }
    if (terms.uniform == 0) return chosen;
    // Blended with the mean over a uniform choice of piece and point.
    double mean = 0;
    int pieces = 0;
    for (Mask m = rules::MovableMask(state, other); m != 0; m &= m - 1) {
        const int from = std::countr_zero(m);
        const Mask reach = rules::ReachMask(state, from);
        const int size = rules::Count(reach);
        if (size == 0) continue;
        double sum = static_cast<double>(size - rules::Count(reach & targets)) * stand;
        for (Mask t = reach & targets; t != 0; t &= t - 1) {
            BoardState next = state;
            rules::ApplyMove(next, from, std::countr_zero(t));
            sum += next.FlagDied(me)      ? -terms.flag
                   : next.FlagDied(other) ? terms.flag
                                          : Score(next, me, terms);
        }
        mean += sum / size;
        ++pieces;
    }
    if (pieces == 0) return chosen;
    mean /= pieces;
    return static_cast<int>((terms.uniform * mean + (100 - terms.uniform) * chosen) / 100.0);
}

}  // namespace

BoardState BelievedPosition(const Observation& obs, rules::RandomSource& random) {
    const BoardState skeleton = Skeleton(obs);
    return Believed(skeleton, obs.me, DrawBelief(obs, skeleton, random), 0, kMaxUid);
}

InfoSetOptions MasterOptions(const Observation& obs) {
    InfoSetOptions options;
    if (obs.skills) {
        options.flag = 1'000'000;
        options.cover = true;
        options.uniform = 15;
    }
    return options;
}

Move InfoSetSearch(const Observation& obs, rules::RandomSource& random,
                   const InfoSetOptions& options) {
    const BoardState skeleton = Skeleton(obs);
    std::array<Move, 400> moves{};
    int n = 0;
    for (Mask pieces = rules::MovableMask(skeleton, obs.me); pieces != 0; pieces &= pieces - 1) {
        const int from = std::countr_zero(pieces);
        for (int to : rules::Reach(skeleton, from)) {
            if (n < static_cast<int>(moves.size())) moves[static_cast<unsigned>(n++)] = {from, to};
        }
    }
    if (n == 0) return {};
    if (n == 1) return moves[0];
    const Terms terms{obs.me, options.flag, options.guard, options.cover, options.uniform};
    const int samples = std::max(1, options.samples);
    const int count = std::clamp(options.beliefs, 0, kMaxBeliefs);
    std::array<long long, 400> total{};
    std::array<Belief, kMaxBeliefs> beliefs;
    for (int s = 0; s < samples; ++s) {
        const BoardState sample = Determinize(obs, random);
        for (int b = 0; b < count; ++b)
            beliefs[static_cast<unsigned>(b)] = DrawBelief(obs, skeleton, random);
        for (int i = 0; i < n; ++i) {
            total[static_cast<unsigned>(i)] +=
                Line(sample, moves[static_cast<unsigned>(i)], terms, beliefs.data(), count);
        }
    }
    // A small random term breaks ties, so a position is not always answered
    // alike.
    int best = 0;
    long long bestScore = 0;
    for (int i = 0; i < n; ++i) {
        const long long score = total[static_cast<unsigned>(i)] * 8 + random.Int(0, 7 * samples);
        if (i == 0 || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return moves[static_cast<unsigned>(best)];
}

}  // namespace ai
