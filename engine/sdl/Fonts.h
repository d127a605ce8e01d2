#pragma once
// The one font of the game (a Chinese one), opened at the sizes asked for.
// Found through fontconfig unless a file is set; shared by every renderer.
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

namespace engine::sdl {

class Fonts {
public:
    // A font file that wins over the fontconfig search (empty: search).
    static void SetFontFile(const std::string& path);
    // Finds and opens the font once; false with one line in error.
    static bool Ensure(std::string& error);
    static const std::string& File();
    // The face at a pixel size; outline in pixels (0: none). Null before Ensure.
    // It keeps that size until the next Get of the same style (bold or not,
    // outlined or not): use it before asking again.
    static TTF_Font* Get(int pixelSize, bool bold = false, int outline = 0);
    static bool Provides(char32_t codepoint);
    // The code points of text (UTF-8) that the font has no glyph for.
    static std::u32string Missing(const std::string& text);
    // text as it is drawn: private-use characters the font has no glyph for
    // (some invented nicknames carry them) are left out instead of drawn as
    // empty boxes. The text itself is kept as it is everywhere else.
    static std::string Drawable(const std::string& text);
};

// Decodes UTF-8; malformed bytes come out as U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace engine::sdl
