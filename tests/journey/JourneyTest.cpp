// Whole sessions as a player lives them, headless and seeded: the game starts
// on the loading screen (build position 0) with a profile file of its own,
// reaches the main screen, and the scripted player plays match after match
// through the real screens, leaving each result page by another of its
// buttons. The scripted player checks the board after every move, that no
// turn hangs, that no error line is written, the gold every result page pays
// and the event bus on every return to the main screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"
#include "battle/rules/MatchRecord.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "playtest/ScriptedPlayer.h"
#include "scenes/Scenes.h"
#include "services/CustomEventType.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/GameBoot.h"
#include "services/GameDataManager.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "tests/GameWorld.h"
#include "tests/Sanitized.h"

using playtest::Leave;
using playtest::MatchPlan;
using playtest::MatchReport;
using playtest::ScriptedPlayer;

class JourneyTest : public ::testing::Test {
protected:
    gameworld::ScratchDir scratch{"junqi_journey"};
    const std::filesystem::path dir = scratch.path;
    size_t logCursor = 0;

    void SetUp() override {
        gameworld::Restart((dir / "profile.db").string());
        // Thousands of lines a match: kept in memory for a failure, not printed.
        engine::Log::SetStderr(false);
        logCursor = engine::Log::Count();
    }

    void TearDown() override {
        engine::Log::SetStderr(true);
        gameworld::Clear();
        engine::Clock::UseSystem();
    }

    // As the game starts: the data, then the scene at build position 0.
    void StartGame(unsigned long long seed) { gameworld::StartFromLoadingScene(seed); }

    // The last lines the game wrote, for a failure message.
    std::string LogTail() const {
        std::vector<std::string> lines = engine::Log::Since(logCursor);
        std::string text;
        const size_t from = lines.size() > 60 ? lines.size() - 60 : 0;
        for (size_t i = from; i < lines.size(); ++i) text += lines[i] + "\n";
        return text;
    }

    // Plays the plans in one session; one summary line per match.
    std::vector<MatchReport> Session(unsigned long long seed, uint32_t playerSeed,
                                     const std::vector<MatchPlan>& plans) {
        std::vector<MatchReport> reports;
        StartGame(seed);
        ScriptedPlayer player(playerSeed);
        const std::string reached = player.ReachMainScreen();
        EXPECT_EQ(reached, "") << LogTail();
        if (!reached.empty()) return reports;
        for (const MatchPlan& plan : plans) {
            reports.push_back(player.PlayMatch(plan));
            if (!reports.back().fault.empty()) break;
        }
        return reports;
    }
};

