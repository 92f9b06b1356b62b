// Wheel colliders: suspension rays and the tyre solver, run on each body before the
// world steps, and what a wheel reports about itself.
#include "platform/physics/PhysicsInternal.h"

#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace lj {

using namespace physics_detail;

namespace {

// The suspension ray: the closest solid that is not the wheel's own body. Triggers,
// bodies that take no contacts and layers outside the default mask are passed over, as
// for any cast.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& a, const btVector3& b, const Rigidbody* self, const PhysicsWorld& w)
        : ClosestRayResultCallback(a, b), self(self), world(w) {}
    const Rigidbody* self;
    const PhysicsWorld& world;
    Collider* hitCollider = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjTag* t = tagOf(co);
        if (!t || t->kind == ObjKind::Trigger || t->body == self) return false;
        if (t->kind == ObjKind::Body) return !(co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
        return layerOk(t->collider, Layers::DefaultCastMask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const ObjTag* t = tagOf(r.m_collisionObject);
        Collider* c = t->kind == ObjKind::Body
                          ? world.colliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0)
                          : t->collider;
        if (!c || !layerOk(c, Layers::DefaultCastMask)) return m_closestHitFraction;
        hitCollider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

}  // namespace

// Suspension rays and forces, the brakes on wheels in the air, and the friction
// contacts of a dynamic body's grounded wheels for solveWheelFriction. A far body casts
// its rays every kFarCastInterval steps; in between each wheel meets the plane of the
// ground its last ray found, as long as that ground is static and has not moved.
void PhysicsWorld::prepareWheels(Rigidbody* b, float dt, bool far) {
    BodyImpl& bi = *b->impl_;
    btRigidBody* rb = bi.rb.get();
    const btTransform& T = rb->getWorldTransform();
    btTransform Tobj = T * btTransform(btQuaternion::getIdentity(), -bi.comLocal);
    btVector3 up = Tobj.getBasis().getColumn(1);
    btVector3 fwd = Tobj.getBasis().getColumn(2);
    btVector3 com = T.getOrigin();
    bool dynamic = !b->kinematic_;
    btVector3 g = b->useGravity_ ? toBt(gravity) : btVector3(0, 0, 0);
    btVector3 gdt = g * dt;
    btScalar invMass = rb->getInvMass();
    const btMatrix3x3& invI = rb->getInvInertiaTensorWorld();
    const btVector3& angularFactor = rb->getAngularFactor();
    const btVector3& linearFactor = rb->getLinearFactor();
    const bool unitLinearFactor = linearFactor == btVector3(1, 1, 1);

    bool castDue = true;
    if (far) {
        castDue = bi.castAge == 0;
        bi.castAge = static_cast<uint8_t>((bi.castAge + 1) % Physics::kFarCastInterval);
    }

    const auto first = static_cast<uint32_t>(wheelContacts_.size());
    for (WheelCollider* w : bi.wheels) {
        auto& st = *w->st_;
        float r = std::max(0.05f, std::isfinite(w->radius) ? w->radius : 0.35f);
        float travel = std::max(0.f, std::isfinite(w->suspensionDistance) ? w->suspensionDistance : 0.f);
        float I = std::max(0.5f * std::max(w->mass, 1.f) * r * r, 0.05f);
        st.r = r;
        btVector3 mount = Tobj * st.localMount.getOrigin();
        float len = std::min(travel + r, Physics::kMaxCastDistance);
        // The body's pose is finite (the step puts back any that is not), so the ray
        // needs none of a game cast's checks.
        btVector3 rayEnd = mount - up * len;
        Collider* hc = nullptr;
        btVector3 hitPoint, hitN;
        float hitDist = 0.f;
        bool cast = true;
        if (!castDue && !st.fresh && st.grounded) {
            // The last ground's plane, while it is a static collider that has not moved.
            // Anything in doubt (the wheel leaving the plane, a steep plane) casts.
            Collider* last = st.ground.get();
            btVector3 n = toBt(st.normal);
            float along = static_cast<float>(n.dot(-up));
            if (last && !last->impl_->body && last->impl_->object && last->impl_->movedAt <= st.castStep &&
                along < -0.2f) {
                float t = static_cast<float>(n.dot(toBt(st.point) - mount)) / along;
                if (t >= 0.f && t <= len) {
                    cast = false;
                    hc = last;
                    hitDist = t;
                    hitPoint = mount - up * t;
                    hitN = n;
                }
            }
        }
        if (cast) {
            WheelRay ray(mount, rayEnd, b, *this);
            world_->rayTest(mount, rayEnd, ray);
            ++wheelRays;
            st.castStep = steps;
            if (ray.hasHit() && ray.hitCollider) {
                hc = ray.hitCollider;
                hitDist = ray.m_closestHitFraction * len;
                hitPoint = ray.m_hitPointWorld;
                hitN = ray.m_hitNormalWorld.normalized();
            }
        }
        bool grounded = hc != nullptr;
        const Collider* groundCollider = hc;
        float compression = 0.f;
        st.grounded = grounded;
        if (grounded) {
            float sl = hitDist - r;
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
            st.point = toLj(hitPoint);
            st.normal = toLj(hitN);
            st.ground = hc;
            st.groundVel = btVector3(0, 0, 0);
            if (Rigidbody* hb = hc->impl_->body; hb && hb->impl_->rb) {
                btRigidBody* gr = hb->impl_->rb.get();
                st.groundVel = gr->getVelocityInLocalPoint(hitPoint - gr->getCenterOfMassPosition());
            }
            if (dynamic) rb->applyImpulse(hitN * (F * dt), hitPoint - com);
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
        float brakeCap = (bt + std::max(0.f, w->rollingResistance) * st.load * r) * dt;
        if (!grounded || !dynamic) {
            // Free wheel: only the brake holds it.
            float dOmega = brakeCap / I;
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
        btVector3 wf = steer != 0.f ? fwd.rotate(up, steer * Mathf::Deg2Rad) : fwd;
        btVector3 f = wf - n * wf.dot(n);
        if (f.length2() < 1e-8f) f = fwd;
        f.normalize();
        btVector3 s = n.cross(f);
        btVector3 rel = toBt(st.point) - com;
        rel -= n * rel.dot(n) * (1.f - std::clamp(w->rollInfluence, 0.f, 1.f));
        st.f = f;
        st.s = s;
        st.rel = rel;
        WheelContact& c = wheelContacts_.emplace_back();
        c.wheel = w;
        c.f = f;
        c.s = s;
        c.rf = rel.cross(f);
        c.rs = rel.cross(s);
        btVector3 iRf = invI * c.rf, iRs = invI * c.rs;
        auto effMass = [&](const btVector3& rc, const btVector3& iRc) {
            btScalar den = invMass + rc.dot(iRc);
            return den > 0 ? 1.f / static_cast<float>(den) : 0.f;
        };
        c.mEffF = effMass(c.rf, iRf);
        float mEffS = effMass(c.rs, iRs);
        // What an impulse along f or s does to the spin, as btRigidBody::applyImpulse has it.
        if (!unitLinearFactor) {
            iRf = invI * rel.cross(f * linearFactor);
            iRs = invI * rel.cross(s * linearFactor);
        }
        c.spinF = iRf * angularFactor;
        c.spinS = iRs * angularFactor;
        btVector3 bias = gdt - n * gdt.dot(n) - st.groundVel;
        c.biasF = static_cast<float>(bias.dot(f));
        c.biasS = static_cast<float>(bias.dot(s));
        c.kS = mEffS * std::clamp(w->lateralStiffness, 0.05f, 1.f);
        c.kRoll = c.mEffF > 0.f ? 1.f / (1.f / c.mEffF + r * r / I) : 0.f;
        const PhysicMaterial* m = groundCollider->sharedMaterial.get();
        float mu = std::max(0.f, w->grip) * (m ? m->friction : kDefaultFriction);
        c.maxP = mu * st.load * dt;
        c.r = r;
        c.I = I;
        c.invI = 1.f / I;
        c.rInvI = r / I;
        c.brakeCap = brakeCap;
        c.omega = st.omega;
        c.accF = c.accS = c.accB = 0.f;
    }
    const auto count = static_cast<uint32_t>(wheelContacts_.size()) - first;
    if (count > 0)
        wheelSolves_.push_back({rb, rb->getLinearVelocity(), rb->getAngularVelocity(), linearFactor * invMass, first, count});
}

namespace {

// One friction pass of one wheel on its body's velocity.
inline void frictionPass(WheelBodySolve& b, WheelContact& c) {
    const float r = c.r;
    float vS = static_cast<float>(b.lin.dot(c.s) + b.ang.dot(c.rs)) + c.biasS;
    float vF = static_cast<float>(b.lin.dot(c.f) + b.ang.dot(c.rf)) + c.biasF;
    float dS = -vS * c.kS;
    // The brake first: it stops the wheel as far as its torque allows.
    float nB = std::clamp(c.accB - c.omega * c.I, -c.brakeCap, c.brakeCap);
    c.omega += (nB - c.accB) * c.invI;
    c.accB = nB;
    bool locked = c.omega == 0.f && c.brakeCap > 0.f;
    float slip = c.omega * r - vF;
    // A locked wheel grips with the body's mass alone, the brake holding the wheel;
    // a turning one shares the slip between its spin and the body.
    float kF = locked ? c.mEffF : c.kRoll;
    float dF = slip * kF;
    float nF = c.accF + dF, nS = c.accS + dS;
    float l2 = nF * nF + nS * nS;
    if (l2 > c.maxP * c.maxP && l2 > 0.f) {
        float sc = c.maxP / std::sqrt(l2);
        nF *= sc;
        nS *= sc;
    }
    dF = nF - c.accF;
    dS = nS - c.accS;
    c.accF = nF;
    c.accS = nS;
    b.lin += (c.f * dF + c.s * dS) * b.linStep;
    b.ang += c.spinF * dF + c.spinS * dS;
    if (locked) {
        float want = c.accB + dF * r;
        float held = std::clamp(want, -c.brakeCap, c.brakeCap);
        c.accB = held;
        c.omega -= (want - held) * c.invI;
    } else {
        c.omega -= dF * c.rInvI;
    }
}

}  // namespace

// The friction iterations: each body's wheels in turn, as many passes as
// kFrictionIterations, on a copy of the body's velocity written back once. A body's
// passes depend on each other, one body's on no other's, so a few bodies are solved
// side by side, which lets the processor overlap their work.
void PhysicsWorld::solveWheelFriction() {
    constexpr size_t kSideBySide = 4;
    for (size_t g = 0; g < wheelSolves_.size(); g += kSideBySide) {
        const size_t n = std::min(kSideBySide, wheelSolves_.size() - g);
        WheelBodySolve* bs = &wheelSolves_[g];
        uint32_t most = 0;
        for (size_t k = 0; k < n; ++k) most = std::max(most, bs[k].count);
        for (int it = 0; it < kFrictionIterations; ++it)
            for (uint32_t j = 0; j < most; ++j)
                for (size_t k = 0; k < n; ++k)
                    if (j < bs[k].count) frictionPass(bs[k], wheelContacts_[bs[k].first + j]);
        for (size_t k = 0; k < n; ++k) {
            WheelBodySolve& b = bs[k];
            b.rb->setLinearVelocity(b.lin);
            b.rb->setAngularVelocity(b.ang);
            for (uint32_t j = 0; j < b.count; ++j) {
                const WheelContact& c = wheelContacts_[b.first + j];
                auto& st = *c.wheel->st_;
                st.omega = c.omega;
                btVector3 v = b.lin + b.ang.cross(st.rel) - st.groundVel;
                st.fwdSlip = st.omega * st.r - static_cast<float>(v.dot(st.f));
                st.sideSlip = static_cast<float>(v.dot(st.s));
            }
        }
    }
}

// ---------------------------------------------------------------- WheelCollider

WheelCollider::WheelCollider() : Collider(Kind::Wheel), st_(std::make_unique<State>()) { ++physics_detail::wheelColliderCount(); }
WheelCollider::~WheelCollider() { --physics_detail::wheelColliderCount(); }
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
