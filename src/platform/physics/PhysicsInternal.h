#pragma once
// What the physics files share: the records behind colliders and bodies, the world that
// owns the Bullet objects, and small conversions. Included only inside platform/physics/,
// the one folder of the game that includes Bullet's headers.
#include "platform/physics/Physics.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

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
    size_t slot = 0;  // its place in the world's list of colliders while registered
    bool needsBuild = true;
    bool ignored = false;  // e.g. a mesh under a rigid body
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::shared_ptr<const CollisionMesh> meshRef;
    std::unique_ptr<btCollisionObject> object;  // static or trigger object
    ObjTag tag;
    Rigidbody* body = nullptr;
    btTransform localInBody = btTransform::getIdentity();
    uint64_t movedAt = 0;  // step in which a static collider was last moved
    // For a direct child of its body: the local values localInBody was last worked out
    // from, so that a part that has not moved against the body is passed over cheaply.
    bool followKnown = false;
    Vector3 followPos, followScale, followBodyScale, followCenter;
    Quaternion followRot;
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
    uint8_t castAge = 0;  // steps since a far body last cast its wheels' rays
};

// Wheel colliders that exist now, active or not (the step keeps room for all of them).
inline size_t& wheelColliderCount() {
    static size_t n = 0;
    return n;
}

// Kept inline here: the step and the wheel solver call these for every wheel and body.
inline btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 toLj(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion toLj(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform poseOf(const Transform& t) { return btTransform(toBt(t.rotation()), toBt(t.position())); }
inline bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

inline constexpr float kAbsurdPosition = 100000.f;
inline constexpr float kAbsurdSpeed = 1000.f;
inline constexpr int kFrictionIterations = 8;
inline constexpr float kDefaultFriction = 0.8f;

// One grounded wheel of a dynamic body in this step's friction solve: everything the
// iterations read, worked out once, and what they accumulate.
struct WheelContact {
    WheelCollider* wheel;
    btVector3 f, s;          // rolling and side directions on the ground
    btVector3 rf, rs;        // rel x f, rel x s: the contact's directions as the body's spin sees them
    btVector3 spinF, spinS;  // the spin an impulse of 1 along f or s gives the body
    float biasF, biasS;      // contact speed the iterations do not change (ground motion, gravity)
    float kS, kRoll, mEffF;  // side, rolling and locked-wheel impulse per m/s of slip
    float maxP;              // friction limit of the impulse
    float r, I, invI, rInvI, brakeCap;  // radius, spin inertia, 1 / I, r / I
    float omega, accF, accS, accB;
};

// A dynamic body's velocity while its wheels' friction is solved, and its contacts.
struct WheelBodySolve {
    btRigidBody* rb;
    btVector3 lin, ang, linStep;
    uint32_t first, count;  // range in the contact list
};

// Collision groups: who may touch whom in the broadphase.
enum Group : int {
    G_STATIC = 1,
    G_DYNAMIC = 2,
    G_KINEMATIC = 4,
    G_TRIGGER_STATIC = 8,
    G_TRIGGER_BODY = 16,
};
inline constexpr int kMaskStatic = G_DYNAMIC | G_TRIGGER_BODY;
inline constexpr int kMaskDynamic = G_STATIC | G_DYNAMIC | G_KINEMATIC | G_TRIGGER_STATIC | G_TRIGGER_BODY;
inline constexpr int kMaskKinematic = G_DYNAMIC | G_TRIGGER_STATIC | G_TRIGGER_BODY;
inline constexpr int kMaskTriggerStatic = G_DYNAMIC | G_KINEMATIC | G_TRIGGER_BODY;
inline constexpr int kMaskTriggerBody = G_STATIC | G_DYNAMIC | G_KINEMATIC | G_TRIGGER_STATIC | G_TRIGGER_BODY;

inline ObjTag* tagOf(const btCollisionObject* co) { return co ? static_cast<ObjTag*>(co->getUserPointer()) : nullptr; }

inline bool layerOk(const Collider* c, int mask) { return c && (mask & (1 << (c->gameObject().layer() & 31))) != 0; }

}  // namespace physics_detail

// The finished collision tree of a prepared mesh. The prototype shape owns the tree;
// each collider wraps it in a shape of its own that only borrows it.
class CollisionTree {
public:
    const Vector3* vertexData = nullptr;  // what the tree was built from, to catch a changed mesh
    size_t vertexCount = 0;
    const uint32_t* indexData = nullptr;
    size_t indexCount = 0;
    const char* fault = nullptr;  // what is wrong with the triangles, if anything
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> prototype;

    bool matches(const CollisionMesh& m) const {
        return vertexData == m.vertices.data() && vertexCount == m.vertices.size() && indexData == m.indices.data() &&
               indexCount == m.indices.size();
    }
};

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
    uint64_t castStep = 0;  // step of the ray that found point and normal
    // This step's tyre basis and lever arm, for the slips read after the solve.
    btVector3 f, s, rel;
    btVector3 groundVel{0, 0, 0};  // of the ground under the tyre (a ferry deck)
    float r = 0;
};

