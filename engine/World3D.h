#pragma once
// The 3D scene: a perspective camera, colliders with a ray cast, and
// renderers drawn as textured quads with materials.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // normalised
    Vector3 GetPoint(float d) const { return origin + direction * d; }
};

struct RaycastHit {
    Vector3 point;
    float distance = 0;
    GameObject* object = nullptr;
};

// A camera's view frozen for one frame: projecting many points with it costs
// no trigonometry per point.
struct ViewProjection {
    Vector3 position, forward, right, up;
    float focal = 1, cx = 0, cy = 0;
    // As Camera::WorldToScreenPoint.
    Vector3 Project(Vector3 world) const {
        Vector3 rel = world - position;
        float z = rel.Dot(forward);
        if (z <= 1e-6f) return {0, 0, z};
        return {cx + rel.Dot(right) * focal / z, cy - rel.Dot(up) * focal / z, z};
    }
};

// Perspective camera looking along its local +z, local +y up (rotated by the
// object's Euler angles). The first camera tagged main is Camera::main().
class Camera : public Component {
public:
    Camera() { DeclareKind(ComponentKind::Camera); }
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color background{0.1f, 0.1f, 0.12f, 1};
    bool isMain = true;

    static Camera* main();
    Vector3 Forward() const;
    Vector3 Up() const;
    Vector3 Right() const;
    // Window pixels (y down) of a world point; z holds the depth along the view.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    ViewProjection View() const;
    Ray ScreenPointToRay(Vector2 pixel) const;
    std::string TypeName() const override { return "Camera"; }

private:
    // The last view and what it was made from (the transforms of the
    // camera's chain, the field of view, the screen): asked again with the
    // same inputs, the view is not computed again.
    struct ViewInputs {
        static constexpr int kDepth = 4;
        Transform chain[kDepth];
        int depth = -1;  // -1: nothing kept
        float fieldOfView = 0;
        int width = 0, height = 0;
        friend bool operator==(const ViewInputs&, const ViewInputs&) = default;
    };
    mutable ViewInputs viewInputs_;
    mutable ViewProjection view_;
};

// A box in the object's own space (center and size in local units), so it
// turns, scales and moves with the object, animated values included: a ray
// hits what is drawn, a tile leaning back or a piece lifted by its clip.
class BoxCollider : public Component {
public:
    BoxCollider() { DeclareKind(ComponentKind::BoxCollider); }
    Vector3 center{};
    Vector3 size{1, 1, 1};
    std::string TypeName() const override { return "BoxCollider"; }
};

class Physics {
public:
    // Nearest hit of the active colliders of the loaded scenes; ties (a ray
    // through two touching boxes) go to the earlier collider in tree order.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 10000);
};

struct Material {
    std::string name;
    std::string sprite;  // texture sprite name
    Color color{1, 1, 1, 1};
    std::map<std::string, float> floats;
    void SetFloat(const std::string& key, float v) { floats[key] = v; }
    float GetFloat(const std::string& key) const {
        auto it = floats.find(key);
        return it == floats.end() ? 0.f : it->second;
    }
    bool HasProperty(const std::string& key) const { return floats.count(key) > 0; }
};

// A textured rectangle in the object's local plane. Flat quads lie in the
// x-z plane (the board), upright ones in the x-y plane facing the camera's way.
// Material 0 is the face; further materials are drawn by the backend as
// overlays (an "_OutLine" float above 0 draws an outline ring).
class MeshRenderer : public Component {
public:
    MeshRenderer() { DeclareKind(ComponentKind::MeshRenderer); }
    enum class Shape { FlatQuad, UprightQuad, Billboard };
    Shape shape = Shape::FlatQuad;
    Vector2 size{1, 1};
    std::vector<Material> materials{Material{}};
    int sortingBias = 0;  // ties at equal depth
    // Part of the ground: lies on the board under everything that is not
    // static. The backend draws all static renderers first, as one picture
    // it keeps until one of them (or the window) changes.
    bool isStatic = false;
    Material& material() { return materials.front(); }
    std::string TypeName() const override { return "MeshRenderer"; }
};

// A straight band between two world points on the board plane (roads, rails).
class LineRenderer : public Component {
public:
    LineRenderer() { DeclareKind(ComponentKind::LineRenderer); }
    std::vector<Vector3> points;  // world positions
    float width = 0.1f;
    Color color{1, 1, 1, 1};
    bool dashed = false;    // railway ties
    bool isStatic = false;  // part of the ground, as for MeshRenderer
    std::string TypeName() const override { return "LineRenderer"; }
};

template <>
struct RegisteredKind<Camera> {
    static constexpr ComponentKind value = ComponentKind::Camera;
};
template <>
struct RegisteredKind<BoxCollider> {
    static constexpr ComponentKind value = ComponentKind::BoxCollider;
};
template <>
struct RegisteredKind<MeshRenderer> {
    static constexpr ComponentKind value = ComponentKind::MeshRenderer;
};
template <>
struct RegisteredKind<LineRenderer> {
    static constexpr ComponentKind value = ComponentKind::LineRenderer;
};

}  // namespace engine
