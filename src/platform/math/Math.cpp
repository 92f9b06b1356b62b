/*
 * Computes angle wrapping, damping, vector, rotation and colour maths, with glm doing the
 * quaternion work. Angles go in and out in degrees. Vector normalized() returns zero for a vector
 * too short to have a direction, and callers here detect that by a squared length below 0.5, since
 * a usable result has length 1. They then fall back to another axis or to the identity rotation.
 */
#include "platform/math/Math.h"

namespace lj {

// Wraps into 0 up to but not including 360: 725 gives 5 and -90 gives 270. NaN and infinities give
// 0.
float Mathf::Repeat360(float degrees) {
    if (!std::isfinite(degrees)) return 0.f;
    float r = std::fmod(degrees, 360.f);
    if (r < 0.f) r += 360.f;
    if (r >= 360.f) r -= 360.f;  // fmod of a tiny negative can round up to 360
    return r;
}

// Shortest signed turn from a to b, above -180 and up to 180: 350 to 10 gives 20, 10 to 350 gives
// -20.
float Mathf::DeltaAngle(float a, float b) {
    float d = Repeat360(b - a);
    return d > 180.f ? d - 360.f : d;
}

float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Aims at current + d, not at target, so going from 350 to 10 heads up to 370 instead of down
    // through 180.
    return MoveTowards(current, current + d, maxDelta);
}

// Critically damped spring towards target, where e approximates exp(-x). The caller must keep
// velocity between calls, as it is both read and written.
float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float origTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits how far ahead the goal may lie: maxSpeed 10 and smoothTime 0.3 allow 3 units.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // The step has overshot the real target, so it stops there with zero velocity. The dt test
    // avoids 0 / 0.
    if ((origTarget - current > 0.f) == (out > origTarget)) {
        out = origTarget;
        velocity = dt > 0.f ? (out - origTarget) / dt : 0.f;
    }
    return out;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. Values
// beyond int are clamped first, because casting them is undefined; NaN and infinities give 0.
int Mathf::RoundToInt(float v) {
    if (!std::isfinite(v)) return 0;
    double r = std::nearbyint(static_cast<double>(v));
    if (r >= 2147483647.0) return std::numeric_limits<int>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

int Mathf::FloorToInt(float v) {
    if (!std::isfinite(v)) return 0;
    double r = std::floor(static_cast<double>(v));
    if (r >= 2147483647.0) return std::numeric_limits<int>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

Vector2 Vector2::normalized() const {
    float m = magnitude();
    return m > 1e-5f ? Vector2(glm::vec2(*this) / m) : Vector2();
}

Vector3 Vector3::normalized() const {
    float m = magnitude();
    return m > 1e-5f ? Vector3(glm::vec3(*this) / m) : Vector3();
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 d = target - current;
    float len = d.magnitude();
    if (len <= maxDistance || len == 0.f) return target;
    return current + d / len * maxDistance;
}

// n need not have unit length, as dividing by its squared length corrects for it: (3, 4, 0) on (0,
// 2, 0) gives n * (8 / 4) = (0, 4, 0).
Vector3 Vector3::Project(const Vector3& v, const Vector3& n) {
    float sq = Dot(n, n);
    if (sq < Mathf::Epsilon) return Vector3();
    return n * (Dot(v, n) / sq);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& n) { return v - Project(v, n); }

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.f;
    // Rounding can push the cosine slightly past 1, where acos gives NaN.
    float c = Mathf::Clamp(Dot(from, to) / denom, -1.f, 1.f);
    return std::acos(c) * Mathf::Rad2Deg;
}

// From (1, 0, 0) to (0, 1, 0) about (0, 0, 1) is 90, and the reverse is -90.
float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float a = Angle(from, to);
    float s = Dot(axis, Cross(from, to));
    return s < 0.f ? -a : a;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

// Turns the direction and blends the length separately: lengths 2 and 4 give 3 halfway. Very short
// vectors and nearly equal directions use Lerp, as they yield no usable axis.
Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    float la = a.magnitude(), lb = b.magnitude();
    if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
    Vector3 na = a / la, nb = b / lb;
    float angle = std::acos(Mathf::Clamp(Dot(na, nb), -1.f, 1.f));
    if (angle < 1e-5f) return Lerp(a, b, t);
    Vector3 axis = Cross(na, nb).normalized();
    if (axis.sqrMagnitude() < 0.5f) {  // opposite: any perpendicular axis
        axis = Cross(na, Vector3::up()).normalized();
        if (axis.sqrMagnitude() < 0.5f) axis = Cross(na, Vector3::right()).normalized();
    }
    Vector3 dir = glm::angleAxis(angle * t, glm::vec3(axis)) * glm::vec3(na);
    return dir * Mathf::LerpUnclamped(la, lb, t);
}

