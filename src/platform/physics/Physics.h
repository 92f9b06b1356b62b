#pragma once
// Rigid bodies, colliders, trigger volumes, casts and wheels.
//
// Colliders on an object and its descendants belong to the nearest enabled Rigidbody
// above them (its own object included) and form one compound body with it; colliders
// with no body above are static and follow their transform when it moves. Trigger
// colliders report overlaps through Component::OnTriggerEnter/Stay/Exit, collected
// during a physics step and delivered right after it, to the components of the
// collider's object and of its rigid body's object; all colliders of one body count
// as one participant, so a vehicle in a volume is reported once. Wheel colliders are
// suspension rays with a tyre model, solved before each step of the world.
//
// Shape fields (size, radius, centre, mesh, trigger flag, scale) are read when the
// collider is enabled; call refresh() after changing them on a live collider. Parts that
// move against their body (doors, passengers) carry their shapes along; a static
// collider moved under a body joins it. Taking a collider out of a body's hierarchy is
// seen when it is next enabled or refreshed.
//
// Casts against huge boxes are imprecise in Bullet; roads and terrain are meshes.
#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace lj {

class GameObject;
class Transform;
class Rigidbody;
class WheelCollider;
class PhysicsWorld;

namespace physics_detail {
struct ColliderImpl;
struct BodyImpl;
}  // namespace physics_detail

// ---------------------------------------------------------------- layers, materials

namespace Layers {
inline constexpr int Default = 0;
inline constexpr int IgnoreRaycast = 2;  // "ignore casts"
// Every layer but IgnoreRaycast (the value -5).
inline constexpr int DefaultCastMask = ~(1 << IgnoreRaycast);
inline constexpr int All = ~0;
}  // namespace Layers

enum class SurfaceType { Hard, Soft };
// What the ground under a wheel is made of; None when its collider has no material.
enum class GroundHardness { None, Hard, Soft };

struct PhysicMaterial {
    std::string name;
    float friction = 0.8f;    // tyre grip and contact friction
    float bounciness = 0.f;   // 0..1
    SurfaceType surface = SurfaceType::Hard;
};

class CollisionTree;

// Triangles of a static mesh collider (roads, terrain). Shared between colliders.
//
// Building the collision tree of a big mesh takes long (a quarter of a second for a
// chunk's terrain at a fine grid), so a builder may call Prepare() on a worker thread
// once the triangles are final; the world then only wraps the finished tree. A mesh
// that was not prepared gets its tree when its collider is first enabled, as before.
// The triangles must not change after Prepare(); a copy starts without a tree.
struct CollisionMesh {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;  // three per triangle

    CollisionMesh();
    CollisionMesh(const CollisionMesh& o);
    CollisionMesh& operator=(const CollisionMesh& o);
    ~CollisionMesh();

    // Checks the triangles and builds their tree. Safe on any thread while no other
    // thread touches this mesh; touches nothing else. False (with the tree marked
    // unusable) when the triangles are bad: the collider then logs and ignores them.
    bool Prepare();
    bool prepared() const { return tree_ != nullptr; }

private:
    friend class PhysicsWorld;
    // Declared after the triangles, so it goes first: the tree points into them.
    std::unique_ptr<CollisionTree> tree_;
};

// ---------------------------------------------------------------- colliders

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    Vector3 center;  // local offset of the shape
    std::shared_ptr<const PhysicMaterial> sharedMaterial;  // may be empty

    // The rigid body this collider belongs to, or nullptr when it is static.
    Rigidbody* attachedRigidbody() const;
    // Re-reads the shape fields of a live collider.
    void refresh();

    unsigned callbacks() const override { return 0; }
    // A trigger tells others of what meets it, and a wheel drives: neither is inert.
    bool inert() const override { return !isTrigger && kind_ != Kind::Wheel; }
    void OnEnable() override;
    void OnDisable() override;

protected:
    enum class Kind { Box, Sphere, Capsule, Mesh, Wheel };
    explicit Collider(Kind k);  // only the concrete colliders below are made

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend class WheelCollider;
    Kind kind_;
    std::unique_ptr<physics_detail::ColliderImpl> impl_;
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Kind::Box) {}
    Vector3 size{1.f, 1.f, 1.f};
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Kind::Sphere) {}
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(Kind::Capsule) {}
    float radius = 0.5f;
    float height = 2.f;  // end to end, caps included
    int direction = 1;   // 0 = X, 1 = Y, 2 = Z
};

// Static triangle mesh. On an object under a rigid body it is ignored with a warning.
class MeshCollider : public Collider {
public:
    MeshCollider() : Collider(Kind::Mesh) {}
    std::shared_ptr<const CollisionMesh> mesh;
};

// ---------------------------------------------------------------- wheels

struct WheelHit {
    Vector3 point;
    Vector3 normal;
    Collider* collider = nullptr;
    float force = 0.f;         // suspension load, N
    float forwardSlip = 0.f;   // slip velocity along the tyre, m/s (positive: wheel spins faster)
    float sidewaysSlip = 0.f;  // slip velocity across the tyre, m/s
};

struct JointSpring {
    float spring = 35000.f;  // N/m
    float damper = 4500.f;   // N·s/m
};

// A wheel: a suspension ray down the body's up axis from this object's position (plus
// `center`), with a tyre that grips by slip velocity within a friction circle.
class WheelCollider : public Collider {
public:
    WheelCollider();
    ~WheelCollider() override;

