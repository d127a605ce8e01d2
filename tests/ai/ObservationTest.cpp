// What the computer's seat knows: the observation follows the match's events
// and holds no hidden kind, and a sample of the hidden kinds fits everything
// seen. The fairness test plays two matches that differ only in hidden kinds
// and checks that every level sees and chooses the same.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "battle/ai/Observation.h"
#include "battle/ai/Policy.h"
#include "battle/rules/Match.h"
#include "battle/rules/MatchRecord.h"
#include "battle/rules/Perft.h"
#include "battle/rules/Rules.h"
#include "battle/rules/Skills.h"

using namespace rules;
using ai::KindBit;
using ai::Observer;

namespace {

int FindKind(const BoardState& state, ChessSide side, ChessID id) {
    for (int p = 0; p < kPoints; ++p) {
        if (state.At(p).side == side && state.At(p).id == id) return p;
    }
    return kNoPoint;
}

void SetKind(BoardState& state, int point, ChessID id) {
    Piece piece = state.Take(point);
    piece.id = id;
    state.Put(point, piece);
}

bool Involves(const MoveResult& r, Mask uids) {
    const auto in = [&](const Piece& p) { return p.uid < 64 && (uids & Bit(p.uid)); };
    return in(r.mover) || (r.fought && in(r.defender));
}

}  // namespace

// Two matches whose player armies differ only in two hidden kinds (same
// places, same moves) give the opponent the same observation and the same
// move at every level, until a fight shows one of the two. The flag's place
// is what the opponent would most like to know.
TEST(FairnessTest, HiddenKindsOfTheOtherSideNeverChangeTheChoice) {
    struct Case {
        ChessID first, second;
        int minDecisions;
    };
    for (const Case& c :
         {Case{ChessID::SiLing, ChessID::PaiZhang, 3}, Case{ChessID::JunQi, ChessID::DiLei, 20}}) {
        for (ai::Level level : {ai::Level::Greedy, ai::Level::Hard, ai::Level::Master}) {
            SCOPED_TRACE(std::string(ai::LevelName(level)) + " " + ToString(c.first));
            BoardState a = PerftOpenings()[1];
            BoardState b = a;
            const int first = FindKind(a, ChessSide::Self, c.first);
            const int second = FindKind(a, ChessSide::Self, c.second);
            ASSERT_NE(first, kNoPoint);
            ASSERT_NE(second, kNoPoint);
            SetKind(b, first, c.second);
            SetKind(b, second, c.first);
            if (c.first == ChessID::JunQi) b.RecordFlag(second);
            const Mask swapped = Bit(a.At(first).uid) | Bit(a.At(second).uid);

            Observer seenA(a, ChessSide::Enemy);
            Observer seenB(b, ChessSide::Enemy);
            SeededRandom playerA(7), playerB(7);
            int decisions = 0;
            for (int ply = 0; ply < 120; ++ply) {
                ASSERT_EQ(seenA.Get(), seenB.Get()) << "ply " << ply;
                Move moveA, moveB;
                if (a.roundSide == ChessSide::Self) {
                    moveA = RandomMove(a, ChessSide::Self, playerA);
                    moveB = RandomMove(b, ChessSide::Self, playerB);
                } else {
                    SeededRandom ra(100 + static_cast<unsigned>(ply));
                    SeededRandom rb(100 + static_cast<unsigned>(ply));
                    moveA = ai::Decide(level, seenA.Get(), ra);
                    moveB = ai::Decide(level, seenB.Get(), rb);
                    ++decisions;
                }
                ASSERT_EQ(moveA.from, moveB.from) << "ply " << ply;
                ASSERT_EQ(moveA.to, moveB.to) << "ply " << ply;
                if (!moveA) break;
                const MoveResult ra = ApplyMove(a, moveA.from, moveA.to);
                const MoveResult rb = ApplyMove(b, moveB.from, moveB.to);
                if (Involves(ra, swapped)) break;  // the kinds are shown now
                seenA.SeeMove(ra, a);
                seenB.SeeMove(rb, b);
                const TurnEnd endA = EndOfTurn(a);
                EndOfTurn(b);
                seenA.SeeTurn(a);
                seenB.SeeTurn(b);
                if (endA != TurnEnd::None) break;
            }
            EXPECT_GE(decisions, c.minDecisions);
        }
    }
}

