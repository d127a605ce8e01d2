/*
 * Draws a scene through an SDL renderer while repainting as little as it can. Draw gathers the 3D
 * quads, then the UI trees, into one list of triangle commands, compares it with the last frame's
 * list and redraws only the rectangles that differ. Before gathering, the values it would read are
 * recorded as bytes, and an equal record skips the frame. Emit gives each command a key for its
 * look and a box for its place, on which the dirty rectangles, the ground layer and the sprites
 * rest. Anything new that Draw3D or Walk reads must also be recorded.
 */
#include "engine/sdl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprites.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "engine/World3D.h"

namespace engine::sdl {
namespace {

// The function-local static is handed out by reference so that SetTextSizeProbe can replace it. It
// starts empty, and calling an empty std::function throws, so DrawText tests it before each call.
std::function<void(const std::string&, int)>& TextSizeProbe() {
    static std::function<void(const std::string&, int)> probe;
    return probe;
}

// Clamps before scaling, so values outside 0 to 1 cannot wrap around in the byte: 1.2 gives 255,
// and 0.5 gives 127.5, which rounds to 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }
SDL_Color Col(Color c, float alpha) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alpha)}; }

// Local point to world with the animated values of every object on the chain.
Vector3 AnimatedWorld(const GameObject& o, Vector3 p) {
    for (const GameObject* q = &o; q; q = q->parent()) {
        const Transform& t = q->transform;
        const AnimatedValues& a = q->anim;
        // At each level the point is scaled first, then turned by the animated rotation, then by
        // the object's own angles, and moved last. The loop climbs from the object to its root, so
        // each parent acts on a point already in its own space. With no rotation, x = 1 under a
        // scale of 2 and a position of 3 gives 1 * 2 + 3 = 5.
        p = {p.x * t.localScale.x * a.scale.x, p.y * t.localScale.y * a.scale.y,
             p.z * t.localScale.z * a.scale.z};
        p = RotateEuler(t.localEulerAngles, RotateEuler(a.rotation, p)) + t.localPosition +
            a.offset;
    }
    return p;
}

constexpr uint64_t kSeed = 0x9E3779B97F4A7C15ull;

// Folds one more value into a running hash. The result depends on the order of the calls, so code
// that compares two keys must feed the same values in the same order. The shift brings high bits
// down, where the second multiplication spreads them again.
uint64_t Mix(uint64_t h, uint64_t v) {
    h = (h ^ v) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
    return h * 0x94D049BB133111EBull;
}

