// The piece actor stepped headless at a fixed 60 Hz: walks split into runs,
// eased motion and the arrival event, turning, outline, raising, death, the
// move sound and the rank badge. Pieces are made from their real models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "battle/zephal/Ease.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/World3D.h"
#include "scenes/Scenes.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"

namespace {

using engine::GameObject;
using engine::Headless;
using engine::Vector3;

// Length of one headless frame in seconds. Time tolerances below are built from it because a
// change can only be seen on a frame boundary.
constexpr float kDt = Headless::kDt;

// Grid coordinates as a plain aggregate, so that a walk can be written as nested braces.
struct Pos {
    int x, y;
};

// Grid x becomes world x and grid y becomes world z, each doubled, so {2, 5} lies at (4, 0, 10). A
// walk up the board, toward smaller y, therefore lowers z.
Vector3 SpotOf(Pos p) {
    return {static_cast<float>(p.x) * 2.0f, 0.0f, static_cast<float>(p.y) * 2.0f};
}

// Compares axis by axis with an absolute tolerance. The checks are non-fatal, so one failure
// reports all the axes that are off.
void ExpectNear(Vector3 a, Vector3 b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Takes a history size noted earlier as the cursor and returns the clips played from then on, in
// order. Other audio actions in the history are skipped.
std::vector<std::string> PlaysSince(size_t cursor) {
    std::vector<std::string> clips;
    const auto& history = engine::Audio::History();
    for (size_t i = cursor; i < history.size(); ++i)
        if (history[i].action == "play") clips.push_back(history[i].clip);
    return clips;
}

// Gives each test a reset engine, an empty event table and a scene that holds only a camera. Make
// and Path supply pieces and points, and the listener set up here notes the time of each arrival
// event, so tests can check both how many there were and when they came.
class ChessRoleActorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::App::Reset();
        // Listeners are cleared before the fixture adds its own, so none left by an earlier test
        // can add to the counts.
        EventManager::Clear();
        RegisterBattleScene();
        engine::SceneManager::Register("Test/ActorScene", [](engine::Scene& scene) {
            GameObject& cam = scene.CreateObject("Main Camera");
            cam.transform.localPosition = {4, 30, -10};
            cam.transform.localEulerAngles = {62, 0, 0};
            cam.AddComponent<engine::Camera>();
        });
        // A fatal failure in SetUp keeps the test body from running without an active scene.
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Test/ActorScene"));
        EventManager::AddListener(CustomEventType::MoveToLastPoint, CallBack<>(this, [this] {
                                      arrivals.push_back(engine::Time::time());
                                  }));
    }

    void TearDown() override {
        engine::App::Reset();
        // The arrival callback captures this fixture, so it has to be unregistered before the
        // fixture object goes away.
        EventManager::Clear();
    }

    // A point at (x, y) two units apart on the board plane.
    ChessPoint* Pt(Pos p, bool train = false) {
        // Each call makes a new point, even for coordinates used before. Two points of the same
        // square thus differ as pointers and are to be compared by vec3.
        ChessPoint& point = points.emplace_back(p.x, p.y);
        point.vec3 = SpotOf(p);
        point.isTrainPoint = train;
        return &point;
    }

    std::vector<ChessPoint*> Path(const std::vector<Pos>& list, bool train = false) {
        std::vector<ChessPoint*> out;
        for (Pos p : list) out.push_back(Pt(p, train));
        return out;
    }

    // Goes through the board's own placement function, so a piece gets its model, heading and
    // listeners as in a match. Passing hide as true gives the neutral model.
    ChessRole* Make(ChessID id, Pos at, ChessSide side = ChessSide::Self, bool hide = false) {
        return ChessBoard::PlaceChessRoleOnChessPoint(id, side, Pt(at), hide);
    }

    Vector3 Where(const ChessRole* role) const { return role->gameObject().WorldPosition(); }

    // Owns the points behind the raw pointers handed out by Pt. A deque keeps references to its
    // elements valid when more are appended at the end; a vector could move them.
    std::deque<ChessPoint> points;
    // Engine time of each MoveToLastPoint event, in order of arrival.
    std::vector<double> arrivals;
};

// ---- splitting a walk into runs

struct SplitCase {
    const char* name;
    Pos start;
    std::vector<Pos> path;
    bool meiRen;
    std::vector<int> runEnds;  // index in path of each run's end
    // Number of steps in each run, parallel to runEnds. The numbers add up to the length of path.
    std::vector<int> steps;
};

