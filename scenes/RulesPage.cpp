// The rules page: sections of text in one scrolling column, three small
// boards drawn from the point graph (the whole board, a railway run of an
// engineer beside another piece, a safe camp next to an attack) and the
// order of ranks as a row of tiles.
#include "scenes/RulesPage.h"

#include <array>
#include <cmath>
#include <string>

#include "battle/RankText.h"
#include "battle/rules/BoardState.h"
#include "battle/rules/SkillType.h"
#include "engine/Animator.h"
#include "engine/Format.h"
#include "engine/Ui.h"
#include "scenes/ExtraPage.h"
#include "scenes/MainUi.h"
#include "scenes/MiniBoard.h"
#include "ui/battle/BattleSprites.h"
#include "ui/main/UiRulesPage.h"
#include "ui/main/UiSprites.h"

namespace {

using engine::AnimationClip;
using engine::AnimProperty;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using mainui::Label;

// The width shared by all blocks. Text widths are taken from it both when measuring and when
// making the label, and the two must agree or the measured height will not fit the wrapped text.
constexpr float kWidth = 600;
constexpr int kFont = 25;
constexpr int kSkillCount = SkillTypeCount;

// Lines a label of this width wraps the text into (a CJK character is about
// one font size wide, Latin letters and digits about half).
int LinesOf(const std::string& text, float width, int fontSize) {
    float units = 0;
    int lines = 1;
    // How many full-width characters fit on a line. At width 580 and size 25 that is 23.2, so the
    // 24th CJK character opens line two and 50 of them take three lines. Empty text still counts
    // as one line.
    const float perLine = width / static_cast<float>(fontSize);
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte of a UTF-8 character tells its length, so the loop steps by whole
        // characters. A newline counts as a narrow character and opens no new line, so a
        // paragraph's text should be one unbroken run.
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += len == 1 ? 0.55f : 1.0f;
        if (units > perLine) {
            ++lines;
            // The character that did not fit is carried over as the first one of the new line.
            units = len == 1 ? 0.55f : 1.0f;
        }
        i += len;
    }
    return lines;
}

float TextHeight(const std::string& text, float width, int fontSize) {
    // Allows 1.3 font sizes per line plus 8 of padding: three lines at size 25 give 97.5 + 8 =
    // 105.5.
    return static_cast<float>(LinesOf(text, width, fontSize)) * static_cast<float>(fontSize) *
               1.3f +
           8;
}

// One row of the column: a block of given height with its parts laid out
// from its top.
GameObject& Block(GameObject& content, const std::string& name, float height) {
    GameObject& block = content.AddChild(name);
    // Blocks all get the same position, so the column can only be stacked by the order they are
    // added in and their heights. A height set too small makes the content run into the next
    // block.
    block.SetCenterRect({0, 0}, {kWidth, height});
    return block;
}

void Heading(GameObject& content, const std::string& name, const std::string& text) {
    GameObject& block = Block(content, name, 56);
    block.AddComponent<engine::Image>(Ui::kSpriteTabOn)->raycastTarget = false;
    Label(block, "Text", text, {0, 0}, {kWidth, 56}, 32, mainui::kWhite, true).outline = true;
}

void Paragraph(GameObject& content, const std::string& name, const std::string& text) {
    const float h = TextHeight(text, kWidth - 20, kFont);
    GameObject& block = Block(content, name, h);
    engine::Text& label = Label(block, "Text", text, {0, 0}, {kWidth - 20, h}, kFont, mainui::kInk);
    // The label is exactly as tall as the estimate, so starting at the top leaves any spare room
    // at the bottom.
    label.alignment = engine::TextAnchor::UpperLeft;
}