// Alpha is left out: Execute and EnsureStaticLayer paint the background with alpha 255, whatever
// the camera's colour holds.
uint32_t Bits3(SDL_Color c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

// Hashes the exact bit pattern, so the smallest change in a coordinate changes the key. 0 and -0
// compare equal but hash apart, which costs a redraw and never hides a change.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Multiplies the scales up the chain and ignores rotation. Billboards need this because their
// corners are built from the camera's right and up vectors and do not go through AnimatedWorld.
Vector3 AnimatedScale(const GameObject& o) {
    Vector3 s{1, 1, 1};
    for (const GameObject* q = &o; q; q = q->parent())
        s = {s.x * q->transform.localScale.x * q->anim.scale.x,
             s.y * q->transform.localScale.y * q->anim.scale.y,
             s.z * q->transform.localScale.z * q->anim.scale.z};
    return s;
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* r, bool persistent)
    : r_(r), sprites_(r), text_(r), persistent_(persistent) {
    SDL_RendererInfo info{};
    software_ = r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // A texture's address is part of the command keys and of the sprite entries, so both caches
    // report a texture they destroy. Without this, a new texture at the same address would pass
    // for the old one.
    sprites_.onDestroy = [this](SDL_Texture* t) { Forget(t); };
    text_.onDestroy = [this](SDL_Texture* t) { Forget(t); };
}

SceneRenderer::~SceneRenderer() {
    // The hooks are cleared first because the caches are members, destroyed after this body has
    // run, and Forget would then touch other members that may be gone already. The SDL renderer
    // itself is not destroyed here and must outlive this object, as its textures are released
    // through it.
    sprites_.onDestroy = nullptr;
    text_.onDestroy = nullptr;
    if (staticTex_) SDL_DestroyTexture(staticTex_);
    if (frameTex_) SDL_DestroyTexture(frameTex_);
}

// ---- sprites of commands that stay

SceneRenderer::Blits::~Blits() {
    for (auto& [k, e] : entries_)
        if (e.sprite) SDL_DestroyTexture(e.sprite);
}

// The map is keyed by a hash, so a hit is checked against the full geometry before its sprite is
// used. Stored positions are relative to the command's whole-pixel origin, and the same
// subtraction is done here as when they were stored, so the floats can be compared exactly.
bool SceneRenderer::Blits::Same(const Entry& e, const SceneRenderer& r, const Cmd& c) const {
    if (e.source != c.tex || e.verts.size() != size_t(c.vertexCount) ||
        e.idx.size() != size_t(c.indexCount) || e.w != c.w || e.h != c.h)
        return false;
    const SDL_Vertex* v = r.verts_.data() + c.firstVertex;
    for (int i = 0; i < c.vertexCount; ++i) {
        const SDL_Vertex& a = e.verts[size_t(i)];
        if (a.position.x != v[i].position.x - c.ox || a.position.y != v[i].position.y - c.oy ||
            a.tex_coord.x != v[i].tex_coord.x || a.tex_coord.y != v[i].tex_coord.y ||
            std::memcmp(&a.color, &v[i].color, sizeof a.color) != 0)
            return false;
    }
    return std::equal(e.idx.begin(), e.idx.end(), r.idx_.data() + c.firstIndex);
}

// Returns a sprite holding the command's picture, or null when the caller must draw the command
// itself. The first sight only stores the geometry; a sprite is made when the command comes back
// in the same or the next frame, so a look that changes each frame never pays for one. For
// example, stored in frame 10 and met in frame 11 it gets its sprite, but met next in frame 13 it
// only has its frame number refreshed.
SDL_Texture* SceneRenderer::Blits::Find(SceneRenderer& r, const Cmd& c, uint64_t frame) {
    auto it = entries_.find(c.key);
    if (it == entries_.end()) {
        Entry e;
        e.source = c.tex;
        e.w = c.w;
        e.h = c.h;
        const SDL_Vertex* v = r.verts_.data() + c.firstVertex;
        e.verts.assign(v, v + c.vertexCount);
        for (SDL_Vertex& q : e.verts) q.position.x -= c.ox, q.position.y -= c.oy;
        e.idx.assign(r.idx_.data() + c.firstIndex, r.idx_.data() + c.firstIndex + c.indexCount);
        e.lastUsed = frame;
        entries_.emplace(c.key, std::move(e));
        return nullptr;
    }
    Entry& e = it->second;
    // The entry's frame number is left alone here, so an entry whose look is no longer drawn grows
    // old and Evict can free the key.
    if (!Same(e, r, c)) return nullptr;  // another look with the same key: drawn directly
    if (e.sprite) {
        e.lastUsed = frame;
        return e.sprite;
    }
    const bool steady = e.lastUsed + 1 >= frame;
    e.lastUsed = frame;
    if (!steady) return nullptr;
    // Sprites in all hold a few screens at most; beyond that, commands are drawn directly.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(r.r_, &outW, &outH);
    const long long area = static_cast<long long>(c.w) * c.h;
    // The budget counts pixels, with a floor of 1 << 20 for small outputs: 1280x720 has 921600
    // pixels, so the limit is 4 * 1048576 = 4194304, while 1920x1080 allows 4 * 2073600 = 8294400.
    if (pixels_ + area > 4LL * std::max(outW * outH, 1 << 20)) return nullptr;
    SDL_Texture* sprite =
        SDL_CreateTexture(r.r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.w, c.h);
    if (!sprite) return nullptr;
    if (SDL_SetRenderTarget(r.r_, sprite) != 0) {
        SDL_DestroyTexture(sprite);
        return nullptr;
    }
    SDL_SetTextureBlendMode(sprite, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawBlendMode(r.r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r.r_, 0, 0, 0, 0);
    // A clip left over from the frame would cut the clear and the picture. The sprite must hold
    // the whole command, because later copies may show parts of it that are clipped now.
    SDL_RenderSetClipRect(r.r_, nullptr);
    SDL_RenderClear(r.r_);
    // Unblended: the sprite keeps the very colours and coverage the command
    // would blend onto the frame, so copying it blended draws the same.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (c.tex) {
        SDL_GetTextureBlendMode(c.tex, &mode);
        SDL_SetTextureBlendMode(c.tex, SDL_BLENDMODE_NONE);
    }
    r.RenderDirect(c, static_cast<float>(-c.ox), static_cast<float>(-c.oy));
    // The steps from here to RestoreClip undo what making the sprite changed. This runs in the
    // middle of Execute's loop, so the source's blend mode, the draw blend mode, the target and
    // the clip must be back before the caller copies the sprite.
    if (c.tex) SDL_SetTextureBlendMode(c.tex, mode);
    SDL_SetRenderDrawBlendMode(r.r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(r.r_, r.target_);
    r.RestoreClip();
    e.sprite = sprite;
    pixels_ += area;
    ++made_;
    return sprite;
}

// Removes the entries the predicate picks, together with their sprites. Only an entry that has a
// sprite was added to pixels_, so only such an entry is taken off again; otherwise the budget in
// Find would drift.
template <class Pred>
void SceneRenderer::Blits::DropIf(Pred drop) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (drop(it->second)) {
            if (it->second.sprite) {
                SDL_DestroyTexture(it->second.sprite);
                pixels_ -= static_cast<long long>(it->second.w) * it->second.h;
            }
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// An entry last used in frame 100 goes in frame 221, since 100 + 120 < 221. A command still on
// screen but outside the repainted rectangles is not looked up and ages as well; it then starts
// over as a first sight when it is next drawn.
void SceneRenderer::Blits::Evict(uint64_t frame) {
    // Two seconds at 60 frames a second: a piece that moved on leaves its old sprite behind.
    DropIf([frame](const Entry& e) { return e.lastUsed + 120 < frame; });
}

void SceneRenderer::Blits::Forget(SDL_Texture* source) {
    DropIf([source](const Entry& e) { return e.source == source; });
}

// Despite the reading order, the argument is applied first and this matrix after it, which is what
// nesting a child in its parent needs. With this scaling by 2 and the argument moving by 5, tx is
// 2 * 5 + 0 = 10.
SceneRenderer::Affine SceneRenderer::Affine::Then(const Affine& i) const {
    return {a * i.a + b * i.c, a * i.b + b * i.d,        c * i.a + d * i.c,
            c * i.b + d * i.d, a * i.tx + b * i.ty + tx, c * i.tx + d * i.ty + ty};
}

// Returns true when something was drawn and false when the last frame still stands, which happens
// only if skipUnchanged is set. The times and scales are set first because the input record reads
// them, and frame_ counts skipped frames too, so the sprites' ages run on through them.
bool SceneRenderer::Draw(int outW, int outH, float density, bool skipUnchanged) {
    density_ = density;
    now_ = Time::realtimeSinceStartup();
    pixelScale_ = Screen::Scale() * density;
    ++frame_;
    // A window's frame whose inputs equal the last gathered frame's has the
    // same commands: nothing to gather, nothing to draw.
    const bool tracked = skipUnchanged && caching_;
    bool recognised = false;
    if (tracked) {
        RecordInputs(outW, outH);
        recognised = builtInputsValid_ && havePrev_ && !repaint_ && inputsUsed_ == builtUsed_ &&
                     std::memcmp(inputs_.data(), builtInputs_.data(), inputsUsed_) == 0;
        if (recognised) {
            ++recognised_;
            // With verifySkips_ set, a recognised frame is gathered anyway and its commands are
            // compared with the last ones further down. That is how a value missing from the
            // record is found.
            if (!verifySkips_) {
                redrawn_ = 0;
                return false;
            }
        }
    }
    cmds_.clear();
    verts_.clear();
    idx_.clear();
    staticCount_ = 0;
    clip_ = {0, 0, outW, outH};
    clipped_ = false;

    Camera* cam = Camera::main();
    background_ = cam ? Col(cam->background, 1) : SDL_Color{0, 0, 0, 255};
    if (cam) Draw3D();

    Vector2 off = Screen::Offset();
    Affine root{pixelScale_, 0, 0, pixelScale_, off.x * density, off.y * density};
    SDL_Rect clip{0, 0, outW, outH};
    for (GameObject* canvas : EventSystem::CanvasRootsInDrawOrder())
        Walk(*canvas, root, {0, 0, Screen::kRefWidth, Screen::kRefHeight}, 1, clip);

    text_.Evict(now_);
    const bool sameOutput =
        havePrev_ && prevW_ == outW && prevH_ == outH && prevBackground_ == Bits3(background_);
    std::vector<SDL_Rect> dirty;
    // Read only after gathering and after the text cache's eviction, because a texture dropped in
    // either step raises repaint_ through Forget.
    bool full = !caching_ || !sameOutput || repaint_;
    if (!full) full = !DirtyRects(outW, outH, dirty);
    if (tracked) {
        // Swapping keeps both buffers allocated: the new record becomes the one to compare with,
        // and the old one is overwritten by the next frame.
        builtInputs_.swap(inputs_);
        builtUsed_ = inputsUsed_;
        builtInputsValid_ = true;
    } else {
        // Gathered from values nobody recorded: no record stands for it.
        builtInputsValid_ = false;
    }
    // Compared command by command: a cache dropping a texture while this
    // frame was gathered asks for a full redraw without any command changing.
    auto sameCommands = [this] {
        if (prev_.size() != cmds_.size()) return false;
        for (size_t i = 0; i < cmds_.size(); ++i)
            if (prev_[i].key != cmds_[i].key || prev_[i].place != CmdPlaceKey(cmds_[i]))
                return false;
        return true;
    };
    if (recognised && !sameCommands()) {
        ++skipMisses_;
        Log::Error("renderer: a frame recognised as unchanged drew other commands");
        JUNQI_ASSERT(false, "a value the renderer reads is missing from its input record");
    }
    redrawn_ = 0;
    // Without skipUnchanged the frame goes on even when nothing is dirty: Execute then has no
    // rectangles to paint, but the kept frame is still copied to the output below.
    if (!full && dirty.empty() && skipUnchanged) {
        Remember(outW, outH);
        return false;
    }
    // An output that does not keep its pixels between frames cannot be repaired in parts, so the
    // repair is made in a texture that is then copied out whole. The call also answers false for a
    // texture just created, which has no old pixels to build on.
    if (!persistent_ && !EnsureFrameTarget(outW, outH)) full = true;
    if (full) dirty.assign(1, SDL_Rect{0, 0, outW, outH});
    for (const SDL_Rect& d : dirty) redrawn_ += static_cast<long long>(d.w) * d.h;
    Execute(outW, outH, dirty);
    if (!persistent_ && frameTex_) {
        SDL_SetRenderTarget(r_, nullptr);
        SDL_RenderSetClipRect(r_, nullptr);
        SDL_RenderCopy(r_, frameTex_, nullptr, nullptr);
    }
    Remember(outW, outH);
    // Clears the request this frame has just served. If there is neither a persistent output nor a
    // frame texture, nothing survives to be patched, so the next frame is asked to draw in full as
    // well.
    repaint_ = !persistent_ && !frameTex_;
    blits_.Evict(frame_);
    return true;
}

// Keeps only keys, places and boxes, not geometry, as that is all DirtyRects compares. It must
// also run for a frame that gathered commands but drew nothing, so that the saved list stays the
// latest one.
void SceneRenderer::Remember(int outW, int outH) {
    prev_.clear();
    for (const Cmd& c : cmds_) prev_.push_back({c.key, CmdPlaceKey(c), BoxOf(c)});
    prevW_ = outW;
    prevH_ = outH;
    prevBackground_ = Bits3(background_);
    havePrev_ = true;
}

// The part of the output a command can touch. A command clipped away completely gives an empty
// box, which DirtyRects drops and Execute finds to meet no area.
SDL_Rect SceneRenderer::BoxOf(const Cmd& c) {
    SDL_Rect box{c.ox, c.oy, c.w, c.h};
    SDL_Rect out{0, 0, 0, 0};
    if (!c.clipped) return box;
    if (!SDL_IntersectRect(&box, &c.clip, &out)) return SDL_Rect{0, 0, 0, 0};
    return out;
}

// True means the kept frame is bound as target and still holds its pixels. target_ is set along
// with it, because making sprites or the ground layer switches targets and returns to target_
// afterwards; when it is null, that is the output itself.
bool SceneRenderer::EnsureFrameTarget(int outW, int outH) {
    if (frameTex_ && frameW_ == outW && frameH_ == outH) {
        target_ = frameTex_;
        return SDL_SetRenderTarget(r_, frameTex_) == 0;
    }
    if (frameTex_) SDL_DestroyTexture(frameTex_);
    frameTex_ =
        SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outW, outH);
    frameW_ = outW;
    frameH_ = outH;
    target_ = frameTex_;
    if (!frameTex_) return false;
    SDL_SetTextureBlendMode(frameTex_, SDL_BLENDMODE_NONE);
    if (SDL_SetRenderTarget(r_, frameTex_) != 0) {
        SDL_DestroyTexture(frameTex_);
        frameTex_ = target_ = nullptr;
        return false;
    }
    return false;  // new: its pixels are undefined, so everything is drawn
}

// The parts of the output whose pixels may differ from the last frame. The
// two lists of commands are matched up in order; a pixel outside the boxes of
// the commands left unmatched (gone, new, or changed) is covered by the same
// matched commands in the same order as before, so it keeps its colour. Any
// in-order matching is sound; the nearer it comes to the longest one, the
// less is drawn: a piece added or removed costs its own box only. False when
// a full redraw is cheaper.
bool SceneRenderer::DirtyRects(int outW, int outH, std::vector<SDL_Rect>& out) {
    auto same = [](const Drawn& a, const Cmd& c) {
        return a.key == c.key && a.place == CmdPlaceKey(c);
    };
    std::vector<SDL_Rect> boxes;
    auto add = [&](SDL_Rect r) {
        if (r.w > 0 && r.h > 0) boxes.push_back(r);
    };
    // How far to look ahead for the command that resumes the match; beyond
    // that, a mismatch counts as a change in place.
    constexpr size_t kLookAhead = 64;
    const size_t n = prev_.size(), m = cmds_.size();
    size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (same(prev_[i], cmds_[j])) {
            ++i, ++j;
            continue;
        }
        // Looks both ways for the nearest point where the lists agree again. Going from A B C to A
        // X B C, the walk stops at B against X, finds B one command further on, so added is 1 and
        // only X's box is marked. When B and A swap places, both distances are 1, the tie counts
        // as an addition, and B is marked at its new and its old place.
        size_t added = 0, removed = 0;  // commands skipped before the lists agree again
        for (size_t k = j + 1; k < m && k <= j + kLookAhead && !added; ++k)
            if (same(prev_[i], cmds_[k])) added = k - j;
        for (size_t k = i + 1; k < n && k <= i + kLookAhead && !removed; ++k)
            if (same(prev_[k], cmds_[j])) removed = k - i;
        if (added && (!removed || added <= removed)) {
            for (; added > 0; --added) add(BoxOf(cmds_[j++]));
        } else if (removed) {
            for (; removed > 0; --removed) add(prev_[i++].box);
        } else {
            add(prev_[i++].box);
            add(BoxOf(cmds_[j++]));
        }
    }
    for (; i < n; ++i) add(prev_[i].box);
    for (; j < m; ++j) add(BoxOf(cmds_[j]));
    // Into a few rectangles: overlapping ones merge; many small ones become one.
    const SDL_Rect screen{0, 0, outW, outH};
    std::vector<SDL_Rect> merged;
    for (SDL_Rect b : boxes) {
        SDL_Rect r;
        if (!SDL_IntersectRect(&b, &screen, &r)) continue;
        bool joined = true;
        // Joining makes the rectangle larger, so it may now reach others it missed before; the
        // search starts again until nothing is within the 2-pixel margin. The rectangles that
        // remain do not overlap, so redrawn_ counts no pixel twice.
        while (joined) {
            joined = false;
            for (size_t i = 0; i < merged.size(); ++i) {
                SDL_Rect grown{merged[i].x - 2, merged[i].y - 2, merged[i].w + 4, merged[i].h + 4};
                if (SDL_HasIntersection(&grown, &r)) {
                    SDL_UnionRect(&merged[i], &r, &r);
                    merged.erase(merged.begin() + static_cast<long>(i));
                    joined = true;
                    break;
                }
            }
        }
        merged.push_back(r);
    }
    long long area = 0;
    for (const SDL_Rect& r : merged) area += static_cast<long long>(r.w) * r.h;
    // More than 24 pieces, or over 60 percent of the output, counts as a full redraw. At 1000x1000
    // the limit is 600000 pixels. Here out stays untouched, and Draw fills in one rectangle for
    // the whole output.
    if (merged.size() > 24 || area * 10 > static_cast<long long>(outW) * outH * 6) return false;
    out = std::move(merged);
    return true;
}

// The place is kept apart from the look so that a piece moved by whole pixels keeps its sprite but
// is still seen as changed. The clip belongs here because the same picture under another clip
// shows other pixels.
uint64_t SceneRenderer::CmdPlaceKey(const Cmd& c) {
    uint64_t k = (uint64_t(uint32_t(c.ox)) << 32) | uint32_t(c.oy);
    if (c.clipped)
        k = Mix(Mix(k, (uint64_t(uint32_t(c.clip.x)) << 32) | uint32_t(c.clip.y)),
                (uint64_t(uint32_t(c.clip.w)) << 32) | uint32_t(c.clip.h));
    return k;
}

void SceneRenderer::ApplyClip(const Cmd* c) {
    if (c && c->clipped)
        SDL_RenderSetClipRect(r_, &c->clip);
    else
        SDL_RenderSetClipRect(r_, nullptr);
}

// Puts back the clip Execute had set for the current command, after Blits::Find has removed it to
// fill a sprite.
void SceneRenderer::RestoreClip() { SDL_RenderSetClipRect(r_, &clipNow_); }

namespace {

// SDL's software triangle filler multiplies a texel coordinate by the
// triangle's doubled area in 32 bits: a large picture on a large triangle
// overflows and reads outside the picture. Kept well under that product
// (a factor 16 for its fixed-point steps), a triangle draws the same.
constexpr double kMaxTexelArea = 2147483648.0 / 16;

double TwiceArea(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    return std::fabs(double(b.position.x - a.position.x) * (c.position.y - a.position.y) -
                     double(c.position.x - a.position.x) * (b.position.y - a.position.y));
}

SDL_Vertex Midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    auto mid = [](float p, float q) { return (p + q) / 2; };
    auto midByte = [](Uint8 p, Uint8 q) { return static_cast<Uint8>((p + q + 1) / 2); };
    return {{mid(a.position.x, b.position.x), mid(a.position.y, b.position.y)},
            {midByte(a.color.r, b.color.r), midByte(a.color.g, b.color.g),
             midByte(a.color.b, b.color.b), midByte(a.color.a, b.color.a)},
            {mid(a.tex_coord.x, b.tex_coord.x), mid(a.tex_coord.y, b.tex_coord.y)}};
}

// Halves the triangle at its longest edge until each piece is small enough
// for a picture of `side` texels; the mapping is affine, so the pieces draw
// the triangle exactly.
void Split(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, double side, int depth,
           std::vector<SDL_Vertex>& out) {
    // Cutting an edge at its middle halves the area, so the loop ends quickly. A right triangle
    // with legs of 512 has a doubled area of 262144; times a side of 1024 that is 268435456, above
    // the limit of 134217728. One cut gives exactly the limit, which is not below it, so a second
    // cut follows and four pieces result. At depth 0 the piece is taken as it is.
    if (depth == 0 || TwiceArea(a, b, c) * side < kMaxTexelArea) {
        out.insert(out.end(), {a, b, c});
        return;
    }
    auto len = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        double x = p.position.x - q.position.x, y = p.position.y - q.position.y;
        return x * x + y * y;
    };
    double ab = len(a, b), bc = len(b, c), ca = len(c, a);
    if (ab >= bc && ab >= ca) {
        SDL_Vertex m = Midpoint(a, b);
        // Both halves keep the corners in the same turning order as the whole, with m standing in
        // for the corner that was cut off.
        Split(a, m, c, side, depth - 1, out);
        Split(m, b, c, side, depth - 1, out);
    } else if (bc >= ca) {
        SDL_Vertex m = Midpoint(b, c);
        Split(a, b, m, side, depth - 1, out);
        Split(a, m, c, side, depth - 1, out);
    } else {
        SDL_Vertex m = Midpoint(c, a);
        Split(a, b, m, side, depth - 1, out);
        Split(m, b, c, side, depth - 1, out);
    }
}

}  // namespace

