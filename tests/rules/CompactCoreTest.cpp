// The fast paths of the rule core against plain statements of the same rules:
// the reach as a list and as a mask, the movable pieces, the opponent's
// random move and the seeded stream's draws, over the positions of many
// random matches (skills included, so pieces are born, die and move
// everywhere).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "battle/rules/BoardGraph.h"
#include "battle/rules/BoardState.h"
#include "battle/rules/Perft.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"
#include "battle/rules/Skills.h"

using namespace rules;

namespace {

// An empty point counts as not hostile, because At(p) must hold a piece before the sides are
// compared.
bool Hostile(const BoardState& s, int p, ChessSide side) { return s.At(p) && s.At(p).side != side; }

// The reach as the rules state it, one point at a time through the graph's
// links, with no masks.
std::vector<int> PlainReach(const BoardState& s, int point) {
    // The order of this list is part of the expectation, since the first test compares it element
    // by element with Reach. Reordering the steps below would fail that test even with the same
    // points.
    std::vector<int> out;
    const Piece piece = s.At(point);
    const BoardGraph& g = BoardGraph::Get();
    if (!piece || piece.id == ChessID::JunQi || piece.id == ChessID::DiLei ||
        g[point].isCampPoint) {
        return out;
    }
    // A point found twice, as by rail and again by road, stays once, at the place where it was
    // first found.
    const auto add = [&](int p) {
        for (int q : out) {
            if (q == p) return;
        }
        out.push_back(p);
    };
    // One step along each link: onto an empty point, or onto a hostile piece unless it stands on a
    // shell point. The railway walks below do not make the shell test.
    const auto road = [&] {
        for (unsigned i = 0; i < g[point].linkCount; ++i) {
            const int n = g[point].links[i].to;
            if (!s.At(n) || (Hostile(s, n, piece.side) && !g[n].isShellPoint)) add(n);
        }
    };
    if (!g[point].isTrainPoint) {
        road();
        return out;
    }
    // This piece lists its road steps before its railway points, while the others list the railway
    // first.
    if (piece.id == ChessID::GongBing) {
        road();
        std::vector<bool> visited(kPoints, false);
        // Depth-first search over connected railway points, turning corners freely. The lambda
        // takes itself as a parameter because it cannot name itself while its type is being
        // deduced.
        const auto search = [&](auto& self, int at) -> void {
            visited[static_cast<unsigned>(at)] = true;
            for (unsigned i = 0; i < g[at].linkCount; ++i) {
                const int n = g[at].links[i].to;
                if (!g[n].isTrainPoint) continue;
                // Only empty points are searched further; a hostile piece is added but blocks the
                // way behind it. The starting point still holds the moving piece, so it is neither
                // empty nor hostile and is not listed.
                if (!s.At(n)) {
                    add(n);
                    if (!visited[static_cast<unsigned>(n)]) self(self, n);
                } else if (Hostile(s, n, piece.side)) {
                    add(n);
                }
            }
        };
        search(search, point);
        return out;
    }
    for (unsigned i = 0; i < g[point].linkCount; ++i) {
        const ChessDir dir = g[point].links[i].dir;
        if (!g[g[point].links[i].to].isTrainPoint) continue;
        // Any other piece runs straight on in the link's direction until the railway ends or a
        // piece stands in the way. Two empty points and then an enemy give three targets; with a
        // piece of its own side there instead, two.
        for (int n = g.Neighbour(point, dir); n != kNoPoint && g[n].isTrainPoint;
             n = g.Neighbour(n, dir)) {
            if (s.At(n)) {
                if (Hostile(s, n, piece.side)) add(n);
                break;
            }
            add(n);
        }
    }
    // Neighbours already listed by the railway runs are dropped by add, so only the remaining road
    // steps go to the end.
    road();
    return out;
}

// Positions along random matches with skills, from the three openings.
std::vector<BoardState> Positions(int matches) {
    std::vector<BoardState> out;
    // The fixed seed gives the same positions on every run, so a failure can be repeated.
    FastRandom random(2024);
    const auto openings = PerftOpenings();
    for (int m = 0; m < matches; ++m) {
        BoardState state = openings[static_cast<unsigned>(m) % openings.size()];
        for (int move = 0; move < 300; ++move) {
            // Stored before the move, so each position is one with a turn still to play; the
            // position after a match's last turn is left out.
            out.push_back(state);
            const ChessSide side = state.roundSide;
            const Move chosen = RandomMove(state, side, random);
            if (!chosen) break;
            ApplyMove(state, chosen.from, chosen.to);
            SkillChanges changes;
            const auto skill = static_cast<SkillType>(random.Int(0, SkillTypeCount - 1));
            // ChenHuoDaJie needs a kill made by the move just applied. Without one the turn passes
            // with no skill.
            if (skill != SkillType::ChenHuoDaJie || state.killPoint != kNoPoint) {
                ApplySkill(state, skill, random.Int(1, 5), side, random, changes);
            }
            if (EndOfTurn(state) != TurnEnd::None) break;
        }
    }
    return out;
}

}  // namespace

