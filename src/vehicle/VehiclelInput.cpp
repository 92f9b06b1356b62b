/*
 * Turns the steering, pedal and handbrake axes into the four inputs of the vehicle physics. Update
 * writes the tilt to the steering axis each frame; FixedUpdate reads the axes, forces them into
 * range and lets ChoosePedals decide what the pedal means at the current speed.
 */
#include "vehicle/VehiclelInput.h"

#include "common/Keys.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/store/PersistentStore.h"

#include <cmath>

using namespace lj;

namespace {
constexpr std::string_view kHorizontal = "Horizontal";
constexpr std::string_view kVertical = "Vertical";
constexpr std::string_view kJump = "Jump";
constexpr std::string_view kTiltMode = "Tilt";

float clampOr0(float v, float lo, float hi) { return std::isfinite(v) ? Mathf::Clamp(v, lo, hi) : 0.f; }
}  // namespace

// Takes the angle of the acceleration in the x-y plane, with 90 degrees as centre: (0, -1) gives
// 0, (0.5, -0.87) gives 120 degrees and so 0.33, and (1, 0) gives 1. A near-zero or non-finite
// reading counts as centre.
float VehiclelInput::TiltSteering(const Vector3& a) {
    float angle = 90.f;
    if (a.sqrMagnitude() >= 1e-10f && a.isFinite()) angle = std::atan2(a.x, -a.y) * Mathf::Rad2Deg + 90.f;
    return Mathf::Clamp01(angle / 180.f) * 2.f - 1.f;
}

VehiclelInput::Pedals VehiclelInput::ChoosePedals(float v, float forward, float reverse) {
    if (v > kThreshold) return {forward, reverse};
    if (reverse > kThreshold) return {-reverse, 0.f};
    if (forward > kThreshold && v < -kThreshold) return {0.f, forward};
    if (forward > kThreshold) return {forward, 0.f};
    return {0.f, 0.f};
}

void VehiclelInput::OnEnable() {
    if (!target) target = GetComponent<VehiclePhysics>();
    m_SteerAxis = std::make_shared<VirtualAxis>(std::string(kHorizontal), true);
    // Another owner (an earlier vehicle that is still enabled) keeps its axis; ours then
    // stays unregistered and tilt writes go to the one that is.
    ownsAxis_ = !VirtualInput::AxisExists(kHorizontal) && VirtualInput::RegisterVirtualAxis(m_SteerAxis);
    if (!ownsAxis_) {
        Debug::LogWarning("VehiclelInput: a virtual \"Horizontal\" axis is already registered; tilt steering writes to it");
        m_SteerAxis = VirtualInput::axes().VirtualAxisReference(kHorizontal);
    }
}

void VehiclelInput::OnDisable() {
    // Only an axis registered here is removed, so another vehicle keeps its own.
    if (ownsAxis_) VirtualInput::UnRegisterVirtualAxis(kHorizontal);
    ownsAxis_ = false;
}

void VehiclelInput::Start() { Tilt = PersistentStore::GetString(Keys::Setir) == kTiltMode; }

void VehiclelInput::Update() {
    if (!Tilt || !m_SteerAxis) return;
    m_SteerAxis->Update(TiltSteering(Input::acceleration()));
}

void VehiclelInput::FixedUpdate() {
    VehiclePhysics* vp = target.get();
    if (!vp) return;
    const bool tilt = PersistentStore::GetString(Keys::Setir) == kTiltMode;
    const float steer = tilt ? VirtualInput::GetAxis(kHorizontal) : TouchControlRig::GetAxis(kHorizontal);
    steerInput = clampOr0(steer, -1.f, 1.f);
    handbrakeInput = clampOr0(VirtualInput::GetAxis(kJump), 0.f, 1.f);
    const float pedal = VirtualInput::GetAxis(kVertical);
    forwardInput = clampOr0(pedal, 0.f, 1.f);
    reverseInput = clampOr0(-pedal, 0.f, 1.f);
    const Pedals p = ChoosePedals(vp->speed(), forwardInput, reverseInput);
    vp->SetInputs(steerInput, p.throttle, p.brake, handbrakeInput);
}
