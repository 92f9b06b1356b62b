// Wheel colliders: suspension rays and the tyre solver, run on each body before the
// world steps, and what a wheel reports about itself.
#include "platform/physics/PhysicsInternal.h"

#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace lj {

using namespace physics_detail;

void PhysicsWorld::solveWheels(Rigidbody* b, float dt) {
    BodyImpl& bi = *b->impl_;
    btRigidBody* rb = bi.rb.get();
    const btTransform& T = rb->getWorldTransform();
    btTransform Tobj = T * btTransform(btQuaternion::getIdentity(), -bi.comLocal);
    btVector3 up = Tobj.getBasis().getColumn(1);
    btVector3 fwd = Tobj.getBasis().getColumn(2);
    btVector3 com = T.getOrigin();
    bool dynamic = !b->kinematic_;
    btVector3 g = b->useGravity_ ? toBt(gravity) : btVector3(0, 0, 0);
    btScalar invMass = rb->getInvMass();
    const btMatrix3x3& invI = rb->getInvInertiaTensorWorld();
    CastOptions opt;
    opt.ignore = b;
    opt.hitTriggers = false;

    for (WheelCollider* w : bi.wheels) {
        auto& st = *w->st_;
        float r = std::max(0.05f, std::isfinite(w->radius) ? w->radius : 0.35f);
        float travel = std::max(0.f, std::isfinite(w->suspensionDistance) ? w->suspensionDistance : 0.f);
        float I = std::max(0.5f * std::max(w->mass, 1.f) * r * r, 0.05f);
        btVector3 mount = Tobj * st.localMount.getOrigin();
        float len = travel + r;
        RaycastHit hit;
        bool grounded = raycast(toLj(mount), toLj(-up), len, opt, &hit);
        float compression = 0.f;
        st.grounded = grounded;
        if (grounded) {
            float sl = hit.distance - r;
            st.suspLen = std::clamp(sl, 0.f, travel);
            compression = travel - st.suspLen;
            float bump = sl < 0.f ? -sl : 0.f;
            float k = std::max(0.f, w->suspensionSpring.spring);
            float c = std::max(0.f, w->suspensionSpring.damper);
            float compVel = st.fresh ? 0.f : (compression - st.prevCompression) / dt;
            float F = k * compression + c * compVel + (std::isfinite(w->extraLoad) ? w->extraLoad : 0.f) +
                      k * 10.f * bump;
            F = std::max(F, 0.f);
            st.load = F;
            st.point = hit.point;
            st.normal = hit.normal;
            st.ground = hit.collider;
            st.groundVel = btVector3(0, 0, 0);
            if (hit.rigidbody && hit.rigidbody->impl_->rb) {
                btRigidBody* gr = hit.rigidbody->impl_->rb.get();
                st.groundVel = gr->getVelocityInLocalPoint(toBt(hit.point) - gr->getCenterOfMassPosition());
            }
            if (dynamic) rb->applyImpulse(toBt(hit.normal) * (F * dt), toBt(hit.point) - com);
        } else {
            st.suspLen = travel;
            st.load = 0.f;
            st.ground = nullptr;
            st.fwdSlip = st.sideSlip = 0.f;
        }
        st.compression = compression;
        st.prevCompression = compression;
        st.fresh = false;
        float mt = std::isfinite(w->motorTorque) ? w->motorTorque : 0.f;
        float bt = std::isfinite(w->brakeTorque) ? std::max(0.f, w->brakeTorque) : 0.f;
        st.omega += mt * dt / I;
        st.brakeCap = (bt + std::max(0.f, w->rollingResistance) * st.load * r) * dt;
        if (!grounded || !dynamic) {
            // Free wheel: only the brake holds it.
            float dOmega = st.brakeCap / I;
            st.omega = std::fabs(st.omega) <= dOmega ? 0.f : st.omega - std::copysign(dOmega, st.omega);
            if (!dynamic && grounded) {
                btVector3 v = rb->getVelocityInLocalPoint(toBt(st.point) - com) - st.groundVel;
                st.omega = static_cast<float>(v.dot(fwd)) / r;
            }
            continue;
        }
        // Tyre basis on the ground plane.
        btVector3 n = toBt(st.normal);
        float steer = std::isfinite(w->steerAngle) ? w->steerAngle : 0.f;
        btVector3 wf = fwd.rotate(up, steer * Mathf::Deg2Rad);
        btVector3 f = wf - n * wf.dot(n);
        if (f.length2() < 1e-8f) f = fwd;
        f.normalize();
        btVector3 s = n.cross(f);
        btVector3 rel = toBt(st.point) - com;
        rel -= n * rel.dot(n) * (1.f - std::clamp(w->rollInfluence, 0.f, 1.f));
        auto effMass = [&](const btVector3& d) {
            btVector3 rc = rel.cross(d);
            btScalar den = invMass + rc.dot(invI * rc);
            return den > 0 ? 1.f / static_cast<float>(den) : 0.f;
        };
        st.f = f;
        st.s = s;
        st.rel = rel;
        st.mEffF = effMass(f);
        st.mEffS = effMass(s);
        const Collider* gc = st.ground.get();
        const PhysicMaterial* m = gc ? gc->sharedMaterial.get() : nullptr;
        float mu = std::max(0.f, w->grip) * (m ? m->friction : kDefaultFriction);
        st.maxP = mu * st.load * dt;
        st.accF = st.accS = st.accB = 0.f;
    }
    if (!dynamic) return;
    btVector3 gdt = g * dt;
    for (int it = 0; it < kFrictionIterations; ++it) {
        for (WheelCollider* w : bi.wheels) {
            auto& st = *w->st_;
            if (!st.grounded) continue;
            float r = std::max(0.05f, w->radius);
            float I = std::max(0.5f * std::max(w->mass, 1.f) * r * r, 0.05f);
            btVector3 n = toBt(st.normal);
            btVector3 v = rb->getVelocityInLocalPoint(st.rel) - st.groundVel + (gdt - n * gdt.dot(n));
            float vS = static_cast<float>(v.dot(st.s));
            float vF = static_cast<float>(v.dot(st.f));
            float dS = -vS * st.mEffS * std::clamp(w->lateralStiffness, 0.05f, 1.f);
            // The brake first: it stops the wheel as far as its torque allows.
            float nB = std::clamp(st.accB - st.omega * I, -st.brakeCap, st.brakeCap);
            st.omega += (nB - st.accB) / I;
            st.accB = nB;
            bool locked = st.omega == 0.f && st.brakeCap > 0.f;
            float slip = st.omega * r - vF;
            // A locked wheel grips with the body's mass alone, the brake holding the wheel;
            // a turning one shares the slip between its spin and the body.
            float kF = locked ? st.mEffF : (st.mEffF > 0.f ? 1.f / (1.f / st.mEffF + r * r / I) : 0.f);
            float dF = slip * kF;
            float nF = st.accF + dF, nS = st.accS + dS;
            float l = std::sqrt(nF * nF + nS * nS);
            if (l > st.maxP && l > 0.f) {
                float sc = st.maxP / l;
                nF *= sc;
                nS *= sc;
            }
            dF = nF - st.accF;
            dS = nS - st.accS;
            st.accF = nF;
            st.accS = nS;
            rb->applyImpulse(st.f * dF + st.s * dS, st.rel);
            if (locked) {
                float want = st.accB + dF * r;
                float held = std::clamp(want, -st.brakeCap, st.brakeCap);
                st.accB = held;
                st.omega -= (want - held) / I;
            } else {
                st.omega -= dF * r / I;
            }
        }
    }
    for (WheelCollider* w : bi.wheels) {
        auto& st = *w->st_;
        if (!st.grounded) continue;
        btVector3 v = rb->getVelocityInLocalPoint(st.rel) - st.groundVel;
        st.fwdSlip = st.omega * std::max(0.05f, w->radius) - static_cast<float>(v.dot(st.f));
        st.sideSlip = static_cast<float>(v.dot(st.s));
    }
}

