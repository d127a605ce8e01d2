// What the battle shows over its rules: the words of a fight, the ranks at a
// clash, losers fading instead of vanishing, the line and marks of a skill,
// each skill's sound and the answers to taps; and that none of it moves a
// timing of the match.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/BattleFx.h"
#include "battle/ChessRule.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "services/SoundManager.h"
#include "tests/battle/SkillBoardFixture.h"

namespace {

using boardtest::E;
using boardtest::ID;
using boardtest::S;
using engine::GameObject;
using engine::Headless;

// The result handed to OutcomeWords comes from the real ChessRule::GetChessFightResult, so a
// change in the fight rules can fail this test as well as a change in the wording.
TEST(BattleFxWords, OutcomeWordsNameTheFightsThatNeedThem) {
    struct Case {
        ID attacker, defender;
        const char* words;
    };
    // The landmine wording wins over the one for a shared loss: ZhaDan on DiLei must read "踩雷",
    // while ZhaDan on SiLing reads "同归于尽". GongBing also depends on its target, clearing DiLei but
    // sharing the loss with ZhaDan. The last two pairs expect an empty string, which means no
    // words are shown.
    const Case cases[] = {
        {ID::GongBing, ID::DiLei, "工兵排雷"}, {ID::SiLing, ID::DiLei, "踩雷"},
        {ID::ZhaDan, ID::DiLei, "踩雷"},       {ID::LianZhang, ID::LianZhang, "同归于尽"},
        {ID::ZhaDan, ID::SiLing, "同归于尽"},  {ID::GongBing, ID::ZhaDan, "同归于尽"},
        {ID::PaiZhang, ID::JunQi, "夺旗"},     {ID::SiLing, ID::JunZhang, ""},
        {ID::PaiZhang, ID::LianZhang, ""},
    };
    for (const Case& c : cases) {
        const ChessFightResult result = ChessRule::GetChessFightResult(c.attacker, c.defender);
        EXPECT_EQ(BattleFx::OutcomeWords(c.attacker, c.defender, result), c.words)
            << ToString(c.attacker) << " on " << ToString(c.defender);
    }
}

// SkillCaption is checked as a pure function of side, skill and change list, with no board loaded.
// The wording is always from the player's seat: S reads as "我方", and E as "对手" when it acts or
// "敌方" when its pieces are hit.
TEST(BattleFxWords, SkillLinesSayWhoDidWhatToWhom) {
    using Kind = BattleFx::Change::Kind;
    // The null is the change's board point, which the caption must therefore never need. The side
    // of a Turned change is the one the piece now belongs to, so a piece the opponent took over is
    // built with E although the line calls it "我方".
    auto change = [](Kind kind, ChessSide side, ID id, ID former = ID::None, bool hidden = false,
                     bool formerHidden = false) {
        return BattleFx::Change{kind, nullptr, side, id, former, hidden, formerHidden};
    };
    struct Case {
        ChessSide side;
        SkillType skill;
        std::vector<BattleFx::Change> changes;
        const char* line;
    };
    // Former ranks are named once each in order of first appearance: YingZhang, LianZhang,
    // YingZhang gives "营长、连长". If the former piece was hidden the line gives a count instead, so
    // it leaks no rank the player had not seen. What a skill places is named even when hidden, as
    // with "2颗地雷". The Tsar bomb counts by side, own losses first, and two of the skills are also
    // tried with an empty list, which has a line of its own.
    const Case cases[] = {
        {E,
         SkillType::GaoCengJianDie,
         {change(Kind::Turned, E, ID::ShiZhang, ID::YingZhang, true, false)},
         "我方营长被策反"},
        {E,
         SkillType::GaoCengJianDie,
         {change(Kind::Turned, E, ID::ShiZhang, ID::YingZhang, true, false),
          change(Kind::Turned, E, ID::ShiZhang, ID::LianZhang, true, false),
          change(Kind::Turned, E, ID::ShiZhang, ID::YingZhang, true, false)},
         "我方营长、连长被策反"},
        {S,
         SkillType::GaoCengJianDie,
         {change(Kind::Turned, S, ID::ShiZhang, ID::SiLing, false, true),
          change(Kind::Turned, S, ID::ShiZhang, ID::GongBing, false, true)},
         "敌方2枚棋子被策反，成为我方师长"},
        {S, SkillType::GaoCengJianDie, {}, "高层间谍没有找到可策反的棋子"},
        {E,
         SkillType::DiLeiXiaoDui,
         {change(Kind::Appeared, E, ID::DiLei, ID::None, true),
          change(Kind::Appeared, E, ID::DiLei, ID::None, true)},
         "对手布下2颗地雷"},
        {S, SkillType::YiDaLiPao, {change(Kind::Appeared, S, ID::ZhaDan)}, "我方布下1枚炸弹"},
        {S,
         SkillType::ChenHuoDaJie,
         {change(Kind::Appeared, S, ID::TuanZhang), change(Kind::Appeared, S, ID::TuanZhang)},
         "我方趁火打劫，召来2枚团长"},
        {E,
         SkillType::MeiRenGongXin,
         {change(Kind::Charmed, S, ID::PaiZhang), change(Kind::Charmed, S, ID::GongBing)},
         "我方排长、工兵被迷惑，向前冲锋"},
        {S,
         SkillType::MeiRenGongXin,
         {change(Kind::Charmed, E, ID::SiLing, ID::SiLing, true, true)},
         "敌方1枚棋子被迷惑，向前冲锋"},
        {E,
         SkillType::ShaHuangZhaDan,
         {change(Kind::Removed, S, ID::PaiZhang),
          change(Kind::Removed, E, ID::DiLei, ID::DiLei, true, true),
          change(Kind::Removed, S, ID::GongBing)},
         "沙皇炸弹炸毁我方2枚、敌方1枚棋子"},
        {S, SkillType::ShaHuangZhaDan, {}, "沙皇炸弹落在了空地上"},
        {E,
         SkillType::KongJunSiLing,
         {change(Kind::Appeared, E, ID::SiLing, ID::None, true)},
         "对手空降1名司令"},
        {S,
         SkillType::ZhaoMingDan,
         {change(Kind::Revealed, E, ID::JunQi), change(Kind::Revealed, E, ID::DiLei)},
         "照明弹照出敌方军旗、地雷"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BattleFx::SkillCaption(c.side, c.skill, c.changes), c.line)
            << SkillTypeName(c.skill);
    }
    // Every skill has a sound of its own when it is carried out: a new clip,
    // or the one its effect already plays.
    for (int i = 0; i < SkillTypeCount; ++i) {
        // The cast needs the SkillType values to run without gaps from 0 to SkillTypeCount - 1. A
        // skill added inside that range is checked here without touching the test.
        const auto skill = static_cast<SkillType>(i);
        const std::string clip = BattleFx::SkillClip(skill);
        // These two must return an empty clip name. For the other skills the name has to resolve
        // to a loaded source, so a misspelt or unloaded clip fails here with its name in the
        // message.
        if (skill == SkillType::ShaHuangZhaDan || skill == SkillType::ZhaoMingDan) {
            EXPECT_EQ(clip, "") << SkillTypeName(skill);
        } else {
            EXPECT_NE(Game::SoundManager::Instance().SourceOf(clip), nullptr)
                << SkillTypeName(skill) << " plays \"" << clip << "\", which is not loaded";
        }
    }
}

// Positions are (x, y) with x from 0 to 4. The player's half is the one with the larger y, so
// stepping forward for S means y - 1.
class BattleFxTest : public skilltest::SkillBoardTest {
protected:
    BattleFx& Fx() {
        BattleFx* fx = board->gameObject().GetComponent<BattleFx>();
        EXPECT_NE(fx, nullptr);
        return *fx;
    }
    // Taps go through the world position of the point's marker object, so selection and movement
    // are driven by input rather than by calling the board. A failed ASSERT leaves this helper
    // only; the calling test carries on.
    void Tap(int x, int y) {
        GameObject* marker =
            GameObject::FindGlobalOrNull(engine::Format("/Point/Point_{0}_{1}", x, y));
        ASSERT_NE(marker, nullptr);
        ASSERT_TRUE(Headless::TapWorld(marker->WorldPosition()));
    }
    // Compares whole strings, not parts. Shows("工兵") stays false while "工兵排雷" is on screen, and
    // the clash test relies on that to tell the rank chip from the outcome words.
    bool Shows(const std::string& words) {
        const auto shown = Fx().ShownWords();
        return std::find(shown.begin(), shown.end(), words) != shown.end();
    }
    // Walks the piece on (x, y) one step forward onto the opponent's piece and
    // stops on the frame it arrives.
    void AttackForward(int x, int y) {
        // The first tap picks the piece up and the second names its target. The log cursor is
        // taken after both, so a fight logged earlier in the test cannot end the wait, which is
        // capped at 120.
        Tap(x, y);
        Tap(x, y - 1);
        const size_t cursor = engine::Log::Count();
        ASSERT_TRUE(
            Headless::StepUntil([&] { return engine::Log::ContainsSince(cursor, "对战"); }, 120))
            << "the fight never came";
    }
};

TEST_F(BattleFxTest, AClashShowsBothRanksThenTheWordsAndTheLoserFades) {
    Arrange({{ID::GongBing, S, 2, 6},
             {ID::DiLei, E, 2, 5},
             {ID::PaiZhang, S, 0, 9},
             {ID::JunQi, S, 1, 11},
             {ID::PaiZhang, E, 0, 2},
             {ID::JunQi, E, 1, 0}});
    // Taken before the fight because the point will hold the attacker afterwards. The Ref turns
    // false once the landmine's object is destroyed, and the wait further down uses that to find
    // the moment of the outcome.
    engine::Ref<ChessRole> mine = At(2, 5);
    Tap(2, 6);
    Tap(2, 5);
    // The arrival frame: the fight is waiting its 0.3 s.
    ASSERT_TRUE(
        Headless::StepUntil([&] { return !board->walkPointList.empty() && !At(2, 6); }, 120));
    ASSERT_TRUE(Headless::StepUntil([&] { return Shows("工兵"); }, 60)) << "no clash chips";
    EXPECT_TRUE(Shows("地雷")) << "the hidden defender's rank is shown at the clash";
    EXPECT_FALSE(Shows("工兵排雷")) << "the words wait for the outcome";
    // The tiles shake on their holders, never on the piece roots the rules move.
    const GameObject* holder = board->selectRole->gameObject().FindOrNull("Role");
    ASSERT_NE(holder, nullptr);
    Headless::Step(2);
    EXPECT_NE(holder->anim.offset.x, 0.0f);
    EXPECT_EQ(board->selectRole->gameObject().anim.offset.x, 0.0f);

    ASSERT_TRUE(Headless::StepUntil([&] { return !mine; }, 60));
    EXPECT_TRUE(Shows("工兵排雷"));
    EXPECT_FALSE(Shows("工兵")) << "the words take the chips' place";
    // The landmine itself is gone at once; what the player sees fades.
    GameObject* ghost = GameObject::FindGlobalOrNull("/FadingUnKnow");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->GetComponent<ChessRole>(), nullptr);
    EXPECT_EQ(ghost->GetComponentInChildren<engine::BoxCollider>(), nullptr);
    const float alpha = ghost->anim.alpha;
    // The ghost must still exist after 0.3 s, since its alpha is read through the same pointer,
    // and be gone after 0.9 s in total. The pointer must not be used after the second wait.
    Headless::StepSeconds(0.3);
    EXPECT_LT(ghost->anim.alpha, alpha);
    Headless::StepSeconds(0.6);
    EXPECT_EQ(GameObject::FindGlobalOrNull("/FadingUnKnow"), nullptr);
    EXPECT_EQ(At(2, 5)->id, ID::GongBing);
}

