#pragma once
// Board coordinates and the eight step directions between neighbouring points.
#include <cstdint>
#include <optional>

// Direction of one step on the board. Top is y - 1, toward the opponent's back
// row 0.
enum class ChessDir : std::int32_t {
    None = 0,
    Top = 1,
    TopLeft = 2,
    TopRight = 3,
    Left = 4,
    Right = 5,
    Bottom = 6,
    BottomLeft = 7,
    BottomRight = 8,
};

// Enumerator name of dir ("Top", ...); "Invalid" for a value outside the enum.
const char* ToString(ChessDir dir);

// A board coordinate: column x (0-4) and row y (0-11). A plain value compared
// by value; it does not know the board's bounds.
struct ChessPos {
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr ChessPos() = default;
    constexpr ChessPos(std::int32_t x, std::int32_t y) : x(x), y(y) {}

    // The coordinate one step away in direction dir, possibly off the board;
    // nothing for None or a value outside the enum.
    std::optional<ChessPos> GetChessPosByDir(ChessDir dir) const;

    bool IsEqual(const ChessPos& pos) const { return x == pos.x && y == pos.y; }
    friend bool operator==(const ChessPos&, const ChessPos&) = default;

    // Direction of the step from left to right when right is one of left's
    // eight neighbours, else None (also for equal positions).
    static ChessDir GetChessDir(const ChessPos& left, const ChessPos& right);
};
