#pragma once
// Grid path finder for walk paths over the railway.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "battle/rules/ChessPos.h"

// A cell of the path grid. Nodes live in a NodeMap and are reused by every
// search; a search reads only their obstacle flags.
class Node {
public:
    std::int32_t X = 0;  // grid row
    std::int32_t Y = 0;  // grid column
    std::int32_t F = 0;  // G + H
    std::int32_t G = 0;  // steps from the search's start
    std::int32_t H = 0;  // estimated steps to the search's end
    Node* parent = nullptr;
    bool isObstacle = false;

    Node() = default;
    Node(std::int32_t x, std::int32_t y) : X(x), Y(y) {}

    void SetParent(Node* newParent, std::int32_t g) {
        parent = newParent;
        G = g;
        F = g + H;
    }
};

// The path grid: the board's 12 rows plus one row for the gap between the two
// halves, by 5 columns. Nodes hold pointers to each other, so a map is filled
// in place and never copied during use.
using NodeMap = std::array<std::array<Node, 5>, 13>;

// A* over a NodeMap with unit steps and the Manhattan estimate (the rules'
// rules::FindGridRoute on the map's obstacle flags). It stops as soon as the
// end is first discovered, so the route is the one through the node that
// discovered it.
class AStar {
public:
    // The nodes strictly between start and end, from the node before end back
    // to the node after start; empty for neighbours. Nothing (and a log line)
    // when no route exists.
    static std::optional<std::vector<Node*>> FindPath(NodeMap& map, Node* start, Node* end);

    // The passable neighbours of (x, y) in the order (x-1, y), (x, y-1),
    // (x+1, y), (x, y+1).
    static std::vector<Node*> GetSurroundNode(NodeMap& map, std::int32_t x, std::int32_t y);

    // Sets H to the Manhattan distance to end, G to the parent's G + 1 (0 without
    // a parent) and F = G + H.
    static void GetF(Node* node, const Node* end);

    // The first node of list with the smallest F; null for an empty list.
    static Node* GetMinFOfList(const std::vector<Node*>& list);

    // The board's path grid: board rows 0-5 are grid rows 0-5, rows 6-11 grid
    // rows 7-12; grid row 6 is the gap between the halves.
    static void InitNodeMap(NodeMap& map);
    static Node& NodeOfPos(NodeMap& map, const ChessPos& pos);
    // The board position of a node; nothing for the gap.
    static std::optional<ChessPos> PosOfNode(const Node& node);
};
