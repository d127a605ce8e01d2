/*
 * Turns sprite names and text keys into SDL textures and keeps them for later lookups. A sprite
 * that is not cached is taken from a PNG file, else rasterized from its recipe, else replaced by a
 * placeholder; text is broken into lines that are rendered onto one surface. Both routes build an
 * SDL_Surface and end in ToTexture, which frees it. References handed out last only until the
 * entry is dropped: sprites when the sprite generation changes, text when it has been idle too
 * long. On both occasions onDestroy, if set, runs before the texture is destroyed.
 */
#include "engine/sdl/Textures.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/sdl/Fonts.h"
#include "engine/sdl/LineBreak.h"
#include "engine/sdl/MediaLibraries.h"
#include "engine/sdl/SpriteFile.h"

namespace engine::sdl {
namespace {

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

// Signed distance to a rounded box centred at (cx, cy); negative inside.
float RoundBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    // qx and qy measure from the box shrunk by r, and subtracting r at the end grows it back with
    // round corners. With hw = hh = 10 and r = 2, a point 13 right of the centre has qx = 5, qy =
    // -8 and distance 3; the centre itself gives -10.
    float qx = std::abs(x - cx) - (hw - r), qy = std::abs(y - cy) - (hh - r);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); }

SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// Blits src centred at (cx, cy) on dst with alpha blending.
void BlitCentred(SDL_Surface* src, SDL_Surface* dst, int cx, int cy) {
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    SDL_Rect to{cx - src->w / 2, cy - src->h / 2, src->w, src->h};
    SDL_BlitSurface(src, nullptr, dst, &to);
}

void DrawGlyphs(const SpriteRecipe& rc, SDL_Surface* s) {
    if (rc.glyph.empty()) return;
    std::string error;
    // Without fonts the shape is still returned, just with no glyph on it.
    if (!Fonts::Ensure(error)) return;
    SDL_Color col = ToSdl(rc.glyphColor);
    if (!rc.glyphVertical) {
        int px = std::max(4, static_cast<int>(rc.glyphSize * rc.height));
        TTF_Font* f = Fonts::Get(px, true);
        if (!f) return;
        SDL_Surface* g = TTF_RenderUTF8_Blended(f, rc.glyph.c_str(), col);
        if (!g) return;
        // glyphOffsetY is a fraction of the height and y grows downwards, so a positive offset
        // lowers the text.
        BlitCentred(g, s, rc.width / 2,
                    static_cast<int>(std::lround(rc.height * (0.5f + rc.glyphOffsetY))));
        SDL_FreeSurface(g);
        return;
    }
    // One character per line, the column centred.
    std::u32string cps = DecodeUtf8(rc.glyph);
    // Also keeps n from being zero in the divisions below.
    if (cps.empty()) return;
    int n = static_cast<int>(cps.size());
    float column = rc.glyphSize * rc.height;
    int px = std::max(4, static_cast<int>(std::min(column / n, rc.width * 0.8f)));
    TTF_Font* f = Fonts::Get(px, true);
    if (!f) return;
    // The cap of 1.08 glyph sizes keeps a short column gathered round the middle. With width 25,
    // height 100, glyphSize 0.8 and two characters, px is 20, step 21.6 and top 28.4, so the
    // centres fall at 39 and 60.
    float step = std::min(column / n, px * 1.08f);
    float top = rc.height / 2.f - step * n / 2.f;
    for (int i = 0; i < n; ++i) {
        SDL_Surface* g = TTF_RenderGlyph32_Blended(f, static_cast<Uint32>(cps[i]), col);
        // Positions come from i, so a character that cannot be rendered leaves its slot empty and
        // the others stay put.
        if (!g) continue;
        BlitCentred(g, s, rc.width / 2, static_cast<int>(top + step * (i + 0.5f)));
        SDL_FreeSurface(g);
    }
}

// Takes ownership of s and frees it even when no texture could be made. A null s or a failed
// creation yields a Texture with a null tex, which callers store like any other.
Texture ToTexture(SDL_Renderer* r, SDL_Surface* s) {
    Texture t;
    if (!s) return t;
    t.tex = SDL_CreateTextureFromSurface(r, s);
    if (t.tex) {
        SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        t.w = s->w;
        t.h = s->h;
    }
    SDL_FreeSurface(s);
    return t;
}