// A fight shows both kinds; a piece that moved is neither flag nor mine; a
// corner turned on the railway shows an engineer; the unaccounted counts
// drop for shown opening pieces only.
TEST(ObserverTest, EventsNarrowWhatTheOtherSideMayBe) {
    BoardState state = PerftOpenings()[0];
    Observer seen(state, ChessSide::Self);
    const ai::Observation& obs = seen.Get();
    // At the start nothing is known but the army.
    for (int p = 0; p < kPoints; ++p) {
        if (state.At(p).side == ChessSide::Enemy) {
            EXPECT_EQ(obs.other[static_cast<unsigned>(p)].kinds, ai::kAnyKind);
        }
        EXPECT_EQ(static_cast<bool>(obs.own[static_cast<unsigned>(p)]),
                  state.At(p).side == ChessSide::Self);
    }
    EXPECT_EQ(obs.unaccounted, ai::StandardArmy());

    // An opponent piece that moves.
    state.roundSide = ChessSide::Enemy;
    const PointList movable = MovablePieces(state, ChessSide::Enemy);
    ASSERT_FALSE(movable.empty());
    int from = kNoPoint, to = kNoPoint;
    for (int p : movable) {
        for (int q : Reach(state, p)) {
            if (!state.At(q) && BoardGraph::Get()[p].neighbours & Bit(q)) {
                from = p;
                to = q;
            }
        }
    }
    ASSERT_NE(from, kNoPoint);
    const std::uint16_t mover = state.At(from).uid;
    seen.SeeMove(ApplyMove(state, from, to), state);
    const ai::SeenPiece& moved = obs.other[static_cast<unsigned>(to)];
    EXPECT_EQ(moved.uid, mover);
    EXPECT_TRUE(moved.moved);
    EXPECT_EQ(moved.kinds & ai::kImmobileKinds, 0);
    EXPECT_EQ(obs.other[static_cast<unsigned>(from)].uid, 0);

    // A fight: the player's piece attacks a hand-placed opponent piece.
    BoardState fight = PerftOpenings()[0];
    Observer fightSeen(fight, ChessSide::Self);
    const int attacker = FindKind(fight, ChessSide::Self, ChessID::SiLing);
    const int empty = [&] {
        for (int q : Reach(fight, attacker))
            if (!fight.At(q)) return q;
        return static_cast<int>(kNoPoint);
    }();
    ASSERT_NE(empty, kNoPoint);
    // An opponent division commander walks up by hand (as a skill would not:
    // this only builds the position), then is seen placed by the air commander.
    const Piece placed = fight.Place(empty, ChessID::LvZhang, ChessSide::Enemy, true);
    SkillChanges changes;
    changes.Add(
        {BoardChange::Kind::Born, 0, static_cast<std::int8_t>(empty), kNoPoint, placed, {}});
    fightSeen.SeeSkill(ChessSide::Enemy, SkillType::KongJunSiLing, changes, fight);
    // The announcement says what the skill places, whatever stands there.
    EXPECT_EQ(fightSeen.Get().other[static_cast<unsigned>(empty)].kinds, KindBit(ChessID::SiLing));
    EXPECT_TRUE(fightSeen.Get().other[static_cast<unsigned>(empty)].fromSkill);
    EXPECT_EQ(fightSeen.Get().unaccounted, ai::StandardArmy());

    // A fight with an opening piece shows it and accounts for it: a player
    // army commander in front of the opponent's front row attacks.
    BoardState open = PerftOpenings()[0];
    const int target = IndexOf(2, kHalfRows - 1);
    const int below = IndexOf(2, kHalfRows);
    ASSERT_EQ(open.At(target).side, ChessSide::Enemy);
    if (open.At(below)) open.Take(below);
    open.Place(below, ChessID::JunZhang, ChessSide::Self, false);
    Observer attackSeen(open, ChessSide::Self);
    const ChessID hidden = open.At(target).id;
    attackSeen.SeeMove(ApplyMove(open, below, target), open);
    const ai::Observation& after = attackSeen.Get();
    ai::Army expected = ai::StandardArmy();
    --expected[static_cast<unsigned>(hidden)];
    EXPECT_EQ(after.unaccounted, expected) << ToString(hidden);
    EXPECT_EQ(after.diedUnseen, 0);
}

