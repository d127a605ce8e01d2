// The turn flow on the loaded battle scene, headless and seeded: each test
// clears the armies and sets up a small position, then plays it with taps on
// the point markers and fixed frame steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "battle/BattleScreen.h"
#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "battle/TurnFlow.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "scenes/Scenes.h"
#include "services/CustomEventType.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/MatchEvents.h"
#include "services/PlayerDataManager.h"
#include "tests/GameWorld.h"
#include "tests/ScreenProbe.h"
#include "tests/battle/BoardArrange.h"
#include "ui/battle/BattleCanvas.h"

using engine::GameObject;
using engine::Headless;

namespace {

using boardtest::E;
using boardtest::ID;
using boardtest::Piece;
using boardtest::S;
constexpr float kDt = Headless::kDt;
// Slack for comparing clock times that were added up frame by frame; it is far smaller than one
// frame, so it cannot hide a step that comes a frame late.
constexpr double kEps = 1e-4;

// Both flags in their headquarters, and one movable piece a side, far from
// where the tests play.
const std::vector<Piece> kBase = {
    {ID::JunQi, E, 1, 0}, {ID::PaiZhang, E, 4, 0}, {ID::JunQi, S, 1, 11}, {ID::PaiZhang, S, 4, 11}};

// The base list is taken by value, so adding to it leaves the shared kBase as it was for the next
// test.
std::vector<Piece> With(std::vector<Piece> pieces, const std::vector<Piece>& more) {
    pieces.insert(pieces.end(), more.begin(), more.end());
    return pieces;
}

// The cursor is the history's length noted before the action, so sounds played earlier do not
// count. Each entry adds 1 or 0: with a cursor of 5 and 7 entries, only entries 5 and 6 are looked
// at.
int Plays(size_t cursor, const std::string& clip) {
    int n = 0;
    const auto& history = engine::Audio::History();
    for (size_t i = cursor; i < history.size(); ++i)
        n += history[i].action == "play" && history[i].clip == clip;
    return n;
}

// Looks at the scene's root objects only, not at their children. An object already marked for
// destruction is left out, although it may still be in the list until the engine removes it.
std::vector<GameObject*> TopLevel(const std::string& name) {
    std::vector<GameObject*> out;
    for (const auto& root : engine::SceneManager::Active().roots())
        if (root->name() == name && !root->IsPendingDestroy()) out.push_back(root.get());
    return out;
}

using screenprobe::Shown;
using screenprobe::TextAt;

// Which tasks were credited, in order ("d2" daily task 2, "a7" achievement
// 7), read from the profile lists each time they are stored.
struct CreditSpy {
    // The finish counts as last seen. OnStored compares the stored lists with these and then
    // replaces them, so each rise is credited once.
    std::vector<int> day;
    std::vector<int> achieve;
    std::vector<std::string> credits;

    // Takes the present counts as the new starting point and drops the credits so far. It has to
    // run after DrawDailyTasks, because OnStored indexes day by the length of the profile's list
    // and the two must match.
    void Reset() {
        const PlayerDataManager& p = PlayerDataManager::Instance();
        day = p.dayTaskFinishList;
        achieve = p.achieveTaskFinishList;
        credits.clear();
    }
    void Listen() {
        Reset();
        EventManager::AddListener(
            CustomEventType::UpdatePlayerData,
            CallBack<std::string>(this, [this](const std::string& key) { OnStored(key); }));
    }
    // Turns each rise of a count into that many credits; a count that stays the same adds nothing.
    // The event only names the list that was stored, so the values are read from the profile, and
    // other keys are ignored.
    void OnStored(const std::string& key) {
        const PlayerDataManager& p = PlayerDataManager::Instance();
        if (key == "dayTaskFinishList") {
            for (size_t i = 0; i < p.dayTaskFinishList.size(); ++i) {
                // The number shown is the drawn position plus one. With positions {1, 4, 0} drawn,
                // a rise from 0 to 1 in the first slot gives "d2", and one in the second slot
                // gives "d5".
                for (int n = day[i]; n < p.dayTaskFinishList[i]; ++n)
                    credits.push_back("d" + std::to_string(p.dayTaskIndexList[i] + 1));
            }
            day = p.dayTaskFinishList;
        } else if (key == "achieveTaskFinishList") {
            for (size_t i = 0; i < p.achieveTaskFinishList.size(); ++i) {
                // Achievements are numbered by their place in the list, starting at 6: slot 0
                // gives "a6" and slot 1 gives "a7".
                for (int n = achieve[i]; n < p.achieveTaskFinishList[i]; ++n)
                    credits.push_back("a" + std::to_string(i + 6));
            }
            achieve = p.achieveTaskFinishList;
        }
    }
    // Joins the credits with single spaces in the order they came, so one comparison checks which
    // tasks were credited, how often and in what order. With no credits the text is empty.
    std::string Text() const {
        std::string s;
        for (const std::string& c : credits) s += (s.empty() ? "" : " ") + c;
        return s;
    }
};

// These tests are about the turn flow: every skill phase ends with its 2 s
// pause and no skill, so no skill moves pieces under them. The player's
// choice is skipped here; result pages go on to the real battle screen.
class SkipSkillScreen : public engine::Component, public BattleScreen {
public:
    // Answers inside the call, so the skill step is finished in the same frame it began and only
    // the 2 s pause is left to wait for.
    void OpenSelectSkill(bool) override {
        EventManager::Broadcast(CustomEventType::UseSkillFinish, 2.0f);
    }
    void OpenGameWin(int jiangli) override {
        if (BattleScreen* real = Real()) real->OpenGameWin(jiangli);
    }
    void OpenGameLose() override {
        if (BattleScreen* real = Real()) real->OpenGameLose();
    }
    std::string TypeName() const override { return "SkipSkillScreen"; }

private:
    // Looked up at each call and not kept, because NewBoard loads the scene anew and the canvas
    // found before would belong to the old one. The callers test the result before using it.
    static BattleScreen* Real() {
        return BattleScreen::On(GameObject::FindGlobalOrNull("/BattleCanvas"));
    }
};

}  // namespace

