#include "vehicle/SpawnHold.h"

#include "platform/core/Core.h"

namespace lj {

void SpawnHold::Start() {
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) {
        setEnabled(false);
        return;
    }
    pos_ = transform().position();
    rot_ = transform().rotation();
    holding_ = true;
    rb->setIsKinematic(true);
    FixedUpdate();
}

void SpawnHold::FixedUpdate() {
    if (!holding_) return;
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) return;
    // Someone else moved it (a chunk change, a teleport): hold it there instead.
    if (Vector3::Distance(transform().position(), pos_) > 0.01f) {
        pos_ = transform().position();
        rot_ = transform().rotation();
    }
    CastOptions o;
    o.ignore = rb;
    o.hitTriggers = false;
    RaycastHit hit;
    const Vector3 up = rot_ * Vector3::up();
    if (!Physics::Raycast(pos_ + up * probeHeight, -up, hit, probeHeight + probeDepth, o)) {
        transform().SetPositionAndRotation(pos_, rot_);
        return;
    }
    // Ground: stand on it, at rest, and let physics take over.
    holding_ = false;
    transform().SetPositionAndRotation(hit.point + up * 0.02f, rot_);
    rb->setIsKinematic(false);
    rb->setVelocity(Vector3::zero());
    rb->setAngularVelocity(Vector3::zero());
    setEnabled(false);
}

}  // namespace lj