    float radius = 0.35f;
    float suspensionDistance = 0.3f;  // travel below the mount point, m
    JointSpring suspensionSpring;
    float mass = 20.f;                // kg, for the wheel's spin inertia
    float grip = 1.f;                 // multiplies the ground material's friction
    float lateralStiffness = 0.9f;    // share of the side slip removed per step (0..1)
    float rollInfluence = 0.3f;       // 0: tyre forces act at the centre of mass height
    float rollingResistance = 0.012f;

    // Inputs, applied at every physics step.
    float steerAngle = 0.f;    // degrees; positive turns toward +X
    float motorTorque = 0.f;   // N·m
    float brakeTorque = 0.f;   // N·m, >= 0
    float extraLoad = 0.f;     // N added to the suspension force (anti-roll bars)

    bool isGrounded() const;
    // False when not on the ground.
    bool GetGroundHit(WheelHit& hit) const;
    GroundHardness groundHardness() const;
    float angularVelocity() const;  // rad/s, positive rolls forward
    float rpm() const;
    float compression() const;      // 0..suspensionDistance
    float combinedSlip() const;     // m/s
    // Centre and rotation of the tyre, for its mesh.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    Vector3 localPosition() const;  // mount point in the body's object space

private:
    friend class PhysicsWorld;
    struct State;
    std::unique_ptr<State> st_;
};

// ---------------------------------------------------------------- bodies

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

struct ContactReport {
    Vector3 point;             // world
    Vector3 normal;            // world, pointing toward this body
    Vector3 relativeVelocity;  // of this body against the other, at the point, before the step
    float impulse = 0.f;
    Collider* other = nullptr;
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void setMass(float kg);
    Vector3 velocity() const;
    void setVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // rad/s
    void setAngularVelocity(const Vector3& w);
    bool isKinematic() const { return kinematic_; }
    void setIsKinematic(bool k);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool f);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool g);
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    // Centre of mass in the object's local space. Computed from the colliders until set.
    Vector3 centerOfMass() const;
    void setCenterOfMass(const Vector3& local);
    void resetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    void AddForce(const Vector3& f, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& f, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // Contacts with non-trigger colliders that began in the last step; delivered after it.
    std::function<void(const ContactReport&)> onContact;

    const std::vector<WheelCollider*>& wheels() const;

    unsigned callbacks() const override { return 0; }
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend class WheelCollider;
    float mass_ = 1.f;
    bool kinematic_ = false;
    bool freezeRotation_ = false;
    bool useGravity_ = true;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    bool customCom_ = false;
    Vector3 com_;
    Vector3 pendingVelocity_, pendingAngular_;
    std::unique_ptr<physics_detail::BodyImpl> impl_;
};

// ---------------------------------------------------------------- queries

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.f;
    Collider* collider = nullptr;    // the collider hit
    Rigidbody* rigidbody = nullptr;  // its body, when it has one
    // The collider's own object.
    GameObject* gameObject() const;
    // The body's transform when the collider belongs to one (a car's root, where its tag
    // is), else the collider's.
    Transform* transform() const;
};

struct CastOptions {
    int layerMask = Layers::DefaultCastMask;
    const Rigidbody* ignore = nullptr;  // every collider of this body is skipped
    bool hitTriggers = true;
};

namespace Physics {
inline constexpr float kMaxCastDistance = 100000.f;
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
             float maxDistance = kMaxCastDistance, const CastOptions& options = {});
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kMaxCastDistance,
             const CastOptions& options = {});
bool Linecast(const Vector3& from, const Vector3& to, RaycastHit& hit, const CastOptions& options = {});
// Sweeps a sphere; colliders that already overlap it at the origin are not hit.
bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                float maxDistance = kMaxCastDistance, const CastOptions& options = {});

// Puts colliders made or changed since the last step into the world now (it happens by
// itself at the next step or cast); a builder that makes thousands spreads the work with it.
void syncColliders();

Vector3 gravity();
void setGravity(const Vector3& g);
// Number of world steps taken since the last reset.
uint64_t stepCount();
// Casts asked of the world (Raycast, Linecast, SphereCast) and suspension rays cast by
// the wheels since the last reset: cheap counters for benchmarks.
uint64_t castCount();
uint64_t wheelRayCount();
// Static colliders gone from the game but not yet from Bullet: they leave a share a step
// (kLeavingPerStep of boxes and posts; a triangle mesh counts one per hundred of its
// triangles), out of every cast and report from the start.
size_t collidersLeaving();
inline constexpr size_t kLeavingPerStep = 1000;

// Wheeled bodies far from every point of interest (the player's vehicle) cast their
// suspension rays only every kFarCastInterval steps and, in between, meet the ground
// plane their last ray found; the tyres are solved every step as near ones are.
// Points are given for the coming step only (a vehicle gives its own before each step);
// with none given, every body is near.
inline constexpr float kDefaultFarDistance = 150.f;  // m
inline constexpr int kFarCastInterval = 4;
void keepDetailNear(const Vector3& point);
// Bodies beyond this distance of every point are far; infinity turns far bodies off.
// A distance that is not a number or not positive is refused with a warning.
void setFarDistance(float metres);
float farDistance();
}  // namespace Physics

// Something that wants to act right before each world step (after every FixedUpdate),
// such as a vehicle turning its inputs into wheel torques.
class PhysicsStepListener {
public:
    virtual ~PhysicsStepListener() = default;
    virtual void prePhysicsStep(float dt) = 0;
    virtual void postPhysicsStep(float /*dt*/) {}
};
void addStepListener(PhysicsStepListener* l);
void removeStepListener(PhysicsStepListener* l);

}  // namespace lj
