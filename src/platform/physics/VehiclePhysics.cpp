/*
 * Turns a vehicle tuning into a rigid body with wheel colliders and drives it from the stored
 * inputs. A tuning read from JSON is merged into a copy and repaired before the caller sees it,
 * and Build repairs its own copy again before making the objects. Before each physics step the
 * component writes steering angles, motor and brake torques and extra loads into the wheel
 * colliders; the wheel speeds and compressions they report choose the gear and the anti-roll load
 * of the next step. Springs, grip, radius and travel are copied to the wheels once in Build, while
 * steering, engine, brake and drag values are read from the tuning at each step. Contacts take a
 * separate path, through a rate limit to the impact listeners.
 */
#include "platform/physics/VehiclePhysics.h"

#include "platform/core/DataField.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace lj {

namespace {

// Repairs one field at a time and gathers the names of those it changed for a single warning. A
// vector's components share a name, so bodySize can be listed up to three times.
struct FieldFix {
    std::string names;
    void fix(float& v, float lo, float hi, float fallback, const char* name) {
        // Infinity takes the fallback just as NaN does, not the nearer limit; only finite values
        // are clamped. A NaN also differs from every n, so the test below counts it as changed.
        float n = std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
        if (n != v) {
            v = n;
            if (!names.empty()) names += ", ";
            names += name;
        }
    }
};

}  // namespace