// Returns true if it drew the command, in which case the caller must not draw it again. v must be
// the vertices to be drawn, already shifted if a shift applies, since the indices count from the
// command's first vertex. Triangles that are all small enough, or a renderer that is not the
// software one, are left to the caller.
bool SceneRenderer::SplitForSoftware(const Cmd& c, const SDL_Vertex* v) {
    int w = 0, h = 0;
    if (!software_ || !c.tex || SDL_QueryTexture(c.tex, nullptr, nullptr, &w, &h) != 0)
        return false;
    const double side = std::max(w, h);
    const int* idx = idx_.data() + c.firstIndex;
    bool needed = false;
    for (int i = 0; i + 2 < c.indexCount && !needed; i += 3)
        needed = TwiceArea(v[idx[i]], v[idx[i + 1]], v[idx[i + 2]]) * side >= kMaxTexelArea;
    if (!needed) return false;
    split_.clear();
    for (int i = 0; i + 2 < c.indexCount; i += 3)
        Split(v[idx[i]], v[idx[i + 1]], v[idx[i + 2]], side, 24, split_);
    SDL_RenderGeometry(r_, c.tex, split_.data(), static_cast<int>(split_.size()), nullptr, 0);
    return true;
}

void SceneRenderer::RenderDirect(const Cmd& c, float dx, float dy) {
    const SDL_Vertex* v = verts_.data() + c.firstVertex;
    if (dx == 0 && dy == 0) {
        if (SplitForSoftware(c, v)) return;
        SDL_RenderGeometry(r_, c.tex, v, c.vertexCount, idx_.data() + c.firstIndex, c.indexCount);
        return;
    }
    // Works on a copy because verts_ must stay in output coordinates: the command may be drawn
    // again for another rectangle, and Same compares against it.
    shifted_.assign(v, v + c.vertexCount);
    for (SDL_Vertex& q : shifted_) q.position.x += dx, q.position.y += dy;
    if (SplitForSoftware(c, shifted_.data())) return;
    SDL_RenderGeometry(r_, c.tex, shifted_.data(), c.vertexCount, idx_.data() + c.firstIndex,
                       c.indexCount);
}

