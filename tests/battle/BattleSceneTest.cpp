// The battle scene loaded headless and seeded: its elements, both armies,
// and a tap on every point marker picking that very point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/MouseEvent.h"
#include "battle/MouseManager.h"
#include "engine/App.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "engine/World3D.h"
#include "scenes/Scenes.h"
#include "services/DataManager.h"
#include "services/EventManager.h"

namespace {

using engine::GameObject;

// Each test gets its own fixture object and therefore its own scene load from seed 3. The engine,
// the event listeners and DataManager are shared by the whole process, so they are reset around
// each test; board points to the instance of the latest load only.
class BattleSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::App::Reset();
        EventManager::Clear();
        // The screen size is set before the scene loads. The pixel limits and tap positions in the
        // tests below are worked out for 720 by 1280.
        engine::Screen::width = 720;
        engine::Screen::height = 1280;
        ASSERT_NO_THROW(DataManager::Instance().Init());
        RegisterScenes();
        // A failed ASSERT in here returns from LoadBattle alone, but gtest checks for fatal
        // failures after SetUp and then skips the test body, so no test runs with a null board.
        LoadBattle(3);
    }

    void TearDown() override {
        engine::App::Reset();
        EventManager::Clear();
        DataManager::Instance().Reset();
    }

    // Returns void because the ASSERT macros leave a function with a bare return. Tests may call
    // it again to replace the running scene.
    void LoadBattle(uint64_t seed) {
        // Seeding comes before the load, since the layouts are drawn while the scene starts; the
        // other way round they would depend on whatever was drawn earlier.
        engine::Random::Seed(seed);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
        engine::Headless::Step();  // the board's start-up
        // Leaving a scene destroys its board, so the pointer is fetched anew after each load and
        // one kept from before must not be used.
        board = ChessBoard::Instance();
        ASSERT_NE(board, nullptr);
        // Play starts without the pairing page, whose button lies over the board.
        if (GameObject* page = GameObject::FindGlobalOrNull("/BattleCanvas/MatePage"))
            page->SetActive(false);
    }

    // Column first, then row: Marker(2, 3) finds "/Point/Point_2_3". Gives null when the scene has
    // no such marker.
    GameObject* Marker(int x, int y) {
        return GameObject::FindGlobalOrNull(engine::Format("/Point/Point_{0}_{1}", x, y));
    }

    int CountPieces(ChessSide side) const {
        int n = 0;
        // An empty cell fails the first half of the condition, so its side is never read; each
        // match adds 1.
        for (const auto& row : board->chessRoleList) {
            for (const auto& cell : row) n += cell && cell->side == side;
        }
        return n;
    }

    ChessBoard* board = nullptr;
};

TEST_F(BattleSceneTest, SceneHoldsWhatTheBoardLooksUp) {
    EXPECT_EQ(engine::SceneManager::NameOfBuildIndex(2), "Scenes/BattleScene");
    GameObject* points = GameObject::FindGlobalOrNull("/Point");
    ASSERT_NE(points, nullptr);
    // Rows 0 to 11 of five columns, 60 markers in all. A missing one is reported by its position
    // without ending the loop.
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_NE(Marker(x, y), nullptr) << x << "," << y;
    }
    EXPECT_EQ(board->selectPointParent.Get(), points);

    GameObject* boom = GameObject::FindGlobalOrNull("/Ani_Boom2");
    ASSERT_NE(boom, nullptr);
    EXPECT_FALSE(boom->activeSelf()) << "hidden by the board";
    EXPECT_TRUE(board->planeAnimator);

    GameObject* canvas = GameObject::FindGlobalOrNull("/BattleCanvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_NE(canvas->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_EQ(board->canvas.Get(), canvas);

    EXPECT_NE(engine::Camera::main(), nullptr);
    EXPECT_NE(GameObject::FindGlobalOrNull("/MouseManager"), nullptr);
    // The tap tests start from this state: a tap on the board has an effect only while the state
    // is Ready and the round belongs to Self.
    EXPECT_EQ(ChessBoard::state, GameState::Ready);
    EXPECT_EQ(board->roundSide, ChessSide::Self);
    EXPECT_FALSE(board->isRoundRunning);
}

