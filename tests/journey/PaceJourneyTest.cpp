// The 快速 switch from the loading scene on: switched on in the settings
// frame, a seeded match plays the same moves, skills and draws as with it
// off, in about half the frames; the switch is remembered by the next start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "playtest/ScriptedPlayer.h"
#include "scenes/Scenes.h"
#include "services/GameBoot.h"
#include "services/MatchPace.h"
#include "tests/GameWorld.h"

using playtest::MatchPlan;
using playtest::MatchReport;
using playtest::ScriptedPlayer;

namespace {

struct Played {
    long long frames = 0;
    rules::MatchRecord record;
    rules::BoardState state;
};

}  // namespace

class PaceJourneyTest : public ::testing::Test {
protected:
    gameworld::ScratchDir scratch{"junqi_pace"};

    void SetUp() override { engine::Log::SetStderr(false); }
    void TearDown() override {
        engine::Log::SetStderr(true);
        gameworld::Clear();
        engine::Clock::UseSystem();
    }

    void Start(bool freshProfile) {
        const std::filesystem::path profile = scratch.path / "profile.db";
        gameworld::Clear();
        if (freshProfile) std::filesystem::remove(profile);
        gameworld::Restart(profile.string());
        gameworld::StartFromLoadingScene(23);
    }

    static void Tap(const char* path) {
        engine::GameObject* o = engine::GameObject::FindGlobalOrNull(path);
        ASSERT_NE(o, nullptr) << path;
        engine::Headless::Tap(*o);
        engine::Headless::Step(15);
    }

    // Twelve moves of a seeded match, the pace switched on first when asked.
    Played Play(bool switchOn) {
        Played played;
        Start(true);
        ScriptedPlayer player(77);
        EXPECT_EQ(player.ReachMainScreen(), "");
        if (switchOn) {
            Tap("/MainCanvas/MainPage/Set/Button");
            Tap("/MainCanvas/MainPage/Set/Frame/PaceClose");
            EXPECT_FALSE(
                engine::GameObject::FindGlobal("/MainCanvas/MainPage/Set/Frame/PaceClose/Close")
                    ->activeSelf());
            Tap("/MainCanvas/MainPage/Set/Button");
        }
        EXPECT_EQ(player.EnterMatch(), "");
        EXPECT_EQ(engine::Time::timeScale, switchOn ? 2.0f : 1.0f);
        MatchPlan plan;
        EXPECT_EQ(player.OpenMatch(plan), "");
        MatchReport report;
        const long long before = engine::Time::frameCount();
        EXPECT_EQ(player.PlayMoves(12, report), "");
        played.frames = engine::Time::frameCount() - before;
        const ChessBoard* board = ChessBoard::Instance();
        EXPECT_NE(board, nullptr);
        if (board) {
            played.record = board->Flow().Record();
            played.state = board->boardState;
        }
        return played;
    }
};

TEST_F(PaceJourneyTest, FastPlaysTheSameMatchInHalfTheFramesAndIsRemembered) {
    const Played plain = Play(false);
    const Played fast = Play(true);
    ASSERT_FALSE(plain.record.events.empty());
    EXPECT_EQ(fast.record, plain.record);
    EXPECT_TRUE(fast.state == plain.state);
    EXPECT_LT(fast.frames, plain.frames * 6 / 10) << fast.frames << " vs " << plain.frames;
    EXPECT_GT(fast.frames, plain.frames * 4 / 10) << fast.frames << " vs " << plain.frames;

    // The next start finds the switch on; the main screen runs at its pace.
    Start(false);
    ScriptedPlayer player(78);
    ASSERT_EQ(player.ReachMainScreen(), "");
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_FALSE(engine::GameObject::FindGlobal("/MainCanvas/MainPage/Set/Frame/PaceClose/Close")
                     ->activeSelf());
    EXPECT_TRUE(MatchPace::Fast());
}
