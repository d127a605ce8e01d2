// The skill phase on the board: the player's choice on the screen, the
// opponent's draw, the skill carried out on "UseSkill" (level, trial, credits),
// the tsar bomb's plane and delay, the charm attack's walks and fights, and a
// match that plays on without a screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "tests/battle/SkillBoardFixture.h"

using namespace skilltest;

// Each TEST_F body belongs to a class derived from this one, and C++ friendship is not inherited,
// so the bodies call the board's private steps through these wrappers instead of through the board
// itself. The static helpers read and reset the task counters in the player's profile.
class SkillPhaseTest : public SkillBoardTest {
protected:
    // The board's private steps this test drives directly.
    void UseSkill() { board->UseSkill(); }
    void RoundCount() { board->RoundCount(); }
    void Charm(const std::vector<ChessRole*>& list) { board->OnStartMeiRenGongXin(list); }

    // The listeners run inside the broadcast, so a skill without a delay has already changed the
    // board when this returns. The tests below count pieces straight afterwards, without stepping
    // a frame.
    static void Raise(int skillId) { EventManager::Broadcast(CustomEventType::UseSkill, skillId); }

    // Today's daily tasks are positions 0-2, so tasks 1-3 are credited.
    static void DrawDailyTasks() {
        // The two daily lists run in parallel: entry i of the finish list counts the task whose
        // position is entry i of the index list. The achievement list is only zeroed and keeps its
        // length.
        PlayerDataManager& p = PlayerDataManager::Instance();
        p.dayTaskIndexList = {0, 1, 2};
        p.dayTaskFinishList.assign(3, 0);
        p.achieveTaskFinishList.assign(p.achieveTaskFinishList.size(), 0);
    }
    // Valid for tasks 1 to 3 after DrawDailyTasks: Daily(3) reads entry 2. Task 0 would wrap to a
    // huge index.
    static int Daily(int task) {
        return PlayerDataManager::Instance().dayTaskFinishList[static_cast<size_t>(task - 1)];
    }
    // Achievements are numbered from 6, so Achievement(7) reads entry 1 and Achievement(8) entry
    // 2.
    static int Achievement(int task) {
        return PlayerDataManager::Instance().achieveTaskFinishList[static_cast<size_t>(task - 6)];
    }
};

namespace {

constexpr double kEps = 1e-4;
// Timed events are seen only at frame boundaries, so the time windows below allow a frame or so on
// top of the nominal delay.
constexpr float kDt = engine::Headless::kDt;

// Flags cannot move, so with these alone neither side has a move and an end-of-turn test would
// close the match. Tests that play past that point add a movable piece for each side.
const std::vector<Piece> kFlags = {{ID::JunQi, E, 1, 0}, {ID::JunQi, S, 1, 11}};

// The first list is taken by value, so the shared constant stays unchanged and the extra pieces
// follow the flags.
std::vector<Piece> With(std::vector<Piece> pieces, const std::vector<Piece>& more) {
    pieces.insert(pieces.end(), more.begin(), more.end());
    return pieces;
}

// ---- the start of the phase

TEST_F(SkillPhaseTest, ThePlayerChoosesOnTheScreenWithLootingOnlyAfterAKill) {
    Arrange(kFlags);
    FakeScreen& screen = AttachScreen();
    board->roundSide = S;
    // Looting is offered only when a kill is on record, so the first call needs an empty record
    // and the second one set by hand, giving the offers false, then true.
    board->killRolePoint = nullptr;
    UseSkill();
    board->killRolePoint = P(2, 5);
    board->killRoleId = ID::LianZhang;
    UseSkill();
    EXPECT_EQ(screen.selectSkillOffers, (std::vector<bool>{false, true}));
    Headless::StepSeconds(3.0);
    EXPECT_TRUE(finishes.empty()) << "the phase waits for the choice";
    EXPECT_TRUE(skillAnis.empty());
}

TEST_F(SkillPhaseTest, WithoutAScreenThePlayerSkipsTheSkillAndTheTurnGoesOn) {
    Arrange(kFlags);
    board->roundSide = S;
    // Taken before the call so that only log lines written from here on are searched, not those of
    // the scene's start-up.
    const size_t cursor = engine::Log::Count();
    // NewBoard left the canvas empty. The board then ends the phase inside this very call, with
    // the usual 2 s pause, which is why one finish is on record before any frame is stepped.
    UseSkill();
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "没有战斗界面"));
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_FLOAT_EQ(finishes[0].delay, 2.0f);
    EXPECT_TRUE(useSkills.empty());
}

