#pragma once
// A point of the board: its flags, scene position and linked neighbours.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "battle/rules/ChessPos.h"
#include "engine/Math.h"

struct ChessPoint;

// The links of a point by direction, iterated in insertion order. At most one
// entry per direction; the board has at most eight, so lookups are linear.
class ChessLinkMap {
public:
    using Entry = std::pair<ChessDir, ChessPoint*>;

    // The point linked in direction dir, or null.
    ChessPoint* Get(ChessDir dir) const;
    bool Has(ChessDir dir) const;
    // Links point under dir; an existing link in that direction is replaced in
    // place and keeps its position in the order.
    void Set(ChessDir dir, ChessPoint* point);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

// One of the board's 60 points. Owned by the board graph and referred to by
// pointer, which stays valid for the graph's life; hence not copyable. The
// three flags start false and vec3 at zero until the board fills them.
struct ChessPoint {
    bool isTrainPoint = false;  // railway point
    bool isCampPoint = false;   // headquarters
    bool isShellPoint = false;  // safe camp
    ChessPos pos;
    engine::Vector3 vec3;  // position in the 3D scene
    ChessLinkMap linkChessPoint;

    ChessPoint(std::int32_t x, std::int32_t y) : pos(x, y) {}
    ChessPoint(const ChessPoint&) = delete;
    ChessPoint& operator=(const ChessPoint&) = delete;
};
