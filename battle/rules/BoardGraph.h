#pragma once
// The board's point graph as the rules see it: 60 points numbered row by row
// (index = y * 5 + x, so index order is the grid order the rules scan in),
// their railway, headquarters and safe-camp flags, and the links between
// neighbours in the board's fixed link order. Built once and shared: nothing
// changes it after construction, so any number of board states and threads
// may read it.
#include <array>
#include <cstdint>

#include "battle/rules/ChessPos.h"

namespace rules {

inline constexpr int kWidth = 5;
inline constexpr int kHeight = 12;
inline constexpr int kPoints = kWidth * kHeight;
// Rows 0-5 are the opponent's half, rows 6-11 the player's.
inline constexpr int kHalfRows = kHeight / 2;
inline constexpr std::int8_t kNoPoint = -1;

using Mask = std::uint64_t;

constexpr int IndexOf(int x, int y) { return y * kWidth + x; }
constexpr int IndexOf(const ChessPos& pos) { return IndexOf(pos.x, pos.y); }
constexpr ChessPos PosOf(int index) { return {index % kWidth, index / kWidth}; }
constexpr bool OnBoard(const ChessPos& pos) {
    return pos.x >= 0 && pos.x < kWidth && pos.y >= 0 && pos.y < kHeight;
}
constexpr Mask Bit(int index) { return Mask{1} << index; }

struct Link {
    ChessDir dir = ChessDir::None;
    std::int8_t to = kNoPoint;
};

struct PointInfo {
    ChessPos pos;
    bool isTrainPoint = false;
    bool isCampPoint = false;
    bool isShellPoint = false;
    std::uint8_t linkCount = 0;
    // In link order; the reach lists and the looting search follow it.
    std::array<Link, 8> links{};
    // The neighbour in each direction (indexed by ChessDir), kNoPoint when
    // the point is not linked that way.
    std::array<std::int8_t, 9> byDir{};
    Mask neighbours = 0;
};

class BoardGraph {
public:
    // The one graph, built on first use.
    static const BoardGraph& Get();

    const PointInfo& operator[](int index) const { return points_[static_cast<unsigned>(index)]; }
    int Neighbour(int index, ChessDir dir) const {
        return (*this)[index].byDir[static_cast<unsigned>(dir)];
    }

    Mask trainMask = 0;
    Mask campMask = 0;
    Mask shellMask = 0;
    // The 30 points of each half, by side (ChessSide::Self rows 6-11, any
    // other side rows 0-5).
    Mask selfHalf = 0;
    Mask enemyHalf = 0;

    // The position lists in the order the board fills them.
    std::array<ChessPos, 10> shellPosList{};
    std::array<ChessPos, 4> campPosList{};
    std::array<ChessPos, 32> trainPosList{};

    BoardGraph(const BoardGraph&) = delete;
    BoardGraph& operator=(const BoardGraph&) = delete;

private:
    BoardGraph();
    std::array<PointInfo, kPoints> points_{};
};

}  // namespace rules