// Plays turns on the real board with the skills taken out. Tests place pieces with Arrange, start
// a move with Move and step frames until one of the recorders sees an event; the times of the last
// arrival and the last skill finish are kept here so delays can be measured. The recorders are
// registered once in SetUp and go on working when a test calls NewBoard again for its next case.
class TurnFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameworld::Begin();
        // The opponent's skill is skipped too (registered before any screen,
        // which stops listening below).
        EventManager::AddListener(CustomEventType::PlaySkillAni, CallBack<int>(this, [](int) {
                                      EventManager::Broadcast(CustomEventType::UseSkillFinish,
                                                              2.0f);
                                  }));
        NewBoard();
        EventManager::AddListener(CustomEventType::MoveToLastPoint, CallBack<void>(this, [this] {
                                      arrivedAt = engine::Time::time();
                                  }));
        // Hears the finish of both sides' skill steps, so skillAt is the time of the latest one,
        // whoever moved.
        EventManager::AddListener(CustomEventType::UseSkillFinish,
                                  CallBack<float>(this, [this](float delay) {
                                      skillAt = engine::Time::time();
                                      skillDelay = delay;
                                  }));
        spy.Listen();
    }

    void TearDown() override { gameworld::End(); }

    // A fresh battle scene (seeded), with both armies taken off the board.
    void NewBoard() {
        // Seeded before the scene is loaded, so that anything drawn at random during loading and
        // start-up comes out the same in each run.
        engine::Random::Seed(3);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
        Headless::Step();  // the board's start-up
        board = ChessBoard::Instance();
        ASSERT_NE(board, nullptr);
        HideMatchPage();
        SkipSkills();
        ClearPieces();
        // Minus one stands for "not seen yet", as the clock does not go below zero. Without this a
        // test that loads several boards would take an arrival or a skill step of the previous
        // case for its own.
        arrivedAt = -1;
        skillAt = -1;
    }

    void SkipSkills() {
        if (auto* screen = BattleCanvas::Instance()) {
            EventManager::RemoveListener(CustomEventType::PlaySkillAni,
                                         CallBack(screen, &BattleCanvas::OnPlaySkillAni));
        }
        GameObject& stand = engine::SceneManager::Active().CreateObject("SkipSkillScreen");
        stand.AddComponent<SkipSkillScreen>();
        board->canvas = &stand;
    }

    // Play starts without the pairing page, whose button lies over the board.
    static void HideMatchPage() {
        if (GameObject* page = GameObject::FindGlobalOrNull("/BattleCanvas/MatePage"))
            page->SetActive(false);
    }

    void ClearPieces() { boardtest::ClearPieces(*board); }

    // Opponent pieces hidden, as placement makes them; flags recorded.
    void Arrange(const std::vector<Piece>& pieces) { boardtest::Arrange(*board, pieces); }

    // The player makes a harmless move; the opponent's only answer is its
    // piece on (0,11) onto the player's flag.
    void ArrangeOpponentToTakeTheFlag() {
        // The landmine on (0,10) closes the other way out for the piece on (0,11), and neither it
        // nor the flag can move. So the opponent has one candidate with one target, and the result
        // does not depend on the seed.
        Arrange({{ID::JunQi, E, 1, 0},
                 {ID::PaiZhang, E, 0, 11},
                 {ID::DiLei, E, 0, 10},
                 {ID::JunQi, S, 1, 11},
                 {ID::PaiZhang, S, 4, 7}});
        Move({4, 7}, {4, 8});
    }

    // Tasks drawn today, so that their credits can be seen.
    static void DrawDailyTasks(std::vector<int> positions) {
        PlayerDataManager& p = PlayerDataManager::Instance();
        p.dayTaskIndexList = std::move(positions);
        p.dayTaskFinishList.assign(p.dayTaskIndexList.size(), 0);
    }

    ChessPoint* P(int x, int y) const { return board->GetChessPointByPos({x, y}); }
    ChessRole* At(int x, int y) const { return board->GetChessRoleOnPoint(P(x, y)); }

    // Goes through the point's marker in the scene, so the tap takes the same way as a player's. A
    // failed ASSERT here leaves only this helper and not the test that called it.
    void Tap(int x, int y) {
        GameObject* marker =
            GameObject::FindGlobalOrNull(engine::Format("/Point/Point_{0}_{1}", x, y));
        ASSERT_NE(marker, nullptr);
        ASSERT_TRUE(Headless::TapWorld(marker->WorldPosition()));
    }

    // Selects the piece on from and taps to; the walk starts.
    void Move(ChessPos from, ChessPos to) {
        Tap(from.x, from.y);
        Tap(to.x, to.y);
        ASSERT_TRUE(board->isRoundRunning) << "the move started";
    }

    // A piece without an outline material counts as not outlined, so the check can be made on
    // pieces of either side.
    static bool Outlined(const ChessRole* role) {
        const engine::Material* mat = role->outlineMat();
        return mat != nullptr && mat->GetFloat("_OutLine") > 0.0f;
    }
    static std::string Pose(const ChessRole* role) {
        return role->animator ? role->animator->currentState() : "<none>";
    }

    // Markers that are empty or already marked for destruction are skipped. The tests count right
    // after a tap without stepping a frame, when dropped markers may not have been removed yet.
    size_t Markers() const {
        size_t n = 0;
        for (const auto& m : board->showSelectPoint) n += m && !m->IsPendingDestroy();
        return n;
    }

    // The old time is cleared first, so only an arrival heard from now on ends the wait. It gives
    // up after 600 frames and returns false, which the callers assert on.
    bool Arrive() {
        arrivedAt = -1;
        return Headless::StepUntil([&] { return arrivedAt >= 0; }, 600);
    }
    // Also true when the match has ended, so a test that cares which of the two happened checks
    // the state afterwards. To be called while a move or a pause is under way after a move: an
    // idle player's turn already meets the condition.
    bool PlayersTurnAgain() {
        return Headless::StepUntil(
            [&] {
                return ChessBoard::state == GameState::End ||
                       (board->roundSide == S && !board->isRoundRunning);
            },
            1200);
    }

    // The private turn steps, for the tests that drive one directly.
    void RoundCount() { board->RoundCount(); }
    std::vector<ChessRole*> CanMove(ChessSide side, bool stopOnceFind) const {
        return board->GetCanMoveChessRoleList(side, stopOnceFind);
    }

    ChessBoard* board = nullptr;
    double arrivedAt = -1;
    double skillAt = -1;
    float skillDelay = 0;
    CreditSpy spy;
};

namespace {

// ---- selection

TEST_F(TurnFlowTest, TappingPiecesSelectsSwitchesAndDrops) {
    Arrange(With(kBase, {{ID::LianZhang, S, 2, 9}, {ID::YingZhang, S, 0, 9}}));
    ChessRole* first = At(2, 9);
    ChessRole* second = At(0, 9);

    Tap(2, 9);
    EXPECT_EQ(board->selectRole.Get(), first);
    EXPECT_EQ(board->startPoint, P(2, 9));
    EXPECT_TRUE(Outlined(first));
    EXPECT_EQ(Pose(first), "Up");
    // The highlighted points must be the very list the rules give for this piece, and there must
    // be one marker for each. The check for more than none keeps the comparison from passing on
    // two empty lists.
    EXPECT_EQ(board->canReachPointList, board->GetChessRoleCanReachPoint(*first));
    EXPECT_EQ(Markers(), board->canReachPointList.size());
    EXPECT_GT(Markers(), 0u);

    Tap(0, 9);
    EXPECT_EQ(board->selectRole.Get(), second) << "another own piece switches";
    EXPECT_FALSE(Outlined(first));
    EXPECT_EQ(Pose(first), "Down");
    EXPECT_TRUE(Outlined(second));
    EXPECT_EQ(Markers(), board->GetChessRoleCanReachPoint(*second).size());

    Tap(0, 9);
    EXPECT_FALSE(board->selectRole) << "the selected piece again drops it";
    EXPECT_EQ(board->startPoint, nullptr);
    EXPECT_FALSE(Outlined(second));
    EXPECT_EQ(Pose(second), "Down");
    EXPECT_TRUE(board->canReachPointList.empty());
    EXPECT_EQ(Markers(), 0u);

    // The piece has to be picked again first, since the taps before left nothing selected and
    // there would be nothing to drop.
    Tap(2, 9);
    Tap(2, 0);  // far out of reach
    EXPECT_FALSE(board->selectRole) << "a point out of reach drops it";
    EXPECT_EQ(Markers(), 0u);
    EXPECT_FALSE(board->isRoundRunning);

    Tap(2, 9);
    // Between the halves, where no point is near enough to be picked.
    const engine::Vector3 gap = (P(2, 5)->vec3 + P(2, 6)->vec3) * 0.5f;
    // Noted before the tap, so that a matching line logged earlier in the test cannot satisfy the
    // check.
    const size_t cursor = engine::Log::Count();
    ASSERT_TRUE(Headless::TapWorld(gap));
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "点击了空白区域"));
    EXPECT_FALSE(board->selectRole);
    EXPECT_EQ(Markers(), 0u);
}