SDL_Surface* NewSurface(int w, int h) {
    // RGBA32 means the bytes lie in memory as R, G, B, A on either endianness; the loops that
    // write p[0] to p[3] depend on this.
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

SDL_Surface* Placeholder() {
    SDL_Surface* s = NewSurface(32, 32);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 60, 0, 60, 255));
    SDL_Rect inner{2, 2, 28, 28};
    SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, 255, 0, 255, 255));
    return s;
}

// A band around a face that fills the inner 80% of the texture.
SDL_Surface* GlowRing() {
    const int n = 64;
    SDL_Surface* s = NewSurface(n, n);
    if (!s) return nullptr;
    auto* px = static_cast<Uint8*>(s->pixels);
    float hw = n * 0.4f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float d = RoundBox(x + 0.5f, y + 0.5f, n / 2.f, n / 2.f, hw, hw, hw * 0.3f);
            // Outside the face the band fades to nothing over 6.4 pixels, which is just the gap
            // between the face (half-width 25.6) and the texture's edge (32). Inside it stays
            // opaque to a depth of 3 pixels and is gone at 4.5.
            float a =
                d > 0 ? std::pow(Clamp01(1 - d / (n * 0.1f)), 1.5f) : Clamp01(1 + (d + 3) / 1.5f);
            Uint8* p = px + y * s->pitch + x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = Byte(a);
        }
    return s;
}

// Lines drawn one under another, each placed by align (0 left, 1 centre, 2
// right); with an outline font the dark rim goes under every line first.
SDL_Surface* RenderLines(TTF_Font* f, TTF_Font* outlineFont, int o,
                         const std::vector<std::string>& lines, SDL_Color col, int align) {
    // Both lists stay parallel to lines, with null for an empty or failed line, so that index i
    // still gives the row and blank lines keep their height.
    std::vector<SDL_Surface*> fronts, backs;
    int width = 0;
    for (const std::string& line : lines) {
        SDL_Surface* front = line.empty() ? nullptr : TTF_RenderUTF8_Blended(f, line.c_str(), col);
        SDL_Surface* back =
            front && outlineFont
                ? TTF_RenderUTF8_Blended(outlineFont, line.c_str(), SDL_Color{20, 20, 20, 230})
                : nullptr;
        if (front) width = std::max(width, front->w);
        fronts.push_back(front);
        backs.push_back(back);
    }
    const int skip = std::max(1, TTF_FontLineSkip(f));
    const int pad = outlineFont ? o : 0;
    SDL_Surface* s =
        width > 0 ? NewSurface(width + 2 * pad, skip * static_cast<int>(lines.size()) + 2 * pad)
                  : nullptr;
    if (s) {
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
        // All rims are drawn before any face; otherwise the rim of one line could darken the face
        // of the line above it.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < lines.size(); ++i) {
                SDL_Surface* front = fronts[i];
                if (!front) continue;
                // The spare width is shared out by align: a 60-pixel line in a width of 100 starts
                // at 0, 20 or 40, plus pad.
                const int x = pad + (width - front->w) * align / 2;
                const int y = pad + skip * static_cast<int>(i);
                SDL_Surface* g = pass == 0 ? backs[i] : front;
                if (!g) continue;
                // The rim is the glyph grown by o on every side.
                SDL_Rect to{pass == 0 ? x - o : x, pass == 0 ? y - o : y, g->w, g->h};
                SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(g, nullptr, s, &to);
            }
        }
    }
    for (SDL_Surface* g : fronts)
        if (g) SDL_FreeSurface(g);
    for (SDL_Surface* g : backs)
        if (g) SDL_FreeSurface(g);
    return s;
}

}  // namespace

