// A recorded match laid out step by step: every step is the position the
// match stood in after that move or skill, the last one the match's own,
// and a record that stops fitting ends the steps where it breaks.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "battle/rules/Match.h"
#include "battle/rules/Perft.h"
#include "battle/rules/ReplaySteps.h"
#include "tests/rules/SeededMove.h"

using namespace rules;

namespace {

// Plays turns through the match object as the game does, keeping the
// position after each move and each skill (an end of turn folded in).
std::vector<BoardState> Play(Match& match, std::uint64_t seed, int turns) {
    std::vector<BoardState> seen{match.state};
    std::mt19937 player(static_cast<std::uint32_t>(seed));
    for (int t = 0; t < turns; ++t) {
        const ChessSide side = match.state.roundSide;
        const Move move = SeededMove(match, player);
        match.Move(move.from, move.to);
        seen.push_back(match.state);
        const SkillType skill = side == ChessSide::Enemy
                                    ? match.OpponentSkill(match.state.killPoint != kNoPoint)
                                    : static_cast<SkillType>(player() % SkillTypeCount);
        SkillChanges changes;
        match.Skill(side, skill, changes);
        const TurnEnd end = match.EndTurn();
        seen.push_back(match.state);
        if (end != TurnEnd::None) break;
    }
    return seen;
}

struct Played {
    explicit Played(std::uint64_t seed) : random(seed), match(random) {
        match.state = PerftOpenings()[seed % PerftOpenings().size()];
        for (auto& level : match.selfLevels) level = 3;
        for (auto& level : match.enemyLevels) level = 2;
        for (auto& level : match.maxLevels) level = 5;
        match.BeginRecord();
        seen = Play(match, seed, 40);
    }
    SeededRandom random;
    Match match;
    std::vector<BoardState> seen;
};

}  // namespace

TEST(ReplaySteps, EveryStepIsThePositionTheMatchStoodIn) {
    for (std::uint64_t seed : {2u, 9u, 23u}) {
        Played p(seed);
        const ReplaySteps steps = StepsOf(p.match.record);
        EXPECT_EQ(steps.fault, "") << seed;
        ASSERT_EQ(steps.steps.size(), p.seen.size()) << seed;
        for (std::size_t i = 0; i < p.seen.size(); ++i)
            EXPECT_TRUE(steps.steps[i].state == p.seen[i]) << seed << " step " << i;
        EXPECT_TRUE(steps.steps.back().state == p.match.state) << seed;
        EXPECT_TRUE(steps.steps.back().state == Replay(p.match.record).state) << seed;
        EXPECT_EQ(steps.steps[1].event.kind, MatchEvent::Kind::Move);
        EXPECT_EQ(steps.steps[2].event.kind, MatchEvent::Kind::Skill);
    }
}

TEST(ReplaySteps, ARecordThatStopsFittingEndsTheStepsWhereItBreaks) {
    Played p(9);
    MatchRecord broken = p.match.record;
    // The opponent's first move moved elsewhere: its draws no longer choose it.
    std::size_t at = 0;
    while (broken.events[at].side != ChessSide::Enemy) ++at;
    broken.events[at].to = broken.events[at].from;
    const ReplaySteps steps = StepsOf(broken);
    EXPECT_NE(steps.fault, "");
    EXPECT_EQ(steps.steps.size(), 3u);  // the opening, the player's move and skill
    EXPECT_TRUE(steps.steps.back().state == p.seen[2]);
}