void SceneRenderer::Execute(int outW, int outH, const std::vector<SDL_Rect>& rects) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(r_, nullptr);
    // The ground can stand in for the first staticCount_ commands only because Draw3D puts the
    // static quads at the front of the list. If the layer cannot be made, each rectangle gets the
    // plain background and the loop starts from command 0.
    const bool ground = caching_ && staticCount_ > 0 && EnsureStaticLayer(outW, outH);
    const size_t first = ground ? staticCount_ : 0;
    for (const SDL_Rect& area : rects) {
        SDL_RenderSetClipRect(r_, &area);
        if (ground) {
            // The ground is opaque: a plain copy, no blending.
            SDL_RenderCopy(r_, staticTex_, &area, &area);
        } else {
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r_, background_.r, background_.g, background_.b, 255);
            SDL_RenderFillRect(r_, &area);
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        }
        for (size_t i = first; i < cmds_.size(); ++i) {
            const Cmd& c = cmds_[i];
            SDL_Rect box = BoxOf(c), clip;
            if (!SDL_IntersectRect(&box, &area, &clip)) continue;
            // The command's own clip is cut down to the rectangle being repainted. Drawing past
            // that rectangle would blend translucent pixels a second time over ones that are
            // already right.
            if (c.clipped)
                SDL_IntersectRect(&c.clip, &area, &clip);
            else
                clip = area;
            // Stored before the sprite lookup because that lookup may change the renderer's clip
            // and then needs this value to restore it.
            clipNow_ = clip;
            SDL_RenderSetClipRect(r_, &clip);
            if (caching_) {
                if (SDL_Texture* sprite = blits_.Find(*this, c, frame_)) {
                    SDL_Rect dst{c.ox, c.oy, c.w, c.h};
                    SDL_RenderCopy(r_, sprite, nullptr, &dst);
                    continue;
                }
            }
            RenderDirect(c, 0, 0);
        }
    }
    SDL_RenderSetClipRect(r_, nullptr);
}

// Keeps the static commands drawn over the background in one texture and rebuilds it only when the
// key changes. The key covers the size, the background and each static command's look and place,
// so moving one static piece redraws the layer. On false the caller draws those commands itself.
bool SceneRenderer::EnsureStaticLayer(int outW, int outH) {
    uint64_t key = Mix(kSeed, (uint64_t(outW) << 32) | uint32_t(outH));
    key = Mix(key, (uint64_t(background_.r) << 16) | (background_.g << 8) | background_.b);
    for (size_t i = 0; i < staticCount_; ++i)
        key = Mix(Mix(key, cmds_[i].key), CmdPlaceKey(cmds_[i]));
    if (staticTex_ && key == staticKey_ && staticW_ == outW && staticH_ == outH) return true;
    if (!staticTex_ || staticW_ != outW || staticH_ != outH) {
        if (staticTex_) SDL_DestroyTexture(staticTex_);
        staticTex_ =
            SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outW, outH);
        staticW_ = outW;
        staticH_ = outH;
        if (!staticTex_) {
            staticKey_ = 0;
            return false;
        }
        SDL_SetTextureBlendMode(staticTex_, SDL_BLENDMODE_NONE);
    }
    if (SDL_SetRenderTarget(r_, staticTex_) != 0) return false;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, background_.r, background_.g, background_.b, 255);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_RenderClear(r_);
    // The textures used are noted so that Forget can tell whether losing one makes the layer
    // stale; setting staticKey_ to 0 there keeps the texture but has it drawn again.
    staticSources_.clear();
    for (size_t i = 0; i < staticCount_; ++i) {
        ApplyClip(&cmds_[i]);
        RenderDirect(cmds_[i], 0, 0);
        staticSources_.insert(cmds_[i].tex);
    }
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderTarget(r_, target_);
    staticKey_ = key;
    ++staticBuilds_;
    return true;
}

void SceneRenderer::Forget(SDL_Texture* source) {
    blits_.Forget(source);
    // A new texture may take the old one's address: the last frame's
    // commands no longer say what is on screen.
    repaint_ = true;
    if (staticSources_.count(source)) staticKey_ = 0;
}

