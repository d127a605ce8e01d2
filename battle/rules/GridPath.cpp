/*
 * Finds a shortest route between two cells by growing outward from start, always from the open
 * cell with the least sum of steps made and steps estimated to remain. Each discovered cell
 * remembers its parent, and the route is read off by following the parents back from end. All
 * working arrays are local and of fixed size, so calls share no state.
 */
#include "battle/rules/GridPath.h"

#include <algorithm>
#include <cstdlib>

namespace rules {

GridRoute FindGridRoute(int rows, int columns, const std::array<bool, kMaxGridCells>& passable,
                        int start, int end) {
    GridRoute route;
    const int cells = rows * columns;
    // The signs are tested apart from the product, since two negative sizes would multiply to a
    // positive count.
    if (rows <= 0 || columns <= 0 || cells > kMaxGridCells || start < 0 || start >= cells ||
        end < 0 || end >= cells) {
        return route;
    }
    std::array<int, kMaxGridCells> g{};
    std::array<int, kMaxGridCells> f{};
    std::array<int, kMaxGridCells> parent{};
    std::array<int, kMaxGridCells> open{};
    std::array<bool, kMaxGridCells> inOpen{};
    std::array<bool, kMaxGridCells> closed{};
    int openSize = 0;
    const auto at = [](int cell) { return static_cast<unsigned>(cell); };
    const auto manhattan = [&](int cell) {
        return std::abs(end / columns - cell / columns) + std::abs(end % columns - cell % columns);
    };
    g[at(start)] = 0;
    f[at(start)] = manhattan(start);
    parent[at(start)] = -1;
    open[at(openSize++)] = start;
    inOpen[at(start)] = true;
    while (openSize > 0) {
        int best = 0;
        for (int i = 1; i < openSize; ++i) {
            // The strict comparison keeps the earliest discovered cell among equals.
            if (f[at(open[at(i)])] < f[at(open[at(best)])]) best = i;
        }
        const int current = open[at(best)];
        // Closes the gap by shifting; moving the last cell into it would be shorter but would
        // change which of two equal cells comes first, and so the route.
        std::copy(open.begin() + best + 1, open.begin() + openSize, open.begin() + best);
        --openSize;
        inOpen[at(current)] = false;
        closed[at(current)] = true;

        const int row = current / columns;
        const int column = current % columns;
        const int steps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
        for (const auto& step : steps) {
            const int r = row + step[0];
            const int c = column + step[1];
            // Without the column test a step right from cell 4 of a five-column grid would land on
            // cell 5, the start of the next row.
            if (r < 0 || r >= rows || c < 0 || c >= columns) continue;
            const int n = r * columns + c;
            if (!passable[at(n)] || closed[at(n)]) continue;
            const int throughCurrent = g[at(current)] + 1;
            if (!inOpen[at(n)]) {
                parent[at(n)] = current;
                g[at(n)] = throughCurrent;
                f[at(n)] = throughCurrent + manhattan(n);
                open[at(openSize++)] = n;
                inOpen[at(n)] = true;
            } else if (throughCurrent < g[at(n)]) {
                parent[at(n)] = current;
                g[at(n)] = throughCurrent;
                f[at(n)] = throughCurrent + manhattan(n);
            }
        }
        // When start equals end, the cell is closed at once and never opened again, so no route is
        // found.
        if (inOpen[at(end)]) {
            route.found = true;
            break;
        }
    }
    if (!route.found) return route;
    // On a single row from cell 0 to cell 3 this stores 2, then 1.
    for (int cell = parent[at(end)]; cell != -1 && cell != start; cell = parent[at(cell)]) {
        route.between[route.size++] = static_cast<std::int8_t>(cell);
    }
    return route;
}

}  // namespace rules
