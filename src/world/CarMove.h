#pragma once
// The wheel drive of a traffic car: Move(accel, footbrake, handbrake, steering) turns the
// front wheels, shares the drive torque by drive type, brakes, caps the speed, and keeps
// simulated revs and gear, down-force and traction control.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

#include <vector>

namespace lj {

enum class CarDriveType { FrontWheelDrive, RearWheelDrive, FourWheelDrive };
enum class SpeedType { MPH, KPH };

class CarMove : public Behaviour {
public:
    CarDriveType carDriveType = CarDriveType::FourWheelDrive;
    // Front left, front right, rear left, rear right; taken from CarWheels when empty.
    std::vector<Ref<WheelCollider>> wheelColliders;
    float maximumSteerAngle = 25.f;         // degrees
    float steerHelper = 0.644f;             // 0: plain physics, 1: the velocity turns with the car
    float tractionControl = 1.f;            // 0..1
    float fullTorqueOverAllWheels = 2200.f; // N·m
    float reverseTorque = 800.f;            // N·m
    float maxHandbrakeTorque = 6000.f;      // N·m per rear wheel
    float downforce = 100.f;                // N per m/s
    SpeedType speedType = SpeedType::KPH;
    float topspeed = 60.f;                  // in speedType units
    static constexpr int NoOfGears = 5;
    float revRangeBoundary = 1.f;
    float slipLimit = 1.5f;                 // m/s of wheel slip before traction control cuts in
    float brakeTorque = 3000.f;             // N·m per wheel at full foot brake

    void Move(float accel, float footbrake, float handbrake, float steering);

    float BrakeInput() const { return brakeInput_; }
    float AccelInput() const { return accelInput_; }
    float CurrentSteerAngle() const { return steerAngle_; }
    float CurrentSpeed() const;  // in speedType units
    float MaxSpeed() const { return topspeed; }
    float Revs() const { return revs_; }
    int gear() const { return gear_; }

    unsigned callbacks() const override { return 0; }
    void Awake() override;
    void OnEnable() override;

private:
    void applyDrive(float accel, float footbrake);
    void capSpeed();
    void steerHelp();
    void tractionControlStep();
    void calculateRevs();
    WheelCollider* wheel(size_t i) const { return i < wheelColliders.size() ? wheelColliders[i].get() : nullptr; }
    float unitsPerMs() const { return speedType == SpeedType::KPH ? 3.6f : 2.23693629f; }

    Ref<Rigidbody> body_;
    float currentTorque_ = 0.f;
    float brakeInput_ = 0.f, accelInput_ = 0.f, steerAngle_ = 0.f;
    float revs_ = 0.f;
    int gear_ = 0;
    float oldYaw_ = 0.f;
    bool haveYaw_ = false;
};

}  // namespace lj
