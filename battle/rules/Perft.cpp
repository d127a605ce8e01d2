/*
 * Counts the move sequences of a given length from three fixed openings and joins the counts into
 * one string that can be compared with a stored one. Perft calls itself on a copy of the board for
 * each move, and PerftFingerprint runs it at depths 1 to 3.
 */
#include "battle/rules/Perft.h"

#include <bit>

#include "battle/rules/Rules.h"

namespace rules {
namespace {

// ShiZhangXianFeng, YouYingLeiZhen and QianFengTuJi, front row first.
constexpr SideLayout kLayoutA = {{{7, 3, 9, 2, 6},
                                  {5, 0, 12, 0, 4},
                                  {1, 8, 0, 7, 3},
                                  {6, 0, 12, 0, 5},
                                  {2, 11, 4, 1, 3},
                                  {11, 10, 11, 2, 1}}};
constexpr SideLayout kLayoutB = {{{6, 9, 4, 3, 7},
                                  {3, 0, 5, 0, 12},
                                  {8, 2, 0, 1, 6},
                                  {12, 0, 7, 0, 5},
                                  {1, 4, 2, 11, 3},
                                  {2, 1, 11, 10, 11}}};
constexpr SideLayout kLayoutC = {{{9, 8, 7, 7, 3},
                                  {12, 0, 6, 0, 12},
                                  {1, 5, 0, 6, 2},
                                  {3, 0, 4, 0, 5},
                                  {2, 11, 1, 4, 11},
                                  {3, 10, 11, 1, 2}}};

}  // namespace

std::uint64_t Perft(const BoardState& state, int depth) {
    if (depth <= 0) return 1;
    std::uint64_t count = 0;
    // Clearing the lowest set bit visits the points in rising order: 10100 in binary gives point
    // 2, then point 4.
    for (Mask pieces = MovableMask(state, state.roundSide); pieces != 0; pieces &= pieces - 1) {
        const int from = std::countr_zero(pieces);
        const Mask reach = ReachMask(state, from);
        // More than a shortcut: the last move is counted without being played, so one that ends
        // the match still counts, while the loop below adds nothing for it.
        if (depth == 1) {
            count += static_cast<std::uint64_t>(Count(reach));
            continue;
        }
        for (Mask m = reach; m != 0; m &= m - 1) {
            // Each move starts from its own copy, so there is nothing to undo.
            BoardState next = state;
            ApplyMove(next, from, std::countr_zero(m));
            if (EndOfTurn(next) != TurnEnd::None) {
                continue;
            }
            count += Perft(next, depth - 1);
        }
    }
    return count;
}

std::array<BoardState, 3> PerftOpenings() {
    // Each layout serves in two openings, so changing one moves two of the three groups of counts.
    return {BoardState::FromLayouts(kLayoutA, kLayoutB),
            BoardState::FromLayouts(kLayoutB, kLayoutC),
            BoardState::FromLayouts(kLayoutC, kLayoutA)};
}

std::string PerftFingerprint() {
    std::string text = "perft";
    const char* names[] = {"a", "b", "c"};
    const auto openings = PerftOpenings();
    for (std::size_t i = 0; i < openings.size(); ++i) {
        text += std::string(" ") + names[i] + ":";
        for (int depth = 1; depth <= 3; ++depth) {
            if (depth > 1) text += "/";
            text += std::to_string(Perft(openings[i], depth));
        }
    }
    return text;
}

}  // namespace rules
