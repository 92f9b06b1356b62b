#pragma once
// Axis-aligned boxes, used for culling and visibility.
#include "platform/math/Math.h"

#include <glm/glm.hpp>

namespace lj {

struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size

    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& lo, const Vector3& hi) {
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
    void Encapsulate(const Vector3& p) {
        Vector3 lo = glm::min(glm::vec3(min()), glm::vec3(p));
        Vector3 hi = glm::max(glm::vec3(max()), glm::vec3(p));
        SetMinMax(lo, hi);
    }
    void Encapsulate(const Bounds& b) {
        Vector3 lo = glm::min(glm::vec3(min()), glm::vec3(b.min()));
        Vector3 hi = glm::max(glm::vec3(max()), glm::vec3(b.max()));
        SetMinMax(lo, hi);
    }
    bool Contains(const Vector3& p) const {
        Vector3 d = p - center;
        return std::fabs(d.x) <= extents.x && std::fabs(d.y) <= extents.y && std::fabs(d.z) <= extents.z;
    }
    // The world box that holds this local box after `m`.
    Bounds transformed(const glm::mat4& m) const {
        glm::vec3 c = glm::vec3(m * glm::vec4(glm::vec3(center), 1.f));
        glm::vec3 e(0.f);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) e[i] += std::fabs(m[j][i]) * extents[j];
        Bounds b;
        b.center = c;
        b.extents = e;
        return b;
    }
    // Squared distance from p to the nearest point of the box (0 inside).
    float SqrDistance(const Vector3& p) const {
        glm::vec3 d = glm::max(glm::abs(glm::vec3(p - center)) - glm::vec3(extents), glm::vec3(0.f));
        return glm::dot(d, d);
    }
};

// A rectangle: position of its lower-left corner and its size.
struct Rect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    bool Contains(const Vector2& p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

}  // namespace lj
