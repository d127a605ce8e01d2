// --selfplay N: whole matches between two of the computer's levels on the
// rule core alone (no scene, no frames), skills drawn as the game draws them;
// the figures go to stdout as a table, one row per match to --csv.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "apps/junqi/Game.h"
#include "battle/ai/SelfPlay.h"
#include "services/DataManager.h"

namespace {

// "[#####.....]  45 %  900/2000" redrawn in place on a terminal.
void DrawProgress(int done, int total) {
    constexpr int kWidth = 30;
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r[%s] %3d %%  %d/%d", bar.c_str(), total > 0 ? done * 100 / total : 100,
                 done, total);
    if (done >= total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

int RunSelfPlay(const Options& options, const Settings& /*settings*/) {
    try {
        DataManager::Instance().Init();
    } catch (const DataError& e) {
        std::cerr << "junqi: " << e.what() << "\n";
        return 2;
    }
    ai::SelfPlayOptions run;
    run.matches = options.selfplay;
    run.player = options.selfplayPlayer;
    run.opponent = options.selfplayOpponent;
    run.seed = options.seed.value_or(1);
    run.jobs = options.jobs;
    run.skills = !options.noSkills;
    for (const DataManager::Layout& layout : DataManager::Instance().layoutList) {
        rules::SideLayout side{};
        for (std::size_t y = 0; y < side.size() && y < layout.size(); ++y) {
            for (std::size_t x = 0; x < side[y].size() && x < layout[y].size(); ++x)
                side[y][x] = layout[y][x];
        }
        run.layouts.push_back(side);
    }

    // A path that cannot be written stops the run before it plays.
    std::ofstream csv;
    if (!options.csv.empty()) {
        csv.open(options.csv);
        if (!csv) {
            std::cerr << "junqi: cannot write " << options.csv << "\n";
            return 1;
        }
    }
    // A bar for runs long enough to wait for, and only where someone watches.
    const bool bar = run.matches >= 1000 && ::isatty(STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    const ai::SelfPlayResult result = ai::RunSelfPlay(
        run, bar ? std::function<void(int)>([&](int done) { DrawProgress(done, run.matches); })
                 : std::function<void(int)>{});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << ai::SelfPlayTable(result);
    // The pace is not part of the table: the same arguments print the same table.
    std::fprintf(stderr, "%d matches in %.2f s (%.0f matches/s on %d jobs)\n", run.matches, seconds,
                 seconds > 0 ? run.matches / seconds : 0.0, run.jobs);
    if (!options.csv.empty()) {
        ai::WriteSelfPlayCsv(result, csv);
        csv.flush();
        if (!csv) {
            std::cerr << "junqi: cannot write " << options.csv << "\n";
            return 1;
        }
    }
    return 0;
}
