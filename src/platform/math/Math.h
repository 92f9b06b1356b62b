#pragma once
// Vectors, quaternions and colours with the engine's conventions.
//
// Axes: X right, Y up, Z forward. A positive turn about an axis follows plain
// quaternion maths, so +90 degrees about up takes forward (+Z) to right (+X).
// Euler angles are degrees applied Z, then X, then Y: Euler(x, y, z) =
// AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lj {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
inline constexpr float Epsilon = 1e-6f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.f : Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// Wraps an angle in degrees into [0, 360).
float Repeat360(float degrees);
// Shortest signed difference from a to b in degrees, in (-180, 180].
float DeltaAngle(float a, float b);
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = std::numeric_limits<float>::infinity());
inline float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }
inline bool Approximately(float a, float b) {
    return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-5f);
}
// Rounds and clamps into int range, so a NaN or huge float cannot overflow.
int RoundToInt(float v);
int FloorToInt(float v);
// True for a finite number (neither NaN nor infinite).
inline bool IsFinite(float v) { return std::isfinite(v); }
}  // namespace Mathf

struct Vector2 : glm::vec2 {
    using glm::vec2::vec2;
    constexpr Vector2() : glm::vec2(0.f) {}
    constexpr Vector2(const glm::vec2& v) : glm::vec2(v) {}

    float magnitude() const { return glm::length(glm::vec2(*this)); }
    float sqrMagnitude() const { return x * x + y * y; }
    Vector2 normalized() const;

    static constexpr Vector2 zero() { return {0.f, 0.f}; }
    static constexpr Vector2 one() { return {1.f, 1.f}; }
    static float Distance(const Vector2& a, const Vector2& b) { return glm::distance(glm::vec2(a), glm::vec2(b)); }
    static float Dot(const Vector2& a, const Vector2& b) { return glm::dot(glm::vec2(a), glm::vec2(b)); }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
};

struct Vector3 : glm::vec3 {
    using glm::vec3::vec3;
    constexpr Vector3() : glm::vec3(0.f) {}
    constexpr Vector3(const glm::vec3& v) : glm::vec3(v) {}

    float magnitude() const { return glm::length(glm::vec3(*this)); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    // Unit vector, or zero for a vector too short to have a direction.
    Vector3 normalized() const;
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static constexpr Vector3 zero() { return {0.f, 0.f, 0.f}; }
    static constexpr Vector3 one() { return {1.f, 1.f, 1.f}; }
    static constexpr Vector3 up() { return {0.f, 1.f, 0.f}; }
    static constexpr Vector3 down() { return {0.f, -1.f, 0.f}; }
    static constexpr Vector3 right() { return {1.f, 0.f, 0.f}; }
    static constexpr Vector3 left() { return {-1.f, 0.f, 0.f}; }
    static constexpr Vector3 forward() { return {0.f, 0.f, 1.f}; }
    static constexpr Vector3 back() { return {0.f, 0.f, -1.f}; }

    static float Dot(const Vector3& a, const Vector3& b) { return glm::dot(glm::vec3(a), glm::vec3(b)); }
    static Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(glm::vec3(a), glm::vec3(b)); }
    static float Distance(const Vector3& a, const Vector3& b) { return glm::distance(glm::vec3(a), glm::vec3(b)); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
    // Unsigned angle between two vectors in degrees, 0..180.
    static float Angle(const Vector3& from, const Vector3& to);
    // Angle from `from` to `to` in degrees, positive when the turn is a positive turn about `axis`.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return glm::vec3(a) * glm::vec3(b); }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
};

struct Vector4 : glm::vec4 {
    using glm::vec4::vec4;
    constexpr Vector4() : glm::vec4(0.f) {}
    constexpr Vector4(const glm::vec4& v) : glm::vec4(v) {}
};

struct Quaternion : glm::quat {
    // Identity by default (glm leaves a quaternion uninitialised).
    Quaternion() : glm::quat(1.f, 0.f, 0.f, 0.f) {}
    Quaternion(const glm::quat& q) : glm::quat(q) {}
    // Components in x, y, z, w order.
    Quaternion(float qx, float qy, float qz, float qw) : glm::quat(qw, qx, qy, qz) {}

    static Quaternion identity() { return {}; }
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    // Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    // Component-wise blend along the shorter arc, normalised.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
    static Quaternion Inverse(const Quaternion& q) { return glm::inverse(glm::quat(q)); }
    // Angle in degrees between two rotations, 0..180.
    static float Angle(const Quaternion& a, const Quaternion& b);

    // Euler angles (degrees, each in [0, 360)) such that Euler(eulerAngles()) == *this.
    Vector3 eulerAngles() const;
    Quaternion normalized() const { return glm::normalize(glm::quat(*this)); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
};


// Non-template operators so that arithmetic on our types stays in our types
// (glm's own templates would return glm vectors without our helpers).
#define LJ_VECTOR_OPS(V, G)                                                            \
    inline V operator+(const V& a, const V& b) { return G(a) + G(b); }                 \
    inline V operator+(const V& a, const G& b) { return G(a) + b; }                    \
    inline V operator+(const G& a, const V& b) { return a + G(b); }                    \
    inline V operator-(const V& a, const V& b) { return G(a) - G(b); }                 \
    inline V operator-(const V& a, const G& b) { return G(a) - b; }                    \
    inline V operator-(const G& a, const V& b) { return a - G(b); }                    \
    inline V operator-(const V& a) { return -G(a); }                                   \
    inline V operator*(const V& a, float s) { return G(a) * s; }                       \
    inline V operator*(float s, const V& a) { return G(a) * s; }                       \
    inline V operator*(const V& a, const V& b) { return G(a) * G(b); }                 \
    inline V operator/(const V& a, float s) { return G(a) / s; }
LJ_VECTOR_OPS(Vector2, glm::vec2)
LJ_VECTOR_OPS(Vector3, glm::vec3)
#undef LJ_VECTOR_OPS

inline Vector3 operator*(const Quaternion& q, const Vector3& v) { return glm::quat(q) * glm::vec3(v); }
inline Vector3 operator*(const Quaternion& q, const glm::vec3& v) { return glm::quat(q) * v; }
inline Quaternion operator*(const Quaternion& a, const Quaternion& b) { return glm::quat(a) * glm::quat(b); }
inline Quaternion operator*(const Quaternion& a, const glm::quat& b) { return glm::quat(a) * b; }
inline Quaternion operator*(const glm::quat& a, const Quaternion& b) { return a * glm::quat(b); }

struct Color {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1.f, 1.f, 1.f, 1.f}; }
    static constexpr Color black() { return {0.f, 0.f, 0.f, 1.f}; }
    static constexpr Color red() { return {1.f, 0.f, 0.f, 1.f}; }
    static constexpr Color green() { return {0.f, 1.f, 0.f, 1.f}; }
    static constexpr Color blue() { return {0.f, 0.f, 1.f, 1.f}; }
    static constexpr Color yellow() { return {1.f, 0.92156863f, 0.015686275f, 1.f}; }
    static constexpr Color clear() { return {0.f, 0.f, 0.f, 0.f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.f}; }
    static Color Lerp(const Color& a, const Color& b, float t);
    // From 0..255 channels.
    static constexpr Color Bytes(int r, int g, int b, int a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    glm::vec4 vec() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

}  // namespace lj