// A blast that kills an unseen piece leaves its kind unaccounted and counts
// the death; samples then hold one piece fewer than the pool.
TEST(ObserverTest, UnseenDeathsKeepTheirKindInThePool) {
    BoardState state = PerftOpenings()[2];
    Observer seen(state, ChessSide::Self);
    SeededRandom random(3);
    SkillChanges changes;
    ShaHuangZhaDan(state, 5, ChessSide::Self, random, changes);
    seen.SeeSkill(ChessSide::Self, SkillType::ShaHuangZhaDan, changes, state);
    int died = 0;
    for (const BoardChange& c : changes)
        died += c.kind == BoardChange::Kind::Die && c.piece.side == ChessSide::Enemy;
    EXPECT_EQ(seen.Get().diedUnseen, died);
    EXPECT_EQ(seen.Get().unaccounted, ai::StandardArmy());
}

// Samples fit the observation: own pieces as they are, shown kinds kept, no
// moved piece a flag or landmine, exactly one flag, never more of a kind than
// the army holds.
TEST(DeterminizeTest, SamplesFitWhatWasSeen) {
    BoardState state = PerftOpenings()[0];
    Observer seen(state, ChessSide::Self);
    SeededRandom match(11);
    // Some plies of random play, skills included, to gather knowledge.
    for (int ply = 0; ply < 40; ++ply) {
        const ChessSide side = state.roundSide;
        const Move move = RandomMove(state, side, match);
        if (!move) break;
        seen.SeeMove(ApplyMove(state, move.from, move.to), state);
        SkillChanges changes;
        const SkillType skill = side == ChessSide::Self
                                    ? SkillType::ZhaoMingDan
                                    : DrawEnemySkill(state.killPoint != kNoPoint, match);
        ApplySkill(state, skill, 2, side, match, changes);
        seen.SeeSkill(side, skill, changes, state);
        if (EndOfTurn(state) != TurnEnd::None) break;
        seen.SeeTurn(state);
    }
    const ai::Observation& obs = seen.Get();
    for (std::uint64_t s = 0; s < 50; ++s) {
        SeededRandom random(s);
        const BoardState sample = ai::Determinize(obs, random);
        // A sound position: the search plays moves on it.
        ASSERT_EQ(Validate(sample), "");
        EXPECT_EQ(sample.FlagDied(ChessSide::Self), state.FlagDied(ChessSide::Self));
        ai::Army counts{};
        int flags = 0;
        for (int p = 0; p < kPoints; ++p) {
            const Piece& piece = sample.At(p);
            const Piece& own = obs.own[static_cast<unsigned>(p)];
            if (own) {
                EXPECT_EQ(piece.id, own.id);
                EXPECT_EQ(piece.side, own.side);
                continue;
            }
            const ai::SeenPiece& other = obs.other[static_cast<unsigned>(p)];
            EXPECT_EQ(static_cast<bool>(piece), other.uid != 0) << p;
            if (other.uid == 0) continue;
            EXPECT_EQ(piece.side, ChessSide::Enemy);
            EXPECT_TRUE(other.kinds & KindBit(piece.id)) << p;
            if (!other.fromSkill) ++counts[static_cast<unsigned>(piece.id)];
            flags += piece.id == ChessID::JunQi;
        }
        if (!state.FlagDied(ChessSide::Enemy)) {
            EXPECT_EQ(flags, 1);
            EXPECT_FALSE(sample.FlagDied(ChessSide::Enemy));
        }
        // Shown opening pieces left the pool; what was drawn came from it.
        const ai::Army army = ai::StandardArmy();
        for (int k = 1; k < ai::kKindSlots; ++k)
            EXPECT_LE(counts[static_cast<unsigned>(k)], army[static_cast<unsigned>(k)]) << k;
    }
}

