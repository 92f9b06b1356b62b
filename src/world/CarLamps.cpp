/*
 * FixedUpdate turns the body's change of speed, the brake input and standstill into a hold time,
 * and Update picks materials from that hold and the clock. Renderers are touched only when the
 * chosen material differs from the one last shown.
 */
#include "world/CarLamps.h"

#include "world/CarMove.h"
#include "world/Ciclo.h"

#include <cmath>

namespace lj {

bool CarLamps::headLampsOn() { return Ciclo::LampsOn(); }

void CarLamps::OnEnable() {
    // A pooled car comes back at a new place: its old speed says nothing.
    body_ = GetComponent<Rigidbody>();
    move_ = GetComponent<CarMove>();
    haveSpeed_ = false;
    decel_ = 0.f;
    hold_ = 0.f;
    // Forgetting what was shown makes the next Update apply its materials again.
    rearShown_ = headShown_ = nullptr;
}

void CarLamps::FixedUpdate() {
    Rigidbody* rb = body_.get();
    if (!rb) return;
    const float dt = Time::fixedDeltaTime();
    const float speed = rb->velocity().magnitude();
    if (!std::isfinite(speed) || !(dt > 0.f)) return;
    if (haveSpeed_) {
        // With a 0.02 s step, falling from 10 to 9.9 m/s gives d = 5 and decel_ 1.0, under the
        // default 1.2; a second such step gives 1.8 and counts as braking.
        const float d = (lastSpeed_ - speed) / dt;
        // About a tenth of a second of smoothing: one hard physics step is not a brake.
        decel_ += (d - decel_) * Mathf::Clamp01(dt * 10.f);
    }
    lastSpeed_ = speed;
    haveSpeed_ = true;
    const CarMove* cm = move_.get();
    const bool pedal = cm && cm->BrakeInput() > 0.f;
    if (pedal || decel_ > brakeDeceleration || speed < standstillSpeed) hold_ = holdSeconds;
    else hold_ = std::max(0.f, hold_ - dt);
}

void CarLamps::show(std::vector<Ref<Renderer>>& rs, const std::shared_ptr<Material>& m) {
    if (!m) return;
    for (Ref<Renderer>& r : rs)
        if (Renderer* p = r.get()) p->setSharedMaterial(m);
}

void CarLamps::Update() {
    const bool lit = headLampsOn();
    const std::shared_ptr<Material>& rear = braking() ? rearBrake : lit ? rearTail : rearOff;
    if (rear.get() != rearShown_) {
        show(rearLamps, rear);
        rearShown_ = rear.get();
    }
    const std::shared_ptr<Material>& head = lit ? headOn : headOff;
    if (head.get() != headShown_) {
        show(headLamps, head);
        headShown_ = head.get();
    }
}

}  // namespace lj