// A run ends where the direction between consecutive points changes, counted from start. In the L
// case {0, 6} goes up to {0, 4}, index 1 after two steps, then right to {3, 4}, index 4 after
// three more. A diagonal is a direction like the others, so {1, 1} to {2, 2} is a run of its own
// before the two steps down.
const std::vector<SplitCase> kSplitCases = {
    {"one step", {2, 8}, {{2, 7}}, false, {0}, {1}},
    {"straight run of three", {2, 8}, {{2, 7}, {2, 6}, {2, 5}}, false, {2}, {3}},
    {"straight run of four", {0, 10}, {{0, 9}, {0, 8}, {0, 7}, {0, 6}}, false, {3}, {4}},
    {"L of two then three",
     {0, 6},
     {{0, 5}, {0, 4}, {1, 4}, {2, 4}, {3, 4}},
     false,
     {1, 4},
     {2, 3}},
    {"the first step already turns", {2, 2}, {{1, 2}, {1, 1}}, false, {0, 1}, {1, 1}},
    {"zig-zag", {0, 0}, {{1, 0}, {1, 1}, {2, 1}}, false, {0, 1, 2}, {1, 1, 1}},
    {"diagonal then straight", {1, 1}, {{2, 2}, {2, 3}, {2, 4}}, false, {0, 2}, {1, 2}},
    {"charmed one step", {3, 3}, {{3, 4}}, true, {0}, {1}},
};

// No frame is stepped here, so the queue is seen whole, before the first run is taken from it.
TEST_F(ChessRoleActorTest, AWalkIsQueuedAsOneRunPerStraightStretch) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.name);
        ChessRole* role = Make(ChessID::SiLing, c.start);
        const std::vector<ChessPoint*> path = Path(c.path);
        role->MoveByChessPointList(path, c.meiRen);

        // The sizes are checked fatally because the loop below indexes targetPositionList by the
        // expected count.
        ASSERT_EQ(role->targetPositionList.size(), c.runEnds.size());
        ASSERT_EQ(role->pointNumList, c.steps);
        for (size_t i = 0; i < c.runEnds.size(); ++i) {
            EXPECT_EQ(role->targetPositionList[i], path[static_cast<size_t>(c.runEnds[i])]->vec3);
        }
        EXPECT_EQ(role->isMeiRen, c.meiRen);
        // Seconds per step: a charmed piece takes twice as long for the same distance.
        EXPECT_EQ(role->moveOneStepTime, c.meiRen ? 1.0f : 0.5f);
        // ease holds a function pointer, so the comparison tells which curve was chosen without
        // evaluating it.
        EXPECT_EQ(role->ease, c.meiRen ? &Zephal::Ease::linearNone : &Zephal::Ease::sineInOut);
        EXPECT_FALSE(role->isMoving) << "runs start on the next frame";
    }
}

// Three steps at 0.5 s make 1.5 s, and the piece goes from z = 16 to z = 10.
TEST_F(ChessRoleActorTest, AStraightRunOfThreeIsEasedOverOneAndAHalfSeconds) {
    ChessRole* role = Make(ChessID::SiLing, {2, 8});
    const Vector3 start = Where(role);
    const Vector3 goal = SpotOf({2, 5});
    role->MoveByChessPointList(Path({{2, 7}, {2, 6}, {2, 5}}), false);

    Headless::Step();  // the run starts
    ASSERT_TRUE(role->isMoving);
    EXPECT_FLOAT_EQ(role->moveTimeMax, 1.5f);
    EXPECT_EQ(role->startPosition, start);
    EXPECT_EQ(role->targetPosition, goal);
    // The starting frame only sets the run up. Motion begins with the next frame, which is why
    // begun is read after this one.
    EXPECT_EQ(Where(role), start);
    const double begun = engine::Time::time();

    // Eased, not linear: a quarter of the way in time is 14.6 % of the way.
    Headless::Step(23);  // 0.383 s, a quarter of 1.5 s as near as the steps go
    // Read from the piece and not worked out from the frame count, so the expected value rests on
    // the same accumulated float.
    const float t = role->usedMoveTime;
    const float expected = Zephal::Ease::sineInOut(t, 0, 1, 1.5f);
    EXPECT_NEAR(Where(role).z, start.z + (goal.z - start.z) * expected, 1e-4f);
    // The eased share is about 0.153 here and the bound about 0.204. Linear motion would be at
    // 0.256 and fail.
    EXPECT_LT(expected, 0.8f * t / 1.5f);

    // The limit of 200 frames, over three seconds, turns a walk that never arrives into a failure
    // and not an endless loop.
    ASSERT_TRUE(Headless::StepUntil([&] { return !arrivals.empty(); }, 200));
    EXPECT_NEAR(arrivals[0] - begun, 1.5, kDt + 1e-4);
    ExpectNear(Where(role), goal, 1e-4f, "lands on the last point");
    EXPECT_FALSE(role->isMoving);
    // The elapsed time must be back at zero, or a following run would begin part of the way along.
    EXPECT_EQ(role->usedMoveTime, 0.0f);
    Headless::Step(60);
    EXPECT_EQ(arrivals.size(), 1u) << "one arrival per walk";
    ExpectNear(Where(role), goal, 1e-4f);
}

