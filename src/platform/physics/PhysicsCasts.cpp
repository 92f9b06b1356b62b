// Ray, line and sphere casts against the world.
#include "platform/physics/PhysicsInternal.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace lj {

using namespace physics_detail;

// ---------------------------------------------------------------- casts

namespace {

// Whether a cast may hit this object at all: triggers only when asked, never the ignored
// body, only the mask's layers, never a body that takes no contacts.
bool castMayHit(const btCollisionObject* co, const CastOptions& opt) {
    ObjTag* t = tagOf(co);
    // An object without a tag is out of every cast; this is how static colliders waiting to leave
    // the world drop out at once while Bullet still holds them.
    if (!t) return false;
    if (t->kind == ObjKind::Trigger && !opt.hitTriggers) return false;
    // The tag's body is set both for the body itself and for a trigger mounted on it, so ignoring
    // a body ignores its triggers too.
    if (opt.ignore && t->body == opt.ignore) return false;
    // A body passes here whatever its layer, because its child shapes may sit on different layers.
    // castHitCollider tests the mask once the touched child is known.
    if (t->kind != ObjKind::Body && !layerOk(t->collider, opt.layerMask)) return false;
    if (t->kind == ObjKind::Body && (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return true;
}

// The collider a cast touched (a body's child shape resolved), or nullptr when its layer
// is not in the mask.
Collider* castHitCollider(const PhysicsWorld& world, const btCollisionObject* co,
                          const btCollisionWorld::LocalShapeInfo* shape, const CastOptions& opt) {
    // For a compound shape Bullet passes the child's index in m_triangleIndex. With solids {A, B},
    // index 1 gives B; a missing shape record counts as child 0, and colliderOf falls back to the
    // first solid when the index is out of range.
    int child = shape ? shape->m_triangleIndex : 0;
    ObjTag* t = tagOf(co);
    Collider* c = t && t->kind == ObjKind::Body ? world.colliderOf(co, child) : (t ? t->collider : nullptr);
    return c && layerOk(c, opt.layerMask) ? c : nullptr;
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& a, const btVector3& b, const CastOptions& o, const PhysicsWorld& w)
        : ClosestRayResultCallback(a, b), opt(o), world(w) {}
    const CastOptions& opt;
    const PhysicsWorld& world;
    Collider* hitCollider = nullptr;

    // This replaces Bullet's own group and mask test instead of adding to it, so castMayHit alone
    // decides which objects are tried.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return castMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), opt);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        Collider* c = castHitCollider(world, r.m_collisionObject, r.m_localShapeInfo, opt);
        // Handing back the unchanged fraction tells Bullet that nothing was hit, so the ray goes
        // on at full length and can still find something behind the refused shape.
        if (!c) return m_closestHitFraction;
        // No distance check is needed before overwriting: Bullet reports only hits that are no
        // farther than the closest so far, so the last accepted collider belongs to the fraction
        // the base class stores.
        hitCollider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& a, const btVector3& b, const CastOptions& o, const PhysicsWorld& w)
        : ClosestConvexResultCallback(a, b), opt(o), world(w) {}
    const CastOptions& opt;
    const PhysicsWorld& world;
    Collider* hitCollider = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return castMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), opt);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // Leaving the fraction alone lets a sphere that starts against the ground still find what
        // lies ahead of it.
        if (r.m_hitFraction <= 0.f) return m_closestHitFraction;  // overlapping at the start
        Collider* c = castHitCollider(world, r.m_hitCollisionObject, r.m_localShapeInfo, opt);
        if (!c) return m_closestHitFraction;
        hitCollider = c;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Gives the unit direction and shortens maxDist in place, so callers must use the changed value
// from here on. A direction of (0, 0, 4) with an infinite maxDist becomes (0, 0, 1) and
// kMaxCastDistance. A NaN or infinite direction is caught through its length.
bool castInputOk(PhysicsWorld& w, const Vector3& origin, const Vector3& dir, float& maxDist, Vector3& unit) {
    float len = dir.magnitude();
    if (!finite(origin) || !std::isfinite(len) || len < 1e-9f || std::isnan(maxDist)) {
        if (!w.warnedBadCast) {
            w.warnedBadCast = true;
            Debug::LogWarning("Physics: a cast with a bad origin, direction or length was refused");
        }
        return false;
    }
    unit = dir / len;
    maxDist = std::min(maxDist, Physics::kMaxCastDistance);
    // A zero or negative length is a plain miss, without a warning.
    return maxDist > 0.f;
}

}  // namespace

