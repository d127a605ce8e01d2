#pragma once
// Draws the loaded scenes with one SDL_Renderer: the 3D world through the
// main camera (the static ground first, then depth-sorted quads and bands),
// then the canvases by sortingOrder with their elements in tree order.
// Shared by the window and the offscreen surface.
//
// A frame is first gathered into a list of commands (a texture and its
// triangles), then carried out. Three caches make a frame cost what changed,
// and none can go stale, because each is keyed by the very commands it stands
// for:
//  - the static ground is drawn once into a texture of the output's size and
//    copied opaque, until one of its commands, the background or the size
//    changes;
//  - a command drawn the same way (relative to its whole-pixel position) two
//    frames running becomes a sprite of its on-screen size, copied 1:1
//    afterwards; a piece that moves or lifts is drawn directly meanwhile;
//  - only the parts of the output where the commands differ from the last
//    frame's are drawn again; a frame whose commands all equal the last one's
//    draws nothing, so a window can leave the last picture on screen.
// A window's frame is first told apart without gathering its commands: every
// value the gathering reads (output size, camera, 3D renderers with their
// objects' chains, the canvases' trees, sprite generation, composition,
// caret phase) is written to a record, and a record equal to the one of the
// last frame gathered means the same commands. Reading the values rather than
// counting their writers leaves no writer to miss; a value read by the
// gathering but not recorded is the one way to go wrong, hence the check
// (on in Debug builds) that gathers anyway and compares.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Assert.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "engine/World3D.h"
#include "engine/sdl/Textures.h"

namespace engine::sdl {

class SceneRenderer {
public:
    // persistent: the renderer's own target keeps its pixels between frames
    // (a surface); else (a window) frames are drawn into a texture of ours.
    SceneRenderer(SDL_Renderer* r, bool persistent);
    ~SceneRenderer();
    // Draws a frame into the renderer's target of outW x outH pixels; density
    // is drawable pixels per window pixel (HiDPI). With skipUnchanged, a frame
    // equal to the last one is not drawn and false is returned; one whose
    // inputs equal those of the last frame gathered is not even gathered.
    bool Draw(int outW, int outH, float density, bool skipUnchanged = false);
    // On: a frame recognised as unchanged from its inputs is gathered anyway
    // and must give the last frame's commands; a frame that does not counts
    // as a miss and fails an assertion. On by default where assertions are.
    void SetVerifySkips(bool on) { verifySkips_ = on; }
    // Frames recognised as unchanged from their inputs; of those, frames
    // whose commands nevertheless differed (verified ones only).
    size_t framesRecognised() const { return recognised_; }
    size_t skipMisses() const { return skipMisses_; }
    // Off: everything is drawn afresh each frame, the same commands in the
    // same order (tests compare the two).
    void SetCaching(bool on) { caching_ = on; }
    // The next frame is drawn in full (the window was uncovered).
    void Repaint() { repaint_ = true; }
    // Times the static ground was drawn into its texture; sprites made.
    size_t staticBuilds() const { return staticBuilds_; }
    size_t spritesMade() const { return blits_.made(); }
    // Pixels the last frame drew again (0 when it drew nothing).
    long long redrawnPixels() const { return redrawn_; }
    TextCache& text() { return text_; }
    // Text the input method is still composing (pinyin); drawn after the
    // focused field's text, not part of it.
    void SetComposition(std::string text) { composition_ = std::move(text); }
    SpriteCache& sprites() { return sprites_; }

    struct Cmd {
        SDL_Texture* tex = nullptr;
        uint32_t firstVertex = 0, firstIndex = 0;
        int vertexCount = 0, indexCount = 0;
        int ox = 0, oy = 0, w = 0, h = 0;  // whole-pixel box around the triangles
        bool clipped = false;
        SDL_Rect clip{};
        uint64_t key = 0;  // the look, independent of the position
    };

private:
    // Commands seen two frames running, as sprites of their on-screen size.
    class Blits {
    public:
        ~Blits();
        // The sprite for c, made now if c was drawn the same way last frame;
        // null when c is to be drawn directly.
        SDL_Texture* Find(SceneRenderer& r, const Cmd& c, uint64_t frame);
        // Drops the sprites unused for a while.
        void Evict(uint64_t frame);
        // Drops what was made from source (a texture about to be destroyed).
        void Forget(SDL_Texture* source);
        size_t made() const { return made_; }

