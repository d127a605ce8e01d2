#pragma once
// Lines of a label: text broken to a width at the line break opportunities
// of Unicode (UAX #14, through ICU's line break iterator), so Chinese breaks
// between characters but never puts "，。、；：？！）」』" at the start of a line
// nor "（「『" at its end, and Latin words stay whole. Where it can, a line
// breaks between words (ICU's word boundaries, which know Chinese words:
// "地雷" stays together) and never inside a title in 《》.
#include <functional>
#include <string>
#include <vector>

namespace engine::sdl {

// Width in pixels of a piece of text as it will be drawn.
using MeasureText = std::function<int(const std::string&)>;

// Greedy: each line takes as many words (or, for a word wider than a line,
// break-delimited pieces) as fit in maxWidth;
// a hard break ("\n") always ends a line, and spaces at a line's end are not
// counted or kept. A single piece wider than maxWidth (a long word) is split
// between its characters. maxWidth <= 0 breaks at "\n" only.
std::vector<std::string> BreakLines(const std::string& text, int maxWidth,
                                    const MeasureText& measure);

}  // namespace engine::sdl