// Each half has 6 rows of 5 points, 30 in all, of which 5 are safe camps. With 25 pieces a side
// and none in a camp, the remaining points must all be filled.
TEST_F(BattleSceneTest, BothArmiesArePlacedFromTheLayoutTable) {
    EXPECT_EQ(CountPieces(ChessSide::Self), 25);
    EXPECT_EQ(CountPieces(ChessSide::Enemy), 25);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 5; ++x) {
            // The role list is indexed row first, [y][x], while positions are written {x, y};
            // swapping them would run past the five columns.
            const ChessRole* role =
                board->chessRoleList[static_cast<size_t>(y)][static_cast<size_t>(x)].Get();
            const ChessPoint* point = board->GetChessPointByPos({x, y});
            // Layouts leave the safe camps empty.
            if (point->isShellPoint) {
                EXPECT_EQ(role, nullptr) << x << "," << y;
            }
            if (role == nullptr) continue;
            // Rows 0 to 5 are the opponent's half and rows 6 to 11 the player's. Only the
            // opponent's pieces start hidden.
            EXPECT_EQ(role->side, y <= 5 ? ChessSide::Enemy : ChessSide::Self);
            EXPECT_EQ(role->isHide, y <= 5);
            EXPECT_EQ(role->point, point);
        }
    }
    // These are fatal checks because the next two lines read through both flags.
    ASSERT_TRUE(board->selfFlag);
    ASSERT_TRUE(board->enemyFlag);
    // isCampPoint marks the headquarters, two on each back row, and not the safe camps, which are
    // isShellPoint.
    EXPECT_TRUE(board->selfFlag->point->isCampPoint);
    EXPECT_TRUE(board->enemyFlag->point->isCampPoint);
}

// Covers one direction only: the same seed gives the same layouts. It does not ask that different
// seeds give different ones.
TEST_F(BattleSceneTest, TheSeedDecidesTheLayouts) {
    // Writes the piece ids row by row, with a dot for an empty cell. The comma keeps neighbours
    // apart, so 1 then 12 cannot read the same as 11 then 2. The board is read through the fixture
    // at each call, so after a reload the snapshot shows the new one.
    auto snapshot = [&] {
        std::string s;
        for (const auto& row : board->chessRoleList) {
            for (const auto& cell : row)
                s += cell ? std::to_string(static_cast<int>(cell->id)) + "," : ".,";
        }
        return s;
    };
    const std::string first = snapshot();
    // Loading with the same number restarts the random sequence; without that the second load
    // would go on from where the first one stopped.
    LoadBattle(3);
    EXPECT_EQ(snapshot(), first);
}

// Picking accepts a position up to 1 unit from a marker in both x and z. Markers 2 units apart on
// either axis can therefore share no more than the border between them.
TEST_F(BattleSceneTest, MarkersAreFarEnoughApartForThePickTolerance) {
    std::vector<engine::Vector3> positions;
    for (const auto& row : board->chessPointList) {
        for (const auto& point : row) positions.push_back(point->vec3);
    }
    // Starting j at i + 1 compares each pair once and never a point with itself: 60 points give 60
    // * 59 / 2 = 1770 pairs.
    for (size_t i = 0; i < positions.size(); ++i) {
        for (size_t j = i + 1; j < positions.size(); ++j) {
            const float dx = std::abs(positions[i].x - positions[j].x);
            const float dz = std::abs(positions[i].z - positions[j].z);
            // One axis is enough. Neighbours in a row have the same z and are told apart by x
            // alone.
            EXPECT_TRUE(dx >= 2.0f || dz >= 2.0f) << i << " and " << j;
        }
    }
}

