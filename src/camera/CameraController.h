#pragma once
// The driving view: one camera rig following the vehicle tagged "Player" in one of four
// modes (driver's seat, chase, touch orbit, trackside), cycled with key C or a pad
// button. Modes change only in the late update, so any number of requests in one frame
// make one switch.
#include "camera/CameraModes.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"

#include <cstdint>
#include <span>
#include <vector>

enum class ModeEnum : int32_t { Driver = 0, Follow = 1, Orbit = 2, Cinematic = 3 };

class CameraController : public lj::Behaviour {
public:
    ModeEnum mode = ModeEnum::Follow;
    lj::Ref<lj::GameObject> target;  // the followed vehicle (its transform)
    bool followCenterOfMass = true;
    CameraAttachTo Driver;
    CameraCinematic Cinematic;
    CameraSmoothFollow Follow;
    CameraMouseOrbit Orbit;
    lj::Ref<lj::GameObject> Spion;        // the rear-view mirror group
    lj::Ref<lj::GameObject> CameraLooks;  // shown only in the driver's view
    bool cameraCollisions = true;
    int collisionMask = lj::Layers::DefaultCastMask;  // every layer but 2
    lj::Transform* m_transform = nullptr;  // the rig's own transform
    ModeEnum m_prevMode = ModeEnum::Follow;
    std::vector<CameraMode*> m_cameraModes;  // indexed by ModeEnum
    lj::Ref<lj::GameObject> m_prevTarget;
    lj::Ref<lj::Rigidbody> m_targetRigidbody;
    lj::Vector3 m_localTargetOffset;
    lj::Vector3 m_targetOffset;

    void NextCameraMode();
    void CameraSopir();
    void CameraFollow();
    void CameraOrbit();
    void ResetCamera();
    void SetViewConfig(VehicleManager& vm);
    void AdquireTarget();
    void ComputeTargetOffset();

    // The mode object of a mode value.
    CameraMode& modeObject(ModeEnum m);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    std::span<const lj::Operation> operations() const override;

private:
    lj::Transform* targetTransform() const;
    void showDriverGroups(bool show);
};
