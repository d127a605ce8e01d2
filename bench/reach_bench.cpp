// Reach queries on the battle board: an engineer alone on the railway (the
// deepest search) and every piece of a full opening position.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "scenes/Scenes.h"
#include "services/DataManager.h"

namespace {

// A freshly loaded, seeded battle scene: 50 pieces from the layout table.
// Each case loads its own, so one case's position cannot leak into the next.
ChessBoard* Board() {
    static const bool ready = [] {
        engine::Log::SetStderr(false);
        DataManager::Instance().Init();
        RegisterScenes();
        return true;
    }();
    (void)ready;
    engine::Random::Seed(3);
    engine::SceneManager::LoadSceneNow("Scenes/BattleScene");
    engine::Headless::Step();
    return ChessBoard::Instance();
}

void BM_ReachEngineerOnEmptyRailway(benchmark::State& state) {
    ChessBoard* board = Board();
    // The position is set through the board, so its state and actors agree.
    board->ClearChessRoles();
    ChessRole* engineer = board->AddChessRole(ChessID::GongBing, ChessSide::Self,
                                              board->GetChessPointByPos({0, 1}), false);
    if (!engineer) {
        state.SkipWithError("the engineer could not be placed");
        return;
    }
    engine::Headless::Step();
    size_t points = 0;
    for (auto _ : state) {
        auto reach = board->GetChessRoleCanReachPoint(*engineer);
        points = reach.size();
        benchmark::DoNotOptimize(reach.data());
    }
    state.counters["points"] = static_cast<double>(points);
    if (points == 0) state.SkipWithError("the engineer reaches nothing: the position is wrong");
}
BENCHMARK(BM_ReachEngineerOnEmptyRailway);

void BM_ReachEveryPieceOfTheOpening(benchmark::State& state) {
    ChessBoard* board = Board();
    std::vector<const ChessRole*> pieces;
    for (const auto& row : board->chessRoleList) {
        for (const auto& cell : row) {
            if (cell) pieces.push_back(cell.Get());
        }
    }
    size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const ChessRole* role : pieces) {
            auto reach = board->GetChessRoleCanReachPoint(*role);
            points += reach.size();
            benchmark::DoNotOptimize(reach.data());
        }
    }
    state.counters["pieces"] = static_cast<double>(pieces.size());
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ReachEveryPieceOfTheOpening);

}  // namespace

BENCHMARK_MAIN();