// What the game's record of a match tells the opponent's seat is what an
// observer that followed the match move by move knows.
TEST(ObserveRecordTest, TheRecordGivesWhatTheMatchShowed) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        BoardState state = PerftOpenings()[seed % 3];
        MatchRecord record;
        record.opening = state;
        // The draws of the rules, recorded as the game records them.
        struct Recording final : RandomSource {
            SeededRandom inner;
            std::vector<RecordedDraw>& log;
            Recording(std::uint64_t s, std::vector<RecordedDraw>& l) : inner(s), log(l) {}
            int Int(int lo, int hi) override {
                const int r = inner.Int(lo, hi);
                log.push_back({false, lo, hi, r, 0.0f});
                return r;
            }
            float Value() override {
                const float v = inner.Value();
                log.push_back({true, 0, 0, 0, v});
                return v;
            }
        } random(seed, record.draws);
        Observer seen(state, ChessSide::Enemy);
        SeededRandom player(seed * 7), level(seed * 11);
        for (int ply = 0; ply < 60; ++ply) {
            const ChessSide side = state.roundSide;
            const Move move = side == ChessSide::Self
                                  ? RandomMove(state, side, player)
                                  : ai::Decide(ai::Level::Hard, seen.Get(), level);
            ASSERT_TRUE(move);
            record.Move(side, move.from, move.to, side == ChessSide::Enemy);
            seen.SeeMove(ApplyMove(state, move.from, move.to), state);
            const SkillType skill = side == ChessSide::Enemy
                                        ? DrawEnemySkill(state.killPoint != kNoPoint, random)
                                        : SkillType::ZhaoMingDan;
            record.Skill(side, skill, 2);
            SkillChanges changes;
            ApplySkill(state, skill, 2, side, random, changes);
            seen.SeeSkill(side, skill, changes, state);
            record.EndTurn(side);
            const TurnEnd end = EndOfTurn(state);
            seen.SeeTurn(state);
            if (end != TurnEnd::None) break;
            ASSERT_EQ(ai::ObserveRecord(record, ChessSide::Enemy), seen.Get()) << "ply " << ply;
        }
    }
}

// The player's offers are its own: the opponent's seat learns from them only
// the skill then used, and their draws do not disturb the rest of the replay.
TEST(ObserveRecordTest, ThePlayersOffersShowOnlyTheSkillThenUsed) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        SeededRandom stream(seed);
        Match match(stream);
        match.state = PerftOpenings()[seed % 3];
        match.BeginRecord();
        match.AnswerTrial(match.OfferTrial() != SkillType::GaoCengJianDie);
        Observer seen(match.state, ChessSide::Enemy);
        SeededRandom player(seed * 7), level(seed * 11);
        int offers = 0;
        for (int ply = 0; ply < 60; ++ply) {
            const ChessSide side = match.state.roundSide;
            const Move move = side == ChessSide::Self
                                  ? RandomMove(match.state, side, player)
                                  : ai::Decide(ai::Level::Hard, seen.Get(), level);
            ASSERT_TRUE(move);
            seen.SeeMove(match.Move(move.from, move.to), match.state);
            if (side == ChessSide::Enemy) match.record.events.back().chosen = true;
            const bool kill = match.state.killPoint != kNoPoint;
            SkillType skill = SkillType::GaoCengJianDie;
            if (side == ChessSide::Self) {
                skill = match.OfferCards(kill, std::nullopt)[static_cast<unsigned>(ply) % 3];
                ++offers;
            } else {
                skill = match.OpponentSkill(kill);
            }
            SkillChanges changes;
            match.Skill(side, skill, changes);
            seen.SeeSkill(side, skill, changes, match.state);
            const TurnEnd end = match.EndTurn();
            seen.SeeTurn(match.state);
            if (end != TurnEnd::None) break;
            ASSERT_EQ(ai::ObserveRecord(match.record, ChessSide::Enemy), seen.Get())
                << "ply " << ply;
        }
        EXPECT_GT(offers, 3);
    }
}
