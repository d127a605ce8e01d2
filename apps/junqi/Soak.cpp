// --soak N: whole matches, one after another in one process, played through
// the real screens by the scripted player from the loading screen. Every
// move is checked (board, hung turns, error lines, paid gold, listeners left
// behind); the run prints its pace and memory and exits 1 on the first fault.
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "apps/junqi/Game.h"
#include "engine/App.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/sdl/Backend.h"
#include "playtest/ScriptedPlayer.h"
#include "services/GameBoot.h"
#include "ui/battle/PieceSprites.h"

namespace {

// Resident set size in MiB, from /proc (0 where it cannot be read).
double RssMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

std::string MiB(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", v);
    return text;
}

// What the program holds from the heap right now, in MiB (0 where the C
// library does not tell): apart from RSS, it tells a leak (both grow) from a
// heap that only got fragmented (RSS grows alone).
double HeapMiB() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    return static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0);
#else
    return 0;
#endif
}

struct Memory {
    double rss = 0, heap = 0;
    static Memory Now() { return {RssMiB(), HeapMiB()}; }
    std::string Text() const {
        return heap > 0 ? MiB(rss) + " (heap " + MiB(heap) + ")" : MiB(rss);
    }
};

// Draws one frame in `every` off screen: the caches of a window (sprites,
// texts, blits) at work over the whole run, at a fraction of the cost.
class EveryNthFrame final : public engine::FrameRenderer {
public:
    EveryNthFrame(std::unique_ptr<engine::FrameRenderer> inner, int every)
        : inner_(std::move(inner)), every_(every) {}
    void Render() override {
        if (++frame_ % every_ == 0) inner_->Render();
    }
    bool SaveScreenshot(const std::string& path) override { return inner_->SaveScreenshot(path); }

private:
    std::unique_ptr<engine::FrameRenderer> inner_;
    int every_;
    long long frame_ = 0;
};

// The match after which memory is taken as settled: the log's and the
// sound record's rings are full by then.
constexpr int kSettledMatch = 100;

// Every way into and out of a match comes round in a cycle of twelve.
playtest::MatchPlan PlanFor(int match) {
    using playtest::Leave;
    static constexpr Leave kWins[] = {Leave::Normal, Leave::Double, Leave::Again, Leave::Back};
    static constexpr Leave kLosses[] = {Leave::Again, Leave::Back};
    playtest::MatchPlan plan;
    plan.takeTrial = match % 3 == 1;
    plan.surrenderAtTurn = match % 6 == 5 ? 4 + match % 7 : 0;
    plan.turnCap = 300;
    plan.onWin = kWins[match % 4];
    plan.onLose = kLosses[(match / 2) % 2];
    return plan;
}

// The scratch profile's files, for a crash: a handler may only unlink and
// remove by names made beforehand.
char g_scratchFiles[4][4096];
char g_scratchDir[4096];

void RemoveScratchAndDie(int sig) {
    for (const char* file : g_scratchFiles) ::unlink(file);
    ::rmdir(g_scratchDir);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// A soak that crashes (or is stopped) leaves no scratch directory behind.
void RemoveOnCrash(const std::filesystem::path& dir) {
    const std::string base = (dir / "profile.db").string();
    if (base.size() + 8 >= sizeof g_scratchDir) return;
    std::snprintf(g_scratchDir, sizeof g_scratchDir, "%s", dir.c_str());
    const char* suffixes[] = {"", "-wal", "-shm", "-journal"};
    for (size_t i = 0; i < 4; ++i)
        std::snprintf(g_scratchFiles[i], sizeof g_scratchFiles[i], "%s%s", base.c_str(),
                      suffixes[i]);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGINT, SIGTERM, SIGHUP})
        std::signal(sig, RemoveScratchAndDie);
}

void PrintLogTail(std::size_t cursor) {
    const std::vector<std::string> lines = engine::Log::Since(cursor);
    const std::size_t from = lines.size() > 80 ? lines.size() - 80 : 0;
    std::cerr << "soak: the last lines of the log:\n";
    for (std::size_t i = from; i < lines.size(); ++i) std::cerr << "  " << lines[i] << "\n";
}

}  // namespace

