// The physics world on Bullet: its making and reset, and the fixed step that moves
// colliders and bodies between our transforms and Bullet.
#include "platform/physics/PhysicsInternal.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <limits>
#include <algorithm>
#include <cmath>

namespace lj {

using namespace physics_detail;

namespace {
// A static collider moved farther than this within one step has jumped, not slid.
constexpr float kJumpDistance = 2.f;
}  // namespace

PhysicsWorld::PhysicsWorld() {
    createWorld();
    // Trigger overlaps come and go all drive long (stops, chunk edges, cars passing a
    // sensor); room for the usual crowd keeps a new high from allocating mid-frame.
    overlaps_.reserve(128);
    Engine::instance().addSystem(this);
}

void PhysicsWorld::createWorld() {
    world_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    world_->setGravity(toBt(gravity));
    world_->setForceUpdateAllAabbs(false);
}

void PhysicsWorld::onReset() {
    // Every component is gone by now; drop whatever Bullet still holds.
    for (Collider* c : colliders_) {
        if (!c) continue;
        c->impl_->registered = false;
        if (c->impl_->object) world_->removeCollisionObject(c->impl_->object.get());
    }
    for (Rigidbody* b : bodies_) {
        b->impl_->registered = false;
        if (b->impl_->inWorld) world_->removeRigidBody(b->impl_->rb.get());
        b->impl_->inWorld = false;
    }
    removeLeaving(std::numeric_limits<size_t>::max());  // all of them, whatever their weight
    colliders_.clear();
    colliderHoles_ = 0;
    bodies_.clear();
    pending_.clear();
    overlaps_.clear();
    events_.clear();
    contactBodies_.clear();
    listeners.clear();
    detailFocus.clear();
    farDistanceM = Physics::kDefaultFarDistance;
    steps = 0;
    casts = 0;
    wheelRays = 0;
    gravity = {0.f, -9.81f, 0.f};
    warnedBadCast = false;
    createWorld();
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::syncBeforeStep(float dt) {
    // Static colliders and triggers follow their transforms.
    for (Collider* c : colliders_) {
        if (!c) continue;
        ColliderImpl& ci = *c->impl_;
        if (!ci.object) continue;
        Transform& t = c->transform();
        Vector3 p = t.position();
        Quaternion q = t.rotation();
        if (p == ci.lastPos && q == ci.lastRot) continue;
        // A jump (a used trigger sunk out of reach, a teleport) drops the pair records it
        // had: a sleeping static object's old contacts would otherwise outlive the move.
        const bool jumped = Vector3::Distance(p, ci.lastPos) > kJumpDistance;
        ci.lastPos = p;
        ci.lastRot = q;
        ci.movedAt = steps;
        // A moved static collider may have been put under a body (a passenger boarding).
        if (!ci.body && findOwner(c)) {
            queue(c);
            continue;
        }
        btTransform pose(toBt(q), toBt(p));
        pose.setOrigin(pose * toBt(Vector3::Scale(c->center, t.lossyScale())));
        ci.object->setWorldTransform(pose);
        if (ci.body) world_->updateSingleAabb(ci.object.get());
        else updateStaticBounds(c);
        if (jumped && ci.object->getBroadphaseHandle())
            broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(ci.object->getBroadphaseHandle(), dispatcher_.get());
    }
    for (Rigidbody* b : bodies_) {
        BodyImpl& bi = *b->impl_;
        if (!bi.rb) continue;
        Transform& t = b->transform();
        Vector3 p = t.position();
        Quaternion q = t.rotation();
        btRigidBody* rb = bi.rb.get();
        followParts(b, btTransform(toBt(q), toBt(p)));
        btTransform shift(btQuaternion::getIdentity(), bi.comLocal);
        if (b->kinematic_) {
            btTransform next = btTransform(toBt(q), toBt(p)) * shift;
            btTransform prev = rb->getWorldTransform();
            if (dt > 0.f) {
                rb->setLinearVelocity((next.getOrigin() - prev.getOrigin()) / dt);
                btQuaternion dq = next.getRotation() * prev.getRotation().inverse();
                btVector3 axis = dq.getAxis();
                btScalar ang = dq.getAngle();
                if (ang > SIMD_PI) ang -= SIMD_2_PI;
                rb->setAngularVelocity(std::isfinite(ang) && ang != 0 ? axis * (ang / dt) : btVector3(0, 0, 0));
            }
            rb->setWorldTransform(next);
            rb->setInterpolationWorldTransform(next);
            bi.writtenPos = p;
            bi.writtenRot = q;
        } else if (!(p == bi.writtenPos) || !(q == bi.writtenRot)) {
            // Moved by the game (a teleport): take the new pose, keep the motion.
            for (WheelCollider* w : bi.wheels) w->st_->fresh = true;
            btTransform next = btTransform(toBt(q), toBt(p)) * shift;
            rb->setWorldTransform(next);
            rb->setInterpolationWorldTransform(next);
            bi.writtenPos = p;
            bi.writtenRot = q;
        }
    }
}

// Parts of a body that move against it (a door with a collider, a passenger walking
// inside) carry their shapes along without a rebuild.
void PhysicsWorld::followParts(Rigidbody* b, const btTransform& frame) {
    BodyImpl& bi = *b->impl_;
    if (!bi.compound) return;
    btTransform inv;
    bool haveInv = false;
    Transform& bt = b->transform();
    for (size_t i = 0; i < bi.solids.size(); ++i) {
        Collider* c = bi.solids[i];
        if (&c->gameObject() == &b->gameObject()) continue;
        Transform& ct = c->transform();
        ColliderImpl& ci = *c->impl_;
        // A direct child of a root body sits where its own local values put it, whatever
        // the body does: unchanged values, unchanged part.
        bool direct = ct.parent() == &bt && !bt.parent();
        if (direct && ci.followKnown && ct.localPosition() == ci.followPos && ct.localRotation() == ci.followRot &&
            ct.localScale() == ci.followScale && bt.localScale() == ci.followBodyScale && c->center == ci.followCenter)
            continue;
        ci.followKnown = direct;
        if (direct) {
            ci.followPos = ct.localPosition();
            ci.followRot = ct.localRotation();
            ci.followScale = ct.localScale();
            ci.followBodyScale = bt.localScale();
            ci.followCenter = c->center;
        }
        if (!haveInv) {
            inv = frame.inverse();
            haveInv = true;
        }
        btTransform rel = inv * btTransform(toBt(ct.rotation()), toBt(ct.TransformPoint(c->center)));
        const btTransform& old = ci.localInBody;
        if ((rel.getOrigin() - old.getOrigin()).length2() < 1e-10f &&
            std::fabs(rel.getRotation().dot(old.getRotation())) > 1.f - 1e-7f)
            continue;
        ci.localInBody = rel;
        bi.compound->updateChildTransform(static_cast<int>(i),
                                          btTransform(btQuaternion::getIdentity(), -bi.comLocal) * rel, true);
    }
}

void PhysicsWorld::syncAfterStep() {
    for (Rigidbody* b : bodies_) {
        BodyImpl& bi = *b->impl_;
        if (!bi.rb) continue;
        btRigidBody* rb = bi.rb.get();
        for (WheelCollider* w : bi.wheels) {
            auto& st = *w->st_;
            st.spin = std::fmod(st.spin + st.omega * Time::fixedDeltaTime(), 2.f * Mathf::PI);
            if (!std::isfinite(st.omega)) st.omega = 0.f, st.spin = 0.f;
        }
        if (b->kinematic_) continue;
        const btTransform& T = rb->getWorldTransform();
        bool bad = !finite(T.getOrigin()) || !finite(rb->getLinearVelocity()) || !finite(rb->getAngularVelocity()) ||
                   T.getOrigin().length() > kAbsurdPosition || rb->getLinearVelocity().length() > kAbsurdSpeed;
        if (bad) {
            Debug::LogWarning("Physics: body '{}' reached an absurd position or speed; it is put back at rest",
                              b->name());
            rb->setWorldTransform(bi.lastGood);
            rb->setInterpolationWorldTransform(bi.lastGood);
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            for (WheelCollider* w : bi.wheels) w->st_->omega = 0.f;
        } else {
            bi.lastGood = T;
        }
        btTransform obj = rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -bi.comLocal);
        Transform& t = b->transform();
        t.SetPositionAndRotation(toLj(obj.getOrigin()), toLj(obj.getRotation()));
        bi.writtenPos = t.position();
        bi.writtenRot = t.rotation();
    }
}

void PhysicsWorld::physicsStep(float dt) {
    if (!(dt > 0.f) || !std::isfinite(dt)) return;
    removeLeaving(Physics::kLeavingPerStep);
    flush();
    syncBeforeStep(dt);
    for (size_t i = 0; i < listeners.size(); ++i) listeners[i]->prePhysicsStep(dt);
    flush();
    wheelContacts_.clear();
    wheelSolves_.clear();
    // Room for every wheel there is, resting pooled cars' too (they are made before the
    // drive): the step's lists must not grow when more cars are out than ever before.
    if (const size_t wheels = physics_detail::wheelColliderCount(); wheelContacts_.capacity() < wheels) {
        wheelContacts_.reserve(wheels + wheels / 4);
        wheelSolves_.reserve(wheels + wheels / 4);
    }
    for (Rigidbody* b : bodies_)
        if (b->impl_->rb && !b->impl_->wheels.empty())
            prepareWheels(b, dt, isFar(b->impl_->rb->getCenterOfMassPosition()));
    detailFocus.clear();
    solveWheelFriction();
    for (Rigidbody* b : bodies_) {
        BodyImpl& bi = *b->impl_;
        if (!bi.rb) continue;
        bi.preLin = bi.rb->getLinearVelocity();
        bi.preAng = bi.rb->getAngularVelocity();
    }
    world_->stepSimulation(dt, 0, dt);
    ++steps;
    syncAfterStep();
    scanManifolds();
    for (size_t i = 0; i < listeners.size(); ++i) listeners[i]->postPhysicsStep(dt);
    deliver();
}

// ---------------------------------------------------------------- settings and listeners

namespace Physics {
Vector3 gravity() { return PhysicsWorld::get().gravity; }
void setGravity(const Vector3& g) {
    if (!finite(g)) {
        Debug::LogWarning("Physics: a gravity that is not finite was refused");
        return;
    }
    PhysicsWorld& w = PhysicsWorld::get();
    w.gravity = g;
    w.world()->setGravity(toBt(g));
}
uint64_t stepCount() { return PhysicsWorld::get().steps; }
uint64_t castCount() { return PhysicsWorld::get().casts; }
uint64_t wheelRayCount() { return PhysicsWorld::get().wheelRays; }
size_t collidersLeaving() { return PhysicsWorld::get().leavingCount(); }

void keepDetailNear(const Vector3& point) {
    auto& focus = PhysicsWorld::get().detailFocus;
    if (finite(point) && focus.size() < 64) focus.push_back(toBt(point));
}
void setFarDistance(float metres) {
    if (std::isnan(metres) || metres <= 0.f) {
        Debug::LogWarning("Physics: a far distance of {} was refused; it stays {} m", metres,
                          PhysicsWorld::get().farDistanceM);
        return;
    }
    PhysicsWorld::get().farDistanceM = metres;
}
float farDistance() { return PhysicsWorld::get().farDistanceM; }
}  // namespace Physics

bool PhysicsWorld::isFar(const btVector3& p) const {
    if (detailFocus.empty() || std::isinf(farDistanceM)) return false;
    const float d2 = farDistanceM * farDistanceM;
    for (const btVector3& f : detailFocus)
        if ((p - f).length2() <= d2) return false;
    return true;
}

void addStepListener(PhysicsStepListener* l) {
    auto& v = PhysicsWorld::get().listeners;
    if (std::find(v.begin(), v.end(), l) == v.end()) v.push_back(l);
}
void removeStepListener(PhysicsStepListener* l) {
    auto& v = PhysicsWorld::get().listeners;
    v.erase(std::remove(v.begin(), v.end(), l), v.end());
}

}  // namespace lj