bool PhysicsWorld::raycast(const Vector3& origin, const Vector3& dir, float maxDist, const CastOptions& o,
                           RaycastHit* hit) {
    Vector3 u;
    if (!castInputOk(*this, origin, dir, maxDist, u)) return false;
    // Flushing comes after the input check, so a refused cast neither triggers pending collider
    // work nor adds to the count.
    flush();
    ++casts;
    btVector3 a = toBt(origin), b = toBt(origin + u * maxDist);
    RayCallback cb(a, b, o, *this);
    world_->rayTest(a, b, cb);
    if (!cb.hasHit() || !cb.hitCollider) return false;
    // On a miss the caller's hit is left as it was, and a null hit asks only for yes or no.
    if (hit) {
        hit->point = toLj(cb.m_hitPointWorld);
        hit->normal = toLj(cb.m_hitNormalWorld.normalized());
        // The fraction is of the shortened maxDist: 0.25 of 40 gives 10, whatever the length of
        // dir was.
        hit->distance = cb.m_closestHitFraction * maxDist;
        hit->collider = cb.hitCollider;
        hit->rigidbody = cb.hitCollider->impl_->body;
    }
    return true;
}

bool PhysicsWorld::sphereCast(const Vector3& origin, float radius, const Vector3& dir, float maxDist,
                              const CastOptions& o, RaycastHit* hit) {
    Vector3 u;
    if (!castInputOk(*this, origin, dir, maxDist, u)) return false;
    // Without a usable radius the cast becomes a ray. This returns before the counter below, so
    // raycast counts it once.
    if (!std::isfinite(radius) || radius <= 0.f) return raycast(origin, dir, maxDist, o, hit);
    flush();
    ++casts;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), toBt(origin));
    btTransform to(btQuaternion::getIdentity(), toBt(origin + u * maxDist));
    SweepCallback cb(from.getOrigin(), to.getOrigin(), o, *this);
    world_->convexSweepTest(&sphere, from, to, cb);
    if (!cb.hasHit() || !cb.hitCollider) return false;
    if (hit) {
        hit->point = toLj(cb.m_hitPointWorld);
        hit->normal = toLj(cb.m_hitNormalWorld.normalized());
        // This is how far the sphere's centre travels, not the distance to the hit point. A sphere
        // of radius 0.5 sent straight at a wall 10 away, with maxDist 20, stops at a fraction of
        // about 0.475, which gives 9.5.
        hit->distance = cb.m_closestHitFraction * maxDist;
        hit->collider = cb.hitCollider;
        hit->rigidbody = cb.hitCollider->impl_->body;
    }
    return true;
}

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
// The body's transform wins over the collider's, so for a collider on a child object this can
// belong to a different object than gameObject() returns.
Transform* RaycastHit::transform() const {
    if (rigidbody) return &rigidbody->transform();
    return collider ? &collider->transform() : nullptr;
}

namespace Physics {
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
             const CastOptions& options) {
    return PhysicsWorld::get().raycast(origin, direction, maxDistance, options, &hit);
}
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, const CastOptions& options) {
    return PhysicsWorld::get().raycast(origin, direction, maxDistance, options, nullptr);
}
bool Linecast(const Vector3& from, const Vector3& to, RaycastHit& hit, const CastOptions& options) {
    Vector3 d = to - from;
    float len = d.magnitude();
    // Written as a negated test so that a NaN length fails it as well as one that is too short;
    // either is a miss without a warning.
    if (!(len > 1e-6f)) return false;
    return PhysicsWorld::get().raycast(from, d, len, options, &hit);
}
bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
                const CastOptions& options) {
    return PhysicsWorld::get().sphereCast(origin, radius, direction, maxDistance, options, &hit);
}
void syncColliders() { PhysicsWorld::get().flush(); }
}  // namespace Physics

}  // namespace lj
