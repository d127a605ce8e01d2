#include "engine/sdl/LineBreak.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

#include "engine/Log.h"

namespace engine::sdl {
namespace {

// Empty lines are kept: "a\n\nb" gives "a", "" and "b", and empty text gives one empty line.
std::vector<std::string> SplitHard(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

std::string TrimEnd(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The pieces of text between break opportunities, each flagged when a hard
// break ends it, grouped into units: a unit ends only where a line may break
// that is also a word boundary (ICU's word iterator knows Chinese words) and
// not inside a title in 《》. A unit too wide for a line falls back to its
// pieces. Null iterators (ICU data missing): one piece per hard line.
struct Piece {
    std::string text;
    bool hard;
};
struct Unit {
    std::vector<Piece> pieces;
    bool hard = false;
    std::string Text() const {
        std::string all;
        for (const Piece& p : pieces) all += p.text;
        return all;
    }
};

std::unique_ptr<icu::BreakIterator> Iterator(bool words) {
    static std::once_flag once;
    static std::unique_ptr<icu::BreakIterator> lines, wordsProto;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        lines.reset(icu::BreakIterator::createLineInstance(icu::Locale::getChinese(), status));
        if (U_FAILURE(status)) {
            Log::Warn(std::string("ICU line breaking is not available: ") + u_errorName(status) +
                      "; lines break at \"\\n\" only");
            lines.reset();
        }
        status = U_ZERO_ERROR;
        wordsProto.reset(icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
        if (U_FAILURE(status)) {
            Log::Warn(std::string("ICU word boundaries are not available: ") + u_errorName(status) +
                      "; lines break between any characters");
            wordsProto.reset();
        }
    });
    const auto& proto = words ? wordsProto : lines;
    return proto ? std::unique_ptr<icu::BreakIterator>(proto->clone()) : nullptr;
}

std::vector<Unit> Units(const std::string& text) {
    std::vector<Unit> units;
    std::unique_ptr<icu::BreakIterator> it = Iterator(false);
    if (!it) {
        for (const std::string& line : SplitHard(text)) units.push_back({{{line, true}}, true});
        return units;
    }
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    it->setText(u);
    std::unique_ptr<icu::BreakIterator> words = Iterator(true);
    if (words) words->setText(u);
    // Depth of 《》 before each offset: no break inside a title.
    std::vector<int> depth(static_cast<std::size_t>(u.length()) + 1, 0);
    for (int32_t i = 0, d = 0; i < u.length(); ++i) {
        if (u.charAt(i) == u'《') ++d;
        if (u.charAt(i) == u'》' && d > 0) --d;
        depth[static_cast<std::size_t>(i) + 1] = d;
    }
    units.emplace_back();
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        std::string piece;
        u.tempSubStringBetween(start, end).toUTF8String(piece);
        const bool hard = it->getRuleStatus() >= UBRK_LINE_HARD;
        units.back().pieces.push_back({std::move(piece), hard});
        const bool last = end >= u.length();
        const bool wordEnd = !words || words->isBoundary(end);
        if (hard || last || (wordEnd && depth[static_cast<std::size_t>(end)] == 0)) {
            units.back().hard = hard;
            if (!last) units.emplace_back();
        }
    }
    if (units.back().pieces.empty()) units.pop_back();
    return units;
}

// Splits an over-long piece between its code points.
std::vector<std::string> SplitChars(const std::string& piece, int maxWidth,
                                    const MeasureText& measure) {
    std::vector<std::string> out(1);
    std::size_t i = 0;
    while (i < piece.size()) {
        std::size_t n = 1;
        const auto lead = static_cast<unsigned char>(piece[i]);
        if (lead >= 0xF0) {
            n = 4;
        } else if (lead >= 0xE0) {
            n = 3;
        } else if (lead >= 0xC0) {
            n = 2;
        }
        const std::string ch = piece.substr(i, n);
        // The first character of a line goes in unmeasured, so a width below one character still
        // gives one character per line.
        if (!out.back().empty() && measure(out.back() + ch) > maxWidth) out.emplace_back();
        out.back() += ch;
        i += n;
    }
    return out;
}

}  // namespace

std::vector<std::string> BreakLines(const std::string& text, int maxWidth,
                                    const MeasureText& measure) {
    if (maxWidth <= 0) return SplitHard(text);
    std::vector<std::string> lines;
    std::string line;
    bool open = false;  // a line has been started (it may be empty after a hard break)
    auto emit = [&] {
        lines.push_back(TrimEnd(line));
        line.clear();
        open = false;
    };
    // One piece (or a whole unit taken as one), as before words were known.
    auto place = [&](const std::string& text) {
        const std::string body = TrimEnd(text);
        if (!line.empty() && measure(TrimEnd(line + body)) > maxWidth) emit();
        if (line.empty() && !body.empty() && measure(body) > maxWidth) {
            std::vector<std::string> parts = SplitChars(text, maxWidth, measure);
            for (std::size_t k = 0; k + 1 < parts.size(); ++k) lines.push_back(parts[k]);
            line = parts.back();
        } else {
            line += text;
        }
        open = true;
    };
    for (const Unit& unit : Units(text)) {
        const std::string whole = unit.Text();
        const std::string body = TrimEnd(whole);
        // A word or title that fits a line of its own is never split.
        if (body.empty() || measure(body) <= maxWidth) {
            place(whole);
        } else {
            for (const Piece& piece : unit.pieces) place(piece.text);
        }
        if (unit.hard) emit();
    }
    if (open || lines.empty()) emit();
    return lines;
}

}  // namespace engine::sdl