// A board picture with a caption under it.
void Figure(GameObject& content, const std::string& name, float cell,
            const miniboard::Picture& picture, const std::string& caption) {
    const float rows = static_cast<float>(picture.lastRow - picture.firstRow + 1);
    // The extra 60 is for the caption, and the board is moved up by 24 to make way for it. Six
    // rows within one half at cell 40 give 192 + 60 = 252: the board spans -120 to 72 and the
    // caption 86 to 122, within the block's 126.
    const float h = rows * cell * 0.8f + 60;
    GameObject& block = Block(content, name, h);
    miniboard::Build(block, "Board", {0, -24}, cell, picture);
    Label(block, "Caption", caption, {0, h / 2 - 22}, {kWidth, 36}, 22, mainui::kSoftInk);
}

// Two pictures side by side, each with its caption.
void FigurePair(GameObject& content, const std::string& name, float cell,
                const std::array<miniboard::Picture, 2>& pictures,
                const std::array<std::string, 2>& captions) {
    // The height comes from the first picture alone, so both must show the same number of rows.
    const float rows = static_cast<float>(pictures[0].lastRow - pictures[0].firstRow + 1);
    const float h = rows * cell * 0.8f + 60;
    GameObject& block = Block(content, name, h);
    for (std::size_t i = 0; i < 2; ++i) {
        // Each picture has half the block, 300 wide, and a board is five cells across, so a cell
        // above 60 would make the two overlap.
        const float x = i == 0 ? -150.0f : 150.0f;
        miniboard::Build(block, engine::Format("Board{0}", i), {x, -24}, cell, pictures[i]);
        Label(block, engine::Format("Caption{0}", i), captions[i], {x, h / 2 - 22}, {290, 36}, 22,
              mainui::kSoftInk);
    }
}

// The ranks from the highest down, as the tiles the board shows.
void RankRow(GameObject& content) {
    GameObject& block = Block(content, "Ranks", 130);
    constexpr std::array<ChessID, 9> order = {
        ChessID::SiLing,    ChessID::JunZhang,  ChessID::ShiZhang,
        ChessID::LvZhang,   ChessID::TuanZhang, ChessID::YingZhang,
        ChessID::LianZhang, ChessID::PaiZhang,  ChessID::GongBing};
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Nine tiles 66 apart run from -264 to 264, centred in the block. The sign after a tile
        // sits 33 further on, midway to the next, and the last tile has none.
        const float x = -264.0f + 66.0f * static_cast<float>(i);
        mainui::Picture(block, engine::Format("Rank{0}", i),
                        std::string("chess_") + ToString(order[i]) + "_Self", {x, -12}, {54, 72});
        if (i + 1 < order.size())
            Label(block, engine::Format("Gt{0}", i), "›", {x + 33, -12}, {20, 40}, 26,
                  mainui::kSoftInk, true);
    }
    Label(block, "Caption", "从左到右：司令最大，工兵最小", {0, 46}, {kWidth, 34}, 22,
          mainui::kSoftInk);
}

// The specials with their tiles, one line each.
void SpecialRows(GameObject& content) {
    struct Special {
        ChessID kind;
        const char* text;
    };
    const std::array<Special, 3> specials = {{
        {ChessID::ZhaDan, "炸弹：与碰到的任何棋子同归于尽（无论谁进攻）。开局不能放在第一排。"},
        {ChessID::DiLei,
         "地雷：不能移动。进攻它的棋子与它同归于尽，只有工兵能排除地雷而存活。开局只能放在最后两排"
         "。"},
        {ChessID::JunQi, "军旗：不能移动，任何棋子进攻它都能夺下它。开局必须放在大本营。"},
    }};
    for (std::size_t i = 0; i < specials.size(); ++i) {
        // The lower limit keeps a short text from making the block smaller than its 72-high tile:
        // one line alone would give only 40.5.
        const float h = std::max(86.0f, TextHeight(specials[i].text, kWidth - 100, kFont));
        GameObject& block = Block(content, engine::Format("Special{0}", i), h);
        mainui::Picture(block, "Tile", std::string("chess_") + ToString(specials[i].kind) + "_Self",
                        {-kWidth / 2 + 34, 0}, {54, 72});
        engine::Text& text =
            Label(block, "Text", specials[i].text, {40, 0}, {kWidth - 100, h}, kFont, mainui::kInk);
        text.alignment = engine::TextAnchor::MiddleLeft;
    }
}