// Brings each number into the range the simulation accepts, in place, and returns true only if
// nothing had to change. The order matters: several limits are computed from fields repaired
// earlier in the function.
bool SanitizeTuning(VehicleTuning& t, std::string_view what) {
    VehicleTuning d;
    FieldFix f;
    f.fix(t.mass, 100.f, 100000.f, d.mass, "mass");
    for (float* v : {&t.bodySize.x, &t.bodySize.y, &t.bodySize.z}) f.fix(*v, 0.2f, 40.f, 2.f, "bodySize");
    for (float* v : {&t.bodyCenter.x, &t.bodyCenter.y, &t.bodyCenter.z}) f.fix(*v, -20.f, 20.f, 0.f, "bodyCenter");
    for (float* v : {&t.centerOfMass.x, &t.centerOfMass.y, &t.centerOfMass.z}) f.fix(*v, -20.f, 20.f, 0.f, "centerOfMass");
    f.fix(t.frontAxleZ, -20.f, 20.f, d.frontAxleZ, "frontAxleZ");
    // frontAxleZ must already be repaired, since it sets the limit here: with the front axle at 3,
    // a rear axle at 2.8 is moved to 2.5.
    f.fix(t.rearAxleZ, -20.f, t.frontAxleZ - 0.5f, t.frontAxleZ - 0.5f, "rearAxleZ");
    if (t.axles != 2 && t.axles != 3) {
        t.axles = std::clamp(t.axles, 2, 3);
        f.names += f.names.empty() ? "axles" : ", axles";
    }
    // Measured from the repaired rear axle: with that at -2, a third axle at -2.2 moves to -2.5,
    // and one that is not finite goes to -3.3. This runs for two-axle tunings too, so an odd value
    // there is still reported.
    f.fix(t.thirdAxleZ, -20.f, t.rearAxleZ - 0.5f, t.rearAxleZ - 1.3f, "thirdAxleZ");
    f.fix(t.track, 0.3f, 5.f, d.track, "track");
    f.fix(t.wheelRadius, 0.1f, 2.f, d.wheelRadius, "wheelRadius");
    f.fix(t.wheelMass, 1.f, 1000.f, d.wheelMass, "wheelMass");
    f.fix(t.mountHeight, -5.f, 5.f, d.mountHeight, "mountHeight");
    f.fix(t.suspensionTravel, 0.01f, 2.f, d.suspensionTravel, "suspensionTravel");
    f.fix(t.springFront, 100.f, 1e7f, d.springFront, "springFront");
    f.fix(t.springRear, 100.f, 1e7f, d.springRear, "springRear");
    f.fix(t.damperFront, 0.f, 1e6f, d.damperFront, "damperFront");
    f.fix(t.damperRear, 0.f, 1e6f, d.damperRear, "damperRear");
    f.fix(t.antiRoll, 0.f, 1e7f, d.antiRoll, "antiRoll");
    f.fix(t.grip, 0.f, 5.f, d.grip, "grip");
    f.fix(t.rollInfluence, 0.f, 1.f, d.rollInfluence, "rollInfluence");
    // The points are made finite before the sort below, because a NaN rpm would break the strict
    // ordering std::sort requires.
    for (TorquePoint& p : t.torqueCurve) {
        f.fix(p.rpm, 0.f, 20000.f, 0.f, "torqueCurve");
        f.fix(p.torque, 0.f, 100000.f, 0.f, "torqueCurve");
    }
    // curveTorque walks the points upwards and stops at the first one that reaches the asked rpm,
    // so they have to be in rising order. Testing first keeps an already ordered curve out of the
    // warning.
    if (!std::is_sorted(t.torqueCurve.begin(), t.torqueCurve.end(),
                        [](const TorquePoint& a, const TorquePoint& b) { return a.rpm < b.rpm; })) {
        std::sort(t.torqueCurve.begin(), t.torqueCurve.end(),
                  [](const TorquePoint& a, const TorquePoint& b) { return a.rpm < b.rpm; });
        f.names += f.names.empty() ? "torqueCurve order" : ", torqueCurve order";
    }
    // The first sixteen ratios are kept. An empty list passes, and the drivetrain then has no
    // forward gear to select.
    if (t.gearRatios.size() > 16) {
        t.gearRatios.resize(16);
        f.names += f.names.empty() ? "gearRatios" : ", gearRatios";
    }
    for (float& g : t.gearRatios) f.fix(g, 0.1f, 50.f, 1.f, "gearRatios");
    f.fix(t.reverseRatio, 0.1f, 50.f, d.reverseRatio, "reverseRatio");
    f.fix(t.finalDrive, 0.1f, 50.f, d.finalDrive, "finalDrive");
    f.fix(t.efficiency, 0.f, 1.f, d.efficiency, "efficiency");
    f.fix(t.idleRpm, 0.f, 20000.f, d.idleRpm, "idleRpm");
    f.fix(t.shiftUpRpm, 1.f, 20000.f, d.shiftUpRpm, "shiftUpRpm");
    // Keeps the two shift points apart so that one engine speed cannot ask for both shifts: with
    // shiftUpRpm at 2000, the down shift sits at 1800 at most, and at 1000 if the value was not
    // finite.
    f.fix(t.shiftDownRpm, 0.f, t.shiftUpRpm * 0.9f, t.shiftUpRpm * 0.5f, "shiftDownRpm");
    f.fix(t.topSpeed, 0.f, 200.f, d.topSpeed, "topSpeed");
    f.fix(t.reverseTopSpeed, 0.f, 50.f, d.reverseTopSpeed, "reverseTopSpeed");
    f.fix(t.dragCoefficient, 0.f, 100.f, d.dragCoefficient, "dragCoefficient");
    f.fix(t.brakeTorque, 0.f, 1e7f, d.brakeTorque, "brakeTorque");
    f.fix(t.brakeBiasFront, 0.f, 1.f, d.brakeBiasFront, "brakeBiasFront");
    f.fix(t.handbrakeTorque, 0.f, 1e7f, d.handbrakeTorque, "handbrakeTorque");
    f.fix(t.maxSteerAngle, 0.f, 75.f, d.maxSteerAngle, "maxSteerAngle");
    // The lock at speed may not exceed the lock at rest, so steering can only narrow as the
    // vehicle gets faster.
    f.fix(t.highSpeedSteerAngle, 0.f, t.maxSteerAngle, t.maxSteerAngle, "highSpeedSteerAngle");
    f.fix(t.steerFadeSpeed, 0.f, 200.f, d.steerFadeSpeed, "steerFadeSpeed");
    f.fix(t.steerRate, 1.f, 10000.f, d.steerRate, "steerRate");
    if (f.names.empty()) return true;
    Debug::LogWarning("Vehicle tuning of '{}': out-of-range values set to safe ones ({})", what, f.names);
    return false;
}

