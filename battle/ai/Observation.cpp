/*
 * Keeps what one seat can know of a match and turns it into full positions a search can play on.
 * An Observer starts from the opening and is fed moves, skills and turn changes, each with the
 * position after it. Moves and skills first narrow or fix the kinds by piece number, then copy the
 * new layout point by point. Skeleton and Determinize build boards from the resulting Observation,
 * and ObserveRecord fills one from a recorded match. Calls must follow match order, since a skill
 * may read the kill left by the move before it.
 */
#include "battle/ai/Observation.h"

#include <bit>

#include "battle/ai/Pieces.h"

namespace ai {
namespace {

using rules::BoardState;
using rules::kPoints;
using rules::Mask;
using rules::Piece;

ChessSide Other(ChessSide side) { return rules::OtherSide(side); }

bool Single(KindSet kinds) { return std::popcount(static_cast<unsigned>(kinds)) == 1; }
// The bit's index is the enum value, so the set must hold exactly one bit: with several this gives
// the lowest kind, with none the width of the type.
ChessID OnlyKind(KindSet kinds) { return static_cast<ChessID>(std::countr_zero(kinds)); }

// The kind a skill places, as its announcement tells: the looting raises the
// kind the caster's move has just killed, which that fight showed.
ChessID PlacedKind(SkillType skill, ChessID lastKill) {
    // None means the announcement does not settle the kind, and the callers then allow any kind.
    // That also happens for the looting when the last move killed nothing.
    switch (skill) {
        case SkillType::GaoCengJianDie:
            return ChessID::ShiZhang;
        case SkillType::DiLeiXiaoDui:
            return ChessID::DiLei;
        case SkillType::YiDaLiPao:
            return ChessID::ZhaDan;
        case SkillType::ChenHuoDaJie:
            return lastKill;
        case SkillType::KongJunSiLing:
            return ChessID::SiLing;
        default:
            return ChessID::None;
    }
}

bool Neighbours(int a, int b) {
    return (rules::BoardGraph::Get()[a].neighbours & rules::Bit(b)) != 0;
}

}  // namespace

Army StandardArmy() {
    // Slots not set below stay at zero. The counts add up to 25 pieces.
    Army army{};
    const auto set = [&](ChessID id, int n) {
        army[static_cast<unsigned>(id)] = static_cast<std::int8_t>(n);
    };
    set(ChessID::GongBing, 3);
    set(ChessID::PaiZhang, 3);
    set(ChessID::LianZhang, 3);
    set(ChessID::YingZhang, 2);
    set(ChessID::TuanZhang, 2);
    set(ChessID::LvZhang, 2);
    set(ChessID::ShiZhang, 2);
    set(ChessID::JunZhang, 1);
    set(ChessID::SiLing, 1);
    set(ChessID::JunQi, 1);
    set(ChessID::DiLei, 3);
    set(ChessID::ZhaDan, 2);
    return army;
}

Observer::Observer(const BoardState& opening, ChessSide viewer, const Army& otherArmy,
                   bool skills) {
    obs_.me = viewer;
    obs_.skills = skills;
    obs_.toMove = opening.roundSide;
    // The pool starts as the whole army and loses one of a kind when a piece of it becomes known,
    // so it holds what the hidden pieces may still be.
    obs_.unaccounted = otherArmy;
    for (int p = 0; p < kPoints; ++p) {
        const Piece& piece = opening.At(p);
        if (!piece) continue;
        if (piece.side == viewer) {
            obs_.own[static_cast<unsigned>(p)] = piece;
        } else {
            // Only the number: the kind is hidden.
            obs_.other[static_cast<unsigned>(p)] =
                SeenPiece{piece.uid, kAnyKind, false, false, false};
        }
    }
    obs_.ownFlag[static_cast<unsigned>(rules::SideIndex(viewer))] = opening.Flag(viewer);
    // Must come before SyncOwn, which copies these sets to the points where the pieces stand.
    ownSeen_.fill(kAnyKind);
    SyncOwn(opening);
}

// A number beyond the table gets a spare slot that is reset on each call, so what is written there
// is not kept and such a piece still counts as unseen by the other side.
KindSet& Observer::OwnSeen(std::uint16_t uid) {
    if (uid < ownSeen_.size()) return ownSeen_[uid];
    ownSeenSpare_ = kAnyKind;
    return ownSeenSpare_;
}

// Searches the board as last synced, then the pieces born in the skill being read, which are not
// on that board yet. The pointer leads into those arrays, so it must not be used across a Sync.
SeenPiece* Observer::Find(std::uint16_t uid) {
    for (SeenPiece& seen : obs_.other) {
        if (seen.uid == uid) return &seen;
    }
    for (int i = 0; i < bornCount_; ++i) {
        if (born_[static_cast<unsigned>(i)].uid == uid) return &born_[static_cast<unsigned>(i)];
    }
    return nullptr;
}

// Fixes the kind and takes it off the pool once. With two bombs unaccounted for, a first showing
// leaves one, and a second showing of the same piece still leaves one. Pieces made by a skill were
// not in the army, so they leave the pool alone.
void Observer::Show(std::uint16_t uid, ChessID id) {
    SeenPiece* seen = Find(uid);
    if (seen == nullptr || id == ChessID::None) return;
    seen->kinds = KindBit(id);
    if (!seen->fromSkill && !seen->accounted) {
        seen->accounted = true;
        std::int8_t& left = obs_.unaccounted[static_cast<unsigned>(id)];
        if (left > 0) --left;
    }
}

void Observer::Narrow(std::uint16_t uid, KindSet kinds) {
    SeenPiece* seen = Find(uid);
    if (seen == nullptr) return;
    const KindSet narrowed = seen->kinds & kinds;
    // Never to nothing: a contradiction (a table army other than the one
    // assumed) keeps the older knowledge.
    if (narrowed != 0) seen->kinds = narrowed;
    // Elimination counts as a showing: a hidden piece narrowed to the engineer alone takes the
    // pool from 3 engineers to 2, just as a fight would.
    if (Single(seen->kinds) && !seen->accounted) Show(uid, OnlyKind(seen->kinds));
}

void Observer::SyncOwn(const BoardState& after) {
    for (int p = 0; p < kPoints; ++p) {
        const Piece& piece = after.At(p);
        obs_.own[static_cast<unsigned>(p)] = piece.side == obs_.me ? piece : Piece{};
        // What the other side knows is kept by piece number and laid out by point here, so it
        // follows a piece when it moves.
        obs_.ownSeen[static_cast<unsigned>(p)] = piece.side == obs_.me ? OwnSeen(piece.uid) : 0;
    }
    obs_.ownFlag[static_cast<unsigned>(rules::SideIndex(obs_.me))] = after.Flag(obs_.me);
    obs_.toMove = after.roundSide;
}

void Observer::Sync(const BoardState& after) {
    const ChessSide other = Other(obs_.me);
    // Built aside because Find still reads the old layout. Writing in place could overwrite the
    // entry of a piece that has not been looked up yet.
    std::array<SeenPiece, kPoints> next{};
    Mask placed = 0;
    for (int p = 0; p < kPoints; ++p) {
        const Piece& piece = after.At(p);
        if (piece.side != other) continue;
        // Only the number and the point: the kind is not read.
        const SeenPiece* known = Find(piece.uid);
        next[static_cast<unsigned>(p)] =
            known != nullptr ? *known : SeenPiece{piece.uid, kAnyKind, false, false, false};
        placed |= rules::Bit(p);
    }
    for (const SeenPiece& seen : obs_.other) {
        if (seen.uid == 0) continue;
        bool alive = false;
        for (Mask m = placed; m != 0; m &= m - 1) {
            if (next[static_cast<unsigned>(std::countr_zero(m))].uid == seen.uid) {
                alive = true;
                break;
            }
        }
        // A piece that vanished with its kind unknown leaves that kind in the pool, so the pool
        // may hold more kinds than there are hidden pieces. This counts such deaths.
        if (!alive && !seen.fromSkill && !seen.accounted) ++obs_.diedUnseen;
    }
    obs_.other = next;
    // Cleared only now, since the loop above finds newborn pieces through this list before they
    // have a place on the board.
    bornCount_ = 0;
    SyncOwn(after);
}

void Observer::SeeMove(const rules::MoveResult& result, const BoardState& after) {
    const ChessSide other = Other(obs_.me);
    ++obs_.plies;
    // Reset on each move, so a looting after a move without a kill does not raise the victim of an
    // earlier one.
    lastKill_ = ChessID::None;
    KindSet moverKinds = static_cast<KindSet>(kAnyKind & ~kImmobileKinds);
    // Only an engineer turns a corner on the railway.
    const ChessPos a = rules::PosOf(result.from);
    const ChessPos b = rules::PosOf(result.to);
    // Adjacent points may differ in both coordinates too, and a single step between them proves
    // nothing about the kind.
    if (a.x != b.x && a.y != b.y && !Neighbours(result.from, result.to)) {
        moverKinds = KindBit(ChessID::GongBing);
    }
    if (result.mover.side == other) {
        if (SeenPiece* seen = Find(result.mover.uid)) seen->moved = true;
        Narrow(result.mover.uid, moverKinds);
    } else if (result.mover.side == obs_.me) {
        KindSet& seen = OwnSeen(result.mover.uid);
        // As in Narrow, a contradiction keeps the older set instead of emptying it.
        if ((seen & moverKinds) != 0) seen &= moverKinds;
    }
    if (result.fought) {
        // Both ranks are shown over the point.
        const Piece* pieces[2] = {&result.mover, &result.defender};
        for (const Piece* piece : pieces) {
            if (piece->side == other) Show(piece->uid, piece->id);
            if (piece->side == obs_.me) OwnSeen(piece->uid) = KindBit(piece->id);
        }
        if (result.fight.right == ChessState::Die) lastKill_ = result.defender.id;
    }
    // Last, because Sync drops the dead: a piece killed in this fight must already be shown, or it
    // would count as having died unseen.
    Sync(after);
}

void Observer::SeeSkill(ChessSide caster, SkillType skill, const rules::SkillChanges& changes,
                        const BoardState& after) {
    using Kind = rules::BoardChange::Kind;
    const ChessSide other = Other(obs_.me);
    for (const rules::BoardChange& change : changes) {
        switch (change.kind) {
            case Kind::Born: {
                if (change.piece.side == obs_.me) {
                    // The flare shows what it copied; the announcement of
                    // any other skill tells what it placed.
                    const ChessID placed = skill == SkillType::ZhaoMingDan
                                               ? change.piece.id
                                               : PlacedKind(skill, lastKill_);
                    // This is what the other side learns of our new piece, not what we know of it.
                    OwnSeen(change.piece.uid) =
                        placed != ChessID::None ? KindBit(placed) : kAnyKind;
                    break;
                }
                if (change.piece.side != other) break;
                if (skill == SkillType::ZhaoMingDan && caster == obs_.me) {
                    // A shown copy carries on the piece it replaced.
                    const SeenPiece* old = nullptr;
                    for (const rules::BoardChange& die : changes) {
                        if (die.kind == Kind::Die && die.point == change.point &&
                            die.piece.side == other) {
                            old = Find(die.piece.uid);
                        }
                    }
                    SeenPiece copy = old != nullptr ? *old : SeenPiece{};
                    if (old != nullptr) Show(old->uid, change.piece.id);
                    // Read again because Show has just changed the entry. The copy thus inherits
                    // the accounted mark, and a later fight of it does not take the kind off the
                    // pool a second time.
                    if (old != nullptr) copy = *Find(old->uid);
                    copy.uid = change.piece.uid;
                    copy.kinds = KindBit(change.piece.id);
                    if (old == nullptr) copy.fromSkill = true;
                    // When the list is full the piece is not stored, and Sync then enters it as a
                    // new piece of any kind.
                    if (bornCount_ < static_cast<int>(born_.size()))
                        born_[static_cast<unsigned>(bornCount_++)] = copy;
                    // The old number leaves the board as a known death.
                    if (old != nullptr) {
                        if (SeenPiece* gone = Find(old->uid)) gone->accounted = true;
                    }
                    break;
                }
                // PlacedKind has no answer for the flare, so one that is not our own leaves a new
                // piece of the other side open to any kind.
                const ChessID placed = PlacedKind(skill, lastKill_);
                SeenPiece born{change.piece.uid,
                               placed != ChessID::None ? KindBit(placed) : kAnyKind, false, true,
                               false};
                if (bornCount_ < static_cast<int>(born_.size()))
                    born_[static_cast<unsigned>(bornCount_++)] = born;
                break;
            }
            case Kind::Charm:
                // The charm never takes a flag or a landmine.
                if (change.piece.side == other)
                    Narrow(change.piece.uid, static_cast<KindSet>(kAnyKind & ~kImmobileKinds));
                if (change.piece.side == obs_.me) {
                    KindSet& seen = OwnSeen(change.piece.uid);
                    const auto movable = static_cast<KindSet>(kAnyKind & ~kImmobileKinds);
                    if ((seen & movable) != 0) seen &= movable;
                }
                break;
            case Kind::Fight:
                if (change.piece.side == other) Show(change.piece.uid, change.piece.id);
                if (change.other.side == other) Show(change.other.uid, change.other.id);
                if (change.piece.side == obs_.me)
                    OwnSeen(change.piece.uid) = KindBit(change.piece.id);
                if (change.other.side == obs_.me)
                    OwnSeen(change.other.uid) = KindBit(change.other.id);
                break;
            default:
                break;
        }
    }
    Sync(after);
}

// Passing the turn tells nothing new about the other side's pieces, so only the own side and the
// side to move are refreshed.
void Observer::SeeTurn(const BoardState& after) { SyncOwn(after); }

namespace {

// A sound position from own pieces and the other side's kinds by point:
// pieces numbered afresh (a search needs no numbers of the match), the
// flags recorded where they stand.
BoardState Build(const Observation& obs, const std::array<ChessID, kPoints>& otherKinds) {
    BoardState state;
    const ChessSide other = Other(obs.me);
    // Stays unset when no flag was assigned, and the board is then built without a flag record for
    // the other side.
    int otherFlag = rules::kNoPoint;
    for (int p = 0; p < kPoints; ++p) {
        const Piece& own = obs.own[static_cast<unsigned>(p)];
        if (own) {
            state.Place(p, own.id, own.side, own.isHide);
        } else if (obs.other[static_cast<unsigned>(p)].uid != 0) {
            const ChessID id = otherKinds[static_cast<unsigned>(p)];
            state.Place(p, id, other, true);
            if (id == ChessID::JunQi && otherFlag == rules::kNoPoint) otherFlag = p;
        }
    }
    const rules::FlagRecord& ownFlag = obs.ownFlag[static_cast<unsigned>(rules::SideIndex(obs.me))];
    // The point is checked before it is used as an index, and the record is made only if the flag
    // really stands there.
    if (ownFlag.alive && ownFlag.point >= 0 &&
        obs.own[static_cast<unsigned>(ownFlag.point)].id == ChessID::JunQi) {
        state.RecordFlag(ownFlag.point);
    }
    if (otherFlag != rules::kNoPoint) state.RecordFlag(otherFlag);
    state.roundSide = obs.toMove;
    return state;
}

}  // namespace

// Gives the other side's pieces one fixed kind, so no draw is spent. The searches list the own
// moves once on this board and play that list in each sample. Pieces are placed in the same point
// order as in Determinize, so a number means the same piece in both.
BoardState Skeleton(const Observation& obs) {
    std::array<ChessID, kPoints> kinds{};
    kinds.fill(ChessID::LianZhang);
    return Build(obs, kinds);
}

BoardState Determinize(const Observation& obs, rules::RandomSource& random) {
    std::array<ChessID, kPoints> kinds{};
    // A copy, so each sample draws from the full pool again.
    Army pool = obs.unaccounted;
    std::array<std::int8_t, kPoints> unknown{};
    int unknownCount = 0;
    for (int p = 0; p < kPoints; ++p) {
        const SeenPiece& seen = obs.other[static_cast<unsigned>(p)];
        if (seen.uid == 0) continue;
        // These kinds have already left the pool or never belonged to it, so they are set without
        // a draw.
        if (Single(seen.kinds) && (seen.accounted || seen.fromSkill)) {
            kinds[static_cast<unsigned>(p)] = OnlyKind(seen.kinds);
        } else {
            unknown[static_cast<unsigned>(unknownCount++)] = static_cast<std::int8_t>(p);
        }
    }
    const auto draw = [&](KindSet allowed) { return DrawFromPool(pool, allowed, random); };
    // The flag first: while the match goes on it stands on one of the pieces
    // that may be it.
    bool flagKnown = false;
    for (int p = 0; p < kPoints; ++p)
        flagKnown |= kinds[static_cast<unsigned>(p)] == ChessID::JunQi;
    if (!flagKnown && pool[static_cast<unsigned>(ChessID::JunQi)] > 0) {
        std::array<std::int8_t, kPoints> candidates{};
        int n = 0;
        for (int i = 0; i < unknownCount; ++i) {
            const int p = unknown[static_cast<unsigned>(i)];
            if (obs.other[static_cast<unsigned>(p)].kinds & KindBit(ChessID::JunQi))
                candidates[static_cast<unsigned>(n++)] = static_cast<std::int8_t>(p);
        }
        if (n > 0) {
            // Candidates are equally likely: with four pieces that may be the flag, each gets it
            // in a quarter of the draws.
            const int p = candidates[static_cast<unsigned>(random.Int(0, n - 1))];
            kinds[static_cast<unsigned>(p)] = ChessID::JunQi;
            --pool[static_cast<unsigned>(ChessID::JunQi)];
        }
    }
    // Then the pieces that moved (they take the movable kinds), then the rest.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < unknownCount; ++i) {
            const int p = unknown[static_cast<unsigned>(i)];
            const SeenPiece& seen = obs.other[static_cast<unsigned>(p)];
            if (kinds[static_cast<unsigned>(p)] != ChessID::None) continue;
            // Pieces that cannot be a flag or landmine draw first. With one LianZhang and one
            // DiLei left, a moved piece must get the LianZhang; had an unmoved piece drawn first,
            // it might have taken it and left only the landmine.
            const bool constrained = (seen.kinds & kImmobileKinds) == 0;
            if (constrained != (pass == 0)) continue;
            // The flag was dealt with above, so it is barred here to avoid placing a second one.
            ChessID id = draw(static_cast<KindSet>(seen.kinds & ~KindBit(ChessID::JunQi)));
            // The pool may have nothing left that fits. Then any movable kind is tried, and last a
            // fixed one, so no piece stays without a kind.
            if (id == ChessID::None) id = draw(static_cast<KindSet>(kAnyKind & ~kImmobileKinds));
            if (id == ChessID::None) id = ChessID::LianZhang;
            kinds[static_cast<unsigned>(p)] = id;
        }
    }

    return Build(obs, kinds);
}

