#pragma once
// The vehicle physics component of a drivable vehicle: turns steering, throttle, brake
// and handbrake into wheel steer angles and torques every physics step, and reports
// speed, steering, per-wheel readings and impacts. The wheels are WheelColliders on
// child objects; the body is the Rigidbody of the same object. Tuning is plain data.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/physics/Physics.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lj {

struct TorquePoint {
    float rpm = 0.f;
    float torque = 0.f;  // N·m
};

// Everything that makes one vehicle drive as it does. Defaults: a 12 t intercity bus.
struct VehicleTuning {
    // Body.
    float mass = 12000.f;                   // kg
    Vector3 bodySize{2.5f, 2.6f, 12.f};     // m, the box of the body
    Vector3 bodyCenter{0.f, 2.05f, 0.3f};   // centre of that box in the vehicle's space
    Vector3 centerOfMass{0.f, 1.15f, 0.1f};
    // Wheels: two axles, or three with a second rear axle behind the first (a tandem
    // when it is driven too, a tag axle when it only carries and perhaps steers).
    float frontAxleZ = 3.3f;
    float rearAxleZ = -2.9f;                // wheelbase 6.2 m
    int axles = 2;                          // 2 or 3
    float thirdAxleZ = -4.3f;               // behind rearAxleZ; only with three axles
    bool thirdAxleDriven = false;
    bool thirdAxleSteered = false;          // a steered tag axle turns against the front
    float track = 2.05f;
    float wheelRadius = 0.52f;
    float wheelMass = 90.f;
    float mountHeight = 0.85f;              // suspension top above the vehicle's origin
    float suspensionTravel = 0.42f;
    float springFront = 190000.f, springRear = 240000.f;   // N/m
    float damperFront = 20000.f, damperRear = 24000.f;     // N·s/m
    float antiRoll = 40000.f;               // N/m per axle
    float grip = 1.f;
    float rollInfluence = 0.5f;
    // Drivetrain: rear-wheel drive, automatic gearbox.
    std::vector<TorquePoint> torqueCurve{{600.f, 700.f}, {1000.f, 1150.f}, {1300.f, 1250.f},
                                         {1700.f, 1200.f}, {2100.f, 950.f}, {2400.f, 0.f}};
    std::vector<float> gearRatios{4.6f, 2.9f, 1.9f, 1.35f, 1.f, 0.78f};
    float reverseRatio = 4.6f;
    float finalDrive = 4.1f;
    float efficiency = 0.85f;
    float idleRpm = 650.f;
    float shiftUpRpm = 1900.f;
    float shiftDownRpm = 1000.f;
    float topSpeed = 27.8f;                 // m/s (100 km/h)
    float reverseTopSpeed = 5.5f;           // m/s
    float dragCoefficient = 3.4f;           // N per (m/s)²
    // Brakes.
    float brakeTorque = 31000.f;            // N·m over all wheels at full pedal
    float brakeBiasFront = 0.55f;
    float handbrakeTorque = 25000.f;        // N·m per rear wheel
    // Steering: the lock narrows with speed.
    float maxSteerAngle = 38.f;             // degrees at standstill
    float highSpeedSteerAngle = 8.f;        // degrees at steerFadeSpeed and above
    float steerFadeSpeed = 24.f;            // m/s
    float steerRate = 80.f;                 // degrees per second at the wheels
};

// Reads tuning from a JSON object whose keys are the field names above (vectors as
// [x, y, z], the torque curve as [[rpm, N·m], ...]); missing keys keep what `out` had.
// Text that is not a JSON object, or a value of the wrong kind, is logged once and
// leaves `out` unchanged (false). The result is sanitised.
bool LoadVehicleTuning(std::string_view json, VehicleTuning& out, std::string_view what = "vehicle");
// Brings every value into a range the simulation can take; false (with one warning
// naming the fields) when something had to change.
bool SanitizeTuning(VehicleTuning& t, std::string_view what = "vehicle");

struct VehicleImpact {
    Vector3 localPosition;
    Vector3 localVelocity;
    bool hard = true;
};

class VehiclePhysics : public Component, public PhysicsStepListener {
public:
    struct Wheel {
        Ref<WheelCollider> collider;
        bool steer = false;
        bool drive = false;
        bool handbrake = false;
        bool rearSteer = false;  // steers against the front wheels and brakes as a rear one
    };

    VehicleTuning tuning;
    // Filled from the child wheel colliders when enabled with an empty list: wheels in
    // front of the centre steer, the others drive and take the handbrake.
    std::vector<Wheel> wheels;
    bool processContacts = false;   // impacts are reported only when set
    bool extendedTyreData = false;  // combined slip is computed only when set
    float minImpactSpeed = 1.f;     // m/s of approach
    float impactInterval = 0.5f;    // s between two impact reports

    // Builds a vehicle on `root`: rigid body, body box, four or six wheels and this component.
    static VehiclePhysics& Build(GameObject& root, const VehicleTuning& tuning = {});

    // Inputs, taken at the next physics step. Out-of-range values are clamped; a value
    // that is not a number is refused with one warning and counts as 0.
    void SetInputs(float steering, float throttle, float brake, float handbrake);
    void setSteerInput(float v);
    void setThrottleInput(float v);
    void setBrakeInput(float v);
    void setHandbrakeInput(float v);
    float steerInput() const { return steer_; }
    float throttleInput() const { return throttle_; }
    float brakeInput() const { return brake_; }
    float handbrakeInput() const { return handbrake_; }

    // Readings.
    float speed() const { return speed_; }  // signed, along the vehicle's forward, m/s
    float steerAngle() const;                // present, degrees, average of the steered wheels
    float maxSteerAngle() const { return tuning.maxSteerAngle; }
    int gear() const { return gear_; }
    float engineRpm() const { return engineRpm_; }
    int wheelCount() const { return static_cast<int>(wheels.size()); }
    bool wheelDriven(int i) const;
    float wheelAngularVelocity(int i) const;  // rad/s
    float wheelCombinedSlip(int i) const;     // m/s; 0 without extendedTyreData
    GroundHardness wheelGround(int i) const;
    bool wheelGrounded(int i) const;
    Rigidbody* body() const { return body_.get(); }

    // Impact notification.
    int addImpactListener(std::function<void(const VehicleImpact&)> f);
    void removeImpactListener(int id);

    // Casts that ignore this vehicle's own colliders.
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                    float maxDistance, int layerMask = Layers::DefaultCastMask) const;
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                 int layerMask = Layers::DefaultCastMask) const;

    unsigned callbacks() const override { return 0; }
    void OnEnable() override;
    void OnDisable() override;
    void prePhysicsStep(float dt) override;
    void postPhysicsStep(float dt) override;

private:
    const Wheel* wheelAt(int i) const;
    float clean(float v, float lo, float hi);
    void onContact(const ContactReport& c);
    float curveTorque(float rpm) const;

    Ref<Rigidbody> body_;
    float steer_ = 0.f, throttle_ = 0.f, brake_ = 0.f, handbrake_ = 0.f;
    float speed_ = 0.f;
    float steerNow_ = 0.f;
    int gear_ = 0;
    float engineRpm_ = 0.f;
    float shiftTimer_ = 0.f;
    float impactTimer_ = 0.f;
    bool warned_ = false;
    bool contactsInstalled_ = false;
    int nextListener_ = 1;
    std::vector<std::pair<int, std::function<void(const VehicleImpact&)>>> listeners_;
};

}  // namespace lj
