/*
 * Turns a camera's transform chain into a projection, screen pixels into world rays, and finds the
 * nearest box a ray meets. View and ScreenPointToRay use the same focal length, so a pixel's ray
 * passes through the points that project onto it. Raycast carries such a ray into each collider's
 * own space, where the box is aligned with the axes. View is const but writes its cache, so one
 * camera must not be asked from two threads at once.
 */
#include "engine/World3D.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/Input.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// World rotation of an object: composing Euler angles down the chain.
Vector3 WorldDir(const GameObject& o, Vector3 v) {
    // Applies the object's own turn first, then each parent's; positions and scales play no part.
    for (const GameObject* p = &o; p; p = p->parent())
        v = RotateEuler(p->transform.localEulerAngles, v);
    return v;
}

}  // namespace

Camera* Camera::main() {
    for (Camera* c : ActiveComponents<Camera>())
        if (c->enabled && c->isMain) return c;
    return nullptr;
}

Vector3 Camera::Forward() const { return WorldDir(gameObject(), {0, 0, 1}).Normalized(); }
Vector3 Camera::Up() const { return WorldDir(gameObject(), {0, 1, 0}).Normalized(); }
Vector3 Camera::Right() const { return WorldDir(gameObject(), {1, 0, 0}).Normalized(); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return View().Project(world); }

ViewProjection Camera::View() const {
    ViewInputs in;
    in.depth = 0;
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        // A camera with three parents fills the four slots and is kept; a fourth parent makes it
        // too deep.
        if (in.depth == ViewInputs::kDepth) {
            in.depth = -1;  // too deep to keep: made afresh each time
            break;
        }
        in.chain[in.depth++] = o->transform;
    }
    in.fieldOfView = fieldOfView;
    in.width = Screen::width;
    in.height = Screen::height;
    // The depth test matters: two chains too deep to keep could match in their first four
    // transforms while a higher parent had moved.
    if (in.depth >= 0 && in == viewInputs_) return view_;
    ViewProjection v;
    v.position = gameObject().WorldPosition();
    v.forward = Forward();
    v.right = Right();
    v.up = Up();
    // Distance in pixels at which half the window's height spans half the field of view: 1080 high
    // at 60 degrees gives 540 / tan(30°), about 935.
    v.focal = (Screen::height / 2.f) / std::tan(fieldOfView * kDeg2Rad / 2);
    v.cx = Screen::width / 2.f;
    v.cy = Screen::height / 2.f;
    viewInputs_ = in;
    view_ = v;
    return v;
}

Ray Camera::ScreenPointToRay(Vector2 pixel) const {
    float f = (Screen::height / 2.f) / std::tan(fieldOfView * kDeg2Rad / 2);
    // Undoes the projection at depth 1. The window's centre gives x = y = 0, straight ahead; at 60
    // degrees the top edge gives y = 0.577, 30 degrees up. The y sign flips because pixels count
    // downwards.
    float x = (pixel.x - Screen::width / 2.f) / f;
    float y = (Screen::height / 2.f - pixel.y) / f;
    Vector3 dir = (Forward() + Right() * x + Up() * y).Normalized();
    return {gameObject().WorldPosition(), dir};
}

// Fills hit only when something is found. The direction must have length 1 for hit.distance and
// maxDistance to be world units.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (BoxCollider* c : ActiveComponents<BoxCollider>()) {
        if (!c->enabled) continue;
        // The ray in the collider's space: a point and a vector through the
        // inverse chain keep the ray parameter t of world space.
        Vector3 o = ray.origin, d = ray.direction;
        bool degenerate = false;
        // The chain root first; a tap asks it of every collider, so no list is
        // made for the usual shallow one.
        std::array<const GameObject*, 16> shallow;
        std::vector<const GameObject*> deep;
        std::size_t depth = 0;
        for (const GameObject* q = &c->gameObject(); q; q = q->parent()) {
            if (depth < shallow.size()) {
                shallow[depth] = q;
            } else {
                // The seventeenth object of a chain moves the first sixteen over; deep stays empty
                // for shorter chains, which is what picks the array below.
                if (deep.empty()) deep.assign(shallow.begin(), shallow.end());
                deep.push_back(q);
            }
            ++depth;
        }
        const GameObject* const* chain = deep.empty() ? shallow.data() : deep.data();
        for (std::size_t i = depth; i-- > 0 && !degenerate;) {
            const Transform& t = chain[i]->transform;
            const AnimatedValues& a = chain[i]->anim;
            const Vector3 euler = t.localEulerAngles;
            // Each level is undone from the outside in: position, turn, animated turn, scale. Only
            // the point is shifted, as a direction has no position.
            o = o - t.localPosition - a.offset;
            // No turn, no rotation: the same point and vector (up to the sign
            // of a zero, which no test below tells apart).
            if (!(euler == Vector3{})) {
                o = InverseRotateEuler(euler, o);
                d = InverseRotateEuler(euler, d);
            }
            if (!(a.rotation == Vector3{})) {
                o = InverseRotateEuler(a.rotation, o);
                d = InverseRotateEuler(a.rotation, d);
            }
            const Vector3 s{t.localScale.x * a.scale.x, t.localScale.y * a.scale.y,
                            t.localScale.z * a.scale.z};
            if (std::abs(s.x) < 1e-9f || std::abs(s.y) < 1e-9f || std::abs(s.z) < 1e-9f) {
                degenerate = true;
                break;
            }
            o = {o.x / s.x, o.y / s.y, o.z / s.z};
            // Not normalised again, which keeps t in world units: at scale 2, a ray from z = -10
            // along +z becomes o = -5, d = 0.5, and meets the face at -0.5 at t = 9, the true
            // distance to -1.
            d = {d.x / s.x, d.y / s.y, d.z / s.z};
        }
        if (degenerate) continue;  // squashed flat: nothing to hit
        // Starting at 0 leaves out boxes behind the origin and gives distance 0 for a ray that
        // begins inside one.
        float tmin = 0, tmax = maxDistance;
        const float po[3] = {o.x, o.y, o.z};
        const float pd[3] = {d.x, d.y, d.z};
        const float lo[3] = {c->center.x - std::abs(c->size.x) / 2,
                             c->center.y - std::abs(c->size.y) / 2,
                             c->center.z - std::abs(c->size.z) / 2};
        const float hi[3] = {c->center.x + std::abs(c->size.x) / 2,
                             c->center.y + std::abs(c->size.y) / 2,
                             c->center.z + std::abs(c->size.z) / 2};
        bool miss = false;
        for (int i = 0; i < 3 && !miss; ++i) {
            // Parallel to this pair of faces: no division, the point is either between them or the
            // box is missed.
            if (std::abs(pd[i]) < 1e-9f) {
                if (po[i] < lo[i] || po[i] > hi[i]) miss = true;
            } else {
                float t1 = (lo[i] - po[i]) / pd[i], t2 = (hi[i] - po[i]) / pd[i];
                if (t1 > t2) std::swap(t1, t2);
                // Keeps the stretch of t inside all pairs of faces so far: [2, 6] and [4, 9] leave
                // [4, 6], entered at 4; a third of [7, 8] leaves nothing, a miss.
                tmin = std::max(tmin, t1);
                tmax = std::min(tmax, t2);
                if (tmin > tmax) miss = true;
            }
        }
        if (!miss && tmin < best) {
            best = tmin;
            // t is the same in both spaces, so the untouched world ray gives the world point.
            hit.point = ray.GetPoint(tmin);
            hit.distance = tmin;
            hit.object = &c->gameObject();
            found = true;
        }
    }
    return found;
}

}  // namespace engine
