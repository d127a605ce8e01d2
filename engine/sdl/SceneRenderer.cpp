#include "engine/sdl/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "engine/World3D.h"

namespace engine::sdl {
namespace {

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }
SDL_Color Col(Color c, float alpha) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alpha)}; }

// Local point to world with the animated values of every object on the chain.
Vector3 AnimatedWorld(const GameObject& o, Vector3 p) {
    for (const GameObject* q = &o; q; q = q->parent()) {
        const Transform& t = q->transform;
        const AnimatedValues& a = q->anim;
        p = {p.x * t.localScale.x * a.scale.x, p.y * t.localScale.y * a.scale.y,
             p.z * t.localScale.z * a.scale.z};
        p = RotateEuler(t.localEulerAngles, RotateEuler(a.rotation, p)) + t.localPosition +
            a.offset;
    }
    return p;
}

Vector3 AnimatedScale(const GameObject& o) {
    Vector3 s{1, 1, 1};
    for (const GameObject* q = &o; q; q = q->parent())
        s = {s.x * q->transform.localScale.x * q->anim.scale.x,
             s.y * q->transform.localScale.y * q->anim.scale.y,
             s.z * q->transform.localScale.z * q->anim.scale.z};
    return s;
}

}  // namespace

SceneRenderer::Affine SceneRenderer::Affine::Then(const Affine& i) const {
    return {a * i.a + b * i.c, a * i.b + b * i.d,        c * i.a + d * i.c,
            c * i.b + d * i.d, a * i.tx + b * i.ty + tx, c * i.tx + d * i.ty + ty};
}

void SceneRenderer::Draw(int outW, int outH, float density) {
    density_ = density;
    now_ = Time::realtimeSinceStartup();
    pixelScale_ = Screen::Scale() * density;
    Camera* cam = Camera::main();
    SDL_Color bg = cam ? Col(cam->background, 1) : SDL_Color{0, 0, 0, 255};
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(r_);
    if (cam) Draw3D();

    Vector2 off = Screen::Offset();
    Affine root{pixelScale_, 0, 0, pixelScale_, off.x * density, off.y * density};
    SDL_Rect clip{0, 0, outW, outH};
    for (GameObject* canvas : EventSystem::CanvasRootsInDrawOrder())
        Walk(*canvas, root, {0, 0, Screen::kRefWidth, Screen::kRefHeight}, 1, clip);
    SDL_RenderSetClipRect(r_, nullptr);
    text_.Evict(now_);
}

void SceneRenderer::AddQuad3D(const Vector3 (&w)[4], SDL_Texture* tex, SDL_Color col, float depth,
                              int bias) {
    static constexpr float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    items_.push_back({depth, bias, order_++, tex, verts_.size(), 4});
    for (int i = 0; i < 4; ++i)
        verts_.push_back({{w[i].x * density_, w[i].y * density_}, col, {uv[i][0], uv[i][1]}});
}

