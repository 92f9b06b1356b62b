// The physics world on Bullet: the only file that includes Bullet's headers.
#include "platform/physics/Physics.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace lj {
namespace physics_detail {

enum class ObjKind { Static, Trigger, Body };

// Stored as the user pointer of every Bullet object we create.
struct ObjTag {
    ObjKind kind = ObjKind::Static;
    Collider* collider = nullptr;  // static and trigger objects
    Rigidbody* body = nullptr;     // owner (trigger on a body, or the body itself)
};

struct ColliderImpl {
    bool registered = false;
    bool needsBuild = true;
    bool ignored = false;  // e.g. a mesh under a rigid body
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::shared_ptr<const CollisionMesh> meshRef;
    std::unique_ptr<btCollisionObject> object;  // static or trigger object
    ObjTag tag;
    Rigidbody* body = nullptr;
    btTransform localInBody = btTransform::getIdentity();
    Vector3 lastPos;
    Quaternion lastRot;
    float volume = 0.f;
};

struct BodyImpl {
    bool registered = false;
    bool dirty = true;
    bool inWorld = false;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::vector<Collider*> solids;  // compound child i is solids[i]
    std::vector<Collider*> triggers;
    std::vector<WheelCollider*> wheels;
    btVector3 comLocal{0, 0, 0};
    Vector3 writtenPos;
    Quaternion writtenRot;
    btTransform lastGood = btTransform::getIdentity();
    btVector3 preLin{0, 0, 0}, preAng{0, 0, 0};
    ObjTag tag;
    bool hasContact = false;
    ContactReport contact;
};

}  // namespace physics_detail

using namespace physics_detail;

struct WheelCollider::State {
    btTransform localMount = btTransform::getIdentity();  // in the body object's frame
    bool grounded = false;
    float suspLen = 0.f;
    float compression = 0.f;
    float prevCompression = 0.f;
    float omega = 0.f;
    bool fresh = true;  // no last compression to damp against (new, or just moved)
    float spin = 0.f;  // radians
    float load = 0.f;
    float fwdSlip = 0.f, sideSlip = 0.f;
    Vector3 point, normal;
    Ref<Collider> ground;  // a handle: the chunk under the tyre may be unloaded before the next step
    // solver scratch
    btVector3 f, s, rel;
    btVector3 groundVel{0, 0, 0};  // of the ground under the tyre (a ferry deck)
    float mEffF = 0, mEffS = 0, maxP = 0, accF = 0, accS = 0, accB = 0, brakeCap = 0;
};