TEST_F(SkillPhaseTest, TheOpponentLootsOnlyAfterAKillAndNeverUsesTheFlare) {
    Arrange(kFlags);
    AttachScreen();  // the screen announces; nothing acts
    board->roundSide = E;
    // The numbers an ordinary draw can give: looting (3) and the flare (7) are left out. The drawn
    // value is an index into this list, so index 3 means skill 4.
    const std::vector<int> others = {0, 1, 2, 4, 5, 6};
    for (bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "after a kill" : "no kill");
        board->killRolePoint = kill ? P(2, 6) : nullptr;
        std::set<int> drawn;
        int loots = 0;
        constexpr int kSeeds = 300;
        for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
            // The expected skill is worked out with the same draws in the same order as the
            // board's: first a fraction, then an index from 0 to 5 with both ends included. After
            // a kill, r = 0.30 gives looting, while r = 0.50 with i = 3 gives skill 4. Without a
            // kill the fraction is drawn but does not count. Changing the order or number of draws
            // in the board breaks this match.
            engine::Random::Seed(seed);
            const float r = engine::Random::Value();
            const int i = engine::Random::Int(0, 5);
            const int expected = kill && r <= 0.35f ? 3 : others[static_cast<size_t>(i)];
            // Clears the announcements of the previous seed; the recorders themselves are not
            // registered a second time.
            Listen();
            // Seeded again because working out the expectation used up the draws the board is
            // about to make.
            engine::Random::Seed(seed);
            UseSkill();
            ASSERT_EQ(skillAnis.size(), 1u);
            EXPECT_EQ(skillAnis[0].id, expected) << seed;
            drawn.insert(skillAnis[0].id);
            loots += skillAnis[0].id == 3;
        }
        EXPECT_EQ(drawn.count(7), 0u);
        if (kill) {
            // A chance of 0.35 over 300 seeds gives about 105 loots; the bounds are 75 and 135.
            // The seeds are fixed, so the count is the same on each run.
            EXPECT_GT(loots, kSeeds * 25 / 100);
            EXPECT_LT(loots, kSeeds * 45 / 100);
            EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
        } else {
            EXPECT_EQ(loots, 0);
            EXPECT_EQ(drawn, (std::set<int>(others.begin(), others.end())));
        }
    }
    Headless::StepSeconds(1.5);
    EXPECT_TRUE(useSkills.empty()) << "the screen raises \"UseSkill\", not the board";
}

TEST_F(SkillPhaseTest, WithoutAScreenTheOpponentsSkillFollowsAfterTheAnnouncementsTime) {
    Arrange(With(kFlags, {{ID::PaiZhang, E, 4, 0}, {ID::PaiZhang, S, 4, 11}}));
    board->roundSide = E;
    UseSkill();
    ASSERT_EQ(skillAnis.size(), 1u);
    const double announced = skillAnis[0].at;
    // The skill is raised by a timer on the board here, since no screen is there to do it. It can
    // fire only on a frame, hence a window from 0.8 s to one frame later.
    ASSERT_TRUE(Headless::StepUntil([&] { return !useSkills.empty(); }, 120));
    EXPECT_EQ(useSkills[0].id, skillAnis[0].id);
    EXPECT_GE(useSkills[0].at - announced, 0.8 - kEps);
    EXPECT_LE(useSkills[0].at - announced, 0.8 + kDt + kEps);
    // Whichever skill the seed draws, the phase must end. The tsar bomb ends it only 1.5 s after
    // its use, so the wait covers more than the immediate skills.
    ASSERT_TRUE(Headless::StepUntil([&] { return !finishes.empty(); }, 200));
    EXPECT_FLOAT_EQ(finishes[0].delay, 2.0f);
}

