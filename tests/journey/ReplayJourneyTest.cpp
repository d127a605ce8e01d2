// Watching the last match again, from the loading scene: a seeded match is
// played to its result page, 回放 opens it on the real board, and stepping
// forward visits every position of the match in order and ends on the
// match's last one, back again to the opening; 明牌 shows the opponent's
// kinds. The main screen then offers 回放 too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"
#include "battle/rules/Match.h"
#include "battle/rules/ReplaySteps.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "playtest/ScriptedPlayer.h"
#include "scenes/Scenes.h"
#include "services/GameBoot.h"
#include "services/MatchPace.h"
#include "tests/GameWorld.h"
#include "ui/battle/UiReplayPage.h"

using playtest::MatchPlan;
using playtest::ScriptedPlayer;

namespace {

class NoDraws final : public rules::RandomSource {
public:
    int Int(int lo, int) override { return lo; }
    float Value() override { return 0; }
};

// The kinds and sides the actors show, point by point.
std::string Shown(const ChessBoard& board) {
    std::string out;
    for (int y = 0; y < rules::kHeight; ++y)
        for (int x = 0; x < rules::kWidth; ++x) {
            const ChessRole* role =
                board.GetChessRoleOnPoint(board.PointOfIndex(rules::IndexOf(x, y)));
            out += role ? std::string(ToString(role->id)) + ToString(role->side) +
                              (role->isHide ? "?" : "") + " "
                        : ". ";
        }
    return out;
}

std::string Expected(const rules::BoardState& s, bool reveal) {
    std::string out;
    for (int i = 0; i < rules::kPoints; ++i) {
        const rules::Piece& p = s.At(i);
        out += p ? std::string(ToString(p.id)) + ToString(p.side) +
                       (p.isHide && !reveal ? "?" : "") + " "
                 : ". ";
    }
    return out;
}

void Tap(const std::string& path) {
    engine::GameObject* o = engine::GameObject::FindGlobalOrNull(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path;
    engine::Headless::Tap(*o);
}

}  // namespace

class ReplayJourneyTest : public ::testing::Test {
protected:
    gameworld::ScratchDir scratch{"junqi_replay"};
    void SetUp() override {
        gameworld::Restart((scratch.path / "profile.db").string());
        engine::Log::SetStderr(false);
    }
    void TearDown() override {
        engine::Log::SetStderr(true);
        gameworld::Clear();
        engine::Clock::UseSystem();
    }
};

TEST_F(ReplayJourneyTest, TheReplayStepsThroughEveryPositionAndEndsOnTheMatchsLast) {
    engine::Random::Seed(8);
    std::string error;
    ASSERT_TRUE(GameBoot::PrepareData(error)) << error;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(engine::SceneManager::NameOfBuildIndex(0)));
    ScriptedPlayer player(88);
    ASSERT_EQ(player.ReachMainScreen(), "");
    MatchPace::SetFast(true);  // the match at the quick pace; its replay at its own
    ASSERT_EQ(player.EnterMatch(), "");
    MatchPlan plan;
    ASSERT_EQ(player.OpenMatch(plan), "");
    const auto report = player.PlayToResult(plan);
    ASSERT_EQ(report.fault, "");
    ASSERT_TRUE(report.result == "win" || report.result == "lose") << report.Summary();
    const rules::BoardState last = ChessBoard::Instance()->boardState;
    const rules::MatchRecord record = ChessBoard::Instance()->match.record;
    const std::string opponent = ChessBoard::Instance()->match.enemyName;
    ASSERT_FALSE(opponent.empty());

    const std::string page = report.result == "win" ? "/BattleCanvas/CountPageWin/Frame/Replay"
                                                    : "/BattleCanvas/CountPageLose/Frame/Replay";
    engine::Headless::StepSeconds(0.5);
    Tap(page);
    ASSERT_TRUE(engine::Headless::StepUntil(
        [] {
            engine::GameObject* o =
                engine::GameObject::FindGlobalOrNull("/BattleCanvas/ReplayPage");
            auto* replay = o ? o->GetComponent<UiReplayPage>() : nullptr;
            return replay && replay->count() > 0;
        },
        600));
    auto* replay =
        engine::GameObject::FindGlobal("/BattleCanvas/ReplayPage")->GetComponent<UiReplayPage>();
    const ChessBoard& board = *ChessBoard::Instance();
    const rules::ReplaySteps& steps = replay->steps();
    EXPECT_EQ(steps.fault, "");
    EXPECT_TRUE(steps.steps.front().state == record.opening);
    // Every position forward by the screen's own button...
    for (int i = 0; i < replay->count(); ++i) {
        ASSERT_EQ(replay->index(), i);
        EXPECT_EQ(Shown(board), Expected(steps.steps[static_cast<std::size_t>(i)].state, false))
            << "step " << i;
        if (i + 1 < replay->count()) Tap("/BattleCanvas/ReplayPage/Bar/Forward");
    }
    EXPECT_EQ(Shown(board), Expected(last, false));
    // ...one more does nothing; 明牌 shows the kinds; back to the opening.
    Tap("/BattleCanvas/ReplayPage/Bar/Forward");
    EXPECT_EQ(replay->index(), replay->count() - 1);
    Tap("/BattleCanvas/ReplayPage/Bar/Reveal");
    EXPECT_EQ(Shown(board), Expected(last, true));
    for (int i = replay->count() - 1; i > 0; --i) Tap("/BattleCanvas/ReplayPage/Bar/Back");
    EXPECT_EQ(replay->index(), 0);
    EXPECT_EQ(Shown(board), Expected(record.opening, true));
    EXPECT_EQ(TurnFlow::State(), GameState::End);