void SceneRenderer::Draw3D() {
    Camera* cam = Camera::main();
    verts_.clear();
    items_.clear();
    order_ = 0;
    std::vector<MeshRenderer*> meshes;
    std::vector<LineRenderer*> lines;
    for (Scene* s : {&SceneManager::Active(), &SceneManager::Persistent()})
        for (auto& r : s->roots()) {
            CollectEnabled(*r, meshes);
            CollectEnabled(*r, lines);
        }
    const float nearZ = std::max(cam->nearClip, 1e-3f);
    auto project = [&](const Vector3(&world)[4], Vector3(&screen)[4], float& depth) {
        depth = -1e30f;
        for (int i = 0; i < 4; ++i) {
            screen[i] = cam->WorldToScreenPoint(world[i]);
            if (screen[i].z < nearZ || screen[i].z > cam->farClip) return false;
            // The farthest corner orders flat things on the board: what lies on
            // a larger quad is drawn after it.
            depth = std::max(depth, screen[i].z);
        }
        return true;
    };

    for (MeshRenderer* mr : meshes) {
        const GameObject& o = mr->gameObject();
        float alpha = o.HierarchyAlpha();
        if (alpha <= 0.002f || mr->materials.empty()) continue;
        float hx = mr->size.x / 2, hy = mr->size.y / 2;
        Vector3 world[4];
        if (mr->shape == MeshRenderer::Shape::Billboard) {
            Vector3 c = AnimatedWorld(o, {});
            Vector3 s = AnimatedScale(o);
            Vector3 r = cam->Right() * (hx * s.x), u = cam->Up() * (hy * s.y);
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
            if (i == 0) {
                AddQuad3D(screen, tex, col, depth, mr->sortingBias);
            } else if (m.GetFloat("_OutLine") > 0) {
                // The glow texture's face fills its inner 80%: grow the quad to match.
                Vector3 c = (screen[0] + screen[1] + screen[2] + screen[3]) * 0.25f, grown[4];
                for (int k = 0; k < 4; ++k) grown[k] = c + (screen[k] - c) * 1.25f;
                AddQuad3D(grown, sprites_.Glow().tex, col, depth, mr->sortingBias);
            } else if (!m.sprite.empty()) {
                AddQuad3D(screen, tex, col, depth, mr->sortingBias);
            }
        }
    }

    SDL_Texture* white = sprites_.White().tex;
    for (LineRenderer* lr : lines) {
        float alpha = lr->gameObject().HierarchyAlpha();
        if (alpha <= 0.002f) continue;
        SDL_Color col = Col(lr->color, alpha);
        for (size_t i = 0; i + 1 < lr->points.size(); ++i) {
            Vector3 a = lr->points[i], b = lr->points[i + 1];
            Vector3 d = b - a;
            float len = std::hypot(d.x, d.z);
            if (len <= 1e-6f) continue;
            Vector3 n = Vector3{-d.z / len, 0, d.x / len} * (lr->width / 2);
            float dash = std::max(lr->width * 1.5f, 0.02f);
            int pieces = lr->dashed ? std::max(1, static_cast<int>(len / (2 * dash))) : 1;
            for (int k = 0; k < pieces; ++k) {
                float t0 = lr->dashed ? (k * 2 * dash + dash / 2) / len : 0;
                float t1 = lr->dashed ? std::min(1.f, t0 + dash / len) : 1;
                Vector3 p0 = a + d * t0, p1 = a + d * t1;
                Vector3 world[4] = {p0 - n, p1 - n, p1 + n, p0 + n}, screen[4];
                float depth;
                if (project(world, screen, depth)) AddQuad3D(screen, white, col, depth, -1);
            }
        }
    }

    std::stable_sort(items_.begin(), items_.end(), [](const Item3D& x, const Item3D& y) {
        if (x.depth != y.depth) return x.depth > y.depth;
        if (x.bias != y.bias) return x.bias < y.bias;
        return x.order < y.order;
    });
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    for (const Item3D& it : items_)
        SDL_RenderGeometry(r_, it.tex, verts_.data() + it.firstVertex, 4, kIdx, 6);
}

void SceneRenderer::Walk(GameObject& o, const Affine& parentM, Rect parent, float alpha,
                         SDL_Rect clip) {
    if (!o.activeSelf() || o.IsPendingDestroy()) return;
    Rect L = parent;
    Vector2 pivot{0.5f, 0.5f};
    if (o.HasRect()) {
        const RectTransform& r = o.rect();
        float ax0 = parent.x + parent.w * r.anchorMin.x, ay0 = parent.y + parent.h * r.anchorMin.y;
        float ax1 = parent.x + parent.w * r.anchorMax.x, ay1 = parent.y + parent.h * r.anchorMax.y;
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
        local.tx = px - (local.a * px + local.b * py);
        local.ty = py - (local.c * px + local.d * py);
        m = parentM.Then(local);
    }

    for (auto& c : o.components()) {
        if (!c->enabled) continue;
        if (auto* img = dynamic_cast<Image*>(c.get())) {
            DrawImage(*img, m, L, alpha);
        } else if (auto* t = dynamic_cast<Text*>(c.get())) {
            DrawText(t->text, t->fontSize, t->color, static_cast<int>(t->alignment), t->bold,
                     t->outline, m, L, alpha);
        } else if (auto* f = dynamic_cast<InputField*>(c.get())) {
            DrawInputField(*f, m, L, alpha);
        }
    }

    SDL_Rect inner = clip;
    if (o.GetComponent<ScrollList>()) {
        Vector2 p[4] = {m.Apply({L.x, L.y}), m.Apply({L.x + L.w, L.y}),
                        m.Apply({L.x + L.w, L.y + L.h}), m.Apply({L.x, L.y + L.h})};
        float x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x),
            y1 = std::max(y1, q.y);
        }
        SDL_Rect box{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                     static_cast<int>(std::ceil(x1 - x0)), static_cast<int>(std::ceil(y1 - y0))};
        if (!SDL_IntersectRect(&clip, &box, &inner)) return;
        SDL_RenderSetClipRect(r_, &inner);
    }
    for (auto& ch : o.children()) Walk(*ch, m, L, alpha, inner);
    if (inner.x != clip.x || inner.y != clip.y || inner.w != clip.w || inner.h != clip.h)
        SDL_RenderSetClipRect(r_, &clip);
}

