#pragma once
// The player's controls turned into the four inputs of the vehicle physics component,
// once per physics step: steering from the touch-control rig (or, in tilt mode, from the
// virtual "Horizontal" axis that this component writes from the accelerometer), the pedal
// axis "Vertical" read as drive, brake or reverse by the present speed, and "Jump" as the
// handbrake.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/input/VirtualInput.h"
#include "platform/math/Math.h"
#include "platform/physics/VehiclePhysics.h"

#include <memory>

class VehiclelInput : public lj::Behaviour {
public:
    // Receives the inputs; when empty, the physics component of this object is taken
    // when the component is enabled.
    lj::Ref<lj::VehiclePhysics> target;
    // The virtual "Horizontal" axis this component owns while enabled (tilt steering).
    std::shared_ptr<lj::VirtualAxis> m_SteerAxis;
    bool Tilt = false;  // decided on the first frame from the stored control mode
    float steerInput = 0.f;      // -1..1
    float handbrakeInput = 0.f;  // 0..1
    float forwardInput = 0.f;    // 0..1
    float reverseInput = 0.f;    // 0..1

    // Speed and pedal threshold between standing, driving and reversing.
    static constexpr float kThreshold = 0.1f;

    // Steering from an accelerometer reading: -1..1, 0 without a reading.
    static float TiltSteering(const lj::Vector3& acceleration);
    // Throttle and brake for the pedals at a signed speed (m/s).
    struct Pedals {
        float throttle = 0.f;
        float brake = 0.f;
    };
    static Pedals ChoosePedals(float speed, float forward, float reverse);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    bool ownsAxis_ = false;
};
