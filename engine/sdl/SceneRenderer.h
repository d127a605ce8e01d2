#pragma once
// Draws the loaded scenes with one SDL_Renderer: the 3D world through the
// main camera (depth-sorted quads and bands), then the canvases by
// sortingOrder with their elements in tree order. Shared by the window and
// the offscreen surface.
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "engine/sdl/Textures.h"

namespace engine::sdl {

class SceneRenderer {
public:
    explicit SceneRenderer(SDL_Renderer* r) : r_(r), sprites_(r), text_(r) {}
    // Draws a frame into the renderer's target of outW x outH pixels; density
    // is drawable pixels per window pixel (HiDPI).
    void Draw(int outW, int outH, float density);
    TextCache& text() { return text_; }
    // Text the input method is still composing (pinyin); drawn after the
    // focused field's text, not part of it.
    void SetComposition(std::string text) { composition_ = std::move(text); }
    SpriteCache& sprites() { return sprites_; }

private:
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        Vector2 Apply(Vector2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
        Affine Then(const Affine& inner) const;  // this ∘ inner
    };
    struct Item3D {
        float depth;
        int bias;
        size_t order;
        SDL_Texture* tex;
        size_t firstVertex, vertexCount;
    };
    void Draw3D();
    void AddQuad3D(const Vector3 (&corners)[4], SDL_Texture* tex, SDL_Color col, float depth,
                   int bias);
    void Walk(GameObject& o, const Affine& m, Rect parent, float alpha, SDL_Rect clip);
    void DrawImage(const Image& img, const Affine& m, Rect r, float alpha);
    void DrawText(const std::string& s, int fontSize, Color color, int anchor, bool bold,
                  bool outline, const Affine& m, Rect r, float alpha, float* endX = nullptr);
    void DrawInputField(const InputField& f, const Affine& m, Rect r, float alpha);
    void Quad(SDL_Texture* tex, const Affine& m, Rect r, SDL_FRect uv, SDL_Color col);

    SDL_Renderer* r_;
    SpriteCache sprites_;
    TextCache text_;
    float pixelScale_ = 1;  // drawable pixels per reference pixel
    float density_ = 1;
    double now_ = 0;
    std::vector<SDL_Vertex> verts_;
    std::vector<Item3D> items_;
    size_t order_ = 0;
    std::string composition_;
};

}  // namespace engine::sdl
