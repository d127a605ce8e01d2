#pragma once
// The position of a match as plain data: who stands where, whose turn it is,
// the two flag records, the last kill and the kill tallies. Small and
// trivially copyable (a search copies it per move); it holds no pointers, so
// a copy is a full, independent position. The rules (Rules.h, Skills.h)
// change it; the scene board only mirrors it.
#include <array>
#include <cstdint>
#include <string>

#include "battle/rules/BoardGraph.h"
#include "battle/rules/ChessTypes.h"

namespace rules {

// One piece on the board. uid names the piece for its whole life (a replaced
// or copied piece is a new piece with a new uid), so a view can keep one
// actor per uid. An empty cell has id None and uid 0.
struct Piece {
    ChessID id = ChessID::None;
    ChessSide side = ChessSide::None;
    bool isHide = false;  // created hidden: shown neutral, not by its kind
    std::uint16_t uid = 0;

    explicit operator bool() const { return id != ChessID::None; }
    friend bool operator==(const Piece&, const Piece&) = default;
};

// A side's flag: the piece that counts as its flag and whether it still
// lives. A side without a flag record (uid 0) counts as having lost it.
struct FlagRecord {
    std::uint16_t uid = 0;
    std::int8_t point = kNoPoint;
    bool alive = false;
    friend bool operator==(const FlagRecord&, const FlagRecord&) = default;
};

// What the kills of one side earn (the task credits): every kill, an
// engineer's kill of a bomb, a commander-in-chief's kills, a bomb's kills.
struct KillTally {
    std::int32_t kills = 0;
    std::int32_t gongBingKillsZhaDan = 0;
    std::int32_t siLingKills = 0;
    std::int32_t zhaDanKills = 0;
    friend bool operator==(const KillTally&, const KillTally&) = default;
};

constexpr ChessSide OtherSide(ChessSide side) {
    return side == ChessSide::Self ? ChessSide::Enemy : ChessSide::Self;
}
constexpr int SideIndex(ChessSide side) { return side == ChessSide::Self ? 0 : 1; }
// The side's pieces face and push this way.
constexpr ChessDir ForwardOf(ChessSide side) {
    return side == ChessSide::Enemy ? ChessDir::Bottom : ChessDir::Top;
}

// One opening half: six rows of five kind numbers (0 empty), front row
// first, as the layout table writes it.
using SideLayout = std::array<std::array<std::int32_t, kWidth>, kHalfRows>;

class BoardState {
public:
    // Both armies from their layouts: the player's on rows 6-11 in table
    // order, the opponent's mirrored front to back on rows 0-5 and hidden;
    // pieces numbered in grid order; the player to move.
    static BoardState FromLayouts(const SideLayout& self, const SideLayout& enemy);

    const Piece& At(int point) const { return cells_[static_cast<unsigned>(point)]; }
    const Piece& At(const ChessPos& pos) const { return At(IndexOf(pos)); }
    // Occupied points of a side (bit = point index).
    Mask Occupied(ChessSide side) const { return occupied_[SideIndex(side)]; }
    Mask Occupied() const { return occupied_[0] | occupied_[1]; }
    int PieceCount(ChessSide side) const;

    // A new piece of kind id for side on an empty point; returns it.
    Piece Place(int point, ChessID id, ChessSide side, bool isHide);
    // Puts an existing piece (keeping its uid) on point, which must be empty.
    void Put(int point, const Piece& piece);
    // Empties point and returns what stood there.
    Piece Take(int point);
    // Marks a piece dead for the flag records (its cell is the caller's).
    void Kill(const Piece& piece);

    ChessSide roundSide = ChessSide::Self;
    std::array<FlagRecord, 2> flags{};  // by SideIndex
    // The point and kind of the piece the last move killed on its target;
    // cleared at the start of every move.
    std::int8_t killPoint = kNoPoint;
    ChessID killId = ChessID::None;
    std::array<KillTally, 2> tallies{};  // by SideIndex of the killer

    const FlagRecord& Flag(ChessSide side) const { return flags[SideIndex(side)]; }
    bool FlagDied(ChessSide side) const { return !Flag(side).alive; }
    std::uint16_t NextUid() const { return nextUid_; }

    // Only for tests and tools that build a position by hand: records the
    // piece on point as its side's flag.
    void RecordFlag(int point);

    friend bool operator==(const BoardState&, const BoardState&) = default;

private:
    std::array<Piece, kPoints> cells_{};
    std::array<Mask, 2> occupied_{};
    std::uint16_t nextUid_ = 1;
};

// The first broken invariant of a position, empty when it is sound: every
// piece of a real kind and side with a unique uid below the next one, the
// occupancy masks equal to the cells, a living flag record standing on its
// point as that side's flag, the turn with a side, the kill point on the
// board.
std::string Validate(const BoardState& state);

}  // namespace rules
