// Decision time of each level of the computer on fixed positions (the
// opening, a middle game, an end game), on one core. Each run decides the
// position with 40 seeds and reports the median and the worst decision.
//
//   BM_Decide/<level>/<position>   level 0 random, 1 greedy, 2 hard, 3 master;
//                                  position 0 opening (after the first move),
//                                  1 middle game (40 moves with skills),
//                                  2 end game (18 pieces left)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "battle/ai/Observation.h"
#include "battle/ai/Policy.h"
#include "battle/ai/SelfPlay.h"
#include "battle/rules/Perft.h"
#include "battle/rules/Skills.h"

namespace {

using namespace rules;

// The opponent's observation after `plies` moves of a seeded match of random
// moves (the skills drawn as the game draws them when `skills`), with the
// opponent to move; it stops early once `fewest` pieces are left.
ai::Observation Position(int plies, bool skills, int fewest) {
    BoardState state = PerftOpenings()[1];
    SeededRandom random(2027);
    ai::Observer seen(state, ChessSide::Enemy);
    for (int ply = 0; ply < plies || state.roundSide != ChessSide::Enemy; ++ply) {
        if (state.roundSide == ChessSide::Enemy && ply >= 1 &&
            state.PieceCount(ChessSide::Self) + state.PieceCount(ChessSide::Enemy) <= fewest)
            break;
        const ChessSide side = state.roundSide;
        const Move move = RandomMove(state, side, random);
        seen.SeeMove(ApplyMove(state, move.from, move.to), state);
        if (skills) {
            const SkillType skill = DrawEnemySkill(state.killPoint != kNoPoint, random);
            SkillChanges changes;
            ApplySkill(state, skill, 1, side, random, changes);
            seen.SeeSkill(side, skill, changes, state);
        }
        if (EndOfTurn(state) != TurnEnd::None) break;
        seen.SeeTurn(state);
    }
    return seen.Get();
}

void BM_Decide(benchmark::State& state) {
    const auto level = static_cast<ai::Level>(state.range(0));
    static const ai::Observation positions[3] = {Position(1, false, 0), Position(40, true, 0),
                                                 Position(400, false, 18)};
    const ai::Observation& obs = positions[state.range(1)];
    std::vector<double> ms;
    std::uint64_t seed = 0;
    for (auto _ : state) {
        SeededRandom random(++seed);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ai::Decide(level, obs, random));
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    int own = 0, other = 0;
    for (int p = 0; p < kPoints; ++p) {
        own += static_cast<bool>(obs.own[static_cast<unsigned>(p)]);
        other += obs.IsOther(p);
    }
    state.counters["pieces"] = own + other;
}
BENCHMARK(BM_Decide)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

// Self-play of the uniform opponent against itself, skills included: the
// pace of the balance table.
void BM_SelfPlayRandom(benchmark::State& state) {
    ai::SelfPlayOptions o;
    o.layouts.clear();
    for (const BoardState& opening : PerftOpenings()) {
        SideLayout layout{};
        for (int r = 0; r < kHalfRows; ++r)
            for (int x = 0; x < kWidth; ++x)
                layout[static_cast<unsigned>(r)][static_cast<unsigned>(x)] =
                    static_cast<std::int32_t>(opening.At(IndexOf(x, kHalfRows + r)).id);
        o.layouts.push_back(layout);
    }
    std::uint64_t seed = 0;
    for (auto _ : state) benchmark::DoNotOptimize(ai::PlayMatch(o, ++seed));
    state.counters["matches_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SelfPlayRandom);

}  // namespace

BENCHMARK_MAIN();
