#include "engine/World3D.h"

#include <cmath>
#include <limits>

#include "engine/Input.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// World rotation of an object: composing Euler angles down the chain.
Vector3 WorldDir(const GameObject& o, Vector3 v) {
    for (const GameObject* p = &o; p; p = p->parent())
        v = RotateEuler(p->transform.localEulerAngles, v);
    return v;
}

}  // namespace

Camera* Camera::main() {
    std::vector<Camera*> cams;
    for (Scene* s : {&SceneManager::Active(), &SceneManager::Persistent()})
        for (auto& r : s->roots()) CollectEnabled(*r, cams);
    for (Camera* c : cams)
        if (c->isMain) return c;
    return nullptr;
}

Vector3 Camera::Forward() const { return WorldDir(gameObject(), {0, 0, 1}).Normalized(); }
Vector3 Camera::Up() const { return WorldDir(gameObject(), {0, 1, 0}).Normalized(); }
Vector3 Camera::Right() const { return WorldDir(gameObject(), {1, 0, 0}).Normalized(); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 rel = world - gameObject().WorldPosition();
    float z = rel.Dot(Forward());
    float x = rel.Dot(Right());
    float y = rel.Dot(Up());
    float f = (Screen::height / 2.f) / std::tan(fieldOfView * kDeg2Rad / 2);
    if (z <= 1e-6f) return {0, 0, z};
    return {Screen::width / 2.f + x * f / z, Screen::height / 2.f - y * f / z, z};
}

Ray Camera::ScreenPointToRay(Vector2 pixel) const {
    float f = (Screen::height / 2.f) / std::tan(fieldOfView * kDeg2Rad / 2);
    float x = (pixel.x - Screen::width / 2.f) / f;
    float y = (Screen::height / 2.f - pixel.y) / f;
    Vector3 dir = (Forward() + Right() * x + Up() * y).Normalized();
    return {gameObject().WorldPosition(), dir};
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    std::vector<BoxCollider*> colliders;
    for (Scene* s : {&SceneManager::Active(), &SceneManager::Persistent()})
        for (auto& r : s->roots()) CollectEnabled(*r, colliders);
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (BoxCollider* c : colliders) {
        Vector3 scale = c->gameObject().WorldScale();
        Vector3 center = c->gameObject().LocalToWorld(c->center);
        Vector3 half{std::abs(c->size.x * scale.x) / 2, std::abs(c->size.y * scale.y) / 2,
                     std::abs(c->size.z * scale.z) / 2};
        float tmin = 0, tmax = maxDistance;
        const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
        const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
        const float lo[3] = {center.x - half.x, center.y - half.y, center.z - half.z};
        const float hi[3] = {center.x + half.x, center.y + half.y, center.z + half.z};
        bool miss = false;
        for (int i = 0; i < 3 && !miss; ++i) {
            if (std::abs(d[i]) < 1e-9f) {
                if (o[i] < lo[i] || o[i] > hi[i]) miss = true;
            } else {
                float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
                if (t1 > t2) std::swap(t1, t2);
                tmin = std::max(tmin, t1);
                tmax = std::min(tmax, t2);
                if (tmin > tmax) miss = true;
            }
        }
        if (!miss && tmin < best) {
            best = tmin;
            hit.point = ray.GetPoint(tmin);
            hit.distance = tmin;
            hit.object = &c->gameObject();
            found = true;
        }
    }
    return found;
}

}  // namespace engine
