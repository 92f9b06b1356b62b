// The collider and rigid body components: what they ask of the world, and their
// setters, which refuse values that are not finite.
#include "platform/physics/PhysicsInternal.h"

#include "platform/core/Log.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace lj {

using namespace physics_detail;

// ---------------------------------------------------------------- Collider

Collider::Collider(Kind k) : kind_(k), impl_(std::make_unique<ColliderImpl>()) {}
// The world lists colliders by raw pointer, so one destroyed while still registered must take
// itself out here, while impl_ still exists.
Collider::~Collider() {
    if (impl_ && impl_->registered) PhysicsWorld::get().unregisterCollider(this);
}
void Collider::OnEnable() { PhysicsWorld::get().registerCollider(this); }
void Collider::OnDisable() { PhysicsWorld::get().unregisterCollider(this); }
Rigidbody* Collider::attachedRigidbody() const {
    // The owning body may still be waiting to be worked out, so pending changes are flushed before
    // it is read.
    if (impl_->registered) PhysicsWorld::get().flush();
    return impl_->body;
}
// Only leaves marks: on the shape, on the owning body whose compound contains it, and in the
// world's queue. Nothing is rebuilt during the call, and repeated calls queue the collider once.
void Collider::refresh() {
    if (!impl_->registered) return;
    impl_->needsBuild = true;
    if (impl_->body) impl_->body->impl_->dirty = true;
    PhysicsWorld::get().markStructure(this);
}

// ---------------------------------------------------------------- Rigidbody

Rigidbody::Rigidbody() : impl_(std::make_unique<BodyImpl>()) {}
Rigidbody::~Rigidbody() {
    if (impl_ && impl_->registered) PhysicsWorld::get().unregisterBody(this);
}
void Rigidbody::OnEnable() { PhysicsWorld::get().registerBody(this); }
void Rigidbody::OnDisable() { PhysicsWorld::get().unregisterBody(this); }

namespace {
// A false result makes the setter return before it stores anything, so the previous value stays in
// force. Each refusal is logged.
bool checkFinite(const Vector3& v, const Rigidbody& b, const char* what) {
    if (finite(v)) return true;
    Debug::LogWarning("Physics: a {} that is not finite was refused on '{}'", what, b.name());
    return false;
}
bool checkFinite(float v, const Rigidbody& b, const char* what) {
    if (std::isfinite(v)) return true;
    Debug::LogWarning("Physics: a {} that is not finite was refused on '{}'", what, b.name());
    return false;
}
}  // namespace

