#pragma once
// The view modes of the vehicle camera rig: plain objects that the rig's controller
// calls (never components). Each gets the rig's transform, the followed vehicle's
// transform (null when there is none) and the aim offset in world space.
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/physics/VehiclePhysics.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

#include <vector>

class VehicleManager;
class CameraController;

// The trip controller as the cinematic mode sees it: the component given is read only for
// its current marker group (its CinematicParent field), so the camera needs no trip
// header. Reads empty until one is given and once that component is gone.
class CinematicGroupSource {
public:
    CinematicGroupSource() = default;
    template <class Owner>
        requires requires(Owner& o) { o.CinematicParent.get(); }
    CinematicGroupSource(Owner* owner)
        : owner_(owner), read_([](lj::Object& o) -> lj::GameObject* { return static_cast<Owner&>(o).CinematicParent.get(); }) {}
    template <class Owner>
        requires requires(Owner& o) { o.CinematicParent.get(); }
    CinematicGroupSource(Owner& owner) : CinematicGroupSource(&owner) {}

    explicit operator bool() const { return owner_.get() != nullptr; }
    lj::GameObject* group() const {
        lj::Object* o = owner_.get();
        return o && read_ ? read_(*o) : nullptr;
    }

private:
    lj::Ref<lj::Object> owner_;
    lj::GameObject* (*read_)(lj::Object&) = nullptr;
};

class CameraMode {
public:
    virtual ~CameraMode() = default;
    virtual void SetViewConfig(VehicleManager&) {}
    virtual void Initialize(lj::Transform&) {}
    virtual void OnEnable(lj::Transform&, lj::Transform*, const lj::Vector3&) {}
    virtual void Reset(lj::Transform&, lj::Transform*, const lj::Vector3&) {}
    virtual void Update(lj::Transform&, lj::Transform*, const lj::Vector3&) {}
    virtual void OnDisable(lj::Transform&, lj::Transform*, const lj::Vector3&) {}
};

// The driver's seat: the rig sits exactly on the vehicle's view point.
class CameraAttachTo : public CameraMode {
public:
    lj::Ref<lj::GameObject> attachTarget;  // the seat anchor (its transform)
    lj::Ref<lj::Camera> m_camera;

    static constexpr float kFieldOfView = 75.f;  // vertical, up to a 16:9 screen

    // The vertical field of view for a screen of this aspect: 75 degrees up to 16:9; wider
    // screens keep 16:9's horizontal angle, so the cab fills them instead of showing the
    // edges of its sides.
    static float FieldOfViewFor(float aspect);

    void SetViewConfig(VehicleManager& vm) override;
    void Initialize(lj::Transform& rig) override;
    void Update(lj::Transform& rig, lj::Transform* target, const lj::Vector3& offset) override;
};

// Where a camera that wants to stand at `wanted`, looking at `aim`, may stand: pulled in
// toward the aim in front of the first solid between them, so that no wall or trunk
// comes between the camera and the vehicle and the lens never ends inside one. A sphere
// of `radius` (the near plane's half-diagonal) is swept; triggers and every collider of
// `ignore` (the followed vehicle) are not solids.
lj::Vector3 ClearViewPosition(const lj::Vector3& aim, const lj::Vector3& wanted, float radius, const lj::Rigidbody* ignore,
                              int layerMask);
// The sphere that holds a camera's near plane.
float NearPlaneRadius(const lj::Camera& cam);

// The chase view: behind the vehicle along its direction of travel, height damped.
class CameraSmoothFollow : public CameraMode {
public:
    float distance = 10.f;
    float height = 5.f;
    float viewHeightRatio = 0.5f;
    float heightDamping = 2.f;    // per frame, clamped to 1: the height follows at once
    float rotationDamping = 3.f;  // per second
    bool followVelocity = true;
    float velocityDamping = 5.f;  // per second
    // The part of the screen the heads-up display leaves open (between its top bar and the
    // dashboard); the vehicle is held at `frameHeight` of its height from its bottom, a
    // little low so that more of the road ahead shows. Unset: the look point is centred.
    lj::Ref<lj::RectTransform> frame;
    float frameHeight = 0.4f;
    float frameReach = 1.3f;     // the distance's factor while framing
    float horizonAtMost = 0.4f;  // the highest the tilt may lift the horizon (of the half-height)
    lj::Ref<lj::Camera> m_camera;
    lj::Ref<CameraController> controller;  // its collision switch, mask and the followed body
    lj::Vector3 m_smoothLastPos;
    lj::Vector3 m_smoothVelocity;
    float m_smoothTargetAngle = 0.f;  // degrees

    void SetViewConfig(VehicleManager& vm) override;
    void Initialize(lj::Transform& rig) override;
    void Reset(lj::Transform& rig, lj::Transform* target, const lj::Vector3& offset) override;
    void Update(lj::Transform& rig, lj::Transform* target, const lj::Vector3& offset) override;
};

// The orbit view: one finger turns round the vehicle, two fingers pinch the distance.
class CameraMouseOrbit : public CameraMode {
public:
    lj::Ref<CameraController> controller;
    float distance = 10.f;  // wanted distance
    bool doOrbit = false;
    lj::Ref<lj::VehiclePhysics> m_vehicle;
    lj::Ref<lj::Camera> m_camera;
    float distanceMin = 3.f;
    float distanceMax = 50.f;
    float rotationYAxis = 0.f;  // yaw, degrees
    float rotationXAxis = 0.f;  // pitch, degrees
    float m_orbitDistance = 10.f;
    lj::Quaternion rotation;
    float velocityX = 0.f;  // degrees per frame
    float velocityY = 0.f;
    lj::Ref<lj::EventSystem> eventSystem;
    bool uiBlocking = false;

    static constexpr float kPitchMin = 2.f;
    static constexpr float kPitchMax = 80.f;

    void SetViewConfig(VehicleManager& vm) override;
    void Initialize(lj::Transform& rig) override;
    void Reset(lj::Transform& rig, lj::Transform* target, const lj::Vector3& offset) override;
    void Update(lj::Transform& rig, lj::Transform* target, const lj::Vector3& offset) override;
};

// The filming points of a marker group: its active descendants in hierarchy order.
std::vector<lj::Ref<lj::GameObject>> CollectCameraPositions(lj::GameObject* group);
// The point nearest to `p` (strictly nearer wins, so the first of equals is kept);
// `previous` when the list holds no live point.
lj::GameObject* ClosestCameraPosition(const std::vector<lj::Ref<lj::GameObject>>& points, const lj::Vector3& p,
                                      lj::GameObject* previous);

// The trackside view as the rig's fourth mode.
class CameraCinematic : public CameraMode {
public:
    lj::Ref<lj::Camera> m_camera;
    CinematicGroupSource gameManager;          // the trip controller: its CinematicParent is the marker group
    lj::Ref<lj::GameObject> CinematicParent;   // the group used at the last activation
    std::vector<lj::Ref<lj::GameObject>> cameraPositions;
    lj::Ref<lj::GameObject> closestPosition;

    // The field of view wanted at a distance d from the point: 40 degrees within 70 m.
    static float WantedFieldOfView(float d);
    lj::GameObject* GetClosestCameraPosition(const lj::Vector3& targetPosition);

    void Initialize(lj::Transform& rig) override;
    void OnEnable(lj::Transform& rig, lj::Transform* target, const lj::Vector3& offset) override;
    void Update(lj::Transform& rig, lj::Transform* target, const lj::Vector3& offset) override;
};
