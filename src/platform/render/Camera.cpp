/*
 * Works out a camera's view and projection matrices from its fields and transform, unless an
 * explicit matrix was set, and builds the conversions between world, pixel and viewport
 * coordinates on them. The results are not cached: a conversion recomputes the matrices and the
 * pixel rectangle, so a changed field or a moved transform counts at the next call. Enabling or
 * disabling a camera or light adds it to or removes it from the RenderSystem lists that the static
 * lookups read.
 */
#include "platform/render/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

namespace lj {

glm::mat4 Camera::projectionMatrix() const {
    if (customProjection_) return projection_;
    float a = aspect();
    // The projections divide by far minus near, so far is pushed past near: near 0.3 with far 0.1
    // becomes 0.3 and 0.301.
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        float h = std::max(orthographicSize, 1e-4f);
        return glm::orthoRH_NO(-h * a, h * a, -h, h, n, f);
    }
    float fov = Mathf::Clamp(fieldOfView, 1e-3f, 179.f);
    return glm::perspectiveRH_NO(fov * Mathf::Deg2Rad, a, n, f);
}

void Camera::setProjectionMatrix(const glm::mat4& m) {
    projection_ = m;
    customProjection_ = true;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    if (customView_) return view_;
    // Unscaled pose of the camera, then forward (+Z) turned into GL's -Z.
    glm::mat4 pose = glm::mat4_cast(glm::quat(transform().rotation()));
    pose[3] = glm::vec4(glm::vec3(transform().position()), 1.f);
    // A point 5 m ahead has z = 5 after the inverse and -5 after the flip, so WorldToScreenPoint
    // negates v.z to report depth.
    return glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * glm::inverse(pose);
}

void Camera::setWorldToCameraMatrix(const glm::mat4& m) {
    view_ = m;
    customView_ = true;
}

Rect Camera::pixelRect() const {
    float w = targetTexture ? static_cast<float>(targetTexture->width()) : static_cast<float>(Screen::width());
    float h = targetTexture ? static_cast<float>(targetTexture->height()) : static_cast<float>(Screen::height());
    // The edges are clamped, not the size: x = -0.5 with width 1 on an 800 pixel target covers 0
    // to 400.
    float x0 = Mathf::Clamp01(rect.x) * w, y0 = Mathf::Clamp01(rect.y) * h;
    float x1 = Mathf::Clamp01(rect.x + rect.width) * w, y1 = Mathf::Clamp01(rect.y + rect.height) * h;
    return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0.f && r.width > 0.f ? r.width / r.height : 1.f;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    glm::vec4 v = worldToCameraMatrix() * glm::vec4(glm::vec3(world), 1.f);
    glm::vec4 c = projectionMatrix() * v;
    Rect r = pixelRect();
    // A point level with the eye has no projection, so it gets pixel (0, 0). Points behind the
    // camera still get a pixel, and only their negative z tells them apart.
    if (std::fabs(c.w) < 1e-8f) return {0.f, 0.f, -v.z};
    glm::vec3 ndc = glm::vec3(c) / c.w;
    return {r.x + (ndc.x * 0.5f + 0.5f) * r.width, r.y + (ndc.y * 0.5f + 0.5f) * r.height, -v.z};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    Rect r = pixelRect();
    float nx = r.width > 0.f ? (screen.x - r.x) / r.width * 2.f - 1.f : 0.f;
    float ny = r.height > 0.f ? (screen.y - r.y) / r.height * 2.f - 1.f : 0.f;
    glm::mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    // The pixel is unprojected at both clip planes, so the ray starts on the near plane; screen.z
    // is ignored.
    glm::vec4 a = inv * glm::vec4(nx, ny, -1.f, 1.f), b = inv * glm::vec4(nx, ny, 1.f, 1.f);
    Vector3 pa = glm::vec3(a) / a.w, pb = glm::vec3(b) / b.w;
    return {pa, (pb - pa).normalized()};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
    Rect r = pixelRect();
    Ray ray = ScreenPointToRay(Vector3(r.x + vp.x * r.width, r.y + vp.y * r.height, 0.f));
    // Depth is along the camera's forward axis.
    float along = Vector3::Dot(ray.direction, transform().forward());
    // The ray starts on the near plane and may be slanted, so the depth already covered is
    // subtracted and the rest divided by the cosine: 9.7 m left at a cosine of 0.5 needs 19.4 m
    // along the ray.
    float t = along > 1e-6f ? (vp.z - Vector3::Dot(ray.origin - transform().position(), transform().forward())) / along : vp.z;
    return ray.GetPoint(t);
}

Camera* Camera::main() {
    for (Camera* c : RenderSystem::instance().cameras())
        if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return RenderSystem::instance().cameras(); }

void Camera::OnEnable() { RenderSystem::instance().add(this); }
void Camera::OnDisable() { RenderSystem::instance().remove(this); }

void Light::OnEnable() { RenderSystem::instance().add(this); }
void Light::OnDisable() { RenderSystem::instance().remove(this); }
const std::vector<Light*>& Light::allLights() { return RenderSystem::instance().lights(); }

}  // namespace lj
