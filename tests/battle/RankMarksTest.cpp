// Rank marks on hidden opponent pieces: a long press opens the picker for
// the piece under the pointer and the picked kind is drawn on it; a short
// tap never opens it; a mark goes when its piece is shown by the flare; the
// marks read back from their text.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "battle/RankMarks.h"
#include "battle/TurnFlow.h"
#include "engine/App.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/World3D.h"
#include "services/PlayerDataManager.h"
#include "tests/GameWorld.h"
#include "tests/battle/BoardArrange.h"
#include "ui/battle/UiMarkPicker.h"

namespace {

class RankMarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameworld::Begin();
        engine::Random::Seed(3);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
        engine::Headless::Step(2);
        board = ChessBoard::Instance();
        ASSERT_NE(board, nullptr);
        // Play starts without the pairing page, whose button lies over the board.
        engine::GameObject::FindGlobal("/BattleCanvas/MatePage")->SetActive(false);
        marks = RankMarks::Instance();
        ASSERT_NE(marks, nullptr);
        picker = engine::GameObject::FindGlobal("/BattleCanvas/MarkPicker")
                     ->GetComponent<UiMarkPicker>();
        ASSERT_NE(picker, nullptr);
    }
    void TearDown() override { gameworld::End(); }

    engine::Vector3 Pixel(int x, int y) const {
        return engine::Camera::main()->WorldToScreenPoint(board->GetChessPointByPos({x, y})->vec3);
    }
    void Hold(int x, int y, int frames) {
        const engine::Vector3 p = Pixel(x, y);
        engine::Headless::Press(std::round(p.x), std::round(p.y));
        engine::Headless::Step(frames);
        engine::Headless::Release(std::round(p.x), std::round(p.y));
        engine::Headless::Step(20);
    }
    static bool HasMark(const ChessRole* role) {
        return role && role->gameObject().FindOrNull("RankMark") != nullptr;
    }

    ChessBoard* board = nullptr;
    RankMarks* marks = nullptr;
    UiMarkPicker* picker = nullptr;
};

}  // namespace

TEST_F(RankMarksTest, ALongPressOpensThePickerAndTheKindIsDrawnOnThePiece) {
    ChessRole* enemy = board->GetChessRoleOnPoint(board->GetChessPointByPos({2, 4}));
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(enemy->isHide);
    // A short tap keeps its meaning: no picker.
    Hold(2, 4, 1);
    EXPECT_FALSE(picker->isOpen());
    // Held, but not long enough; then long enough.
    Hold(2, 4, 25);
    EXPECT_FALSE(picker->isOpen());
    Hold(2, 4, 32);
    ASSERT_TRUE(picker->isOpen());
    engine::Headless::Tap(*engine::GameObject::FindGlobal("/BattleCanvas/MarkPicker/Frame/SiLing"));
    engine::Headless::Step(20);
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(marks->Of(enemy->uid), ChessID::SiLing);
    EXPECT_TRUE(HasMark(enemy));
    // The release over the picker was not a tap on the board.
    EXPECT_EQ(board->selectRole.Get(), nullptr);
    // Own pieces take no marks.
    Hold(2, 6, 32);
    EXPECT_FALSE(picker->isOpen());

    // 清除 takes it away again.
    Hold(2, 4, 32);
    ASSERT_TRUE(picker->isOpen());
    engine::Headless::Tap(*engine::GameObject::FindGlobal("/BattleCanvas/MarkPicker/Frame/Clear"));
    engine::Headless::Step(2);
    EXPECT_EQ(marks->Of(enemy->uid), ChessID::None);
    EXPECT_FALSE(HasMark(enemy));
}

TEST_F(RankMarksTest, AMarkGoesWhenThePieceIsShownByTheFlareAndReadsBackFromItsText) {
    int marked = 0;
    for (int i = 0; i < rules::kHalfRows * rules::kWidth; ++i) {
        const rules::Piece& p = board->boardState.At(i);
        if (p && p.side == ChessSide::Enemy) {
            marks->Set(p.uid, ChessID::PaiZhang);
            ++marked;
        }
    }
    ASSERT_EQ(static_cast<int>(marks->marks().size()), marked);
    const std::string text = marks->ToText();
    PlayerDataManager::Instance().curSkillLevel[7] = 8;
    board->Flow().UseSkill(7);  // the player's flare, eight pieces shown
    engine::Headless::Step(30);
    EXPECT_EQ(static_cast<int>(marks->marks().size()), marked - 8);
    for (const auto& [uid, kind] : marks->marks()) {
        const ChessRole* role = board->GetChessRoleByUid(uid);
        ASSERT_NE(role, nullptr);
        EXPECT_TRUE(role->isHide);
        EXPECT_TRUE(HasMark(role));
    }
    // Back from the text: the shown pieces' marks drop out at once.
    marks->FromText(text + " 7:99 bad 0:3");
    EXPECT_EQ(static_cast<int>(marks->marks().size()), marked - 8);
}

