// The skill announcement says whose skill it is, in that side's colour.
#include <gtest/gtest.h>

#include "battle/BattleFx.h"
#include "battle/ChessBoard.h"
#include "engine/App.h"
#include "engine/Scene.h"
#include "tests/GameWorld.h"
#include "ui/battle/BattleCanvas.h"
#include "ui/battle/UiSkillPlayPage.h"

// Loads the battle scene, plays one skill for each side in turn, and checks that the
// announcement's text and colour follow the side whose round it is.
TEST(SkillAnnounce, SaysWhoseSkillItIsInThatSidesColour) {
    gameworld::Begin();
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
    engine::Headless::Step();
    ChessBoard* board = ChessBoard::Instance();
    BattleCanvas* canvas = BattleCanvas::Instance();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->uiSkillPlayPage(), nullptr);
    engine::Text* who = canvas->uiSkillPlayPage()->m_Who.Get();
    ASSERT_NE(who, nullptr);
    for (auto [side, text] :
         {std::pair{ChessSide::Enemy, "对手发动"}, std::pair{ChessSide::Self, "我方发动"}}) {
        // SkillPlay receives only the skill, so the side must be set on the board before the call.
        board->roundSide = side;
        canvas->SkillPlay(static_cast<int>(SkillType::ShaHuangZhaDan));
        EXPECT_EQ(who->text, text);
        EXPECT_EQ(who->color, BattleFx::ColorOf(side));
        // If both sides had one colour, the check above would pass without telling them apart.
        EXPECT_NE(BattleFx::ColorOf(side),
                  BattleFx::ColorOf(side == ChessSide::Self ? ChessSide::Enemy : ChessSide::Self));
    }
    gameworld::End();
}
