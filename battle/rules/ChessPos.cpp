/*
 * Translates between a step direction and the two coordinates it joins. GetChessPosByDir applies a
 * step and GetChessDir recovers it, so the eight cases of both must agree: stepping from a point
 * and asking for the direction gives the same direction back. Neither knows the board's edges.
 */
#include "battle/rules/ChessPos.h"

const char* ToString(ChessDir dir) {
    switch (dir) {
        case ChessDir::None:
            return "None";
        case ChessDir::Top:
            return "Top";
        case ChessDir::TopLeft:
            return "TopLeft";
        case ChessDir::TopRight:
            return "TopRight";
        case ChessDir::Left:
            return "Left";
        case ChessDir::Right:
            return "Right";
        case ChessDir::Bottom:
            return "Bottom";
        case ChessDir::BottomLeft:
            return "BottomLeft";
        case ChessDir::BottomRight:
            return "BottomRight";
    }
    return "Invalid";
}

// Stepping Left from (0,0) gives (-1,0), so callers must test the bounds before turning the result
// into an index.
std::optional<ChessPos> ChessPos::GetChessPosByDir(ChessDir dir) const {
    switch (dir) {
        case ChessDir::Top:
            return ChessPos(x, y - 1);
        case ChessDir::TopLeft:
            return ChessPos(x - 1, y - 1);
        case ChessDir::TopRight:
            return ChessPos(x + 1, y - 1);
        case ChessDir::Left:
            return ChessPos(x - 1, y);
        case ChessDir::Right:
            return ChessPos(x + 1, y);
        case ChessDir::Bottom:
            return ChessPos(x, y + 1);
        case ChessDir::BottomLeft:
            return ChessPos(x - 1, y + 1);
        case ChessDir::BottomRight:
            return ChessPos(x + 1, y + 1);
        // No step yields no coordinate, rather than the starting point itself.
        case ChessDir::None:
            break;
    }
    return std::nullopt;
}

ChessDir ChessPos::GetChessDir(const ChessPos& left, const ChessPos& right) {
    // Differences run from left to right, so swapping the arguments reverses the direction: (2,3)
    // to (1,4) gives dx -1, dy 1, BottomLeft.
    const std::int32_t dx = right.x - left.x;
    const std::int32_t dy = right.y - left.y;
    if (dx == 0 && dy == -1) return ChessDir::Top;
    if (dx == 0 && dy == 1) return ChessDir::Bottom;
    if (dy == 0 && dx == -1) return ChessDir::Left;
    if (dy == 0 && dx == 1) return ChessDir::Right;
    if (dy == -1 && dx == -1) return ChessDir::TopLeft;
    if (dy == -1 && dx == 1) return ChessDir::TopRight;
    if (dy == 1 && dx == -1) return ChessDir::BottomLeft;
    if (dy == 1 && dx == 1) return ChessDir::BottomRight;
    return ChessDir::None;
}
