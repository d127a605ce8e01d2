#pragma once
// What one side of a match knows, and nothing more: its own pieces in full;
// of the other side's pieces only where they stand, which of them have moved,
// and the kinds each may still be (narrowed by what fights, skills and the
// flare showed); the count of each of the other side's kinds not yet
// accounted for. The deciders take an Observation and nothing else, so they
// cannot read a hidden kind: the type has no field that holds one.
//
// An Observer keeps an Observation up to date from the match's events. It is
// the one place that looks at the real match, and it reads of the other
// side's pieces their point and number only, unless an event shows the kind.
#include <array>
#include <cstdint>

#include "battle/rules/BoardState.h"
#include "battle/rules/MatchRecord.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"
#include "battle/rules/SkillType.h"
#include "battle/rules/Skills.h"

namespace ai {

// A set of piece kinds, bit k for ChessID k (1-12).
using KindSet = std::uint16_t;
constexpr KindSet KindBit(ChessID id) { return static_cast<KindSet>(1u << static_cast<int>(id)); }
inline constexpr KindSet kAnyKind = 0x1ffe;  // GongBing .. ZhaDan
inline constexpr KindSet kImmobileKinds = KindBit(ChessID::JunQi) | KindBit(ChessID::DiLei);
inline constexpr int kKindSlots = 13;  // indexed by ChessID

// How many pieces of each kind an army holds, indexed by ChessID.
using Army = std::array<std::int8_t, kKindSlots>;
// The army every opening of the game sets up: what any player of these rules
// knows the other side started with.
Army StandardArmy();

// One piece of the other side as seen from across the board.
struct SeenPiece {
    std::uint16_t uid = 0;
    KindSet kinds = 0;   // what it may still be; one bit once it was shown
    bool moved = false;  // it moved by itself: not a flag or a landmine
    // Created by a skill: its kind is known from the skill, it is not one of
    // the opening's pieces.
    bool fromSkill = false;
    // Its kind was shown and taken off `unaccounted` (opening pieces only).
    bool accounted = false;
    friend bool operator==(const SeenPiece&, const SeenPiece&) = default;
};

struct Observation {
    ChessSide me = ChessSide::Enemy;
    ChessSide toMove = ChessSide::Self;
    // Own pieces, full; empty cells elsewhere.
    std::array<rules::Piece, rules::kPoints> own{};
    // The other side's pieces by point; uid 0 where none stands.
    std::array<SeenPiece, rules::kPoints> other{};
    // The other side's opening kinds not yet seen die or shown alive.
    Army unaccounted{};
    // Opening pieces of the other side that died unseen (a blast, a spy):
    // their kinds are among `unaccounted`, but they are off the board.
    std::int32_t diedUnseen = 0;
    std::array<rules::FlagRecord, 2> ownFlag{};  // the own flag's record at SideIndex(me)
    // Own pieces as the other side sees them, by point: the kinds each may
    // still be for it (the same events narrow them); 0 where none stands.
    // A search lets the other side choose only from this.
    std::array<KindSet, rules::kPoints> ownSeen{};
    std::int32_t plies = 0;  // moves made so far, both sides
    // Both sides use a skill after each move (the game always does; classic
    // self-play does not).
    bool skills = true;

    bool IsOther(int point) const { return other[static_cast<unsigned>(point)].uid != 0; }
    friend bool operator==(const Observation&, const Observation&) = default;
};

// A full position that fits the observation: own pieces as they are, the
// other side's unknown pieces given kinds drawn from what is unaccounted for
// (a piece that moved is never a flag or a landmine; the flag is one of the
// pieces that may be it). The draws come from random.
rules::BoardState Determinize(const Observation& obs, rules::RandomSource& random);

// A position with the other side's pieces all of one placeholder kind: what
// the reach of own pieces and the random choice need (neither depends on the
// other side's kinds).
rules::BoardState Skeleton(const Observation& obs);

class Observer {
public:
    // viewer's knowledge at the opening: its own army; the other side's
    // pieces by place; otherArmy is what the other side is known to hold.
    Observer(const rules::BoardState& opening, ChessSide viewer,
             const Army& otherArmy = StandardArmy(), bool skills = true);

    // A move made by either side (`result` as ApplyMove returned it) and the
    // position after it. A fight shows both kinds to both sides.
    void SeeMove(const rules::MoveResult& result, const rules::BoardState& after);
    // A skill used by caster and the changes it made. Its announcement names
    // it, so the kinds it places are known; the flare shows what it copied.
    void SeeSkill(ChessSide caster, SkillType skill, const rules::SkillChanges& changes,
                  const rules::BoardState& after);
    // The turn passed (after the end-of-turn test).
    void SeeTurn(const rules::BoardState& after);

    const Observation& Get() const { return obs_; }

private:
    // Rebuilds the other side's map from who stands where after an event,
    // keeping what is known of each piece by its number.
    void Sync(const rules::BoardState& after);
    void SyncOwn(const rules::BoardState& after);
    SeenPiece* Find(std::uint16_t uid);
    void Show(std::uint16_t uid, ChessID id);
    void Narrow(std::uint16_t uid, KindSet kinds);
    // What the other side knows of an own piece, by its number.
    KindSet& OwnSeen(std::uint16_t uid);

    Observation obs_;
    // Pieces an event announced that are not yet in the map (skill births).
    std::array<SeenPiece, 4 * rules::kPoints> born_{};
    int bornCount_ = 0;
    ChessID lastKill_ = ChessID::None;     // the kind the last move's fight killed
    std::array<KindSet, 1024> ownSeen_{};  // by uid; kAnyKind until an event narrows it
    KindSet ownSeenSpare_ = kAnyKind;      // for a number beyond the table
};

// What viewer knows after the match written in record: the record played
// again on the rules alone, every event passed through an Observer. A
// record that does not replay gives what was known before the fault.
Observation ObserveRecord(const rules::MatchRecord& record, ChessSide viewer,
                          const Army& otherArmy = StandardArmy());

}  // namespace ai
