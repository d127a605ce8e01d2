/*
 * Keeps one process-wide font state and answers size, glyph and text questions from it. Ensure
 * chooses a file, from the override or through fontconfig, and opens a probe face; until it has
 * succeeded, Get returns null and Provides is false. Get opens faces on demand, at most one for
 * each mix of bold and outlined, and resizes them in place. The text helpers walk UTF-8 by its
 * lead bytes and ask the probe which glyphs exist.
 */
#include "engine/sdl/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

#include "engine/Log.h"

namespace engine::sdl {
namespace {
struct State {
    std::string override;
    std::string file;
    int index = 0;
    bool ready = false;
    // One face per style, set to the size asked for last: a face at each of
    // the dozen sizes the screens use would hold a dozen copies of the
    // font's tables and shaping plans. The texts drawn are cached, so a
    // size changes only when a new text is drawn.
    struct Face {
        TTF_Font* font = nullptr;
        int px = 0;
        int outline = 0;
    };
    std::map<std::pair<bool, bool>, Face> faces;  // bold, outlined
    TTF_Font* probe = nullptr;                    // for glyph questions only
};

// Pointers handed out by Get are dead after this. It leaves ready alone, so the caller has to
// clear it before anyone asks for a face again.
void CloseAll(State& s) {
    for (auto& [k, f] : s.faces) TTF_CloseFont(f.font);
    s.faces.clear();
    if (s.probe) TTF_CloseFont(s.probe);
    s.probe = nullptr;
}
State& S() {
    static State s;
    return s;
}

constexpr const char* kNoFont =
    "no Chinese font found; install the package fonts-wqy-microhei (or set \"fontFile\" in the "
    "settings)";

// Asks fontconfig for a face covering Simplified Chinese, WenQuanYi Micro Hei first.
bool Search(std::string& file, int& index) {
    if (!FcInit()) return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei"));
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddLangSet(pat, FC_LANG, langs);
    FcLangSetDestroy(langs);
    // Both substitutions have to run before FcFontMatch, which expects a pattern completed with
    // the configured rules and the defaults.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    bool ok = false;
    if (match) {
        FcChar8* path = nullptr;
        FcCharSet* cs = nullptr;
        // fontconfig always answers something; only take it when it really has Chinese.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &cs) == FcResultMatch &&
            FcCharSetHasChar(cs, 0x9646) && FcCharSetHasChar(cs, 0x519B)) {
            // path points into match, so it is copied before match is destroyed below.
            file = reinterpret_cast<const char*>(path);
            // A font collection holds several faces in one file; without an index the first one is
            // taken.
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            ok = true;
        }
        FcPatternDestroy(match);
    }
    return ok;
}
}  // namespace

void Fonts::SetFontFile(const std::string& path) {
    State& s = S();
    // With an unchanged path the open faces, and pointers to them, stay valid.
    if (path == s.override) return;
    CloseAll(s);
    s.override = path;
    s.ready = false;
}

// A failure leaves ready false and the stored state untouched, so the next call tries again from
// the start.
bool Fonts::Ensure(std::string& error) {
    State& s = S();
    if (s.ready) return true;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + TTF_GetError();
        return false;
    }
    std::string file;
    int index = 0;
    // An override that is missing is an error and does not fall back to the search. It is opened
    // at face 0, since only Search sets another index.
    if (!s.override.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(s.override, ec)) {
            error = "font file " + s.override + " does not exist";
            return false;
        }
        file = s.override;
    } else if (!Search(file, index)) {
        error = kNoFont;
        return false;
    }
    // The probe is only asked which glyphs exist, so its size has no effect on drawing. Opening it
    // also proves that the file is readable before the state is changed.
    TTF_Font* probe = TTF_OpenFontIndex(file.c_str(), 32, index);
    if (!probe) {
        error = "font file " + file + " cannot be read: " + TTF_GetError();
        return false;
    }
    s.file = file;
    s.index = index;
    s.probe = probe;
    s.ready = true;
    Log::Info("font: " + file);
    return true;
}

const std::string& Fonts::File() { return S().file; }

TTF_Font* Fonts::Get(int px, bool bold, int outline) {
    State& s = S();
    if (!s.ready) return nullptr;
    // Get(0) gives the 1 px face and Get(5000) the 1000 px one; a negative outline counts as none.
    px = std::max(1, std::min(px, 1000));
    outline = std::max(0, outline);
    // The lookup inserts an empty Face on first use. If opening fails, that entry is erased again,
    // so CloseAll meets no null font and the next call retries.
    State::Face& face = s.faces[{bold, outline > 0}];
    if (!face.font) {
        face.font = TTF_OpenFontIndex(s.file.c_str(), px, s.index);
        if (!face.font) {
            Log::Warn("font " + s.file + " at " + std::to_string(px) + " px: " + TTF_GetError());
            s.faces.erase({bold, outline > 0});
            return nullptr;
        }
        if (bold) TTF_SetFontStyle(face.font, TTF_STYLE_BOLD);
        TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
        face.px = px;
    }
    // px is updated only after the resize worked, so a failed one is tried again next time.
    if (face.px != px) {
        if (TTF_SetFontSize(face.font, px) != 0) {
            Log::Warn("font " + s.file + " at " + std::to_string(px) + " px: " + TTF_GetError());
            return nullptr;
        }
        face.px = px;
    }
    // The key holds only whether there is an outline, not its width: widths 2 and 3 share one
    // face, which is switched here.
    if (face.outline != outline) {
        TTF_SetFontOutline(face.font, outline);
        face.outline = outline;
    }
    return face.font;
}

bool Fonts::Provides(char32_t cp) {
    const State& s = S();
    return s.ready && s.probe && TTF_GlyphIsProvided32(s.probe, static_cast<Uint32>(cp));
}

std::u32string Fonts::Missing(const std::string& text) {
    std::u32string out;
    for (char32_t cp : DecodeUtf8(text)) {
        if (cp == U'\n' || cp == U'\r' || cp == U'\t') continue;
        if (!Provides(cp) && out.find(cp) == std::u32string::npos) out.push_back(cp);
    }
    return out;
}

std::string Fonts::Drawable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence: 0xE4 matches 1110xxxx, so 3 bytes. A
        // stray continuation byte counts as 1.
        size_t len = b < 0x80             ? 1
                     : (b & 0xE0) == 0xC0 ? 2
                     : (b & 0xF0) == 0xE0 ? 3
                     : (b & 0xF8) == 0xF0 ? 4
                                          : 1;
        // A sequence cut off by the end of the text is copied byte by byte, so nothing is read
        // past the end or lost.
        if (i + len > text.size()) len = 1;
        std::u32string one = DecodeUtf8(text.substr(i, len));
        if (one.size() != 1) len = 1;  // malformed: keep the byte as it is
        char32_t cp = one.size() == 1 ? one[0] : 0;
        // The private-use ranges are U+E000 to U+F8FF and planes 15 and 16, from 0xF0000 up.
        // Malformed bytes have cp 0 or U+FFFD here, so they are kept.
        bool privateUse = (cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000;
        if (!(privateUse && !Provides(cp))) out.append(text, i, len);
        i += len;
    }
    return out;
}

std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. E4 B8 AD starts as 0x4, becomes 0x138 and ends as 0x4E2D.
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size()) {
                ok = false;
                break;
            }
            auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // Only the lead byte is skipped, so a good character after a broken one survives: E4 41
        // gives U+FFFD and then "A".
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace engine::sdl