TEST_F(ChessRoleActorTest, TheNextRunStartsOnTheFrameAfterTheOneBeforeEnded) {
    // Two steps up, then three to the right: runs of 1.0 s and 1.5 s.
    ChessRole* role = Make(ChessID::SiLing, {0, 6});
    const std::vector<ChessPoint*> path = Path({{0, 5}, {0, 4}, {1, 4}, {2, 4}, {3, 4}});
    role->MoveByChessPointList(path, false);

    Headless::Step();
    ASSERT_TRUE(role->isMoving);
    EXPECT_FLOAT_EQ(role->moveTimeMax, 1.0f);
    const double firstBegun = engine::Time::time();
    // isMoving drops between two runs as well as at the end of a walk, and here that gap marks the
    // end of the first run.
    ASSERT_TRUE(Headless::StepUntil([&] { return !role->isMoving; }, 200));
    EXPECT_NEAR(engine::Time::time() - firstBegun, 1.0, kDt + 1e-4);
    EXPECT_TRUE(arrivals.empty()) << "a run remains queued";
    ExpectNear(Where(role), path[1]->vec3, 1e-4f, "at the corner");

    Headless::Step();
    ASSERT_TRUE(role->isMoving) << "the second run starts on the very next frame";
    EXPECT_FLOAT_EQ(role->moveTimeMax, 1.5f);
    // The second run begins where the first one landed, so the corner shows no jump.
    ExpectNear(role->startPosition, path[1]->vec3, 1e-4f);
    const double secondBegun = engine::Time::time();
    ASSERT_TRUE(Headless::StepUntil([&] { return !arrivals.empty(); }, 200));
    EXPECT_NEAR(arrivals[0] - secondBegun, 1.5, kDt + 1e-4);
    ExpectNear(Where(role), path[4]->vec3, 1e-4f);
    Headless::Step(30);
    EXPECT_EQ(arrivals.size(), 1u);
}

// The distance is one step, z = 6 to z = 8, taken in 1 s. The piece is a hidden one of the
// opponent's.
TEST_F(ChessRoleActorTest, ACharmedStepIsLinearForOneSecondAndRaisesNoArrival) {
    ChessRole* role = Make(ChessID::JunZhang, {1, 3}, ChessSide::Enemy, true);
    const Vector3 start = Where(role);
    const Vector3 goal = SpotOf({1, 4});
    role->MoveByChessPointList(Path({{1, 4}}), true);
    Headless::Step();
    ASSERT_TRUE(role->isMoving);
    EXPECT_FLOAT_EQ(role->moveTimeMax, 1.0f);

    Headless::Step(15);
    // With a duration of 1 s the elapsed time is itself the share of the way: after 0.25 s the
    // piece is near z = 6.5.
    EXPECT_NEAR(Where(role).z, start.z + (goal.z - start.z) * role->usedMoveTime, 1e-4f)
        << "linear";
    // No event will announce the end of this walk, so the wait has to watch isMoving.
    Headless::StepUntil([&] { return !role->isMoving; }, 200);
    EXPECT_FALSE(role->isMoving);
    ExpectNear(Where(role), goal, 1e-4f);
    Headless::Step(30);
    EXPECT_TRUE(arrivals.empty());

    // The next ordinary walk is eased at 0.5 s a step again and does arrive.
    role->MoveByChessPointList(Path({{1, 5}}), false);
    EXPECT_FALSE(role->isMeiRen);
    Headless::Step();
    EXPECT_FLOAT_EQ(role->moveTimeMax, 0.5f);
    // Shows that the charmed walk held back only its own arrival and did not switch the event off
    // for the piece.
    ASSERT_TRUE(Headless::StepUntil([&] { return !arrivals.empty(); }, 100));
}

