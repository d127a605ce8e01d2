// What the turn marks show, read off a board arranged by hand: the sign of a
// fallen flag, the turn label and a tap in the opponent's turn.
#include <gtest/gtest.h>

#include <vector>

#include "battle/ChessBoard.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/World3D.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "tests/battle/SkillBoardFixture.h"
#include "ui/battle/TurnMarks.h"

namespace {

using engine::GameObject;
using engine::Headless;
using ID = ChessID;
constexpr ChessSide S = ChessSide::Self;
constexpr ChessSide E = ChessSide::Enemy;

class TurnMarksTest : public skilltest::SkillBoardTest {
protected:
    static bool Shown(const char* path) {
        GameObject* o = GameObject::FindGlobalOrNull(path);
        return o && o->activeInHierarchy();
    }
    static std::string TextAt(const char* path) {
        GameObject* o = GameObject::FindGlobalOrNull(path);
        auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
};

TEST_F(TurnMarksTest, TheFallenFlagIsSignedUntilTheMatchEnds) {
    Arrange({{ID::PaiZhang, S, 0, 7},
             {ID::JunQi, S, 1, 11},
             {ID::PaiZhang, E, 2, 2},
             {ID::JunQi, E, 1, 0}});
    Headless::Step(2);
    EXPECT_FALSE(Shown("/TurnMarks/FlagTaken")) << "the opponent's flag stands";
    Arrange({{ID::PaiZhang, S, 0, 7}, {ID::JunQi, S, 1, 11}, {ID::PaiZhang, E, 2, 2}});
    Headless::Step(2);
    EXPECT_TRUE(Shown("/TurnMarks/FlagTaken"));
    EXPECT_EQ(TextAt("/TurnMarks/FlagTaken/Text"), "夺旗成功");
    ChessBoard::state = GameState::End;
    Headless::Step(2);
    EXPECT_FALSE(Shown("/TurnMarks/FlagTaken")) << "the result page takes over";
}

TEST_F(TurnMarksTest, TheLabelFollowsTheTurnAndATapInTheOpponentsTurnAnswers) {
    Arrange({{ID::PaiZhang, S, 0, 7},
             {ID::JunQi, S, 1, 11},
             {ID::PaiZhang, E, 2, 2},
             {ID::JunQi, E, 1, 0}});
    board->roundSide = S;
    Headless::Step(2);
    EXPECT_EQ(TextAt("/TurnMarks/Banner/Text"), TurnMarks::kYourTurn);
    // A tap during the player's own turn is the board's: no hint.
    const size_t cursor = engine::Log::Count();
    Headless::TapPixel(360, 700);
    EXPECT_FALSE(engine::Log::ContainsSince(cursor, "对手回合中点击了棋盘"));
    board->roundSide = E;
    Headless::Step(2);
    EXPECT_EQ(TextAt("/TurnMarks/Banner/Text"), TurnMarks::kTheirTurn);
    Headless::StepSeconds(1.2);
    EXPECT_FALSE(Shown("/TurnMarks/Notice")) << "the change of turn was said for a moment";
    Headless::TapPixel(360, 700);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "对手回合中点击了棋盘"));
    EXPECT_TRUE(Shown("/TurnMarks/Notice"));
    EXPECT_EQ(TextAt("/TurnMarks/Notice/Text"), TurnMarks::kWaitHint);
}

// The turn notice and a skill's caption share the mountain band: a caption
// that comes up while the notice shows takes it.
TEST_F(TurnMarksTest, ASkillsCaptionTakesTheBandFromTheTurnNotice) {
    Arrange({{ID::TuanZhang, S, 1, 0},
             {ID::GongBing, S, 4, 7},
             {ID::JunQi, S, 1, 11},
             {ID::PaiZhang, E, 2, 2},
             {ID::JunQi, E, 3, 0}});
    board->roundSide = E;
    Headless::Step(2);
    ASSERT_TRUE(Shown("/TurnMarks/Notice"));
    EventManager::Broadcast(CustomEventType::StartMeiRenGongXin, std::vector<ChessRole*>{At(1, 0)});
    Headless::Step(2);
    EXPECT_FALSE(Shown("/TurnMarks/Notice"));
    EXPECT_EQ(TextAt("/TurnMarks/Banner/Text"), TurnMarks::kTheirTurn) << "the label stays";
}

// The reach ring sits on its point wherever the camera or the window puts
// the board: a moved camera or a resized window moves it, and going back
// brings it back.
TEST_F(TurnMarksTest, TheReachRingFollowsTheCameraAndTheWindow) {
    Arrange({{ID::PaiZhang, S, 0, 7},
             {ID::JunQi, S, 1, 11},
             {ID::PaiZhang, E, 2, 2},
             {ID::JunQi, E, 1, 0}});
    board->roundSide = S;
    board->selectRole = engine::Ref<ChessRole>(At(0, 7));
    board->canReachPointList = {P(0, 6)};
    const auto ring = [] {
        GameObject* dot = GameObject::FindGlobalOrNull("/TurnMarks/Reach/Dot");
        EXPECT_TRUE(dot && dot->activeSelf());
        return dot ? dot->rect().anchoredPosition : engine::Vector2{};
    };
    Headless::Step(1);
    const engine::Vector2 first = ring();
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    camera->gameObject().transform.localPosition.x += 0.5f;
    Headless::Step(1);
    EXPECT_NE(ring(), first) << "the camera moved";
    camera->gameObject().transform.localPosition.x -= 0.5f;
    Headless::Step(1);
    EXPECT_EQ(ring(), first);
    const int width = engine::Screen::width;
    engine::Screen::width = width / 2;
    Headless::Step(1);
    EXPECT_NE(ring(), first) << "the window is narrower";
    engine::Screen::width = width;
    Headless::Step(1);
    EXPECT_EQ(ring(), first);
}

}  // namespace
