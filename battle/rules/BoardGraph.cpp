#include "battle/rules/BoardGraph.h"

#include <bit>

namespace rules {

// The table is built by the compiler; these hold it to its shape.
static_assert(std::popcount(kBoardGraph.railwayMask) == 32);
static_assert(std::popcount(kBoardGraph.headquartersMask) == 4);
static_assert(std::popcount(kBoardGraph.safeCampMask) == 10);

// The shifts of Dilate make exactly the links of the table.
constexpr bool DilateMatchesLinks() {
    for (int p = 0; p < kPoints; ++p) {
        if (Dilate(Bit(p), kBoardGraph.safeCampMask) != kBoardGraph[p].neighbours) return false;
    }
    return true;
}
static_assert(DilateMatchesLinks());

}  // namespace rules