TEST_F(TurnFlowTest, OwnFlagAndLandmineCannotBeTapped) {
    Arrange(With(kBase, {{ID::LianZhang, S, 2, 9}, {ID::DiLei, S, 0, 10}}));
    for (ChessPos pos : {ChessPos{1, 11}, ChessPos{0, 10}}) {
        SCOPED_TRACE(ToString(At(pos.x, pos.y)->id));
        Tap(2, 9);
        ASSERT_EQ(board->selectRole.Get(), At(2, 9));
        const size_t markers = Markers();
        const size_t cursor = engine::Log::Count();
        Tap(pos.x, pos.y);
        EXPECT_EQ(board->selectRole.Get(), At(2, 9)) << "the selection stays";
        EXPECT_EQ(Markers(), markers);
        EXPECT_FALSE(Outlined(At(pos.x, pos.y)));
        // The missing log line shows that the tap was not taken as a tap on a board point at all.
        // Otherwise it would count as a tap on another own piece and switch the selection.
        EXPECT_FALSE(engine::Log::ContainsSince(cursor, "点击了棋盘点"));
        // Tapping the selected piece again drops it, so the next round of the loop starts with
        // nothing selected.
        Tap(2, 9);  // drop for the next case
    }
}

TEST_F(TurnFlowTest, APieceOnAHeadquartersIsSelectedWithoutMarkersAndCannotMove) {
    Arrange(With(kBase, {{ID::SiLing, S, 3, 11}}));
    ChessRole* chief = At(3, 11);
    Tap(3, 11);
    EXPECT_EQ(board->selectRole.Get(), chief);
    EXPECT_TRUE(Outlined(chief));
    EXPECT_EQ(Markers(), 0u);
    // With no reachable points, this neighbour is handled like any point out of reach: the
    // selection is dropped and no walk starts.
    Tap(3, 10);  // an empty neighbour
    EXPECT_FALSE(board->isRoundRunning);
    EXPECT_FALSE(board->selectRole);
    EXPECT_EQ(At(3, 11), chief);
}

TEST_F(TurnFlowTest, TapsAreIgnoredOutsideThePlayersOwnIdleTurn) {
    Arrange(With(kBase, {{ID::LianZhang, S, 2, 9}}));
    struct Case {
        const char* name;
        GameState state;
        ChessSide side;
    };
    for (const Case& c : std::vector<Case>{{"pause", GameState::Pause, S},
                                           {"end", GameState::End, S},
                                           {"no match", GameState::None, S},
                                           {"opponent's turn", GameState::Ready, E}}) {
        SCOPED_TRACE(c.name);
        // State and side are set directly to get each situation without playing up to it. The
        // first three rows differ from a normal turn only in the state, the last only in the side,
        // so each condition is tested alone.
        ChessBoard::state = c.state;
        board->roundSide = c.side;
        const size_t cursor = engine::Log::Count();
        Tap(2, 9);
        EXPECT_FALSE(board->selectRole);
        EXPECT_EQ(Markers(), 0u);
        // The tap did reach the input handling, and the line below shows that it went no further.
        // Without this check the test would also pass if the tap had simply missed.
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, "mouseclick"));
        EXPECT_FALSE(engine::Log::ContainsSince(cursor, "点击了棋盘点"));
    }
    // The state belongs to the class and not to one board, and the loop left the opponent's side
    // set; both must be put back or the move below could not start.
    ChessBoard::state = GameState::Ready;
    board->roundSide = S;

    // While a piece walks, a tap neither selects nor changes the move.
    Move({2, 9}, {2, 10});
    ChessRole* mover = board->selectRole.Get();
    Tap(4, 11);
    EXPECT_EQ(board->selectRole.Get(), mover);
    EXPECT_EQ(board->targetPoint, P(2, 10));
    EXPECT_EQ(Markers(), 0u);
}

// ---- the move

TEST_F(TurnFlowTest, AStrayArrivalIsIgnoredAndALeftBoardListensNoMore) {
    Arrange(With(kBase, {{ID::LianZhang, S, 2, 9}}));
    size_t cursor = engine::Log::Count();
    EventManager::Broadcast(CustomEventType::MoveToLastPoint);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "没有进行中的移动"));
    EXPECT_NE(At(2, 9), nullptr) << "no move under way: the grid is left alone";

    // An empty scene is enough to take the board away. The same broadcast that logged a stray
    // arrival a moment ago must now find nobody, or a board that is gone would still be handling
    // events.
    engine::SceneManager::Register("Test/Elsewhere", [](engine::Scene&) {});
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Test/Elsewhere"));
    cursor = engine::Log::Count();
    EventManager::Broadcast(CustomEventType::MoveToLastPoint);
    EventManager::Broadcast(CustomEventType::UseSkillFinish, 0.0f);
    // Gives anything started by the zero delay skill finish a chance to run before the log is
    // checked.
    Headless::Step(2);
    EXPECT_FALSE(engine::Log::ContainsSince(cursor, "没有进行中的移动"));
}

TEST_F(TurnFlowTest, TheWalkArrivesOnceWhoeverRaisesItsArrival) {
    Arrange(With(kBase, {{ID::LianZhang, S, 2, 9}}));
    ChessRole* mover = At(2, 9);
    // The record gains one event when the move is taken, so its length shows whether a later
    // arrival was carried out a second time.
    const size_t moves = board->Flow().Record().events.size();

    // Heard mid-walk, from elsewhere: the move is taken at once.
    Move({2, 9}, {2, 10});
    EventManager::Broadcast(CustomEventType::MoveToLastPoint);
    EXPECT_EQ(At(2, 10), mover);
    EXPECT_EQ(board->Flow().Record().events.size(), moves + 1);

    // The piece's own arrival, and one more heard during the skill pause,
    // move nothing again and are no stray arrivals.
    const size_t cursor = engine::Log::Count();
    ASSERT_TRUE(Arrive());
    EventManager::Broadcast(CustomEventType::MoveToLastPoint);
    EXPECT_EQ(board->Flow().Record().events.size(), moves + 1);
    EXPECT_EQ(At(2, 10), mover);
    EXPECT_EQ(At(2, 9), nullptr);
    EXPECT_FALSE(engine::Log::ContainsSince(cursor, "没有进行中的移动"));
    ASSERT_TRUE(Headless::StepUntil([&] { return board->roundSide == E; }, 200));
}

