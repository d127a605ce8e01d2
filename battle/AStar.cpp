/*
 * Searches the grid outwards from the start, keeping discovered nodes in an open list and expanded
 * ones in a closed list. Each round expands the open node with the smallest F, and the route is
 * then read back through the parent pointers. All results live in the map's own nodes, so two
 * searches must not share a map at the same time.
 */
#include "battle/AStar.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Log.h"

namespace {

bool Contains(const std::vector<Node*>& list, const Node* node) {
    return std::find(list.begin(), list.end(), node) != list.end();
}

}  // namespace

std::optional<std::vector<Node*>> AStar::FindPath(NodeMap& map, Node* start, Node* end) {
    std::vector<Node*> open{start};
    std::vector<Node*> closed;
    bool found = false;
    while (!open.empty()) {
        Node* current = GetMinFOfList(open);
        open.erase(std::find(open.begin(), open.end(), current));
        closed.push_back(current);

        // An end marked as an obstacle is never listed here, so such a search runs dry and finds
        // no route.
        for (Node* n : GetSurroundNode(map, current->X, current->Y)) {
            if (Contains(closed, n)) continue;
            if (!Contains(open, n)) {
                // The parent must be set before GetF, which takes G from it. The start may still
                // hold a G from an earlier search; that shifts every G of this search equally and
                // leaves the comparisons intact.
                n->parent = current;
                GetF(n, end);
                open.push_back(n);
            } else if (current->G + 1 < n->G) {
                n->SetParent(current, current->G + 1);
            }
        }
        if (Contains(open, end)) {
            found = true;
            break;
        }
    }
    if (!found) {
        engine::Log::Info("选择的路线不通");
        return std::nullopt;
    }
    std::vector<Node*> path;
    // Stopping at start matters because its own parent may be left over from an earlier search.
    // From (0, 0) to (0, 2) on a clear grid this gives just (0, 1).
    for (Node* n = end->parent; n != nullptr && n != start; n = n->parent) path.push_back(n);
    return path;
}

std::vector<Node*> AStar::GetSurroundNode(NodeMap& map, std::int32_t x, std::int32_t y) {
    const std::int32_t rows = static_cast<std::int32_t>(map.size());
    const std::int32_t columns = static_cast<std::int32_t>(map[0].size());
    std::vector<Node*> result;
    const std::int32_t steps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (const auto& step : steps) {
        const std::int32_t nx = x + step[0];
        const std::int32_t ny = y + step[1];
        if (nx < 0 || nx >= rows || ny < 0 || ny >= columns) continue;
        Node& node = map[static_cast<std::size_t>(nx)][static_cast<std::size_t>(ny)];
        if (!node.isObstacle) result.push_back(&node);
    }
    return result;
}

void AStar::GetF(Node* node, const Node* end) {
    node->H = std::abs(end->X - node->X) + std::abs(end->Y - node->Y);
    node->G = node->parent != nullptr ? node->parent->G + 1 : 0;
    node->F = node->G + node->H;
}

Node* AStar::GetMinFOfList(const std::vector<Node*>& list) {
    Node* best = nullptr;
    for (Node* node : list) {
        // The strict comparison lets the node discovered earlier win a tie.
        if (best == nullptr || node->F < best->F) best = node;
    }
    return best;
}