TEST_F(BattleSceneTest, CameraShowsTheWholeBoardUpright) {
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 5; ++x) {
            const engine::Vector3 screen =
                camera->WorldToScreenPoint(board->GetChessPointByPos({x, y})->vec3);
            // A positive depth means the point lies in front of the camera; without it the pixel
            // position would say nothing about being visible.
            EXPECT_GT(screen.z, 0.0f);
            // The limits keep 40 pixels free at the left and right (720 - 40 = 680) and 80 at the
            // top and bottom (1280 - 80 = 1200).
            EXPECT_GT(screen.x, 40.0f) << x << "," << y;
            EXPECT_LT(screen.x, 680.0f) << x << "," << y;
            EXPECT_GT(screen.y, 80.0f) << x << "," << y;
            EXPECT_LT(screen.y, 1200.0f) << x << "," << y;
        }
    }
    auto at = [&](int x, int y) {
        return camera->WorldToScreenPoint(board->GetChessPointByPos({x, y})->vec3);
    };
    // Screen y grows downward, so the smaller value is the higher place on the screen.
    EXPECT_LT(at(2, 0).y, at(2, 11).y) << "the opponent's back row at the top";
    EXPECT_LT(at(0, 6).x, at(4, 6).x) << "column 0 on the left";
    // Gentle perspective: the far row is narrower, but not by much.
    const float far = at(4, 0).x - at(0, 0).x;
    const float near = at(4, 11).x - at(0, 11).x;
    EXPECT_LT(far, near);
    // With a near row 500 pixels wide, the far row has to come out between 300 and 500.
    EXPECT_GT(far, 0.6f * near);
}

TEST_F(BattleSceneTest, TappingEachMarkerPicksItsPoint) {
    // What the tap ray picks, seen from a listener after the board's own.
    const ChessPoint* picked = nullptr;
    bool hit = false;
    // Repeats the pick from the outside: a camera ray through the mouse position, the point where
    // it meets the scene, then the graph's lookup of that point. The callback writes to locals of
    // this test, and clearing the EventManager between tests drops it.
    EventManager::AddListener(MouseEvent::Mouse_Click, CallBack<void>(&picked, [&] {
                                  engine::RaycastHit h;
                                  const engine::Ray ray = engine::Camera::main()->ScreenPointToRay(
                                      engine::Input::mousePosition());
                                  hit = engine::Physics::Raycast(ray, h);
                                  picked = hit ? board->graph.GetHitChessPoint(h.point) : nullptr;
                              }));
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(engine::Format("Point_{0}_{1}", x, y));
            // Cleared before each tap, so that a tap which raises no click fails below and does
            // not pass on the previous marker's point.
            picked = nullptr;
            // No reach on show, so a tap selects or drops and never starts a move.
            board->canReachPointList.clear();
            // Remembers where the log stands, so the checks below see only the lines written by
            // this tap.
            const size_t cursor = engine::Log::Count();
            ASSERT_TRUE(engine::Headless::TapWorld(Marker(x, y)->WorldPosition()));
            ASSERT_TRUE(hit) << "the tap ray hits the board";
            ASSERT_NE(picked, nullptr);
            EXPECT_TRUE(picked->pos.IsEqual({x, y})) << picked->pos.x << "," << picked->pos.y;
            EXPECT_TRUE(engine::Log::ContainsSince(cursor, "mousedown"));
            EXPECT_TRUE(engine::Log::ContainsSince(cursor, "mouseup"));
            const ChessRole* occupant = board->GetChessRoleOnPoint(picked);
            // The player's own JunQi and DiLei cannot be selected, and a tap on them logs no board
            // point. The side matters: the opponent's pieces with the same ids do log it.
            const bool unselectable =
                occupant && occupant->side == ChessSide::Self &&
                (occupant->id == ChessID::JunQi || occupant->id == ChessID::DiLei);
            // Checks both ways: the line must appear for empty points, opponent pieces and
            // selectable pieces, and must be absent for the two kinds above.
            EXPECT_EQ(engine::Log::ContainsSince(cursor,
                                                 engine::Format("点击了棋盘点x:{0} y:{1} ", x, y)),
                      !unselectable);
        }
    }
}