namespace {

btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 toLj(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion toLj(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
btTransform poseOf(const Transform& t) { return btTransform(toBt(t.rotation()), toBt(t.position())); }
bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

constexpr float kAbsurdPosition = 100000.f;
constexpr float kAbsurdSpeed = 1000.f;
constexpr int kFrictionIterations = 8;
constexpr float kDefaultFriction = 0.8f;

// Collision groups: who may touch whom in the broadphase.
enum Group : int {
    G_STATIC = 1,
    G_DYNAMIC = 2,
    G_KINEMATIC = 4,
    G_TRIGGER_STATIC = 8,
    G_TRIGGER_BODY = 16,
};
constexpr int kMaskStatic = G_DYNAMIC | G_TRIGGER_BODY;
constexpr int kMaskDynamic = G_STATIC | G_DYNAMIC | G_KINEMATIC | G_TRIGGER_STATIC | G_TRIGGER_BODY;
constexpr int kMaskKinematic = G_DYNAMIC | G_TRIGGER_STATIC | G_TRIGGER_BODY;
constexpr int kMaskTriggerStatic = G_DYNAMIC | G_KINEMATIC | G_TRIGGER_BODY;
constexpr int kMaskTriggerBody = G_STATIC | G_DYNAMIC | G_KINEMATIC | G_TRIGGER_STATIC | G_TRIGGER_BODY;

ObjTag* tagOf(const btCollisionObject* co) { return co ? static_cast<ObjTag*>(co->getUserPointer()) : nullptr; }

bool layerOk(const Collider* c, int mask) { return c && (mask & (1 << (c->gameObject().layer() & 31))) != 0; }

}  // namespace

// ---------------------------------------------------------------- the world

class PhysicsWorld final : public EngineSystem {
public:
    static PhysicsWorld& get() {
        // Never destroyed: components may outlive static destruction order at exit.
        static PhysicsWorld* w = new PhysicsWorld();
        return *w;
    }

    void registerCollider(Collider* c);
    void unregisterCollider(Collider* c);
    void registerBody(Rigidbody* b);
    void unregisterBody(Rigidbody* b);
    void markDirty(Rigidbody* b) {
        if (b && b->impl_) b->impl_->dirty = true;
        structureDirty_ = true;
    }
    void markStructure(Collider* c) { queue(c); }
    void flush();

    bool raycast(const Vector3& origin, const Vector3& dir, float maxDist, const CastOptions& o, RaycastHit* hit);
    bool sphereCast(const Vector3& origin, float radius, const Vector3& dir, float maxDist, const CastOptions& o,
                    RaycastHit* hit);

    void physicsStep(float dt) override;
    void onReset() override;

    btDiscreteDynamicsWorld* world() { return world_.get(); }
    std::vector<PhysicsStepListener*> listeners;
    uint64_t steps = 0;
    Vector3 gravity{0.f, -9.81f, 0.f};
    bool warnedBadCast = false;

    Collider* colliderOf(const btCollisionObject* co, int childIndex) const {
        ObjTag* t = tagOf(co);
        if (!t) return nullptr;
        if (t->kind != ObjKind::Body) return t->collider;
        auto& s = t->body->impl_->solids;
        if (childIndex >= 0 && childIndex < static_cast<int>(s.size())) return s[childIndex];
        return s.empty() ? nullptr : s.front();
    }

private:
    PhysicsWorld();
    void createWorld();
    void attach(Collider* c, Rigidbody* owner);
    void detach(Collider* c);
    bool buildShape(Collider* c);
    void rebuildBody(Rigidbody* b);
    void syncBeforeStep(float dt);
    void solveWheels(Rigidbody* b, float dt);
    void followParts(Rigidbody* b, const btTransform& frame);
    void syncAfterStep();
    void scanManifolds();
    void deliver();
    Rigidbody* findOwner(Collider* c) const;
    void endOverlapsOf(Collider* c, Rigidbody* b);
    void updateStaticBounds(Collider* c);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> pending_;  // colliders whose owner is to be found again
    bool structureDirty_ = false;
    void queue(Collider* c) {
        if (std::find(pending_.begin(), pending_.end(), c) == pending_.end()) pending_.push_back(c);
        structureDirty_ = true;
    }

    // Trigger overlaps: one record per pair of participants (a body, or a collider
    // without one), kept in the order they began.
    struct Overlap {
        const void* pa;
        const void* pb;
        Collider* ca;
        Collider* cb;
        Rigidbody* ba;
        Rigidbody* bb;
        uint64_t seen;
        bool fresh;
    };
    std::vector<Overlap> overlaps_;
    enum class Ev { Enter, Stay, Exit };
    struct Event {
        Ev type;
        Collider* self;   // receiving side's collider
        Rigidbody* body;  // receiving side's body
        Collider* other;  // argument
        bool cancelled;
    };
    std::vector<Event> events_;
    std::vector<Rigidbody*> contactBodies_;
    bool delivering_ = false;
    void sendTo(Ev type, Collider* self, Rigidbody* body, Collider* other);
};

PhysicsWorld::PhysicsWorld() {
    createWorld();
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
        c->impl_->registered = false;
        if (c->impl_->object) world_->removeCollisionObject(c->impl_->object.get());
    }
    for (Rigidbody* b : bodies_) {
        b->impl_->registered = false;
        if (b->impl_->inWorld) world_->removeRigidBody(b->impl_->rb.get());
        b->impl_->inWorld = false;
    }
    colliders_.clear();
    bodies_.clear();
    pending_.clear();
    overlaps_.clear();
    events_.clear();
    contactBodies_.clear();
    listeners.clear();
    steps = 0;
    gravity = {0.f, -9.81f, 0.f};
    warnedBadCast = false;
    createWorld();
}

// ---------------------------------------------------------------- registration

Rigidbody* PhysicsWorld::findOwner(Collider* c) const {
    for (const Transform* t = &c->transform(); t; t = t->parent()) {
        for (auto& comp : t->gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && rb->impl_ && rb->impl_->registered) return rb;
        }
    }
    return nullptr;
}

void PhysicsWorld::registerCollider(Collider* c) {
    if (c->impl_->registered) return;
    c->impl_->registered = true;
    c->impl_->needsBuild = true;
    colliders_.push_back(c);
    queue(c);
}

void PhysicsWorld::unregisterCollider(Collider* c) {
    if (!c->impl_->registered) return;
    endOverlapsOf(c, nullptr);
    detach(c);
    c->impl_->registered = false;
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
    pending_.erase(std::remove(pending_.begin(), pending_.end(), c), pending_.end());
}

void PhysicsWorld::registerBody(Rigidbody* b) {
    if (b->impl_->registered) return;
    b->impl_->registered = true;
    b->impl_->dirty = true;
    bodies_.push_back(b);
    structureDirty_ = true;
    // Colliders below it change owner at the next flush.
    for (Collider* c : b->gameObject().GetComponentsInChildren<Collider>(true))
        if (c->impl_->registered) queue(c);
}

