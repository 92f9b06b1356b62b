/*
 * After the frame's updates, reads the wheel collider's world pose and puts this object there.
 */
#include "vehicle/WheelSpin.h"

#include "platform/core/GameObject.h"

namespace lj {

void WheelSpin::LateUpdate() {
    WheelCollider* w = wheel.get();
    if (!w) return;
    Vector3 p;
    Quaternion q;
    w->GetWorldPose(p, q);
    transform().SetPositionAndRotation(p, q);
}

}  // namespace lj
