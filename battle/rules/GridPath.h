#pragma once
// The path finder of walks over the railway, on a grid of cells numbered
// row * columns + column. One implementation for the rules' walk paths and
// the board's AStar.
#include <array>
#include <cstdint>

namespace rules {

// Enough for the board's grid: 12 rows, the gap row, 5 columns.
inline constexpr int kMaxGridCells = 13 * 5;

struct GridRoute {
    bool found = false;
    // The cells strictly between start and end, from the cell before end back
    // to the cell after start; none for neighbours.
    std::array<std::int8_t, kMaxGridCells> between{};
    std::uint8_t size = 0;
};

// A* with unit steps and the Manhattan estimate. Neighbours are tried in the
// order (row - 1), (column - 1), (row + 1), (column + 1); the open list keeps
// discovery order and the first cell of least cost is taken; the search stops
// as soon as end is first discovered, so the route is the one through the
// cell that discovered it. start is searched from whether passable or not;
// end is found only when passable. Grids beyond kMaxGridCells find nothing.
GridRoute FindGridRoute(int rows, int columns, const std::array<bool, kMaxGridCells>& passable,
                        int start, int end);

}  // namespace rules