// Applied to a vector, the z turn acts first, then x, then y; eulerAngles relies on this order.
Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) *
           AngleAxis(zDeg, Vector3::forward());
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() < 0.5f) return identity();
    return glm::angleAxis(degrees * Mathf::Deg2Rad, glm::vec3(n));
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() < 0.5f) return identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    if (r.sqrMagnitude() < 0.5f) {
        // Looking straight along `up`: pick any right axis.
        r = Vector3::Cross(Vector3::forward(), f).normalized();
        if (r.sqrMagnitude() < 0.5f) r = Vector3::right();
    }
    // f and r are perpendicular unit vectors, so u needs no normalizing. It replaces the given up,
    // which may lean towards forward.
    Vector3 u = Vector3::Cross(f, r);
    glm::mat3 m{glm::vec3(r), glm::vec3(u), glm::vec3(f)};  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() < 0.5f || b.sqrMagnitude() < 0.5f) return identity();
    float d = Vector3::Dot(a, b);
    if (d > 1.f - 1e-6f) return identity();
    if (d < -1.f + 1e-6f) {
        // Opposite: half a turn about any axis perpendicular to `from`.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // Normalizing 1 + cosine and the cross product gives the half angle: at 90 degrees w becomes 1
    // / sqrt(2), the cosine of 45.
    glm::quat q(1.f + d, c.x, c.y, c.z);
    return glm::normalize(q);
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(glm::quat(a), glm::quat(b), Mathf::Clamp01(t)));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Mathf::Clamp01(t);
    glm::quat qb = b;
    // q and -q are the same rotation; flipping the sign takes the shorter way round.
    if (glm::dot(glm::quat(a), qb) < 0.f) qb = -qb;
    glm::quat r = glm::quat(a) * (1.f - t) + qb * t;
    float len = glm::length(r);
    if (len < 1e-6f) return identity();
    return r / len;
}

// The absolute value makes q and -q equal. Angles under about 0.16 degrees come back as exactly 0,
// which RotateTowards tests before it divides.
float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::fabs(glm::dot(glm::quat(a), glm::quat(b)));
    d = std::min(d, 1.f);
    return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.f) return to;
    return Slerp(from, to, std::min(1.f, maxDegrees / angle));
}

Vector3 Quaternion::eulerAngles() const {
    // For M = Ry * Rx * Rz: M[1][2] = -sin x, M[0][2]/M[2][2] gives y, M[1][0]/M[1][1] gives z
    // (row, column). glm stores columns, so m[c][r].
    glm::mat3 m = glm::mat3_cast(glm::normalize(glm::quat(*this)));
    float m12 = m[2][1];
    float sx = Mathf::Clamp(-m12, -1.f, 1.f);
    float xr = std::asin(sx), yr, zr;
    if (std::fabs(sx) < 0.99999f) {
        yr = std::atan2(m[2][0], m[2][2]);
        zr = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: z is folded into y.
        zr = 0.f;
        // With x at 90 just y minus z can be recovered: Euler(90, 40, 10) reads back as (90, 30,
        // 0).
        yr = std::atan2(-m[0][2], m[0][0]);
    }
    return {Mathf::Repeat360(xr * Mathf::Rad2Deg), Mathf::Repeat360(yr * Mathf::Rad2Deg),
            Mathf::Repeat360(zr * Mathf::Rad2Deg)};
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace lj
