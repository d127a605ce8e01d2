// A tap on a button of the battle screen stays with the screen: the board
// point under the button is not also tapped.
#include <gtest/gtest.h>

#include "battle/ChessBoard.h"
#include "engine/App.h"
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

class ScreenTapTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::App::Reset();
        EventManager::Clear();
        engine::Screen::width = 720;
        engine::Screen::height = 1280;
        ASSERT_NO_THROW(DataManager::Instance().Init());
        RegisterScenes();
        engine::Random::Seed(3);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
        engine::Headless::Step();
        board = ChessBoard::Instance();
        ASSERT_NE(board, nullptr);
    }
    void TearDown() override {
        engine::App::Reset();
        EventManager::Clear();
        DataManager::Instance().Reset();
    }
    ChessBoard* board = nullptr;
};

}  // namespace

TEST_F(ScreenTapTest, ButtonOverTheBoardDoesNotAlsoTapThePointBeneath) {
    // Start the match; the trial offer covers the board (paused).
    GameObject* sure = GameObject::FindGlobalOrNull("/BattleCanvas/MatePage/Sure");
    ASSERT_NE(sure, nullptr);
    engine::Headless::Tap(*sure);
    engine::Headless::StepSeconds(1);
    ASSERT_EQ(ChessBoard::state, GameState::Pause);
    GameObject* decline = GameObject::FindGlobalOrNull("/BattleCanvas/SkillTrypage/Frame/Close");
    ASSERT_NE(decline, nullptr);
    ASSERT_TRUE(decline->activeInHierarchy());

    // Declining resumes play in the very frame of the tap; the board point under
    // the button must not take that tap too.
    engine::Vector2 centre = engine::Screen::ReferenceToPixel(decline->ReferenceRect().Center());
    engine::Ray ray = engine::Camera::main()->ScreenPointToRay(centre);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(ray, hit, 10000));
    ChessPoint* beneath = board->graph.GetHitChessPoint(hit.point);
    ASSERT_NE(beneath, nullptr) << "the button should lie over a board point";

    size_t cursor = engine::Log::Count();
    engine::Headless::Tap(*decline);
    EXPECT_EQ(ChessBoard::state, GameState::Ready);
    EXPECT_FALSE(board->selectRole)
        << "the tap reached the board at (" << beneath->pos.x << ", " << beneath->pos.y << ")";
    EXPECT_FALSE(engine::Log::ContainsSince(cursor, "点击了棋盘点"));
}