TEST(CompactCoreTest, ReachListsMasksAndMovablePiecesAgreeWithThePlainRules) {
    const std::vector<BoardState> positions = Positions(150);
    // 150 matches must yield more than 20 positions each on average, or the comparisons below
    // would prove little.
    ASSERT_GT(positions.size(), 3000u);
    int engineersOnRail = 0;
    int runners = 0;
    for (const BoardState& s : positions) {
        ASSERT_EQ(Validate(s), "");
        // Gathered per side from the plain reach alone, so the masks compared at the end of the
        // loop have an independent expectation.
        std::array<Mask, 2> movable{};
        for (int p = 0; p < kPoints; ++p) {
            const std::vector<int> plain = PlainReach(s, p);
            const PointList reach = Reach(s, p);
            ASSERT_EQ(std::vector<int>(reach.begin(), reach.end()), plain)
                << "point " << p << " " << ToString(s.At(p).id);
            Mask mask = 0;
            for (int q : plain) mask |= Bit(q);
            ASSERT_EQ(ReachMask(s, p), mask) << "point " << p;
            ASSERT_EQ(CanMove(s, p), !plain.empty()) << "point " << p;
            if (plain.empty()) continue;
            movable[static_cast<unsigned>(SideIndex(s.At(p).side))] |= Bit(p);
            if (BoardGraph::Get()[p].isTrainPoint) {
                (s.At(p).id == ChessID::GongBing ? engineersOnRail : runners) += 1;
            }
        }
        for (ChessSide side : {ChessSide::Self, ChessSide::Enemy}) {
            const Mask expected = movable[static_cast<unsigned>(SideIndex(side))];
            ASSERT_EQ(MovableMask(s, side), expected);
            const PointList pieces = MovablePieces(s, side);
            Mask listed = 0;
            // Starting at -1 lets point 0 pass. The strict increase also rules out a piece listed
            // twice.
            int last = -1;
            for (int p : pieces) {
                ASSERT_GT(p, last) << "grid order";
                last = p;
                listed |= Bit(p);
            }
            ASSERT_EQ(listed, expected);
        }
    }
    // The railway paths were exercised, not just the roads.
    EXPECT_GT(engineersOnRail, 1000);
    EXPECT_GT(runners, 1000);
}