SDL_Surface* RasterizeRecipe(const SpriteRecipe& rc) {
    int w = std::clamp(rc.width, 1, 4096), h = std::clamp(rc.height, 1, 4096);
    SDL_Surface* s = NewSurface(w, h);
    if (!s) return nullptr;
    auto* px = static_cast<Uint8*>(s->pixels);
    // m is half the shorter side: the radius of circles and rings, and the base for corner radii.
    float cx = w / 2.f, cy = h / 2.f, m = std::min(w, h) / 2.f;
    float ringWidth = rc.borderWidth > 0 ? rc.borderWidth : m * 0.3f;
    for (int y = 0; y < h; ++y) {
        // Runs from 0 on the top row to 1 on the bottom one; a single row takes the top colour
        // instead of dividing by zero.
        float t = h > 1 ? y / float(h - 1) : 0;
        Color fill = rc.gradient ? Color{rc.fill.r + (rc.fillBottom.r - rc.fill.r) * t,
                                         rc.fill.g + (rc.fillBottom.g - rc.fill.g) * t,
                                         rc.fill.b + (rc.fillBottom.b - rc.fill.b) * t,
                                         rc.fill.a + (rc.fillBottom.a - rc.fill.a) * t}
                                 : rc.fill;
        for (int x = 0; x < w; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f, d = 0;
            switch (rc.shape) {
                case SpriteShape::Rect:
                    d = RoundBox(fx, fy, cx, cy, w / 2.f, h / 2.f, 0);
                    break;
                case SpriteShape::RoundedRect:
                    // cornerRadius is a fraction of the shorter side (2 * m), so the maximum of
                    // 0.5 gives fully rounded ends.
                    d = RoundBox(fx, fy, cx, cy, w / 2.f, h / 2.f,
                                 std::clamp(rc.cornerRadius, 0.f, 0.5f) * 2 * m);
                    break;
                case SpriteShape::Circle:
                    d = std::hypot(fx - cx, fy - cy) - m;
                    break;
                case SpriteShape::Ring: {
                    float outer = std::hypot(fx - cx, fy - cy) - m;
                    // Folds the disc's distance about the middle of the band, making both rims
                    // zero. With ringWidth 6, outer values of 0 and -6 both give 0, and -3 gives
                    // -3.
                    d = std::abs(outer + ringWidth / 2) - ringWidth / 2;
                    break;
                }
            }
            Color c = fill;
            if (rc.shape != SpriteShape::Ring && rc.borderWidth > 0) {
                // The border lies inside the edge and blends into the fill over one pixel: at
                // width 2, k is 1 at d = -1.5, 0.5 at -2 and 0 at -2.5, before scaling by the
                // border's alpha.
                float k = Clamp01(0.5f + d + rc.borderWidth) * rc.border.a;
                c = {c.r + (rc.border.r - c.r) * k, c.g + (rc.border.g - c.g) * k,
                     c.b + (rc.border.b - c.b) * k, c.a + (1 - c.a) * k};
            }
            if (rc.shape != SpriteShape::Ring && rc.innerLineWidth > 0) {
                // The line is centred innerLineInset pixels inside the edge: with inset 5 and
                // width 2 it covers depths 4 to 6. It comes after the border, so it is painted
                // over it where they overlap.
                const float off = std::abs(d + rc.innerLineInset) - rc.innerLineWidth / 2;
                float k = Clamp01(0.5f - off) * rc.innerLine.a;
                c = {c.r + (rc.innerLine.r - c.r) * k, c.g + (rc.innerLine.g - c.g) * k,
                     c.b + (rc.innerLine.b - c.b) * k, c.a + (1 - c.a) * k};
            }
            Uint8* p = px + y * s->pitch + x * 4;
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            // Coverage falls from 1 to 0 as d goes from -0.5 to 0.5, which smooths the outline
            // over one pixel.
            p[3] = Byte(c.a * Clamp01(0.5f - d));
        }
    }
    DrawGlyphs(rc, s);
    return s;
}

// White and glow are not in byName_, so a generation change leaves them alone and they are
// released here. The renderer must still exist at this point, because destroying it frees its
// textures too.
SpriteCache::~SpriteCache() {
    DropAll();
    if (white_.tex) SDL_DestroyTexture(white_.tex);
    if (glow_.tex) SDL_DestroyTexture(glow_.tex);
}

void SpriteCache::DropAll() {
    for (auto& [n, t] : byName_)
        if (t.tex) {
            // Called while the pointer is still valid, so that anything keyed by or made from this
            // texture can be let go first.
            if (onDestroy) onDestroy(t.tex);
            SDL_DestroyTexture(t.tex);
        }
    byName_.clear();
}

const Texture& SpriteCache::White() {
    if (!white_.tex) {
        SDL_Surface* s = NewSurface(4, 4);
        if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        white_ = ToTexture(r_, s);
    }
    return white_;
}

const Texture& SpriteCache::Glow() {
    if (!glow_.tex) glow_ = ToTexture(r_, GlowRing());
    return glow_;
}

const Texture& SpriteCache::Get(const std::string& name) {
    if (Sprites::Generation() != generation_) {
        DropAll();
        generation_ = Sprites::Generation();
    }
    auto it = byName_.find(name);
    // Whatever Make returns is kept, even a Texture with a null tex, so a failing sprite is not
    // loaded again until the generation changes.
    if (it == byName_.end()) it = byName_.emplace(name, Make(name)).first;
    return it->second;
}