TEST_F(TurnFlowTest, AMoveOntoAnEmptyPointTakesItWithoutKillOrCredit) {
    DrawDailyTasks({1, 4, 0});
    Arrange(With(kBase, {{ID::LianZhang, S, 2, 9}}));
    ChessRole* mover = At(2, 9);
    // Left over from an earlier turn: the move must clear it.
    board->killRolePoint = P(0, 0);
    board->killRoleId = ID::SiLing;
    const size_t cursor = engine::Log::Count();
    spy.Reset();

    Move({2, 9}, {2, 10});
    EXPECT_EQ(Pose(mover), "Down") << "lowered to walk";
    EXPECT_EQ(Markers(), 0u);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "走向目标棋盘点x:2 y:10 上面的人物是"));
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "点击了棋盘点x:2 y:10 上面的人物是"));
    ASSERT_TRUE(Arrive());
    EXPECT_EQ(At(2, 9), nullptr);
    EXPECT_EQ(At(2, 10), mover);
    // The grid and the piece each hold the position; both must change, or a later lookup through
    // one of them would go wrong.
    EXPECT_EQ(mover->point, P(2, 10));
    EXPECT_EQ(board->killRolePoint, nullptr);
    EXPECT_EQ(board->killRoleId, ID::None);
    // On an empty point there is no fight to wait for, so the skill step falls on the arrival
    // itself. After a fight it comes 0.6 s later.
    EXPECT_NEAR(skillAt, arrivedAt, kEps) << "the skill step follows at once";
    EXPECT_FLOAT_EQ(skillDelay, 2.0f);
    EXPECT_EQ(spy.Text(), "");
    EXPECT_FALSE(engine::Log::ContainsSince(cursor, "对战"));
    // The outline stays until the end-of-turn test, after the skill pause.
    EXPECT_TRUE(Outlined(mover));
    // The side changes only when the skill pause is over and the end of the turn has been tested,
    // so reaching the opponent's side shows that the whole pause has run.
    ASSERT_TRUE(Headless::StepUntil([&] { return board->roundSide == E; }, 200));
    EXPECT_GE(engine::Time::time() - skillAt, 2.0 - kEps);
    EXPECT_FALSE(Outlined(mover));
}

TEST_F(TurnFlowTest, AFightIsResolvedAfterThreeTenthsAndTheSkillStepAfterSixTenths) {
    Arrange(With(kBase, {{ID::LianZhang, S, 2, 7}, {ID::PaiZhang, E, 2, 6}}));
    // Held through references that empty themselves when the object is destroyed; a plain pointer
    // to a piece that dies in the fight could be left dangling.
    engine::Ref<ChessRole> mover = At(2, 7);
    engine::Ref<ChessRole> defender = At(2, 6);
    Move({2, 7}, {2, 6});
    ASSERT_TRUE(Arrive());
    Headless::Step();
    EXPECT_EQ(At(2, 7), nullptr) << "the mover left its start on arrival";
    EXPECT_EQ(At(2, 6), defender.Get()) << "the defender holds until the fight";

    ASSERT_TRUE(Headless::StepUntil([&] { return defender->isDie; }, 120));
    // Measured from the landing. The fight may come up to one frame late, because waits can only
    // end on a frame; the skill step below is allowed two frames.
    const double fight = engine::Time::time() - arrivedAt;
    EXPECT_GE(fight, 0.3 - kEps);
    EXPECT_LE(fight, 0.3 + kDt + kEps);
    EXPECT_EQ(At(2, 6), mover.Get());
    // skillAt still holds the minus one set by NewBoard, since this is the first skill step on
    // this board.
    EXPECT_LT(skillAt, 0) << "no skill step yet";

    ASSERT_TRUE(Headless::StepUntil([&] { return skillAt >= 0; }, 120));
    EXPECT_GE(skillAt - arrivedAt, 0.6 - kEps);
    EXPECT_LE(skillAt - arrivedAt, 0.6 + 2 * kDt + kEps);
}

// One attack by the player from (2,7) onto (2,6). The effect's time counts from the arrival, and
// the credits are written the way CreditSpy::Text gives them.
struct FightCase {
    const char* name;
    ID attacker;
    ID defender;
    bool defenderDies;
    bool attackerDies;
    const char* sound;
    const char* effect;
    float effectSeconds;
    const char* credits;
};

// Each row where the defender dies has "d2 a7", also when the attacker dies with it; an attacker
// that dies alone earns nothing. Further credits depend on the pieces: the commander adds a10, an
// engineer on a bomb a12, an attacking bomb d5 and a11.
const std::vector<FightCase> kFights = {
    {"higher rank wins", ID::LianZhang, ID::PaiZhang, true, false, "chessFight", "Attack", 2.0f,
     "d2 a7"},
    {"lower rank dies attacking", ID::PaiZhang, ID::LianZhang, false, true, "chessFight", "Attack",
     2.0f, ""},
    {"equal ranks both die", ID::LianZhang, ID::LianZhang, true, true, "chessFight", "Attack", 2.0f,
     "d2 a7"},
    {"commander-in-chief kills", ID::SiLing, ID::ShiZhang, true, false, "chessFight", "Attack",
     2.0f, "d2 a7 a10"},
    {"engineer on a bomb", ID::GongBing, ID::ZhaDan, true, true, "explode", "Boom2", 0.6f,
     "d2 a7 a12"},
    {"bomb attacks", ID::ZhaDan, ID::JunZhang, true, true, "explode", "Boom2", 0.6f,
     "d2 a7 d5 a11"},
    {"engineer clears a landmine", ID::GongBing, ID::DiLei, true, false, "explode", "Boom1", 0.6f,
     "d2 a7"},
    {"landmine takes an officer with it", ID::TuanZhang, ID::DiLei, true, true, "explode", "Boom1",
     0.6f, "d2 a7"},
};