// The same L-shaped walk (two runs) by the player's piece, the opponent's and a
// charmed opponent piece (slower), side by side: only the opponent's own move is held
// up, and every one lands on the same frame as it would unlifted.
TEST_F(ChessRoleActorTest, TheOpponentsWalkingPieceIsLiftedAndLandsOnTheSameFrame) {
    // One piece of the comparison. lifted is the expectation and the rest is measured frame by
    // frame; landed stays at -1 until the walk is over, so the landing is recorded once.
    struct Walker {
        ChessRole* role;
        bool lifted;
        float highest = 0;
        double landed = -1;
        float liftOnLanding = -1;
    };
    // Two steps up and one to the right, starting from row 6: runs of two steps and one step, 1.5
    // s for an ordinary walk and 3 s for a charmed one.
    auto path = [&](int x) { return Path({{x, 5}, {x, 4}, {x + 1, 4}}); };
    std::vector<Walker> walkers = {{Make(ChessID::SiLing, {0, 6}), false},
                                   {Make(ChessID::SiLing, {2, 6}, ChessSide::Enemy, true), true},
                                   {Make(ChessID::SiLing, {4, 6}, ChessSide::Enemy, true), false}};
    walkers[0].role->MoveByChessPointList(path(0), false);
    walkers[1].role->MoveByChessPointList(path(2), false);
    walkers[2].role->MoveByChessPointList(path(4), true);
    // The lift is applied to the animation offset and scale of this child, so the piece's own
    // position stays on the path.
    const GameObject* tile = walkers[1].role->gameObject().Find("Role");
    const double begun = engine::Time::time();
    float tileHighest = 0, tileScale = 1;
    // 220 frames are about 3.7 s, enough for the charmed walk of 3 s and some frames at rest after
    // it.
    for (int frame = 0; frame < 220; ++frame) {
        Headless::Step();
        for (Walker& w : walkers) {
            w.highest = std::max(w.highest, w.role->lift);
            // Both conditions are needed. isMoving alone is false for a moment at the corner, and
            // that would be taken for the landing.
            const bool walking = w.role->isMoving || !w.role->targetPositionList.empty();
            if (!walking && w.landed < 0) {
                w.landed = engine::Time::time();
                w.liftOnLanding = w.role->lift;
            }
        }
        tileHighest = std::max(tileHighest, tile->anim.offset.y);
        tileScale = std::max(tileScale, tile->anim.scale.x);
    }
    for (const Walker& w : walkers) {
        SCOPED_TRACE(w.lifted ? "lifted" : "not lifted");
        EXPECT_EQ(w.highest, w.lifted ? 1.0f : 0.0f);
        EXPECT_EQ(w.liftOnLanding, 0.0f) << "level with the board on arrival";
        if (w.role->isMeiRen) continue;
        // Both times come from the same frame clock, so landing on the same frame gives equal
        // values and no tolerance is called for.
        EXPECT_DOUBLE_EQ(w.landed, walkers[0].landed) << "the lift takes no time";
        // begun was read before the first frame, so the frames on which the runs are started count
        // as well. That is why kDt is added to the 1.5 s.
        EXPECT_NEAR(w.landed - begun, 1.5 + kDt, 2 * kDt + 1e-4);
    }
    // Three steps at 1 s each, plus one starting frame for each of the two runs.
    EXPECT_NEAR(walkers[2].landed - begun, 3.0 + 2 * kDt, 2 * kDt + 1e-4);
    // The peak offset equals the full height, reached while lift is at 1.
    EXPECT_FLOAT_EQ(tileHighest, ChessRole::kLiftHeight);
    EXPECT_GT(tileScale, 1.05f);
    // After the landing, offset and scale must be back at their resting values exactly, or the
    // tile would stay raised or enlarged.
    EXPECT_EQ(tile->anim.offset.y, 0.0f);
    EXPECT_EQ(tile->anim.scale.x, 1.0f);
    EXPECT_EQ(walkers[1].role->gameObject().Find("Shadow")->anim.offset.y, 0.0f)
        << "the shadow stays on the board";
    EXPECT_EQ(arrivals.size(), 2u) << "the charmed walk raises none";
}

TEST_F(ChessRoleActorTest, AWalkOrderedDuringAnotherIsWalkedAfterItWithOneArrival) {
    ChessRole* role = Make(ChessID::SiLing, {2, 8});
    const std::vector<ChessPoint*> first = Path({{2, 7}});
    role->MoveByChessPointList(first, false);
    Headless::Step(10);
    ASSERT_TRUE(role->isMoving);
    // The second walk goes on from where the first ends.
    role->point = first.back();
    role->MoveByChessPointList(Path({{3, 7}, {4, 7}}), false);
    // The first run left the list when it started, so only the new one is there. From {2, 7} both
    // steps go right, which makes a single run of two.
    EXPECT_EQ(role->pointNumList, std::vector<int>{2}) << "appended, nothing cleared";

    // The first run ends with another still queued, so it raises no event and the one arrival
    // belongs to the end of the second walk.
    ASSERT_TRUE(Headless::StepUntil([&] { return !arrivals.empty(); }, 300));
    ExpectNear(Where(role), SpotOf({4, 7}), 1e-4f);
    Headless::Step(30);
    EXPECT_EQ(arrivals.size(), 1u);
}