TEST_F(SkillPhaseTest, AHeadlessMatchPlaysTheOpponentsTurnWithItsSkillAndComesBack) {
    Arrange(With(kFlags, {{ID::LianZhang, E, 0, 1},
                          {ID::YingZhang, E, 4, 2},
                          {ID::TuanZhang, S, 2, 11},
                          {ID::PaiZhang, S, 4, 11}}));
    board->roundSide = S;
    const size_t cursor = engine::Log::Count();
    // The player's phase is over.
    EventManager::Broadcast(CustomEventType::UseSkillFinish, 2.0f);
    // The broadcast stands for the end of the player's phase: after its 2 s pause the end-of-turn
    // test hands the turn to the opponent.
    ASSERT_TRUE(Headless::StepUntil([&] { return board->roundSide == E; }, 200));
    ASSERT_TRUE(Headless::StepUntil(
        [&] {
            // The opponent's drawn skill or its move may end the match, so that counts as a way
            // out too; otherwise the wait lasts until the player is idle again.
            return ChessBoard::state == GameState::End ||
                   (board->roundSide == S && !board->isRoundRunning);
        },
        1200));
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "敌人点击了棋盘点"));
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "使用了技能"));
    // Only the opponent's phase lies within this stretch, so exactly one announcement and one use
    // are expected.
    ASSERT_EQ(skillAnis.size(), 1u);
    ASSERT_EQ(useSkills.size(), 1u);
    Headless::Step();
    ExpectGridSound();
}

// ---- carrying it out

TEST_F(SkillPhaseTest, TheTrialSkillActsAtItsHighestLevelForEitherSide) {
    PlayerDataManager& profile = PlayerDataManager::Instance();
    // Different levels for the two sides show whose level was taken: 2 mines for the player, 3 for
    // the opponent, and the maximum when the trial applies.
    profile.curSkillLevel[1] = 2;
    profile.enemySkillLevel[1] = 3;
    const int top = DataManager::Instance().skillDataList[1].maxLevel;
    struct Case {
        const char* name;
        bool isTrySkill;
        int trySkillId;
        ChessSide side;
        int mines;
    };
    // The trial raises the level only if it is on and its number is that of the skill used. A
    // trial of skill 2 leaves the player's mines at level 2, and a finished trial leaves the
    // opponent's at 3, although the trial number still matches.
    for (const Case& c : std::vector<Case>{{"player, trial of the mines", true, 1, S, top},
                                           {"opponent, trial of the mines", true, 1, E, top},
                                           {"trial of another skill", true, 2, S, 2},
                                           {"trial over", false, 1, E, 3}}) {
        SCOPED_TRACE(c.name);
        // Laid out again for each case, because mines left from the case before would be added to
        // the count.
        Arrange(kFlags);
        Listen();
        Game::GameDataManager& match = Game::GameDataManager::Instance();
        match.isTrySkill = c.isTrySkill;
        match.trySkillId = c.trySkillId;
        board->roundSide = c.side;
        Raise(1);
        EXPECT_EQ(CountPieces(c.side, ID::DiLei), c.mines);
        ASSERT_EQ(finishes.size(), 1u);
    }
}

TEST_F(SkillPhaseTest, EverySkillUseClearsMustTryAndOnlyThePlayersIsCredited) {
    for (ChessSide side : {S, E}) {
        SCOPED_TRACE(ToString(side));
        Arrange(kFlags);
        // Zeroes the counters for each side, so the opponent's case does not see the credit the
        // player earned in the first pass.
        DrawDailyTasks();
        Game::GameDataManager& match = Game::GameDataManager::Instance();
        match.isTrySkill = true;
        match.isMustTry = true;
        // The skill on trial (6) is not the one used (2), which shows that the must-try flag is
        // cleared by whichever skill is used, while the trial itself stays as it was.
        match.trySkillId = 6;
        board->roundSide = side;
        Raise(2);
        EXPECT_FALSE(match.isMustTry);
        EXPECT_TRUE(match.isTrySkill) << "the trial lasts";
        EXPECT_EQ(match.trySkillId, 6);
        EXPECT_EQ(Daily(3), side == S ? 1 : 0);
        EXPECT_EQ(Achievement(8), side == S ? 1 : 0);
        // The counters never go below zero, so a zero sum means that each of them is zero.
        EXPECT_EQ(Daily(2) + Daily(1) + Achievement(7), 0) << "no other credit";
    }
}

