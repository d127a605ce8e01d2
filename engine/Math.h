/*
 * Plain values passed by copy: operators and methods return new results and leave their operands
 * alone. Equality compares components exactly, with no tolerance for rounding.
 */
#pragma once
// Small value types shared by every layer: vectors, colours, rectangles.
#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2, Vector2) = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vector3, Vector3) = default;
    float Dot(Vector3 o) const { return x * o.x + y * o.y + z * o.z; }
    // Order matters: (1,0,0) cross (0,1,0) is (0,0,1), and swapping the operands flips the sign.
    Vector3 Cross(Vector3 o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float Length() const { return std::sqrt(Dot(*this)); }
    Vector3 Normalized() const {
        float l = Length();
        // A zero vector stays zero instead of dividing by zero and spreading NaN.
        return l > 0 ? Vector3{x / l, y / l, z / l} : Vector3{};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }
    // t is not clamped: 0 gives a, 1 gives b, and 2 lands as far beyond b again.
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
};

// Colour with components in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
    // Takes 0 to 255 per channel without clamping, so 300 would give a component above 1.
    static Color RGBA(int r, int g, int b, int a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
};

// Axis-aligned rectangle; for screen elements in reference-layout pixels, y down.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // The right and bottom edges are outside, so a point on the border of two touching rectangles
    // belongs to just one.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    Vector2 Center() const { return {x + w / 2, y + h / 2}; }
    friend bool operator==(Rect, Rect) = default;
};

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.f;

}  // namespace engine