TEST_F(ChessRoleActorTest, AnEmptyOrBrokenWalkIsRefusedWithALogLine) {
    ChessRole* role = Make(ChessID::SiLing, {2, 8});
    const Vector3 start = Where(role);
    // The second list has a valid point before the null one, which shows that the whole list is
    // checked before any of it is queued.
    for (const std::vector<ChessPoint*>& bad :
         {std::vector<ChessPoint*>{}, std::vector<ChessPoint*>{Pt({2, 7}), nullptr}}) {
        const size_t cursor = engine::Log::Count();
        const size_t sounds = engine::Audio::History().size();
        // Asking for a charmed walk lets the isMeiRen check below reveal a flag that was set
        // before the refusal.
        role->MoveByChessPointList(bad, true);
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, "MoveByChessPointList"));
        EXPECT_TRUE(role->targetPositionList.empty());
        EXPECT_FALSE(role->isMeiRen) << "nothing changed";
        // 40 frames exceed the 30 that one ordinary step takes, so a step queued by mistake would
        // show in the position.
        Headless::Step(40);
        EXPECT_EQ(Where(role), start);
        EXPECT_TRUE(PlaysSince(sounds).empty());
    }
    EXPECT_TRUE(arrivals.empty());
}

// ---- turning

TEST_F(ChessRoleActorTest, EachFacingHasItsHeading) {
    struct Case {
        ChessDir dir;
        float heading;
    };
    for (const Case& c : std::vector<Case>{{ChessDir::Top, 180},
                                           {ChessDir::Left, 90},
                                           {ChessDir::Right, 270},
                                           {ChessDir::Bottom, 0}}) {
        SCOPED_TRACE(ToString(c.dir));
        // The opponent's pieces face Bottom at 0; a Bottom turn needs another facing first.
        ChessRole* role = Make(ChessID::LvZhang, {2, 2}, ChessSide::Enemy);
        // Only the stored facing is changed and the model stays at heading 0. The turn then goes
        // from 0 to 0, yet still runs its full second.
        if (c.dir == ChessDir::Bottom) role->faceDir = ChessDir::Left;
        role->SetRoleFaceDir(c.dir);
        EXPECT_EQ(role->faceDir, c.dir);
        EXPECT_TRUE(role->isTurnning);
        EXPECT_EQ(role->targetAngles, (Vector3{0, c.heading, 0}));
        // One frame more than the turn lasts, to allow for rounding in the summed frame times.
        Headless::StepSeconds(1.0 + kDt);
        EXPECT_FALSE(role->isTurnning);
        EXPECT_FLOAT_EQ(role->gameObject().transform.localEulerAngles.y, c.heading);
    }
}

TEST_F(ChessRoleActorTest, TurningRightFromZeroPassesNinetyAndOneEightyInOneSecond) {
    ChessRole* role = Make(ChessID::LvZhang, {2, 2}, ChessSide::Enemy);
    ASSERT_EQ(role->faceDir, ChessDir::Bottom);
    // From 0 to 270 the heading rises through the long way round and does not take the shorter
    // quarter turn backwards.
    role->SetRoleFaceDir(ChessDir::Right);
    std::vector<float> headings;
    int frames = 0;
    // The frame limit keeps a turn that never ends from hanging the test.
    while (role->isTurnning && frames < 200) {
        Headless::Step();
        ++frames;
        headings.push_back(role->gameObject().transform.localEulerAngles.y);
        if (frames == 30) {
            // Half of the time gives 270 * sin(45 degrees), about 190.9, well past the 135 of a
            // linear turn.
            EXPECT_NEAR(headings.back(), 270.0f * std::sin(0.5f * Zephal::Ease::HALF_PI), 0.01f)
                << "sine-out at half time";
        }
    }
    EXPECT_NEAR(frames * kDt, 1.0, kDt + 1e-4);
    EXPECT_EQ(headings.back(), 270.0f);
    // Headings that never fall rule out a wrap past 0 or a swing back during the turn.
    for (size_t i = 1; i < headings.size(); ++i) EXPECT_GE(headings[i], headings[i - 1]);
    EXPECT_EQ(role->usedTurnTime, 0.0f);
}