// ---------------------------------------------------------------- the world
//
// Split by concern over the files of this folder: Physics.cpp (the world and the step),
// PhysicsBodies.cpp (colliders and bodies as Bullet objects), PhysicsContacts.cpp
// (trigger overlaps and contact reports), PhysicsWheels.cpp (the wheel solver),
// PhysicsCasts.cpp (casts) and PhysicsComponents.cpp (the components' own methods).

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
    uint64_t casts = 0;       // ray and sphere casts asked of the world
    uint64_t wheelRays = 0;   // suspension rays the wheels cast
    Vector3 gravity{0.f, -9.81f, 0.f};
    bool warnedBadCast = false;
    // Points near which wheeled bodies keep full detail, for the coming step.
    std::vector<btVector3> detailFocus;
    float farDistanceM = Physics::kDefaultFarDistance;

    Collider* colliderOf(const btCollisionObject* co, int childIndex) const {
        physics_detail::ObjTag* t = physics_detail::tagOf(co);
        if (!t) return nullptr;
        if (t->kind != physics_detail::ObjKind::Body) return t->collider;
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
    void prepareWheels(Rigidbody* b, float dt, bool far);
    bool isFar(const btVector3& p) const;

    void solveWheelFriction();
    std::vector<physics_detail::WheelContact> wheelContacts_;
    std::vector<physics_detail::WheelBodySolve> wheelSolves_;
    void followParts(Rigidbody* b, const btTransform& frame);
    void syncAfterStep();
    void scanManifolds();
    void deliver();
    Rigidbody* findOwner(Collider* c) const;
    void endOverlapsOf(Collider* c, Rigidbody* b);
    void updateStaticBounds(Collider* c);

    // Static colliders that have left the game (a chunk's thousands in one unload), waiting
    // to leave Bullet a share a step: each removal walks the world's pair list, and all of
    // them in one frame were a third of an unload's frame. Until then they are out of every
    // cast and report (no tag, no broadphase group), though a body already touching one
    // still meets it for the few steps left.
    struct Leaving {
        std::shared_ptr<const CollisionMesh> meshRef;  // declared first: freed last, after what uses it
        std::unique_ptr<btTriangleIndexVertexArray> meshArray;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;
    };
    std::vector<Leaving> leaving_;
    size_t leavingGone_ = 0;  // the front of leaving_ already out of the world
    void leave(Collider* c);
    void removeLeaving(size_t count);

public:
    size_t leavingCount() const { return leaving_.size() - leavingGone_; }

private:

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    // Every registered collider, in the order registered. A leaving one leaves a hole,
    // closed up in order once holes are half the list: a chunk's thousands of colliders
    // leave in one frame, and closing the list up after each was a frame of tens of ms.
    std::vector<Collider*> colliders_;
    size_t colliderHoles_ = 0;
    void closeColliderHoles();
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> pending_;  // colliders whose owner is to be found again
    std::vector<Collider*> freed_;    // unregisterBody's list of a body's colliders, kept for its room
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
    std::vector<Overlap> endedScratch_;  // endOverlapsOf's list, kept with its room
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

}  // namespace lj