TEST_F(BattleFxTest, APlainWinGreysTheLosersChipAndKeepsNoWords) {
    Arrange({{ID::SiLing, S, 2, 6},
             {ID::PaiZhang, E, 2, 5},
             {ID::PaiZhang, S, 0, 9},
             {ID::JunQi, S, 1, 11},
             {ID::PaiZhang, E, 0, 2},
             {ID::JunQi, E, 1, 0}});
    engine::Ref<ChessRole> loser = At(2, 5);
    AttackForward(2, 6);
    // AttackForward stops on the arrival frame, so one more step is needed before the ranks and
    // the loser's state can be checked.
    Headless::Step();
    EXPECT_TRUE(Shows("司令"));
    EXPECT_TRUE(Shows("排长"));
    // A ranked loser fades out in place before it is removed.
    ASSERT_TRUE(loser);
    // isDie is already true while the object still exists and fades. Code that walks the pieces
    // during this time has to look at the flag, not just at whether the object is there.
    EXPECT_TRUE(loser->isDie);
    Headless::StepSeconds(0.4);
    ASSERT_TRUE(loser);
    EXPECT_LT(loser->gameObject().anim.alpha, 1.0f);
    // SiLing beating PaiZhang is a plain win, for which OutcomeWords gives an empty string, so
    // none of the special words may appear.
    for (const char* words : {"同归于尽", "踩雷", "工兵排雷", "夺旗"}) EXPECT_FALSE(Shows(words));
}