// Turns one set of triangles into a command, or drops it when it covers nothing or lies far
// outside. The checks come before anything is appended, so a dropped command leaves no stray
// vertices. Indices count from the command's own first vertex.
void SceneRenderer::Emit(SDL_Texture* tex, const SDL_Vertex* v, int nv, const int* idx, int ni) {
    if (nv <= 0 || ni <= 0) return;
    Cmd c;
    c.tex = tex;
    c.firstVertex = static_cast<uint32_t>(verts_.size());
    c.vertexCount = nv;
    c.firstIndex = static_cast<uint32_t>(idx_.size());
    c.indexCount = ni;
    float x0 = v[0].position.x, y0 = v[0].position.y, x1 = x0, y1 = y0;
    for (int i = 1; i < nv; ++i) {
        x0 = std::min(x0, v[i].position.x), y0 = std::min(y0, v[i].position.y);
        x1 = std::max(x1, v[i].position.x), y1 = std::max(y1, v[i].position.y);
    }
    if (!(x1 > x0) || !(y1 > y0)) return;  // nothing covered (or not a number)
    // Far off the output: nothing to draw, and no sprite to make.
    if (x1 < -4096 || y1 < -4096 || x0 > 32768 || y0 > 32768) return;
    c.ox = static_cast<int>(std::floor(x0));
    c.oy = static_cast<int>(std::floor(y0));
    // The box covers the touched pixels with room to spare: x from 10.3 to 20.2 gives ox = 10 and
    // a width of 21 - 10 + 1 = 12. It is also the sprite's size, so too small a box would cut the
    // picture.
    c.w = static_cast<int>(std::ceil(x1)) - c.ox + 1;
    c.h = static_cast<int>(std::ceil(y1)) - c.oy + 1;
    c.clipped = clipped_;
    c.clip = clip_;
    // The look of the command wherever it is: texture, vertices relative to
    // its whole-pixel origin, colours, texture coordinates and indices.
    uint64_t k = Mix(kSeed, reinterpret_cast<uintptr_t>(tex));
    k = Mix(k, (uint64_t(uint32_t(nv)) << 32) | uint32_t(ni));
    for (int i = 0; i < nv; ++i) {
        SDL_Vertex q = v[i];
        // Only the fraction below a whole pixel enters the key: a quad moved from x = 10.25 to
        // 30.25 hashes 0.25 both times and can reuse its sprite, while a move to 10.5 makes a new
        // look.
        q.position.x -= c.ox;
        q.position.y -= c.oy;
        verts_.push_back(v[i]);
        k = Mix(k, (uint64_t(Bits(q.position.x)) << 32) | Bits(q.position.y));
        k = Mix(k, (uint64_t(Bits(q.tex_coord.x)) << 32) | Bits(q.tex_coord.y));
        k = Mix(k, (uint64_t(q.color.r) << 24) | (q.color.g << 16) | (q.color.b << 8) | q.color.a);
    }
    for (int i = 0; i < ni; ++i) {
        idx_.push_back(idx[i]);
        k = Mix(k, uint32_t(idx[i]));
    }
    c.key = k;
    cmds_.push_back(c);
}

void SceneRenderer::AddQuad3D(const Vector3 (&w)[4], SDL_Texture* tex, SDL_Color col, float depth,
                              int bias, bool isStatic) {
    static constexpr float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The item stores an index into quadVerts_ rather than a pointer, because the vector may
    // reallocate as more quads are added before they are emitted.
    items_.push_back({depth, bias, order_++, tex, quadVerts_.size(), 4, isStatic});
    for (int i = 0; i < 4; ++i)
        quadVerts_.push_back({{w[i].x * density_, w[i].y * density_}, col, {uv[i][0], uv[i][1]}});
}

void SceneRenderer::Draw3D() {
    Camera* cam = Camera::main();
    quadVerts_.clear();
    items_.clear();
    order_ = 0;
    const float nearZ = std::max(cam->nearClip, 1e-3f);
    const ViewProjection view = cam->View();
    auto project = [&](const Vector3(&world)[4], Vector3(&screen)[4], float& depth) {
        depth = -1e30f;
        for (int i = 0; i < 4; ++i) {
            screen[i] = view.Project(world[i]);
            // A quad with any corner nearer than the near plane or beyond the far one is dropped
            // whole, not cut, so the caller must skip it.
            if (screen[i].z < nearZ || screen[i].z > cam->farClip) return false;
            // The farthest corner orders flat things on the board: what lies on
            // a larger quad is drawn after it.
            depth = std::max(depth, screen[i].z);
        }
        return true;
    };

    for (MeshRenderer* mr : ActiveComponents<MeshRenderer>()) {
        if (!mr->enabled) continue;
        const GameObject& o = mr->gameObject();
        float alpha = o.HierarchyAlpha();
        if (alpha <= 0.002f || mr->materials.empty()) continue;
        float hx = mr->size.x / 2, hy = mr->size.y / 2;
        Vector3 world[4];
        if (mr->shape == MeshRenderer::Shape::Billboard) {
            Vector3 c = AnimatedWorld(o, {});
            Vector3 s = AnimatedScale(o);
            Vector3 r = view.right * (hx * s.x), u = view.up * (hy * s.y);
            world[0] = c - r + u;
            world[1] = c + r + u;
            world[2] = c + r - u;
            world[3] = c - r - u;
        } else {
            const bool flat = mr->shape == MeshRenderer::Shape::FlatQuad;
            const Vector3 local[4] = {flat ? Vector3{-hx, 0, hy} : Vector3{-hx, hy, 0},
                                      flat ? Vector3{hx, 0, hy} : Vector3{hx, hy, 0},
                                      flat ? Vector3{hx, 0, -hy} : Vector3{hx, -hy, 0},
                                      flat ? Vector3{-hx, 0, -hy} : Vector3{-hx, -hy, 0}};
            for (int i = 0; i < 4; ++i) world[i] = AnimatedWorld(o, local[i]);
        }
        Vector3 screen[4];
        float depth;
        if (!project(world, screen, depth)) continue;
        for (size_t i = 0; i < mr->materials.size(); ++i) {
            const Material& m = mr->materials[i];
            SDL_Texture* tex = m.sprite.empty() ? sprites_.White().tex : sprites_.Get(m.sprite).tex;
            SDL_Color col = Col(m.color, alpha);
            // The first material is always drawn, even without a sprite, as a plain white texture
            // in its colour. Later ones are layers on the same quad and are drawn only if they
            // have an outline or a sprite of their own.
            if (i == 0) {
                AddQuad3D(screen, tex, col, depth, mr->sortingBias, mr->isStatic);
            } else if (m.GetFloat("_OutLine") > 0) {
                // The glow texture's face fills its inner 80%: grow the quad to match.
                Vector3 c = (screen[0] + screen[1] + screen[2] + screen[3]) * 0.25f, grown[4];
                for (int k = 0; k < 4; ++k) grown[k] = c + (screen[k] - c) * 1.25f;
                AddQuad3D(grown, sprites_.Glow().tex, col, depth, mr->sortingBias, mr->isStatic);
            } else if (!m.sprite.empty()) {
                AddQuad3D(screen, tex, col, depth, mr->sortingBias, mr->isStatic);
            }
        }
    }

    SDL_Texture* white = sprites_.White().tex;
    for (LineRenderer* lr : ActiveComponents<LineRenderer>()) {
        if (!lr->enabled) continue;
        float alpha = lr->gameObject().HierarchyAlpha();
        if (alpha <= 0.002f) continue;
        SDL_Color col = Col(lr->color, alpha);
        for (size_t i = 0; i + 1 < lr->points.size(); ++i) {
            Vector3 a = lr->points[i], b = lr->points[i + 1];
            Vector3 d = b - a;
            float len = std::hypot(d.x, d.z);
            if (len <= 1e-6f) continue;
            // The line is widened flat on the ground: length and normal use x and z only, so a
            // segment that is purely vertical has no length and is skipped above. The points are
            // used as world positions, without the object's transform.
            Vector3 n = Vector3{-d.z / len, 0, d.x / len} * (lr->width / 2);
            float dash = std::max(lr->width * 1.5f, 0.02f);
            // Each dash is followed by a gap as long, with half a gap at the start. Width 0.1
            // gives a dash of 0.15; a segment of length 1 then holds int(1 / 0.3) = 3 dashes, the
            // first from 0.075 to 0.225 and the last from 0.675 to 0.825.
            int pieces = lr->dashed ? std::max(1, static_cast<int>(len / (2 * dash))) : 1;
            for (int k = 0; k < pieces; ++k) {
                float t0 = lr->dashed ? (k * 2 * dash + dash / 2) / len : 0;
                float t1 = lr->dashed ? std::min(1.f, t0 + dash / len) : 1;
                Vector3 p0 = a + d * t0, p1 = a + d * t1;
                Vector3 world[4] = {p0 - n, p1 - n, p1 + n, p0 + n}, screen[4];
                float depth;
                if (project(world, screen, depth))
                    AddQuad3D(screen, white, col, depth, -1, lr->isStatic);
            }
        }
    }

    // The ground (static renderers) lies under everything else: it is drawn
    // first, in depth order among itself, then the rest in depth order.
    std::stable_sort(items_.begin(), items_.end(), [](const Item3D& x, const Item3D& y) {
        // At equal depth the lower bias is drawn first, so lines, with -1, lie beneath quads of
        // bias 0. The running order settles the remaining ties, which keeps the list the same from
        // frame to frame and so keeps DirtyRects from seeing false changes.
        if (x.isStatic != y.isStatic) return x.isStatic;
        if (x.depth != y.depth) return x.depth > y.depth;
        if (x.bias != y.bias) return x.bias < y.bias;
        return x.order < y.order;
    });
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    for (const Item3D& it : items_) {
        Emit(it.tex, quadVerts_.data() + it.firstVertex, 4, kIdx, 6);
        // Counts commands and not items, because Emit may drop a quad. The static items come
        // first, so the count marks an unbroken run from command 0.
        if (it.isStatic) staticCount_ = cmds_.size();
    }
}