TEST_F(TurnFlowTest, FightOutcomesEffectsAndKillCredits) {
    for (const FightCase& c : kFights) {
        SCOPED_TRACE(c.name);
        // A new board for each row, so that no dead pieces, running effects or recorded times
        // carry over. The tasks and the spy are set afterwards, before the move.
        NewBoard();
        DrawDailyTasks({1, 4, 0});
        Arrange(With(kBase, {{c.attacker, S, 2, 7}, {c.defender, E, 2, 6}}));
        engine::Ref<ChessRole> mover = At(2, 7);
        engine::Ref<ChessRole> defender = At(2, 6);
        spy.Reset();
        const size_t sounds = engine::Audio::History().size();

        Move({2, 7}, {2, 6});
        ASSERT_TRUE(Arrive());
        // Copied so that the effect's lifetime is measured from this landing, whatever the
        // recorder hears later.
        const double arrived = arrivedAt;
        Headless::Step();
        std::vector<GameObject*> shown = TopLevel(c.effect);
        ASSERT_EQ(shown.size(), 1u);
        engine::Ref<GameObject> effect = shown[0];
        EXPECT_EQ(effect->WorldPosition(), P(2, 6)->vec3);
        EXPECT_EQ(Plays(sounds, c.sound), 1);

        // The effect is shown for its time from arrival, then removed.
        Headless::StepUntil(
            [&] { return engine::Time::time() >= arrived + c.effectSeconds - 2 * kDt; });
        EXPECT_TRUE(effect);
        Headless::Step(3);
        EXPECT_FALSE(effect);

        ASSERT_TRUE(Headless::StepUntil([&] { return skillAt >= 0; }, 120));
        // A dead piece may be flagged as dying or already be destroyed, depending on how long ago
        // it died; either counts as dead. An empty reference must be tested first, before isDie is
        // read.
        const bool defenderDied = !defender || defender->isDie;
        const bool moverDied = !mover || mover->isDie;
        EXPECT_EQ(defenderDied, c.defenderDies);
        EXPECT_EQ(moverDied, c.attackerDies);
        EXPECT_EQ(At(2, 7), nullptr);
        const ChessRole* onTarget = At(2, 6);
        if (c.defenderDies && c.attackerDies) {
            EXPECT_EQ(onTarget, nullptr) << "both died: the target stays empty";
        } else {
            // Reached when at most one of them died: the defender holds the point if the attacker
            // fell, otherwise the mover stands there.
            EXPECT_EQ(onTarget, c.attackerDies ? defender.Get() : mover.Get());
        }
        if (!c.attackerDies) {
            EXPECT_EQ(mover->point, P(2, 6));
        }
        // The kill is noted whenever the defender dies, even if the attacker died too. When only
        // the attacker dies both fields stay empty, so an own loss is not taken for a kill.
        EXPECT_EQ(board->killRolePoint, c.defenderDies ? P(2, 6) : nullptr);
        EXPECT_EQ(board->killRoleId, c.defenderDies ? c.defender : ID::None);
        EXPECT_EQ(spy.Text(), c.credits);
    }
}

TEST_F(TurnFlowTest, TheOpponentsKillsAreCreditedToo) {
    DrawDailyTasks({1, 4, 0});
    // The opponent's bomb can only go onto the player's chief; its other
    // piece keeps the match going afterwards.
    Arrange({{ID::JunQi, E, 1, 0},
             {ID::PaiZhang, E, 4, 0},
             {ID::ZhaDan, E, 0, 11},
             {ID::DiLei, E, 0, 10},
             {ID::JunQi, S, 3, 11},
             {ID::SiLing, S, 1, 11},
             {ID::PaiZhang, S, 4, 7}});
    Move({4, 7}, {4, 8});
    // A seed whose first draw from the two candidates, (4,0) then (0,11) in
    // grid order, is the bomb.
    uint64_t seed = 1;
    for (;; ++seed) {
        // Looks for a seed by trying it out: the grid goes row by row from the top, so (4,0) is
        // candidate 0 and (0,11) candidate 1.
        engine::Random::Seed(seed);
        if (engine::Random::Int(0, 1) == 1) break;
    }
    // Trying the seed has used up its first draw, so it is set again. This happens after the
    // player's move has started, leaving the opponent's choice to take that first draw.
    engine::Random::Seed(seed);
    spy.Reset();
    ASSERT_TRUE(PlayersTurnAgain());
    EXPECT_FALSE(At(1, 11));
    EXPECT_FALSE(At(0, 11)) << "the bomb went with it";
    EXPECT_EQ(spy.Text(), "d2 a7 d5 a11");
    EXPECT_EQ(ChessBoard::state, GameState::Ready);
}

// ---- the end of a turn

struct EndCase {
    // The position is what is left on the board after a move, and mover is the side whose turn is
    // being wound up. The outcome is seen from the player's side in both cases.
    const char* name;
    ChessSide mover;
    std::vector<Piece> pieces;
    const char* outcome;  // "on", "win" or "lose" for the player
};

// A flag on (1,0) / (1,11) and a movable piece on (2,4) / (2,7) unless a case
// says otherwise; landmines and a piece on a headquarters cannot move.
const std::vector<EndCase> kEnds = {
    {"player moved, the match goes on",
     S,
     {{ID::JunQi, E, 1, 0},
      {ID::PaiZhang, E, 2, 4},
      {ID::JunQi, S, 1, 11},
      {ID::PaiZhang, S, 2, 7}},
     "on"},
    {"opponent moved, the match goes on",
     E,
     {{ID::JunQi, E, 1, 0},
      {ID::PaiZhang, E, 2, 4},
      {ID::JunQi, S, 1, 11},
      {ID::PaiZhang, S, 2, 7}},
     "on"},
    {"player moved, the opponent has no flag",
     S,
     {{ID::PaiZhang, E, 2, 4}, {ID::JunQi, S, 1, 11}, {ID::PaiZhang, S, 2, 7}},
     "win"},
    {"player moved, the opponent cannot move",
     S,
     {{ID::JunQi, E, 1, 0},
      {ID::DiLei, E, 2, 4},
      {ID::LvZhang, E, 3, 0},
      {ID::JunQi, S, 1, 11},
      {ID::PaiZhang, S, 2, 7}},
     "win"},
    {"player moved, neither side can move: the opponent is tested first",
     S,
     {{ID::JunQi, E, 1, 0}, {ID::DiLei, E, 2, 4}, {ID::JunQi, S, 1, 11}, {ID::DiLei, S, 2, 7}},
     "win"},
    {"player moved, the player has no flag",
     S,
     {{ID::JunQi, E, 1, 0}, {ID::PaiZhang, E, 2, 4}, {ID::PaiZhang, S, 2, 7}},
     "lose"},
    {"player moved, the player cannot move",
     S,
     {{ID::JunQi, E, 1, 0},
      {ID::PaiZhang, E, 2, 4},
      {ID::JunQi, S, 1, 11},
      {ID::DiLei, S, 2, 7},
      {ID::SiLing, S, 3, 11}},
     "lose"},
    {"opponent moved, the player has no flag",
     E,
     {{ID::JunQi, E, 1, 0}, {ID::PaiZhang, E, 2, 4}, {ID::PaiZhang, S, 2, 7}},
     "lose"},
    {"opponent moved, the player cannot move",
     E,
     {{ID::JunQi, E, 1, 0}, {ID::PaiZhang, E, 2, 4}, {ID::JunQi, S, 1, 11}, {ID::DiLei, S, 2, 7}},
     "lose"},
    {"opponent moved, the opponent cannot move",
     E,
     {{ID::JunQi, E, 1, 0}, {ID::DiLei, E, 2, 4}, {ID::JunQi, S, 1, 11}, {ID::PaiZhang, S, 2, 7}},
     "win"},
};