namespace {

std::string Summaries(const std::vector<MatchReport>& reports) {
    std::string text;
    for (size_t i = 0; i < reports.size(); ++i)
        text += engine::Format("match {0}: {1}\n", i + 1, reports[i].Summary());
    return text;
}

// The soak of the test suite: one long session of several matches, every
// way into and out of a match, in one process. Bounded so that it stays well
// inside a minute under the sanitizers.
TEST_F(JourneyTest, ALongSessionFromTheLoadingScreenStaysSound) {
    std::vector<MatchPlan> plans;
    const Leave wins[] = {Leave::Normal, Leave::Double, Leave::Again, Leave::Back};
    const Leave losses[] = {Leave::Again, Leave::Back};
    // Sanitized: the first four, which hold a win and a surrender (the plain
    // build plays all).
    const int matches = kSanitized ? 4 : 8;
    for (int i = 0; i < matches; ++i) {
        MatchPlan plan;
        plan.takeTrial = i % 3 == 1;
        plan.surrenderAtTurn = i % 4 == 3 ? 6 : 0;
        plan.turnCap = 120;
        plan.onWin = wins[i % 4];
        plan.onLose = losses[i % 2];
        plans.push_back(plan);
    }
    const std::vector<MatchReport> reports = Session(9, 808, plans);
    ASSERT_EQ(reports.size(), plans.size()) << Summaries(reports) << LogTail();
    ASSERT_EQ(reports.back().fault, "") << Summaries(reports) << LogTail();

    int wins_ = 0, losses_ = 0, surrenders = 0, kills = 0, own = 0, enemy = 0, paid = 0;
    for (const MatchReport& r : reports) {
        wins_ += r.result == "win";
        losses_ += r.result == "lose";
        surrenders += r.result == "surrender";
        kills += r.kills;
        own += r.ownSkills;
        enemy += r.enemySkills;
        paid += r.goldPaid;
    }
    // The seeds are chosen so that the session has every outcome.
    EXPECT_GE(wins_, 1) << Summaries(reports);
    if (!kSanitized) {
        EXPECT_GE(losses_, 1) << Summaries(reports);
    }
    EXPECT_GE(surrenders, 1) << Summaries(reports);
    EXPECT_GT(kills, 0);
    EXPECT_GT(own, 0);
    EXPECT_GT(enemy, 0);
    EXPECT_EQ(PlayerDataManager::Instance().gold, paid);
    EXPECT_EQ(engine::Preferences::GetInt("gold", 0), paid);
    // Hundreds of sounds were played; the headless device holds only those
    // still to be heard (the music and the last few), not one per sound.
    const auto* silent = dynamic_cast<const engine::SilentAudioDevice*>(&engine::Audio::Device());
    ASSERT_NE(silent, nullptr);
    EXPECT_LE(silent->KeptVoices(), 8u);
    std::cout << Summaries(reports);
}

// A session replays move for move from its seeds, so a fault found by a
// soak can be replayed.
TEST_F(JourneyTest, ASessionReplaysFromItsSeeds) {
    MatchPlan plan;
    plan.turnCap = kSanitized ? 10 : 40;
    plan.onWin = Leave::Again;
    plan.onLose = Leave::Again;
    const std::vector<MatchPlan> plans(2, plan);
    const std::string first = Summaries(Session(23, 2323, plans));
    const size_t firstLines = engine::Log::Count() - logCursor;
    TearDown();
    SetUp();
    const std::string again = Summaries(Session(23, 2323, plans));
    EXPECT_EQ(again, first);
    EXPECT_EQ(engine::Log::Count() - logCursor, firstLines);
}

// A match played on the real screens, from the loading screen on, leaves a
// record that replays on the board state alone (no scene, no frames) to the
// very position the scene ended in: the record a replay of the last match
// or a resumed match needs.
TEST_F(JourneyTest, AMatchPlayedOnTheScreensReplaysOnTheBoardStateAlone) {
    StartGame(6);
    ScriptedPlayer player(606);
    ASSERT_EQ(player.ReachMainScreen(), "") << LogTail();
    MatchPlan plan;
    plan.takeTrial = true;  // one skill at its highest level
    plan.turnCap = kSanitized ? 60 : 300;
    ASSERT_EQ(player.EnterMatch(), "") << LogTail();
    ASSERT_EQ(player.OpenMatch(plan), "") << LogTail();
    const MatchReport report = player.PlayToResult(plan);
    ASSERT_EQ(report.fault, "") << report.Summary() << LogTail();
    EXPECT_GT(report.ownSkills, 0);
    EXPECT_GT(report.enemySkills, 0);

    const ChessBoard* board = ChessBoard::Instance();
    ASSERT_NE(board, nullptr);
    const rules::MatchRecord& record = board->Flow().Record();
    EXPECT_GE(record.events.size(), static_cast<size_t>(2 * report.turns));
    EXPECT_FALSE(record.draws.empty());
    const rules::ReplayResult replay = rules::Replay(record);
    ASSERT_EQ(replay.fault, "") << report.Summary();
    EXPECT_TRUE(replay.state == board->boardState) << report.Summary();
    const rules::TurnEnd expected = report.result == "win"    ? rules::TurnEnd::PlayerWins
                                    : report.result == "lose" ? rules::TurnEnd::PlayerLoses
                                                              : rules::TurnEnd::None;
    EXPECT_EQ(replay.end, expected) << report.Summary();

    // And again from the record's text.
    std::string error;
    const auto parsed = rules::MatchRecord::FromText(record.ToText(), error);
    ASSERT_TRUE(parsed.has_value()) << error;
    EXPECT_TRUE(rules::Replay(*parsed).state == board->boardState);
    std::cout << report.Summary() << ", " << record.events.size() << " events, "
              << record.draws.size() << " draws\n";
}

// A seed names a match: the same seed and the same choices play the same
// first match whether the profile is new, has drawn today's tasks already,
// or starts on another day, though the run drew differently before it.
TEST_F(JourneyTest, ASeedPlaysTheSameMatchWhateverTheProfileDidBefore) {
    constexpr unsigned long long kSeed = 31;
    MatchPlan plan;
    plan.turnCap = kSanitized ? 8 : 24;
    plan.onWin = Leave::Back;
    plan.onLose = Leave::Back;
    struct Run {
        int probe = 0;      // a draw of the run's own stream on the main screen
        std::string match;  // what the match showed and did
    };
    auto play = [&](bool playMatch) {
        Run run;
        StartGame(kSeed);
        ScriptedPlayer player(3131);
        EXPECT_EQ(player.ReachMainScreen(), "") << LogTail();
        run.probe = engine::Random::Int(0, 1 << 30);
        if (!playMatch) return run;
        const size_t cursor = engine::Log::Count();
        EXPECT_EQ(player.EnterMatch(), "") << LogTail();
        EXPECT_EQ(player.OpenMatch(plan), "") << LogTail();
        const engine::GameObject* name =
            engine::GameObject::FindGlobalOrNull("/BattleCanvas/GamePage/Enemy/enemyName");
        const auto* text = name ? name->GetComponent<engine::Text>() : nullptr;
        run.match = "enemy " + (text ? text->text : std::string("?")) + "\n";
        const MatchReport report = player.PlayToResult(plan);
        EXPECT_EQ(report.fault, "") << LogTail();
        for (const std::string& line : engine::Log::Since(cursor))
            if (line.find("自动对局") != std::string::npos ||
                line.find("技能") != std::string::npos ||
                line.find("敌人点击") != std::string::npos)
                run.match += line + "\n";
        run.match += report.Summary();
        return run;
    };
    auto restart = [&](const engine::DateTime& day, bool freshProfile) {
        gameworld::Clear();
        engine::Clock::Set(day);
        if (freshProfile) std::filesystem::remove(dir / "profile.db");
        GameBoot::SetProfilePath((dir / "profile.db").string());
        RegisterScenes();
    };

    const Run fresh = play(true);
    // Today's tasks drawn by a first start; the second start draws none.
    restart({2026, 3, 5, 10, 0, 0}, true);
    play(false);
    restart({2026, 3, 5, 11, 0, 0}, false);
    const Run drawnToday = play(true);
    restart({2026, 4, 20, 9, 0, 0}, true);
    const Run otherDay = play(true);

    ASSERT_NE(fresh.match.find("自动对局 第1步"), std::string::npos) << fresh.match;
    EXPECT_NE(fresh.probe, drawnToday.probe) << "the runs drew alike before the match";
    EXPECT_EQ(drawnToday.match, fresh.match);
    EXPECT_EQ(otherDay.match, fresh.match);
}

// The scripted player's own checks catch what they are there for.
TEST_F(JourneyTest, TheScriptedPlayerReportsAnErrorLineAndALeakedListener) {
    MatchPlan plan;
    plan.surrenderAtTurn = 2;
    plan.onLose = Leave::Back;
    StartGame(5);
    ScriptedPlayer player(55);
    ASSERT_EQ(player.ReachMainScreen(), "");

    // A listener left behind by a screen that is gone.
    CallBack<std::string> stray(this, [](const std::string&) {});
    EventManager::AddListener(CustomEventType::UpdatePlayerData, stray);
    MatchReport leaked = player.PlayMatch(plan);
    EXPECT_NE(leaked.fault.find("listener(s) of \"UpdatePlayerData\""), std::string::npos)
        << leaked.fault;
    EventManager::RemoveListener(CustomEventType::UpdatePlayerData, stray);

    // An error line in the middle of a match.
    ASSERT_EQ(player.EnterMatch(), "");
    ASSERT_EQ(player.OpenMatch(plan), "");
    engine::Log::Error("a fault somewhere");
    MatchReport report;
    const std::string fault = player.PlayMoves(1, report);
    EXPECT_NE(fault.find("\"a fault somewhere\""), std::string::npos) << fault;
}

}  // namespace
