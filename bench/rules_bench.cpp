// The rule core's hot loop: random legal moves on a board state, as a search
// or a fast self-play would make them: the movable pieces, the choice, the
// reach of the chosen piece, the move with its fight and the end-of-turn
// test, no skills. A finished match starts again from the opening. Prints
// the perft fingerprint of the three fixed openings first.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "battle/rules/BoardState.h"
#include "battle/rules/Perft.h"
#include "battle/rules/RandomSource.h"
#include "battle/rules/Rules.h"

namespace {

template <class Source>
void RandomMoves(benchmark::State& state) {
    const rules::BoardState opening = rules::PerftOpenings()[0];
    rules::BoardState board = opening;
    Source random(1);
    std::int64_t moves = 0;
    std::int64_t matches = 0;
    for (auto _ : state) {
        const rules::Move move = rules::RandomMove(board, board.roundSide, random);
        if (!move) {
            board = opening;
            ++matches;
            continue;
        }
        rules::ApplyMove(board, move.from, move.to);
        ++moves;
        if (rules::EndOfTurn(board) != rules::TurnEnd::None) {
            board = opening;
            ++matches;
        }
        benchmark::DoNotOptimize(board);
    }
    state.SetItemsProcessed(moves);
    state.counters["matches"] = static_cast<double>(matches);
}

// With the cheap stream a search or a self-play statistic draws from.
void BM_RandomMovesOnBoardState(benchmark::State& state) { RandomMoves<rules::FastRandom>(state); }
BENCHMARK(BM_RandomMovesOnBoardState);

// With the game's own generator and reduction (the stream a seeded match
// replays), for comparison.
void BM_RandomMovesOnBoardStateGameStream(benchmark::State& state) {
    RandomMoves<rules::SeededRandom>(state);
}
BENCHMARK(BM_RandomMovesOnBoardStateGameStream);

void BM_PerftDepth3(benchmark::State& state) {
    const auto openings = rules::PerftOpenings();
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        nodes = 0;
        for (const rules::BoardState& opening : openings) nodes += rules::Perft(opening, 3);
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_PerftDepth3);

}  // namespace

int main(int argc, char** argv) {
    std::printf("%s\n", rules::PerftFingerprint().c_str());
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
