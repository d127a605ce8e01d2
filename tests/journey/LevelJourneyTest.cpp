// The computer's levels as a player meets them: chosen on the mode page,
// shown on the pairing page, kept in the profile across a restart, and a
// whole match against 大师 through the real screens from the loading screen,
// its record replaying on the board state alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"
#include "battle/rules/Match.h"
#include "battle/rules/MatchRecord.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "playtest/ScriptedPlayer.h"
#include "scenes/Scenes.h"
#include "services/GameBoot.h"
#include "services/PlayerDataManager.h"
#include "tests/GameWorld.h"
#include "tests/Sanitized.h"
#include "ui/main/UiSprites.h"

using engine::GameObject;
using playtest::MatchPlan;
using playtest::ScriptedPlayer;

namespace {

std::string TextAt(const char* path) {
    GameObject* o = GameObject::FindGlobalOrNull(path);
    auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<none>";
}

std::string SpriteAt(const std::string& path) {
    GameObject* o = GameObject::FindGlobalOrNull(path);
    auto* image = o ? o->GetComponent<engine::Image>() : nullptr;
    return image ? image->sprite : "<none>";
}

}  // namespace

class LevelJourneyTest : public ::testing::Test {
protected:
    gameworld::ScratchDir scratch{"junqi_levels"};

    void SetUp() override {
        engine::Log::SetStderr(false);
        Restart();
    }

    void TearDown() override {
        engine::Log::SetStderr(true);
        gameworld::Clear();
        engine::Clock::UseSystem();
    }

    // A new start of the program on the same profile file.
    void Restart() { gameworld::Restart((scratch.path / "profile.db").string()); }

    void StartGame(unsigned long long seed) { gameworld::StartFromLoadingScene(seed); }

