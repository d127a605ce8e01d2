#pragma once
// What every level's search counts the same way: the worth of a piece, the
// board's distances, the moves of a side in a fixed order, and a kind drawn
// from a pool of the kinds not yet placed.
#include <array>
#include <bit>
#include <cstdlib>

#include "battle/ai/Observation.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"

namespace ai {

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

constexpr bool Ranked(ChessID id) { return id >= ChessID::GongBing && id <= ChessID::SiLing; }

// Rows a side's piece has come towards the other side's back row (0-11).
inline int Advance(ChessSide side, int point) {
    const int y = point / rules::kWidth;
    return side == ChessSide::Self ? rules::kHeight - 1 - y : y;
}

inline int Distance(int a, int b) {
    const ChessPos pa = rules::PosOf(a);
    const ChessPos pb = rules::PosOf(b);
    return std::abs(pa.x - pb.x) + std::abs(pa.y - pb.y);
}

// All moves of side, in grid order of the pieces, then reach order.
struct MoveList {
    std::array<rules::Move, 400> moves{};
    int size = 0;
};

inline void MovesOf(const rules::BoardState& state, ChessSide side, MoveList& out,
                    bool capturesOnly = false) {
    out.size = 0;
    const ChessSide other = rules::OtherSide(side);
    for (int from : rules::MovablePieces(state, side)) {
        for (int to : rules::Reach(state, from)) {
            if (capturesOnly && state.At(to).side != other) continue;
            if (out.size < static_cast<int>(out.moves.size()))
                out.moves[static_cast<unsigned>(out.size++)] = {from, to};
        }
    }
}

// Terms of a static score beyond material.
struct ScoreTerms {
    int advance;  // per row a ranked piece or bomb has come
    int near;     // per step closer than radius + 1 to the other side's flag
    int threat;   // the same for the other side's pieces near one's own flag
    int radius;
    int guard;  // per own piece next to one's own flag
};

// Material by rank, and for ranked pieces and bombs how far they have come
// and how close they stand to either flag; higher is better for side.
inline int PositionScore(const rules::BoardState& state, ChessSide side, const ScoreTerms& w) {
    const ChessSide other = rules::OtherSide(side);
    const int ownFlag = state.Flag(side).point;
    const int otherFlag = state.Flag(other).point;
    int score = 0;
    for (rules::Mask m = state.Occupied(); m != 0; m &= m - 1) {
        const int p = std::countr_zero(m);
        const rules::Piece& piece = state.At(p);
        const bool mine = piece.side == side;
        int v = Value(piece.id) * 10;
        if (Ranked(piece.id) || piece.id == ChessID::ZhaDan) {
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

// One kind of those allowed, drawn by how many of each the pool still holds
// (and taken from it); None when the pool holds none of them.
template <class Pool>
ChessID DrawFromPool(Pool& pool, KindSet allowed, rules::RandomSource& random) {
    int total = 0;
    for (int k = 1; k < kKindSlots; ++k)
        if (allowed & KindBit(static_cast<ChessID>(k))) total += pool[static_cast<unsigned>(k)];
    if (total == 0) return ChessID::None;
    int r = random.Int(0, total - 1);
    for (int k = 1; k < kKindSlots; ++k) {
        if (!(allowed & KindBit(static_cast<ChessID>(k)))) continue;
        r -= pool[static_cast<unsigned>(k)];
        if (r < 0) {
            --pool[static_cast<unsigned>(k)];
            return static_cast<ChessID>(k);
        }
    }
    return ChessID::None;
}

}  // namespace ai