TEST_F(ChessRoleActorTest, ATurnTowardTheCurrentFacingOrDuringATurnIsDropped) {
    ChessRole* role = Make(ChessID::LvZhang, {2, 9});
    ASSERT_EQ(role->faceDir, ChessDir::Top);
    role->SetRoleFaceDir(ChessDir::Top);
    EXPECT_FALSE(role->isTurnning);

    role->SetRoleFaceDir(ChessDir::Left);
    // 0.3 s is well inside the 1 s turn, so the next request meets a turn in progress.
    Headless::StepSeconds(0.3);
    role->SetRoleFaceDir(ChessDir::Right);
    EXPECT_EQ(role->faceDir, ChessDir::Left);
    EXPECT_EQ(role->targetAngles.y, 90.0f);
    // The first turn is over after 1.3 s in total. A queued second turn would still be running and
    // isTurnning would be true.
    Headless::StepSeconds(1.0);
    EXPECT_FALSE(role->isTurnning);
    EXPECT_FLOAT_EQ(role->gameObject().transform.localEulerAngles.y, 90.0f);
    EXPECT_EQ(role->faceDir, ChessDir::Left) << "the dropped request was not queued";
}

TEST_F(ChessRoleActorTest, ADiagonalKeepsThePreviousTargetHeading) {
    // A fresh piece's previous heading is the one it was made with.
    ChessRole* role = Make(ChessID::LvZhang, {2, 9});
    role->SetRoleFaceDir(ChessDir::TopLeft);
    EXPECT_EQ(role->targetAngles.y, 180.0f);
    Headless::StepSeconds(1.1);
    EXPECT_FLOAT_EQ(role->gameObject().transform.localEulerAngles.y, 180.0f);

    role->SetRoleFaceDir(ChessDir::Left);
    Headless::StepSeconds(1.1);
    role->SetRoleFaceDir(ChessDir::BottomRight);
    // The heading stays at the 90 left by the turn to Left, while faceDir still takes the
    // diagonal. The two can therefore disagree after a diagonal request.
    EXPECT_EQ(role->targetAngles.y, 90.0f);
    EXPECT_EQ(role->faceDir, ChessDir::BottomRight);
}

TEST_F(ChessRoleActorTest, TurningAndWalkingRunTogether) {
    ChessRole* role = Make(ChessID::SiLing, {2, 8});
    role->MoveByChessPointList(Path({{2, 7}}), false);
    role->SetRoleFaceDir(ChessDir::Left);
    ASSERT_TRUE(Headless::StepUntil([&] { return !arrivals.empty(); }, 100));
    EXPECT_TRUE(role->isTurnning) << "the 1 s turn outlasts the 0.5 s step";
    // With the 0.5 s already walked this passes the 1 s that the turn needs.
    Headless::StepSeconds(0.6);
    EXPECT_FLOAT_EQ(role->gameObject().transform.localEulerAngles.y, 90.0f);
    ExpectNear(Where(role), SpotOf({2, 7}), 1e-4f);
}

// ---- outline, raising, death

TEST_F(ChessRoleActorTest, SelectionSetsTheOutlineOfTheSecondMaterial) {
    ChessRole* role = Make(ChessID::YingZhang, {1, 9});
    engine::Material* outline = role->outlineMat();
    ASSERT_NE(outline, nullptr);
    auto* renderer = role->gameObject().Find("Role/Role")->GetComponent<engine::MeshRenderer>();
    // Comparing addresses shows that the returned material is the renderer's own entry and no
    // copy, so a value written through it reaches the drawn piece.
    ASSERT_EQ(outline, &renderer->materials[1]);
    EXPECT_TRUE(outline->HasProperty("_OutLine"));
    EXPECT_EQ(outline->GetFloat("_OutLine"), 0.0f) << "off when made";

    role->SetSelect(true);
    EXPECT_FLOAT_EQ(outline->GetFloat("_OutLine"), 0.07f);
    EXPECT_FALSE(renderer->materials[0].HasProperty("_OutLine"));
    role->SetSelect(false);
    EXPECT_EQ(outline->GetFloat("_OutLine"), 0.0f);
}

TEST_F(ChessRoleActorTest, RaisingPlaysUpOrDownFromTheStartButNotForFlagAndLandmine) {
    struct Case {
        ChessID id;
        bool moves;
    };
    for (const Case& c : std::vector<Case>{{ChessID::GongBing, true},
                                           {ChessID::ZhaDan, true},
                                           {ChessID::JunQi, false},
                                           {ChessID::DiLei, false}}) {
        SCOPED_TRACE(ToString(c.id));
        ChessRole* role = Make(c.id, {0, 9});
        // Flag and landmine have an animator too, so their staying still below is decided by the
        // kind of piece.
        ASSERT_TRUE(role->animator);
        role->SetUp(true);
        // An empty state name means that no animation has been started.
        EXPECT_EQ(role->animator->currentState(), c.moves ? "Up" : "");
        Headless::Step(30);
        role->SetUp(false);
        EXPECT_EQ(role->animator->currentState(), c.moves ? "Down" : "");
        if (!c.moves) continue;
        // Some frames of Down have to pass first, otherwise a time of 0 would not prove a restart.
        Headless::Step(3);
        role->SetUp(false);
        EXPECT_EQ(role->animator->normalizedTime(), 0.0f) << "again from its start";
    }
}

