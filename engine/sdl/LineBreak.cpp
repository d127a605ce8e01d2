/*
 * Wraps text in two stages. Pieces cuts it where a line may break, then BreakLines adds pieces to
 * the current line while the caller's measure says they fit, trimming trailing blanks first so
 * that a space cannot push a word down. SplitChars handles a piece too wide for a line of its own.
 * Without ICU the pieces are whole hard lines, which are then split by characters alone.
 */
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
// break ends it. Null iterator (ICU data missing): one piece per hard line.
struct Piece {
    std::string text;
    bool hard;
};

std::vector<Piece> Pieces(const std::string& text) {
    // The iterator is created once and cloned for each call, because an iterator carries its own
    // text and position.
    static std::once_flag once;
    static std::unique_ptr<icu::BreakIterator> prototype;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        prototype.reset(icu::BreakIterator::createLineInstance(icu::Locale::getChinese(), status));
        if (U_FAILURE(status)) {
            Log::Warn(std::string("ICU line breaking is not available: ") + u_errorName(status) +
                      "; lines break at \"\\n\" only");
            prototype.reset();
        }
    });
    std::vector<Piece> pieces;
    if (!prototype) {
        for (const std::string& line : SplitHard(text)) pieces.push_back({line, true});
        return pieces;
    }
    std::unique_ptr<icu::BreakIterator> it(prototype->clone());
    // The iterator refers to u without copying it, so u must outlive its use. Its offsets count
    // UTF-16 units, which is why pieces are cut from u and not from text.
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    it->setText(u);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        std::string piece;
        u.tempSubStringBetween(start, end).toUTF8String(piece);
        // The status belongs to the boundary that next() just returned, so it is read before the
        // iterator moves on.
        const bool hard = it->getRuleStatus() >= UBRK_LINE_HARD;
        pieces.push_back({std::move(piece), hard});
    }
    return pieces;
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
    for (const Piece& piece : Pieces(text)) {
        const std::string body = TrimEnd(piece.text);
        if (!line.empty() && measure(TrimEnd(line + body)) > maxWidth) emit();
        // With maxWidth 5 and one pixel per character, "ab abcdefgh" first emits "ab", then splits
        // the long word: "abcde" becomes a line and "fgh" stays open for the pieces that follow.
        if (line.empty() && !body.empty() && measure(body) > maxWidth) {
            std::vector<std::string> parts = SplitChars(piece.text, maxWidth, measure);
            for (std::size_t k = 0; k + 1 < parts.size(); ++k) lines.push_back(parts[k]);
            line = parts.back();
        } else {
            line += piece.text;
        }
        open = true;
        if (piece.hard) emit();
    }
    // After a final hard break open is false, so no extra line is added; text without pieces still
    // yields one empty line.
    if (open || lines.empty()) emit();
    return lines;
}

}  // namespace engine::sdl
