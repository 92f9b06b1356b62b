/*
 * Sets the body's centre of mass once at the start, if asked to, then moves the tyre meshes to
 * their colliders' poses on each update.
 */
#include "world/CarWheels.h"

#include <algorithm>

namespace lj {

void CarWheels::Start() {
    if (!useCustomCenterOfMass) return;
    if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->setCenterOfMass(centerOfMassOffset);
}

void CarWheels::Update() {
    // Extra entries in the longer list are left alone.
    size_t n = std::min(WheelColliders.size(), tireMeshes.size());
    for (size_t i = 0; i < n; ++i) {
        WheelCollider* w = WheelColliders[i].get();
        GameObject* mesh = tireMeshes[i].get();
        if (!w || !mesh) continue;
        Vector3 p;
        Quaternion q;
        w->GetWorldPose(p, q);
        mesh->transform().SetPositionAndRotation(p, q);
    }
}

}  // namespace lj