TEST_F(SkillPhaseTest, AnUnknownSkillNumberStillEndsThePhase) {
    Arrange(kFlags);
    DrawDailyTasks();
    Game::GameDataManager::Instance().isMustTry = true;
    board->roundSide = S;
    const size_t cursor = engine::Log::Count();
    // The skills are numbered 0 to 7. An unknown number does nothing and earns nothing, but the
    // finish must still be raised, or the turn would wait forever.
    Raise(9);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "没有编号为9的技能"));
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_FLOAT_EQ(finishes[0].delay, 2.0f);
    EXPECT_EQ(Daily(3), 0);
    EXPECT_TRUE(born.empty());
}

TEST_F(SkillPhaseTest, LootingUsesTheKillOfThisTurn) {
    Arrange(With(kFlags, {{ID::JunZhang, S, 2, 5}}));
    board->roundSide = S;
    // The kill record is filled in by hand. The point of the kill is occupied by another own
    // piece, so the copies have to come out elsewhere or around it; at level 2 there are two of
    // them, of the killed piece's rank.
    board->killRolePoint = P(2, 5);
    board->killRoleId = ID::LvZhang;
    PlayerDataManager::Instance().curSkillLevel[3] = 2;
    Raise(3);
    EXPECT_EQ(CountPieces(S, ID::LvZhang), 2);
    // The recorded effect positions are turned back into points to find the new pieces. The
    // player's looted pieces must be face up.
    for (const ChessPoint* p : std::set<const ChessPoint*>{PointAt(born[0]), PointAt(born[1])}) {
        EXPECT_FALSE(board->GetChessRoleOnPoint(p)->isHide);
    }
}

// ---- the tsar bomb

TEST_F(SkillPhaseTest, TheTsarBombFliesThePlaneAndBlastsAfterOneAndAHalfSeconds) {
    Arrange(kFlags);
    Game::GameDataManager& match = Game::GameDataManager::Instance();
    // One trial covers both passes, since it lifts the level for either side; the profile levels
    // need no setting.
    match.isTrySkill = true;
    match.trySkillId = 5;
    const int top = DataManager::Instance().skillDataList[5].maxLevel;
    for (ChessSide side : {S, E}) {
        SCOPED_TRACE(ToString(side));
        Listen();
        // Looked up anew in each pass. The lookup also finds the plane while it is inactive.
        engine::GameObject* plane = engine::GameObject::FindGlobalOrNull("/Ani_Boom2");
        ASSERT_NE(plane, nullptr);
        EXPECT_FALSE(plane->activeSelf()) << "hidden until it flies";
        board->roundSide = side;
        const size_t sounds = engine::Audio::History().size();
        const double used = engine::Time::time();
        Raise(5);
        EXPECT_TRUE(plane->activeSelf());
        ASSERT_TRUE(board->planeAnimator);
        EXPECT_EQ(board->planeAnimator->currentState(), "Attack");
        EXPECT_TRUE(board->planeAnimator->isPlaying());
        Headless::Step();
        EXPECT_EQ(Plays(sounds, "planeSound"), 1);

        // Stops two frames short of 1.5 s to show that nothing has blasted yet; the next wait then
        // gives the blast four frames to come. Together they pin the delay without relying on the
        // exact frame.
        Headless::StepUntil([&] { return engine::Time::time() >= used + 1.5 - 2 * kDt; });
        EXPECT_TRUE(boom.empty()) << "not before 1.5 s";
        ASSERT_TRUE(Headless::StepUntil([&] { return !boom.empty(); }, 4));
        EXPECT_NEAR(engine::Time::time() - used, 1.5, kDt + kEps);
        EXPECT_EQ(boom.size(), static_cast<size_t>(top)) << "a trial makes it full level";
        // The finish is raised with the blast and not with the use, so the 2 s pause starts only
        // after the explosion.
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_NEAR(finishes[0].at, engine::Time::time(), kEps);
        EXPECT_FLOAT_EQ(finishes[0].delay, 2.0f);
        // The pause before the next turn; the plane is hidden again for the next.
        Headless::StepSeconds(2.5);
        board->roundSide = side;
        // With only flags on the board, the end-of-turn test after the pause finds a side that
        // cannot move and closes the match. The state is put back for the second pass.
        ChessBoard::state = GameState::Ready;
        plane->SetActive(false);
    }
}