// ---------------------------------------------------------------- WheelCollider

WheelCollider::WheelCollider() : Collider(Kind::Wheel), st_(std::make_unique<State>()) {}
WheelCollider::~WheelCollider() = default;
bool WheelCollider::isGrounded() const { return st_->grounded; }
bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!st_->grounded) return false;
    hit.point = st_->point;
    hit.normal = st_->normal;
    hit.collider = st_->ground.get();
    hit.force = st_->load;
    hit.forwardSlip = st_->fwdSlip;
    hit.sidewaysSlip = st_->sideSlip;
    return true;
}
GroundHardness WheelCollider::groundHardness() const {
    const Collider* g = st_->ground.get();
    if (!st_->grounded || !g || !g->sharedMaterial) return GroundHardness::None;
    return g->sharedMaterial->surface == SurfaceType::Soft ? GroundHardness::Soft : GroundHardness::Hard;
}
float WheelCollider::angularVelocity() const { return st_->omega; }
float WheelCollider::rpm() const { return st_->omega * 60.f / (2.f * Mathf::PI); }
float WheelCollider::compression() const { return st_->compression; }
float WheelCollider::combinedSlip() const {
    return st_->grounded ? std::sqrt(st_->fwdSlip * st_->fwdSlip + st_->sideSlip * st_->sideSlip) : 0.f;
}
Vector3 WheelCollider::localPosition() const { return toLj(st_->localMount.getOrigin()); }
void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    Rigidbody* b = impl_->body;
    if (!b || !b->impl_->rb) {
        position = transform().TransformPoint(center) - transform().up() * suspensionDistance;
        rotation = transform().rotation();
        return;
    }
    const btTransform& T = b->impl_->rb->getWorldTransform();
    btTransform Tobj = T * btTransform(btQuaternion::getIdentity(), -b->impl_->comLocal);
    btVector3 up = Tobj.getBasis().getColumn(1);
    btVector3 mount = Tobj * st_->localMount.getOrigin();
    position = toLj(mount - up * st_->suspLen);
    float steer = std::isfinite(steerAngle) ? steerAngle : 0.f;
    rotation = toLj(Tobj.getRotation()) * Quaternion::AngleAxis(steer, Vector3::up()) *
               Quaternion::AngleAxis(st_->spin * Mathf::Rad2Deg, Vector3::right());
}

}  // namespace lj