TEST_F(BattleFxTest, TheRulesChangesReadAsWhatThePlayerSees) {
    using BK = rules::BoardChange::Kind;
    using K = BattleFx::Change::Kind;
    const auto piece = [](ID id, ChessSide side, bool hidden, std::uint16_t uid) {
        return rules::Piece{id, side, hidden, uid};
    };
    const auto point = [](int x, int y) { return static_cast<std::int8_t>(rules::IndexOf(x, y)); };
    // The two pieces share rank and side and differ in the hidden flag and uid. A Die of the first
    // and a Born of the second on one point must therefore read as one Revealed, not as a loss and
    // an arrival.
    const rules::Piece hiddenBrigadier = piece(ID::LvZhang, E, true, 1);
    const rules::Piece shownBrigadier = piece(ID::LvZhang, E, false, 2);
    const rules::Piece mine = piece(ID::DiLei, S, false, 3);
    const rules::Piece commander = piece(ID::ShiZhang, S, false, 4);
    // Drawn in another order than the grid's: the list reads in grid order.
    const std::vector<rules::BoardChange> list = {
        {BK::Born, 0, point(2, 9), rules::kNoPoint, mine, {}},
        {BK::Born, 0, point(0, 1), rules::kNoPoint, shownBrigadier, {}},
        {BK::Die, 0, point(0, 1), rules::kNoPoint, hiddenBrigadier, {}},
        {BK::Born, 0, point(3, 3), rules::kNoPoint, commander, {}},
        {BK::Die, 0, point(3, 3), rules::kNoPoint, piece(ID::GongBing, E, true, 5), {}},
        {BK::Die, 0, point(4, 8), rules::kNoPoint, piece(ID::PaiZhang, S, false, 6), {}},
        {BK::Boom, 0, point(4, 8), rules::kNoPoint, {}, {}},
        {BK::Boom, 0, point(4, 9), rules::kNoPoint, {}, {}},
        {BK::Shown, 0, rules::kNoPoint, rules::kNoPoint, {}, {}},
    };
    // ChangesOf has to merge the entries by point. At (3,3) a Die of side E and a Born of side S
    // become Turned; at (4,8) a Die with a Boom is one Removed; at (2,9) a Born alone is Appeared.
    // The Boom on empty (4,9) and the Shown entry without a point give nothing. At (0,1) the Born
    // stands before the Die, so the order inside a point must not matter.
    const std::vector<BattleFx::Change> changes = BattleFx::ChangesOf(list, *board);
    // Grid order goes by y first, then x: the rows here are 1, 3, 8, 9, which puts (2,9) last
    // although its x is smaller than that of (3,3). A Removed piece carries its own rank as
    // formerId, and an Appeared one carries None.
    const struct {
        K kind;
        int x, y;
        ID id, formerId;
        bool hidden;
    } kExpected[] = {
        {K::Revealed, 0, 1, ID::LvZhang, ID::LvZhang, false},
        {K::Turned, 3, 3, ID::ShiZhang, ID::GongBing, false},
        {K::Removed, 4, 8, ID::PaiZhang, ID::PaiZhang, false},
        {K::Appeared, 2, 9, ID::DiLei, ID::None, false},
    };
    // This must be an ASSERT, because the loop below indexes kExpected by the size of changes and
    // would run past its end on a longer list.
    ASSERT_EQ(changes.size(), std::size(kExpected)) << "a blast on an empty point changes nothing";
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const auto& e = kExpected[i];
        EXPECT_EQ(changes[i].kind, e.kind) << i;
        EXPECT_EQ(changes[i].point, board->GetChessPointByPos({e.x, e.y})) << i;
        EXPECT_EQ(changes[i].id, e.id) << i;
        EXPECT_EQ(changes[i].formerId, e.formerId) << i;
        EXPECT_EQ(changes[i].hidden, e.hidden) << i;
    }
}

