/*
 * Replaces the vehicle's physics with a scripted sinking motion. Begin takes over the body and
 * starts the effects, FixedUpdate then drifts, lowers and tips it step by step, and sunk reports
 * the end to whoever polls it.
 */
#include "trip/Tenggelam.h"

#include "platform/core/Time.h"

#include <algorithm>

using namespace lj;

void Tenggelam::Begin(Rigidbody& body) {
    if (started_) return;
    started_ = true;
    body_ = &body;
    // Taken before the body turns kinematic; FixedUpdate carries the drift on from this copy.
    velocity_ = body.velocity();
    // The water moves it from here on: no wheel, engine or wall does.
    body.setIsKinematic(true);
    const Vector3 at = body.transform().position();
    const Vector3 surface(at.x, seaLevel, at.z);
    if (ParticleSystem* s = splash.get()) {
        s->transform().setPosition(surface);
        s->Emit(120);
    }
    if (ParticleSystem* b = bubbles.get()) {
        b->transform().setPosition(surface);
        b->Play();
    }
    if (AudioSource* a = sound.get()) {
        a->transform().setPosition(surface);
        if (splashClip) {
            a->clip = splashClip;
            a->Play();
        }
    }
}

bool Tenggelam::sunk() const {
    if (!started_) return false;
    if (time_ >= mostSeconds) return true;
    const Rigidbody* b = body_.get();
    // A body that is gone counts as sunk, so the wait ends. With sea level 0 and a roof height of
    // 3.6, the origin must be below -3.6.
    return !b || b->transform().position().y + roofHeight < seaLevel;
}

void Tenggelam::FixedUpdate() {
    if (!started_) return;
    Rigidbody* b = body_.get();
    if (!b) return;
    const float dt = Time::fixedDeltaTime();
    time_ += dt;
    Transform& t = b->transform();
    // Vertical speed is dropped; the descent comes from sinkSpeed alone.
    Vector3 flat(velocity_.x, 0.f, velocity_.z);
    // At a step of 0.02 s the factor is 1 - 1.6 * 0.02 = 0.968. The floor of 0 keeps a long step
    // from reversing the drift.
    flat *= std::max(0.f, 1.f - waterDrag * dt);
    velocity_ = flat;
    // Sinking stops with the roof 1.5 under the surface, deeper than sunk() asks for, so the stop
    // cannot keep it from reporting true.
    Vector3 p = t.position() + flat * dt;
    // Down until it rests well under the surface.
    if (p.y + roofHeight > seaLevel - 1.5f) p.y -= sinkSpeed * dt;
    // The full angle takes about one second: 9 degrees at 0.02 s gives 0.18 per step. The minimum
    // trims the last step so the total ends at noseDown.
    const float tip = std::min(noseDown - tipped_, noseDown * dt);
    tipped_ += tip;
    t.SetPositionAndRotation(p, t.rotation() * Quaternion::Euler(tip, 0.f, 0.f));
    if (ParticleSystem* s = bubbles.get()) s->transform().setPosition({p.x, seaLevel, p.z});
}
