#pragma once
// The position of a match as plain data: who stands where, whose turn it is,
// the two flag records, the last kill and the kill tallies. Small and
// trivially copyable (a search copies it per move: one byte a point for the
// kind, side and hidden mark, the uids aside); it holds no pointers, so a
// copy is a full, independent position. The rules (Rules.h, Skills.h) change
// it; the scene board only mirrors it.
#include <array>
#include <cstdint>
#include <string>

#include "battle/rules/BoardGraph.h"
#include "battle/rules/ChessTypes.h"
#include "engine/Assert.h"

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

    // The piece on point (an empty Piece when there is none), as a value.
    Piece At(int point) const {
        const unsigned p = static_cast<unsigned>(point);
        const std::uint8_t code = cells_[p];
        return {static_cast<ChessID>(code & kKindBits),
                static_cast<ChessSide>((code >> kSideShift) & kSideBits), (code & kHideBit) != 0,
                uids_[p]};
    }
    Piece At(const ChessPos& pos) const { return At(IndexOf(pos)); }
    // The kind on point alone (None when empty), for the hot loops.
    ChessID Kind(int point) const {
        return static_cast<ChessID>(cells_[static_cast<unsigned>(point)] & kKindBits);
    }
    // Occupied points of a side (bit = point index).
    Mask Occupied(ChessSide side) const { return occupied_[SideIndex(side)]; }
    Mask Occupied() const { return occupied_[0] | occupied_[1]; }
    // Points of the pieces that never move (flags and landmines), both sides.
    Mask Immobile() const { return immobile_; }
    int PieceCount(ChessSide side) const;

    // A new piece of kind id for side on an empty point; returns it.
    Piece Place(int point, ChessID id, ChessSide side, bool isHide);
    // Puts an existing piece (keeping its uid) on point, which must be empty.
    void Put(int point, const Piece& piece) {
        JUNQI_ASSERT(point >= 0 && point < kPoints, "a point of the board");
        JUNQI_ASSERT(cells_[static_cast<unsigned>(point)] == 0,
                     "a piece only goes on an empty point");
        JUNQI_ASSERT(piece.side == ChessSide::Self || piece.side == ChessSide::Enemy,
                     "a piece has a side");
        JUNQI_ASSERT(piece.id > ChessID::None && piece.id <= ChessID::SkySiLing,
                     "a piece has a kind");
        const unsigned p = static_cast<unsigned>(point);
        cells_[p] = static_cast<std::uint8_t>(static_cast<unsigned>(piece.id) |
                                              (static_cast<unsigned>(piece.side) << kSideShift) |
                                              (piece.isHide ? kHideBit : 0u));
        uids_[p] = piece.uid;
        // A position built from pieces of another (a search's guess) keeps
        // its uids; the next new piece still gets one of its own.
        if (piece.uid >= nextUid_) nextUid_ = static_cast<std::uint16_t>(piece.uid + 1);
        occupied_[SideIndex(piece.side)] |= Bit(point);
        if (piece.id == ChessID::JunQi || piece.id == ChessID::DiLei) immobile_ |= Bit(point);
    }
    // Empties point and returns what stood there.
    Piece Take(int point) {
        const Piece piece = At(point);
        const unsigned p = static_cast<unsigned>(point);
        occupied_[0] &= ~Bit(point);
        occupied_[1] &= ~Bit(point);
        immobile_ &= ~Bit(point);
        cells_[p] = 0;
        uids_[p] = 0;
        return piece;
    }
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
    static constexpr std::uint8_t kKindBits = 0x0f;
    static constexpr int kSideShift = 4;
    static constexpr std::uint8_t kSideBits = 0x03;
    static constexpr std::uint8_t kHideBit = 0x40;

    std::array<std::uint8_t, kPoints> cells_{};
    std::array<std::uint16_t, kPoints> uids_{};
    std::array<Mask, 2> occupied_{};
    Mask immobile_ = 0;
    std::uint16_t nextUid_ = 1;
};

// The first broken invariant of a position, empty when it is sound: every
// piece of a real kind and side with a unique uid below the next one, the
// occupancy masks equal to the cells, a living flag record standing on its
// point as that side's flag, the turn with a side, the kill point on the
// board.
std::string Validate(const BoardState& state);

}  // namespace rules
