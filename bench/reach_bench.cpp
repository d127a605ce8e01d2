// Reach queries on the battle board: an engineer alone on the railway (the
// deepest search) and every piece of a full opening position.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "battle/ChessBoard.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "scenes/Scenes.h"
#include "services/DataManager.h"

namespace {

// The battle scene, loaded once and seeded: 50 pieces from the layout table.
ChessBoard* Board() {
    static ChessBoard* board = [] {
        engine::Log::SetStderr(false);
        DataManager::Instance().Init();
        RegisterScenes();
        engine::Random::Seed(3);
        engine::SceneManager::LoadSceneNow("Scenes/BattleScene");
        engine::Headless::Step();
        return ChessBoard::Instance();
    }();
    return board;
}

void BM_ReachEngineerOnEmptyRailway(benchmark::State& state) {
    ChessBoard* board = Board();
    const ChessRoleGrid opening = board->chessRoleList;
    board->chessRoleList.assign(12, ChessRoleRow(5));
    engine::GameObject& obj = engine::SceneManager::Active().CreateObject("BenchEngineer");
    auto* engineer = obj.AddComponent<ChessRole>();
    engineer->id = ChessID::GongBing;
    engineer->side = ChessSide::Self;
    engineer->point = board->GetChessPointByPos({0, 1});
    board->chessRoleList[1][0] = engineer;
    size_t points = 0;
    for (auto _ : state) {
        auto reach = board->GetChessRoleCanReachPoint(*engineer);
        points = reach.size();
        benchmark::DoNotOptimize(reach.data());
    }
    state.counters["points"] = static_cast<double>(points);
    engine::DestroyImmediate(&obj);
    board->chessRoleList = opening;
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
