#pragma once
// Named sprite recipes: pictures described as data (tiles, gradients, borders,
// rings, glyphs) that the backend draws once into textures. Game code
// registers the recipes it needs; a PNG of the same name under data/ wins
// over the recipe, so real art can replace any of them later.
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class SpriteShape { Rect, RoundedRect, Circle, Ring };

struct SpriteRecipe {
    int width = 64;  // texture size in pixels
    int height = 64;
    SpriteShape shape = SpriteShape::RoundedRect;
    float cornerRadius = 0.2f;     // RoundedRect: fraction of the shorter side
    Color fill{1, 1, 1, 1};        // top colour
    Color fillBottom{1, 1, 1, 1};  // bottom colour of a vertical gradient
    bool gradient = false;         // false: fill only
    Color border{0, 0, 0, 0};
    float borderWidth = 0;  // pixels; Ring: the ring's width
    std::string glyph;      // text drawn centred (UTF-8, Chinese allowed)
    Color glyphColor{1, 1, 1, 1};
    float glyphSize = 0.5f;      // fraction of the height
    bool glyphVertical = false;  // one character per line (piece ranks)
    float glyphOffsetY = 0;      // fraction of the height the glyph sits below the centre
    // A second line inside the border, following the shape (a tile's inner frame).
    Color innerLine{0, 0, 0, 0};
    float innerLineInset = 0;  // pixels from the edge to the line's middle
    float innerLineWidth = 0;  // pixels

    // Common shapes, one colour each; refine with the With... calls.
    static SpriteRecipe RoundedBox(int w, int h, Color fill, float corner) {
        SpriteRecipe r;
        r.width = w;
        r.height = h;
        r.shape = SpriteShape::RoundedRect;
        r.cornerRadius = corner;
        r.fill = r.fillBottom = fill;
        return r;
    }
    static SpriteRecipe Disc(int size, Color fill) {
        SpriteRecipe r;
        r.width = r.height = size;
        r.shape = SpriteShape::Circle;
        r.fill = r.fillBottom = fill;
        return r;
    }
    static SpriteRecipe RingOf(int size, Color color, float ringWidth) {
        SpriteRecipe r;
        r.width = r.height = size;
        r.shape = SpriteShape::Ring;
        r.fill = r.fillBottom = color;
        r.borderWidth = ringWidth;
        return r;
    }
    // Text alone on a transparent square.
    static SpriteRecipe GlyphOnly(int size, const std::string& text, Color color, float glyphSize) {
        SpriteRecipe r;
        r.width = r.height = size;
        r.shape = SpriteShape::Rect;
        r.fill = r.fillBottom = Color{0, 0, 0, 0};
        return r.WithGlyph(text, color, glyphSize);
    }
    SpriteRecipe WithGradient(Color top, Color bottom) const {
        SpriteRecipe r = *this;
        r.fill = top;
        r.fillBottom = bottom;
        r.gradient = !(top == bottom);
        return r;
    }
    SpriteRecipe WithBorder(Color color, float width) const {
        SpriteRecipe r = *this;
        r.border = color;
        r.borderWidth = width;
        return r;
    }
    SpriteRecipe WithGlyph(const std::string& text, Color color, float size) const {
        SpriteRecipe r = *this;
        r.glyph = text;
        r.glyphColor = color;
        r.glyphSize = size;
        return r;
    }
};

class Sprites {
public:
    // Adds or replaces the recipe of name.
    static void Register(const std::string& name, const SpriteRecipe& recipe);
    // Null when no recipe has that name.
    static const SpriteRecipe* Find(const std::string& name);
    // Every registered name, in registration order.
    static std::vector<std::string> Names();
    // Bumped on every Register, so a backend can drop textures it made earlier.
    static unsigned Generation();
    static void Clear();
};

}  // namespace engine