// Overlays the keys found in the text on the values already in out; absent keys keep those values
// and unknown keys are ignored. A value of the wrong type anywhere refuses the whole text and
// leaves out untouched. Values that are merely out of range are repaired, and the result is still
// true.
bool LoadVehicleTuning(std::string_view text, VehicleTuning& out, std::string_view what) {
    using nlohmann::json;
    // With exceptions switched off, a syntax error comes back as a discarded value, which the next
    // test catches together with valid JSON that is not an object.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Debug::LogError("Vehicle tuning of '{}' is not a JSON object; the defaults stay", what);
        return false;
    }
    // All edits go to this copy, so a failure found at the last key cannot leave out half changed.
    VehicleTuning t = out;
    // Holds one key only: a later wrong value overwrites an earlier one, so the error names the
    // last one found.
    std::string bad;
    auto num = [&](const char* key, float& v) {
        auto it = j.find(key);
        if (it == j.end()) return;
        // Numbers beyond a float's range are clamped here, where text becomes a
        // number; SanitizeTuning then brings them into the simulation's range.
        if (it->is_number()) v = clampToFloat(it->get<double>());
        else bad = key;
    };
    auto vec = [&](const char* key, Vector3& v) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() && (*it)[2].is_number())
            v = Vector3(clampToFloat((*it)[0].get<double>()), clampToFloat((*it)[1].get<double>()),
                        clampToFloat((*it)[2].get<double>()));
        else bad = key;
    };
    num("mass", t.mass);
    vec("bodySize", t.bodySize);
    vec("bodyCenter", t.bodyCenter);
    vec("centerOfMass", t.centerOfMass);
    num("frontAxleZ", t.frontAxleZ);
    num("rearAxleZ", t.rearAxleZ);
    if (auto it = j.find("axles"); it != j.end()) {
        // Clamped while still a wide integer, because the narrowing to int could otherwise change
        // the value: 5000000000 becomes 1000 here and 3 in SanitizeTuning. A number written as 2.0
        // is not an integer to the parser and counts as the wrong kind.
        if (it->is_number_integer()) t.axles = static_cast<int>(std::clamp<long long>(it->get<long long>(), -1000, 1000));
        else bad = "axles";
    }
    num("thirdAxleZ", t.thirdAxleZ);
    auto flag = [&](const char* key, bool& v) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_boolean()) v = it->get<bool>();
        else bad = key;
    };
    flag("thirdAxleDriven", t.thirdAxleDriven);
    flag("thirdAxleSteered", t.thirdAxleSteered);
    num("track", t.track);
    num("wheelRadius", t.wheelRadius);
    num("wheelMass", t.wheelMass);
    num("mountHeight", t.mountHeight);
    num("suspensionTravel", t.suspensionTravel);
    num("springFront", t.springFront);
    num("springRear", t.springRear);
    num("damperFront", t.damperFront);
    num("damperRear", t.damperRear);
    num("antiRoll", t.antiRoll);
    num("grip", t.grip);
    num("rollInfluence", t.rollInfluence);
    if (auto it = j.find("torqueCurve"); it != j.end()) {
        std::vector<TorquePoint> curve;
        bool ok = it->is_array();
        if (ok)
            for (const json& p : *it) {
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
                    ok = false;
                    break;
                }
                curve.push_back({clampToFloat(p[0].get<double>()), clampToFloat(p[1].get<double>())});
            }
        if (!ok) {
            bad = "torqueCurve";
        } else if (curve.empty()) {
            // An empty curve gives the engine no torque at any speed: the bus would
            // never move, and nothing would say why.
            Debug::LogWarning("Vehicle tuning of '{}': 'torqueCurve' is empty, so the engine would give no torque; "
                              "the previous curve stays",
                              what);
        } else {
            t.torqueCurve = std::move(curve);
        }
    }
    if (auto it = j.find("gearRatios"); it != j.end()) {
        std::vector<float> g;
        // Unlike an empty torque curve, which only warns and keeps the old one, an empty gear list
        // refuses the whole tuning.
        bool ok = it->is_array() && !it->empty();
        if (ok)
            for (const json& r : *it) {
                if (!r.is_number()) {
                    ok = false;
                    break;
                }
                g.push_back(clampToFloat(r.get<double>()));
            }
        if (ok) t.gearRatios = std::move(g);
        else bad = "gearRatios";
    }
    num("reverseRatio", t.reverseRatio);
    num("finalDrive", t.finalDrive);
    num("efficiency", t.efficiency);
    num("idleRpm", t.idleRpm);
    num("shiftUpRpm", t.shiftUpRpm);
    num("shiftDownRpm", t.shiftDownRpm);
    num("topSpeed", t.topSpeed);
    num("reverseTopSpeed", t.reverseTopSpeed);
    num("dragCoefficient", t.dragCoefficient);
    num("brakeTorque", t.brakeTorque);
    num("brakeBiasFront", t.brakeBiasFront);
    num("handbrakeTorque", t.handbrakeTorque);
    num("maxSteerAngle", t.maxSteerAngle);
    num("highSpeedSteerAngle", t.highSpeedSteerAngle);
    num("steerFadeSpeed", t.steerFadeSpeed);
    num("steerRate", t.steerRate);
    if (!bad.empty()) {
        Debug::LogError("Vehicle tuning of '{}': '{}' has the wrong kind of value; the tuning is not changed", what,
                        bad);
        return false;
    }
    SanitizeTuning(t, what);
    out = std::move(t);
    return true;
}