miniboard::Picture WholeBoard() {
    // The rows and lit points keep Picture's defaults, which means the full height of the board
    // and no rings.
    miniboard::Picture p;
    p.state = rules::BoardState{};
    return p;
}

// An engineer and a regiment commander on the same railway point of the
// player's half, each with its reach: the engineer turns the corners.
std::array<miniboard::Picture, 2> RailwayRuns() {
    std::array<miniboard::Picture, 2> pictures;
    const std::array<ChessID, 2> kinds = {ChessID::GongBing, ChessID::TuanZhang};
    for (std::size_t i = 0; i < 2; ++i) {
        rules::BoardState s;
        const int at = rules::IndexOf(2, 10);
        s.Place(at, kinds[i], ChessSide::Self, false);
        // The same two pieces stand in both pictures, so the kind of the moving piece is the only
        // difference between them. They are on the mover's own side, so no attack ring can appear.
        s.Place(rules::IndexOf(4, 6), ChessID::PaiZhang, ChessSide::Self, false);
        s.Place(rules::IndexOf(0, 8), ChessID::LianZhang, ChessSide::Self, false);
        // Taken after every piece is placed, because the reach is worked out from the whole
        // position.
        pictures[i].lit = miniboard::ReachOf(s, at);
        pictures[i].state = s;
        pictures[i].firstRow = 6;
        pictures[i].lastRow = 11;
    }
    return pictures;
}

// A division commander at the front with two hidden opponent pieces beside
// it: the one in the safe camp cannot be attacked.
miniboard::Picture SafeCamp() {
    rules::BoardState s;
    const int at = rules::IndexOf(2, 5);
    s.Place(at, ChessID::ShiZhang, ChessSide::Self, false);
    s.Place(rules::IndexOf(1, 4), ChessID::JunZhang, ChessSide::Enemy, true);
    s.Place(rules::IndexOf(2, 4), ChessID::LianZhang, ChessSide::Enemy, true);
    miniboard::Picture p;
    // The rings come from the game's own move rules rather than from a list kept here, so the
    // picture follows if those rules change.
    p.lit = miniboard::ReachOf(s, at);
    p.state = s;
    // Rows 0 to 5 are the opponent's half, which holds all three pieces.
    p.firstRow = 0;
    p.lastRow = 5;
    return p;
}