// The tiles stand up from the board and lean back, so the board plane under
// a tile's face belongs to other points; a tap must pick what is drawn. The
// face of every tile of the opening, through the camera: its centre and a
// spot just inside each of its four edges.
TEST_F(BattleSceneTest, TappingAnywhereOnATilePicksItsPoint) {
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // Counted so that the test cannot pass by skipping cells: the opening has 25 tiles on each
    // side, 50 in all.
    int tiles = 0;
    for (const auto& row : board->chessRoleList) {
        for (const auto& cell : row) {
            if (!cell) continue;
            const GameObject* face = cell->gameObject().FindOrNull("Role/Role");
            ASSERT_NE(face, nullptr);
            const auto* renderer = face->GetComponent<engine::MeshRenderer>();
            ASSERT_NE(renderer, nullptr);
            // The face is centred on its local origin, so it reaches half its size to each side.
            const float hx = renderer->size.x / 2;
            const float hy = renderer->size.y / 2;
            // Takes a spot in the face's own coordinates through the world to pixels, so the
            // tile's lean and the camera's perspective are both included.
            auto screen = [&](float u, float v) {
                const engine::Vector3 p = camera->WorldToScreenPoint(face->LocalToWorld({u, v, 0}));
                return engine::Vector2{p.x, p.y};
            };
            const engine::Vector2 centre = screen(0, 0);
            struct Spot {
                const char* name;
                engine::Vector2 at;
            };
            // 3 pixels in from the middle of each edge, toward the centre.
            auto inside = [&](engine::Vector2 edge) {
                // The vector to the centre, cut to length 1 and then stretched to 3 pixels. With
                // the centre at (100, 100) and an edge at (100, 80), the distance is 20 and the
                // result is (100, 83).
                const engine::Vector2 d{centre.x - edge.x, centre.y - edge.y};
                const float len = std::hypot(d.x, d.y);
                return engine::Vector2{edge.x + d.x / len * 3, edge.y + d.y / len * 3};
            };
            const Spot spots[] = {{"centre", centre},
                                  {"top", inside(screen(0, hy))},
                                  {"bottom", inside(screen(0, -hy))},
                                  {"left", inside(screen(-hx, 0))},
                                  {"right", inside(screen(hx, 0))}};
            for (const Spot& spot : spots) {
                // PickChessPoint reports through its return value and this pointer; it starts as
                // null so that both can be checked.
                ChessPoint* picked = nullptr;
                ASSERT_TRUE(board->PickChessPoint(spot.at, picked));
                ASSERT_NE(picked, nullptr) << spot.name << " of the tile on " << cell->point->pos.x
                                           << "," << cell->point->pos.y;
                EXPECT_TRUE(picked->pos.IsEqual(cell->point->pos))
                    << spot.name << " of the tile on " << cell->point->pos.x << ","
                    << cell->point->pos.y << " picked " << picked->pos.x << "," << picked->pos.y;
            }
            ++tiles;
        }
    }
    EXPECT_EQ(tiles, 50);

    // And through a real tap: the centre of a player's tile selects that piece.
    for (const auto& row : board->chessRoleList) {
        for (const auto& cell : row) {
            if (!cell || cell->side != ChessSide::Self || cell->id == ChessID::JunQi ||
                cell->id == ChessID::DiLei) {
                continue;
            }
            const GameObject* face = cell->gameObject().FindOrNull("Role/Role");
            // The pixel is worked out once, while the piece lies flat on its point. The second tap
            // goes to the same pixel, although the selected piece may have been lifted by then.
            const engine::Vector3 c = camera->WorldToScreenPoint(face->LocalToWorld({0, 0, 0}));
            board->canReachPointList.clear();
            engine::Headless::TapPixel(c.x, c.y);
            ASSERT_TRUE(board->selectRole) << cell->point->pos.x << "," << cell->point->pos.y;
            EXPECT_EQ(board->selectRole.Get(), cell.Get());
            // Tapping it again puts it down.
            engine::Headless::TapPixel(c.x, c.y);
            // Leaves nothing selected, so the next piece's first tap again selects and does not
            // act on an earlier choice.
            EXPECT_FALSE(board->selectRole);
        }
    }
}

