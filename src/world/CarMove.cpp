/*
 * Drives a four-wheeled traffic car from single calls to Move, which limits the inputs, steers the
 * front pair and then runs the private steps in a fixed order on the wheels and the body. The
 * steps share the gear, the last heading and a torque budget: traction control sets the budget at
 * the end of one call and the drive spends it in the next. Wheels go by index, 0 and 1 in front, 2
 * and 3 behind. OnEnable has to run before Move, since it finds the body that the speed, the
 * steering help and the down-force rely on.
 */
#include "world/CarMove.h"

#include "world/CarWheels.h"

#include <algorithm>
#include <cmath>

namespace lj {
namespace {
// NaN fails both comparisons of a plain clamp and could pass through it into the physics. Infinity
// becomes 0 as well, so it means no input rather than full input.
float finiteOr0(float v) { return std::isfinite(v) ? v : 0.f; }
}  // namespace

void CarMove::Awake() { currentTorque_ = fullTorqueOverAllWheels; }

void CarMove::OnEnable() {
    body_ = GetComponent<Rigidbody>();
    if (wheelColliders.empty())
        if (CarWheels* cw = GetComponent<CarWheels>()) wheelColliders = cw->WheelColliders;
    // A pooled car may come back with another heading; a small difference from the old yaw would
    // otherwise count as a turn.
    haveYaw_ = false;
}

float CarMove::CurrentSpeed() const {
    Rigidbody* rb = body_.get();
    return rb ? rb->velocity().magnitude() * unitsPerMs() : 0.f;
}

void CarMove::Move(float accel, float footbrake, float handbrake, float steering) {
    steering = Mathf::Clamp(finiteOr0(steering), -1.f, 1.f);
    accelInput_ = accel = Mathf::Clamp(finiteOr0(accel), 0.f, 1.f);
    // The foot brake comes in as -1..0 and is kept as 0..1, so a positive value means no brake.
    footbrake = Mathf::Clamp(finiteOr0(footbrake), -1.f, 0.f);
    brakeInput_ = -footbrake;
    handbrake = Mathf::Clamp(finiteOr0(handbrake), 0.f, 1.f);

    steerAngle_ = steering * maximumSteerAngle;
    for (size_t i = 0; i < 2; ++i)
        if (WheelCollider* w = wheel(i)) w->steerAngle = steerAngle_;

    steerHelp();
    applyDrive(accel, brakeInput_);
    capSpeed();
    // This has to follow applyDrive, which writes the brake torque of all four wheels and would
    // wipe out the handbrake.
    if (handbrake > 0.f)
        for (size_t i = 2; i < 4; ++i)
            if (WheelCollider* w = wheel(i)) w->brakeTorque = handbrake * maxHandbrakeTorque;
    calculateRevs();
    if (Rigidbody* rb = body_.get()) rb->AddForce(-transform().up() * (downforce * rb->velocity().magnitude()));
    tractionControlStep();
}

void CarMove::steerHelp() {
    Rigidbody* rb = body_.get();
    if (!rb) return;
    for (size_t i = 0; i < wheelColliders.size(); ++i) {
        WheelCollider* w = wheel(i);
        if (!w || !w->isGrounded()) return;  // no help in the air
    }
    float yaw = transform().eulerAngles().y;
    // Turns the velocity with part of the car's own turn since the last call.
    if (haveYaw_ && std::fabs(Mathf::DeltaAngle(oldYaw_, yaw)) < 10.f) {
        // With steerHelper at 0.5, a car that turned 4 degrees since the last call has its
        // velocity turned by 2.
        float turn = Mathf::DeltaAngle(oldYaw_, yaw) * steerHelper;
        rb->setVelocity(Quaternion::AngleAxis(turn, Vector3::up()) * rb->velocity());
    }
    oldYaw_ = yaw;
    haveYaw_ = true;
}

void CarMove::applyDrive(float accel, float footbrake) {
    float thrust;
    switch (carDriveType) {
        case CarDriveType::FourWheelDrive:
            thrust = accel * (currentTorque_ / 4.f);
            for (size_t i = 0; i < 4; ++i)
                if (WheelCollider* w = wheel(i)) w->motorTorque = thrust;
            break;
        case CarDriveType::FrontWheelDrive:
            thrust = accel * (currentTorque_ / 2.f);
            for (size_t i = 0; i < 4; ++i)
                if (WheelCollider* w = wheel(i)) w->motorTorque = i < 2 ? thrust : 0.f;
            break;
        case CarDriveType::RearWheelDrive:
            thrust = accel * (currentTorque_ / 2.f);
            for (size_t i = 0; i < 4; ++i)
                if (WheelCollider* w = wheel(i)) w->motorTorque = i >= 2 ? thrust : 0.f;
            break;
    }
    Rigidbody* rb = body_.get();
    Vector3 v = rb ? rb->velocity() : Vector3::zero();
    bool goingForward = CurrentSpeed() > 5.f && Vector3::Angle(transform().forward(), v) < 50.f;
    for (size_t i = 0; i < 4; ++i) {
        WheelCollider* w = wheel(i);
        if (!w) continue;
        if (goingForward) {
            w->brakeTorque = brakeTorque * footbrake;
        } else {
            // Slow or rolling back: the brake pedal drives backwards.
            w->brakeTorque = 0.f;
            // Replaces the thrust set above on all four wheels, whatever the drive type, so here
            // the brake wins over the throttle.
            if (footbrake > 0.f) w->motorTorque = -reverseTorque * footbrake;
        }
    }
}

void CarMove::capSpeed() {
    Rigidbody* rb = body_.get();
    if (!rb || !(topspeed > 0.f)) return;
    Vector3 v = rb->velocity();
    // 60 km/h becomes 60 / 3.6, about 16.7 m/s.
    float limit = topspeed / unitsPerMs();
    if (v.magnitude() > limit) rb->setVelocity(v.normalized() * limit);
}

void CarMove::calculateRevs() {
    float f = topspeed > 0.f ? std::fabs(CurrentSpeed() / topspeed) : 0.f;
    float up = (1.f / NoOfGears) * static_cast<float>(gear_ + 1);
    float down = (1.f / NoOfGears) * static_cast<float>(gear_);
    if (gear_ > 0 && f < down) --gear_;
    if (f > up && gear_ < NoOfGears - 1) ++gear_;
    float gearRange = 1.f / NoOfGears;
    // At half the top speed in gear 2 this is (0.5 - 0.4) / 0.2 = 0.5. With revRangeBoundary 1,
    // low is 1 - 0.6 * 0.6 = 0.64 and the revs come to 0.82.
    float inGear = Mathf::Clamp01((f - gearRange * static_cast<float>(gear_)) / gearRange);
    // Each gear starts a little higher in the range, as a real engine's revs do.
    float low = Mathf::Lerp(0.f, revRangeBoundary, (1.f - (1.f - static_cast<float>(gear_) / NoOfGears) *
                                                              (1.f - static_cast<float>(gear_) / NoOfGears)));
    revs_ = Mathf::Lerp(low, 1.f, inGear);
}

void CarMove::tractionControlStep() {
    auto adjust = [this](WheelCollider* w) {
        if (!w) return;
        WheelHit hit;
        // A wheel in the air has no slip to judge and leaves the torque as it is.
        if (!w->GetGroundHit(hit)) return;
        if (hit.forwardSlip >= slipLimit && currentTorque_ >= 0.f) {
            currentTorque_ -= 10.f * tractionControl;
        } else {
            currentTorque_ += 10.f * tractionControl;
            if (currentTorque_ > fullTorqueOverAllWheels) currentTorque_ = fullTorqueOverAllWheels;
        }
    };
    if (tractionControl <= 0.f) {
        currentTorque_ = fullTorqueOverAllWheels;
        return;
    }
    switch (carDriveType) {
        case CarDriveType::FourWheelDrive:
            for (size_t i = 0; i < 4; ++i) adjust(wheel(i));
            break;
        case CarDriveType::RearWheelDrive:
            adjust(wheel(2));
            adjust(wheel(3));
            break;
        case CarDriveType::FrontWheelDrive:
            adjust(wheel(0));
            adjust(wheel(1));
            break;
    }
}

}  // namespace lj