    static std::string LogTail() {
        std::string text;
        const auto lines =
            engine::Log::Since(engine::Log::Count() > 40 ? engine::Log::Count() - 40 : 0);
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

    void OpenModePage() {
        GameObject* start = GameObject::FindGlobalOrNull("/MainCanvas/MainPage/FrameStart/Start");
        ASSERT_NE(start, nullptr);
        engine::Headless::Tap(*start);
        engine::Headless::StepSeconds(1.0f);
    }

    // Which level button the mode page marks; -1 when none or several.
    static int MarkedLevel() {
        int marked = -1;
        for (int i = 0; i < 3; ++i) {
            if (SpriteAt("/MainCanvas/SelectMode/Frame/Level" + std::to_string(i)) ==
                Ui::kSpriteTabOn) {
                if (marked != -1) return -1;
                marked = i;
            }
        }
        return marked;
    }
};

TEST_F(LevelJourneyTest, TheChosenLevelIsStoredAndSurvivesARestart) {
    StartGame(4);
    ScriptedPlayer player(44);
    ASSERT_EQ(player.ReachMainScreen(), "");
    OpenModePage();
    // A new profile plays at 普通, the Parts' opponent.
    EXPECT_EQ(MarkedLevel(), 0);
    EXPECT_EQ(TextAt("/MainCanvas/SelectMode/Frame/Level1/Label"), "困难");
    GameObject* hard = GameObject::FindGlobalOrNull("/MainCanvas/SelectMode/Frame/Level1");
    ASSERT_NE(hard, nullptr);
    engine::Headless::Tap(*hard);
    engine::Headless::Step(2);
    EXPECT_EQ(MarkedLevel(), 1);
    EXPECT_EQ(PlayerDataManager::Instance().opponentLevel, 1);

    Restart();
    StartGame(5);
    ScriptedPlayer again(45);
    ASSERT_EQ(again.ReachMainScreen(), "");
    EXPECT_EQ(PlayerDataManager::Instance().opponentLevel, 1);
    OpenModePage();
    EXPECT_EQ(MarkedLevel(), 1);
    EXPECT_EQ(again.FirstNewError(), "");
}

TEST_F(LevelJourneyTest, AWholeMatchAgainstTheMasterPlaysThroughTheScreens) {
    StartGame(8);
    ScriptedPlayer player(808);
    ASSERT_EQ(player.ReachMainScreen(), "");
    ASSERT_EQ(player.EnterMatch(2), "");
    EXPECT_EQ(PlayerDataManager::Instance().opponentLevel, 2);
    EXPECT_EQ(TextAt("/BattleCanvas/MatePage/Mate/Level"), "对手难度：大师");
    MatchPlan plan;
    plan.turnCap = kSanitized ? 40 : 300;
    ASSERT_EQ(player.OpenMatch(plan), "");
    playtest::MatchReport report = player.PlayToResult(plan);
    ASSERT_EQ(report.fault, "") << report.Summary() << LogTail();
    EXPECT_GT(report.turns, 4) << report.Summary();

    // Every move of the opponent was the level's choice, and the match
    // replays on the board state alone to the position on the screen.
    const ChessBoard* board = ChessBoard::Instance();
    ASSERT_NE(board, nullptr);
    const rules::MatchRecord& record = board->Flow().Record();
    int chosen = 0, enemyMoves = 0;
    for (const rules::MatchEvent& e : record.events) {
        if (e.kind != rules::MatchEvent::Kind::Move || e.side != ChessSide::Enemy) continue;
        ++enemyMoves;
        chosen += e.chosen;
    }
    EXPECT_GT(enemyMoves, 0);
    EXPECT_EQ(chosen, enemyMoves);
    const rules::ReplayResult replay = rules::Replay(record);
    EXPECT_EQ(replay.fault, "");
    EXPECT_TRUE(replay.state == board->boardState);
    EXPECT_FALSE(board->Flow().Thinking());
    // The profile's last match, chosen moves and all, restores.
    const std::string last = PlayerDataManager::Instance().lastMatch;
    ASSERT_FALSE(last.empty());
    rules::SeededRandom source;
    rules::Match restored(source);
    std::string error;
    EXPECT_TRUE(restored.FromText(last, error)) << error;
    EXPECT_TRUE(restored.state == board->boardState);

    if (report.result != "surrender") player.LeaveResult(plan, report);
    EXPECT_EQ(report.fault, "") << report.Summary();
    std::cout << "against 大师: " << report.Summary() << "\n";
}

// 困难 with the skills decides from the match's record in the game too: a
// whole match from the loading screen, every opponent move its choice, the
// record replaying to the board on the screen.
TEST_F(LevelJourneyTest, AWholeMatchAgainstTheHardLevelPlaysThroughTheScreens) {
    StartGame(9);
    ScriptedPlayer player(909);
    ASSERT_EQ(player.ReachMainScreen(), "");
    ASSERT_EQ(player.EnterMatch(1), "");
    EXPECT_EQ(PlayerDataManager::Instance().opponentLevel, 1);
    EXPECT_EQ(TextAt("/BattleCanvas/MatePage/Mate/Level"), "对手难度：困难");
    MatchPlan plan;
    plan.turnCap = kSanitized ? 40 : 300;
    ASSERT_EQ(player.OpenMatch(plan), "");
    playtest::MatchReport report = player.PlayToResult(plan);
    ASSERT_EQ(report.fault, "") << report.Summary() << LogTail();
    EXPECT_GT(report.turns, 4) << report.Summary();
    const ChessBoard* board = ChessBoard::Instance();
    ASSERT_NE(board, nullptr);
    int chosen = 0, enemyMoves = 0;
    for (const rules::MatchEvent& e : board->Flow().Record().events) {
        if (e.kind != rules::MatchEvent::Kind::Move || e.side != ChessSide::Enemy) continue;
        ++enemyMoves;
        chosen += e.chosen;
    }
    EXPECT_GT(enemyMoves, 0);
    EXPECT_EQ(chosen, enemyMoves);
    const rules::ReplayResult replay = rules::Replay(board->Flow().Record());
    EXPECT_EQ(replay.fault, "");
    EXPECT_TRUE(replay.state == board->boardState);
    if (report.result != "surrender") player.LeaveResult(plan, report);
    EXPECT_EQ(report.fault, "") << report.Summary();
    std::cout << "against 困难: " << report.Summary() << "\n";
}

// While 大师 thinks out its answer the header says so, and the sign goes
// once the answer is on its way.
TEST_F(LevelJourneyTest, TheThinkingSignShowsWhileTheMasterThinksAndGoesAfter) {
    StartGame(8);
    ScriptedPlayer player(808);
    ASSERT_EQ(player.ReachMainScreen(), "");
    ASSERT_EQ(player.EnterMatch(2), "");
    MatchPlan plan;
    ASSERT_EQ(player.OpenMatch(plan), "");
    const engine::GameObject* sign =
        engine::GameObject::FindGlobal("/BattleCanvas/GamePage/Enemy/Thinking");
    EXPECT_FALSE(sign->activeSelf());
    playtest::MatchReport report;
    ASSERT_EQ(player.PlayMoves(1, report), "");
    ASSERT_EQ(ChessBoard::Instance()->roundSide, ChessSide::Enemy);
    const TurnFlow& flow = ChessBoard::Instance()->Flow();
    const std::size_t events = flow.Record().events.size();
    int thoughtFrames = 0, shownFrames = 0;
    // Frames, not seconds: the worker's time is the machine's.
    for (int frame = 0; frame < 200000 && flow.Record().events.size() == events; ++frame) {
        engine::Headless::Step(1);
        if (flow.Thinking()) {
            ++thoughtFrames;
            shownFrames += sign->activeSelf();
        }
    }
    ASSERT_GT(flow.Record().events.size(), events) << "the opponent never answered";
    EXPECT_GT(thoughtFrames, 1);
    EXPECT_GE(shownFrames, thoughtFrames - 1);
    engine::Headless::Step(2);
    EXPECT_FALSE(flow.Thinking());
    EXPECT_FALSE(sign->activeSelf());
}

// A surrender while 大师 thinks ends the match there: its answer, when it
// comes, is dropped, and the lose page stays.
TEST_F(LevelJourneyTest, ASurrenderWhileTheMasterThinksEndsTheMatchThere) {
    StartGame(8);
    ScriptedPlayer player(808);
    ASSERT_EQ(player.ReachMainScreen(), "");
    ASSERT_EQ(player.EnterMatch(2), "");
    MatchPlan plan;
    ASSERT_EQ(player.OpenMatch(plan), "");
    playtest::MatchReport report;
    ASSERT_EQ(player.PlayMoves(1, report), "");
    const TurnFlow& flow = ChessBoard::Instance()->Flow();
    for (int frame = 0; frame < 2000 && !flow.Thinking(); ++frame) engine::Headless::Step(1);
    ASSERT_TRUE(flow.Thinking());
    const std::size_t events = flow.Record().events.size();
    // Both taps within the frame: the answer cannot have been taken yet.
    const auto tap = [](const char* path) {
        engine::GameObject* o = engine::GameObject::FindGlobalOrNull(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        engine::Headless::Tap(*o);
    };
    ASSERT_NO_FATAL_FAILURE(tap("/BattleCanvas/GamePage/Surrender"));
    ASSERT_NO_FATAL_FAILURE(tap("/BattleCanvas/SurrenderPage2/Frame/Sure"));
    for (int frame = 0; frame < 200000 && flow.Thinking(); ++frame) engine::Headless::Step(1);
    ASSERT_FALSE(flow.Thinking());
    engine::Headless::StepSeconds(3);
    EXPECT_EQ(TurnFlow::State(), GameState::End);
    EXPECT_EQ(flow.Record().events.size(), events) << "no move after the surrender";
    EXPECT_TRUE(engine::GameObject::FindGlobal("/BattleCanvas/CountPageLose")->activeSelf());
    EXPECT_EQ(player.FirstNewError(), "");
}