Texture SpriteCache::Make(const std::string& name) {
    ++loads_;
    if (auto file = Resources::FindFile("Sprites/" + name, {".png"})) {
        // The header check has to precede Load, which would allocate the full picture. Each
        // failure in this chain only warns and falls through to the recipe.
        if (auto refused = RefuseSpriteFile(*file)) {
            Log::Warn("sprite " + *file + " " + *refused + "; drawing its recipe");
        } else if (const ImageApi* img = ImageLibrary(); !img) {
            Log::Warn("sprite " + *file + " cannot be read: " + ImageLibraryError() +
                      "; drawing its recipe");
        } else if (SDL_Surface* s = img->Load(file->c_str())) {
            return ToTexture(r_, s);
        } else {
            Log::Warn("sprite " + *file + " cannot be read: " + SDL_GetError());
        }
    }
    if (const SpriteRecipe* rc = Sprites::Find(name)) {
        Texture t = ToTexture(r_, RasterizeRecipe(*rc));
        if (rc->glyph.empty() &&
            (rc->shape == SpriteShape::RoundedRect || rc->shape == SpriteShape::Rect)) {
            float m = static_cast<float>(std::max(1, std::min(rc->width, rc->height)));
            float corner =
                rc->shape == SpriteShape::RoundedRect ? std::clamp(rc->cornerRadius, 0.f, 0.5f) : 0;
            // The margin, as a fraction of the shorter side, spans the corner, the border and one
            // more pixel: 100 x 60 with radius 0.2 and border 2 gives 0.2 + 3/60 = 0.25. The cap
            // below one half leaves a middle between opposite margins.
            t.slice = std::min(0.45f, corner + (rc->borderWidth + 1) / m);
        }
        return t;
    }
    // Outlives the cache entries, so a name is reported once per run even if it is looked up again
    // after DropAll.
    static std::set<std::string> warned;
    if (warned.insert(name).second)
        Log::Warn("sprite \"" + name + "\" not found; drawing a placeholder");
    return ToTexture(r_, Placeholder());
}

TextCache::~TextCache() {
    for (auto& [k, e] : entries_)
        if (e.t.tex) SDL_DestroyTexture(e.t.tex);
}

const Texture& TextCache::Get(const TextKey& key, double now) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = now;
        return it->second.t;
    }
    ++misses_;
    Texture t;
    TTF_Font* f = key.text.empty() ? nullptr : Fonts::Get(key.px, key.bold);
    if (f) {
        // The low byte of rgba is not used: the glyphs are rasterized with full alpha.
        SDL_Color col{Uint8(key.rgba >> 24), Uint8(key.rgba >> 16), Uint8(key.rgba >> 8), 255};
        const std::string drawn = Fonts::Drawable(key.text);
        // Broken by the Chinese rules, not by SDL_ttf's own wrapping.
        const std::vector<std::string> lines =
            BreakLines(drawn, key.wrap, [f](const std::string& piece) {
                int w = 0;
                int h = 0;
                return TTF_SizeUTF8(f, piece.c_str(), &w, &h) == 0 ? w : 0;
            });
        // The rim grows with the text, from 1 pixel below size 28 to 2 at 28 and 3 at 42.
        const int o = std::max(1, key.px / 14);
        TTF_Font* of = key.outline ? Fonts::Get(key.px, key.bold, o) : nullptr;
        SDL_Surface* s = RenderLines(f, of, o, lines, col, std::clamp(key.align, 0, 2));
        if (!s)
            Log::Warn(std::string("text \"") + key.text + "\" cannot be drawn: " + TTF_GetError());
        t = ToTexture(r_, s);
    }
    // Empty or failed text is cached with a null tex as well, so the work and the warning are not
    // repeated on each call while the entry lives.
    return entries_.emplace(key, Entry{t, now}).first->second.t;
}

void TextCache::Evict(double now, double maxIdle) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Get refreshes lastUsed, so with a non-negative maxIdle an entry fetched at this same now
        // survives. References to evicted entries become invalid.
        if (now - it->second.lastUsed > maxIdle) {
            if (it->second.t.tex) {
                if (onDestroy) onDestroy(it->second.t.tex);
                SDL_DestroyTexture(it->second.t.tex);
            }
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::sdl