// Makes the body, a child box and one child wheel per place under root, from a repaired copy of
// the tuning. The vehicle component's wheel list has to be filled before its OnEnable runs, since
// OnEnable makes its own list from the child colliders when it finds none.
VehiclePhysics& VehiclePhysics::Build(GameObject& root, const VehicleTuning& tuningIn) {
    VehicleTuning t = tuningIn;
    SanitizeTuning(t, root.name());
    ConstructionBatch batch;  // fields first, then Awake/OnEnable
    auto& rb = root.AddComponent<Rigidbody>();
    rb.setMass(t.mass);
    rb.setCenterOfMass(t.centerOfMass);
    rb.setAngularDrag(0.1f);
    auto& bodyObj = GameObject::Create("Body", &root.transform());
    bodyObj.transform().setLocalPosition(t.bodyCenter);
    bodyObj.AddComponent<BoxCollider>().size = t.bodySize;
    struct WheelPlace {
        const char* name;
        float x, z;
        bool front;
    };
    // This order becomes the index that wheelAt and the per-wheel queries use. The two axles every
    // vehicle has must stay in the first four places, because the loop below tells the third axle
    // by i >= 4.
    std::vector<WheelPlace> places = {{"Wheel FL", -t.track * 0.5f, t.frontAxleZ, true},
                                      {"Wheel FR", t.track * 0.5f, t.frontAxleZ, true},
                                      {"Wheel RL", -t.track * 0.5f, t.rearAxleZ, false},
                                      {"Wheel RR", t.track * 0.5f, t.rearAxleZ, false}};
    if (t.axles == 3) {
        places.push_back({"Wheel TL", -t.track * 0.5f, t.thirdAxleZ, false});
        places.push_back({"Wheel TR", t.track * 0.5f, t.thirdAxleZ, false});
    }
    auto& vp = root.AddComponent<VehiclePhysics>();
    vp.tuning = t;
    for (size_t i = 0; i < places.size(); ++i) {
        const WheelPlace& s = places[i];
        auto& wo = GameObject::Create(s.name, &root.transform());
        wo.transform().setLocalPosition({s.x, t.mountHeight, s.z});
        auto& w = wo.AddComponent<WheelCollider>();
        w.radius = t.wheelRadius;
        w.mass = t.wheelMass;
        w.suspensionDistance = t.suspensionTravel;
        w.suspensionSpring.spring = s.front ? t.springFront : t.springRear;
        w.suspensionSpring.damper = s.front ? t.damperFront : t.damperRear;
        w.grip = t.grip;
        w.rollInfluence = t.rollInfluence;
        if (i < 4) {
            // The front wheels steer; the rear ones drive and carry the handbrake.
            vp.wheels.push_back({Ref<WheelCollider>(w), s.front, !s.front, !s.front});
        } else {
            // The third axle carries the handbrake as the first rear axle does.
            vp.wheels.push_back({Ref<WheelCollider>(w), t.thirdAxleSteered, t.thirdAxleDriven, true, t.thirdAxleSteered});
        }
    }
    return vp;
}