    private:
        struct Entry {
            SDL_Texture* sprite = nullptr;
            SDL_Texture* source = nullptr;
            std::vector<SDL_Vertex> verts;  // relative to the box's origin
            std::vector<int> idx;
            uint64_t lastUsed = 0;
            int w = 0, h = 0;
        };
        bool Same(const Entry& e, const SceneRenderer& r, const Cmd& c) const;
        template <class Pred>
        void DropIf(Pred drop);
        std::unordered_map<uint64_t, Entry> entries_;
        size_t made_ = 0;
        long long pixels_ = 0;
    };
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
        bool isStatic;
    };
    void Draw3D();
    void AddQuad3D(const Vector3 (&corners)[4], SDL_Texture* tex, SDL_Color col, float depth,
                   int bias, bool isStatic);
    void Emit(SDL_Texture* tex, const SDL_Vertex* v, int nv, const int* idx, int ni);
    struct Drawn {
        uint64_t key, place;
        SDL_Rect box;
    };
    void Execute(int outW, int outH, const std::vector<SDL_Rect>& rects);
    bool DirtyRects(int outW, int outH, std::vector<SDL_Rect>& out);
    void Remember(int outW, int outH);
    bool EnsureFrameTarget(int outW, int outH);
    void RestoreClip();
    static SDL_Rect BoxOf(const Cmd& c);
    bool EnsureStaticLayer(int outW, int outH);
    void RenderDirect(const Cmd& c, float dx, float dy);
    // Draws the command in pieces when the software renderer would overflow
    // on it (a large picture on large triangles); false when it need not.
    bool SplitForSoftware(const Cmd& c, const SDL_Vertex* v);
    void ApplyClip(const Cmd* c);
    static uint64_t CmdPlaceKey(const Cmd& c);
    // A texture of the sprite or text cache is going away.
    void Forget(SDL_Texture* source);
    void Walk(GameObject& o, const Affine& m, Rect parent, float alpha, SDL_Rect clip);
    // The record of what the gathering reads (see the top of this file);
    // each mirrors the walk of the same name and must read what it reads.
    void RecordInputs(int outW, int outH);
    void RecordWorld(Camera& cam);
    void RecordWalk(GameObject& o, float alpha);
    void RecordChain(const GameObject& o);
    void PutBytes(const void* p, size_t n);
    template <class T>
    void Put(const T& v);
    void PutString(const std::string& s);
    void DrawImage(const Image& img, const Affine& m, Rect r, float alpha);
    void DrawText(const std::string& s, int fontSize, Color color, int anchor, bool bold,
                  bool outline, const Affine& m, Rect r, float alpha, float* endX = nullptr,
                  int fitMinSize = 0, bool oneLine = false);
    int FittedSize(const TextKey& asked, Rect r, int minSize);
    void DrawInputField(const InputField& f, const Affine& m, Rect r, float alpha);
    void Quad(SDL_Texture* tex, const Affine& m, Rect r, SDL_FRect uv, SDL_Color col);

    SDL_Renderer* r_;
    SpriteCache sprites_;
    TextCache text_;
    // The size a best-fit text was drawn at, by the text and size asked for
    // and the height it must fit.
    std::map<std::pair<TextKey, int>, int> fitted_;
    float pixelScale_ = 1;  // drawable pixels per reference pixel
    float density_ = 1;
    double now_ = 0;
    std::vector<SDL_Vertex> quadVerts_;  // the 3D quads before sorting
    std::vector<Item3D> items_;
    size_t order_ = 0;
    std::string composition_;

    std::vector<Cmd> cmds_;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> idx_;
    std::vector<SDL_Vertex> shifted_;
    std::vector<SDL_Vertex> split_;
    bool software_ = false;
    size_t staticCount_ = 0;  // the first commands are the static ground
    SDL_Rect clip_{};
    bool clipped_ = false;
    SDL_Color background_{0, 0, 0, 255};
    bool caching_ = true;
    uint64_t frame_ = 0;

    SDL_Texture* staticTex_ = nullptr;
    int staticW_ = 0, staticH_ = 0;
    uint64_t staticKey_ = 0;
    std::set<SDL_Texture*> staticSources_;
    long long redrawn_ = 0;
    size_t staticBuilds_ = 0;
    Blits blits_;

    bool persistent_;
    bool repaint_ = false;
    SDL_Texture* target_ = nullptr;  // where frames are drawn: null is the renderer's own
    SDL_Texture* frameTex_ = nullptr;
    int frameW_ = 0, frameH_ = 0;
    SDL_Rect clipNow_{};
    std::vector<Drawn> prev_;
    bool havePrev_ = false;
    int prevW_ = 0, prevH_ = 0;
    uint32_t prevBackground_ = 0;

    std::vector<unsigned char> inputs_, builtInputs_;  // grown, never shrunk
    size_t inputsUsed_ = 0, builtUsed_ = 0;
    bool builtInputsValid_ = false;
    bool verifySkips_ = JUNQI_ASSERTS_ON != 0;
    size_t recognised_ = 0;
    size_t skipMisses_ = 0;
};

}  // namespace engine::sdl