void SceneRenderer::Quad(SDL_Texture* tex, const Affine& m, Rect r, SDL_FRect uv, SDL_Color col) {
    Vector2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                    m.Apply({r.x, r.y + r.h})};
    SDL_Vertex v[4] = {{{p[0].x, p[0].y}, col, {uv.x, uv.y}},
                       {{p[1].x, p[1].y}, col, {uv.x + uv.w, uv.y}},
                       {{p[2].x, p[2].y}, col, {uv.x + uv.w, uv.y + uv.h}},
                       {{p[3].x, p[3].y}, col, {uv.x, uv.y + uv.h}}};
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, tex, v, 4, kIdx, 6);
}

void SceneRenderer::DrawImage(const Image& img, const Affine& m, Rect r, float alpha) {
    float fill = std::clamp(img.fillAmount, 0.f, 1.f);
    if (fill <= 0 || r.w == 0 || r.h == 0) return;
    const Texture& t = img.sprite.empty() ? sprites_.White() : sprites_.Get(img.sprite);
    SDL_Texture* tex = t.tex;
    SDL_Color col = Col(img.color, alpha);
    if (fill >= 1 && t.slice > 0 && t.w > 0 && t.h > 0) {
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
                int a = j * 4 + i;
                for (int k : {a, a + 1, a + 5, a, a + 5, a + 4}) idx[n++] = k;
            }
        SDL_RenderGeometry(r_, tex, v, 16, idx, 54);
        return;
    }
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
        float t = 1 / std::max(std::abs(dx), std::abs(dy));
        vertex(0.5f + 0.5f * dx * t, 0.5f + 0.5f * dy * t);
    }
    std::vector<int> idx;
    for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    SDL_RenderGeometry(r_, tex, v.data(), static_cast<int>(v.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

void SceneRenderer::DrawText(const std::string& s, int fontSize, Color color, int anchor, bool bold,
                             bool outline, const Affine& m, Rect r, float alpha, float* endX) {
    int px = static_cast<int>(std::lround(fontSize * pixelScale_));
    if (s.empty() || px < 1) {
        if (endX) *endX = r.x + r.w * (anchor % 3) / 2.f;
        return;
    }
    int h = anchor % 3, v = anchor / 3;
    // Input fields (endX asked) stay on one line; labels wrap at their width.
    int wrap = endX ? 0 : std::max(0, static_cast<int>(r.w * pixelScale_));
    uint32_t rgb = (uint32_t(Byte(color.r)) << 24) | (uint32_t(Byte(color.g)) << 16) |
                   (uint32_t(Byte(color.b)) << 8);
    const Texture& t = text_.Get({s, px, rgb, bold, outline, wrap, h}, now_);
    if (!t.tex) return;
    float tw = t.w / pixelScale_, th = t.h / pixelScale_;
    float x = r.x + (r.w - tw) * h / 2.f, y = r.y + (r.h - th) * v / 2.f;
    Quad(t.tex, m, {x, y, tw, th}, {0, 0, 1, 1}, Col(color, alpha));
    if (endX) *endX = x + tw;
}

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
    if (focused && std::fmod(now_, 1.0) < 0.5) {
        float ch = f.fontSize * 1.1f;
        Quad(sprites_.White().tex, m,
             {std::min(endX + 2, inner.x + inner.w), r.y + (r.h - ch) / 2, 3, ch}, {0, 0, 1, 1},
             Col(f.color, alpha));
    }
}

}  // namespace engine::sdl
