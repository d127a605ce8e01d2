// The rules page on the main screen and in the battle: it opens from both,
// shows every skill of the table with its highest level, scrolls and closes;
// its small boards light what the rules let a piece reach.
#include <gtest/gtest.h>

#include <string>

#include "battle/rules/BoardGraph.h"
#include "engine/App.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "services/DataManager.h"
#include "tests/GameWorld.h"
#include "tests/ScreenProbe.h"
#include "ui/main/UiRulesPage.h"

using engine::GameObject;
using engine::Headless;
using screenprobe::Find;
using screenprobe::Open;
using screenprobe::Shown;
using screenprobe::TextAt;

class RulesPageTest : public ::testing::Test {
protected:
    void SetUp() override { gameworld::Begin({2026, 5, 4, 10, 0, 0}); }
    void TearDown() override { gameworld::End(); }

    static void Load(const char* scene) {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(scene));
        Headless::Step();
    }
    static void Tap(const std::string& path) {
        GameObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        Headless::Tap(*o);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Headless::Step();
    }
};

TEST(RulesPageText, EverySkillLineNamesItsLevelsAndLeavesNoPlaceholder) {
    struct Case {
        const char* name;
        const char* desc;
        int maxLevel;
        const char* expected;
    };
    const Case cases[] = {
        {"照明弹", "随机照亮敌方{0}枚棋子。", 8,
         "照明弹（Lv.1–8）：随机照亮敌方L枚棋子。（L 即等级：Lv.1 为 1，满级 Lv.8 为 8）"},
        {"甲", "{0}与{0}", 1, "甲（Lv.1–1）：L与L（L 即等级：Lv.1 为 1，满级 Lv.1 为 1）"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiRulesPage::SkillLine(c.name, c.desc, c.maxLevel), c.expected);
}

TEST_F(RulesPageTest, OpensFromTheMainScreenWithTheSkillTableAndClosesAgain) {
    Load("Scenes/MainScene");
    const std::string page = "/MainCanvas/RulesPage";
    EXPECT_FALSE(Shown(page));
    Tap("/MainCanvas/MainPage/Extras/Rules");
    Frames(20);
    EXPECT_TRUE(Open(page));
    const auto& skills = DataManager::Instance().skillDataList;
    ASSERT_EQ(skills.size(), 8u);
    for (std::size_t i = 0; i < skills.size(); ++i)
        EXPECT_EQ(TextAt(page + "/Frame/Body/Content/Skill" + std::to_string(i) + "/Text"),
                  UiRulesPage::SkillLine(skills[i].name, skills[i].desc, skills[i].maxLevel));

    // A drag scrolls the column; the next opening starts at the top again.
    auto* list = Find(page + "/Frame/Body")->GetComponent<engine::ScrollList>();
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->ContentHeight(), Find(page + "/Frame/Body")->ReferenceRect().h);
    Headless::Press(360, 1000);
    Headless::Move(360, 600);
    Headless::Move(360, 300);
    Headless::Release(360, 300);
    Frames(2);
    EXPECT_GT(list->scrollOffset, 0);

    Tap(page + "/Frame/Close");
    Frames(20);
    EXPECT_FALSE(Shown(page));
    // Taps reach the main page again.
    EXPECT_EQ(engine::EventSystem::HitTest(
                  Find("/MainCanvas/MainPage/FrameStart/Start")->ReferenceRect().Center()),
              Find("/MainCanvas/MainPage/FrameStart/Start"));
    Tap("/MainCanvas/MainPage/Extras/Rules");
    Frames(20);
    EXPECT_EQ(list->scrollOffset, 0);
}

TEST_F(RulesPageTest, TheRailwayPictureLightsWhatTheRulesLetEachPieceReach) {
    Load("Scenes/MainScene");
    const std::string figure = "/MainCanvas/RulesPage/Frame/Body/Content/RoadFigure/";
    // Both stand on (2,10): the engineer turns onto the side railways, the
    // regiment commander runs straight along row 10 only.
    const int corner = rules::IndexOf(0, 9);
    const int straight = rules::IndexOf(0, 10);
    EXPECT_NE(Find(figure + "Board0/Lit" + std::to_string(corner)), nullptr);
    EXPECT_EQ(Find(figure + "Board1/Lit" + std::to_string(corner)), nullptr);
    EXPECT_NE(Find(figure + "Board1/Lit" + std::to_string(straight)), nullptr);
    // The safe camp next to the division commander holds a piece it cannot attack.
    const std::string camp = "/MainCanvas/RulesPage/Frame/Body/Content/CampFigure/Board/";
    EXPECT_NE(Find(camp + "Piece" + std::to_string(rules::IndexOf(1, 4))), nullptr);
    EXPECT_EQ(Find(camp + "Lit" + std::to_string(rules::IndexOf(1, 4))), nullptr);
    EXPECT_NE(Find(camp + "Lit" + std::to_string(rules::IndexOf(2, 4))), nullptr);
}

TEST_F(RulesPageTest, TheBattleTipLeadsOnToTheWholeRulesWithoutTouchingTheMatch) {
    Load("Scenes/BattleScene");
    Tap("/BattleCanvas/MatePage/Sure");
    Frames(30);
    Tap("/BattleCanvas/SkillTrypage/Frame/Close");
    Frames(30);
    Tap("/BattleCanvas/GamePage/Tip");
    EXPECT_TRUE(Shown("/BattleCanvas/GamePage/FrameTip"));
    Tap("/BattleCanvas/GamePage/FrameTip/More");
    Frames(20);
    EXPECT_TRUE(Open("/BattleCanvas/RulesPage"));
    Tap("/BattleCanvas/RulesPage/Frame/Close");
    Frames(20);
    EXPECT_FALSE(Shown("/BattleCanvas/RulesPage"));
    // The tip frame keeps its toggle.
    Tap("/BattleCanvas/GamePage/Tip");
    EXPECT_FALSE(Shown("/BattleCanvas/GamePage/FrameTip"));
}