// ---- the charm attack

TEST_F(SkillPhaseTest, CharmedPiecesStepForwardAndFightBeforeTheNextTurnIsTested) {
    DrawDailyTasks();
    Arrange(With(kFlags, {{ID::YingZhang, E, 2, 5},  // fights the platoon leader below
                          {ID::PaiZhang, S, 2, 6},
                          {ID::LianZhang, E, 0, 2},   // walks onto an empty point
                          {ID::TuanZhang, E, 4, 11},  // nowhere to go: dies
                          {ID::LvZhang, S, 4, 7}}));  // keeps the player able to move
    // Kept as references, not raw pointers, because some of these pieces are destroyed during the
    // test; an empty reference later counts as dead.
    engine::Ref<ChessRole> fighter = At(2, 5);
    engine::Ref<ChessRole> victim = At(2, 6);
    engine::Ref<ChessRole> walker = At(0, 2);
    engine::Ref<ChessRole> stuck = At(4, 11);
    PlayerDataManager::Instance().curSkillLevel[4] = 5;
    board->roundSide = S;
    const size_t sounds = engine::Audio::History().size();
    const double used = engine::Time::time();
    Raise(4);

    // Compared as a set, since the order in which the pieces are drawn is random. Level 5 exceeds
    // the three candidates, so all of them are charmed, and the opponent's flag is not among them.
    std::set<const ChessRole*> list;
    for (const auto& r : charmed) list.insert(r.Get());
    EXPECT_EQ(list, (std::set<const ChessRole*>{fighter.Get(), walker.Get(), stuck.Get()}));
    ASSERT_EQ(finishes.size(), 1u) << "raised once the walks are ordered";
    EXPECT_FLOAT_EQ(finishes[0].delay, 2.0f);
    // A charmed piece leaves its start in the grid at once but takes its target only on arrival,
    // so during the walk it stands on no cell.
    EXPECT_EQ(At(2, 5), nullptr);
    EXPECT_EQ(At(0, 2), nullptr);
    EXPECT_EQ(At(2, 6), victim.Get()) << "the front piece holds until the fight";
    EXPECT_TRUE(stuck->isDie) << "no point ahead";
    EXPECT_TRUE(walker->isMeiRen);
    EXPECT_NE(walker->gameObject().FindOrNull("MiHuo"), nullptr) << "the charm mark rides on it";

    // Halfway through the linear 1 s walk.
    Headless::StepUntil([&] { return engine::Time::time() >= used + 0.5; });
    // The midpoint between the two rows. The walk runs along z and is linear, so half the time
    // means half the way, within 0.1.
    const engine::Vector3 mid = (P(0, 2)->vec3 + P(0, 3)->vec3) * 0.5f;
    EXPECT_NEAR(walker->gameObject().WorldPosition().z, mid.z, 0.1f);

    // Just after arrival: the walk onto an empty point is complete, while the fight has sounded
    // but is not yet resolved, so the victim is still alive on its cell.
    Headless::StepUntil([&] { return engine::Time::time() >= used + 1.0 + 3 * kDt; });
    EXPECT_EQ(At(0, 3), walker.Get()) << "an empty front point is simply taken";
    EXPECT_EQ(walker->point, P(0, 3));
    EXPECT_EQ(walker->gameObject().WorldPosition(), P(0, 3)->vec3);
    EXPECT_EQ(Plays(sounds, "chessFight"), 1);
    EXPECT_EQ(At(2, 6), victim.Get());
    EXPECT_FALSE(victim->isDie);

    // The fight is over when the next turn is tested.
    ASSERT_TRUE(Headless::StepUntil([&] { return board->roundSide == E; }, 120));
    EXPECT_TRUE(!victim || victim->isDie);
    EXPECT_EQ(At(2, 6), fighter.Get());
    EXPECT_EQ(fighter->point, P(2, 6));
    EXPECT_EQ(Daily(2), 1) << "the charmed piece's kill is credited";
    EXPECT_EQ(Achievement(7), 1);
    EXPECT_NE(ChessBoard::state, GameState::End);
}

