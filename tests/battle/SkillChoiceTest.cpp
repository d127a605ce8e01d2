// The skill phase awaits the page's choice: the pick of the choice page and
// the end of the opponent's announcement reach the turn as an awaited result,
// are carried out once and raised as "UseSkill" once for the other listeners;
// a "UseSkill" from elsewhere is still carried out; a page nobody awaits
// raises "UseSkill" itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleScreen.h"
#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"
#include "battle/rules/MatchRecord.h"
#include "engine/App.h"
#include "engine/Format.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "tests/GameWorld.h"
#include "tests/ScreenProbe.h"
#include "tests/battle/BoardArrange.h"
#include "ui/battle/BattleCanvas.h"
#include "ui/battle/UiSelectSkillPage.h"

using boardtest::E;
using boardtest::ID;
using boardtest::S;
using engine::GameObject;
using engine::Headless;
using screenprobe::Open;

namespace {

constexpr const char* kChoicePage = "/BattleCanvas/SelectSkillPage";

// Runs the skill phase on the loaded battle scene with its real screen, so the page and the
// announcement are the ones the match uses. Two tallies are compared: heard holds the "UseSkill"
// events a listener receives, while SkillsOf counts the skills entered in the match record.
class SkillChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameworld::Begin();
        engine::Random::Seed(5);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
        Headless::Step();
        board = ChessBoard::Instance();
        ASSERT_NE(board, nullptr);
        // The board is played through taps on its point markers, so the pairing page is put away
        // before the first one.
        if (GameObject* page = GameObject::FindGlobalOrNull("/BattleCanvas/MatePage"))
            page->SetActive(false);
        ChessBoard::state = GameState::Ready;
        // Both sides keep a piece that can always move, so the match goes on.
        boardtest::Arrange(*board, {{ID::JunQi, E, 1, 0},
                                    {ID::PaiZhang, E, 0, 2},
                                    {ID::JunQi, S, 1, 11},
                                    {ID::PaiZhang, S, 4, 8}});
        // The side is read from the board at the moment of the event, since the event itself
        // carries only the skill id. A skill raised after the turn had changed hands would
        // therefore show up under the wrong side.
        EventManager::AddListener(CustomEventType::UseSkill, CallBack<int>(this, [this](int id) {
                                      heard.push_back({id, board->roundSide});
                                  }));
    }
    void TearDown() override { gameworld::End(); }

    void Tap(int x, int y) {
        GameObject* marker =
            GameObject::FindGlobalOrNull(engine::Format("/Point/Point_{0}_{1}", x, y));
        ASSERT_NE(marker, nullptr);
        ASSERT_TRUE(Headless::TapWorld(marker->WorldPosition()));
    }

    // Counts from the match record and not from the events, so a skill carried out twice but
    // raised once, or the reverse, is told apart.
    int SkillsOf(ChessSide side) const {
        int n = 0;
        for (const rules::MatchEvent& e : board->Flow().Record().events)
            n += e.kind == rules::MatchEvent::Kind::Skill && e.side == side;
        return n;
    }

    struct Heard {
        int id;
        ChessSide side;
    };
    ChessBoard* board = nullptr;
    std::vector<Heard> heard;
};

TEST_F(SkillChoiceTest, ThePicksOfBothSidesAreCarriedOutOnceAndHeardOnceByTheOthers) {
    Tap(4, 8);
    Tap(4, 7);
    ASSERT_TRUE(Headless::StepUntil([] { return Open(kChoicePage); }, 300));
    UiSelectSkillPage* page = BattleCanvas::Instance()->uiSelectSkillPage();
    // The offered id is read before the pick, so the later comparison does not depend on what the
    // page holds once it has been answered.
    const int picked = page->skillId1;
    const double at = engine::Time::time();
    page->SelectSkill1(1);
    ASSERT_TRUE(Headless::StepUntil([&] { return !heard.empty(); }, 120));
    // The skill is due 0.8 s after the pick; the tolerance is one frame step, because the time is
    // only looked at between frames.
    EXPECT_NEAR(engine::Time::time() - at, 0.8, Headless::kDt + 1e-4) << "announced, then used";
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].id, picked);
    EXPECT_EQ(heard[0].side, S);
    EXPECT_EQ(SkillsOf(S), 1) << "carried out once";

    // The opponent's turn: its announcement ends in its skill, once.
    ASSERT_TRUE(Headless::StepUntil([&] { return heard.size() == 2; }, 600));
    EXPECT_EQ(heard[1].side, E);
    EXPECT_EQ(SkillsOf(E), 1);
    ASSERT_TRUE(Headless::StepUntil(
        [&] {
            return ChessBoard::state == GameState::End ||
                   (board->roundSide == S && !board->isRoundRunning);
        },
        600));
    // Checked again once the opponent's whole turn is over: a late second raise from either side
    // would make this 3.
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(SkillsOf(S) + SkillsOf(E), 2);
}

TEST_F(SkillChoiceTest, AUseSkillFromElsewhereDuringThePhaseIsCarriedOutInsteadOfThePick) {
    Tap(4, 8);
    Tap(4, 7);
    ASSERT_TRUE(Headless::StepUntil([] { return Open(kChoicePage); }, 300));
    const int skill = static_cast<int>(SkillType::ZhaoMingDan);
    // No frame is stepped between this and the next two checks, so the skill has to be heard and
    // carried out within the broadcast itself.
    EventManager::Broadcast(CustomEventType::UseSkill, skill);
    ASSERT_EQ(heard.size(), 1u) << "heard once, the board's own hearing not raised again";
    EXPECT_EQ(SkillsOf(S), 1);
    ASSERT_TRUE(Headless::StepUntil([&] { return board->roundSide == E; }, 300))
        << "the phase ended with the skill's pause";
}

TEST_F(SkillChoiceTest, AChoiceRaisesUseSkillItselfWhenNobodyAwaitsIt) {
    struct Case {
        const char* name;
        bool open;
        bool closed;
        bool raised;
    };
    // Only the middle row has a turn waiting: opened and not yet closed. A default choice and a
    // closed one both count as awaited by nobody, so for them Give has to raise the event.
    const Case cases[] = {
        {"a page opened from elsewhere", false, false, true},
        {"awaited by the turn", true, false, false},
        {"its phase over", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        SkillChoice choice = c.open ? SkillChoice::Open() : SkillChoice{};
        if (c.closed) choice.Close();
        SkillChoice copy = choice;  // the page holds a copy
        copy.Give(4);
        EXPECT_EQ(heard.size(), c.raised ? 1u : 0u);
        // Given on the copy but taken from the original, so the two must share one state. In the
        // awaited row Give(4) raises nothing, Take yields 4 and Woken has fired; in the other two
        // rows the event is heard once, Take is empty and Woken has not fired.
        EXPECT_EQ(choice.Take(), c.raised ? std::nullopt : std::optional<int>(4));
        EXPECT_EQ(choice.Woken().Fired(), !c.raised && c.open);
    }
}

}  // namespace