Observation ObserveRecord(const rules::MatchRecord& record, ChessSide viewer,
                          const Army& otherArmy) {
    BoardState state = record.opening;
    Observer observer(state, viewer, otherArmy);
    rules::PlaybackRandom random(record.draws);
    rules::SkillChanges changes;
    // The same draws in the same order as the match made them (see Replay).
    for (const rules::MatchEvent& e : record.events) {
        // An event out of turn or a fault in the recorded draws ends the playback, and the caller
        // gets what was observed up to there.
        if (e.side != state.roundSide || !random.Fault().empty()) break;
        if (e.kind == rules::MatchEvent::Kind::Move) {
            // The move drawn is ignored, as the event holds the one played. The call is there to
            // use up the same draws, without which all later ones would be out of step.
            if (e.side == ChessSide::Enemy && !e.chosen) rules::RandomMove(state, e.side, random);
            if (e.from < 0 || e.from >= kPoints || state.At(e.from).side != e.side ||
                !rules::Reach(state, e.from).Contains(e.to)) {
                break;
            }
            // The observer takes the board by reference, so it reads it after the move has been
            // applied.
            observer.SeeMove(rules::ApplyMove(state, e.from, e.to), state);
        } else if (e.kind == rules::MatchEvent::Kind::Skill) {
            // Called for its draws alone, since the skill itself comes from the event.
            if (e.side == ChessSide::Enemy)
                rules::DrawEnemySkill(state.killPoint != rules::kNoPoint, random);
            changes.size = 0;
            rules::ApplySkill(state, e.skill, e.level, e.side, random, changes);
            observer.SeeSkill(e.side, e.skill, changes, state);
        } else if (e.kind == rules::MatchEvent::Kind::Offer ||
                   e.kind == rules::MatchEvent::Kind::Trial) {
            // The player's own cards: only the skill then used is seen (its
            // Skill event); the offer's draws are passed over.
            if (!rules::RedrawOffer(state, e, random).empty()) break;
        } else {
            // A finished match stops here, before the observer is told of another turn.
            if (rules::EndOfTurn(state) != rules::TurnEnd::None) break;
            observer.SeeTurn(state);
        }
    }
    return observer.Get();
}

}  // namespace ai