TEST_F(TurnFlowTest, EndOfTurnTestDecidesForTheSideThatMoved) {
    for (const EndCase& c : kEnds) {
        SCOPED_TRACE(c.name);
        NewBoard();
        Arrange(c.pieces);
        // The end of the turn is called directly, so the fields a real move would have filled are
        // set by hand. They are given values on purpose: the checks below can then show that they
        // were cleared.
        board->roundSide = c.mover;
        board->isRoundRunning = true;
        board->walkPointList = {P(2, 8)};
        board->targetPoint = P(2, 8);
        // Each row of the table has a player's piece on (2,7), which is needed here because the
        // pointer is used without a check.
        ChessRole* selected = At(2, 7);
        board->selectRole = selected;
        board->startPoint = P(2, 7);
        selected->SetSelect(true);

        RoundCount();
        // Any state but End means that the match goes on. After an end the win page decides; if it
        // is not shown, the match counts as lost.
        const std::string outcome = ChessBoard::state != GameState::End   ? "on"
                                    : Shown("/BattleCanvas/CountPageWin") ? "win"
                                                                          : "lose";
        EXPECT_EQ(outcome, c.outcome);
        const ChessSide other = c.mover == S ? E : S;
        // The turn passes to the other side only when the match goes on; a match that ended stays
        // with the side that moved last.
        EXPECT_EQ(board->roundSide, outcome == "on" ? other : c.mover);
        // Whatever the outcome, the turn is wound up.
        EXPECT_FALSE(board->selectRole);
        EXPECT_EQ(board->startPoint, nullptr);
        EXPECT_EQ(board->targetPoint, nullptr);
        EXPECT_FALSE(board->isRoundRunning);
        EXPECT_TRUE(board->walkPointList.empty());
        EXPECT_FALSE(Outlined(selected));
    }
}

TEST_F(TurnFlowTest, AFlagThatDiedOrIsGoneLosesTheMatch) {
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "dying");
        NewBoard();
        Arrange(kBase);
        // Taken before the kill, while the board surely still has the flag; the second case needs
        // the pointer to destroy the piece itself.
        ChessRole* flag = board->enemyFlag.Get();
        board->KillChessRole(P(1, 0));
        ASSERT_TRUE(flag->isDie);
        // The two cases differ in what the board finds: a flag still there but marked as dead, or
        // a reference that has become empty. The end test has to read both as a lost flag.
        if (removed) engine::DestroyImmediate(&flag->gameObject());
        RoundCount();
        EXPECT_EQ(ChessBoard::state, GameState::End);
        EXPECT_TRUE(Shown("/BattleCanvas/CountPageWin"));
    }
}

TEST_F(TurnFlowTest, CanMoveListIsInGridOrderAndStopsAtTheFirst) {
    // Placed out of grid order; the landmine, the flag and the piece on a
    // headquarters cannot move.
    Arrange({{ID::PaiZhang, E, 2, 4},
             {ID::DiLei, E, 0, 0},
             {ID::LianZhang, E, 4, 2},
             {ID::SiLing, E, 3, 0},
             {ID::JunQi, E, 1, 0},
             {ID::YingZhang, E, 0, 1},
             {ID::JunQi, S, 1, 11}});
    const std::vector<ChessRole*> all = CanMove(E, false);
    // Grid order goes by rows, then along each row: (0,1) in row 1, (4,2) in row 2, (2,4) in row
    // 4. The opponent's random choice is an index into this list, so another order would change
    // which piece a seed picks.
    EXPECT_EQ(all, (std::vector<ChessRole*>{At(0, 1), At(4, 2), At(2, 4)}));
    EXPECT_EQ(CanMove(E, true), (std::vector<ChessRole*>{At(0, 1)}));
    EXPECT_TRUE(CanMove(S, false).empty());
}

// ---- whole turns

TEST_F(TurnFlowTest, KillingTheOpponentsFlagWinsPaysAndCredits) {
    DrawDailyTasks({0, 3, 1});
    PlayerDataManager& profile = PlayerDataManager::Instance();
    profile.gold = 100;
    // The opponent's levels grow on a win by one step wherever they are below the player's: 1
    // against 3 becomes 2, 1 against 5 becomes 2, 3 against 4 becomes 4. Equal levels stay as they
    // are.
    profile.curSkillLevel = {3, 1, 2, 1, 5, 1, 1, 4};
    profile.enemySkillLevel = {1, 1, 2, 1, 1, 1, 1, 3};
    Arrange(With(kBase, {{ID::LvZhang, S, 1, 1}}));
    engine::Ref<ChessRole> mover = At(1, 1);

    Move({1, 1}, {1, 0});
    // Set back after the move has started and before it lands, so the list holds just the credits
    // of the kill and the win.
    spy.Reset();
    ASSERT_TRUE(Arrive());
    Headless::StepUntil([&] { return skillAt >= 0; }, 120);
    EXPECT_NE(ChessBoard::state, GameState::End) << "tested only after the skill pause";
    ASSERT_TRUE(PlayersTurnAgain());

    EXPECT_EQ(ChessBoard::state, GameState::End);
    EXPECT_TRUE(Shown("/BattleCanvas/CountPageWin"));
    EXPECT_EQ(profile.gold, 100) << "paid by the win page";
    // The reward is drawn at random, so the amount is read from the page and used later to check
    // what was really paid.
    const int reward = std::stoi(TextAt("/BattleCanvas/CountPageWin/Frame/Gift/GiftNum"));
    EXPECT_GE(reward, 290);
    EXPECT_LE(reward, 309);
    // The order shows the two stages: d2 and a7 come from the kill, then d1, a6, d4 and a9 when
    // the match is won after the pause.
    EXPECT_EQ(spy.Text(), "d2 a7 d1 a6 d4 a9");
    EXPECT_EQ(profile.enemySkillLevel, (std::vector<int>{2, 1, 2, 1, 2, 1, 1, 4}));
    EXPECT_EQ(engine::Preferences::GetString("enemySkillLevel", ""), "[2,1,2,1,2,1,1,4]");
    EXPECT_FALSE(Outlined(mover.Get()));

    // The profile keeps the match as its last one: stored, and it replays to
    // where the match ended.
    EXPECT_EQ(engine::Preferences::GetString("lastMatch", ""), profile.lastMatch);
    rules::SeededRandom none;
    rules::Match last(none);
    std::string fault;
    // Rebuilds the match from the stored text alone. Comparing the whole end state with the
    // board's makes sure that the text holds enough to repeat each step.
    ASSERT_TRUE(last.FromText(profile.lastMatch, fault)) << fault;
    EXPECT_EQ(last.state, board->boardState);
    EXPECT_EQ(last.record.events.back().kind, rules::MatchEvent::Kind::EndTurn);

    // The match is over: the opponent does not answer and taps do nothing.
    const size_t cursor = engine::Log::Count();
    // Longer than the 2 s pause before an opponent's move, so a move wrongly set off would have
    // been logged by now.
    Headless::StepSeconds(3.0);
    Tap(1, 0);
    EXPECT_FALSE(engine::Log::ContainsSince(cursor, "敌人点击了棋盘点"));
    EXPECT_FALSE(board->selectRole);

    GameObject* receive = GameObject::FindGlobalOrNull("/BattleCanvas/CountPageWin/Frame/Normal");
    ASSERT_NE(receive, nullptr);
    // The gold is paid and stored on this tap; the two steps after it let the change back to the
    // main scene happen.
    Headless::Tap(*receive);
    EXPECT_EQ(profile.gold, 100 + reward);
    EXPECT_EQ(engine::Preferences::GetInt("gold", -1), profile.gold) << "stored";
    Headless::Step(2);
    EXPECT_EQ(engine::SceneManager::Active().name(), "Scenes/MainScene");
}