void PhysicsWorld::unregisterBody(Rigidbody* b) {
    BodyImpl& bi = *b->impl_;
    if (!bi.registered) return;
    endOverlapsOf(nullptr, b);
    // Its colliders become free; the next flush gives them a new owner or makes them static.
    auto owned = bi.solids;
    owned.insert(owned.end(), bi.triggers.begin(), bi.triggers.end());
    for (WheelCollider* w : bi.wheels) owned.push_back(w);
    for (Collider* c : owned) {
        detach(c);
        c->impl_->needsBuild = true;
        queue(c);
    }
    if (bi.inWorld) {
        // Keep its motion so a re-enabled body carries on.
        b->pendingVelocity_ = toLj(bi.rb->getLinearVelocity());
        b->pendingAngular_ = toLj(bi.rb->getAngularVelocity());
        world_->removeRigidBody(bi.rb.get());
        bi.inWorld = false;
    }
    bi.rb.reset();
    bi.compound.reset();
    bi.registered = false;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
    contactBodies_.erase(std::remove(contactBodies_.begin(), contactBodies_.end(), b), contactBodies_.end());
    structureDirty_ = true;
}

bool PhysicsWorld::buildShape(Collider* c) {
    ColliderImpl& ci = *c->impl_;
    ci.shape.reset();
    ci.meshArray.reset();
    ci.meshRef.reset();
    Vector3 sc = c->transform().lossyScale();
    Vector3 as{std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)};
    if (!finite(as)) as = Vector3::one();
    float maxS = std::max({as.x, as.y, as.z});
    auto bad = [&](const char* what) {
        Debug::LogWarning("Physics: collider on '{}' has a bad {}; it is ignored", c->name(), what);
        return false;
    };
    switch (c->kind_) {
        case Collider::Kind::Box: {
            Vector3 s = static_cast<BoxCollider*>(c)->size;
            Vector3 he = Vector3::Scale(s, as) * 0.5f;
            if (!finite(he) || he.x <= 0.f || he.y <= 0.f || he.z <= 0.f) return bad("size");
            ci.shape = std::make_unique<btBoxShape>(toBt(he));
            ci.volume = 8.f * he.x * he.y * he.z;
            break;
        }
        case Collider::Kind::Sphere: {
            float r = static_cast<SphereCollider*>(c)->radius * maxS;
            if (!std::isfinite(r) || r <= 0.f) return bad("radius");
            ci.shape = std::make_unique<btSphereShape>(r);
            ci.volume = 4.18879f * r * r * r;
            break;
        }
        case Collider::Kind::Capsule: {
            auto* cap = static_cast<CapsuleCollider*>(c);
            int d = std::clamp(cap->direction, 0, 2);
            float axisScale = d == 0 ? as.x : (d == 1 ? as.y : as.z);
            float crossScale = d == 0 ? std::max(as.y, as.z) : (d == 1 ? std::max(as.x, as.z) : std::max(as.x, as.y));
            float r = cap->radius * crossScale;
            float h = cap->height * axisScale;
            if (!std::isfinite(r) || !std::isfinite(h) || r <= 0.f) return bad("radius");
            float cyl = std::max(0.f, h - 2.f * r);
            if (d == 0) ci.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (d == 1) ci.shape = std::make_unique<btCapsuleShape>(r, cyl);
            else ci.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            ci.volume = 3.14159f * r * r * (cyl + 1.3333f * r);
            break;
        }
        case Collider::Kind::Mesh: {
            auto* mc = static_cast<MeshCollider*>(c);
            if (!mc->mesh || mc->mesh->indices.size() < 3 || mc->mesh->vertices.empty()) return bad("mesh");
            const CollisionMesh& m = *mc->mesh;
            if (m.indices.size() % 3 != 0 || m.vertices.size() > 0x7fffffffu || m.indices.size() > 0x7fffffffu)
                return bad("mesh");
            for (uint32_t i : m.indices)
                if (i >= m.vertices.size()) return bad("mesh index");
            for (const Vector3& v : m.vertices)
                if (!finite(v)) return bad("mesh vertex");
            ci.meshRef = mc->mesh;
            static_assert(sizeof(Vector3) == 3 * sizeof(btScalar), "vertex layout");
            ci.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(m.indices.size() / 3),
                reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices.data())), static_cast<int>(3 * sizeof(uint32_t)),
                static_cast<int>(m.vertices.size()), const_cast<btScalar*>(&m.vertices[0].x),
                static_cast<int>(sizeof(Vector3)));
            auto tri = std::make_unique<btBvhTriangleMeshShape>(ci.meshArray.get(), true);
            tri->setLocalScaling(toBt(sc));
            ci.shape = std::move(tri);
            ci.volume = 0.f;
            break;
        }
        case Collider::Kind::Wheel:
            break;
    }
    if (ci.shape) ci.shape->setUserPointer(c);
    ci.needsBuild = false;
    return true;
}