TEST_F(RankMarksTest, AMarkFollowsItsPieceWhenItMoves) {
    for (int i = 0; i < rules::kHalfRows * rules::kWidth; ++i) {
        const rules::Piece& p = board->boardState.At(i);
        if (p && p.side == ChessSide::Enemy) marks->Set(p.uid, ChessID::GongBing);
    }
    // The player moves a piece into a safe camp, then the opponent answers.
    engine::Headless::Step(1);
    const engine::Vector3 from = Pixel(1, 6), to = Pixel(1, 7);
    ASSERT_EQ(board->GetChessRoleOnPoint(board->GetChessPointByPos({1, 7})), nullptr);
    engine::Headless::TapPixel(std::round(from.x), std::round(from.y));
    engine::Headless::TapPixel(std::round(to.x), std::round(to.y));
    ASSERT_TRUE(engine::Headless::StepUntil(
        [&] {
            // The player's skill: the first card, once the choice is open.
            engine::GameObject* card =
                engine::GameObject::FindGlobalOrNull("/BattleCanvas/SelectSkillPage/Skill1");
            if (card && card->activeInHierarchy() && card->parent()->anim.alpha > 0.99f)
                engine::Headless::Tap(*card);
            for (const rules::MatchEvent& e : board->match.record.events)
                if (e.kind == rules::MatchEvent::Kind::Move && e.side == ChessSide::Enemy)
                    return true;
            return false;
        },
        3000))
        << "no opponent move";
    engine::Headless::StepSeconds(3);
    const rules::MatchEvent* move = nullptr;
    for (const rules::MatchEvent& e : board->match.record.events)
        if (e.kind == rules::MatchEvent::Kind::Move && e.side == ChessSide::Enemy) move = &e;
    const rules::Piece& moved = board->boardState.At(move->to);
    if (moved.side != ChessSide::Enemy) GTEST_SKIP() << "the opponent's piece died on arrival";
    const ChessRole* role = board->GetChessRoleByUid(moved.uid);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(marks->Of(moved.uid), ChessID::GongBing);
    EXPECT_TRUE(HasMark(role));
    EXPECT_EQ(role->point, board->PointOfIndex(move->to));
}

// A clash shows both kinds: the hidden survivor is marked by itself, unless
// the player switched that off.
TEST_F(RankMarksTest, AKindShownAtAClashIsMarkedByItselfUnlessSwitchedOff) {
    for (const bool on : {true, false}) {
        engine::Preferences::SetInt(RankMarks::kAutoKey, on ? 1 : 0);
        boardtest::Arrange(*board, {{ChessID::PaiZhang, ChessSide::Self, 2, 6},
                                    {ChessID::GongBing, ChessSide::Self, 0, 9},
                                    {ChessID::JunQi, ChessSide::Self, 1, 11},
                                    {ChessID::SiLing, ChessSide::Enemy, 2, 5},
                                    {ChessID::GongBing, ChessSide::Enemy, 4, 1},
                                    {ChessID::JunQi, ChessSide::Enemy, 1, 0}});
        const std::uint16_t uid = board->boardState.At(rules::IndexOf(2, 5)).uid;
        const engine::Vector3 from = Pixel(2, 6), to = Pixel(2, 5);
        engine::Headless::TapPixel(std::round(from.x), std::round(from.y));
        engine::Headless::TapPixel(std::round(to.x), std::round(to.y));
        engine::Headless::StepSeconds(1.5);
        ASSERT_EQ(board->boardState.At(rules::IndexOf(2, 5)).uid, uid) << "the commander lives on";
        EXPECT_EQ(marks->Of(uid), on ? ChessID::SiLing : ChessID::None);
        EXPECT_EQ(HasMark(board->GetChessRoleByUid(uid)), on);
        marks->Clear(uid);
    }
}

// The charm attack's fights show both kinds too: a hidden opponent piece
// that lives on through one is marked by itself; one that dies is not; the
// switch turns both off.
TEST_F(RankMarksTest, AKindShownInACharmedFightIsMarkedByItselfUnlessSwitchedOff) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        engine::Preferences::SetInt(RankMarks::kAutoKey, on ? 1 : 0);
        boardtest::Arrange(*board, {{ChessID::PaiZhang, ChessSide::Self, 0, 7},
                                    {ChessID::GongBing, ChessSide::Self, 4, 7},
                                    {ChessID::JunQi, ChessSide::Self, 1, 11},
                                    {ChessID::SiLing, ChessSide::Enemy, 0, 6},
                                    {ChessID::DiLei, ChessSide::Enemy, 4, 6},
                                    {ChessID::PaiZhang, ChessSide::Enemy, 2, 2},
                                    {ChessID::JunQi, ChessSide::Enemy, 1, 0}});
        const std::uint16_t winner = board->boardState.At(rules::IndexOf(0, 6)).uid;
        const std::uint16_t mine = board->boardState.At(rules::IndexOf(4, 6)).uid;
        board->roundSide = ChessSide::Enemy;
        board->OnStartMeiRenGongXin(
            {board->GetChessRoleOnPoint(board->PointOfIndex(rules::IndexOf(0, 7))),
             board->GetChessRoleOnPoint(board->PointOfIndex(rules::IndexOf(4, 7)))});
        engine::Headless::StepSeconds(2.5);
        ASSERT_EQ(board->boardState.At(rules::IndexOf(0, 6)).uid, winner)
            << "the commander lives on";
        ASSERT_NE(board->boardState.At(rules::IndexOf(4, 6)).uid, mine) << "the mine was cleared";
        EXPECT_EQ(marks->Of(winner), on ? ChessID::SiLing : ChessID::None);
        EXPECT_EQ(HasMark(board->GetChessRoleByUid(winner)), on);
        EXPECT_EQ(marks->Of(mine), ChessID::None);
        marks->Clear(winner);
    }
}