// The body is looked up here and not again, so one added later is seen only after the component is
// enabled anew. The wheel list is built only if empty, with wheels ahead of the root's origin
// steering and the others driving and taking the handbrake.
void VehiclePhysics::OnEnable() {
    body_ = GetComponent<Rigidbody>();
    if (!body_) Debug::LogWarning("VehiclePhysics on '{}' has no rigid body", name());
    if (wheels.empty()) {
        for (WheelCollider* w : gameObject().GetComponentsInChildren<WheelCollider>()) {
            bool front = transform().InverseTransformPoint(w->transform().position()).z > 0.f;
            wheels.push_back({Ref<WheelCollider>(w), front, !front, !front});
        }
    }
    addStepListener(this);
    // Makes the next step install the contact callback again if processContacts is on.
    contactsInstalled_ = false;
}

void VehiclePhysics::OnDisable() {
    removeStepListener(this);
    // The callback captures this, so it must not outlive the enabled state. It is cleared only if
    // this component installed it, which leaves a callback set by someone else alone.
    if (Rigidbody* b = body_.get(); b && contactsInstalled_) b->onContact = nullptr;
    contactsInstalled_ = false;
}

// Infinite inputs are clamped to a limit, but NaN passes through std::clamp unchanged, so it is
// caught first and read as zero. The warning is given once per component, since inputs may arrive
// at every frame.
float VehiclePhysics::clean(float v, float lo, float hi) {
    if (std::isnan(v)) {
        if (!warned_) {
            warned_ = true;
            Debug::LogWarning("VehiclePhysics on '{}': an input that is not a number was refused", name());
        }
        return 0.f;
    }
    return std::clamp(v, lo, hi);
}

void VehiclePhysics::SetInputs(float steering, float throttle, float brake, float handbrake) {
    setSteerInput(steering);
    setThrottleInput(throttle);
    setBrakeInput(brake);
    setHandbrakeInput(handbrake);
}
void VehiclePhysics::setSteerInput(float v) { steer_ = clean(v, -1.f, 1.f); }
void VehiclePhysics::setThrottleInput(float v) { throttle_ = clean(v, -1.f, 1.f); }
void VehiclePhysics::setBrakeInput(float v) { brake_ = clean(v, 0.f, 1.f); }
void VehiclePhysics::setHandbrakeInput(float v) { handbrake_ = clean(v, 0.f, 1.f); }

// Linear interpolation between neighbouring points: with 400 at 1000 rpm and 600 at 2000 rpm, 1500
// rpm gives 500. Below the first point its torque holds, so the engine can still pull from a low
// speed.
float VehiclePhysics::curveTorque(float rpm) const {
    const auto& c = tuning.torqueCurve;
    if (c.empty()) return 0.f;
    if (rpm <= c.front().rpm) return c.front().torque;
    for (size_t i = 1; i < c.size(); ++i)
        if (rpm <= c[i].rpm) {
            float span = c[i].rpm - c[i - 1].rpm;
            float t = span > 0.f ? (rpm - c[i - 1].rpm) / span : 1.f;
            return c[i - 1].torque + (c[i].torque - c[i - 1].torque) * t;
        }
    return 0.f;  // past the end of the curve: the governor cuts the fuel
}