// ---- the record of a frame's inputs

void SceneRenderer::PutBytes(const void* p, size_t n) {
    // Growing at least doubles the buffer, so a long record needs few reallocations; from empty, a
    // first value of 4 bytes makes it 4100. inputsUsed_ marks the valid part, and what lies past
    // it is left from earlier frames.
    if (inputsUsed_ + n > inputs_.size())
        inputs_.resize(std::max(2 * inputs_.size(), inputsUsed_ + n + 4096));
    std::memcpy(inputs_.data() + inputsUsed_, p, n);
    inputsUsed_ += n;
}

template <class T>
void SceneRenderer::Put(const T& v) {
    // Values are copied as raw bytes, so a pointer or a string must not be passed whole: only its
    // address would be compared. Padding bytes that differ can only cause a needless gathering.
    static_assert(std::is_trivially_copyable_v<T>);
    // A copy of a known size, not a call: the record is most of an idle frame.
    if (inputsUsed_ + sizeof v > inputs_.size()) {
        PutBytes(&v, sizeof v);
        return;
    }
    std::memcpy(inputs_.data() + inputsUsed_, &v, sizeof v);
    inputsUsed_ += sizeof v;
}

void SceneRenderer::PutString(const std::string& s) {
    // The length goes first so that neighbouring strings cannot run together: "ab" and "c" would
    // otherwise leave the same bytes as "a" and "bc".
    Put(s.size());
    PutBytes(s.data(), s.size());
}

void SceneRenderer::RecordInputs(int outW, int outH) {
    inputsUsed_ = 0;
    Put(outW);
    Put(outH);
    Put(density_);
    Put(pixelScale_);
    Put(Screen::Offset());
    // A sprite registered anew makes the sprite cache drop its textures.
    Put(Sprites::Generation());
    Camera* cam = Camera::main();
    Put(cam != nullptr);
    if (cam) RecordWorld(*cam);
    for (GameObject* canvas : EventSystem::CanvasRootsInDrawOrder()) {
        Put('C');
        RecordWalk(*canvas, 1);
    }
    Put('E');
}

// Every object from o up: what AnimatedWorld and AnimatedScale read.
void SceneRenderer::RecordChain(const GameObject& o) {
    for (const GameObject* q = &o; q; q = q->parent()) {
        Put('P');
        Put(q->transform);
        Put(q->anim.scale);
        Put(q->anim.rotation);
        Put(q->anim.offset);
    }
    Put('E');
}

// Follows Draw3D step by step, with the same tests for disabled, faint or empty renderers. A test
// that stops earlier here than there would hide changes, while one that stops later only records
// values that do not matter.
void SceneRenderer::RecordWorld(Camera& cam) {
    Put(cam.background);
    Put(cam.nearClip);
    Put(cam.farClip);
    const ViewProjection view = cam.View();
    Put(view.position);
    Put(view.forward);
    Put(view.right);
    Put(view.up);
    Put(view.focal);
    Put(view.cx);
    Put(view.cy);
    for (MeshRenderer* mr : ActiveComponents<MeshRenderer>()) {
        Put('M');
        Put(mr->enabled);
        if (!mr->enabled) continue;
        const GameObject& o = mr->gameObject();
        const float alpha = o.HierarchyAlpha();
        Put(alpha);
        if (alpha <= 0.002f || mr->materials.empty()) continue;
        Put(mr->shape);
        Put(mr->size);
        Put(mr->sortingBias);
        Put(mr->isStatic);
        RecordChain(o);
        Put(mr->materials.size());
        for (size_t i = 0; i < mr->materials.size(); ++i) {
            const Material& m = mr->materials[i];
            PutString(m.sprite);
            Put(m.color);
            // The outline value of material 0 is left out because Draw3D does not look at it for
            // that one.
            if (i > 0) Put(m.GetFloat("_OutLine"));
        }
    }
    Put('E');
    for (LineRenderer* lr : ActiveComponents<LineRenderer>()) {
        Put('L');
        Put(lr->enabled);
        if (!lr->enabled) continue;
        const float alpha = lr->gameObject().HierarchyAlpha();
        Put(alpha);
        if (alpha <= 0.002f) continue;
        Put(lr->color);
        Put(lr->width);
        Put(lr->dashed);
        Put(lr->isStatic);
        Put(lr->points.size());
        for (const Vector3& p : lr->points) Put(p);
    }
    Put('E');
}

// Follows Walk in the same order and with the same limit on alpha. The object's own alpha is
// written before the limit is tested, so fading back in always changes the record; what lies
// beneath a hidden object is not recorded, since it is not drawn.
void SceneRenderer::RecordWalk(GameObject& o, float alpha) {
    const bool shown = o.activeSelf() && !o.IsPendingDestroy();
    Put(shown);
    if (!shown) return;
    Put(o.HasRect());
    if (o.HasRect()) {
        const RectTransform& r = o.rect();
        Put(r.anchorMin);
        Put(r.anchorMax);
        Put(r.pivot);
        Put(r.anchoredPosition);
        Put(r.sizeDelta);
    }
    const AnimatedValues& a = o.anim;
    Put(a.offset.x);
    Put(a.offset.y);
    Put(a.alpha);
    alpha *= a.alpha;
    if (alpha <= 0.002f) return;
    Put(a.scale.x);
    Put(a.scale.y);
    Put(a.rotation.z);
    for (auto& c : o.components()) {
        const uint8_t kinds = uint8_t((c->IsKind(ComponentKind::Image) ? 1 : 0) |
                                      (c->IsKind(ComponentKind::Text) ? 2 : 0) |
                                      (c->IsKind(ComponentKind::InputField) ? 4 : 0) |
                                      (c->IsKind(ComponentKind::ScrollList) ? 8 : 0));
        if (!kinds) continue;
        Put(kinds);
        Put(c->enabled);
        if (!c->enabled) continue;
        if (kinds & 1) {
            const auto& img = *static_cast<const Image*>(c.get());
            PutString(img.sprite);
            Put(img.color);
            Put(img.fillAmount);
            Put(img.fillMethod);
        } else if (kinds & 2) {
            const auto& t = *static_cast<const Text*>(c.get());
            PutString(t.text);
            Put(t.fontSize);
            Put(t.color);
            Put(t.alignment);
            Put(t.bold);
            Put(t.outline);
            Put(t.resizeTextForBestFit);
            Put(t.resizeTextMinSize);
            Put(t.oneLine);
        } else if (kinds & 4) {
            const auto& f = *static_cast<const InputField*>(c.get());
            PutString(f.text);
            PutString(f.placeholder);
            Put(f.fontSize);
            Put(f.color);
            const bool focused = f.focused();
            Put(focused);
            if (focused) {
                PutString(composition_);
                // Records which half of the second it is and not the time itself, so a focused
                // field asks for a new frame only when the caret appears or goes.
                Put(std::fmod(now_, 1.0) < 0.5);  // the caret blinks
            }
        }
    }
    // Components of other kinds are left out and have no entry, so a kind of 0 can end the list
    // without being mistaken for a component.
    Put(uint8_t{0});
    Put(o.children().size());
    for (auto& ch : o.children()) RecordWalk(*ch, alpha);
}