void PhysicsWorld::detach(Collider* c) {
    ColliderImpl& ci = *c->impl_;
    if (ci.object) {
        // Bullet's ignore lists keep bare pointers: take this object out of its body's.
        if (ci.body && ci.body->impl_->rb) ci.body->impl_->rb->setIgnoreCollisionCheck(ci.object.get(), false);
        world_->removeCollisionObject(ci.object.get());
        ci.object.reset();
    }
    if (Rigidbody* b = ci.body) {
        BodyImpl& bi = *b->impl_;
        auto it = std::find(bi.solids.begin(), bi.solids.end(), c);
        if (it != bi.solids.end()) {
            if (bi.compound && ci.shape) bi.compound->removeChildShape(ci.shape.get());
            bi.solids.erase(it);
            bi.dirty = true;
        }
        bi.triggers.erase(std::remove(bi.triggers.begin(), bi.triggers.end(), c), bi.triggers.end());
        if (c->kind_ == Collider::Kind::Wheel)
            bi.wheels.erase(std::remove(bi.wheels.begin(), bi.wheels.end(), static_cast<WheelCollider*>(c)),
                            bi.wheels.end());
        structureDirty_ = true;
    }
    ci.body = nullptr;
}

void PhysicsWorld::attach(Collider* c, Rigidbody* owner) {
    ColliderImpl& ci = *c->impl_;
    ci.body = owner;
    ci.ignored = false;
    if (c->kind_ == Collider::Kind::Wheel) {
        ci.needsBuild = false;
        if (!owner) {
            ci.ignored = true;
            Debug::LogWarning("Physics: wheel collider on '{}' has no rigid body above it", c->name());
            return;
        }
        owner->impl_->wheels.push_back(static_cast<WheelCollider*>(c));
        owner->impl_->dirty = true;
        return;
    }
    if (ci.needsBuild || !ci.shape) {
        if (!buildShape(c)) {
            ci.ignored = true;
            ci.needsBuild = false;
            return;
        }
    }
    if (c->kind_ == Collider::Kind::Mesh && owner) {
        ci.ignored = true;
        Debug::LogWarning("Physics: mesh collider on '{}' is under a rigid body; only static meshes are supported",
                          c->name());
        return;
    }
    if (!c->isTrigger && owner) {
        owner->impl_->solids.push_back(c);
        owner->impl_->dirty = true;
        return;
    }
    // Own collision object: a static collider or a trigger volume.
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(ci.shape.get());
    btTransform pose = poseOf(c->transform());
    pose.setOrigin(pose * toBt(Vector3::Scale(c->center, c->transform().lossyScale())));
    obj->setWorldTransform(pose);
    ci.lastPos = c->transform().position();
    ci.lastRot = c->transform().rotation();
    const PhysicMaterial* m = c->sharedMaterial.get();
    obj->setFriction(m ? m->friction : kDefaultFriction);
    obj->setRestitution(m ? m->bounciness : 0.f);
    int group, mask;
    if (c->isTrigger) {
        obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                               (owner ? 0 : btCollisionObject::CF_STATIC_OBJECT));
        group = owner ? G_TRIGGER_BODY : G_TRIGGER_STATIC;
        mask = owner ? kMaskTriggerBody : kMaskTriggerStatic;
        ci.tag = ObjTag{ObjKind::Trigger, c, owner};
        if (owner) owner->impl_->triggers.push_back(c);
        if (owner && owner->impl_->rb) {
            obj->setIgnoreCollisionCheck(owner->impl_->rb.get(), true);
            owner->impl_->rb->setIgnoreCollisionCheck(obj.get(), true);
        }
    } else {
        obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        group = G_STATIC;
        mask = kMaskStatic;
        ci.tag = ObjTag{ObjKind::Static, c, nullptr};
    }
    // Static objects sleep: Bullet leaves their bounds alone until we move them.
    obj->setActivationState(owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    obj->setUserPointer(&ci.tag);
    world_->addCollisionObject(obj.get(), group, mask);
    ci.object = std::move(obj);
    updateStaticBounds(c);
}

void PhysicsWorld::updateStaticBounds(Collider* c) {
    ColliderImpl& ci = *c->impl_;
    world_->updateSingleAabb(ci.object.get());
    if (c->kind_ != Collider::Kind::Mesh || !ci.object->getBroadphaseHandle()) return;
    // Roads and terrain reach a few metres higher in the broadphase, so that a car riding
    // on its wheels keeps its pair with the road instead of making and breaking it
    // (which costs Bullet an allocation each time).
    btVector3 lo, hi;
    ci.shape->getAabb(ci.object->getWorldTransform(), lo, hi);
    hi.setY(hi.y() + 3.f);
    broadphase_->setAabb(ci.object->getBroadphaseHandle(), lo, hi, dispatcher_.get());
}

