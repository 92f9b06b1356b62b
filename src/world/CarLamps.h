#pragma once
// The lamps of a traffic car. The rear lamps show the brake colour while the car slows
// (its body's speed falling, or CarMove's brake input), while it stands, and for a short
// hold after, so a car easing to a stop does not flicker; otherwise they show the dim tail
// colour at night and nothing by day. The head lamps follow the trip's clock: lit at dusk
// and at night, as the street lamps are.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"

#include <memory>
#include <vector>

namespace lj {

class CarMove;

class CarLamps : public Behaviour {
public:
    std::vector<Ref<Renderer>> rearLamps;
    std::vector<Ref<Renderer>> headLamps;
    std::shared_ptr<Material> rearOff, rearTail, rearBrake;
    std::shared_ptr<Material> headOff, headOn;
    float brakeDeceleration = 1.2f;  // m/s² of slowing that counts as braking
    float standstillSpeed = 0.5f;    // m/s: a car standing in traffic holds its brake
    float holdSeconds = 0.4f;

    // Head lamps of every traffic car: the clock's reading, so a car never disagrees with
    // the sky or the street lamps (off by day and when no clock runs).
    static bool headLampsOn();

    bool braking() const { return hold_ > 0.f; }
    // The smoothed slowing of the body, m/s² (negative while it gains speed).
    float deceleration() const { return decel_; }

    unsigned callbacks() const override { return kFixedUpdate | kUpdate; }
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;

private:
    void show(std::vector<Ref<Renderer>>& rs, const std::shared_ptr<Material>& m);
    Ref<Rigidbody> body_;
    Ref<CarMove> move_;
    float lastSpeed_ = 0.f, decel_ = 0.f, hold_ = 0.f;
    bool haveSpeed_ = false;
    const Material* rearShown_ = nullptr;
    const Material* headShown_ = nullptr;
};

}  // namespace lj