// The order of the calls is the order on the page. Block names need to stay distinct, since they
// are all children of the same content object.
void Fill(GameObject& content) {
    Heading(content, "BoardHead", "棋盘");
    Paragraph(content, "BoardText",
              "棋盘五列十二行，中间的前线把两军分开：下方六行是你的红军，上方六行是对手的蓝军，"
              "对手的棋子全程暗置。细线是公路，粗黑线是铁路；圆圈是行营，每方五个；"
              "最后一排的两个红色方块是大本营。");
    Figure(content, "BoardFigure", 34, WholeBoard(), "整个棋盘：公路、铁路、行营和大本营");

    Heading(content, "RankHead", "军衔与交战");
    Paragraph(content, "RankText",
              "棋子走到对方棋子的点位就与它交战：军衔高的吃掉军衔低的，同级同归于尽。"
              "每方有司令、军长各一，师长、旅长、团长、营长各二，连长、排长、工兵各三，"
              "另有炸弹二、地雷三、军旗一。");
    RankRow(content);
    SpecialRows(content);

    Heading(content, "RoadHead", "公路与铁路");
    Paragraph(content, "RoadText",
              "在公路上每次只走一步，到相邻的点位（行营的斜线也是公路）。在铁路上，棋子可以沿直线"
              "走任意远，途中不能有棋子挡路；工兵还能在铁路上转弯，到达铁路连通的任何空位。"
              "前线只有左、中、右三处相通，都是铁路。");
    FigurePair(content, "RoadFigure", 40, RailwayRuns(),
               {"工兵：沿铁路转弯", "团长：铁路上只走直线"});

    Heading(content, "CampHead", "行营与大本营");
    Paragraph(
        content, "CampText",
        "行营里的棋子不能被攻击，是躲避和中转的好地方。进入大本营的棋子不能再移动；"
        "军旗和地雷本来就不能移动。点亮的圆圈是选中棋子能走到的点位，红圈是能进攻的对手棋子。");
    Figure(content, "CampFigure", 40, SafeCamp(), "行营里的对手棋子没有红圈：不能进攻");

    Heading(content, "WinHead", "胜负");
    Paragraph(content, "WinText",
              "夺下对手的军旗，或者让对手没有能移动的棋子，你就获胜；反之则失败。"
              "投降判负，不获得金币。");

    Heading(content, "SkillHead", "战斗技能");
    // These sentences repeat in prose what the code does elsewhere and do not follow it by
    // themselves. The opponent's growth by one level after a win, for example, is done in
    // MatchCredits::ImproveEnemySkillLevel, so a change there needs a new text here.
    Paragraph(content, "SkillText",
              "每走一步，走棋的一方发动一个技能：你从三张卡牌中选一张，对手随机抽取并由屏幕宣布。"
              "技能等级在技能书中用金币提升；对手的等级在你每胜一局后向你的等级靠近一级。"
              "看视频试用的技能本局按满级发动。");
    // The height is fixed because the text is still empty and cannot be measured. By TextHeight's
    // reckoning 124 holds three lines at size 23, which need 97.7, but not four, which need 127.6.
    for (int i = 0; i < kSkillCount; ++i) {
        // The text comes from the skill table when the page opens.
        GameObject& block = Block(content, engine::Format("Skill{0}", i), 124);
        mainui::Picture(block, "Icon", Ui::SkillSpriteName(i), {-kWidth / 2 + 40, 0}, {70, 70});
        engine::Text& text =
            Label(block, "Text", "", {40, 0}, {kWidth - 100, 124}, 23, mainui::kInk);
        text.alignment = engine::TextAnchor::MiddleLeft;
    }
}

}  // namespace

UiRulesPage& BuildRulesPage(GameObject& canvas) {
    const Vector2 size{660, 1120};
    UiRulesPage& rules =
        extrapage::AddPage<UiRulesPage>(canvas, UiRulesPage::kPath, {0, 20}, size, "规则");
    GameObject& frame = *rules.gameObject().Find("Frame");
    GameObject& body = frame.AddChild("Body");
    // The body is 620 by 1000, placed 30 low in the frame: 90 stays free above it for the title
    // and 30 below. Its width leaves 10 on each side of the 600-wide blocks.
    body.SetCenterRect({0, 30}, {size.x - 40, size.y - 120});
    auto* scroll = body.AddComponent<engine::ScrollList>();
    GameObject& content = body.AddChild("Content");
    content.SetStretch();
    // The list is told which child to scroll. Fill must add its blocks to that same object, not to
    // the body.
    scroll->content = engine::Ref<GameObject>(&content);
    scroll->spacing = 14;
    Fill(content);

    return rules;
}

GameObject& AddRulesButton(GameObject& parent, const std::string& name, Vector2 pos, Vector2 size,
                           const std::string& sprite, const std::string& text, UiRulesPage& page) {
    // The page has to be built before its button. The handler keeps a Ref instead of the plain
    // reference and tests it at each press.
    engine::Ref<UiRulesPage> target(&page);
    return mainui::AddButton(parent, name, sprite, text, pos, size, 30, [target] {
        if (target) target->OpenMe();
    });
}
