/*
 * Finds walking routes on the path grid and converts between its nodes and board positions.
 * FindPath copies the obstacle flags into a flat array, lets rules::FindGridRoute search it, and
 * turns the returned cell numbers into pointers into the caller's map, which must outlive them.
 * InitNodeMap has to run first, because cell numbers come from each node's own X and Y.
 * GetSurroundNode, GetF and GetMinFOfList are single search steps that FindPath does not use.
 */
#include "battle/AStar.h"

#include <array>
#include <cstdlib>

#include "battle/rules/GridPath.h"
#include "engine/Log.h"

std::optional<std::vector<Node*>> AStar::FindPath(NodeMap& map, Node* start, Node* end) {
    constexpr int kRows = static_cast<int>(std::tuple_size_v<NodeMap>);
    constexpr int kColumns = static_cast<int>(std::tuple_size_v<NodeMap::value_type>);
    // A grid too large for the rules' array fails to compile instead of writing past its end.
    static_assert(kRows * kColumns <= rules::kMaxGridCells);
    std::array<bool, rules::kMaxGridCells> passable{};
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            passable[static_cast<std::size_t>(r * kColumns + c)] =
                !map[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].isObstacle;
        }
    }
    // Cells are numbered row by row: X 7, Y 2 gives 7 * 5 + 2 = 37, and below 37 / 5 = 7 and 37 %
    // 5 = 2 lead back.
    const auto cellOf = [&](const Node* node) { return node->X * kColumns + node->Y; };
    const rules::GridRoute route =
        rules::FindGridRoute(kRows, kColumns, passable, cellOf(start), cellOf(end));
    // Neighbours are a found route of size 0 and give an empty vector, not nullopt.
    if (!route.found) {
        engine::Log::Info("选择的路线不通");
        return std::nullopt;
    }
    std::vector<Node*> path;
    for (int i = 0; i < route.size; ++i) {
        const int cell = route.between[static_cast<std::size_t>(i)];
        path.push_back(&map[static_cast<std::size_t>(cell / kColumns)]
                           [static_cast<std::size_t>(cell % kColumns)]);
    }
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
        // A corner has fewer neighbours: from (0, 0) the first two steps reach -1 and are skipped.
        if (nx < 0 || nx >= rows || ny < 0 || ny >= columns) continue;
        Node& node = map[static_cast<std::size_t>(nx)][static_cast<std::size_t>(ny)];
        if (!node.isObstacle) result.push_back(&node);
    }
    return result;
}

void AStar::GetF(Node* node, const Node* end) {
    node->H = std::abs(end->X - node->X) + std::abs(end->Y - node->Y);
    // The parent's G must be final before this call. With parent G 4, node (2, 1) and end (5, 3),
    // H is 5, G is 5 and F is 10.
    node->G = node->parent != nullptr ? node->parent->G + 1 : 0;
    node->F = node->G + node->H;
}

Node* AStar::GetMinFOfList(const std::vector<Node*>& list) {
    Node* best = nullptr;
    for (Node* node : list) {
        // The strict comparison keeps the earlier node on a tie.
        if (best == nullptr || node->F < best->F) best = node;
    }
    return best;
}

namespace {
constexpr std::int32_t kGapRow = 6;
}

void AStar::InitNodeMap(NodeMap& map) {
    for (std::size_t r = 0; r < map.size(); ++r) {
        for (std::size_t c = 0; c < map[r].size(); ++c) {
            // Overwrites the whole node, so obstacle flags must be set after this, not before.
            map[r][c] = Node(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c));
        }
    }
}

Node& AStar::NodeOfPos(NodeMap& map, const ChessPos& pos) {
    // ChessPos has the column in x and the row in y, the reverse of Node. Position x 2, y 6
    // becomes map[7][2]; nothing checks the range.
    const std::int32_t row = pos.y < kGapRow ? pos.y : pos.y + 1;
    return map[static_cast<std::size_t>(row)][static_cast<std::size_t>(pos.x)];
}

std::optional<ChessPos> AStar::PosOfNode(const Node& node) {
    if (node.X == kGapRow) return std::nullopt;
    // Undoes NodeOfPos: node X 7, Y 2 gives x 2, y 6.
    return ChessPos{node.Y, node.X < kGapRow ? node.X : node.X - 1};
}