// Turns the stored inputs into what the wheel colliders read when the wheels are prepared: first
// steering, then gear and torque, then brakes and anti-roll loads. Wheel speeds and compressions
// read here are those left by the step before.
void VehiclePhysics::prePhysicsStep(float dt) {
    Rigidbody* rb = body_.get();
    if (!rb || !isActiveAndEnabled()) return;
    // Traffic far from a driven vehicle may take the cheaper wheel path.
    Physics::keepDetailNear(transform().position());
    // processContacts can be switched at any time; the callback on the body follows at the next
    // step.
    if (processContacts != contactsInstalled_) {
        contactsInstalled_ = processContacts;
        if (processContacts) rb->onContact = [this](const ContactReport& c) { onContact(c); };
        else rb->onContact = nullptr;
    }
    impactTimer_ = std::max(0.f, impactTimer_ - dt);
    Transform& tr = transform();
    Vector3 v = rb->velocity();
    speed_ = Vector3::Dot(v, tr.forward());
    float aspeed = std::fabs(speed_);

    // Steering: Ackermann angles around a lock that narrows with speed.
    float fade = tuning.steerFadeSpeed > 0.f ? Mathf::Clamp01(aspeed / tuning.steerFadeSpeed) : 0.f;
    // With 50 degrees at rest, 10 at speed and a fade speed of 20, a vehicle at 10 has a lock of
    // 30. A fade speed of zero keeps the full lock at all speeds.
    float lock = tuning.maxSteerAngle + (tuning.highSpeedSteerAngle - tuning.maxSteerAngle) * fade;
    // The wheels move towards the wanted angle at steerRate degrees per second: a rate of 60 and a
    // step of 0.02 allow 1.2 degrees a step.
    steerNow_ = Mathf::MoveTowards(steerNow_, steer_ * lock, std::max(0.f, tuning.steerRate) * dt);
    // The turn's centre lies on the line of the unsteered rear axles (between the two of
    // a tandem); every steered wheel points square to its radius from there.
    float pivotZ = tuning.rearAxleZ;
    if (tuning.axles == 3 && !tuning.thirdAxleSteered) pivotZ = (tuning.rearAxleZ + tuning.thirdAxleZ) * 0.5f;
    float wheelbase = std::max(0.5f, tuning.frontAxleZ - pivotZ);
    float a = std::fabs(steerNow_) * Mathf::Deg2Rad;
    // The distance from the vehicle's centre line to the turn's centre. Zero stands for driving
    // straight, where the tangent is too small to divide by, and ackermann then returns the plain
    // angle.
    float R = a > 1e-4f ? wheelbase / std::tan(a) : 0.f;
    // The axles' places come from the tuning, not from the mounts Bullet reports back, so
    // a two-axle bus steers to the bit as it always has.
    const float halfTrack = tuning.track * 0.5f;
    auto ackermann = [&](const Wheel& w) {
        if (R <= 0.f) return steerNow_;
        const float lever = w.rearSteer ? tuning.thirdAxleZ - pivotZ : wheelbase;
        const bool inside = (w.collider->localPosition().x > 0.f) == (steerNow_ > 0.f);
        // The wheel on the side of the turn is nearer its centre and needs the larger angle. With
        // a wheelbase of 6, a half track of 1 and 30 degrees asked, R is about 10.39, giving about
        // 32.6 degrees inside and 27.8 outside. The floor of 0.1 keeps the division valid when the
        // centre falls within the track.
        const float across = inside ? std::max(0.1f, R - halfTrack) : R + halfTrack;
        // A wheel behind the centre's line (a steered tag axle) turns against the front.
        return std::atan(lever / across) * Mathf::Rad2Deg * (steerNow_ > 0.f ? 1.f : -1.f);
    };

    // Drivetrain.
    int driven = 0;
    float omegaSum = 0.f;
    for (const Wheel& w : wheels)
        if (w.drive && w.collider) {
            ++driven;
            omegaSum += w.collider->angularVelocity();
        }
    float omega = driven ? omegaSum / static_cast<float>(driven) : 0.f;
    int nGears = static_cast<int>(tuning.gearRatios.size());
    shiftTimer_ = std::max(0.f, shiftTimer_ - dt);
    // Any reverse throttle selects reverse at once, whatever the speed. Between -0.01 and 0.01 the
    // gear stays as it was, so letting go of the throttle does not drop it.
    if (throttle_ < -0.01f) {
        gear_ = -1;
    } else if (throttle_ > 0.01f && gear_ <= 0) {
        gear_ = nGears > 0 ? 1 : 0;
    }
    auto ratioOf = [&](int g) {
        if (g < 0) return tuning.reverseRatio;
        if (g >= 1 && g <= nGears) return tuning.gearRatios[static_cast<size_t>(g - 1)];
        return 0.f;
    };
    float toRpm = 60.f / (2.f * Mathf::PI);
    if (gear_ >= 1 && shiftTimer_ <= 0.f) {
        // Taken from the wheels without the idle floor that engineRpm_ gets; with that floor, an
        // idle speed above shiftDownRpm would block every down shift. Wheels at 10 rad/s turn at
        // about 95.5 rpm, which a gear of 3 and a final drive of 5 make about 1432.
        float rpm = std::fabs(omega) * toRpm * ratioOf(gear_) * tuning.finalDrive;
        if (rpm > tuning.shiftUpRpm && gear_ < nGears) {
            ++gear_;
            // No further shift for 0.6 seconds, which keeps the box from running through several
            // gears in successive steps. Torque is not cut meanwhile.
            shiftTimer_ = 0.6f;
        } else if (rpm < tuning.shiftDownRpm && gear_ > 1) {
            --gear_;
            shiftTimer_ = 0.6f;
        }
    }
    float ratio = ratioOf(gear_) * tuning.finalDrive;
    engineRpm_ = std::max(tuning.idleRpm, std::fabs(omega) * toRpm * ratio);
    // The total for all driven wheels, without direction: 1000 from the curve at half throttle, a
    // ratio of 15 and an efficiency of 0.9 make 6750. The sign and the split between wheels come
    // further down.
    float wheelTorque = curveTorque(engineRpm_) * std::fabs(throttle_) * ratio * tuning.efficiency;
    float top = gear_ < 0 ? tuning.reverseTopSpeed : tuning.topSpeed;
    float along = gear_ < 0 ? -speed_ : speed_;
    if (along > 0.f) {
        // Torque fades out over a short band below the top speed rather than cutting off at it:
        // for a top of 25 the band is 0.45, so half is left at 24.775 and none at 25. The constant
        // 0.2 keeps the divisor above zero. Motion against the selected gear is not limited.
        float band = 0.01f * top + 0.2f;
        wheelTorque *= Mathf::Clamp01((top - along) / band);
    }
    if (std::fabs(throttle_) <= 0.01f) wheelTorque = 0.f;
    float sign = gear_ < 0 ? -1.f : 1.f;

    int nFront = 0, nRear = 0;
    // A steered third axle counts as rear, so it shares the rear part of the brake. With a torque
    // of 10000, a front bias of 0.6, two front and four rear wheels, full braking gives 3000 to
    // each front wheel and 1000 to each rear one.
    for (const Wheel& w : wheels) (w.steer && !w.rearSteer ? nFront : nRear)++;
    float brakeFront = nFront ? brake_ * tuning.brakeTorque * tuning.brakeBiasFront / static_cast<float>(nFront) : 0.f;
    float brakeRear =
        nRear ? brake_ * tuning.brakeTorque * (1.f - tuning.brakeBiasFront) / static_cast<float>(nRear) : 0.f;
    for (const Wheel& w : wheels) {
        WheelCollider* wc = w.collider.get();
        if (!wc) continue;
        wc->steerAngle = w.steer ? ackermann(w) : 0.f;
        wc->motorTorque = w.drive && driven ? sign * wheelTorque / static_cast<float>(driven) : 0.f;
        // The handbrake torque goes in full to each wheel that carries it, not divided among them
        // as the foot brake is.
        wc->brakeTorque = (w.steer && !w.rearSteer ? brakeFront : brakeRear) +
                          (w.handbrake ? handbrake_ * tuning.handbrakeTorque : 0.f);
    }

    // Anti-roll bars, from the last step's compressions of each left/right pair.
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelCollider* a1 = wheels[i].collider.get();
        if (!a1) continue;
        // Cleared for all wheels before any pair is handled, because the pairs below add to it and
        // would otherwise pile up from step to step.
        a1->extraLoad = 0.f;
    }
    for (size_t i = 0; i < wheels.size(); ++i)
        for (size_t j = i + 1; j < wheels.size(); ++j) {
            WheelCollider* p = wheels[i].collider.get();
            WheelCollider* q = wheels[j].collider.get();
            if (!p || !q) continue;
            Vector3 lp = p->localPosition(), lq = q->localPosition();
            // A pair is two wheels within 0.5 of each other lengthwise and on opposite sides of
            // the centre line.
            if (std::fabs(lp.z - lq.z) > 0.5f || (lp.x > 0.f) == (lq.x > 0.f)) continue;
            // The more compressed wheel gets extra load and its partner loses as much, which
            // resists roll: compressions of 0.10 and 0.06 with a stiffness of 20000 move 800.
            // prepareWheels adds this to the spring force and holds the sum at zero or above.
            float d = (p->compression() - q->compression()) * tuning.antiRoll;
            p->extraLoad += d;
            q->extraLoad -= d;
        }

    // Air drag.
    if (tuning.dragCoefficient > 0.f) rb->AddForce(v * (-tuning.dragCoefficient * v.magnitude()));
}