TEST_F(TurnFlowTest, LosingTheFlagToTheOpponentLoses) {
    DrawDailyTasks({0, 3, 1});
    PlayerDataManager& profile = PlayerDataManager::Instance();
    profile.gold = 100;
    ArrangeOpponentToTakeTheFlag();
    spy.Reset();
    ASSERT_TRUE(PlayersTurnAgain());
    EXPECT_EQ(ChessBoard::state, GameState::End);
    // The flag may have been removed already or still be marked as dying, so both are accepted.
    EXPECT_TRUE(!board->selfFlag || board->selfFlag->isDie);
    EXPECT_TRUE(Shown("/BattleCanvas/CountPageLose"));
    EXPECT_FALSE(Shown("/BattleCanvas/CountPageWin"));
    EXPECT_EQ(profile.gold, 100);
    EXPECT_EQ(spy.Text(), "d2 a7") << "the kill, and no win";
}

TEST_F(TurnFlowTest, ThePlayersLastMovablePieceDyingAttackingEndsTheMatch) {
    struct Case {
        const char* name;
        ID attacker;
        const char* title;
    };
    // The bomb also takes the opponent's last movable piece: the opponent is
    // tested first, so the player wins.
    for (const Case& c :
         std::vector<Case>{{"officer dies alone", ID::PaiZhang, "/BattleCanvas/CountPageLose"},
                           {"bomb takes both", ID::ZhaDan, "/BattleCanvas/CountPageWin"}}) {
        SCOPED_TRACE(c.name);
        NewBoard();
        // The player's flag and landmine cannot move, which makes the attacker the last movable
        // piece. The opponent likewise has only the piece on (2,6), so the bomb leaves neither
        // side a move while the officer's death leaves the opponent one.
        Arrange({{ID::JunQi, E, 1, 0},
                 {ID::LianZhang, E, 2, 6},
                 {ID::JunQi, S, 1, 11},
                 {ID::DiLei, S, 0, 11},
                 {c.attacker, S, 2, 7}});
        Move({2, 7}, {2, 6});
        ASSERT_TRUE(PlayersTurnAgain());
        EXPECT_EQ(ChessBoard::state, GameState::End);
        EXPECT_TRUE(Shown(c.title));
    }
}

TEST_F(TurnFlowTest, AMatchThatEndedDuringThePauseIsNotTestedAgain) {
    PlayerDataManager& profile = PlayerDataManager::Instance();
    profile.gold = 100;
    Arrange(With(kBase, {{ID::LvZhang, S, 1, 1}}));
    Move({1, 1}, {1, 0});
    // Stops right after the skill step, when the flag is already taken but the end of the turn has
    // not yet been tested.
    ASSERT_TRUE(Headless::StepUntil([&] { return skillAt >= 0; }, 120));
    // A surrender page closes the match while the pause runs.
    ChessBoard::state = GameState::End;
    // Runs past the end of the 2 s pause. The lost flag would now open the win page if the end
    // test did not see that the match is over.
    Headless::StepSeconds(2.5);
    EXPECT_FALSE(Shown("/BattleCanvas/CountPageWin"));
    EXPECT_FALSE(Shown("/BattleCanvas/CountPageLose"));
    EXPECT_EQ(profile.gold, 100);
}

TEST_F(TurnFlowTest, TheOpponentMovesARandomPieceAfterThePause) {
    // Movable opponent pieces placed out of grid order; grid order is
    // (0,1), (4,2), (2,4). No player piece is within their reach.
    const std::vector<Piece> pieces = {{ID::JunQi, E, 1, 0},     {ID::PaiZhang, E, 2, 4},
                                       {ID::DiLei, E, 3, 0},     {ID::LianZhang, E, 0, 1},
                                       {ID::YingZhang, E, 4, 2}, {ID::JunQi, S, 1, 11},
                                       {ID::TuanZhang, S, 2, 11}};
    const std::vector<ChessPos> gridOrder = {{0, 1}, {4, 2}, {2, 4}};
    std::set<int> picked;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        NewBoard();
        Arrange(pieces);
        // The draws the opponent must make: a candidate, then one of its reach.
        engine::Random::Seed(seed);
        // The draws are made here in the same order and with the same ranges as the opponent makes
        // them, first the piece and then its target. An extra draw in the opponent's step, or a
        // swapped order, makes this test fail.
        const int i = engine::Random::Int(0, 2);
        ChessRole* expected =
            At(gridOrder[static_cast<size_t>(i)].x, gridOrder[static_cast<size_t>(i)].y);
        const auto reach = board->GetChessRoleCanReachPoint(*expected);
        const ChessPoint* target =
            reach[static_cast<size_t>(engine::Random::Int(0, static_cast<int>(reach.size()) - 1))];
        picked.insert(i);

        // Set again so that the opponent starts from the first draw, which the forecast above has
        // already used.
        engine::Random::Seed(seed);
        // The player's skill step is over; a page covering the board does
        // not hold the opponent back.
        EventManager::Broadcast(CustomEventType::UseSkillFinish, 2.0f);
        // One seed is enough to show that a paused match does not hold the opponent back; the
        // other seeds run in the normal state.
        if (seed == 1) ChessBoard::state = GameState::Pause;
        const size_t cursor = engine::Log::Count();
        // Stops two frames short of the pause, where nothing may have started, then allows four
        // frames for the start. Together they pin the pause to 2 s within a few frames.
        Headless::StepSeconds(2.0 - 2 * kDt);
        EXPECT_FALSE(board->isRoundRunning) << "not before the pause is over";
        EXPECT_EQ(board->roundSide, S);
        ASSERT_TRUE(Headless::StepUntil([&] { return board->isRoundRunning; }, 4));
        EXPECT_EQ(board->roundSide, E);
        EXPECT_EQ(board->selectRole.Get(), expected);
        // The piece has only begun to walk, so its own point is still the one it set out from.
        EXPECT_EQ(board->startPoint, expected->point);
        EXPECT_EQ(board->targetPoint, target);
        EXPECT_EQ(board->walkPointList.back(), target);
        EXPECT_FALSE(Outlined(expected)) << "the opponent's piece is not outlined";
        EXPECT_EQ(Markers(), 0u);
        EXPECT_TRUE(engine::Log::ContainsSince(
            cursor, engine::Format("敌人点击了棋盘点x:{0} y:{1} 上面的人物是UnKnow",
                                   expected->point->pos.x, expected->point->pos.y)));

        // Its walk, its skill pause, then the player's turn again.
        ChessBoard::state = GameState::Ready;
        ASSERT_TRUE(PlayersTurnAgain());
        EXPECT_EQ(ChessBoard::state, GameState::Ready);
        // No player's piece is within reach, so the move cannot end in a fight and the piece must
        // stand on the drawn target.
        EXPECT_EQ(At(target->pos.x, target->pos.y), expected);
    }
    // A draw that left out the first or last candidate would never put its index into the set, and
    // twelve seeds would then give fewer than three.
    EXPECT_EQ(picked.size(), gridOrder.size()) << "every candidate can be drawn";
}