TEST_F(BattleFxTest, TheOpponentsSpyLightsTheTurnedPieceAndSaysSo) {
    Arrange({{ID::YingZhang, S, 2, 8},
             {ID::JunQi, S, 1, 11},
             {ID::PaiZhang, E, 0, 2},
             {ID::JunQi, E, 1, 0}});
    // UseSkill carries only the skill, so whose skill it is comes from roundSide, which has to be
    // set before the broadcast.
    board->roundSide = ChessSide::Enemy;
    // The size of the audio history serves as a cursor: Plays counts what was added after it,
    // leaving out sounds from loading and arranging the board.
    const size_t sounds = engine::Audio::History().size();
    EventManager::Broadcast(CustomEventType::UseSkill, static_cast<int>(SkillType::GaoCengJianDie));
    // Side and caption are checked with no frame in between, so the broadcast must carry the skill
    // out before it returns. The YingZhang is the piece turned here; the flag is the player's only
    // other one.
    EXPECT_EQ(At(2, 8)->side, E);
    EXPECT_EQ(Fx().caption(), "我方营长被策反");
    Headless::Step();
    EXPECT_EQ(Plays(sounds, "skillSpy"), 1);
    // The turned point lights up for a moment.
    std::vector<engine::MeshRenderer*> marks;
    for (auto& root : engine::SceneManager::Active().roots()) {
        if (root->name() == "Effects/SkillMark" || root->name() == "SkillMark") {
            EXPECT_LT(engine::Vector3::Distance(root->WorldPosition(), P(2, 8)->vec3), 0.01f);
            marks.push_back(root->GetComponentInChildren<engine::MeshRenderer>());
        }
    }
    EXPECT_EQ(marks.size(), 1u);
    // The extra 0.1 s takes the clock past the caption's full display time before it is expected
    // to be empty.
    Headless::StepSeconds(BattleFx::kCaptionSeconds + 0.1);
    EXPECT_EQ(Fx().caption(), "");
}