TEST_F(ChessRoleActorTest, DeathRemovesFlagMineAndBombAtOnceAndOthersAfterTwoSeconds) {
    struct Case {
        ChessID id;
        bool atOnce;
    };
    for (const Case& c : std::vector<Case>{{ChessID::JunQi, true},
                                           {ChessID::DiLei, true},
                                           {ChessID::ZhaDan, true},
                                           {ChessID::GongBing, false},
                                           {ChessID::SiLing, false}}) {
        SCOPED_TRACE(ToString(c.id));
        // A Ref turns false once its object is destroyed, so it can be tested after the removal,
        // when a plain pointer would dangle.
        engine::Ref<ChessRole> role = Make(c.id, {0, 9});
        role->SetDie();
        EXPECT_TRUE(role->isDie);
        EXPECT_EQ(role->animator->currentState(), "Death");
        Headless::Step();
        if (c.atOnce) {
            EXPECT_FALSE(role) << "removed at the end of the frame";
            continue;
        }
        ASSERT_TRUE(role);
        // Together with the single frame above this makes 119 frames, one short of 2 s. The two
        // frames that follow cross the limit.
        Headless::StepSeconds(2.0 - 2 * kDt);
        EXPECT_TRUE(role) << "visible while the death plays";
        Headless::Step(2);
        EXPECT_FALSE(role);
    }
}

TEST_F(ChessRoleActorTest, APieceWithoutAnAnimatorOrModelDiesQuietly) {
    // Only the component is added, with no model beneath it, so there is neither an animator nor
    // an outline material to find.
    GameObject& bare = engine::SceneManager::Active().CreateObject("Bare");
    engine::Ref<ChessRole> role = bare.AddComponent<ChessRole>();
    // A kind that would otherwise be raised and removed after the delay, so the calls below get as
    // far as the missing parts.
    role->id = ChessID::LianZhang;
    EXPECT_EQ(role->outlineMat(), nullptr);
    // Must do nothing when there is no outline material.
    role->SetSelect(true);
    const size_t cursor = engine::Log::Count();
    role->SetUp(true);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "没有动画控制器"));
    role->SetDie();
    // The delayed removal does not depend on the death animation being playable.
    Headless::StepSeconds(2.0 + 2 * kDt);
    EXPECT_FALSE(role);
}

// ---- move sound

TEST_F(ChessRoleActorTest, OneMoveSoundPerWalkChosenByTheFirstPoint) {
    struct Case {
        const char* name;
        std::vector<bool> train;  // per point of the walk
        const char* clip;
    };
    for (const Case& c :
         std::vector<Case>{{"railway first, roads after", {true, false, false}, "trainMove"},
                           {"road first, railway after", {false, true, true}, "chessMove"},
                           {"all railway", {true, true}, "trainMove"}}) {
        SCOPED_TRACE(c.name);
        ChessRole* role = Make(ChessID::PaiZhang, {4, 11});
        std::vector<ChessPoint*> path;
        for (size_t i = 0; i < c.train.size(); ++i) {
            // The walk goes straight up from {4, 10}, one row per point, so it is a single run
            // whatever the kinds of its points.
            path.push_back(Pt({4, 10 - static_cast<int>(i)}, c.train[i]));
        }
        const size_t cursor = engine::Audio::History().size();
        role->MoveByChessPointList(path, false);
        Headless::Step();
        // The order itself plays nothing yet; the clip is heard with the first frame of the walk.
        EXPECT_EQ(PlaysSince(cursor), std::vector<std::string>{c.clip}) << "on the first frame";
        // Half a second per step and half a second to spare: 2 s for three points. A sound
        // repeated on a later step would be counted.
        Headless::StepSeconds(0.5 * static_cast<double>(c.train.size()) + 0.5);
        EXPECT_EQ(PlaysSince(cursor).size(), 1u) << "once per walk";
    }
}