// The opponent's piece is held up while it walks and set down as it lands;
// the turn takes the same frames as before the lift was shown: the 2 s
// pause, the walk, then the 2 s skill pause.
TEST_F(TurnFlowTest, TheOpponentsPieceIsLiftedAsItWalksAndTheTurnKeepsItsFrames) {
    Arrange({{ID::JunQi, E, 1, 0},
             {ID::LianZhang, E, 0, 1},
             {ID::JunQi, S, 1, 11},
             {ID::TuanZhang, S, 2, 11}});
    ChessRole* mover = At(0, 1);
    // Fixes the target that is drawn, and with it the length of the walk; the frame numbers below
    // hold only for this seed and position.
    engine::Random::Seed(5);
    EventManager::Broadcast(CustomEventType::UseSkillFinish, 2.0f);
    int frames = 0, walkStart = -1, arrival = -1;
    float highest = 0, onArrival = -1;
    arrivedAt = -1;
    // Waiting for walkStart is needed because the player's side is set and idle during the first
    // pause too, and the loop would end before it began. The limit of 1200 keeps a turn that hangs
    // from running on.
    while (frames < 1200 && !(walkStart >= 0 && board->roundSide == S && !board->isRoundRunning)) {
        Headless::Step();
        ++frames;
        if (walkStart < 0 && board->isRoundRunning) walkStart = frames;
        // Sampled up to and including the landing frame, so the highest lift covers the whole
        // walk, while onArrival keeps the value on the landing frame alone.
        if (walkStart >= 0 && arrival < 0) highest = std::max(highest, mover->lift);
        if (arrival < 0 && arrivedAt >= 0) {
            arrival = frames;
            onArrival = mover->lift;
        }
    }
    // The frames the same seeded turn took before the lift was shown.
    EXPECT_EQ(walkStart, 120) << "after the 2 s pause";
    // The walk takes 242 frames, from 120 to 362, and the second pause another 120 up to 482. A
    // lift that delayed the start or the landing by even one frame would show here.
    EXPECT_EQ(arrival, 362);
    EXPECT_EQ(frames, 482) << "the 2 s skill pause after the arrival";
    EXPECT_EQ(highest, 1.0f) << "held up during its walk";
    EXPECT_EQ(onArrival, 0.0f) << "down on the frame it lands";
    EXPECT_EQ(mover->gameObject().Find("Role")->anim.offset.y, 0.0f);
}

}  // namespace

namespace {

// ---- the match state

TEST_F(TurnFlowTest, TheMatchStateMovesOnlyAlongItsTransitions) {
    struct Case {
        GameState from;
        // A plain function pointer is enough, because these steps and the state they change are
        // static and belong to no single board.
        void (*call)();
        GameState to;
    };
    const std::vector<Case> cases = {
        {GameState::None, TurnFlow::BeginMatch, GameState::Ready},
        {GameState::End, TurnFlow::BeginMatch, GameState::Ready},  // a new board
        {GameState::Ready, TurnFlow::PauseMatch, GameState::Pause},
        {GameState::Pause, TurnFlow::ResumeMatch, GameState::Ready},
        {GameState::Ready, TurnFlow::ResumeMatch, GameState::Ready},
        {GameState::Ready, TurnFlow::EndMatch, GameState::End},
        {GameState::Pause, TurnFlow::EndMatch, GameState::End},
        // Nothing leads out of End on the same board.
        {GameState::End, TurnFlow::PauseMatch, GameState::End},
        {GameState::End, TurnFlow::ResumeMatch, GameState::End},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // Each row starts from a state set directly, so the rows do not depend on each other or on
        // their order.
        ChessBoard::state = cases[i].from;
        cases[i].call();
        EXPECT_EQ(ChessBoard::state, cases[i].to);
    }
}

TEST_F(TurnFlowTest, ASurrenderPageClosedAfterTheMatchEndedLeavesItEnded) {
    // The opponent's move is not held back by the page: it takes the
    // player's flag while the player reads the surrender question.
    ArrangeOpponentToTakeTheFlag();
    BattleCanvas* screen = BattleCanvas::Instance();
    ASSERT_NE(screen, nullptr);
    screen->OpenSurrenderPage2();
    EXPECT_EQ(ChessBoard::state, GameState::Pause);
    // The match ends while the page still holds the state at Pause, so the end must be able to
    // replace a pause.
    ASSERT_TRUE(Headless::StepUntil([] { return ChessBoard::state == GameState::End; }, 1200));
    EXPECT_TRUE(Shown("/BattleCanvas/CountPageLose"));
    // Closing the page normally resumes the match. Here that must leave End as it is, or the
    // finished match would take taps again.
    screen->CloseSurrenderPage2();
    EXPECT_EQ(ChessBoard::state, GameState::End);
    Tap(4, 8);
    EXPECT_FALSE(board->selectRole) << "the ended match takes no taps";
}

}  // namespace

TEST_F(TurnFlowTest, ASurrenderKeepsTheMatchAsTheLastFinishedOne) {
    PlayerDataManager& profile = PlayerDataManager::Instance();
    profile.gold = 100;
    // Empties what the profile kept before, so that the text found later can only come from this
    // match.
    profile.KeepLastMatch("");
    Arrange(With(kBase, {{ID::LianZhang, S, 2, 9}}));
    Move({2, 9}, {2, 8});
    // A full turn of both sides is played first, so the kept record has moves and draws in it. The
    // next check makes sure that the match is still open when it is given up.
    ASSERT_TRUE(PlayersTurnAgain());
    ASSERT_NE(ChessBoard::state, GameState::End);
    int ended = 0;
    const Subscription heard = EventManager::Subscribe(
        CustomEventType::MatchEnded,
        CallBack<MatchEndEvent>(this, [&](const MatchEndEvent&) { ++ended; }));

    BattleCanvas* screen = BattleCanvas::Instance();
    ASSERT_NE(screen, nullptr);
    screen->OpenSurrenderPage2();
    screen->SureSurrenderPage2();

    // The surrender itself is what it was: the lose page, nothing paid, no
    // end event (so no credits or growth)...
    EXPECT_EQ(ChessBoard::state, GameState::End);
    EXPECT_TRUE(Shown("/BattleCanvas/CountPageLose"));
    EXPECT_EQ(profile.gold, 100);
    EXPECT_EQ(ended, 0);
    // ...and the match is kept, stored, and replays to where it was given up.
    EXPECT_EQ(engine::Preferences::GetString("lastMatch", ""), profile.lastMatch);
    rules::SeededRandom none;
    rules::Match last(none);
    std::string fault;
    ASSERT_TRUE(last.FromText(profile.lastMatch, fault)) << fault;
    EXPECT_EQ(last.state, board->boardState);
    EXPECT_EQ(last.record.events, board->match.record.events);
    EXPECT_FALSE(last.record.events.empty());
    // Here the opponent's skill draws have no skill step after them (its
    // skill is skipped): they are left out, the rest kept as drawn.
    const auto& drawn = board->match.record.draws;
    // Must hold before the comparison below, which reads as many draws from the board's list as
    // the kept one has. Together they say that the kept draws are a true beginning of the drawn
    // ones.
    ASSERT_LT(last.record.draws.size(), drawn.size());
    EXPECT_TRUE(std::equal(last.record.draws.begin(), last.record.draws.end(), drawn.begin()));
}