TEST(CompactCoreTest, TheRandomMoveDrawsThePieceAndTargetInTheGamesListOrder) {
    // Two draws: an index into the movable pieces in grid order, then into the
    // reach list; one stream drives the move, a copy the lists.
    int checked = 0;
    for (const BoardState& s : Positions(20)) {
        for (std::uint64_t seed : {1u, 99u}) {
            // Both streams get the same seed, so they stay in step only while RandomMove draws
            // exactly what the lists draw. Adding checked varies the seed from one comparison to
            // the next.
            SeededRandom drawn(seed + static_cast<std::uint64_t>(checked));
            SeededRandom expected(seed + static_cast<std::uint64_t>(checked));
            const Move move = RandomMove(s, s.roundSide, drawn);
            const PointList pieces = MovablePieces(s, s.roundSide);
            ASSERT_FALSE(pieces.empty());
            const int from = pieces[expected.Int(0, pieces.size - 1)];
            const PointList reach = Reach(s, from);
            const int to = reach[expected.Int(0, reach.size - 1)];
            ASSERT_EQ(move.from, from);
            ASSERT_EQ(move.to, to);
            // Nothing more was drawn.
            ASSERT_EQ(drawn.Int(0, 1 << 30), expected.Int(0, 1 << 30));
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(CompactCoreTest, ACellKeepsKindSideHiddenMarkAndUidThroughPutAndTake) {
    BoardState s;
    const Piece placed = s.Place(IndexOf(4, 11), ChessID::ZhaDan, ChessSide::Enemy, true);
    EXPECT_EQ(s.At(IndexOf(4, 11)), placed);
    EXPECT_EQ(placed.id, ChessID::ZhaDan);
    EXPECT_EQ(placed.side, ChessSide::Enemy);
    EXPECT_TRUE(placed.isHide);
    const Piece flag = s.Place(IndexOf(0, 0), ChessID::JunQi, ChessSide::Self, false);
    s.Place(IndexOf(1, 0), ChessID::DiLei, ChessSide::Enemy, true);
    // The flag and the mine count as immobile, while the ZhaDan placed earlier does not appear in
    // the mask.
    EXPECT_EQ(s.Immobile(), Bit(IndexOf(0, 0)) | Bit(IndexOf(1, 0)));
    const Piece taken = s.Take(IndexOf(0, 0));
    EXPECT_EQ(taken, flag);
    EXPECT_FALSE(s.At(IndexOf(0, 0)));
    EXPECT_EQ(s.At(IndexOf(0, 0)).uid, 0);
    EXPECT_EQ(s.Immobile(), Bit(IndexOf(1, 0)));
    // Put takes a whole piece, uid included, where Place is given only kind, side and hidden mark.
    s.Put(IndexOf(2, 2), taken);
    EXPECT_EQ(s.At(IndexOf(2, 2)), flag);  // the same piece, its uid kept
    EXPECT_EQ(s.Immobile(), Bit(IndexOf(1, 0)) | Bit(IndexOf(2, 2)));
    EXPECT_EQ(Validate(s), "");
}

TEST(RandomSourceTest, TheSeededStreamDrawsWhatTheGeneralReductionDraws) {
    // The reduction as the game's source makes it, for every span.
    const auto general = [](std::mt19937_64& e, int lo, int hi) {
        if (lo >= hi) return lo;
        // Widened before subtracting, because the full int range used at the end has a span of
        // 4294967296, which overflows int.
        const std::uint64_t span =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
        // The largest multiple of span that fits; draws from there on are thrown away so that each
        // remainder is equally likely. In small, with a maximum of 15 and a span of 6, the limit
        // is 12 and 12 to 15 are redrawn.
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        std::uint64_t r;
        do {
            r = e();
        } while (r >= limit);
        return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
    };
    SeededRandom stream(7);
    std::mt19937_64 reference(7);
    for (int i = 0; i < 20000; ++i) {
        const int lo = (i % 7) - 3;
        // At i = 0 this gives lo = -3 and hi = -4, where both sides must return lo without
        // drawing. As 7 and 90 share no factor, every pairing of lo and span comes up within 630
        // steps.
        const int hi = lo + (i % 90) - 1;  // spans 0 to 89, across the table's end
        ASSERT_EQ(stream.Int(lo, hi), general(reference, lo, hi)) << lo << ".." << hi;
    }
    ASSERT_EQ(stream.Int(-2147483647 - 1, 2147483647),
              general(reference, -2147483647 - 1, 2147483647));
}

TEST(RandomSourceTest, TheCheapStreamStaysInBoundsHitsEveryValueEvenlyAndRepeatsFromItsSeed) {
    struct Case {
        int lo, hi;
    };
    const Case cases[] = {{0, 1}, {0, 2}, {-5, 5}, {0, 59}, {1, 100}};
    FastRandom random(3);
    for (const Case& c : cases) {
        const int span = c.hi - c.lo + 1;
        std::vector<int> counts(static_cast<unsigned>(span), 0);
        // Each value is expected 2000 times whatever the span, so one pair of limits, 15 percent
        // either way, serves all cases. For 0 to 2 that is 6000 draws.
        const int draws = 2000 * span;
        for (int i = 0; i < draws; ++i) {
            const int v = random.Int(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            ++counts[static_cast<unsigned>(v - c.lo)];
        }
        for (int n : counts) {
            EXPECT_GT(n, 1700) << c.lo << ".." << c.hi;
            EXPECT_LT(n, 2300) << c.lo << ".." << c.hi;
        }
    }
    // lo >= hi draws nothing.
    FastRandom a(11);
    // The twin makes no call until a has made its two empty ones. Had either of those drawn, the
    // two streams would be out of step at the comparison.
    FastRandom b(11);
    EXPECT_EQ(a.Int(4, 4), 4);
    EXPECT_EQ(a.Int(9, 2), 9);
    EXPECT_EQ(a.Int(0, 1000), b.Int(0, 1000));
    for (int i = 0; i < 1000; ++i) {
        const float v = a.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    FastRandom c(12);
    EXPECT_NE(FastRandom(11).Int(0, 1 << 30), c.Int(0, 1 << 30));
}