void PhysicsWorld::rebuildBody(Rigidbody* b) {
    BodyImpl& bi = *b->impl_;
    bi.dirty = false;
    btVector3 lin = toBt(b->pendingVelocity_), ang = toBt(b->pendingAngular_);
    if (bi.rb) {
        lin = bi.rb->getLinearVelocity();
        ang = bi.rb->getAngularVelocity();
        if (bi.inWorld) world_->removeRigidBody(bi.rb.get());
        bi.inWorld = false;
        for (Collider* t : bi.triggers)
            if (t->impl_->object) t->impl_->object->setIgnoreCollisionCheck(bi.rb.get(), false);
    }
    bi.rb.reset();
    bi.compound.reset();

    Transform& tr = b->transform();
    btTransform frame(toBt(tr.rotation()), toBt(tr.position()));
    btTransform inv = frame.inverse();
    // Child poses in the body's frame and the centre of the collider volumes.
    btVector3 centroid(0, 0, 0);
    float vol = 0.f;
    for (Collider* c : bi.solids) {
        Transform& ct = c->transform();
        btTransform w(toBt(ct.rotation()), toBt(ct.TransformPoint(c->center)));
        c->impl_->localInBody = inv * w;
        centroid += c->impl_->localInBody.getOrigin() * c->impl_->volume;
        vol += c->impl_->volume;
    }
    if (vol > 0.f) centroid /= vol;
    bi.comLocal = b->customCom_ ? toBt(b->com_) : centroid;
    if (!b->customCom_) b->com_ = toLj(bi.comLocal);

    bi.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(bi.solids.size()));
    btTransform shift(btQuaternion::getIdentity(), -bi.comLocal);
    for (Collider* c : bi.solids) bi.compound->addChildShape(shift * c->impl_->localInBody, c->impl_->shape.get());
    btCollisionShape* shape = bi.compound.get();
    bool noSolids = bi.solids.empty();
    if (noSolids) {
        if (!bi.placeholder) bi.placeholder = std::make_unique<btSphereShape>(0.05f);
        shape = bi.placeholder.get();
    }
    float mass = b->kinematic_ ? 0.f : std::max(b->mass_, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.f) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    const PhysicMaterial* m = noSolids ? nullptr : bi.solids.front()->sharedMaterial.get();
    info.m_friction = m ? m->friction : kDefaultFriction;
    info.m_restitution = m ? m->bounciness : 0.f;
    bi.rb = std::make_unique<btRigidBody>(info);
    btRigidBody* rb = bi.rb.get();
    rb->setWorldTransform(frame * btTransform(btQuaternion::getIdentity(), bi.comLocal));
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    rb->setActivationState(DISABLE_DEACTIVATION);
    rb->setUserPointer(&bi.tag);
    bi.tag = ObjTag{ObjKind::Body, nullptr, b};
    int flags = rb->getCollisionFlags();
    if (b->kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (noSolids) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb->setCollisionFlags(flags);
    rb->setDamping(1.f - std::exp(-std::max(0.f, b->drag_)), 1.f - std::exp(-std::max(0.f, b->angularDrag_)));
    rb->setAngularFactor(b->freezeRotation_ ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
    if (b->kinematic_) {
        world_->addRigidBody(rb, G_KINEMATIC, kMaskKinematic);
    } else {
        world_->addRigidBody(rb, G_DYNAMIC, kMaskDynamic);
        if (!b->useGravity_) {
            rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(btVector3(0, 0, 0));
        }
        rb->setLinearVelocity(lin);
        rb->setAngularVelocity(b->freezeRotation_ ? btVector3(0, 0, 0) : ang);
    }
    bi.inWorld = true;
    bi.lastGood = rb->getWorldTransform();
    bi.writtenPos = tr.position();
    bi.writtenRot = tr.rotation();
    for (Collider* t : bi.triggers)
        if (t->impl_->object) {
            t->impl_->object->setIgnoreCollisionCheck(rb, true);
            rb->setIgnoreCollisionCheck(t->impl_->object.get(), true);
        }
    for (WheelCollider* w : bi.wheels) {
        Transform& wt = w->transform();
        w->st_->localMount = inv * btTransform(toBt(wt.rotation()), toBt(wt.TransformPoint(w->center)));
    }
}

void PhysicsWorld::flush() {
    if (!structureDirty_) return;
    structureDirty_ = false;
    for (size_t i = 0; i < pending_.size(); ++i) {
        Collider* c = pending_[i];
        if (!c->impl_->registered) continue;
        Rigidbody* owner = findOwner(c);
        if (owner == c->impl_->body && !c->impl_->needsBuild) continue;
        detach(c);
        attach(c, owner);
    }
    pending_.clear();
    for (Rigidbody* b : bodies_)
        if (b->impl_->dirty) rebuildBody(b);
    structureDirty_ = false;
}

// ---------------------------------------------------------------- overlaps

void PhysicsWorld::sendTo(Ev type, Collider* self, Rigidbody* body, Collider* other) {
    if (!self || !other) return;
    GameObject* objs[2] = {&self->gameObject(), body ? &body->gameObject() : nullptr};
    if (objs[1] == objs[0]) objs[1] = nullptr;
    for (GameObject* g : objs) {
        if (!g || g->destroyed() || !g->activeInHierarchy()) continue;
        auto& comps = g->components();
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (c->destroyed() || !c->isActiveAndEnabled()) continue;
            switch (type) {
                case Ev::Enter: c->OnTriggerEnter(*other); break;
                case Ev::Stay: c->OnTriggerStay(*other); break;
                case Ev::Exit: c->OnTriggerExit(*other); break;
            }
        }
    }
}

