// A process killed after a kill of the match was credited to the tasks but
// before the end of its turn kept the match: the next start goes on from the
// start of that turn and plays the kill again, which must not be credited
// twice.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "playtest/ScriptedPlayer.h"
#include "scenes/MatchCredits.h"
#include "services/MatchInProgress.h"
#include "services/PlayerDataManager.h"
#include "tests/GameWorld.h"
#include "ui/battle/MatchResume.h"

using playtest::MatchPlan;
using playtest::MatchReport;
using playtest::ScriptedPlayer;

namespace {

struct Credits {
    std::vector<int> day;
    std::vector<int> achieve;
    bool operator==(const Credits&) const = default;
};

void PrintTo(const Credits& c, std::ostream* os) {
    *os << "day";
    for (int v : c.day) *os << ' ' << v;
    *os << " / achieve";
    for (int v : c.achieve) *os << ' ' << v;
}

Credits Now() {
    const PlayerDataManager& p = PlayerDataManager::Instance();
    return {p.dayTaskFinishList, p.achieveTaskFinishList};
}

}  // namespace

class ResumeCreditsJourneyTest : public ::testing::Test {
protected:
    gameworld::ScratchDir scratch{"junqi_resume_credits"};
    void SetUp() override { engine::Log::SetStderr(false); }
    void TearDown() override {
        engine::Log::SetStderr(true);
        gameworld::Clear();
        engine::Clock::UseSystem();
    }

    // From the loading scene into a match, turns until the opponent's move
    // kills: the process dies right after the kill's credit, while the
    // profile still keeps the turn's start. afterKill: the credits then.
    void PlayUntilAKillMidTurn(const std::string& path, Credits& afterKill) {
        gameworld::Restart(path);
        gameworld::StartFromLoadingScene(31);
        ScriptedPlayer player(5);
        ASSERT_EQ(player.ReachMainScreen(), "");
        ASSERT_EQ(player.EnterMatch(), "");
        ASSERT_EQ(player.OpenMatch(MatchPlan{}), "");
        MatchReport report;
        for (int turn = 0; turn < 60; ++turn) {
            ASSERT_NE(ChessBoard::state, GameState::End);
            if (ChessBoard::Instance()->roundSide == ChessSide::Self) {
                ASSERT_EQ(player.PlayMoves(1, report), "");
                continue;
            }
            const std::string kept = engine::Preferences::GetString(MatchInProgress::kKey, "");
            ASSERT_FALSE(kept.empty());
            const Credits before = Now();
            engine::Headless::StepUntil(
                [&] {
                    return Now() != before || ChessBoard::Instance()->roundSide == ChessSide::Self;
                },
                3000);
            if (Now() != before) {
                afterKill = Now();
                ASSERT_EQ(engine::Preferences::GetString(MatchInProgress::kKey, ""), kept);
                return;
            }
        }
        FAIL() << "no kill of the opponent in 60 turns";
    }

    // The next start on the profile as it was left: 继续对局, then the
    // opponent's turn again with the same kill.
    static void ResumeAndReplayTheTurn() {
        gameworld::StartFromLoadingScene(977);
        ScriptedPlayer second(6);
        ASSERT_EQ(second.ReachMainScreen(), "");
        ASSERT_TRUE(engine::GameObject::FindGlobal("/MainCanvas/ResumePage")->activeSelf());
        engine::Headless::Step(20);
        engine::Headless::Tap(
            *engine::GameObject::FindGlobal("/MainCanvas/ResumePage/Frame/Continue"));
        ASSERT_TRUE(engine::Headless::StepUntil(
            [] {
                engine::GameObject* c = engine::GameObject::FindGlobalOrNull("/BattleCanvas");
                auto* resume = c ? c->GetComponent<MatchResume>() : nullptr;
                return resume && resume->resumed();
            },
            600));
        ASSERT_EQ(ChessBoard::Instance()->roundSide, ChessSide::Enemy);
        ASSERT_TRUE(engine::Headless::StepUntil(
            [] { return ChessBoard::Instance()->roundSide == ChessSide::Self; }, 3000));
    }
};

TEST_F(ResumeCreditsJourneyTest, AKillReplayedAfterAResumeIsCreditedOnce) {
    const std::string path = (scratch.path / "p.db").string();
    Credits afterKill;
    ASSERT_NO_FATAL_FAILURE(PlayUntilAKillMidTurn(path, afterKill));
    gameworld::Restart(path);
    ASSERT_NO_FATAL_FAILURE(ResumeAndReplayTheTurn());
    EXPECT_EQ(Now(), afterKill);

    // The kills after the replayed one are credited as before.
    ScriptedPlayer player(7);
    MatchReport report;
    const Credits lastTurn = Now();
    bool more = false;
    for (int turn = 0; turn < 60 && !more && ChessBoard::state != GameState::End; ++turn) {
        ASSERT_EQ(player.PlayMoves(1, report), "");
        more = Now() != lastTurn;
    }
    EXPECT_TRUE(more) << "no credit after the resumed turn";
}

// A damaged note of what was credited is read as none: the replayed kill is
// credited again, as before the note existed, and the match goes on.
TEST_F(ResumeCreditsJourneyTest, ADamagedCreditNoteCountsTheReplayAgainAndBreaksNothing) {
    const std::string path = (scratch.path / "d.db").string();
    Credits afterKill;
    ASSERT_NO_FATAL_FAILURE(PlayUntilAKillMidTurn(path, afterKill));
    gameworld::Restart(path);
    std::string error;
    ASSERT_TRUE(engine::Preferences::Open(path, error)) << error;
    ASSERT_TRUE(engine::Preferences::SetString(MatchCredits::kCreditedKey, "zz 1"));
    engine::Preferences::Close();
    ASSERT_NO_FATAL_FAILURE(ResumeAndReplayTheTurn());
    EXPECT_NE(Now(), afterKill);
    EXPECT_EQ(Now().achieve[1], afterKill.achieve[1] + 1);
}
