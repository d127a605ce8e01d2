/*
 * Carries out the battle skills on a board state and draws which skill comes next. An effect picks
 * its points, mostly by drawing without repeats, changes the state at once and appends what it did
 * to SkillChanges in the order it happened. The kSkills table ties each skill number to its effect
 * and to the pools it belongs to; ApplySkill calls through it and the draw functions build their
 * pools from its columns. ReplaySteps plays matches from recorded draws, so the number, ranges and
 * order of the draws here, and the order of the lists they index, are part of the behaviour.
 */
#include "battle/rules/Skills.h"

#include <algorithm>
#include <bit>

#include "engine/Assert.h"

namespace rules {
namespace {

using Kind = BoardChange::Kind;
using List = std::array<std::int8_t, kPoints>;

// The opponent's new pieces stay hidden like the rest of its army.
bool HiddenFor(ChessSide side) { return side != ChessSide::Self; }

// The points of mask in grid order.
PointList Points(Mask mask) {
    PointList out;
    // countr_zero gives the lowest set bit and mask & (mask - 1) clears it, so the points come out
    // in rising index.
    for (; mask != 0; mask &= mask - 1) out.Push(std::countr_zero(mask));
    return out;
}

void PlaceWithBirth(BoardState& state, int point, ChessID id, ChessSide side, bool isHide,
                    SkillChanges& changes) {
    // Callers free the point first, either by Take or by choosing an empty one. The change stores
    // the piece that Place returned, not just its kind.
    const Piece piece = state.Place(point, id, side, isHide);
    changes.Add({Kind::Born, 0, static_cast<std::int8_t>(point), kNoPoint, piece, {}});
}

void KillOn(BoardState& state, int point, SkillChanges& changes) {
    // Needs a piece on the point, so callers test for one. Take clears the grid and hands back the
    // piece, which Kill and the change record still need.
    const Piece piece = state.Take(point);
    state.Kill(piece);
    changes.Add({Kind::Die, 0, static_cast<std::int8_t>(point), kNoPoint, piece, {}});
}

// The empty points are listed once before anything is placed. RandomTake removes each point it
// draws, so two new pieces never share one, and with fewer empty points than level, all of them
// are filled.
void PlaceOnRandomEmptyPoints(BoardState& state, ChessID id, int level, ChessSide side,
                              RandomSource& random, SkillChanges& changes) {
    PointList empty = EmptyPoints(state);
    int n = empty.size;
    List drawn{};
    const int count = RandomTake(empty.points, n, level, random, drawn);
    for (int i = 0; i < count; ++i) {
        PlaceWithBirth(state, drawn[static_cast<unsigned>(i)], id, side, HiddenFor(side), changes);
    }
}

// A shown flag copy stands where its flag died: the record follows the copy.
void FollowRevealedFlag(BoardState& state, ChessSide side) {
    // Acts only when the record is marked dead and a different flag piece of the same side stands
    // on the recorded point. Then the record takes over that piece's uid and counts as alive
    // again.
    FlagRecord& flag = state.flags[static_cast<unsigned>(SideIndex(side))];
    if (flag.uid == 0 || flag.alive || flag.point == kNoPoint) return;
    const Piece& copy = state.At(flag.point);
    if (copy && copy.uid != flag.uid && copy.id == ChessID::JunQi && copy.side == side) {
        flag.uid = copy.uid;
        flag.alive = true;
    }
}

// Depth first in link order, passing through empty points only. A neighbour joins suit as soon as
// it is seen, before the search goes deeper, so the result is not sorted by distance. The start is
// not added at the outset, but when it is empty a neighbour can add it. Returns true once suit
// holds limitNum points, which unwinds the whole recursion, and false when the area runs out
// first.
bool SearchEmpty(const BoardState& state, int point, PointList& suit, Mask& suitMask,
                 PointList& checked, Mask& checkedMask, int limitNum) {
    if (!(checkedMask & Bit(point))) checked.Push(point);
    checkedMask |= Bit(point);
    const PointInfo& info = BoardGraph::Get()[point];
    for (unsigned i = 0; i < info.linkCount; ++i) {
        const int next = info.links[i].to;
        if (state.At(next)) continue;
        if (!(suitMask & Bit(next))) {
            suitMask |= Bit(next);
            suit.Push(next);
            if (suit.size >= limitNum) return true;
        }
        if (!(checkedMask & Bit(next)) &&
            SearchEmpty(state, next, suit, suitMask, checked, checkedMask, limitNum)) {
            return true;
        }
    }
    return false;
}

// The search keeps each list for its order and a matching mask for quick membership tests.
Mask MaskOf(const PointList& list) {
    Mask mask = 0;
    for (int p : list) mask |= Bit(p);
    return mask;
}

constexpr float kEnemyLootChance = 0.35f;

}  // namespace

PointList SidePieces(const BoardState& state, ChessSide side, KindMask except) {
    PointList out;
    for (Mask m = state.Occupied(side); m != 0; m &= m - 1) {
        const int p = std::countr_zero(m);
        // A kind is left out when its bit is in except; an empty mask keeps every piece of the
        // side.
        if ((except & MaskOfKind(state.At(p).id)) == 0) out.Push(p);
    }
    return out;
}

PointList HalfPoints(ChessSide side) {
    const BoardGraph& graph = BoardGraph::Get();
    return Points(side == ChessSide::Self ? graph.selfHalf : graph.enemyHalf);
}

PointList EmptyPoints(const BoardState& state) {
    // The complement also sets the bits above the last board point. Without the mask, Points would
    // list points that do not exist and run past its fixed array.
    return Points(~state.Occupied() & ((Mask{1} << kPoints) - 1));
}

bool SearchEmptyPoints(const BoardState& state, int point, PointList& suit, PointList& checked,
                       int limitNum) {
    // A start off the board or a limit of zero or less ends at once with both lists untouched, so
    // a level of 0 yields no points.
    if (point < 0 || point >= kPoints || limitNum <= 0) return true;
    Mask suitMask = MaskOf(suit);
    Mask checkedMask = MaskOf(checked);
    return SearchEmpty(state, point, suit, suitMask, checked, checkedMask, limitNum);
}

// Draws up to num entries without repeats and returns how many it got, fewer when the list runs
// out. The rest close up in their old order: from 3, 7, 9, 12 the draws 1 and 1 take 7 and then 9,
// leaving 3 and 12. Filling the hole with the last entry instead would make the same draws pick
// other points.
int RandomTake(List& list, int& size, int num, RandomSource& random, List& drawn) {
    int count = 0;
    while (count < num && size > 0) {
        const int i = random.Int(0, size - 1);
        drawn[static_cast<unsigned>(count++)] = list[static_cast<unsigned>(i)];
        std::copy(list.begin() + i + 1, list.begin() + size, list.begin() + i);
        --size;
    }
    return count;
}

void GaoCengJianDie(BoardState& state, int level, ChessSide side, RandomSource& random,
                    SkillChanges& changes) {
    PointList candidates = SidePieces(state, OtherSide(side), MaskOfKind(ChessID::JunQi));
    // RandomTake needs an int it can lower, so the byte-sized size is copied. Afterwards
    // candidates.size is out of date and only n is right.
    int n = candidates.size;
    List drawn{};
    const int count = RandomTake(candidates.points, n, level, random, drawn);
    for (int i = 0; i < count; ++i) {
        const int point = drawn[static_cast<unsigned>(i)];
        const Piece old = state.Take(point);
        state.Kill(old);
        // The old piece is off the grid by now, so its point is free for the new one. The birth is
        // recorded before the death on the same point, and CreditKill is not called for the
        // replaced piece.
        PlaceWithBirth(state, point, ChessID::ShiZhang, side, HiddenFor(side), changes);
        changes.Add({Kind::Die, 0, static_cast<std::int8_t>(point), kNoPoint, old, {}});
    }
}

void DiLeiXiaoDui(BoardState& state, int level, ChessSide side, RandomSource& random,
                  SkillChanges& changes) {
    // This skill, YiDaLiPao and KongJunSiLing differ only in the kind they place. Any empty point
    // qualifies, headquarters and safe camps included.
    PlaceOnRandomEmptyPoints(state, ChessID::DiLei, level, side, random, changes);
}

void YiDaLiPao(BoardState& state, int level, ChessSide side, RandomSource& random,
               SkillChanges& changes) {
    PlaceOnRandomEmptyPoints(state, ChessID::ZhaDan, level, side, random, changes);
}

void KongJunSiLing(BoardState& state, int level, ChessSide side, RandomSource& random,
                   SkillChanges& changes) {
    PlaceOnRandomEmptyPoints(state, ChessID::SiLing, level, side, random, changes);
}

PointList RoundEmptyPoints(const BoardState& state, int checkPoint, int limitNum) {
    PointList suit;
    PointList checked;
    // The result is ignored because a list shorter than limitNum is a valid answer.
    SearchEmptyPoints(state, checkPoint, suit, checked, limitNum);
    return suit;
}

void ChenHuoDaJie(BoardState& state, int level, ChessSide side, int killPoint, ChessID killId,
                  SkillChanges& changes) {
    // Offered or drawn only after a kill; without one there is nothing to loot.
    if (killPoint == kNoPoint || killId == ChessID::None) return;
    // The points are all found before the first piece is placed, so new pieces cannot block the
    // search. Nothing is drawn here; the board and the kill alone decide the outcome.
    for (int point : RoundEmptyPoints(state, killPoint, level)) {
        PlaceWithBirth(state, point, killId, side, HiddenFor(side), changes);
    }
}

PointList CharmCandidates(const BoardState& state, ChessSide side) {
    const ChessSide other = OtherSide(side);
    const BoardGraph& graph = BoardGraph::Get();
    PointList result;
    for (int p :
         SidePieces(state, other, MaskOfKind(ChessID::JunQi) | MaskOfKind(ChessID::DiLei))) {
        // The step is taken in the forward direction of side, the one using the skill. A piece is
        // passed over only when a piece of its own army stands there; an empty point, an opposing
        // piece or the board's edge keeps it in.
        const int next = graph.Neighbour(p, ForwardOf(side));
        if (next != kNoPoint && state.At(next) && state.At(next).side == other) continue;
        result.Push(p);
    }
    return result;
}

void MeiRenGongXin(BoardState& state, int level, ChessSide side, RandomSource& random,
                   SkillChanges& changes) {
    const PointList candidates = CharmCandidates(state, side);
    List list{};
    int n = candidates.size;
    std::copy(candidates.begin(), candidates.end(), list.begin());
    List drawn{};
    const int count = RandomTake(list, n, level, random, drawn);
    PointList charmedPoints;
    // The drawn order carries over to CharmAttack, where it decides who walks and fights first.
    for (int i = 0; i < count; ++i) charmedPoints.Push(drawn[static_cast<unsigned>(i)]);
    CharmAttack(state, charmedPoints, changes);
}

void CharmAttack(BoardState& state, const PointList& points, SkillChanges& changes) {
    const BoardGraph& graph = BoardGraph::Get();
    // The game walks the charmed pieces for 1 s and resolves their fights
    // when the skill's 2 s pause ends, each in list order; the three steps
    // below are those two moments and the start.
    struct Charmed {
        Piece piece;
        int point = kNoPoint;
        int front = kNoPoint;
        Piece frontPiece;  // what stood on the front point when the walk began
        bool dead = false;
        // Set once the piece is back on the grid, so the fights skip a piece that has already
        // walked.
        bool settled = false;
    };
    std::array<Charmed, kPoints> charmed{};
    std::array<std::uint16_t, kPoints> killed{};
    int killedCount = 0;
    // True for a point that was empty when the walk began as well as for a piece killed since, so
    // both count as a free way ahead.
    const auto gone = [&](const Piece& piece) {
        return !piece || std::find(killed.begin(), killed.begin() + killedCount, piece.uid) !=
                             killed.begin() + killedCount;
    };
    // Leaves the grid to the caller, since a charmed piece may already be off it. No piece is
    // marked twice, so kPoints entries are enough.
    const auto markDead = [&](const Piece& piece) {
        killed[static_cast<unsigned>(killedCount++)] = piece.uid;
        state.Kill(piece);
    };
    const auto add = [&](BoardChange::Kind kind, std::uint8_t step, int point, int to,
                         const Piece& piece, const Piece& other) {
        changes.Add({kind, step, static_cast<std::int8_t>(point), static_cast<std::int8_t>(to),
                     piece, other});
    };
    // Takes whatever stands on point off the grid and puts piece there.
    const auto settle = [&](Charmed& c, int point, std::uint8_t step) {
        if (state.At(point)) state.Take(point);
        add(Kind::Move, step, c.point, point, c.piece, {});
        c.point = point;
        state.Put(point, c.piece);
        c.settled = true;
    };

    int count = 0;
    for (int p : points) {
        // Skips empty points. A point listed twice is also empty the second time, because its
        // piece was lifted the first time.
        if (!state.At(p)) continue;
        Charmed& c = charmed[static_cast<unsigned>(count++)];
        c.point = p;
        // Lifting pieces one by one makes list order matter. If B stands in front of A and both
        // are charmed, A listed first notes B as its front piece, while B listed first leaves A an
        // empty front.
        c.piece = state.Take(c.point);
        c.front = graph.Neighbour(c.point, ForwardOf(c.piece.side));
        // With no point ahead the piece dies at once and never returns to the grid.
        if (c.front == kNoPoint) {
            c.dead = true;
            markDead(c.piece);
            add(Kind::Die, 0, c.point, kNoPoint, c.piece, {});
            continue;
        }
        c.frontPiece = state.At(c.front);
        add(Kind::Charm, 0, c.point, c.front, c.piece, {});
    }
    // After the walk: a free front point is simply taken.
    for (int i = 0; i < count; ++i) {
        Charmed& c = charmed[static_cast<unsigned>(i)];
        if (c.dead || gone(c.piece)) continue;
        if (gone(c.frontPiece)) settle(c, c.front, 1);
    }
    // When the pause ends: the fights.
    for (int i = 0; i < count; ++i) {
        Charmed& c = charmed[static_cast<unsigned>(i)];
        if (c.dead || c.settled || gone(c.piece)) continue;
        // An earlier fight in this same loop may have killed the front piece, so the way can be
        // free now though it was not at step 1.
        if (gone(c.frontPiece)) {
            settle(c, c.front, 2);
            continue;
        }
        // The front piece may be charmed itself and have walked on.
        int frontAt = c.front;
        for (int k = 0; k < count; ++k) {
            if (charmed[static_cast<unsigned>(k)].piece.uid == c.frontPiece.uid) {
                frontAt = charmed[static_cast<unsigned>(k)].point;
            }
        }
        add(Kind::Fight, 2, c.point, frontAt, c.piece, c.frontPiece);
        // The charmed piece attacks, so left is its result. A GongBing running into a DiLei gives
        // Live and Die: the mine is removed, the GongBing settles on the front point and its side
        // is credited with a kill.
        const FightResult result = Fight(c.piece.id, c.frontPiece.id);
        if (result.right == ChessState::Die) {
            markDead(c.frontPiece);
            // A charmed front piece that has not settled is off the grid, so the uid is compared
            // first to avoid lifting some other piece.
            if (state.At(frontAt).uid == c.frontPiece.uid) state.Take(frontAt);
            add(Kind::Die, 2, frontAt, kNoPoint, c.frontPiece, {});
        }
        if (result.left == ChessState::Die) {
            c.dead = true;
            markDead(c.piece);
            add(Kind::Die, 2, c.point, kNoPoint, c.piece, {});
        } else {
            // The winner goes to its own front point even when the fight took place further on, at
            // frontAt.
            settle(c, c.front, 2);
        }
        // The credit goes to the side of the charmed piece, not to the side that used the skill.
        // It counts even if the attacker died too, as the copy in c.piece outlives it.
        if (result.right == ChessState::Die) CreditKill(state, c.piece, c.frontPiece);
    }
}

void BombBySide(BoardState& state, ChessSide side, int bombNum, RandomSource& random,
                SkillChanges& changes) {
    // Bombs are drawn from the whole half, empty points included, so one may hit nothing. No two
    // fall on the same point.
    PointList points = HalfPoints(side);
    int n = points.size;
    List drawn{};
    const int count = RandomTake(points.points, n, bombNum, random, drawn);
    for (int i = 0; i < count; ++i) {
        const int point = drawn[static_cast<unsigned>(i)];
        if (state.At(point)) KillOn(state, point, changes);
        // Recorded for each bomb whether or not it hit, after the death it caused.
        changes.Add({Kind::Boom, 0, static_cast<std::int8_t>(point), kNoPoint, {}, {}});
    }
}

void ShaHuangZhaDan(BoardState& state, int level, ChessSide side, RandomSource& random,
                    SkillChanges& changes) {
    int own = 0;
    int other = 1;
    if (level >= 2) {
        // The user's own half takes at most half of the bombs, rounded down. At level 5 own is 0
        // to 2, so a draw of 2 sends 3 to the other half. Below level 2 nothing is drawn here and
        // a single bomb goes to the other half.
        own = random.Int(0, level / 2);
        other = level - own;
    }
    BombBySide(state, side, own, random, changes);
    BombBySide(state, OtherSide(side), other, random, changes);
}

void ZhaoMingDan(BoardState& state, int level, ChessSide side, RandomSource& random,
                 SkillChanges& changes) {
    // No kind is left out, so the flag can be drawn as well.
    PointList candidates = SidePieces(state, OtherSide(side));
    int n = candidates.size;
    List drawn{};
    const int count = RandomTake(candidates.points, n, level, random, drawn);
    for (int i = 0; i < count; ++i) {
        const int point = drawn[static_cast<unsigned>(i)];
        const Piece old = state.Take(point);
        state.Kill(old);
        // The piece is swapped for an unhidden one of the same kind and side, which is why a
        // flag's record has to be moved to the copy afterwards.
        PlaceWithBirth(state, point, old.id, old.side, false, changes);
        changes.Add({Kind::Die, 0, static_cast<std::int8_t>(point), kNoPoint, old, {}});
    }
    // Added once per use, even when there was no piece to show.
    changes.Add({Kind::Shown, 0, kNoPoint, kNoPoint, {}, {}});
    FollowRevealedFlag(state, ChessSide::Self);
    FollowRevealedFlag(state, ChessSide::Enemy);
}

namespace {

void Looting(BoardState& state, int level, ChessSide side, RandomSource& /*random*/,
             SkillChanges& changes) {
    // Fits ChenHuoDaJie to the table's common signature. The kill comes from the state, where
    // ApplyMove resets it at the start of each move, so this has to run before the next one.
    ChenHuoDaJie(state, level, side, state.killPoint, state.killId, changes);
}

using S = SkillType;
//                                    effect          kill   offer  trial  wheel  opponent
const std::array<SkillRow, SkillTypeCount> kSkills = {{
    {S::GaoCengJianDie, GaoCengJianDie, false, true, true, true, true},
    {S::DiLeiXiaoDui, DiLeiXiaoDui, false, true, true, true, true},
    {S::YiDaLiPao, YiDaLiPao, false, true, true, true, true},
    {S::ChenHuoDaJie, Looting, true, false, false, true, false},
    {S::MeiRenGongXin, MeiRenGongXin, false, true, true, true, true},
    {S::ShaHuangZhaDan, ShaHuangZhaDan, false, true, true, true, true},
    {S::KongJunSiLing, KongJunSiLing, false, true, true, true, true},
    {S::ZhaoMingDan, ZhaoMingDan, false, true, false, false, false},
}};

// Skills keep their table order in the pool. Draws are indices into it, so moving a row or
// changing a column changes which skill a given draw means.
template <class Column>
SkillPool PoolOf(Column column) {
    SkillPool pool;
    for (const SkillRow& row : kSkills) {
        if (column(row)) pool.skills[static_cast<unsigned>(pool.size++)] = row.id;
    }
    return pool;
}

SkillType AfterKillSkill() {
    for (const SkillRow& row : kSkills) {
        if (row.afterKill) return row.id;
    }
    return SkillType::ChenHuoDaJie;
}

}  // namespace

const std::array<SkillRow, SkillTypeCount>& SkillTable() { return kSkills; }

const SkillRow* SkillRowOf(SkillType skill) {
    const int index = static_cast<int>(skill);
    if (index < 0 || index >= SkillTypeCount) return nullptr;
    // Indexes directly by skill number, so the rows must stay in enumerator order.
    return &kSkills[static_cast<unsigned>(index)];
}

// ChenHuoDaJie is absent from this column; DrawOffer adds it separately after a kill, so it cannot
// be dealt twice.
SkillPool OfferPool() {
    return PoolOf([](const SkillRow& r) { return r.offered; });
}
SkillPool TrialPool() {
    return PoolOf([](const SkillRow& r) { return r.trial; });
}
SkillPool WheelPool() {
    return PoolOf([](const SkillRow& r) { return r.wheel; });
}
SkillPool OpponentPool() {
    return PoolOf([](const SkillRow& r) { return r.opponent; });
}

void ApplySkill(BoardState& state, SkillType skill, int level, ChessSide side, RandomSource& random,
                SkillChanges& changes) {
    // A number outside the table has no row and leaves the board unchanged.
    if (const SkillRow* row = SkillRowOf(skill)) row->effect(state, level, side, random, changes);
    JUNQI_ASSERT(Validate(state).empty(), "a skill leaves a sound position");
}

SkillType DrawEnemySkill(bool haveKill, RandomSource& random) {
    static const SkillPool pool = OpponentPool();
    // Both draws are made before the choice, so their number does not depend on haveKill or on
    // which branch wins. After a kill, a value of 0.35 still gives the looting skill and 0.36
    // gives pool[i].
    const float r = random.Value();
    const int i = random.Int(0, pool.size - 1);
    return haveKill && r <= kEnemyLootChance ? AfterKillSkill() : pool[i];
}

std::array<SkillType, 3> DrawOffer(bool haveKill, RandomSource& random) {
    // A fresh pool for each call, because dealt cards are removed from it.
    SkillPool pool = OfferPool();
    std::array<SkillType, 3> cards{};
    // Marks the filled slot separately, since a blank card has the value 0, which is itself a real
    // skill.
    std::array<bool, 3> dealt{};
    if (haveKill) {
        const auto slot = static_cast<unsigned>(random.Int(0, 2));
        cards[slot] = AfterKillSkill();
        dealt[slot] = true;
    }
    for (unsigned i = 0; i < cards.size(); ++i) {
        if (dealt[i] || pool.size == 0) continue;
        // The range shrinks with each card, so the three differ. After a kill with slot 1 taken,
        // slot 0 draws from 0 to 6 and slot 2 from 0 to 5.
        const int index = random.Int(0, pool.size - 1);
        cards[i] = pool[index];
        std::copy(pool.skills.begin() + index + 1, pool.skills.begin() + pool.size,
                  pool.skills.begin() + index);
        --pool.size;
    }
    return cards;
}

SkillType DrawTrialSkill(RandomSource& random) {
    static const SkillPool pool = TrialPool();
    return pool[random.Int(0, pool.size - 1)];
}

SkillType DrawWheelSkill(RandomSource& random) {
    // This pool includes ChenHuoDaJie, and no kill is checked for here.
    static const SkillPool pool = WheelPool();
    return pool[random.Int(0, pool.size - 1)];
}

}  // namespace rules