void Rigidbody::setMass(float kg) {
    if (!checkFinite(kg, *this, "mass")) return;
    // The lower bound turns zero or negative input into 0.0001 kg. Bullet treats a mass of zero as
    // a static object, so zero must not get through.
    mass_ = std::clamp(kg, 1e-4f, 1e7f);
    if (impl_->registered) PhysicsWorld::get().markDirty(this);
}
Vector3 Rigidbody::velocity() const {
    return impl_->rb ? toLj(impl_->rb->getLinearVelocity()) : pendingVelocity_;
}
void Rigidbody::setVelocity(const Vector3& v) {
    if (!checkFinite(v, *this, "velocity")) return;
    // Limits speed to half of kAbsurdSpeed and keeps the direction: (800, 0, 0) becomes (500, 0,
    // 0).
    Vector3 c = Vector3::ClampMagnitude(v, kAbsurdSpeed * 0.5f);
    pendingVelocity_ = c;
    // The pending value is kept even when no Bullet body exists or the body is kinematic. In the
    // kinematic case velocity() still reads the Bullet body, not this value.
    if (impl_->rb && !kinematic_) impl_->rb->setLinearVelocity(toBt(c));
}
Vector3 Rigidbody::angularVelocity() const {
    return impl_->rb ? toLj(impl_->rb->getAngularVelocity()) : pendingAngular_;
}
void Rigidbody::setAngularVelocity(const Vector3& w) {
    if (!checkFinite(w, *this, "angular velocity")) return;
    Vector3 c = Vector3::ClampMagnitude(w, 100.f);
    pendingAngular_ = c;
    if (impl_->rb && !kinematic_ && !freezeRotation_) impl_->rb->setAngularVelocity(toBt(c));
}
void Rigidbody::setIsKinematic(bool k) {
    if (k == kinematic_) return;
    kinematic_ = k;
    if (impl_->registered) PhysicsWorld::get().markDirty(this);
}
void Rigidbody::setFreezeRotation(bool f) {
    freezeRotation_ = f;
    if (impl_->rb) {
        impl_->rb->setAngularFactor(f ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
        // A zero angular factor stops torques from adding spin but does not remove the spin
        // already there, so that is cleared here. Unfreezing does not bring it back.
        if (f) impl_->rb->setAngularVelocity(btVector3(0, 0, 0));
    }
}
void Rigidbody::setUseGravity(bool g) {
    if (g == useGravity_) return;
    useGravity_ = g;
    if (impl_->registered) PhysicsWorld::get().markDirty(this);
}
void Rigidbody::setDrag(float d) {
    if (!checkFinite(d, *this, "drag")) return;
    drag_ = std::max(0.f, d);
    // Bullet scales velocity by (1 - damping)^dt, so this form gives a decay of exp(-drag * dt)
    // and stays between 0 and 1 for large drags. A drag of 0.5 gives a damping of about 0.39,
    // leaving some 61% of the speed after one second.
    if (impl_->rb) impl_->rb->setDamping(1.f - std::exp(-drag_), 1.f - std::exp(-angularDrag_));
}
void Rigidbody::setAngularDrag(float d) {
    if (!checkFinite(d, *this, "angular drag")) return;
    angularDrag_ = std::max(0.f, d);
    // setDamping takes both values together, so the linear one is worked out again from the
    // unchanged drag_.
    if (impl_->rb) impl_->rb->setDamping(1.f - std::exp(-drag_), 1.f - std::exp(-angularDrag_));
}
Vector3 Rigidbody::centerOfMass() const {
    // resetCenterOfMass leaves com_ as it was and only marks the body, so pending work must run
    // before com_ is read.
    if (impl_->registered) PhysicsWorld::get().flush();
    return com_;
}
void Rigidbody::setCenterOfMass(const Vector3& local) {
    if (!checkFinite(local, *this, "centre of mass")) return;
    customCom_ = true;
    com_ = local;
    if (impl_->registered) PhysicsWorld::get().markDirty(this);
}
void Rigidbody::resetCenterOfMass() {
    customCom_ = false;
    if (impl_->registered) PhysicsWorld::get().markDirty(this);
}
Vector3 Rigidbody::worldCenterOfMass() const { return transform().TransformPoint(centerOfMass()); }

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    if (!checkFinite(f, *this, "force")) return;
    btRigidBody* rb = impl_->rb.get();
    // Without a Bullet body, or on a kinematic one, the push is dropped and not kept for later,
    // unlike a velocity set through setVelocity.
    if (!rb || kinematic_) return;
    float m = mass_;
    // Force and Acceleration gather until the step, while the impulse modes change the velocity at
    // once. Multiplying by the mass cancels Bullet's division by it: at 1200 kg, a VelocityChange
    // of 3 is an impulse of 3600 and adds 3 m/s.
    switch (mode) {
        case ForceMode::Force: rb->applyCentralForce(toBt(f)); break;
        case ForceMode::Acceleration: rb->applyCentralForce(toBt(f * m)); break;
        case ForceMode::Impulse: rb->applyCentralImpulse(toBt(f)); break;
        case ForceMode::VelocityChange: rb->applyCentralImpulse(toBt(f * m)); break;
    }
}
void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
    if (!checkFinite(f, *this, "force") || !checkFinite(p, *this, "position")) return;
    btRigidBody* rb = impl_->rb.get();
    if (!rb || kinematic_) return;
    // Bullet wants the lever arm from the centre of mass in world axes, not the world point. Its
    // cross product with the force is what turns the body.
    btVector3 rel = toBt(p) - rb->getCenterOfMassPosition();
    float m = mass_;
    switch (mode) {
        case ForceMode::Force: rb->applyForce(toBt(f), rel); break;
        case ForceMode::Acceleration: rb->applyForce(toBt(f * m), rel); break;
        case ForceMode::Impulse: rb->applyImpulse(toBt(f), rel); break;
        case ForceMode::VelocityChange: rb->applyImpulse(toBt(f * m), rel); break;
    }
}
void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    if (!checkFinite(t, *this, "torque")) return;
    btRigidBody* rb = impl_->rb.get();
    if (!rb || kinematic_) return;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) rb->applyTorque(toBt(t));
    else rb->applyTorqueImpulse(toBt(t));
}
Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
    btRigidBody* rb = impl_->rb.get();
    // Before the Bullet body exists only the pending linear velocity is given, without any part
    // from spin.
    if (!rb) return pendingVelocity_;
    // Linear velocity plus spin cross lever arm: a spin of (0, 2, 0) at an offset of (0, 0, 3)
    // adds (6, 0, 0).
    return toLj(rb->getVelocityInLocalPoint(toBt(p) - rb->getCenterOfMassPosition()));
}
const std::vector<WheelCollider*>& Rigidbody::wheels() const {
    if (impl_->registered) PhysicsWorld::get().flush();
    // The reference is to the body's own list, so later changes to its wheels show through it;
    // copy it if a stable list is needed.
    return impl_->wheels;
}

}  // namespace lj
