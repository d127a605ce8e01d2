/*
 * Builds an opening position, keeps the flag records and checks a whole position against itself.
 * FromLayouts puts pieces down through Place, which gives each a fresh uid and leaves the cell and
 * the masks to Put. Validate goes the other way: it rebuilds the masks from the cells and compares
 * them with the stored ones, so a step that changed one without the other shows up as a message.
 */
#include "battle/rules/BoardState.h"

#include <bit>
#include <string>

#include "engine/Assert.h"

namespace rules {
namespace {

// Kinds 1 to 12 pass; None (0) and SkySiLing (13) do not.
bool RealKind(ChessID id) { return id >= ChessID::GongBing && id <= ChessID::ZhaDan; }
// Tested before SideIndex is used, because SideIndex maps every side but Self to 1 and would count
// None as the enemy.
bool RealSide(ChessSide side) { return side == ChessSide::Self || side == ChessSide::Enemy; }

// Joins the parts of a message by appending (GCC 12 at -O3 warns falsely on
// chains of operator+ over strings).
template <class... Parts>
std::string Text(const Parts&... parts) {
    std::string text;
    (text.append(parts), ...);
    return text;
}

// Serves the messages of Validate; inside BoardState's own methods the name At finds the member
// instead.
std::string At(int point) {
    const ChessPos pos = PosOf(point);
    return Text("(", std::to_string(pos.x), ",", std::to_string(pos.y), ")");
}

std::string Number(int n) { return std::to_string(n); }

}  // namespace

BoardState BoardState::FromLayouts(const SideLayout& self, const SideLayout& enemy) {
    BoardState state;
    for (int y = 0; y < kHeight; ++y) {
        const bool enemyHalf = y < kHalfRows;
        // The enemy half is read back to front: y 0 takes enemy[5] and y 5 takes enemy[0], while y
        // 6 takes self[0]. Both front rows so meet in the middle.
        const auto& row = enemyHalf ? enemy[static_cast<std::size_t>(kHalfRows - 1 - y)]
                                    : self[static_cast<std::size_t>(y - kHalfRows)];
        for (int x = 0; x < kWidth; ++x) {
            const std::int32_t k = row[static_cast<std::size_t>(x)];
            // A number that is no kind leaves the point empty and uses up no uid.
            if (k <= 0 || k > static_cast<std::int32_t>(ChessID::ZhaDan)) continue;
            const ChessSide side = enemyHalf ? ChessSide::Enemy : ChessSide::Self;
            const Piece piece =
                state.Place(IndexOf(x, y), static_cast<ChessID>(k), side, enemyHalf);
            // Comes after Place because RecordFlag reads the piece back from its cell. With two
            // flags in one layout, the later one in grid order is the one recorded.
            if (piece.id == ChessID::JunQi) state.RecordFlag(IndexOf(x, y));
        }
    }
    return state;
}

int BoardState::PieceCount(ChessSide side) const { return Count(Occupied(side)); }

Piece BoardState::Place(int point, ChessID id, ChessSide side, bool isHide) {
    // The counter has already moved on when Put compares it with the uid, so Put leaves it alone:
    // the first piece gets 1 and the counter stands at 2.
    const Piece piece{id, side, isHide, nextUid_++};
    Put(point, piece);
    return piece;
}

// Matches by uid, not by point, so it also works once the piece has been taken off its cell. Only
// the alive mark changes; uid and point stay in the record.
void BoardState::Kill(const Piece& piece) {
    if (!RealSide(piece.side)) return;
    FlagRecord& flag = flags[SideIndex(piece.side)];
    if (flag.uid == piece.uid) flag.alive = false;
}

void BoardState::RecordFlag(int point) {
    const Piece piece = At(point);
    // An empty point has side None, so the old record stays.
    if (!RealSide(piece.side)) return;
    flags[SideIndex(piece.side)] = {piece.uid, static_cast<std::int8_t>(point), true};
}

std::string Validate(const BoardState& state) {
    std::array<Mask, 2> occupied{};
    Mask immobile = 0;
    // uids run below 65536; one bit each.
    static thread_local std::array<std::uint64_t, 1024> seen;
    // The table outlives the call; without clearing it, uids seen in an earlier position would be
    // reported as standing twice.
    seen.fill(0);
    for (int p = 0; p < kPoints; ++p) {
        const Piece& piece = state.At(p);
        if (!piece) {
            if (piece.uid != 0 || piece.side != ChessSide::None) {
                return Text("empty point ", At(p), " keeps a uid or a side");
            }
            continue;
        }
        if (!RealKind(piece.id)) {
            return Text("piece at ", At(p), " has kind ", Number(static_cast<int>(piece.id)));
        }
        if (!RealSide(piece.side)) return Text("piece at ", At(p), " has no side");
        // Uid 0 belongs to empty cells, and a uid at or above the counter could later be given out
        // again by Place.
        if (piece.uid == 0 || piece.uid >= state.NextUid()) {
            return Text("piece at ", At(p), " has uid ", Number(piece.uid), " outside 1..",
                        Number(state.NextUid() - 1));
        }
        // Uid 130, for example, is bit 2 of word 2.
        std::uint64_t& word = seen[piece.uid / 64u];
        const std::uint64_t bit = std::uint64_t{1} << (piece.uid % 64u);
        if (word & bit) return Text("uid ", Number(piece.uid), " stands twice");
        word |= bit;
        occupied[SideIndex(piece.side)] |= Bit(p);
        if (piece.id == ChessID::JunQi || piece.id == ChessID::DiLei) immobile |= Bit(p);
    }
    if (immobile != state.Immobile())
        return "the mask of flags and landmines differs from the cells";
    for (ChessSide side : {ChessSide::Self, ChessSide::Enemy}) {
        if (occupied[SideIndex(side)] != state.Occupied(side)) {
            return Text("occupancy of ", ToString(side), " differs from the cells");
        }
        const FlagRecord& flag = state.Flag(side);
        // The point of a dead flag is not checked, since Kill leaves it as it was.
        if (!flag.alive) continue;
        // The range has to be tested first, as At indexes the cells without a check of its own.
        if (flag.point < 0 || flag.point >= kPoints) {
            return Text("living flag of ", ToString(side), " is off the board");
        }
        const Piece& there = state.At(flag.point);
        if (there.uid != flag.uid || there.id != ChessID::JunQi || there.side != side) {
            return Text("living flag of ", ToString(side), " is not at ", At(flag.point));
        }
    }
    if (!RealSide(state.roundSide)) return "no side to move";
    if (state.killPoint < kNoPoint || state.killPoint >= kPoints) return "kill point off the board";
    // Either both are set or neither is.
    if ((state.killPoint == kNoPoint) != (state.killId == ChessID::None)) {
        return "kill point and killed kind disagree";
    }
    return {};
}

}  // namespace rules