void PhysicsWorld::endOverlapsOf(Collider* c, Rigidbody* b) {
    for (Event& e : events_)
        if ((c && (e.self == c || e.other == c)) || (b && e.body == b)) e.cancelled = true;
    if (b)
        for (Event& e : events_)
            if (e.other && e.other->impl_->body == b) e.cancelled = true;
    // Leave callbacks for the sides that are still there, at once: the collider is
    // still alive now, and may not be after this frame.
    std::vector<Overlap> ended;
    for (size_t i = 0; i < overlaps_.size();) {
        Overlap& o = overlaps_[i];
        bool hit = (c && (o.ca == c || o.cb == c)) || (b && (o.ba == b || o.bb == b));
        if (hit) {
            ended.push_back(o);
            overlaps_.erase(overlaps_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    for (const Overlap& o : ended) {
        sendTo(Ev::Exit, o.ca, o.ba, o.cb);
        sendTo(Ev::Exit, o.cb, o.bb, o.ca);
    }
}

void PhysicsWorld::scanManifolds() {
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        ObjTag* t0 = tagOf(m->getBody0());
        ObjTag* t1 = tagOf(m->getBody1());
        if (!t0 || !t1) continue;
        bool trig = t0->kind == ObjKind::Trigger || t1->kind == ObjKind::Trigger;
        if (trig) {
            bool touching = false;
            for (int k = 0; k < np && !touching; ++k) touching = m->getContactPoint(k).getDistance() < 0.001f;
            if (!touching) continue;
            const void* p0 = t0->body ? static_cast<const void*>(t0->body) : static_cast<const void*>(t0->collider);
            const void* p1 = t1->body ? static_cast<const void*>(t1->body) : static_cast<const void*>(t1->collider);
            if (p0 == p1) continue;
            Collider* c0 = t0->kind == ObjKind::Body ? colliderOf(m->getBody0(), 0) : t0->collider;
            Collider* c1 = t1->kind == ObjKind::Body ? colliderOf(m->getBody1(), 0) : t1->collider;
            if (!c0 || !c1) continue;
            Rigidbody* b0 = t0->body;
            Rigidbody* b1 = t1->body;
            if (p1 < p0) {
                std::swap(p0, p1);
                std::swap(c0, c1);
                std::swap(b0, b1);
            }
            bool found = false;
            for (Overlap& o : overlaps_)
                if (o.pa == p0 && o.pb == p1) {
                    if (o.seen != steps) o.seen = steps;
                    found = true;
                    break;
                }
            if (!found) overlaps_.push_back({p0, p1, c0, c1, b0, b1, steps, true});
            continue;
        }
        // Solid contacts, for bodies that listen.
        for (int side = 0; side < 2; ++side) {
            ObjTag* me = side == 0 ? t0 : t1;
            ObjTag* other = side == 0 ? t1 : t0;
            if (me->kind != ObjKind::Body || !me->body->onContact) continue;
            BodyImpl& bi = *me->body->impl_;
            for (int k = 0; k < np; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getLifeTime() > 1 || pt.getAppliedImpulse() <= 0.f) continue;
                if (bi.hasContact && pt.getAppliedImpulse() <= bi.contact.impulse) continue;
                btVector3 p = side == 0 ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB();
                btVector3 nrm = side == 0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
                btVector3 com = bi.rb->getCenterOfMassPosition();
                btVector3 v = bi.preLin + bi.preAng.cross(p - com);
                if (other->kind == ObjKind::Body) {
                    BodyImpl& oi = *other->body->impl_;
                    v -= oi.preLin + oi.preAng.cross(p - oi.rb->getCenterOfMassPosition());
                }
                if (!bi.hasContact) contactBodies_.push_back(me->body);
                bi.hasContact = true;
                bi.contact.point = toLj(p);
                bi.contact.normal = toLj(nrm);
                bi.contact.relativeVelocity = toLj(v);
                bi.contact.impulse = pt.getAppliedImpulse();
                bi.contact.other = other->kind == ObjKind::Body ? colliderOf(side == 0 ? m->getBody1() : m->getBody0(), 0)
                                                                : other->collider;
            }
        }
    }
    // Turn records into events; records not touched this step end.
    events_.clear();
    for (size_t i = 0; i < overlaps_.size();) {
        Overlap& o = overlaps_[i];
        if (o.seen != steps) {
            events_.push_back({Ev::Exit, o.ca, o.ba, o.cb, false});
            events_.push_back({Ev::Exit, o.cb, o.bb, o.ca, false});
            overlaps_.erase(overlaps_.begin() + static_cast<long>(i));
            continue;
        }
        Ev t = o.fresh ? Ev::Enter : Ev::Stay;
        o.fresh = false;
        events_.push_back({t, o.ca, o.ba, o.cb, false});
        events_.push_back({t, o.cb, o.bb, o.ca, false});
        ++i;
    }
}

void PhysicsWorld::deliver() {
    delivering_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        Event e = events_[i];
        if (e.cancelled || e.other->destroyed()) continue;
        sendTo(e.type, e.self, e.body, e.other);
    }
    events_.clear();
    for (size_t i = 0; i < contactBodies_.size(); ++i) {
        Rigidbody* b = contactBodies_[i];
        if (!b->impl_->hasContact) continue;
        b->impl_->hasContact = false;
        ContactReport r = b->impl_->contact;
        if (b->onContact && b->isActiveAndEnabled() && r.other && !r.other->destroyed()) b->onContact(r);
    }
    contactBodies_.clear();
    delivering_ = false;
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::syncBeforeStep(float dt) {
    // Static colliders and triggers follow their transforms.
    for (Collider* c : colliders_) {
        ColliderImpl& ci = *c->impl_;
        if (!ci.object) continue;
        Transform& t = c->transform();
        Vector3 p = t.position();
        Quaternion q = t.rotation();
        if (p == ci.lastPos && q == ci.lastRot) continue;
        ci.lastPos = p;
        ci.lastRot = q;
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
    for (size_t i = 0; i < bi.solids.size(); ++i) {
        Collider* c = bi.solids[i];
        if (&c->gameObject() == &b->gameObject()) continue;
        Transform& ct = c->transform();
        if (!haveInv) {
            inv = frame.inverse();
            haveInv = true;
        }
        btTransform rel = inv * btTransform(toBt(ct.rotation()), toBt(ct.TransformPoint(c->center)));
        const btTransform& old = c->impl_->localInBody;
        if ((rel.getOrigin() - old.getOrigin()).length2() < 1e-10f &&
            std::fabs(rel.getRotation().dot(old.getRotation())) > 1.f - 1e-7f)
            continue;
        c->impl_->localInBody = rel;
        bi.compound->updateChildTransform(static_cast<int>(i),
                                          btTransform(btQuaternion::getIdentity(), -bi.comLocal) * rel, true);
    }
}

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
    flush();
    syncBeforeStep(dt);
    for (size_t i = 0; i < listeners.size(); ++i) listeners[i]->prePhysicsStep(dt);
    flush();
    for (Rigidbody* b : bodies_) {
        BodyImpl& bi = *b->impl_;
        if (!bi.rb) continue;
        if (!bi.wheels.empty()) solveWheels(b, dt);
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

// ---------------------------------------------------------------- casts

namespace {

// Whether a cast may hit this object at all: triggers only when asked, never the ignored
// body, only the mask's layers, never a body that takes no contacts.
bool castMayHit(const btCollisionObject* co, const CastOptions& opt) {
    ObjTag* t = tagOf(co);
    if (!t) return false;
    if (t->kind == ObjKind::Trigger && !opt.hitTriggers) return false;
    if (opt.ignore && t->body == opt.ignore) return false;
    if (t->kind != ObjKind::Body && !layerOk(t->collider, opt.layerMask)) return false;
    if (t->kind == ObjKind::Body && (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return true;
}

// The collider a cast touched (a body's child shape resolved), or nullptr when its layer
// is not in the mask.
Collider* castHitCollider(const PhysicsWorld& world, const btCollisionObject* co,
                          const btCollisionWorld::LocalShapeInfo* shape, const CastOptions& opt) {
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

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return castMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), opt);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        Collider* c = castHitCollider(world, r.m_collisionObject, r.m_localShapeInfo, opt);
        if (!c) return m_closestHitFraction;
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
        if (r.m_hitFraction <= 0.f) return m_closestHitFraction;  // overlapping at the start
        Collider* c = castHitCollider(world, r.m_hitCollisionObject, r.m_localShapeInfo, opt);
        if (!c) return m_closestHitFraction;
        hitCollider = c;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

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
    return maxDist > 0.f;
}

}  // namespace

bool PhysicsWorld::raycast(const Vector3& origin, const Vector3& dir, float maxDist, const CastOptions& o,
                           RaycastHit* hit) {
    Vector3 u;
    if (!castInputOk(*this, origin, dir, maxDist, u)) return false;
    flush();
    btVector3 a = toBt(origin), b = toBt(origin + u * maxDist);
    RayCallback cb(a, b, o, *this);
    world_->rayTest(a, b, cb);
    if (!cb.hasHit() || !cb.hitCollider) return false;
    if (hit) {
        hit->point = toLj(cb.m_hitPointWorld);
        hit->normal = toLj(cb.m_hitNormalWorld.normalized());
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
    if (!std::isfinite(radius) || radius <= 0.f) return raycast(origin, dir, maxDist, o, hit);
    flush();
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), toBt(origin));
    btTransform to(btQuaternion::getIdentity(), toBt(origin + u * maxDist));
    SweepCallback cb(from.getOrigin(), to.getOrigin(), o, *this);
    world_->convexSweepTest(&sphere, from, to, cb);
    if (!cb.hasHit() || !cb.hitCollider) return false;
    if (hit) {
        hit->point = toLj(cb.m_hitPointWorld);
        hit->normal = toLj(cb.m_hitNormalWorld.normalized());
        hit->distance = cb.m_closestHitFraction * maxDist;
        hit->collider = cb.hitCollider;
        hit->rigidbody = cb.hitCollider->impl_->body;
    }
    return true;
}

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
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
    if (!(len > 1e-6f)) return false;
    return PhysicsWorld::get().raycast(from, d, len, options, &hit);
}
bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
                const CastOptions& options) {
    return PhysicsWorld::get().sphereCast(origin, radius, direction, maxDistance, options, &hit);
}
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
}  // namespace Physics

