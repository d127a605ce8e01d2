// Lines of a label break by the Chinese rules: never a closing mark at the
// start of a line or an opening one at its end, within the width, nothing
// lost; and a real label is drawn that way.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sdl/Fonts.h"
#include "engine/sdl/LineBreak.h"

namespace {

using engine::sdl::BreakLines;
using engine::sdl::DecodeUtf8;

// Every character is 10 pixels wide, spaces too.
int Measure(const std::string& s) { return static_cast<int>(DecodeUtf8(s).size()) * 10; }

const std::u32string kNoLineStart = U"，。、；：？！）」』";
const std::u32string kNoLineEnd = U"（「『";

std::string Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l;
    return all;
}

void ExpectChineseRules(const std::string& text, int width, const std::vector<std::string>& lines) {
    SCOPED_TRACE(text + " at " + std::to_string(width));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u32string line = DecodeUtf8(lines[i]);
        ASSERT_FALSE(line.empty()) << "line " << i;
        EXPECT_EQ(kNoLineStart.find(line.front()), std::u32string::npos)
            << "line " << i << " starts with a closing mark: " << lines[i];
        EXPECT_EQ(kNoLineEnd.find(line.back()), std::u32string::npos)
            << "line " << i << " ends with an opening mark: " << lines[i];
        EXPECT_LE(Measure(lines[i]), width) << lines[i];
    }
}

TEST(LineBreak, ChineseNeverStartsALineWithClosingNorEndsWithOpeningMarks) {
    struct Case {
        const char* text;
        int width;
    };
    // Widths chosen so that a break by width alone would strand the mark.
    const Case cases[] = {
        {"点击己方棋子选中，再点亮起的点位移动", 80}, {"观看视频。本局免费试用满级技能！", 40},
        {"投降将判负、不获得金币；确定吗？", 30},     {"胜败乃兵家常事（升级技能）下一局再战", 90},
        {"对手说：「认输」。接受吗？", 60},           {"他们『全军』出击（共三路）。", 50},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = BreakLines(c.text, c.width, Measure);
        EXPECT_GT(lines.size(), 1u) << c.text;
        ExpectChineseRules(c.text, c.width, lines);
        EXPECT_EQ(Join(lines), c.text) << "nothing is lost or added";
    }
}

TEST(LineBreak, WidthsHardBreaksWordsAndEdges) {
    // Fits: one line, untouched.
    EXPECT_EQ(BreakLines("官大吃官小", 100, Measure), (std::vector<std::string>{"官大吃官小"}));
    // A hard break always ends a line; no width means hard breaks only.
    EXPECT_EQ(BreakLines("第一行\n第二行", 200, Measure),
              (std::vector<std::string>{"第一行", "第二行"}));
    EXPECT_EQ(BreakLines("第一行\n第二行很长很长很长", 0, Measure),
              (std::vector<std::string>{"第一行", "第二行很长很长很长"}));
    // Latin words stay whole; the space at a break is dropped.
    EXPECT_EQ(BreakLines("Tap a piece to pick", 100, Measure),
              (std::vector<std::string>{"Tap a", "piece to", "pick"}));
    // A word wider than the line is split between its characters.
    EXPECT_EQ(BreakLines("abcdefghij", 40, Measure),
              (std::vector<std::string>{"abcd", "efgh", "ij"}));
    EXPECT_EQ(BreakLines("", 100, Measure), (std::vector<std::string>{""}));
}

// Lines break between words where they can, and never inside a title; a
// word or title wider than a whole line still breaks, by the rules above.
TEST(LineBreak, WordsAndTitlesStayTogetherWhenTheyFit) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // By characters alone: "在棋盘上随机1处空位埋下我方地" / "雷。".
        {"在棋盘上随机1处空位埋下我方地雷。", 150, {"在棋盘上随机1处空位埋下我方", "地雷。"}},
        // By characters alone: "提交前，请先阅读《隐私政" / "策》。".
        {"提交前，请先阅读《隐私政策》。", 120, {"提交前，请先阅读", "《隐私政策》。"}},
        // A title wider than the line breaks inside after all.
        {"《一个非常非常长的书名》", 60, {"《一个非常非", "常长的书名》"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = BreakLines(c.text, c.width, Measure);
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_EQ(Join(lines), c.text);
        ExpectChineseRules(c.text, c.width, lines);
    }
}

TEST(LineBreak, TheGamesFontBreaksARealLabelByTheRules) {
    std::string error;
    if (!engine::sdl::Fonts::Ensure(error)) GTEST_SKIP() << error;
    TTF_Font* font = engine::sdl::Fonts::Get(27);
    ASSERT_NE(font, nullptr);
    auto measure = [font](const std::string& s) {
        int w = 0;
        int h = 0;
        return TTF_SizeUTF8(font, s.c_str(), &w, &h) == 0 ? w : 0;
    };
    const std::string text = "对手棋子全程暗置，每步之后使用一个战斗技能。炸弹与任何棋子同归于尽！";
    for (int width = 120; width <= 400; width += 7) {
        const std::vector<std::string> lines = BreakLines(text, width, measure);
        EXPECT_EQ(Join(lines), text);
        for (const std::string& line : lines) {
            const std::u32string cps = DecodeUtf8(line);
            ASSERT_FALSE(cps.empty());
            EXPECT_EQ(kNoLineStart.find(cps.front()), std::u32string::npos)
                << width << ": " << line;
            EXPECT_LE(measure(line), width) << line;
        }
    }
}

}  // namespace

// The font keeps one face per style and sets its size on each Get: a text
// measured at a size measures the same after other sizes, styles and glyph
// questions came in between, and every size measures as a face of its own.
TEST(Fonts, EverySizeMeasuresTheSameWhateverWasAskedBetween) {
    std::string error;
    if (!engine::sdl::Fonts::Ensure(error)) GTEST_SKIP() << error;
    const std::string text = "陆军棋 Junqi 123";
    auto width = [&](int px, bool bold, int outline) {
        TTF_Font* f = engine::sdl::Fonts::Get(px, bold, outline);
        int w = 0, h = 0;
        return f && TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0 ? w : -1;
    };
    struct Ask {
        int px;
        bool bold;
        int outline;
    };
    const Ask asks[] = {{12, false, 0}, {27, false, 0}, {27, true, 0}, {40, true, 2},
                        {64, false, 0}, {27, true, 3},  {18, false, 0}};
    std::vector<int> first;
    for (const Ask& a : asks) first.push_back(width(a.px, a.bold, a.outline));
    // Larger sizes are wider; bold and outline widen too.
    EXPECT_LT(first[0], first[1]);
    EXPECT_LT(first[1], first[4]);
    EXPECT_LT(first[1], first[2]);
    EXPECT_LT(first[2], first[5]);
    // Asked again in reverse, with glyph questions in between: the same widths.
    for (size_t i = std::size(asks); i-- > 0;) {
        // As a text is drawn: the face first, then which glyphs it has.
        TTF_Font* f = engine::sdl::Fonts::Get(asks[i].px, asks[i].bold, asks[i].outline);
        EXPECT_TRUE(engine::sdl::Fonts::Provides(U'陆'));
        EXPECT_EQ(engine::sdl::Fonts::Drawable(text), text);
        int w = 0, h = 0;
        ASSERT_EQ(TTF_SizeUTF8(f, text.c_str(), &w, &h), 0);
        EXPECT_EQ(w, first[i]) << asks[i].px << " px";
    }
}