TEST_F(SkillPhaseTest, APieceCharmedEarlierInTheListLeavesItsPointToTheOneBehind) {
    Arrange(With(kFlags, {{ID::YingZhang, E, 2, 4}, {ID::LianZhang, E, 2, 5}}));
    engine::Ref<ChessRole> front = At(2, 5);
    engine::Ref<ChessRole> behind = At(2, 4);
    board->roundSide = S;
    // Called directly to fix the order, which the random draw would not. The front piece goes
    // first and empties (2,5), so the one behind finds it free; the other way round it would meet
    // its own comrade.
    Charm({front.Get(), behind.Get()});
    Headless::StepSeconds(1.0 + 2 * kDt);
    EXPECT_EQ(At(2, 6), front.Get());
    EXPECT_EQ(At(2, 5), behind.Get());
    EXPECT_FALSE(front->isDie);
    EXPECT_FALSE(behind->isDie);
    // Runs past the pause, so that the grid is checked after the turn has been tested as well.
    Headless::StepSeconds(1.5);
    ExpectGridSound();
}

// ---- the flare

TEST_F(SkillPhaseTest, AFlareThatShowsTheOpponentsFlagDoesNotWinTheMatch) {
    Arrange(With(kFlags, {{ID::PaiZhang, E, 4, 0}, {ID::PaiZhang, S, 4, 11}}));
    // The flare replaces a hidden piece by a shown copy and removes the original, so the old flag
    // is held here to be told apart from the new one.
    engine::Ref<ChessRole> hiddenFlag = board->enemyFlag;
    PlayerDataManager::Instance().curSkillLevel[7] = 8;
    board->roundSide = S;
    Raise(7);
    EXPECT_TRUE(!hiddenFlag || hiddenFlag->isDie);
    ASSERT_TRUE(board->enemyFlag);
    EXPECT_FALSE(board->enemyFlag->isDie);
    EXPECT_FALSE(board->enemyFlag->isHide);
    EXPECT_EQ(board->enemyFlag.Get(), At(1, 0)) << "the record follows the shown copy";
    // Called directly to skip the pause. If the board's record still pointed at the removed
    // original, this test would take the flag for lost and give the player the match.
    RoundCount();
    EXPECT_EQ(ChessBoard::state, GameState::Ready);
    EXPECT_EQ(board->roundSide, E);
}

// ---- tear-down

TEST_F(SkillPhaseTest, ABoardThatIsGoneNoLongerCarriesSkillsOut) {
    engine::SceneManager::Register("Test/Elsewhere", [](engine::Scene&) {});
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Test/Elsewhere"));
    const size_t cursor = engine::Log::Count();
    // The fixture's own recorders are still registered, so a finish raised by a board that still
    // listened would show up in the list.
    Raise(1);
    EventManager::Broadcast(CustomEventType::StartMeiRenGongXin, std::vector<ChessRole*>{});
    Headless::Step(2);
    EXPECT_FALSE(engine::Log::ContainsSince(cursor, "使用了技能"));
    EXPECT_TRUE(finishes.empty());
}

}  // namespace