void addStepListener(PhysicsStepListener* l) {
    auto& v = PhysicsWorld::get().listeners;
    if (std::find(v.begin(), v.end(), l) == v.end()) v.push_back(l);
}
void removeStepListener(PhysicsStepListener* l) {
    auto& v = PhysicsWorld::get().listeners;
    v.erase(std::remove(v.begin(), v.end(), l), v.end());
}

// ---------------------------------------------------------------- Collider

Collider::Collider(Kind k) : kind_(k), impl_(std::make_unique<ColliderImpl>()) {}
Collider::~Collider() {
    if (impl_ && impl_->registered) PhysicsWorld::get().unregisterCollider(this);
}
void Collider::OnEnable() { PhysicsWorld::get().registerCollider(this); }
void Collider::OnDisable() { PhysicsWorld::get().unregisterCollider(this); }
Rigidbody* Collider::attachedRigidbody() const {
    if (impl_->registered) PhysicsWorld::get().flush();
    return impl_->body;
}
void Collider::refresh() {
    if (!impl_->registered) return;
    impl_->needsBuild = true;
    if (impl_->body) impl_->body->impl_->dirty = true;
    PhysicsWorld::get().markStructure(this);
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

// ---------------------------------------------------------------- Rigidbody

Rigidbody::Rigidbody() : impl_(std::make_unique<BodyImpl>()) {}
Rigidbody::~Rigidbody() {
    if (impl_ && impl_->registered) PhysicsWorld::get().unregisterBody(this);
}
void Rigidbody::OnEnable() { PhysicsWorld::get().registerBody(this); }
void Rigidbody::OnDisable() { PhysicsWorld::get().unregisterBody(this); }

namespace {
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
    mass_ = std::clamp(kg, 1e-4f, 1e7f);
    if (impl_->registered) PhysicsWorld::get().markDirty(this);
}
Vector3 Rigidbody::velocity() const {
    return impl_->rb ? toLj(impl_->rb->getLinearVelocity()) : pendingVelocity_;
}
void Rigidbody::setVelocity(const Vector3& v) {
    if (!checkFinite(v, *this, "velocity")) return;
    Vector3 c = Vector3::ClampMagnitude(v, kAbsurdSpeed * 0.5f);
    pendingVelocity_ = c;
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
    if (impl_->rb) impl_->rb->setDamping(1.f - std::exp(-drag_), 1.f - std::exp(-angularDrag_));
}
void Rigidbody::setAngularDrag(float d) {
    if (!checkFinite(d, *this, "angular drag")) return;
    angularDrag_ = std::max(0.f, d);
    if (impl_->rb) impl_->rb->setDamping(1.f - std::exp(-drag_), 1.f - std::exp(-angularDrag_));
}
Vector3 Rigidbody::centerOfMass() const {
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
    if (!rb || kinematic_) return;
    float m = mass_;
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
    if (!rb) return pendingVelocity_;
    return toLj(rb->getVelocityInLocalPoint(toBt(p) - rb->getCenterOfMassPosition()));
}
const std::vector<WheelCollider*>& Rigidbody::wheels() const {
    if (impl_->registered) PhysicsWorld::get().flush();
    return impl_->wheels;
}

}  // namespace lj