// The charm attack fights at several points at once: each fight shows its own
// ranks, and each outcome lands at its own point.
TEST_F(BattleFxTest, CharmedFightsEachShowTheirRanksWhereTheyAre) {
    Arrange({{ID::PaiZhang, S, 0, 7},
             {ID::LianZhang, E, 0, 6},
             {ID::GongBing, S, 4, 7},
             {ID::DiLei, E, 4, 6},
             {ID::JunQi, S, 1, 11},
             {ID::PaiZhang, E, 2, 2},
             {ID::JunQi, E, 1, 0}});
    board->roundSide = ChessSide::Enemy;
    // The pieces are passed right one first, and the caption must follow that order: "工兵、排长", not
    // the order in which they were arranged.
    EventManager::Broadcast(CustomEventType::StartMeiRenGongXin,
                            std::vector<ChessRole*>{At(4, 7), At(0, 7)});
    EXPECT_EQ(Fx().caption(), "我方工兵、排长被迷惑，向前冲锋");
    Headless::StepSeconds(1.2);
    for (const char* rank : {"排长", "连长", "工兵", "地雷"}) EXPECT_TRUE(Shows(rank)) << rank;
    Headless::StepSeconds(0.9);
    ASSERT_TRUE(Shows("工兵排雷"));
    // Looking the label up by name is enough, since the other fight, PaiZhang on LianZhang, has no
    // outcome words. The mine stood at x = 4, right of the middle column, hence a positive
    // anchored x.
    GameObject* words = GameObject::FindGlobalOrNull("/BattleFx/Outcome");
    ASSERT_NE(words, nullptr);
    EXPECT_GT(words->rect().anchoredPosition.x, 0.0f) << "the mine was cleared on the right";
}