TEST_F(ChessRoleActorTest, ArmingTheSoundWithAnEmptyListPlaysNothing) {
    ChessRole* role = Make(ChessID::PaiZhang, {4, 11});
    const size_t cursor = engine::Audio::History().size();
    role->PlayMoveSound({});
    Headless::Step(5);
    EXPECT_TRUE(PlaysSince(cursor).empty());
    // The counter stays at zero, so no sound is left waiting for a later frame.
    EXPECT_EQ(role->_playSoundLeftTime, 0);
}

// ---- rank badge

TEST_F(ChessRoleActorTest, ShowRoleHeadTogglesBadgesExceptTheFlagsAndModelsWithout) {
    ChessRole* officer = Make(ChessID::ShiZhang, {0, 9});
    ChessRole* flag = Make(ChessID::JunQi, {1, 11});
    ChessRole* hidden = Make(ChessID::SiLing, {2, 1}, ChessSide::Enemy, true);
    ASSERT_TRUE(officer->_junXian);
    // The flag does have a badge object, so its staying hidden after the broadcast comes from the
    // kind of piece.
    ASSERT_TRUE(flag->_junXian);
    EXPECT_FALSE(hidden->_junXian) << "the neutral model has no badge";
    EXPECT_FALSE(officer->_junXian->activeSelf()) << "as in the model";

    // The broadcast calls its listeners at once, so no frame is stepped before the checks.
    EventManager::Broadcast(CustomEventType::ShowRoleHead, true);
    EXPECT_TRUE(officer->_junXian->activeSelf());
    EXPECT_FALSE(flag->_junXian->activeSelf());

    // A piece made while badges are shown keeps its model's look until the next toggle.
    ChessRole* late = Make(ChessID::TuanZhang, {3, 9});
    EXPECT_FALSE(late->_junXian->activeSelf());

    EventManager::Broadcast(CustomEventType::ShowRoleHead, false);
    EXPECT_FALSE(officer->_junXian->activeSelf());
    EXPECT_FALSE(late->_junXian->activeSelf());
    EventManager::Broadcast(CustomEventType::ShowRoleHead, true);
    EXPECT_TRUE(late->_junXian->activeSelf());
}

TEST_F(ChessRoleActorTest, ARemovedPieceStopsListening) {
    engine::Ref<ChessRole> gone = Make(ChessID::ShiZhang, {0, 9});
    ChessRole* stays = Make(ChessID::LvZhang, {1, 9});
    gone->SetDie();
    // Longer than the 2 s for which a dead officer stays in the scene.
    Headless::StepSeconds(2.1);
    ASSERT_FALSE(gone);
    // Only the remaining piece is counted; the fixture's own listener belongs to another event.
    EXPECT_EQ(EventManager::ListenerCount(CustomEventType::ShowRoleHead), 1u);
    EXPECT_NO_THROW(EventManager::Broadcast(CustomEventType::ShowRoleHead, true));
    EXPECT_TRUE(stays->_junXian->activeSelf());

    // Removes the piece without waiting for the end of a frame, so the count can be read directly
    // afterwards.
    engine::DestroyImmediate(&stays->gameObject());
    // Both registrations are gone: the chain is empty.
    EXPECT_EQ(EventManager::ListenerCount(CustomEventType::ShowRoleHead), 0u);
}

TEST_F(ChessRoleActorTest, TheBadgeTakesTheCameraRotationWhateverThePieceHeading) {
    ChessRole* role = Make(ChessID::JunZhang, {2, 9});  // turned by 180
    role->_junXian->SetActive(true);
    // Keeps the piece turning from 180 to 90 while the badge is compared, so the badge has to be
    // corrected on each frame.
    role->SetRoleFaceDir(ChessDir::Left);
    const GameObject* cam = engine::Camera::main() ? engine::Camera::main()->owner() : nullptr;
    ASSERT_NE(cam, nullptr);
    // Carries a local vector into world space by applying the rotation of the object and then of
    // each parent up to the root. Comparing rotated vectors avoids comparing Euler angles, where
    // different triples can mean the same rotation.
    auto world = [](const GameObject* o, Vector3 v) {
        for (; o != nullptr; o = o->parent())
            v = engine::RotateEuler(o->transform.localEulerAngles, v);
        return v;
    };
    // Four checks, after 13, 26, 39 and 52 frames, all within the 60 frames of the turn.
    for (int frame = 0; frame < 40; frame += 13) {
        Headless::Step(13);
        // The images of the three unit axes fix a rotation completely, so a roll about the viewing
        // direction would be noticed too.
        for (Vector3 axis : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}) {
            ExpectNear(world(role->_junXian.Get(), axis), world(cam, axis), 1e-4f,
                       engine::Format("frame {0}", frame));
        }
    }
}

}  // namespace
