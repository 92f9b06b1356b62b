#include "vehicle/PintuTengah.h"

#include <cmath>

using namespace lj;

void PintuTengah::Start() {
    GameObject* l = leader.get();
    GameObject* a = depan.get();
    GameObject* b = belakang.get();
    ready_ = l && a && b;
    if (!ready_) return;
    leaderRest_ = l->transform().localRotation();
    depanRest_ = a->transform().localRotation();
    belakangRest_ = b->transform().localRotation();
}

void PintuTengah::LateUpdate() {
    if (!ready_) return;
    GameObject* l = leader.get();
    GameObject* a = depan.get();
    GameObject* b = belakang.get();
    if (!l || !a || !b) return;
    // The kerb leaf's turn about its own up axis since rest.
    const Quaternion d = Quaternion::Inverse(leaderRest_) * l->transform().localRotation();
    const float angle = 2.f * std::atan2(d.y, d.w) * Mathf::Rad2Deg;
    a->transform().setLocalRotation(depanRest_ * Quaternion::AngleAxis(angle, Vector3::up()));
    b->transform().setLocalRotation(belakangRest_ * Quaternion::AngleAxis(-angle, Vector3::up()));
}
