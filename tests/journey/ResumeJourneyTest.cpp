// An unfinished match from the loading scene on: the match is kept in the
// profile at the end of every turn; a later start with that profile (as a
// killed process leaves it: every store is committed) offers it, and
// 继续对局 goes on where it stood, with the same next opponent move, skill
// and draws as the match that was never left. 放弃 drops it, pays nothing
// and counts it as a loss.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "battle/RankMarks.h"
#include "battle/TurnFlow.h"
#include "battle/rules/Match.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "playtest/ScriptedPlayer.h"
#include "scenes/Scenes.h"
#include "services/GameBoot.h"
#include "services/MatchHistory.h"
#include "services/MatchInProgress.h"
#include "services/PlayerDataManager.h"
#include "tests/GameWorld.h"
#include "ui/battle/MatchResume.h"
#include "ui/battle/TurnMarks.h"
#include "ui/battle/UiReplayPage.h"

using playtest::MatchPlan;
using playtest::MatchReport;
using playtest::ScriptedPlayer;

namespace {

class NoDraws final : public rules::RandomSource {
public:
    int Int(int lo, int) override { return lo; }
    float Value() override { return 0; }
};

}  // namespace

class ResumeJourneyTest : public ::testing::Test {
protected:
    gameworld::ScratchDir scratch{"junqi_resume"};
    void SetUp() override { engine::Log::SetStderr(false); }
    void TearDown() override {
        engine::Log::SetStderr(true);
        gameworld::Clear();
        engine::Clock::UseSystem();
    }

    // A start of the game on the named profile (kept: the text a killed run
    // left under matchInProgress, stored before the start reads it).
    void Start(const std::string& profile, unsigned long long seed, const std::string& kept = "",
               bool minor = false) {
        const std::string path = (scratch.path / profile).string();
        gameworld::Restart(path);
        if (!kept.empty()) {
            std::string error;
            ASSERT_TRUE(engine::Preferences::Open(path, error)) << error;
            ASSERT_TRUE(engine::Preferences::SetString(MatchInProgress::kKey, kept));
            if (minor) {
                ASSERT_TRUE(engine::Preferences::SetInt("realNameCheck", 2));
                ASSERT_TRUE(engine::Preferences::SetString("realName", "小明"));
                ASSERT_TRUE(engine::Preferences::SetString("realId", "110105201003050024"));
            }
            engine::Preferences::Close();
        }
        gameworld::StartFromLoadingScene(seed);
    }

    // The match of seed 31 (player 5) from the loading scene, played for
    // moves; kept: what a kill right then would leave in the profile.
    void PlayAndKeep(int moves, std::string& kept) {
        Start("a.db", 31);
        ScriptedPlayer player(5);
        ASSERT_EQ(player.ReachMainScreen(), "");
        ASSERT_EQ(player.EnterMatch(), "");
        ASSERT_EQ(player.OpenMatch(MatchPlan{}), "");
        MatchReport report;
        ASSERT_EQ(player.PlayMoves(moves, report), "");
        kept = engine::Preferences::GetString(MatchInProgress::kKey, "");
        ASSERT_FALSE(kept.empty());
    }

    // The main screen's offer of the kept match taken: 继续对局, until the
    // battle scene has it back.
    static void Continue() {
        ASSERT_TRUE(engine::GameObject::FindGlobal("/MainCanvas/ResumePage")->activeSelf());
        engine::Headless::Step(20);
        Tap("/MainCanvas/ResumePage/Frame/Continue");
        ASSERT_TRUE(engine::Headless::StepUntil(
            [] {
                engine::GameObject* c = engine::GameObject::FindGlobalOrNull("/BattleCanvas");
                auto* resume = c ? c->GetComponent<MatchResume>() : nullptr;
                return resume && resume->resumed();
            },
            600));
    }

