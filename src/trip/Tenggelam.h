#pragma once
// The bus that drives into the sea: a splash, then it goes under with its speed eaten by
// the water and bubbles rising where it went down. The trip controller shows the failure
// panel once it has sunk (its roof under the surface, or a few seconds at most where the
// water is shallow).
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"

#include <memory>

class Tenggelam : public lj::Behaviour {
public:
    float seaLevel = 0.f;
    float roofHeight = 3.6f;       // above the vehicle's origin
    float sinkSpeed = 1.5f;        // m/s down once the water has it
    float waterDrag = 1.6f;        // share of the speed the water takes per second
    float noseDown = 9.f;          // degrees the bus tips forward as it goes
    float mostSeconds = 4.f;       // the panel waits no longer than this
    lj::Ref<lj::ParticleSystem> splash;   // a burst of spray
    lj::Ref<lj::ParticleSystem> bubbles;  // foam on the surface above the bus
    lj::Ref<lj::AudioSource> sound;
    std::shared_ptr<lj::AudioClip> splashClip;

    // Takes `body` (the vehicle's) out of the driver's hands and starts it sinking; once.
    void Begin(lj::Rigidbody& body);
    bool started() const { return started_; }
    // Gone under, or long enough in the water.
    bool sunk() const;
    float secondsIn() const { return time_; }

    unsigned callbacks() const override { return kFixedUpdate; }
    void FixedUpdate() override;

private:
    lj::Ref<lj::Rigidbody> body_;
    lj::Vector3 velocity_;
    bool started_ = false;
    float time_ = 0.f;
    float tipped_ = 0.f;
};
