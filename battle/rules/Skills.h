#pragma once
// The eight battle skills as changes of a board state: which pieces appear,
// die, move or are shown. Draws come from the RandomSource passed in, in the
// same number and order as the game makes them, so a seeded match plays the
// same whether the scene carries the skill out or the rules alone do. A view
// mirrors a skill from the list of changes it returns.
#include <array>
#include <cstdint>

#include "battle/rules/BoardState.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"
#include "battle/rules/SkillType.h"

namespace rules {

// One change of the board, in the order it happened.
struct BoardChange {
    enum class Kind : std::uint8_t {
        Born,   // piece appeared on point
        Die,    // piece died on point (its cell is already empty or taken)
        Boom,   // a blast on point (empty or not)
        Charm,  // piece left its cell on point to walk to `to`
        Move,   // piece now stands on `to` (from point)
        Fight,  // piece on point fought `other` standing at `to`
        Shown,  // the sound of the flare, once after its copies
    };
    Kind kind = Kind::Born;
    // When a view shows it: 0 at once; the charm attack's arrivals after its
    // walk are 1, its fights when the skill's pause ends are 2.
    std::uint8_t step = 0;
    std::int8_t point = kNoPoint;
    std::int8_t to = kNoPoint;
    Piece piece;
    Piece other;
};

// The changes of one skill use. 60 points, each with a few changes at most.
struct SkillChanges {
    std::array<BoardChange, 4 * kPoints> list{};
    std::uint16_t size = 0;

    void Add(const BoardChange& change) {
        if (size < list.size()) list[size++] = change;
    }
    const BoardChange* begin() const { return list.data(); }
    const BoardChange* end() const { return list.data() + size; }
};

// Draws min(num, size) of the first `size` entries uniformly without
// replacement, in draw order, removing them from the list (one draw per
// item; none for the last when one is left).
int RandomTake(std::array<std::int8_t, kPoints>& list, int& size, int num, RandomSource& random,
               std::array<std::int8_t, kPoints>& drawn);

// The skills for caster side at level. Counts are "up to".
void GaoCengJianDie(BoardState& state, int level, ChessSide side, RandomSource& random,
                    SkillChanges& changes);
void DiLeiXiaoDui(BoardState& state, int level, ChessSide side, RandomSource& random,
                  SkillChanges& changes);
void YiDaLiPao(BoardState& state, int level, ChessSide side, RandomSource& random,
               SkillChanges& changes);
// Around killPoint, pieces of the killed kind; nothing without a kill.
void ChenHuoDaJie(BoardState& state, int level, ChessSide side, int killPoint, ChessID killId,
                  SkillChanges& changes);
// The charm attack, walks and fights included, as it ends when the skill's
// pause is over.
void MeiRenGongXin(BoardState& state, int level, ChessSide side, RandomSource& random,
                   SkillChanges& changes);
void ShaHuangZhaDan(BoardState& state, int level, ChessSide side, RandomSource& random,
                    SkillChanges& changes);
void KongJunSiLing(BoardState& state, int level, ChessSide side, RandomSource& random,
                   SkillChanges& changes);
// Shown copies replace opponent pieces; a revealed flag keeps its record.
void ZhaoMingDan(BoardState& state, int level, ChessSide side, RandomSource& random,
                 SkillChanges& changes);

// The charm attack on the pieces standing on points (in that order, as drawn
// or as a caller chose them): each steps towards its own forward direction
// and fights what stands there. Points without a piece are passed over.
void CharmAttack(BoardState& state, const PointList& points, SkillChanges& changes);

// bombNum blasts on random points of side's half, occupied or not.
void BombBySide(BoardState& state, ChessSide side, int bombNum, RandomSource& random,
                SkillChanges& changes);

// A set of piece kinds, one bit per ChessID.
using KindMask = std::uint32_t;
constexpr KindMask MaskOfKind(ChessID id) { return KindMask{1} << static_cast<unsigned>(id); }

// The skills' candidate queries, each in grid order (rows 0-11, columns
// 0-4). The pieces of side, leaving out the kinds in except:
PointList SidePieces(const BoardState& state, ChessSide side, KindMask except = 0);
// The 30 points of a half: rows 6-11 for Self, rows 0-5 for any other side.
PointList HalfPoints(ChessSide side);
// Every point without a piece, both halves, camps and headquarters included.
PointList EmptyPoints(const BoardState& state);
// The looting search from point through empty points, in link order: each
// point searched goes into checked, each empty neighbour not yet in suit
// into suit; true (and the whole search ends) once suit holds limitNum.
// Lists already holding points go on from them.
bool SearchEmptyPoints(const BoardState& state, int point, PointList& suit, PointList& checked,
                       int limitNum);

// The charm candidates of caster side, in grid order: the other side's
// pieces but its flag and landmines, and not those whose point in side's
// forward direction holds one of their own.
PointList CharmCandidates(const BoardState& state, ChessSide side);
// The looting search: up to limitNum empty points found depth first from
// checkPoint through empty points, in link order.
PointList RoundEmptyPoints(const BoardState& state, int checkPoint, int limitNum);

// A skill's effect on a state, for the caster side at level.
using SkillEffect = void (*)(BoardState& state, int level, ChessSide side, RandomSource& random,
                             SkillChanges& changes);

// One row of the skill table: row n is skill number n, and its levels (the
// highest level, the description) are row n of the skill data table.
struct SkillRow {
    SkillType id = SkillType::GaoCengJianDie;
    SkillEffect effect = nullptr;
    // Offered and drawn only right after a kill (the looting): the player
    // then gets it in a random card, the opponent draws it by its chance.
    bool afterKill = false;
    bool offered = false;   // among the player's random cards
    bool trial = false;     // may be the trial skill
    bool wheel = false;     // may be won on the lucky wheel
    bool opponent = false;  // among the opponent's draws
};

// The table, in skill order. Every list, count and draw of skills below
// derives from it.
const std::array<SkillRow, SkillTypeCount>& SkillTable();
// The row of skill, null for a number outside the table.
const SkillRow* SkillRowOf(SkillType skill);

// The skills of a column of the table, in skill order.
struct SkillPool {
    std::array<SkillType, SkillTypeCount> skills{};
    int size = 0;
    SkillType operator[](int i) const { return skills[static_cast<unsigned>(i)]; }
};
SkillPool OfferPool();
SkillPool TrialPool();
SkillPool WheelPool();
SkillPool OpponentPool();

// Carries skill out for side at level (looting from the state's kill). A
// number outside the table changes nothing.
void ApplySkill(BoardState& state, SkillType skill, int level, ChessSide side, RandomSource& random,
                SkillChanges& changes);

// The opponent's skill after its move: looting at 35 % when it has just
// killed, else one of its pool (spy, mines, cannon, charm, tsar bomb, air
// commander; never the flare). Two draws (a value, then an index), always.
SkillType DrawEnemySkill(bool haveKill, RandomSource& random);

// The player's three cards: after a kill the looting in a random card (one
// draw), then each other card drawn from the offer pool without
// replacement (one draw each).
std::array<SkillType, 3> DrawOffer(bool haveKill, RandomSource& random);
// The skill a trial offers (one draw from the trial pool).
SkillType DrawTrialSkill(RandomSource& random);
// The skill a wheel's skill prize raises a level of (one draw from the
// wheel's pool).
SkillType DrawWheelSkill(RandomSource& random);

}  // namespace rules
