/*
 * Drives this object's transform through one of four camera modes, handing it the target and an
 * offset each frame. Writing the mode field only requests a change: LateUpdate compares it with
 * the previous mode and does the hand-over there. The target works the same way, looked up in
 * Update and compared in LateUpdate, where view settings and centre of mass are read again before
 * the active mode runs.
 */
#include "camera/CameraController.h"

#include "platform/input/Input.h"
#include "vehicle/VehicleManager.h"

using namespace lj;

namespace {
constexpr int kModeCount = 4;
}

CameraMode& CameraController::modeObject(ModeEnum m) {
    switch (m) {
        case ModeEnum::Driver: return Driver;
        case ModeEnum::Follow: return Follow;
        case ModeEnum::Orbit: return Orbit;
        case ModeEnum::Cinematic: return Cinematic;
    }
    return Follow;  // a value written from outside the four: treated as the chase view
}

Transform* CameraController::targetTransform() const {
    GameObject* t = target.get();
    return t ? &t->transform() : nullptr;
}

void CameraController::showDriverGroups(bool show) {
    if (GameObject* s = Spion.get()) s->SetActive(show);
    if (GameObject* l = CameraLooks.get()) l->SetActive(show);
}

void CameraController::NextCameraMode() {
    if (!isActiveAndEnabled()) return;
    int next = static_cast<int>(mode) + 1;
    // Wraps past the last mode, 3 + 1 = 4 becoming 0; the negative test also brings a stray value
    // below the range back to 0.
    if (next >= kModeCount || next < 0) next = 0;
    mode = static_cast<ModeEnum>(next);
    showDriverGroups(mode == ModeEnum::Driver);
}

void CameraController::CameraSopir() { mode = ModeEnum::Driver; }
void CameraController::CameraFollow() { mode = ModeEnum::Follow; }
void CameraController::CameraOrbit() {
    mode = ModeEnum::Orbit;
    showDriverGroups(false);
}

void CameraController::ResetCamera() {
    // The transform is set in OnEnable, so a call before that does nothing.
    if (!isActiveAndEnabled() || !m_transform) return;
    modeObject(mode).Reset(*m_transform, targetTransform(), m_targetOffset);
}

void CameraController::SetViewConfig(VehicleManager& vm) {
    Driver.SetViewConfig(vm);
    Follow.SetViewConfig(vm);
    Orbit.SetViewConfig(vm);
    Cinematic.SetViewConfig(vm);
}

void CameraController::AdquireTarget() {
    GameObject* t = target.get();
    if (t)
        if (auto* vm = t->GetComponent<VehicleManager>()) SetViewConfig(*vm);
    Rigidbody* rb = (followCenterOfMass && t) ? t->GetComponent<Rigidbody>() : nullptr;
    // Assigned even when null: a target without a rigidbody then gets a zero offset from
    // ComputeTargetOffset, not the former target's centre of mass.
    m_targetRigidbody = rb;
    if (rb) m_localTargetOffset = rb->centerOfMass();
    ResetCamera();
}

void CameraController::ComputeTargetOffset() {
    GameObject* t = target.get();
    if (followCenterOfMass && m_targetRigidbody && t)
        m_targetOffset = t->transform().TransformDirection(m_localTargetOffset);
    else
        m_targetOffset = Vector3::zero();
}

void CameraController::OnEnable() {
    m_transform = &transform();
    m_cameraModes = {&Driver, &Follow, &Orbit, &Cinematic};
    for (CameraMode* m : m_cameraModes) m->Initialize(*m_transform);
    AdquireTarget();
    ComputeTargetOffset();
    m_prevTarget = target;
    CameraMode& current = modeObject(mode);
    current.OnEnable(*m_transform, targetTransform(), m_targetOffset);
    // AdquireTarget has already reset this mode, but before the offset was computed and the mode
    // enabled, so it is reset again with both in place.
    current.Reset(*m_transform, targetTransform(), m_targetOffset);
    m_prevMode = mode;
}

void CameraController::OnDisable() {
    if (m_transform) modeObject(mode).OnDisable(*m_transform, targetTransform(), m_targetOffset);
}

void CameraController::Start() {
    if (GameObject* p = GameObject::FindWithTag("Player")) target = p;
    Spion = GameObject::FindWithTag("Spion");
    if (GameObject* s = Spion.get()) s->SetActive(false);
}

void CameraController::Update() {
    // Read every frame, so a swapped vehicle is followed at once.
    target = GameObject::FindWithTag("Player");
}

void CameraController::LateUpdate() {
    // Acquiring also resets the camera, so it is done on a change only; every frame it would keep
    // restarting the view.
    if (!(target == m_prevTarget)) {
        AdquireTarget();
        m_prevTarget = target;
    }
    ComputeTargetOffset();
    if (Input::GetKeyDown("c") || Input::GetKeyDown("joystick 1 button 10") || Input::GetKeyDown("joystick 2 button 7"))
        NextCameraMode();
    Transform* t = targetTransform();
    // Comes after the key check, so a press takes effect in the same frame. The old mode is
    // disabled before the new one is enabled, and m_prevMode is updated last because it names the
    // mode to disable.
    if (mode != m_prevMode) {
        modeObject(m_prevMode).OnDisable(*m_transform, t, m_targetOffset);
        CameraMode& next = modeObject(mode);
        next.OnEnable(*m_transform, t, m_targetOffset);
        next.Reset(*m_transform, t, m_targetOffset);
        m_prevMode = mode;
    }
    modeObject(mode).Update(*m_transform, t, m_targetOffset);
}

std::span<const Operation> CameraController::operations() const {
    static const Operation ops[] = {
        operation<&CameraController::NextCameraMode>("NextCameraMode"),
        operation<&CameraController::CameraSopir>("CameraSopir"),
        operation<&CameraController::CameraFollow>("CameraFollow"),
        operation<&CameraController::CameraOrbit>("CameraOrbit"),
        operation<&CameraController::ResetCamera>("ResetCamera"),
    };
    return ops;
}
