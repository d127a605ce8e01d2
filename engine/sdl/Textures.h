#pragma once
// Textures a renderer keeps: sprites (PNG, recipe or placeholder) and
// rendered strings. Both belong to one SDL_Renderer.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/Sprites.h"

namespace engine::sdl {

struct Texture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    // Rounded tiles keep round corners at any aspect: the corner, as a
    // fraction of the shorter side, is drawn unstretched (nine slices).
    float slice = 0;
};

// Draws a recipe into a new RGBA surface (caller frees it); null on failure.
SDL_Surface* RasterizeRecipe(const SpriteRecipe& recipe);

class SpriteCache {
public:
    explicit SpriteCache(SDL_Renderer* r) : r_(r) {}
    ~SpriteCache();
    // PNG under Sprites/ first, then the recipe; an unknown name gives the
    // magenta placeholder and one warning per name.
    const Texture& Get(const std::string& name);
    // Plain white, for fills and untextured quads.
    const Texture& White();
    // Soft ring used for outlines of 3D quads.
    const Texture& Glow();
    size_t loads() const { return loads_; }
    // Told about every texture of this cache just before it is destroyed.
    std::function<void(SDL_Texture*)> onDestroy;

private:
    void DropAll();
    Texture Make(const std::string& name);
    SDL_Renderer* r_;
    std::map<std::string, Texture> byName_;
    Texture white_, glow_;
    unsigned generation_ = 0;
    size_t loads_ = 0;
};

struct TextKey {
    std::string text;
    int px;
    uint32_t rgba;
    bool bold;
    bool outline;
    int wrap;   // pixels, 0: one line per '\n'
    int align;  // 0 left, 1 centre, 2 right (between wrapped lines)
    auto Tie() const { return std::tie(text, px, rgba, bold, outline, wrap, align); }
    friend bool operator<(const TextKey& a, const TextKey& b) { return a.Tie() < b.Tie(); }
};

// Rendered strings; a frame that draws what the last one drew renders nothing new.
class TextCache {
public:
    explicit TextCache(SDL_Renderer* r) : r_(r) {}
    ~TextCache();
    // Null texture for empty text or when the font cannot render it.
    const Texture& Get(const TextKey& key, double now);
    // Drops entries unused for longer than maxIdle seconds.
    void Evict(double now, double maxIdle = 10);
    size_t misses() const { return misses_; }
    size_t size() const { return entries_.size(); }
    // Told about every texture of this cache just before it is destroyed.
    std::function<void(SDL_Texture*)> onDestroy;

private:
    struct Entry {
        Texture t;
        double lastUsed;
    };
    SDL_Renderer* r_;
    std::map<TextKey, Entry> entries_;
    size_t misses_ = 0;
};

}  // namespace engine::sdl