// Lays out one object in its parent's rectangle, draws its own components, then its children on
// top. Positions stay in layout units with y pointing down; m alone carries them to output pixels.
// An object that is inactive or too faint takes its whole subtree with it.
void SceneRenderer::Walk(GameObject& o, const Affine& parentM, Rect parent, float alpha,
                         SDL_Rect clip) {
    if (!o.activeSelf() || o.IsPendingDestroy()) return;
    Rect L = parent;
    Vector2 pivot{0.5f, 0.5f};
    if (o.HasRect()) {
        const RectTransform& r = o.rect();
        float ax0 = parent.x + parent.w * r.anchorMin.x, ay0 = parent.y + parent.h * r.anchorMin.y;
        float ax1 = parent.x + parent.w * r.anchorMax.x, ay1 = parent.y + parent.h * r.anchorMax.y;
        // The size is the span between the anchors plus sizeDelta, and the pivot is the point that
        // anchoredPosition moves. In a parent 200 wide at x = 0, anchors 0 and 1 with sizeDelta.x
        // = -20 and pivot 0.5 give w = 180, px = 100 and a left edge of 100 - 90 = 10.
        float w = (ax1 - ax0) + r.sizeDelta.x, h = (ay1 - ay0) + r.sizeDelta.y;
        float px = ax0 + (ax1 - ax0) * r.pivot.x + r.anchoredPosition.x + o.anim.offset.x;
        float py = ay0 + (ay1 - ay0) * r.pivot.y + r.anchoredPosition.y + o.anim.offset.y;
        pivot = r.pivot;
        L = {px - w * pivot.x, py - h * pivot.y, w, h};
    } else {
        L.x += o.anim.offset.x;
        L.y += o.anim.offset.y;
    }
    alpha *= o.anim.alpha;
    if (alpha <= 0.002f) return;

    Affine m = parentM;
    const AnimatedValues& a = o.anim;
    if (a.scale.x != 1 || a.scale.y != 1 || a.rotation.z != 0) {
        float px = L.x + L.w * pivot.x, py = L.y + L.h * pivot.y;
        // Positive z turns counter-clockwise on screen; y points down here.
        float th = -a.rotation.z * kDeg2Rad, cs = std::cos(th), sn = std::sin(th);
        Affine local{cs * a.scale.x, -sn * a.scale.y, sn * a.scale.x, cs * a.scale.y, 0, 0};
        // Chooses the translation so that the pivot stays where it is. Scaling by 2 about px = 50
        // gives tx = 50 - 100 = -50, so 50 maps to 50 and 60 maps to 70.
        local.tx = px - (local.a * px + local.b * py);
        local.ty = py - (local.c * px + local.d * py);
        m = parentM.Then(local);
    }

    for (auto& c : o.components()) {
        if (!c->enabled) continue;
        // Told apart by their kind bits: a cast per component per frame cost
        // more than the drawing of an idle screen.
        if (c->IsKind(ComponentKind::Image)) {
            DrawImage(*static_cast<Image*>(c.get()), m, L, alpha);
        } else if (c->IsKind(ComponentKind::Text)) {
            auto* t = static_cast<Text*>(c.get());
            DrawText(t->text, t->fontSize, t->color, static_cast<int>(t->alignment), t->bold,
                     t->outline, m, L, alpha, nullptr,
                     t->resizeTextForBestFit || t->oneLine ? std::max(1, t->resizeTextMinSize) : 0,
                     t->oneLine);
        } else if (c->IsKind(ComponentKind::InputField)) {
            DrawInputField(*static_cast<InputField*>(c.get()), m, L, alpha);
        }
    }

    SDL_Rect inner = clip;
    bool scrolls = false;
    for (auto& c : o.components()) scrolls = scrolls || c->IsKind(ComponentKind::ScrollList);
    if (scrolls) {
        Vector2 p[4] = {m.Apply({L.x, L.y}), m.Apply({L.x + L.w, L.y}),
                        m.Apply({L.x + L.w, L.y + L.h}), m.Apply({L.x, L.y + L.h})};
        float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x),
            y1 = std::max(y1, q.y);
        }
        SDL_Rect box{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                     static_cast<int>(std::ceil(x1 - x0)), static_cast<int>(std::ceil(y1 - y0))};
        // Returning here is safe for the siblings because the shared clip has not been changed
        // yet. The object's own components are already drawn, under the outer clip; only its
        // children are held to its rectangle.
        if (!SDL_IntersectRect(&clip, &box, &inner)) return;
    }
    const SDL_Rect savedClip = clip_;
    const bool savedClipped = clipped_;
    if (inner.x != clip.x || inner.y != clip.y || inner.w != clip.w || inner.h != clip.h) {
        clip_ = inner;
        clipped_ = true;
    }
    for (auto& ch : o.children()) Walk(*ch, m, L, alpha, inner);
    // Emit reads the clip from these members, so they must be put back before the next sibling is
    // walked.
    clip_ = savedClip;
    clipped_ = savedClipped;
}

void SceneRenderer::Quad(SDL_Texture* tex, const Affine& m, Rect r, SDL_FRect uv, SDL_Color col) {
    Vector2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                    m.Apply({r.x, r.y + r.h})};
    SDL_Vertex v[4] = {{{p[0].x, p[0].y}, col, {uv.x, uv.y}},
                       {{p[1].x, p[1].y}, col, {uv.x + uv.w, uv.y}},
                       {{p[2].x, p[2].y}, col, {uv.x + uv.w, uv.y + uv.h}},
                       {{p[3].x, p[3].y}, col, {uv.x, uv.y + uv.h}}};
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    Emit(tex, v, 4, kIdx, 6);
}

