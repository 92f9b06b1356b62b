#pragma once
// On a ferry: its path's last waypoint calls Hilang, which lets the vehicle riding it go
// (a root object again, its body no longer kinematic).
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Animator.h"

class KapalWalk : public lj::Behaviour {
public:
    lj::Ref<lj::GameObject> player;  // the object tagged "Player", found on the first frame
    // An object of the trip's own scene: the vehicle is handed back to that scene when
    // it leaves the ferry, so unloading the ferry's chunk cannot take the vehicle with it.
    lj::Ref<lj::GameObject> home;

    void Hilang();

    std::span<const lj::Operation> operations() const override;
    unsigned callbacks() const override { return 0; }
    void Start() override;
    // A ferry going away (its chunk unloads) lets a vehicle still on board go first.
    void OnDisable() override;
};

// On a ferry with a ramp at its bow: a waypoint of the ferry's path where it berths calls
// BukaRampa, which lowers that ramp onto the quay so the vehicle can drive off ahead.
class RampaKapal : public lj::Behaviour {
public:
    lj::Ref<lj::Animator> rampa;  // the bow ramp's animator (states "Buka", "Tutup")

    void BukaRampa();
    void TutupRampa();

    std::span<const lj::Operation> operations() const override;
    unsigned callbacks() const override { return 0; }
};