int RunSoak(const Options& options, const Settings& settings) {
    // The scripted player watches videos to earn rewards: at once, as in tests.
    Settings::Instance().videoAdOverlay = false;
    engine::sdl::SetFontFile(settings.fontFile);
    RegisterPieceSprites();
    // A soak never touches the player's own profile unless it is asked to.
    std::filesystem::path scratch;
    if (options.profileFile.empty()) {
        std::error_code ec;
        std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
        if (!ec) {
            scratch = tmp / ("junqi-soak-" + std::to_string(::getpid()));
            std::filesystem::create_directories(scratch, ec);
        }
        if (ec) {
            const char* env = std::getenv("TMPDIR");
            std::cerr << "junqi: soak: no scratch directory for its profile in "
                      << (scratch.empty() ? std::string(env ? env : "/tmp") : scratch.string())
                      << ": " << ec.message() << "\n";
            return 2;
        }
        GameBoot::SetProfilePath((scratch / "profile.db").string());
        RemoveOnCrash(scratch);
    }
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() {
            engine::Log::SetStderr(true);
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } cleanup{scratch};

    const unsigned long long seed = settings.seed ? *settings.seed : 1;
    engine::Random::Seed(seed);
    const auto playerSeed = static_cast<std::uint32_t>(seed * 2654435761ull + 1);
    engine::Log::CloseFile();
    engine::Log::SetStderr(false);
    std::unique_ptr<engine::FrameRenderer> drawing;
    if (options.soakDraw > 0) {
        std::string error;
        auto offscreen = engine::sdl::CreateOffscreenRenderer(settings.windowWidth,
                                                              settings.windowHeight, error);
        if (!offscreen) {
            std::cerr << "junqi: " << error << "\n";
            return 2;
        }
        drawing = std::make_unique<EveryNthFrame>(std::move(offscreen), options.soakDraw);
        engine::App::SetRenderer(drawing.get());
    }
    struct Undraw {
        ~Undraw() { engine::App::SetRenderer(nullptr); }
    } undraw;
    const std::size_t logStart = engine::Log::Count();

    if (!StartGame(options)) return 2;
    playtest::ScriptedPlayer player(playerSeed);
    if (std::string fault = player.ReachMainScreen(); !fault.empty()) {
        std::cerr << "soak: fault before the first match: " << fault << "\n";
        PrintLogTail(logStart);
        return 1;
    }
    // Said once the profile is open and checked: whoever waits for this line
    // (a test that crashes the soak) finds no check of the profile under way.
    std::cout << "soak: " << options.soak << " matches, --seed " << seed;
    if (options.soakDraw > 0) std::cout << ", drawing one frame in " << options.soakDraw;
    std::cout << std::endl;
    const Memory atStart = Memory::Now();
    Memory settled;
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    std::clock_t windowCpu = std::clock();
    int wins = 0, losses = 0, surrenders = 0;
    long long moves = 0, kills = 0;
    for (int match = 0; match < options.soak; ++match) {
        const std::size_t cursor = engine::Log::Count();
        const playtest::MatchReport report = player.PlayMatch(PlanFor(match));
        if (!report.fault.empty()) {
            std::cerr << "soak: fault in match " << match + 1 << " (--seed " << seed
                      << "): " << report.Summary() << "\n";
            PrintLogTail(cursor);
            return 1;
        }
        wins += report.result == "win";
        losses += report.result == "lose";
        surrenders += report.result == "surrender";
        moves += report.turns;
        kills += report.kills;
        if (match + 1 == kSettledMatch) settled = Memory::Now();
        if ((match + 1) % 50 == 0 && match + 1 < options.soak) {
            const double minutes =
                std::chrono::duration<double>(Clock::now() - started).count() / 60.0;
            // Processor time a match over the last fifty: a game that slows
            // down as it goes shows here even on a machine whose load varies.
            const std::clock_t cpu = std::clock();
            const auto cpuMs = static_cast<int>(1000.0 * static_cast<double>(cpu - windowCpu) /
                                                CLOCKS_PER_SEC / 50);
            windowCpu = cpu;
            std::cout << engine::Format(
                             "soak: {0} matches, {1} per minute, {2} ms of processor time a "
                             "match lately, RSS {3}",
                             match + 1, static_cast<int>((match + 1) / minutes), cpuMs,
                             Memory::Now().Text())
                      << std::endl;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    char pace[32];
    std::snprintf(pace, sizeof pace, "%.1f", options.soak / (seconds / 60.0));
    const Memory atEnd = Memory::Now();
    std::string memory = "RSS " + atStart.Text() + " at the start";
    if (options.soak > kSettledMatch && settled.rss > 0) {
        char change[32];
        std::snprintf(change, sizeof change, "%+.1f %%", 100.0 * (atEnd.rss / settled.rss - 1));
        memory += engine::Format(", {0} at match {1}, {2} at the end ({3} from match {1})",
                                 settled.Text(), kSettledMatch, atEnd.Text(), change);
    } else {
        memory += ", " + atEnd.Text() + " at the end";
    }
    std::cout << engine::Format(
                     "soak: {0} matches sound ({1} won, {2} lost, {3} given up; {4} moves, {5} "
                     "kills) in {6} s: {7} matches per minute; {8}",
                     options.soak, wins, losses, surrenders, moves, kills,
                     static_cast<int>(seconds), pace, memory)
              << std::endl;
    return 0;
}