void SceneRenderer::DrawImage(const Image& img, const Affine& m, Rect r, float alpha) {
    float fill = std::clamp(img.fillAmount, 0.f, 1.f);
    if (fill <= 0 || r.w == 0 || r.h == 0) return;
    const Texture& t = img.sprite.empty() ? sprites_.White() : sprites_.Get(img.sprite);
    SDL_Texture* tex = t.tex;
    SDL_Color col = Col(img.color, alpha);
    if (fill >= 1 && t.slice > 0 && t.w > 0 && t.h > 0) {
        // The border is a share of the shorter side, taken from the texture for tc and from the
        // rectangle for sc. With slice 0.25, a 64x64 texture and a 200x80 rectangle, tc is 16
        // texels and sc is 20 units, so corners keep their shape and only the middle stretches.
        float tc = t.slice * std::min(t.w, t.h),
              sc = t.slice * std::min(std::abs(r.w), std::abs(r.h));
        const float xs[4] = {r.x, r.x + sc, r.x + r.w - sc, r.x + r.w},
                    ys[4] = {r.y, r.y + sc, r.y + r.h - sc, r.y + r.h};
        const float us[4] = {0, tc / t.w, 1 - tc / t.w, 1}, vs[4] = {0, tc / t.h, 1 - tc / t.h, 1};
        SDL_Vertex v[16];
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                // Whole pixels: the software renderer leaves seams between
                // slices that meet at a fraction.
                Vector2 p = m.Apply({xs[i], ys[j]});
                v[j * 4 + i] = {{std::round(p.x), std::round(p.y)}, col, {us[i], vs[j]}};
            }
        int idx[54], n = 0;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // The 16 vertices lie in rows of four, so a + 1 is the next one across, a + 4 the
                // one below and a + 5 the opposite corner. Nine cells of six indices make the 54.
                int a = j * 4 + i;
                for (int k : {a, a + 1, a + 5, a, a + 5, a + 4}) idx[n++] = k;
            }
        Emit(tex, v, 16, idx, 54);
        return;
    }
    // Cuts the picture along with the rectangle instead of squeezing it. A full image of any fill
    // method also ends here, since the fill is then 1.
    if (fill >= 1 || img.fillMethod == FillMethod::Horizontal) {
        Quad(tex, m, {r.x, r.y, r.w * fill, r.h}, {0, 0, fill, 1}, col);
        return;
    }
    if (img.fillMethod == FillMethod::Vertical) {
        // Fills up from the bottom edge.
        Quad(tex, m, {r.x, r.y + r.h * (1 - fill), r.w, r.h * fill}, {0, 1 - fill, 1, fill}, col);
        return;
    }
    // Radial: clockwise from the top; the boundary is straight between corners,
    // so the corners and the end angle are all the fan needs.
    float end = fill * 360;
    std::vector<float> angles{0};
    for (float corner : {45.f, 135.f, 225.f, 315.f})
        if (corner < end) angles.push_back(corner);
    angles.push_back(end);
    std::vector<SDL_Vertex> v;
    auto vertex = [&](float u, float w) {
        Vector2 p = m.Apply({r.x + u * r.w, r.y + w * r.h});
        v.push_back({{p.x, p.y}, col, {u, w}});
    };
    vertex(0.5f, 0.5f);
    for (float deg : angles) {
        float th = deg * kDeg2Rad, dx = std::sin(th), dy = -std::cos(th);
        // Stretches the direction until it meets the edge of the unit square: 0 degrees gives
        // (0.5, 0) and 45 degrees the corner (1, 0). A fill of 0.5 has the angles 0, 45, 135 and
        // 180, which with the centre make five vertices and three triangles.
        float t = 1 / std::max(std::abs(dx), std::abs(dy));
        vertex(0.5f + 0.5f * dx * t, 0.5f + 0.5f * dy * t);
    }
    std::vector<int> idx;
    for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    Emit(tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

// Draws one label and, when endX is given, reports where it ends in layout units, also for empty
// text. anchor counts row by row through a 3x3 grid: 4 gives h = 1 and v = 1, centred both ways,
// and 3 gives the left edge at middle height.
void SceneRenderer::DrawText(const std::string& s, int fontSize, Color color, int anchor, bool bold,
                             bool outline, const Affine& m, Rect r, float alpha, float* endX,
                             int fitMinSize, bool oneLine) {
    int px = static_cast<int>(std::lround(fontSize * pixelScale_));
    if (s.empty() || px < 1) {
        if (endX) *endX = r.x + r.w * (anchor % 3) / 2.f;
        return;
    }
    int h = anchor % 3, v = anchor / 3;
    // Input fields (endX asked) and one-line labels stay on one line; other
    // labels wrap at their width.
    int wrap = endX || oneLine ? 0 : std::max(0, static_cast<int>(r.w * pixelScale_));
    uint32_t rgb = (uint32_t(Byte(color.r)) << 24) | (uint32_t(Byte(color.g)) << 16) |
                   (uint32_t(Byte(color.b)) << 8);
    TextKey key{s, px, rgb, bold, outline, wrap, h};
    if (fitMinSize > 0) key.px = FittedSize(key, r, fitMinSize);
    if (TextSizeProbe()) TextSizeProbe()(s, key.px);
    const Texture& t = text_.Get(key, now_);
    if (!t.tex) return;
    // The text is made at its size in output pixels and divided by the scale here; m multiplies it
    // back, so without animation the texture is copied pixel for pixel.
    float tw = t.w / pixelScale_, th = t.h / pixelScale_;
    float x = r.x + (r.w - tw) * h / 2.f, y = r.y + (r.h - th) * v / 2.f;
    Quad(t.tex, m, {x, y, tw, th}, {0, 0, 1, 1}, Col(color, alpha));
    if (endX) *endX = x + tw;
}

// Tries smaller sizes until the text fits the rectangle, with half a pixel to spare for rounding,
// and remembers the answer because each try may have to make a texture. The result can still be
// too large when the lowest size is reached.
int SceneRenderer::FittedSize(const TextKey& asked, Rect r, int minSize) {
    const std::pair<TextKey, int> id{asked, static_cast<int>(std::lround(r.h * pixelScale_))};
    if (auto it = fitted_.find(id); it != fitted_.end()) return it->second;
    TextKey key = asked;
    const int floor = std::max(1, static_cast<int>(std::lround(minSize * pixelScale_)));
    const float maxW = r.w * pixelScale_ + 0.5f, maxH = r.h * pixelScale_ + 0.5f;
    while (key.px > floor) {
        const Texture& t = text_.Get(key, now_);
        if (!t.tex || (t.w <= maxW && t.h <= maxH)) break;
        // Drops by a twelfth and by at least one pixel, so the loop always ends: 48 is followed by
        // 44, 41 and 38.
        key.px = std::max(floor, key.px - std::max(1, key.px / 12));
    }
    // Names come and go; the sizes found are cheap to find again.
    if (fitted_.size() >= 256) fitted_.clear();
    fitted_.emplace(id, key.px);
    return key.px;
}

// Draws the text or the dimmed placeholder, then the text being composed, then the caret, each
// starting where the one before ended; endX carries that position along. Asking for endX also
// keeps the text on one line. The margin is 12 units on each side, so a field 200 wide leaves 176.
void SceneRenderer::DrawInputField(const InputField& f, const Affine& m, Rect r, float alpha) {
    Rect inner{r.x + 12, r.y, std::max(0.f, r.w - 24), r.h};
    const bool focused = f.focused();
    const int left = static_cast<int>(TextAnchor::MiddleLeft);
    float endX = inner.x;
    if (f.text.empty() && !focused) {
        Color c = f.color;
        c.a *= 0.45f;
        DrawText(f.placeholder, f.fontSize, c, left, false, false, m, inner, alpha, &endX);
    } else {
        DrawText(f.text, f.fontSize, f.color, left, false, false, m, inner, alpha, &endX);
    }
    if (focused && !composition_.empty()) {
        Rect rest{endX, r.y, std::max(0.f, inner.x + inner.w - endX), r.h};
        float compEnd = endX;
        Color c = f.color;
        c.a *= 0.7f;
        DrawText(composition_, f.fontSize, c, left, false, false, m, rest, alpha, &compEnd);
        Quad(sprites_.White().tex, m, {endX, r.y + (r.h + f.fontSize) / 2, compEnd - endX, 2},
             {0, 0, 1, 1}, Col(c, alpha));
        endX = compEnd;
    }
    // The same test as in RecordWalk; if the two differed, an idle frame could be skipped while
    // the caret should change. The caret stops at the inner right edge when the text is longer
    // than the field.
    if (focused && std::fmod(now_, 1.0) < 0.5) {
        float ch = f.fontSize * 1.1f;
        Quad(sprites_.White().tex, m,
             {std::min(endX + 2, inner.x + inner.w), r.y + (r.h - ch) / 2, 3, ch}, {0, 0, 1, 1},
             Col(f.color, alpha));
    }
}

void SetTextSizeProbe(std::function<void(const std::string&, int)> probe) {
    TextSizeProbe() = std::move(probe);
}

}  // namespace engine::sdl