// A charmed piece with no point ahead (here in the opponent's back row) is
// seen to fall: its tile tips over under "无路可走" while it fades.
TEST_F(BattleFxTest, ACharmedPieceWithNowhereToGoIsSeenToFall) {
    Arrange({{ID::TuanZhang, S, 1, 0},
             {ID::GongBing, S, 4, 7},
             {ID::JunQi, S, 1, 11},
             {ID::PaiZhang, E, 2, 2},
             {ID::JunQi, E, 3, 0}});
    engine::Ref<ChessRole> stuck = At(1, 0);
    board->roundSide = ChessSide::Enemy;
    EventManager::Broadcast(CustomEventType::StartMeiRenGongXin, std::vector<ChessRole*>{At(1, 0)});
    // Checked straight after the broadcast: the piece is already marked dead, yet its object must
    // outlive the call so that the fall can be seen.
    ASSERT_TRUE(stuck);
    EXPECT_TRUE(stuck->isDie);
    EXPECT_TRUE(Shows("无路可走"));
    Headless::StepSeconds(0.4);
    ASSERT_TRUE(stuck) << "it fades where it stands, not at once";
    GameObject* tile = stuck->gameObject().FindOrNull("Role");
    ASSERT_NE(tile, nullptr);
    EXPECT_GT(tile->anim.rotation.x, 30.0f) << "the tile tips over";
}

TEST_F(BattleFxTest, TheTsarBombsLineCountsWhatTheBlastsTookAfterThePlane) {
    Arrange({{ID::PaiZhang, S, 0, 6},
             {ID::PaiZhang, S, 1, 6},
             {ID::PaiZhang, S, 2, 6},
             {ID::PaiZhang, S, 3, 6},
             {ID::PaiZhang, S, 4, 6},
             {ID::JunQi, S, 1, 11},
             {ID::PaiZhang, E, 0, 2},
             {ID::JunQi, E, 1, 0}});
    board->roundSide = ChessSide::Self;
    EventManager::Broadcast(CustomEventType::UseSkill, static_cast<int>(SkillType::ShaHuangZhaDan));
    EXPECT_EQ(Fx().caption(), "") << "nothing has fallen yet";
    Headless::StepSeconds(1.6);
    // The text is looked for without its counts. Both forms of the line, with losses and for empty
    // ground, start with the skill's name, so the check holds wherever the bombs land.
    const std::string line = Fx().caption();
    EXPECT_NE(line.find("沙皇炸弹"), std::string::npos) << line;
}

TEST_F(BattleFxTest, TapsAnswerAPickUpWithASoundAndARefusalWithAShake) {
    Arrange({{ID::PaiZhang, S, 2, 8},
             {ID::PaiZhang, S, 1, 11},  // on a headquarters: cannot move
             {ID::DiLei, S, 0, 11},
             {ID::JunQi, S, 3, 11},
             {ID::PaiZhang, E, 0, 2},
             {ID::JunQi, E, 1, 0}});
    // The piece is looked up again on every call, so no pointer is kept across taps and steps.
    auto holder = [&](int x, int y) { return At(x, y)->gameObject().FindOrNull("Role"); };

    size_t sounds = engine::Audio::History().size();
    Tap(2, 8);
    EXPECT_EQ(Plays(sounds, "chessPick"), 1);
    EXPECT_EQ(Plays(sounds, "moveRefused"), 0);

    // Out of reach: refused, the piece shakes and is put down.
    sounds = engine::Audio::History().size();
    // The point (2,2) is empty and six rows ahead of the piece. The refusal also clears
    // selectRole, so a further tap would begin a new selection.
    Tap(2, 2);
    EXPECT_EQ(Plays(sounds, "moveRefused"), 1);
    EXPECT_FALSE(board->selectRole);
    Headless::Step(2);
    EXPECT_NE(holder(2, 8)->anim.offset.x, 0.0f);
    // The offset has to return to exactly 0, not merely near it; otherwise repeated refusals could
    // leave the tile off its point.
    Headless::StepSeconds(0.4);
    EXPECT_EQ(holder(2, 8)->anim.offset.x, 0.0f) << "the shake settles back";

    // A piece that cannot go anywhere says so as it is picked up.
    sounds = engine::Audio::History().size();
    Tap(1, 11);
    EXPECT_EQ(Plays(sounds, "moveRefused"), 1);
    EXPECT_EQ(Plays(sounds, "chessPick"), 0);
    // The piece on the headquarters was picked up in spite of the refusal sound, so this tap is
    // needed to drop it. Without it the next tap would be read as a move target for that piece.
    // The landmine behaves differently: it is refused and never becomes selectRole.
    Tap(1, 11);  // put down: no refusal
    sounds = engine::Audio::History().size();
    Tap(0, 11);  // the landmine never moves
    EXPECT_EQ(Plays(sounds, "moveRefused"), 1);
    EXPECT_FALSE(board->selectRole);
}

}  // namespace
