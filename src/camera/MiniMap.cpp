#include "camera/MiniMap.h"

#include "platform/core/Transform.h"

#include <cmath>

using namespace lj;

namespace {
// A vehicle swapped in after the first frame is found again.
GameObject* follow(Ref<GameObject>& target) {
    if (!target) target = GameObject::FindWithTag("Player");
    return target.get();
}
}  // namespace

void MiniMapCam::Start() { target = GameObject::FindWithTag("Player"); }

void MiniMapCam::Update() {
    GameObject* t = follow(target);
    if (!t) return;
    const Vector3 p = t->transform().position();
    transform().setPosition(Vector3(p.x, transform().position().y, p.z));
}

float MiniMap::ArrowAngle(float yaw) {
    // Widgets turn anticlockwise with a positive angle, so the arrow takes the heading's
    // negative, kept in 0..360.
    if (!std::isfinite(yaw)) return 0.f;
    const float a = std::fmod(360.f - std::fmod(yaw, 360.f), 360.f);
    return a < 0.f ? a + 360.f : a;
}

void MiniMap::Start() { target = GameObject::FindWithTag("Player"); }

void MiniMap::Update() {
    GameObject* t = follow(target);
    if (!t) return;
    transform().setEulerAngles(Vector3(0.f, 0.f, ArrowAngle(t->transform().eulerAngles().y)));
}