// A piece lifted on the opponent's back row (the farthest from the camera,
// just under the header) is seen whole, with its selection glow.
TEST_F(BattleSceneTest, ALiftedPieceOnTheFarRowClearsTheHeader) {
    const GameObject* header = GameObject::FindGlobalOrNull("/BattleCanvas/GamePage/Header");
    ASSERT_NE(header, nullptr);
    // The header's lower edge, y plus height in reference units, is converted to pixels because
    // the tile is measured in pixels too.
    const float headerBottom =
        engine::Screen::ReferenceToPixel({0, header->ReferenceRect().y + header->ReferenceRect().h})
            .y;
    const engine::Camera* camera = engine::Camera::main();
    for (const auto& cell : board->chessRoleList.front()) {
        if (!cell) continue;
        const GameObject* face = cell->gameObject().FindOrNull("Role/Role");
        const auto* renderer = face->GetComponent<engine::MeshRenderer>();
        // The top edge, raised as "Up" raises it, and the glow a quarter
        // beyond the face as the outline draws it.
        const float hy = renderer->size.y / 2;
        // Added after LocalToWorld, so it raises the tile straight up in world units and not along
        // its leaning face.
        const engine::Vector3 lift{0, 0.5f, 0};
        const float top = camera->WorldToScreenPoint(face->LocalToWorld({0, hy, 0}) + lift).y;
        const float bottom = camera->WorldToScreenPoint(face->LocalToWorld({0, -hy, 0}) + lift).y;
        // The glow adds an eighth of the tile's height above it. With top at 200 and bottom at
        // 280, it reaches 200 - 80 * 0.125 = 190, which must still be below the header, that is, a
        // greater y.
        EXPECT_GT(top - (bottom - top) * 0.125f, headerBottom)
            << "the tile on " << cell->point->pos.x << ",0 reaches under the header";
    }
}

TEST_F(BattleSceneTest, ATapBesideTheBoardPicksNothing) {
    const size_t cursor = engine::Log::Count();
    // Pixel 4 lies outside the 40 pixel side margin that the camera test keeps free of points; 640
    // is half the screen height.
    engine::Headless::TapPixel(4, 640);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "mouseclick"));
    EXPECT_FALSE(engine::Log::ContainsSince(cursor, "点击了棋盘点"));
}

TEST_F(BattleSceneTest, TapsAreIgnoredWhileTheBoardIsNotPlayable) {
    // The click line shows that the tap did get through the input code, so the missing board line
    // is the board's own refusal. Point (2, 3) is a safe camp, empty at the opening, and would log
    // a tap in normal play.
    for (GameState s : {GameState::Pause, GameState::End, GameState::None}) {
        ChessBoard::state = s;
        const size_t cursor = engine::Log::Count();
        engine::Headless::TapWorld(Marker(2, 3)->WorldPosition());
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, "mouseclick"));
        EXPECT_FALSE(engine::Log::ContainsSince(cursor, "点击了棋盘点")) << ToString(s);
    }
    // Ready again, so the opponent's round is the only thing left that can stop the tap.
    ChessBoard::state = GameState::Ready;
    board->roundSide = ChessSide::Enemy;
    const size_t cursor = engine::Log::Count();
    engine::Headless::TapWorld(Marker(2, 3)->WorldPosition());
    EXPECT_FALSE(engine::Log::ContainsSince(cursor, "点击了棋盘点"));
}

TEST_F(BattleSceneTest, LeavingAndReenteringGivesAFreshBoardListeningOnce) {
    // Refs are used because they turn false once their object is destroyed, which a raw pointer
    // cannot show.
    engine::Ref<ChessBoard> first = board;
    engine::Ref<MouseManager> firstMouse = MouseManager::Instance();
    // An empty scene, so loading it does nothing but tear down the battle.
    engine::SceneManager::Register("Test/Elsewhere", [](engine::Scene&) {});
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Test/Elsewhere"));
    EXPECT_FALSE(first);
    EXPECT_FALSE(firstMouse);
    EXPECT_EQ(ChessBoard::Instance(), nullptr);
    EXPECT_EQ(ChessBoard::state, GameState::Ready) << "the match state outlives the board";

    LoadBattle(5);
    EXPECT_EQ(CountPieces(ChessSide::Self), 25);
    const size_t cursor = engine::Log::Count();
    engine::Headless::TapWorld(Marker(2, 3)->WorldPosition());
    // Counts lines and does not just look for one: a listener left over from the first board would
    // show up as a second line for the same tap.
    int lines = 0;
    for (const std::string& line : engine::Log::Since(cursor))
        lines += line.find("点击了棋盘点x:2 y:3") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
