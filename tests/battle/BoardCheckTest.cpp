// The soak's check of a board: the grid and the actors against the state, and
// no live piece of the active scene outside the grid, an inactive one or one
// deep in another tree included; pieces that are dying or of another scene
// are no fault.
#include <gtest/gtest.h>

#include "playtest/BoardCheck.h"
#include "tests/battle/SkillBoardFixture.h"

namespace {

using engine::GameObject;
using ID = ChessID;
constexpr ChessSide S = ChessSide::Self;
constexpr ChessSide E = ChessSide::Enemy;

class BoardCheckTest : public skilltest::SkillBoardTest {
protected:
    void SetUp() override {
        SkillBoardTest::SetUp();
        Arrange({{ID::PaiZhang, S, 0, 7},
                 {ID::JunQi, S, 1, 11},
                 {ID::PaiZhang, E, 2, 2},
                 {ID::JunQi, E, 1, 0}});
        Headless::Step(2);
    }
    // A piece made as the board makes them, left out of the grid.
    ChessRole* Stray() {
        return ChessBoard::PlaceChessRoleOnChessPoint(ID::GongBing, S, P(3, 8), false);
    }
};

TEST_F(BoardCheckTest, APieceOutsideTheGridIsFoundWhereverItStands) {
    EXPECT_EQ(playtest::CheckBoard(*board), "");
    struct Case {
        const char* where;
        void (*place)(ChessRole&, GameObject& holder);
    };
    const Case cases[] = {
        {"as it was made", [](ChessRole&, GameObject&) {}},
        {"switched off", [](ChessRole& r, GameObject&) { r.gameObject().SetActive(false); }},
        {"under a switched-off holder",
         [](ChessRole& r, GameObject& holder) {
             r.gameObject().SetParent(&holder);
             holder.SetActive(false);
         }},
    };
    for (const Case& c : cases) {
        GameObject& holder = engine::SceneManager::Active().CreateObject("Holder");
        ChessRole* stray = Stray();
        ASSERT_NE(stray, nullptr);
        c.place(*stray, holder);
        EXPECT_NE(playtest::CheckBoard(*board).find("is not in the grid"), std::string::npos)
            << c.where;
        engine::DestroyImmediate(&stray->gameObject());
        engine::DestroyImmediate(&holder);
        EXPECT_EQ(playtest::CheckBoard(*board), "") << c.where;
    }
}

TEST_F(BoardCheckTest, ADyingPieceOrOneOfAnotherSceneIsNoFault) {
    ChessRole* dying = Stray();
    ASSERT_NE(dying, nullptr);
    dying->isDie = true;
    EXPECT_EQ(playtest::CheckBoard(*board), "");
    ChessRole* kept = Stray();
    ASSERT_NE(kept, nullptr);
    kept->gameObject().DontDestroyOnLoad();
    EXPECT_EQ(playtest::CheckBoard(*board), "");
    engine::DestroyImmediate(&kept->gameObject());
}

}  // namespace