void VehiclePhysics::postPhysicsStep(float) {
    // The speed the driver input reads at the next step is the one the step left.
    if (Rigidbody* rb = body_.get()) speed_ = Vector3::Dot(rb->velocity(), transform().forward());
}

// The mean of the angles the front wheels were given, so with the inner at 32.6 and the outer at
// 27.8 it reads 30.2. A steered third axle is left out because it turns the other way and would
// pull the mean down.
float VehiclePhysics::steerAngle() const {
    float sum = 0.f;
    int n = 0;
    for (const Wheel& w : wheels)
        if (w.steer && !w.rearSteer && w.collider) {
            sum += w.collider->steerAngle;
            ++n;
        }
    return n ? sum / static_cast<float>(n) : 0.f;
}

// Callers walk 0..wheelCount(); an index past it is their fault, answered as no wheel.
const VehiclePhysics::Wheel* VehiclePhysics::wheelAt(int i) const {
    if (!LJ_CHECK(i >= 0 && i < wheelCount(), "wheel {} asked of a vehicle with {}", i, wheelCount())) return nullptr;
    return &wheels[static_cast<size_t>(i)];
}
bool VehiclePhysics::wheelDriven(int i) const {
    const Wheel* w = wheelAt(i);
    return w && w->drive;
}
float VehiclePhysics::wheelAngularVelocity(int i) const {
    const Wheel* w = wheelAt(i);
    WheelCollider* c = w ? w->collider.get() : nullptr;
    return c ? c->angularVelocity() : 0.f;
}
float VehiclePhysics::wheelCombinedSlip(int i) const {
    const Wheel* w = wheelAt(i);
    // With extendedTyreData off this reads zero whatever the tyres do, so zero alone does not mean
    // a rolling wheel without slip.
    WheelCollider* c = w && extendedTyreData ? w->collider.get() : nullptr;
    return c ? c->combinedSlip() : 0.f;
}
GroundHardness VehiclePhysics::wheelGround(int i) const {
    const Wheel* w = wheelAt(i);
    WheelCollider* c = w ? w->collider.get() : nullptr;
    return c ? c->groundHardness() : GroundHardness::None;
}
bool VehiclePhysics::wheelGrounded(int i) const {
    const Wheel* w = wheelAt(i);
    WheelCollider* c = w ? w->collider.get() : nullptr;
    return c && c->isGrounded();
}

