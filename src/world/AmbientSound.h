#pragma once
// Places that sound. `SuaraKota` plays a town's sound once each time the player's bus
// drives into its volume; `ColliderSound` lets a parked car's radio or engine be heard only
// while the bus is near it; `ezlink` sounds when a pedestrian passes its gate.
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

#include <memory>

namespace lj {

// The player's bus: a collider tagged "Player", or one on a body whose object is.
bool IsPlayerCollider(const Collider& c);

class SuaraKota : public Behaviour {
public:
    std::shared_ptr<AudioClip> sound;
    Ref<AudioSource> audioSource;

    void PlaySound();

    unsigned callbacks() const override { return 0; }
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

class ColliderSound : public Behaviour {
public:
    Ref<AudioSource> carAudioSource;
    bool isPlayerNearCar = false;

    unsigned callbacks() const override { return kUpdate; }
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

class ezlink : public Behaviour {
public:
    std::shared_ptr<AudioClip> sound;
    Ref<AudioSource> source;

    unsigned callbacks() const override { return 0; }
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace lj