    static void Tap(const char* path) {
        engine::GameObject* o = engine::GameObject::FindGlobalOrNull(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        engine::Headless::Tap(*o);
    }
};

TEST_F(ResumeJourneyTest, ALeftMatchGoesOnAsIfItHadNeverBeenLeftOrIsGivenUpAsALoss) {
    // The match that is never left: three moves, then the opponent's turn.
    Start("a.db", 31);
    ScriptedPlayer player(5);
    ASSERT_EQ(player.ReachMainScreen(), "");
    EXPECT_FALSE(engine::GameObject::FindGlobal("/MainCanvas/ResumePage")->activeSelf());
    ASSERT_EQ(player.EnterMatch(), "");
    ASSERT_EQ(player.OpenMatch(MatchPlan{}), "");
    // A mark on a piece of the opponent's back row, which the next moves leave alone.
    const std::uint16_t markedUid = ChessBoard::Instance()->boardState.At(rules::IndexOf(0, 0)).uid;
    RankMarks::Instance()->Set(markedUid, ChessID::DiLei);
    MatchReport report;
    ASSERT_EQ(player.PlayMoves(3, report), "");
    ASSERT_EQ(ChessBoard::Instance()->roundSide, ChessSide::Enemy);
    // What a kill right now would leave in the profile.
    const std::string kept = engine::Preferences::GetString(MatchInProgress::kKey, "");
    ASSERT_FALSE(kept.empty());
    const std::size_t events = ChessBoard::Instance()->match.record.events.size();
    const std::size_t draws = ChessBoard::Instance()->match.record.draws.size();
    ASSERT_EQ(player.PlayMoves(2, report), "");
    const rules::MatchRecord uninterrupted = ChessBoard::Instance()->match.record;

    // The next start offers it; 继续对局 goes on with the opponent's move.
    Start("b.db", 977, kept);
    ScriptedPlayer second(6);
    ASSERT_EQ(second.ReachMainScreen(), "");
    ASSERT_NO_FATAL_FAILURE(Continue());
    ChessBoard& board = *ChessBoard::Instance();
    EXPECT_EQ(board.CheckAgainstState(), "");
    EXPECT_FALSE(engine::GameObject::FindGlobal("/BattleCanvas/MatePage")->activeSelf());
    // The mark came along, on the same piece.
    EXPECT_EQ(RankMarks::Instance()->Of(markedUid), ChessID::DiLei);
    EXPECT_NE(board.GetChessRoleByUid(markedUid)->gameObject().FindOrNull("RankMark"), nullptr);
    ASSERT_EQ(second.PlayMoves(1, report), "");  // the opponent's move and skill
    const rules::MatchRecord& resumed = board.match.record;
    ASSERT_GE(resumed.events.size(), events + 3);
    for (std::size_t i = 0; i < events + 3; ++i)
        EXPECT_EQ(resumed.events[i], uninterrupted.events[i]) << "event " << i;
    const std::size_t drawn = resumed.draws.size();
    ASSERT_GT(drawn, draws);
    for (std::size_t i = 0; i < drawn; ++i)
        EXPECT_EQ(resumed.draws[i], uninterrupted.draws[i]) << "draw " << i;
    EXPECT_EQ(board.CheckAgainstState(), "");

    // Given up instead: nothing paid, a loss in the records, nothing kept.
    Start("c.db", 977, kept);
    ScriptedPlayer third(7);
    ASSERT_EQ(third.ReachMainScreen(), "");
    const int gold = PlayerDataManager::Instance().gold;
    engine::Headless::Step(20);
    Tap("/MainCanvas/ResumePage/Frame/GiveUp");
    engine::Headless::Step(20);
    EXPECT_FALSE(engine::GameObject::FindGlobal("/MainCanvas/ResumePage")->activeSelf());
    EXPECT_FALSE(engine::Preferences::HasKey(MatchInProgress::kKey));
    EXPECT_EQ(PlayerDataManager::Instance().gold, gold);
    const MatchHistory history = MatchHistory::Load();
    ASSERT_EQ(history.last.size(), 1u);
    EXPECT_FALSE(history.last[0].won);
    EXPECT_EQ(history.last[0].moves, 3);
}

// The computer's levels think on a worker with a seed of their own: after a
// resume the opponent still answers as in the match that was never left.
TEST_F(ResumeJourneyTest, TheHardAndMasterLevelsAnswerAfterAResumeAsIfNeverLeft) {
    for (const int level : {1, 2}) {
        SCOPED_TRACE(level);
        const std::string tag = std::to_string(level);
        const auto startAt = [&](const std::string& profile, unsigned long long seed,
                                 const std::string& kept) {
            const std::string path = (scratch.path / profile).string();
            gameworld::Restart(path);
            std::string error;
            ASSERT_TRUE(engine::Preferences::Open(path, error)) << error;
            ASSERT_TRUE(engine::Preferences::SetInt("opponentLevel", level));
            if (!kept.empty()) {
                ASSERT_TRUE(engine::Preferences::SetString(MatchInProgress::kKey, kept));
            }
            engine::Preferences::Close();
            gameworld::StartFromLoadingScene(seed);
        };
        ASSERT_NO_FATAL_FAILURE(startAt("la" + tag + ".db", 41, ""));
        ScriptedPlayer player(9);
        ASSERT_EQ(player.ReachMainScreen(), "");
        ASSERT_EQ(player.EnterMatch(), "");
        ASSERT_EQ(player.OpenMatch(MatchPlan{}), "");
        MatchReport report;
        ASSERT_EQ(player.PlayMoves(5, report), "");
        ASSERT_EQ(ChessBoard::Instance()->roundSide, ChessSide::Enemy);
        const std::string kept = engine::Preferences::GetString(MatchInProgress::kKey, "");
        ASSERT_FALSE(kept.empty());
        const std::size_t events = ChessBoard::Instance()->match.record.events.size();
        ASSERT_EQ(player.PlayMoves(4, report), "");
        const rules::MatchRecord uninterrupted = ChessBoard::Instance()->match.record;
        ASSERT_GT(uninterrupted.events.size(), events + 4);

        ASSERT_NO_FATAL_FAILURE(startAt("lb" + tag + ".db", 977, kept));
        ScriptedPlayer second(6);
        ASSERT_EQ(second.ReachMainScreen(), "");
        ASSERT_NO_FATAL_FAILURE(Continue());
        ASSERT_EQ(PlayerDataManager::Instance().opponentLevel, level);
        ASSERT_EQ(second.PlayMoves(1, report), "");
        const rules::MatchRecord& resumed = ChessBoard::Instance()->match.record;
        ASSERT_GT(resumed.events.size(), events);
        for (std::size_t i = 0; i < events + 2 && i < resumed.events.size(); ++i)
            EXPECT_EQ(resumed.events[i], uninterrupted.events[i]) << "event " << i;
        EXPECT_EQ(ChessBoard::Instance()->CheckAgainstState(), "");
    }
}

// The points a skill changed stay lit until the next move; a match laid back
// whole is no skill carried out, so no point lights up for it (before, every
// point that differed from the freshly drawn army did).
TEST_F(ResumeJourneyTest, AResumedMatchLightsNoPointAsChangedByASkill) {
    std::string kept;
    ASSERT_NO_FATAL_FAILURE(PlayAndKeep(6, kept));

    Start("b.db", 977, kept);
    ScriptedPlayer second(6);
    ASSERT_EQ(second.ReachMainScreen(), "");
    ASSERT_NO_FATAL_FAILURE(Continue());
    const auto lit = [] {
        int on = 0;
        for (const auto& spot : engine::GameObject::FindGlobal("/TurnMarks/SkillSpots")->children())
            on += spot->activeSelf();
        return on;
    };
    for (int frame = 0; frame < 30; ++frame) {
        engine::Headless::Step(1);
        ASSERT_EQ(lit(), 0) << "frame " << frame << " after the resume";
    }
    // The next skill lights what it changes as before.
    MatchReport report;
    int most = 0;
    for (int moves = 0; moves < 6 && most == 0; ++moves) {
        ASSERT_EQ(second.PlayMoves(1, report), "");
        most = std::max(most, lit());
    }
    EXPECT_GT(most, 0);
    EXPECT_LT(most, static_cast<int>(TurnMarks::kSkillSpots));
}

TEST_F(ResumeJourneyTest, AStoredMinorOutsideTheHourIsHeldAndTheMatchStaysKept) {
    std::string kept;
    ASSERT_NO_FATAL_FAILURE(PlayAndKeep(1, kept));

    // A Thursday morning: outside a minor's hour.
    Start("b.db", 977, kept, true);
    ScriptedPlayer second(6);
    ASSERT_EQ(second.ReachMainScreen(), "");
    ASSERT_TRUE(engine::GameObject::FindGlobal("/MainCanvas/ResumePage")->activeSelf());
    engine::Headless::Step(20);
    Tap("/MainCanvas/ResumePage/Frame/Continue");
    engine::Headless::Step(60);
    ASSERT_EQ(engine::GameObject::FindGlobalOrNull("/BattleCanvas"), nullptr);
    EXPECT_TRUE(engine::GameObject::FindGlobal("/MainCanvas/TipPage/Tip3")->activeInHierarchy());
    EXPECT_EQ(engine::Preferences::GetString(MatchInProgress::kKey, ""), kept);
}

TEST_F(ResumeJourneyTest, TheKeptMatchIsWatchedSoFarWithItsPiecesHiddenAndStaysKept) {
    std::string kept;
    ASSERT_NO_FATAL_FAILURE(PlayAndKeep(3, kept));
    const rules::BoardState reached = ChessBoard::Instance()->boardState;

    Start("b.db", 977, kept);
    ScriptedPlayer second(6);
    ASSERT_EQ(second.ReachMainScreen(), "");
    ASSERT_TRUE(engine::GameObject::FindGlobal("/MainCanvas/ResumePage")->activeSelf());
    engine::Headless::Step(20);
    Tap("/MainCanvas/ResumePage/Frame/Replay");
    UiReplayPage* replay = nullptr;
    ASSERT_TRUE(engine::Headless::StepUntil(
        [&] {
            engine::GameObject* o =
                engine::GameObject::FindGlobalOrNull("/BattleCanvas/ReplayPage");
            replay = o ? o->GetComponent<UiReplayPage>() : nullptr;
            return replay && replay->count() > 0;
        },
        600));
    EXPECT_EQ(replay->steps().fault, "");
    // No 明牌 for a match under way, even if asked.
    EXPECT_FALSE(
        engine::GameObject::FindGlobal("/BattleCanvas/ReplayPage/Bar/Reveal")->activeSelf());
    replay->ToggleReveal();
    EXPECT_FALSE(replay->reveal);
    // It plays as far as the match has gone: its last step is where it stands,
    // with the opponent's pieces still hidden on the board.
    for (int i = 1; i < replay->count(); ++i) Tap("/BattleCanvas/ReplayPage/Bar/Forward");
    EXPECT_TRUE(replay->steps().steps.back().state == reached);
    const ChessBoard& board = *ChessBoard::Instance();
    int hidden = 0;
    for (int i = 0; i < rules::kPoints; ++i) {
        const rules::Piece& p = reached.At(i);
        if (!p || p.side != ChessSide::Enemy || !p.isHide) continue;
        const ChessRole* role = board.GetChessRoleOnPoint(board.PointOfIndex(i));
        ASSERT_NE(role, nullptr);
        hidden += role->isHide;
    }
    EXPECT_GT(hidden, 0);

    // Back on the main screen the match is offered again, untouched.
    Tap("/BattleCanvas/ReplayPage/Bar/Exit");
    ASSERT_TRUE(engine::Headless::StepUntil(
        [] {
            engine::GameObject* page =
                engine::GameObject::FindGlobalOrNull("/MainCanvas/ResumePage");
            return page && page->activeSelf();
        },
        600));
    EXPECT_EQ(engine::Preferences::GetString(MatchInProgress::kKey, ""), kept);
    EXPECT_EQ(PlayerDataManager::Instance().lastMatch, "") << "watching finishes nothing";
    engine::Headless::Step(20);
    Tap("/MainCanvas/ResumePage/Frame/Continue");
    ASSERT_TRUE(engine::Headless::StepUntil(
        [] {
            engine::GameObject* c = engine::GameObject::FindGlobalOrNull("/BattleCanvas");
            auto* resume = c ? c->GetComponent<MatchResume>() : nullptr;
            return resume && resume->resumed();
        },
        600));
    EXPECT_TRUE(ChessBoard::Instance()->boardState == reached);
}

// A match kept by a game that did not yet record the player's offers goes
// on where it stood: the opponent's move and skill are the ones that match
// played next (its finished record shows them), and from then on the
// player's offers are recorded with the rest.
TEST_F(ResumeJourneyTest, AMatchKeptBeforeOffersWereRecordedGoesOnAsItWould) {
    const auto fixture = [](const char* name) {
        std::ifstream in(std::string(JUNQI_TEST_DIR) + "/../rules/fixtures/" + name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string kept = fixture("kept_match_v1.txt");
    ASSERT_NE(kept.find("junqi-match 1\n"), std::string::npos);
    NoDraws none;
    rules::Match finished(none);
    std::string error;
    ASSERT_TRUE(finished.FromText(fixture("last_match_v1.txt"), error)) << error;

    Start("a.db", 977, kept);
    ScriptedPlayer player(6);
    ASSERT_EQ(player.ReachMainScreen(), "");
    ASSERT_NO_FATAL_FAILURE(Continue());
    ChessBoard& board = *ChessBoard::Instance();
    EXPECT_EQ(board.CheckAgainstState(), "");
    const std::size_t events = board.match.record.events.size();
    MatchReport report;
    ASSERT_EQ(player.PlayMoves(1, report), "");  // the opponent's move and skill
    const rules::MatchRecord& record = board.match.record;
    ASSERT_EQ(record.events.size(), events + 3);
    for (std::size_t i = 0; i < record.events.size(); ++i)
        EXPECT_EQ(record.events[i], finished.record.events[i]) << "event " << i;
    ASSERT_LE(record.draws.size(), finished.record.draws.size());
    for (std::size_t i = 0; i < record.draws.size(); ++i)
        EXPECT_EQ(record.draws[i], finished.record.draws[i]) << "draw " << i;

    // The player's move with its cards, and the opponent's answer.
    ASSERT_EQ(player.PlayMoves(2, report), "");
    ASSERT_GE(record.events.size(), events + 10);
    EXPECT_EQ(record.events[events + 4].kind, rules::MatchEvent::Kind::Offer);
    EXPECT_EQ(rules::Replay(record).fault, "");
    EXPECT_EQ(board.CheckAgainstState(), "");
    EXPECT_EQ(player.FirstNewError(), "");
}