// Ids come from a counter and do not depend on places in the list, so removing one listener leaves
// the others' ids valid.
int VehiclePhysics::addImpactListener(std::function<void(const VehicleImpact&)> f) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(f));
    return id;
}
void VehiclePhysics::removeImpactListener(int id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](auto& p) { return p.first == id; }),
                     listeners_.end());
}

void VehiclePhysics::onContact(const ContactReport& c) {
    if (!processContacts || impactTimer_ > 0.f) return;
    // Positive when the two are closing along the normal; sliding along a surface adds nothing, so
    // scraping a wall at speed stays below the threshold.
    float approach = -Vector3::Dot(c.relativeVelocity, c.normal);
    if (approach < minImpactSpeed) return;
    // Started only by a contact that passes the threshold, so light touches do not hide a real
    // impact. The first such contact is reported and later ones are dropped until prePhysicsStep
    // has counted the interval down.
    impactTimer_ = impactInterval;
    VehicleImpact imp;
    imp.localPosition = transform().InverseTransformPoint(c.point);
    imp.localVelocity = transform().InverseTransformDirection(c.relativeVelocity);
    // Anything without a collider or a material counts as hard; only a soft surface is not.
    imp.hard = !(c.other && c.other->sharedMaterial && c.other->sharedMaterial->surface == SurfaceType::Soft);
    for (size_t i = 0; i < listeners_.size(); ++i) {
        auto f = listeners_[i].second;  // a listener may remove itself
        if (f) f(imp);
    }
}

bool VehiclePhysics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                                float maxDistance, int layerMask) const {
    CastOptions o;
    o.layerMask = layerMask;
    // The vehicle's own body is left out, so a cast starting inside it does not report its own
    // box.
    o.ignore = body_.get();
    return Physics::SphereCast(origin, radius, direction, hit, maxDistance, o);
}
bool VehiclePhysics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                             int layerMask) const {
    CastOptions o;
    o.layerMask = layerMask;
    o.ignore = body_.get();
    return Physics::Raycast(origin, direction, hit, maxDistance, o);
}

}  // namespace lj