    // Played at 4x: four steps a second (the replay is not sped up by 快速).
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    Tap("/BattleCanvas/ReplayPage/Bar/Speed");
    Tap("/BattleCanvas/ReplayPage/Bar/Speed");
    Tap("/BattleCanvas/ReplayPage/Bar/Play");
    engine::Headless::StepSeconds(1.01);
    EXPECT_EQ(replay->index(), 4);
    Tap("/BattleCanvas/ReplayPage/Bar/Play");
    EXPECT_FALSE(replay->playing());

    // Out to the main screen, which now offers the replay as well.
    Tap("/BattleCanvas/ReplayPage/Bar/Exit");
    ASSERT_TRUE(engine::Headless::StepUntil(
        [] { return engine::GameObject::FindGlobalOrNull("/MainCanvas/MainPage/Extras/Replay"); },
        600));

    // Opened from there, the header names the opponent of the match watched,
    // and keeps it (a newly drawn name once took its place a second later).
    engine::Headless::StepSeconds(0.5);
    Tap("/MainCanvas/MainPage/Extras/Replay");
    ASSERT_TRUE(engine::Headless::StepUntil(
        [] {
            engine::GameObject* o =
                engine::GameObject::FindGlobalOrNull("/BattleCanvas/ReplayPage");
            auto* again = o ? o->GetComponent<UiReplayPage>() : nullptr;
            return again && again->count() > 0;
        },
        600));
    const auto header = [] {
        return engine::GameObject::FindGlobal("/BattleCanvas/GamePage/Enemy/enemyName")
            ->GetComponent<engine::Text>()
            ->text;
    };
    EXPECT_EQ(header(), opponent);
    engine::Headless::StepSeconds(3);
    EXPECT_EQ(header(), opponent);
}

// A profile kept by a game that did not yet record the player's offers: its
// last match still opens from the main screen's 回放 and steps through every
// move and skill to the position it ended in.
TEST_F(ReplayJourneyTest, ALastMatchKeptBeforeOffersWereRecordedStillPlaysBack) {
    std::ifstream in(std::string(JUNQI_TEST_DIR) + "/../rules/fixtures/last_match_v1.txt");
    std::ostringstream kept;
    kept << in.rdbuf();
    ASSERT_NE(kept.str().find("junqi-match 1\n"), std::string::npos);
    const std::string path = (scratch.path / "profile.db").string();
    std::string error;
    ASSERT_TRUE(engine::Preferences::Open(path, error)) << error;
    ASSERT_TRUE(engine::Preferences::SetString("lastMatch", kept.str()));
    engine::Preferences::Close();
    gameworld::StartFromLoadingScene(5);
    ScriptedPlayer player(9);
    ASSERT_EQ(player.ReachMainScreen(), "");
    engine::Headless::Step(20);
    Tap("/MainCanvas/MainPage/Extras/Replay");
    UiReplayPage* replay = nullptr;
    ASSERT_TRUE(engine::Headless::StepUntil(
        [&] {
            engine::GameObject* o =
                engine::GameObject::FindGlobalOrNull("/BattleCanvas/ReplayPage");
            replay = o ? o->GetComponent<UiReplayPage>() : nullptr;
            return replay && replay->count() > 0;
        },
        600));
    NoDraws none;
    rules::Match match(none);
    ASSERT_TRUE(match.FromText(kept.str(), error)) << error;
    const rules::ReplaySteps& steps = replay->steps();
    EXPECT_EQ(steps.fault, "");
    std::size_t ends = 0;
    for (const rules::MatchEvent& e : match.record.events)
        ends += e.kind == rules::MatchEvent::Kind::EndTurn;
    EXPECT_EQ(static_cast<std::size_t>(replay->count()), 1 + match.record.events.size() - ends);
    Tap("/BattleCanvas/ReplayPage/Bar/Forward");
    Tap("/BattleCanvas/ReplayPage/Bar/Forward");
    EXPECT_EQ(engine::GameObject::FindGlobal("/BattleCanvas/ReplayPage/Step")
                  ->GetComponent<engine::Text>()
                  ->text,
              engine::Format("第 2 / {0} 步 · 我方发动趁火打劫 Lv.1", replay->count() - 1));
    const ChessBoard& board = *ChessBoard::Instance();
    while (replay->index() + 1 < replay->count()) Tap("/BattleCanvas/ReplayPage/Bar/Forward");
    EXPECT_EQ(Shown(board), Expected(match.state, false));
    EXPECT_EQ(player.FirstNewError(), "");
}
