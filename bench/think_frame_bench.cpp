// The longest frame while 大师 thinks: a match against 大师 through the real
// screens (headless, the scripted player moving for the player), every frame
// timed while the opponent's worker thread decides, next to the frames of
// the same match while nobody thinks.
//
//   BM_FramesWhileMasterThinks   counters: longest_ms, p999_ms and mean_ms of the
//                                frames while thinking, other_longest_ms of the
//                                player's frames, thinking_frames
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "playtest/ScriptedPlayer.h"
#include "scenes/Scenes.h"
#include "services/EventManager.h"
#include "services/GameBoot.h"
#include "services/GameDataManager.h"
#include "services/PlayerDataManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the fraction, so a frame of 1500 microseconds gives 1.5 and not 1.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_FramesWhileMasterThinks(benchmark::State& state) {
    // The process id in the name keeps two runs at the same time from sharing one profile.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("junqi_think_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Log::SetStderr(false);
    double longest = 0, sum = 0, otherLongest = 0;
    long frames = 0;
    std::vector<double> all;
    for (auto _ : state) {
        // Each iteration starts from nothing: scenes, listeners and open stores go first, and only
        // then is the profile file deleted, so no open handle still refers to it. The clock,
        // screen size and seeds below are fixed to give each run the same starting point.
        engine::App::Reset();
        EventManager::Clear();
        engine::Preferences::Close();
        PlayerDataManager::ResetForTests();
        Game::GameDataManager::Instance().Reset();
        std::filesystem::remove(dir / "profile.db");
        engine::Clock::Set({2026, 3, 5, 10, 0, 0});
        engine::Screen::width = 720;
        engine::Screen::height = 1280;
        GameBoot::SetProfilePath((dir / "profile.db").string());
        RegisterScenes();
        engine::Random::Seed(17);
        std::string error;
        if (!GameBoot::PrepareData(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        engine::SceneManager::LoadSceneNow(engine::SceneManager::NameOfBuildIndex(0));
        playtest::ScriptedPlayer player(1717);
        playtest::MatchPlan plan;
        // Each step returns a text that is empty on success. The || chain stops at the first
        // failure, so a later step never runs on a screen that was not reached.
        if (!player.ReachMainScreen().empty() || !player.EnterMatch(2).empty() ||
            !player.OpenMatch(plan).empty()) {
            state.SkipWithError("the match against 大师 did not open");
            break;
        }
        playtest::MatchReport report;
        // The cap of 60 turns bounds the run when the match does not reach its end.
        for (int turn = 0; turn < 60 && ChessBoard::state != GameState::End; ++turn) {
            ChessBoard* board = ChessBoard::Instance();
            if (board == nullptr) break;
            if (board->roundSide == ChessSide::Enemy) {
                // The worker decides; the frames go on meanwhile.
                while (board->Flow().Thinking()) {
                    // Only the Step call lies between the two clock readings; the bookkeeping
                    // below is not counted as frame time.
                    const auto start = Clock::now();
                    engine::Headless::Step();
                    const double ms = Ms(Clock::now() - start);
                    longest = std::max(longest, ms);
                    sum += ms;
                    ++frames;
                    all.push_back(ms);
                }
            } else {
                // One frame is timed per player turn, before the move. Whatever PlayMoves does
                // below is outside both measurements.
                const auto start = Clock::now();
                engine::Headless::Step();
                otherLongest = std::max(otherLongest, Ms(Clock::now() - start));
            }
            // Runs after either branch; a text that is not empty ends the match loop early, and
            // the frames gathered so far still count.
            if (!player.PlayMoves(1, report).empty()) break;
        }
    }
    // Closes the preferences before the directory that holds the profile is removed. This also
    // runs after a break on error.
    engine::App::Reset();
    EventManager::Clear();
    engine::Preferences::Close();
    std::filesystem::remove_all(dir);
    std::sort(all.begin(), all.end());
    state.counters["longest_ms"] = longest;
    // The index rounds down: 2000 frames give 1998, the second longest. With 1000 frames or fewer
    // it is the last element, so the value equals longest_ms.
    state.counters["p999_ms"] = all.empty() ? 0 : all[all.size() * 999 / 1000];
    state.counters["mean_ms"] = frames ? sum / static_cast<double>(frames) : 0;
    state.counters["other_longest_ms"] = otherLongest;
    state.counters["thinking_frames"] = static_cast<double>(frames);
}
// One iteration is one whole match, so the time reported by the library includes the setup; the
// counters carry the frame figures.
BENCHMARK(BM_FramesWhileMasterThinks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
